/*
 * Checks that a physician function record copies its ID and description by value and falls back to
 * 0 and empty text when cleared, and that its per-item validation and change tracking answer false
 * and report an error instead of working.
 */
#include "QVXPhysicianFunction.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(QVXPhysicianFunction, ClearsAndCopiesIdAndDescription)
{
    QVXPhysicianFunction function;
    function.SetID(4);
    function.SetDescription("Referring");
    const QVXPhysicianFunction copy(function);
    EXPECT_EQ(copy.GetID(), 4);
    EXPECT_EQ(copy.GetDescription(), "Referring");

    function.Clear();
    EXPECT_EQ(function.GetID(), 0);
    EXPECT_EQ(function.GetDescription(), "");
}

TEST(QVXPhysicianFunction, IsNeverValidatedOrTrackedItemByItem)
{
    QVXCapturedReports reports;
    QVXPhysicianFunction function;
    function.SetDescription("Referring");
    function.SetModified(true);
    QVXValidationError error;
    EXPECT_FALSE(function.Validate(error));
    // The answer is false although SetModified(true) was just called, and the refused validation
    // leaves the error code at -1.
    EXPECT_FALSE(function.IsModified());
    EXPECT_EQ(error.errorCode, -1);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Should not get here.", "Should not get here."}));
}
