/*
 * Checks how arguments are put into the numbered places of a table text, and which short names the
 * unit codes give. The first test registers its own pattern before formatting it; the second needs
 * no setup.
 */
#include "QVXStravoStrings.h"

#include "QVXStringTable.h"

#include <gtest/gtest.h>

namespace
{
// Register puts the pattern under this id, so it must not be an id that a real text uses.
constexpr int IDS_TEST_PATTERN = 29991;
} // namespace

TEST(QVXStravoStringsTest, ArgumentsReplaceOnlyTheirNumberedPlaces)
{
    // A site's own text may hold printf directives; they stay text.
    QVXStringTable::Register(IDS_TEST_PATTERN, "%2 before %1, %s %d %% and %3");
    // Two arguments leave %3 without one, so it stays as written.
    EXPECT_EQ(QVXStravoFormatString(IDS_TEST_PATTERN, {"one", "two"}), "two before one, %s %d %% and %3");
    EXPECT_EQ(QVXStravoFormatString(IDS_TEST_PATTERN, {}), "%2 before %1, %s %d %% and %3");
    // An argument that holds a place marker is not read again.
    EXPECT_EQ(QVXStravoFormatString(IDS_TEST_PATTERN, {"%2", "x"}), "x before %2, %s %d %% and %3");
    EXPECT_EQ(QVXStravoFormatString(IDS_FIND_LABEL, {"Last Name"}), "Find Last Name:");
}

TEST(QVXStravoStringsTest, UnitCodesNameTheirUnitsAndOthersAreUnknown)
{
    // Codes just outside a range are included, such as 0 and 5 for weight. Code 0 is unknown there
    // but valid for pressure.
    const struct
    {
        std::string (*name)(int);
        int code;
        const char* text;
    } cases[] = {
        {QVXWeightUnitName, 1, "oz"},      {QVXWeightUnitName, 4, "gm"},
        {QVXWeightUnitName, 0, "??"},      {QVXWeightUnitName, 5, "??"},
        {QVXHeightUnitName, 4, "cms"},     {QVXPressureUnitName, 0, "mmHg"},
        {QVXPressureUnitName, 6, "inH2O"}, {QVXPressureUnitName, 7, "??"},
        {QVXPressureUnitName, -1, "??"},   {QVXTemperatureUnitName, 2, "C"},
        {QVXTemperatureUnitName, 3, "F"},  {QVXTemperatureUnitName, 1, "??"},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(entry.name(entry.code), entry.text) << entry.code;
}
