/*
 * Pins down the contract of QVXCollection and the typed QVXCollectionOf through small collections
 * of a one-field record. Items are stored as copies, and one current index steers Insert, Remove
 * and the current-item accessors, with -1 standing for no current item. Misuse does not throw: it
 * produces a message built from the collection's item word, and the collection stays as it was.
 * ItemsNamed and NamesOf turn lists of names into collections and back, so the tests can compare
 * order and content directly, while QVXCapturedReports gathers the messages.
 */
#include "QVXCollection.h"
#include "QVXCollectionOf.h"
#include "QVXDomainObject.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A record with one rule: a name is required (code 7).
class Item : public QVXDomainObject
{
public:
    static constexpr int32_t NameMissing = 7;

    Item() { Clear(); }
    // The delegated constructor clears the record first; the name must be set after that, or Clear
    // would wipe it.
    explicit Item(std::string itemName) : Item() { name = std::move(itemName); }

    void Clear() override
    {
        name.clear();
        QVXDomainObject::Clear();
    }
    // Fills in only the error code. The position of the bad item is added by the collection, which
    // alone knows it.
    bool Validate(QVXValidationError& error) const override
    {
        if (name.empty())
        {
            error.errorCode = NameMissing;
            return false;
        }
        return true;
    }

    std::string name;
};

// Shares the base class with Item but is not one, so it compiles as an argument to Append and
// Insert and has to be refused at run time.
class OtherRecord : public QVXDomainObject
{
};

// The arguments are the word used in messages, the default sort criteria and the descending flag.
// Without a fourth argument the same word serves both the plain and the current index message.
class Items : public QVXCollectionOf<Item>
{
public:
    Items() : QVXCollectionOf("test item", 12, true) {}
};

// A collection that checks itself as a whole and names its items
// differently in its two index messages.
class CheckedItems : public QVXCollectionOf<Item>
{
public:
    CheckedItems() : QVXCollectionOf("checked items", 0, false, "checked item") {}
    bool ValidateCollection(QVXValidationError&) const override { return true; }
};

// A collection class between the base and the array, with state of its own.
class StagedCollection : public QVXCollection
{
public:
    void Clear() override
    {
        stateByte = 1;
        QVXCollection::Clear();
    }
    // Starts at 0 so that the 1 seen after construction can come only from Clear.
    int stateByte = 0;
};

// Leaves out the descending flag, which then defaults to false.
class StagedItems : public QVXCollectionOf<Item, StagedCollection>
{
public:
    StagedItems() : QVXCollectionOf("staged item", 3) {}
};

// Appending marks the collection modified and leaves the current index at -1. Tests that watch the
// modified flag therefore reset it first, and tests that need a current item set the index
// themselves.
Items ItemsNamed(const std::vector<std::string>& names)
{
    Items items;
    for (const std::string& name : names)
        items.Append(Item(name));
    return items;
}

std::vector<std::string> NamesOf(const Items& items)
{
    std::vector<std::string> names;
    for (const Item& item : items.GetItems())
        names.push_back(item.name);
    return names;
}

using Names = std::vector<std::string>;
} // namespace

TEST(QVXCollection, NewCollectionIsClearedWithItsDefaultSort)
{
    Items items;
    EXPECT_EQ(items.GetCount(), 0);
    EXPECT_EQ(items.GetCurrentIndex(), -1);
    EXPECT_EQ(items.GetSort().GetCriteria(), 12);
    EXPECT_TRUE(items.GetSort().IsDescending());
    EXPECT_EQ(items.GetFilter().GetMode(), 0);
    EXPECT_EQ(items.GetOwnerKey(), QVXStoreKey());
    EXPECT_FALSE(items.IsModified());
    EXPECT_FALSE(items.Exists());
}

