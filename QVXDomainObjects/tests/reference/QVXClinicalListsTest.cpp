/*
 * Checks small list entries used with visits: three coded types with the same rules, and auxiliary
 * data, events and statements with their own. The coded types share two function templates, which
 * work because those types offer the same setters, getters and error code. The other types are
 * written out, as their members and cleared values differ.
 */
#include "QVXConsultStatement.h"
#include "QVXDiagnosis.h"
#include "QVXMedication.h"
#include "QVXPostTestComment.h"
#include "QVXStdEvent.h"
#include "QVXVisitAuxData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Entry needs a default constructor, SetCode, SetDescription and Validate. A new type with these
// can be added by one more call in the test below.
template <typename Entry> void ExpectCodedEntryRules()
{
    struct Case
    {
        std::string code;
        std::string description;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"J45", "Asthma", true},
        {"J45", "", false},
        {"", "Asthma", false},
        {"", "", false},
    };
    for (const Case& each : cases)
    {
        Entry entry;
        entry.SetCode(each.code);
        entry.SetDescription(each.description);
        QVXValidationError error;
        EXPECT_EQ(entry.Validate(error), each.valid) << each.code << "/" << each.description;
        // The code is 1 whichever text is missing, and also when both are, so a caller cannot tell
        // the cases apart by it. A valid entry leaves it at -1.
        EXPECT_EQ(error.errorCode, each.valid ? -1 : 1) << each.code << "/" << each.description;
    }
}

// Covers both ways of copying before clearing, so the source values are known to have arrived
// before they are reset.
template <typename Entry> void ExpectCodedEntryCopiesAndClears()
{
    Entry source;
    source.SetID(12);
    source.SetCode("J45");
    source.SetDescription("Asthma");
    source.SetExists(true);
    Entry copied(source);
    Entry assigned;
    assigned = source;
    // Pointers are used so that the two objects themselves are examined and not further copies of
    // them.
    for (const Entry* copy : {&copied, &assigned})
    {
        EXPECT_EQ(copy->GetID(), 12);
        EXPECT_EQ(copy->GetCode(), "J45");
        EXPECT_EQ(copy->GetDescription(), "Asthma");
        EXPECT_TRUE(copy->Exists());
    }
    copied.Clear();
    // Coded entries fall back to id 0, unlike the auxiliary data definition, which falls back to
    // 1.
    EXPECT_EQ(copied.GetID(), 0);
    EXPECT_EQ(copied.GetCode(), "");
    EXPECT_EQ(copied.GetDescription(), "");
    EXPECT_FALSE(copied.Exists());
}
} // namespace

TEST(QVXClinicalLists, CodedEntriesNeedCodeAndDescription)
{
    ExpectCodedEntryRules<QVXDiagnosis>();
    ExpectCodedEntryRules<QVXMedication>();
    ExpectCodedEntryRules<QVXPostTestComment>();
}

TEST(QVXClinicalLists, CodedEntriesCopyAndClearEveryMember)
{
    ExpectCodedEntryCopiesAndClears<QVXDiagnosis>();
    ExpectCodedEntryCopiesAndClears<QVXMedication>();
    ExpectCodedEntryCopiesAndClears<QVXPostTestComment>();
}

TEST(QVXClinicalLists, ClearedAuxDataDefinitionHasIdOneAndNoFlags)
{
    QVXVisitAuxData definition;
    definition.SetID(4);
    definition.SetLabel("Referrer");
    definition.SetShow(true);
    definition.SetRequired(true);
    definition.SetPersistent(true);
    QVXVisitAuxData copy(definition);
    EXPECT_EQ(copy.GetID(), 4);
    EXPECT_EQ(copy.GetLabel(), "Referrer");
    EXPECT_TRUE(copy.GetShow() && copy.GetRequired() && copy.GetPersistent());

    // The definition is cleared while the list is being built, then checked beside a new one.
    for (const QVXVisitAuxData& cleared : {QVXVisitAuxData(), (definition.Clear(), definition)})
    {
        EXPECT_EQ(cleared.GetID(), 1);
        EXPECT_EQ(cleared.GetLabel(), "");
        EXPECT_FALSE(cleared.GetShow());
        EXPECT_FALSE(cleared.GetRequired());
        EXPECT_FALSE(cleared.GetPersistent());
    }
    QVXValidationError error;
    // The label is empty here, so a definition without one still passes, in contrast to the coded
    // entries.
    EXPECT_TRUE(QVXVisitAuxData().Validate(error));
}

TEST(QVXClinicalLists, StdEventsAndConsultStatementsCopyAndClear)
{
    QVXStdEvent event;
    event.GetKey().SetKey(5);
    event.SetText("Patient coughed");
    QVXStdEvent eventCopy;
    eventCopy = event;
    // A key set from the number 5 reads back as the text 5.
    EXPECT_EQ(eventCopy.GetKey().GetKey(), "5");
    EXPECT_EQ(eventCopy.GetText(), "Patient coughed");
    eventCopy.Clear();
    EXPECT_EQ(eventCopy.GetKey(), QVXStoreKey());
    EXPECT_EQ(eventCopy.GetText(), "");
    QVXValidationError error;
    // An event without key or text is valid.
    EXPECT_TRUE(eventCopy.Validate(error));

    QVXConsultStatement statement;
    statement.GetKey().SetKey(31);
    statement.SetStatementNum(4);
    statement.SetStatement("Normal spirometry.");
    // Copy construction is used for the statement, whereas the event above was assigned.
    QVXConsultStatement statementCopy(statement);
    EXPECT_EQ(statementCopy.GetKey().GetKey(), "31");
    EXPECT_EQ(statementCopy.GetStatementNum(), 4);
    EXPECT_EQ(statementCopy.GetStatement(), "Normal spirometry.");
    statementCopy.Clear();
    EXPECT_EQ(statementCopy.GetKey(), QVXStoreKey());
    EXPECT_EQ(statementCopy.GetStatementNum(), 0);
    EXPECT_EQ(statementCopy.GetStatement(), "");
    // A blank statement is valid too. The error object is reused without clearing because only the
    // result matters.
    EXPECT_TRUE(statementCopy.Validate(error));
}
