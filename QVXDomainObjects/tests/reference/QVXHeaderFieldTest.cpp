/*
 * Checks header fields and their collection, mostly by sending one fully filled field through
 * clearing and copying. The builder gives each member a value other than its cleared one, so a
 * member that is forgotten by either operation shows up. The field itself never reports a change
 * and is valid even when blank, which leaves the collection with only its own flag and its lookup
 * errors to test.
 */
#include "QVXHeaderField.h"
#include "QVXHeaderFieldsCollection.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A member added to the header field should also get a value here that differs from its cleared
// state, or the tests below cannot notice when it is not copied or reset.
QVXHeaderField FilledField()
{
    QVXHeaderField field;
    field.GetKey().SetKey(17);
    field.SetType(5);
    field.SetLabel("Patient name");
    field.SetLeft(0.5);
    field.SetTop(1.25);
    field.SetWidth(3.0);
    field.SetHeight(0.25);
    field.SetAlignment(1);
    field.SetFontSize(4);
    field.SetFontStyle(2);
    field.SetColor(0x00FF00);
    field.SetCanGrow(true);
    field.SetLayoutFlag(1);
    // Written through the returned reference, straight into the field. The values differ from one
    // another, so a swapped or dropped position is seen, and the negative last one checks the
    // sign.
    field.GetLayoutValues() = {1, 2, 3, 4, 5, 6, 7, -8};
    field.SetExists(true);
    return field;
}
} // namespace

TEST(QVXHeaderField, ClearedFieldHasFontSizeTwoAndEveryOtherNumberZero)
{
    QVXHeaderField field = FilledField();
    // The field is cleared inside the list, so a new and a cleared field meet the same
    // expectations.
    for (const QVXHeaderField& checked : {QVXHeaderField(), (field.Clear(), field)})
    {
        EXPECT_EQ(checked.GetKey(), QVXStoreKey());
        EXPECT_EQ(checked.GetType(), 0);
        EXPECT_EQ(checked.GetLabel(), "");
        EXPECT_EQ(checked.GetLeft(), 0.0);
        EXPECT_EQ(checked.GetTop(), 0.0);
        EXPECT_EQ(checked.GetWidth(), 0.0);
        EXPECT_EQ(checked.GetHeight(), 0.0);
        EXPECT_EQ(checked.GetAlignment(), 0);
        EXPECT_EQ(checked.GetFontSize(), 2);
        EXPECT_EQ(checked.GetFontStyle(), 0);
        EXPECT_EQ(checked.GetColor(), 0);
        EXPECT_FALSE(checked.GetCanGrow());
        EXPECT_EQ(checked.GetLayoutFlag(), 0);
        // The expected value is an empty-braced one, which means all layout values are zero.
        EXPECT_EQ(checked.GetLayoutValues(), QVXHeaderField::LayoutValues{});
        EXPECT_FALSE(checked.Exists());
    }
}

TEST(QVXHeaderField, CopiesCarryEveryMemberWithTheLayoutScratch)
{
    const QVXHeaderField source = FilledField();
    QVXHeaderField assigned;
    assigned = source;
    for (const QVXHeaderField& copy : {QVXHeaderField(source), assigned})
    {
        EXPECT_EQ(copy.GetKey().GetKey(), "17");
        EXPECT_EQ(copy.GetType(), 5);
        EXPECT_EQ(copy.GetLabel(), "Patient name");
        // Exact comparison of doubles is fine here because the values are only copied, never
        // calculated.
        EXPECT_EQ(copy.GetLeft(), 0.5);
        EXPECT_EQ(copy.GetTop(), 1.25);
        EXPECT_EQ(copy.GetWidth(), 3.0);
        EXPECT_EQ(copy.GetHeight(), 0.25);
        EXPECT_EQ(copy.GetAlignment(), 1);
        EXPECT_EQ(copy.GetFontSize(), 4);
        EXPECT_EQ(copy.GetFontStyle(), 2);
        EXPECT_EQ(copy.GetColor(), 0x00FF00);
        EXPECT_TRUE(copy.GetCanGrow());
        EXPECT_EQ(copy.GetLayoutFlag(), 1);
        EXPECT_EQ(copy.GetLayoutValues(), (QVXHeaderField::LayoutValues{1, 2, 3, 4, 5, 6, 7, -8}));
        EXPECT_TRUE(copy.Exists());
    }
}

TEST(QVXHeaderField, NeverReportsItselfModifiedAndAlwaysValidates)
{
    QVXHeaderField field = FilledField();
    // Marking the field as new still must not make it answer as modified.
    field.MarkAsNew();
    EXPECT_FALSE(field.IsModified());
    QVXValidationError error;
    EXPECT_TRUE(QVXHeaderField().Validate(error));
}

TEST(QVXHeaderFieldsCollection, AnySetOfFieldsValidatesAndIndexReportsNameHeaderFields)
{
    QVXCapturedReports reports;
    QVXHeaderFieldsCollection fields;
    QVXValidationError error;
    EXPECT_TRUE(fields.Validate(error));
    // A blank field and a filled one together pass, so neither empty labels nor differing contents
    // matter to the collection.
    fields.Append(QVXHeaderField());
    fields.Append(FilledField());
    EXPECT_TRUE(fields.Validate(error));
    // The error was handed to two successful calls and still has its initial values.
    EXPECT_EQ(error.errorCode, -1);
    EXPECT_EQ(error.itemIndex, -1);
    // Its own flag, set by the appends, is the only change it reports.
    EXPECT_TRUE(fields.IsModified());
    // Lowering this one flag is enough, since the fields inside never count as modified.
    fields.SetModified(false);
    EXPECT_FALSE(fields.IsModified());

    // With two fields held, 2 is the first index past the end.
    EXPECT_EQ(fields.GetItem(2), nullptr);
    EXPECT_EQ(fields.GetCurrentItem(), nullptr);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Invalid header field index: 2.",
                                                            "Invalid current header field index: -1."}));
}