// Every property is moved off its default beforehand, so a value that Clear forgot would show.
// Emptying does not count as a change: the collection ends up neither modified nor existing.
TEST(QVXCollection, ClearEmptiesAndRestoresTheDefaults)
{
    Items items = ItemsNamed({"a", "b"});
    items.SetCurrentIndex(1);
    items.GetOwnerKey().SetKey("owner");
    items.GetSort().SetCriteria(4);
    items.GetSort().SetDescending(false);
    items.GetFilter().SetMode(QVXCollectionFilter::ReportEffortsOnly);
    items.SetExists(true);

    items.Clear();
    EXPECT_EQ(items.GetCount(), 0);
    EXPECT_TRUE(items.GetItems().empty());
    EXPECT_EQ(items.GetCurrentIndex(), -1);
    EXPECT_EQ(items.GetSort().GetCriteria(), 12);
    EXPECT_TRUE(items.GetSort().IsDescending());
    EXPECT_EQ(items.GetFilter().GetMode(), 0);
    EXPECT_EQ(items.GetOwnerKey(), QVXStoreKey());
    EXPECT_FALSE(items.IsModified());
    EXPECT_FALSE(items.Exists());
}

TEST(QVXCollection, AppendKeepsACopyAndTheCurrentIndex)
{
    Items items;
    Item original("first");
    items.Append(original);
    items.SetCurrentIndex(0);
    // Changing the original after the append shows whether the collection kept a copy or a
    // reference.
    original.name = "changed";
    items.Append(Item("second"));

    EXPECT_EQ(items.GetCount(), 2);
    EXPECT_EQ(items.GetCurrentIndex(), 0);
    EXPECT_TRUE(items.IsModified());
    EXPECT_EQ(NamesOf(items), (Names{"first", "second"}));
    EXPECT_EQ(items.GetCurrentItemAs()->name, "first");
}

// The index itself does not move on Insert. With index 0, {a, b} becomes {new, a, b}, and the
// current item is now the new one.
TEST(QVXCollection, InsertPutsTheCopyAtTheCurrentIndex)
{
    Items items = ItemsNamed({"a", "b"});
    items.SetModified(false);
    items.SetCurrentIndex(0);
    items.Insert(Item("new"));

    EXPECT_EQ(items.GetCount(), 3);
    EXPECT_TRUE(items.IsModified());
    EXPECT_EQ(items.GetCurrentIndex(), 0);
    EXPECT_EQ(items.GetCurrentItemAs()->name, "new");
    EXPECT_EQ(items.GetItemAs(2)->name, "b");

    // A current index equal to the count appends.
    items.SetCurrentIndex(3);
    items.Insert(Item("last"));
    EXPECT_EQ(NamesOf(items), (Names{"new", "a", "b", "last"}));
    EXPECT_EQ(items.GetCurrentItemAs()->name, "last");
}

// Insert accepts an index from 0 up to and including the count. For two items, -1 and 3 lie just
// outside either end.
TEST(QVXCollection, InsertWithoutAPlaceIsReportedAndChangesNothing)
{
    for (int currentIndex : {-1, 3})
    {
        // A fresh capture for each pass, so exactly one message is expected every time.
        QVXCapturedReports reports;
        Items items = ItemsNamed({"a", "b"});
        items.SetModified(false);
        items.SetCurrentIndex(currentIndex);
        items.Insert(Item("new"));

        EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid current test item index: " +
                                                               std::to_string(currentIndex) + "."});
        EXPECT_EQ(NamesOf(items), (Names{"a", "b"}));
        EXPECT_EQ(items.GetCount(), 2);
        EXPECT_FALSE(items.IsModified());
    }
}

TEST(QVXCollection, RemoveClosesTheGapAndKeepsACurrentItem)
{
    struct Case
    {
        Names before;
        int current;
        Names after;
        int currentAfter;
    };
    // The index stays where it is, so the following item becomes current: removing b at 1 leaves c
    // at 1. Only when the last item goes does the index step back, from 2 to 1 here, and from 0 to
    // -1 when nothing remains.
    const Case cases[] = {
        {{"a", "b", "c"}, 2, {"a", "b"}, 1},
        {{"a", "b", "c"}, 1, {"a", "c"}, 1},
        {{"a", "b", "c"}, 0, {"b", "c"}, 0},
        {{"only"}, 0, {}, -1},
    };
    for (const Case& removal : cases)
    {
        Items items = ItemsNamed(removal.before);
        items.SetModified(false);
        items.SetCurrentIndex(removal.current);
        items.Remove();
        EXPECT_EQ(NamesOf(items), removal.after);
        EXPECT_EQ(items.GetCount(), static_cast<int>(removal.after.size()));
        EXPECT_EQ(items.GetCurrentIndex(), removal.currentAfter);
        EXPECT_TRUE(items.IsModified());
    }
}

