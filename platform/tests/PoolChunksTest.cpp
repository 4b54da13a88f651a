#include "platform/memory/PoolChunks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

// Chunks are aligned, never overlap, keep what is written in them, and the region's given-back
// chunks serve the next request of their size; past the region the heap serves, and takes back.
TEST(PoolChunksTest, ChunksAreDisjointAndGivenBackOnesServeAgain)
{
    constexpr std::size_t kBytes = 48 * 1024;
    std::vector<std::pair<unsigned char*, std::size_t>> taken;
    // Well past one huge page, so that the heap serves the last of them.
    for (int i = 0; i < 100; ++i) {
        const std::size_t bytes = kBytes + static_cast<std::size_t>(i % 3) * 100;
        auto* chunk = static_cast<unsigned char*>(TakePoolChunk(bytes));
        ASSERT_NE(chunk, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(chunk) % 64, 0u);
        std::memset(chunk, i, bytes);
        taken.emplace_back(chunk, bytes);
    }
    auto sorted = taken;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 1; i < sorted.size(); ++i)
        EXPECT_GE(sorted[i].first, sorted[i - 1].first + sorted[i - 1].second);
    for (std::size_t i = 0; i < taken.size(); ++i)
        EXPECT_EQ(taken[i].first[taken[i].second - 1], static_cast<unsigned char>(i));

    // Nothing else in this process takes chunks, so the first lies in the region: given back, it
    // is the next chunk of its size.
    GivePoolChunk(taken[0].first, taken[0].second);
    void* again = TakePoolChunk(taken[0].second);
    EXPECT_EQ(again, taken[0].first);
    for (auto& [chunk, bytes] : taken)
        GivePoolChunk(chunk, bytes);
    GivePoolChunk(nullptr, kBytes);
}
