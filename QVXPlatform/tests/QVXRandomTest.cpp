/*
 * Checks that random bytes fill exactly the requested length and differ between draws, and how
 * empty and null buffers are answered.
 */
#include "QVXRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>

TEST(QVXRandom, FillsExactlyTheBytesAskedForWithFreshValues)
{
    constexpr size_t drawn = 32;
    constexpr uint8_t guard = 0xA5;
    // The four bytes beyond the drawn length keep the guard value, so a write past the end shows
    // up inside the array instead of damaging other memory.
    std::array<uint8_t, drawn + 4> first{};
    std::array<uint8_t, drawn + 4> second{};
    first.fill(guard);
    second.fill(guard);
    ASSERT_TRUE(QVXRandomBytes(first.data(), drawn));
    ASSERT_TRUE(QVXRandomBytes(second.data(), drawn));

    EXPECT_TRUE(std::all_of(first.begin() + drawn, first.end(), [](uint8_t byte) { return byte == guard; }));
    EXPECT_TRUE(
        std::all_of(second.begin() + drawn, second.end(), [](uint8_t byte) { return byte == guard; }));
    // Two draws of 256 bits agree, or stay all guard bytes, only by a
    // negligible chance.
    EXPECT_FALSE(std::equal(first.begin(), first.begin() + drawn, second.begin()));
    EXPECT_FALSE(
        std::all_of(first.begin(), first.begin() + drawn, [](uint8_t byte) { return byte == guard; }));
}

TEST(QVXRandom, NothingToFillSucceedsAndANullBufferFails)
{
    // A null pointer is accepted as long as the length is zero, because nothing is written through
    // it.
    EXPECT_TRUE(QVXRandomBytes(nullptr, 0));
    EXPECT_FALSE(QVXRandomBytes(nullptr, 16));
    EXPECT_TRUE(QVXSodiumReady());
}