TEST(QVXCollection, RemoveWithoutACurrentItemIsReportedAndChangesNothing)
{
    QVXCapturedReports reports;
    Items items = ItemsNamed({"a", "b"});
    items.SetModified(false);
    // An index equal to the count is a valid place for Insert, but there is no item there to
    // remove.
    items.SetCurrentIndex(2);
    items.Remove();
    Items empty;
    empty.Remove();

    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Invalid current test item index: 2.",
                                                            "Invalid current test item index: -1."}));
    EXPECT_EQ(NamesOf(items), (Names{"a", "b"}));
    EXPECT_EQ(items.GetCurrentIndex(), 2);
    EXPECT_FALSE(items.IsModified());
    EXPECT_EQ(empty.GetCount(), 0);
    EXPECT_FALSE(empty.IsModified());
}

TEST(QVXCollection, BadIndexesAreReportedWithTheItemWord)
{
    QVXCapturedReports reports;
    Items items = ItemsNamed({"a", "b", "c"});
    // The const and base-class references reach the other accessor overloads, which have to report
    // and return null in the same way.
    const Items& readOnly = items;
    QVXCollection& base = items;

    EXPECT_EQ(items.GetItem(3), nullptr);
    EXPECT_EQ(readOnly.GetItemAs(-1), nullptr);
    EXPECT_EQ(base.GetCurrentItem(), nullptr);
    items.SetCurrentIndex(5);
    EXPECT_EQ(readOnly.GetCurrentItem(), nullptr);

    // Shows which word goes where: the plain index message uses the first constructor argument,
    // the current index message the fourth.
    CheckedItems checked;
    EXPECT_EQ(checked.GetItemAs(0), nullptr);
    EXPECT_EQ(checked.GetCurrentItemAs(), nullptr);

    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{
                  "Invalid test item index: 3.", "Invalid test item index: -1.",
                  "Invalid current test item index: -1.", "Invalid current test item index: 5.",
                  "Invalid checked items index: 0.", "Invalid current checked item index: -1."}));
}

TEST(QVXCollection, GoodIndexesAnswerTheElementThroughEveryAccessor)
{
    QVXCapturedReports reports;
    Items items = ItemsNamed({"a", "b"});
    items.SetCurrentIndex(1);
    const Items& readOnly = items;
    const QVXCollection& base = items;

    // Addresses are compared, not names, so an accessor that returned a copy would fail.
    EXPECT_EQ(items.GetItem(0), &items.GetItems()[0]);
    EXPECT_EQ(base.GetItem(1), &items.GetItems()[1]);
    EXPECT_EQ(base.GetCurrentItem(), &items.GetItems()[1]);
    EXPECT_EQ(readOnly.GetCurrentItemAs()->name, "b");
    EXPECT_TRUE(reports.Messages().empty());
}

TEST(QVXCollection, ItemsOfAnotherClassAreRefused)
{
    QVXCapturedReports reports;
    Items items = ItemsNamed({"a"});
    items.SetModified(false);
    // Gives Insert a valid place, so that the refusal can only be due to the item's class.
    items.SetCurrentIndex(0);
    items.Append(OtherRecord());
    items.Insert(OtherRecord());

    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid test item item.", "Invalid test item item."}));
    EXPECT_EQ(items.GetCount(), 1);
    EXPECT_FALSE(items.IsModified());
}

// The items at 1 and 3 both lack a name; the error keeps index 1 because the check ends there.
TEST(QVXCollection, ValidateStopsAtTheFirstInvalidItem)
{
    Items items = ItemsNamed({"a", "", "c", ""});
    QVXValidationError error;
    EXPECT_FALSE(items.Validate(error));
    EXPECT_EQ(error.itemIndex, 1);
    EXPECT_EQ(error.errorCode, Item::NameMissing);
    EXPECT_EQ(error.secondIndex, -1);
}

TEST(QVXCollection, ValidItemsAnswerWhatTheCollectionCheckAnswers)
{
    // The base check answers false and leaves the error untouched.
    Items items = ItemsNamed({"a", "b"});
    QVXValidationError error;
    EXPECT_FALSE(items.Validate(error));
    EXPECT_EQ(error.itemIndex, -1);
    EXPECT_EQ(error.secondIndex, -1);
    EXPECT_EQ(error.errorCode, -1);

    // With no items to fail, the check of the collection as a whole decides the answer: false from
    // the base, true from CheckedItems.
    EXPECT_FALSE(Items().Validate(error));

    CheckedItems checked;
    checked.Append(Item("a"));
    EXPECT_TRUE(checked.Validate(error));
    EXPECT_TRUE(CheckedItems().Validate(error));
}

