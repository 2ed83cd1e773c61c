/*
 * Checks how the drop-down list adds items and finds them again by datum or text. Several tests
 * share the four items of FillUnits, which include a duplicate datum, a non-ASCII text and an
 * empty text; tests of capacity, sorting and string ids fill their own lists. The string table is
 * process-wide, so a text registered here outlasts its test.
 */
#include "QVXResComboBox.h"

#include "QVXQtTestRegistry.h"
#include "QVXStringTable.h"

#include <QTest>

namespace
{
// Ids only this file registers.
constexpr int textIdLitres = 91001;
// Must stay unregistered in the whole process, or the unknown-id test fails.
constexpr int textIdUnknown = 91999;

// Units in list order; "Litres" and "litres" differ only in case, and two
// items share the datum 4.
void FillUnits(QVXResComboBox& box)
{
    // A failing QCOMPARE returns from this helper only; the calling test goes on with a partly
    // filled list.
    QCOMPARE(box.AddItemAndData("Litres", 1), 0);
    QCOMPARE(box.AddItemAndData("Millilitres", 4), 1);
    QCOMPARE(box.AddItemAndData("Größe µl", 4), 2);
    QCOMPARE(box.AddItemAndData("", 9), 3);
}
} // namespace

class QVXResComboBoxTest : public QObject
{
    Q_OBJECT

private slots:
    void ItemsKeepTheirDatumAsUserData()
    {
        QVXResComboBox box;
        FillUnits(box);
        QCOMPARE(box.count(), 4);
        QCOMPARE(box.itemText(2), QString::fromUtf8("Größe µl"));
        QCOMPARE(box.itemData(2, Qt::UserRole), QVariant(4));
        QCOMPARE(box.itemData(3, Qt::UserRole), QVariant(9));
    }

    void SelectingByDataPicksTheFirstMatch()
    {
        QVXResComboBox box;
        FillUnits(box);
        // Items 1 and 2 both carry 4, and the search from the front stops at 1.
        QCOMPARE(box.SelectItemByData(4), 1);
        QCOMPARE(box.currentIndex(), 1);
        int datum = 0;
        QVERIFY(box.GetSelItemData(datum));
        QCOMPARE(datum, 4);

        QCOMPARE(box.SelectItemByData(9), 3);
        QVERIFY(box.GetSelItemData(datum));
        QCOMPARE(datum, 9);
    }

    void SelectingAMissingDatumClearsTheSelection()
    {
        QVXResComboBox box;
        FillUnits(box);
        box.setCurrentIndex(2);
        QCOMPARE(box.SelectItemByData(7), -1);
        QCOMPARE(box.currentIndex(), -1);
    }

    void SelectingByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::newRow("exact") << "Millilitres" << 1;
        QTest::newRow("non-ASCII") << QString::fromUtf8("Größe µl") << 2;
        QTest::newRow("empty text") << "" << 3;
        QTest::newRow("other case") << "litres" << -1;
        QTest::newRow("prefix only") << "Milli" << -1;
        QTest::newRow("trailing blank") << "Litres " << -1;
    }

    void SelectingByName()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        QVXResComboBox box;
        FillUnits(box);
        // Starts from a real selection, so the rows expecting -1 prove that a failed search clears
        // it.
        box.setCurrentIndex(0);
        QCOMPARE(box.SelectItemByName(name.toStdString()), index);
        QCOMPARE(box.currentIndex(), index);
    }

    void NoSelectionLeavesTheDatumAlone()
    {
        QVXResComboBox box;
        int datum = 12345;
        QVERIFY(!box.GetSelItemData(datum));
        QCOMPARE(datum, 12345);

        FillUnits(box);
        // Qt selects the first item added to an empty list, so the selection must be cleared by
        // hand here.
        box.setCurrentIndex(-1);
        QVERIFY(!box.GetSelItemData(datum));
        QCOMPARE(datum, 12345);
    }

    void TextsComeFromTheStringTable()
    {
        QVXStringTable::Register(textIdLitres, "Litres (BTPS)");
        QVXResComboBox box;
        QCOMPARE(box.AddItemAndData("First", 1), 0);
        QCOMPARE(box.AddItemAndData(textIdLitres, 6), 1);
        QCOMPARE(box.itemText(1), QString("Litres (BTPS)"));
        QCOMPARE(box.SelectItemByData(6), 1);

        // Replacing the text affects later adds only; item 1 keeps the text it was added with.
        QVXStringTable::Register(textIdLitres, "Litres (ATPS)");
        QCOMPARE(box.AddItemAndData(textIdLitres, 7), 2);
        QCOMPARE(box.itemText(2), QString("Litres (ATPS)"));
    }

    void AnUnknownStringIdAddsNothing()
    {
        // Starts non-empty to show that a failed Load clears the text.
        std::string text = "stale";
        QVERIFY(!QVXStringTable::Load(textIdUnknown, text));
        QCOMPARE(text, std::string());

        QVXResComboBox box;
        QVERIFY(box.AddItemAndData(textIdUnknown, 3) < 0);
        QCOMPARE(box.count(), 0);
    }

    void AFullListAddsNothing()
    {
        QVXResComboBox box;
        box.setMaxCount(1);
        QCOMPARE(box.AddItemAndData("One", 1), 0);
        QVERIFY(box.AddItemAndData("Two", 2) < 0);
        QCOMPARE(box.count(), 1);
    }

    void ASortedListInsertsInOrder()
    {
        QVXResComboBox box;
        box.setInsertPolicy(QComboBox::InsertAlphabetically);
        QCOMPARE(box.AddItemAndData("kPa", 1), 0);
        QCOMPARE(box.AddItemAndData("cmH2O", 2), 0);
        QCOMPARE(box.AddItemAndData("mmHg", 3), 2);
        // Sorting ignores case: KPA passes cmH2O and its equal kPa, then stops before mmHg, which
        // gives index 2.
        QCOMPARE(box.AddItemAndData("KPA", 4), 2);
        QCOMPARE(box.itemText(1), QString("kPa"));
        QCOMPARE(box.itemText(2), QString("KPA"));
        // mmHg was added at 2 and pushed to 3 by KPA; its datum moved with it.
        QCOMPARE(box.SelectItemByData(3), 3);
        QCOMPARE(box.SelectItemByData(2), 0);
    }
};

QVX_REGISTER_QTEST(QVXResComboBoxTest);

#include "QVXResComboBoxTest.moc"
