#pragma once
// A growing array of plain values for the command-line forms' large working buffers. Once it
// passes a megabyte it lives in its own mapping, aligned to and advised for 2 MB pages: writing
// fresh memory otherwise costs one page fault per 4 KB, which on some machines is most of the
// time a large listing takes. Small arrays stay on the heap, so tiny runs pay nothing for it.
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace vb {

template <typename T> class HugeArray {
    static_assert(std::is_trivially_copyable_v<T>, "the values are moved as bytes");

public:
    HugeArray() = default;
    HugeArray(const HugeArray&) = delete;
    HugeArray& operator=(const HugeArray&) = delete;
    HugeArray(HugeArray&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)), mapped_(std::exchange(other.mapped_, 0)) {}
    ~HugeArray() { release(data_, mapped_); }

    // Raises std::bad_alloc when memory runs out.
    void reserve(size_t count) {
        if (count > capacity_)
            moveTo(count);
    }
    void push_back(const T& value) {
        if (size_ == capacity_)
            moveTo(std::max<size_t>(16, capacity_ * 2));
        data_[size_++] = value;
    }
    void append(const T* values, size_t count) {
        if (capacity_ - size_ < count)
            moveTo(std::max(size_ + count, capacity_ * 2));
        std::memcpy(static_cast<void*>(data_ + size_), values, count * sizeof(T));
        size_ += count;
    }

    T* data() { return data_; }
    const T* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }

private:
    static constexpr size_t kHuge = size_t(2) << 20;
    static constexpr size_t kOnHeap = size_t(1) << 20; // below this, malloc

    void moveTo(size_t count) {
        if (count > SIZE_MAX / sizeof(T) - kHuge)
            throw std::bad_alloc();
        const size_t bytes = count * sizeof(T);
        T* fresh;
        size_t mapped = 0;
        if (bytes < kOnHeap) {
            fresh = static_cast<T*>(std::malloc(bytes));
            if (!fresh)
                throw std::bad_alloc();
        } else {
            // Whole 2 MB pages, at an address they can start at: map one page more, trim.
            mapped = (bytes + kHuge - 1) & ~(kHuge - 1);
            void* raw =
                ::mmap(nullptr, mapped + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (raw == MAP_FAILED)
                throw std::bad_alloc();
            const auto start = reinterpret_cast<uintptr_t>(raw);
            const uintptr_t aligned = (start + kHuge - 1) & ~uintptr_t(kHuge - 1);
            if (aligned > start)
                ::munmap(raw, aligned - start);
            if (const size_t tail = start + kHuge - aligned; tail > 0)
                ::munmap(reinterpret_cast<void*>(aligned + mapped), tail);
#if defined(MADV_HUGEPAGE)
            (void)::madvise(reinterpret_cast<void*>(aligned), mapped, MADV_HUGEPAGE);
#endif
            fresh = reinterpret_cast<T*>(aligned);
        }
        if (size_ > 0)
            std::memcpy(static_cast<void*>(fresh), data_, size_ * sizeof(T));
        release(data_, mapped_);
        data_ = fresh;
        capacity_ = mapped ? mapped / sizeof(T) : count;
        mapped_ = mapped;
    }

    static void release(T* data, size_t mapped) {
        if (mapped)
            ::munmap(data, mapped);
        else
            std::free(data);
    }

    T* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
    size_t mapped_ = 0; // bytes mapped, 0 on the heap
};

} // namespace vb
