// HugeArray moves from the heap to its own mapping as it grows: the values must survive every
// move, and a mapping must start where a 2 MB page can.
#include "platform/core/hugearray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

namespace {

TEST(HugeArray, KeepsItsValuesAcrossGrowthAndMoves) {
    struct Pair {
        uint32_t a;
        uint64_t b;
    };
    vb::HugeArray<Pair> values;
    constexpr uint32_t kCount = 300000; // several megabytes: heap first, then mappings
    for (uint32_t i = 0; i < kCount; ++i)
        values.push_back({i, uint64_t(i) * 7});
    ASSERT_EQ(values.size(), kCount);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(values.data()) % (uintptr_t(2) << 20), 0u);
    vb::HugeArray<Pair> moved(std::move(values));
    EXPECT_TRUE(values.empty());
    uint32_t wrong = 0;
    for (uint32_t i = 0; i < kCount; ++i)
        wrong += moved[i].a != i || moved[i].b != uint64_t(i) * 7;
    EXPECT_EQ(wrong, 0u);
}

TEST(HugeArray, AppendsRunsOfBytes) {
    vb::HugeArray<char> bytes;
    bytes.reserve(10); // small: on the heap
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        const std::string run = std::to_string(i) + std::string(size_t(i % 700), char('a' + i % 26));
        bytes.append(run.data(), run.size());
        expected += run;
    }
    ASSERT_EQ(bytes.size(), expected.size());
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
}

} // namespace
