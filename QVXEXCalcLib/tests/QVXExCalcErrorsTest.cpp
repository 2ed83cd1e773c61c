/*
 * Checks the texts made for the server's error codes and the names under which the server can be
 * created. A description is a fixed prefix followed by the code's message, into which a number or
 * a text is put where the message has room for one.
 */
#include "QVXExCalcErrors.h"

#include "IQVXExCalc.h"
#include "QVXExCalcSession.h"

#include <gtest/gtest.h>

namespace
{
struct DescriptionCase
{
    int32_t code;
    int32_t value;
    const char* description;
};

TEST(QVXExCalcErrorsTest, DescriptionsCarryPrefixAndFormattedValue)
{
    // Messages without a place for the value ignore it. Codes 999 and 1035 as well as 1027 and
    // 1030 give the prefix alone, so a code without a message still yields a usable string.
    const DescriptionCase cases[] = {
        {1000, 0, "QVXExCalc - Impossible ouvrir base de données."},
        {1014, 12, "QVXExCalc - Index respi invalide 12."},
        {1019, 0, "QVXExCalc - Index  rangée invalide."},
        {1021, 7, "QVXExCalc - Paramêtre ID ou donnée type invalide 7."},
        {1022, 2, "QVXExCalc - Mauvaise Unité SI 2."},
        {1030, 0, "QVXExCalc - "},
        {1027, 0, "QVXExCalc - "},
        {1033, 9, "QVXExCalc - Unité pression mauvaise 9."},
        {1034, 14, "QVXExCalc - Fonction App Inconnue: 14."},
        {999, 0, "QVXExCalc - "},
        {1035, 0, "QVXExCalc - "},
    };
    for (const DescriptionCase& entry : cases)
        EXPECT_EQ(QVXExCalcErrorDescription(entry.code, entry.value), entry.description) << entry.code;
}

TEST(QVXExCalcErrorsTest, PatientNotFoundNamesTheRequestedText)
{
    EXPECT_EQ(QVXExCalcErrorDescription(1001, std::string("{ABC}")),
              "QVXExCalc - Ne peut trouver patien {ABC}.");
}

TEST(QVXExCalcErrorsTest, FactoryKnowsOnlyTheServersNames)
{
    QVXExCalcSession session;
    EXPECT_NE(QVXCreateExCalc("QVXExCalcLib.QVXExCalc.1", session), nullptr);
    EXPECT_NE(QVXCreateExCalc("QVXExCalcLib.QVXExCalc", session), nullptr);
    // An unknown name gives a null pointer, so callers have to check the result.
    EXPECT_EQ(QVXCreateExCalc("QVXExCalcLib.Other", session), nullptr);
}
} // namespace
