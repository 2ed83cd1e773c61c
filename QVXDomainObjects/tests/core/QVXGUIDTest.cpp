/*
 * Checks the two GUID text helpers: one formats sixteen given bytes as braced upper-case groups,
 * the other makes new texts that must have the same shape and not repeat.
 */
#include "QVXGUID.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <regex>
#include <set>
#include <string>

TEST(QVXGUID, TextIsUpperCaseInTheFiveGroups)
{
    const std::array<uint8_t, 16> bytes = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef,
                                           0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10};
    EXPECT_EQ(FormatGUIDText(bytes), "{01234567-89AB-CDEF-FEDC-BA9876543210}");
    EXPECT_EQ(FormatGUIDText({}), "");
}

TEST(QVXGUID, NewTextsAreWellFormedAndDiffer)
{
    const std::regex shape("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
    std::set<std::string> seen;
    for (int count = 0; count < 100; ++count)
    {
        const std::string text = NewGUIDText();
        EXPECT_TRUE(std::regex_match(text, shape)) << text;
        seen.insert(text);
    }
    // The set drops repeats, so a size of 100 means that no two texts were equal.
    EXPECT_EQ(seen.size(), 100u);
}
