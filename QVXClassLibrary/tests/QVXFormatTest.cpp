/*
 * Checks that QVXFormat expands printf conversions into the text it returns, and that a
 * 5000-character argument comes back whole between its brackets.
 */
#include "QVXFormat.h"

#include <gtest/gtest.h>

TEST(QVXFormat, FormatsLikePrintf)
{
    EXPECT_EQ(QVXFormat("Invalid weight unit: %d.", 7), "Invalid weight unit: 7.");
    EXPECT_EQ(QVXFormat("%s\n\r%s", "a", "b"), "a\n\rb");
    EXPECT_EQ(QVXFormat("%ld", long(-5)), "-5");
    EXPECT_EQ(QVXFormat("%s", ""), "");
}

TEST(QVXFormat, LongTextsAreNotCut)
{
    std::string longText(5000, 'x');
    EXPECT_EQ(QVXFormat("<%s>", longText.c_str()), "<" + longText + ">");
}
