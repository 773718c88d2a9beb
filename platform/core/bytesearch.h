#pragma once
// The first occurrence of a byte string in a buffer, as memmem finds it, but many times faster on
// the long keys the tools look for ("Start=" and a title, say): sixteen places are tried at once
// by the key's first and last bytes, and only those that match both are compared in full.
#include <cstddef>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VB_FIND_BYTES_AVX2 1
#endif

namespace vb {

#ifdef VB_FIND_BYTES_AVX2
// The same with thirty-two places at once, where the processor has AVX2 (asked at run time: the
// programs are built for every x86-64).
__attribute__((target("avx2"))) inline size_t
findBytesAvx2(const char* haystack, size_t size, const char* needle, size_t length, const char** found) {
    const __m256i first = _mm256_set1_epi8(needle[0]);
    const __m256i last = _mm256_set1_epi8(needle[length - 1]);
    size_t i = 0;
    for (; i + length - 1 + 32 <= size; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(haystack + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(haystack + i + length - 1));
        unsigned mask = unsigned(
            _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, last))));
        while (mask != 0) {
            const size_t at = i + size_t(__builtin_ctz(mask));
            if (std::memcmp(haystack + at + 1, needle + 1, length - 2) == 0) {
                *found = haystack + at;
                return i;
            }
            mask &= mask - 1;
        }
    }
    *found = nullptr;
    return i; // where the rest begins
}

inline bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// `wide` false keeps to sixteen places at a time (for tests).
inline const char* findBytes(const char* haystack, size_t size, const char* needle, size_t length,
                             bool wide = true) {
    if (length < 2 || size < length) {
        if (length == 1)
            return static_cast<const char*>(std::memchr(haystack, needle[0], size));
        return static_cast<const char*>(::memmem(haystack, size, needle, length));
    }
    (void)wide;
    size_t i = 0;
#ifdef VB_FIND_BYTES_AVX2
    if (wide && hasAvx2()) {
        const char* found;
        i = findBytesAvx2(haystack, size, needle, length, &found);
        if (found)
            return found;
    }
#endif
#ifdef __SSE2__
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i last = _mm_set1_epi8(needle[length - 1]);
    for (; i + length - 1 + 16 <= size; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(haystack + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(haystack + i + length - 1));
        unsigned mask =
            unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        while (mask != 0) {
            const size_t at = i + size_t(__builtin_ctz(mask));
            if (std::memcmp(haystack + at + 1, needle + 1, length - 2) == 0)
                return haystack + at;
            mask &= mask - 1;
        }
    }
#endif
    return static_cast<const char*>(::memmem(haystack + i, size - i, needle, length));
}

} // namespace vb