// The answer combines the collection's own flag with those of its items, so an edit made directly
// on an item is noticed. The flag is not passed on to the other items.
TEST(QVXCollection, AModifiedItemMakesTheCollectionModified)
{
    Items items = ItemsNamed({"a", "b"});
    items.SetModified(false);
    EXPECT_FALSE(items.IsModified());

    items.GetItemAs(1)->SetModified(true);
    EXPECT_TRUE(items.IsModified());
    EXPECT_FALSE(items.GetItemAs(0)->IsModified());
}

// Unlike a single record, the collection keeps its existing flag here, while its items lose
// theirs; both become modified.
TEST(QVXCollection, MarkAsNewKeepsTheCollectionExistingButNotItsItems)
{
    Items items = ItemsNamed({"a", "b"});
    // The items are marked as existing first, since they start out without the flag and the later
    // check would otherwise prove nothing.
    for (int index = 0; index < items.GetCount(); ++index)
        items.GetItemAs(index)->SetExists(true);
    items.SetExists(true);
    items.SetModified(false);

    items.MarkAsNew();
    EXPECT_TRUE(items.Exists());
    EXPECT_TRUE(items.IsModified());
    for (const Item& item : items.GetItems())
    {
        EXPECT_FALSE(item.Exists());
        EXPECT_TRUE(item.IsModified());
    }
}

TEST(QVXCollection, CopiesHoldTheirOwnElements)
{
    Items source = ItemsNamed({"a", "b", "c"});
    source.SetCurrentIndex(2);
    source.SetExists(true);
    // A numeric key is read back as text, hence the "17" expected below.
    source.GetOwnerKey().SetKey(17);
    source.GetSort().SetCriteria(5);
    source.GetSort().SetDescending(false);
    source.GetFilter().SetMode(QVXCollectionFilter::ReportEffortsOnly);

    Items copied(source);
    // Starts with an item of its own, so assignment has to replace the content and not add to it.
    Items assigned = ItemsNamed({"x"});
    assigned = source;
    for (Items* copy : {&copied, &assigned})
    {
        EXPECT_EQ(NamesOf(*copy), (Names{"a", "b", "c"}));
        EXPECT_EQ(copy->GetCount(), 3);
        EXPECT_EQ(copy->GetCurrentIndex(), 2);
        EXPECT_TRUE(copy->Exists());
        EXPECT_TRUE(copy->IsModified());
        EXPECT_EQ(copy->GetOwnerKey().GetKey(), "17");
        EXPECT_EQ(copy->GetSort().GetCriteria(), 5);
        EXPECT_FALSE(copy->GetSort().IsDescending());
        EXPECT_EQ(copy->GetFilter().GetMode(), QVXCollectionFilter::ReportEffortsOnly);

        // Each copy is renamed and shortened; the source must still hold all three names
        // afterwards, which fails if elements are shared.
        copy->GetItemAs(0)->name = "changed";
        copy->SetCurrentIndex(0);
        copy->Remove();
    }
    EXPECT_EQ(NamesOf(source), (Names{"a", "b", "c"}));

    // A cleared copy still knows its own messages and default sort.
    QVXCapturedReports reports;
    copied.Clear();
    EXPECT_EQ(copied.GetSort().GetCriteria(), 12);
    EXPECT_EQ(copied.GetItem(0), nullptr);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid test item index: 0."});
}

TEST(QVXCollection, AnIntermediateBaseClearsItsOwnPart)
{
    StagedItems items;
    EXPECT_EQ(items.stateByte, 1);
    EXPECT_EQ(items.GetSort().GetCriteria(), 3);
    EXPECT_FALSE(items.GetSort().IsDescending());

    items.Append(Item("a"));
    // Moved off 1 so that the second Clear has something to restore.
    items.stateByte = 9;
    items.Clear();
    EXPECT_EQ(items.stateByte, 1);
    EXPECT_EQ(items.GetCount(), 0);
    EXPECT_EQ(items.GetSort().GetCriteria(), 3);
}
