/*
 * Exercises how the data store saves and loads report headers, reports with their pages, and a
 * doctor's consult statements. Fixture helpers store a header and a page layout first, because a
 * report refers to both through the keys they received when stored. The tests then load by name or
 * key through m_dataStore, and look past it with plain SQL where the rows themselves matter.
 * Change stamps are aged before a write and checked after it, so the order of those calls counts.
 */
#include "QVXDataStore.h"

#include "QVXConsultStatementCollection.h"
#include "QVXHeaderCollection.h"
#include "QVXPatientDataStoreTest.h"
#include "QVXReportCollection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Only the label and the top vary. The top decides where a field lands when its header is loaded,
// and the fixed values give the round trip something other than defaults to compare.
QVXHeaderField MakeField(const std::string& label, double top)
{
    QVXHeaderField field;
    field.SetLabel(label);
    field.SetType(3);
    field.SetTop(top);
    field.SetLeft(1.5);
    field.SetWidth(40.25);
    field.SetHeight(5.5);
    field.SetAlignment(2);
    field.SetColor(0x00FF8040);
    field.SetFontSize(12);
    field.SetFontStyle(3);
    field.SetCanGrow(true);
    return field;
}

class QVXDataStoreReportsTest : public QVXPatientDataStoreTest
{
protected:
    // Returns the header as the store left it, with the keys given to it and its fields, so
    // callers can compare those keys later. A failed store is only recorded by EXPECT_EQ, since
    // ASSERT_EQ cannot be used in a function that returns a value.
    QVXHeader StoreHeader(const std::string& name, std::vector<QVXHeaderField> fields)
    {
        QVXHeader header;
        header.SetName(name);
        header.SetHeaderType(2);
        for (const QVXHeaderField& field : fields)
            header.GetFields().Append(field);
        EXPECT_EQ(m_dataStore.Store(&header), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
        return header;
    }

    QVXConfig StoreLayout(const std::string& name)
    {
        QVXConfig config;
        config.SetName(name);
        EXPECT_EQ(m_dataStore.Store(&config), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
        return config;
    }

    // Builds the report without storing it. The same header serves as header and subheader, and
    // the pages, numbered from 0 to pages - 1, share one layout. Header and layout should be
    // stored beforehand so that the copies made here carry their keys.
    QVXReport MakeReport(const std::string& name, const QVXHeader& header, const QVXConfig& layout, int pages)
    {
        QVXReport report;
        report.SetName(name);
        report.SetDrawFooter(true);
        report.SetHeader(header);
        report.SetSubHeader(header);
        for (int index = 0; index < pages; ++index)
        {
            QVXReportPage page;
            page.SetPageIndex(index);
            page.SetConfig(layout);
            report.GetPages().Append(page);
        }
        return report;
    }
};
} // namespace

TEST_P(QVXDataStoreReportsTest, HeaderFieldsAreIndexedByPositionAndLoadedTopDown)
{
    // The stamps must be aged before the store; otherwise Restamped could not tell a stamp written
    // by it from one already there.
    AgeStamps({"Header", "HeaderField"});
    const QVXHeader header = StoreHeader("Letterhead", {MakeField("Lower", 30), MakeField("Upper", 10)});
    EXPECT_TRUE(Restamped("Header") && Restamped("HeaderField"));
    QVXRecordset rows(Database());
    // "Lower" was appended first, so it has the smallest HeaderFieldIndex although its top is 30
    // and that of "Upper" is 10. The index records the position in the collection, not the place
    // on the page.
    ASSERT_TRUE(rows.Open("SELECT HeaderFieldLabel FROM HeaderField ORDER BY HeaderFieldIndex"));
    EXPECT_EQ(rows.GetText("HeaderFieldLabel"), "Lower");

    // By name, letter case aside: the key comes with it.
    QVXHeader byName;
    byName.SetName("LETTERHEAD");
    ASSERT_EQ(m_dataStore.Load(&byName), DS_LOAD_SUCCESS) << m_dataStore.GetLastError();
    EXPECT_TRUE(byName.GetKey() == header.GetKey());
    EXPECT_EQ(byName.GetHeaderType(), 2);
    ASSERT_EQ(byName.GetFields().GetCount(), 2);
    // Loading sorts by top, so 10 comes before 30 and "Upper" is item 0 here, while it was item 1
    // of the header that was stored. That is why the key check below compares item 0 with item 1.
    const QVXHeaderField& upper = *byName.GetFields().GetItemAs(0);
    EXPECT_EQ(upper.GetLabel(), "Upper");
    EXPECT_EQ(upper.GetColor(), 0x00FF8040);
    EXPECT_EQ(upper.GetFontSize(), 12);
    EXPECT_EQ(upper.GetWidth(), 40.25);
    EXPECT_TRUE(upper.GetCanGrow());
    EXPECT_TRUE(upper.GetKey() == header.GetFields().GetItemAs(1)->GetKey());

    QVXHeader unknown;
    unknown.SetName("Nowhere");
    EXPECT_EQ(m_dataStore.Load(&unknown), DS_LOAD_FAILURE);
    EXPECT_TRUE(unknown.GetKey().GetKey().empty());

    // Unchanged fields keep their rows and ids.
    QVXHeader renamed = byName;
    renamed.SetName("Letterhead 2");
    renamed.SetModified(true);
    ASSERT_EQ(m_dataStore.Store(&renamed), DS_STORE_SUCCESS);
    QVXHeader reloaded;
    // Loading by key finds the header although its name has changed, so the rename went into the
    // existing row.
    reloaded.SetKey(header.GetKey());
    ASSERT_EQ(m_dataStore.Load(&reloaded), DS_LOAD_SUCCESS);
    EXPECT_TRUE(reloaded.GetFields().GetItemAs(0)->GetKey() == upper.GetKey());
}

TEST_P(QVXDataStoreReportsTest, AReportLoadsItsHeadersAndPagesAndIsDeletedWithThem)
{
    const QVXHeader header = StoreHeader("Top", {MakeField("Name", 1)});
    const QVXConfig layout = StoreLayout("Spirometry page");
    QVXReport report = MakeReport("Full", header, layout, 2);
    ASSERT_EQ(m_dataStore.Store(&report), DS_STORE_SUCCESS) << m_dataStore.GetLastError();

    QVXReport loaded;
    // The lower case name must find the report stored as "Full".
    loaded.SetName("full");
    ASSERT_EQ(m_dataStore.Load(&loaded), DS_LOAD_SUCCESS) << m_dataStore.GetLastError();
    EXPECT_TRUE(loaded.GetKey() == report.GetKey());
    EXPECT_TRUE(loaded.GetDrawFooter());
    EXPECT_EQ(loaded.GetHeader().GetName(), "Top");
    EXPECT_EQ(loaded.GetSubHeader().GetFields().GetCount(), 1);
    ASSERT_EQ(loaded.GetPages().GetCount(), 2);
    EXPECT_EQ(loaded.GetPages().GetItemAs(1)->GetPageIndex(), 1);
    EXPECT_EQ(loaded.GetPages().GetItemAs(1)->GetConfig().GetName(), "Spirometry page");

    // An empty header key is stored as NULL and loads as no header.
    QVXReport plain = MakeReport("Plain", QVXHeader(), layout, 1);
    // MakeReport put the empty header in both places. The subheader is restored so that only
    // HeaderGUID is NULL and the two references are shown to be independent.
    plain.SetSubHeader(header);
    ASSERT_EQ(m_dataStore.Store(&plain), DS_STORE_SUCCESS);
    EXPECT_EQ(CountRows("Report", " WHERE HeaderGUID IS NULL"), 1);
    QVXReport loadedPlain;
    loadedPlain.SetName("Plain");
    ASSERT_EQ(m_dataStore.Load(&loadedPlain), DS_LOAD_SUCCESS);
    EXPECT_TRUE(loadedPlain.GetHeader().GetKey().GetKey().empty());
    EXPECT_EQ(loadedPlain.GetSubHeader().GetName(), "Top");

    // A header without fields makes the report fail to load.
    Run("DELETE FROM HeaderField");
    QVXReport broken;
    broken.SetName("Full");
    EXPECT_EQ(m_dataStore.Load(&broken), DS_LOAD_FAILURE);

    QVXReportCollection reports;
    // The collection still loads both reports, although "Full" cannot be loaded by itself while
    // its header has no fields.
    ASSERT_EQ(m_dataStore.Load(&reports), DS_LOAD_SUCCESS);
    ASSERT_EQ(reports.GetCount(), 2);
    EXPECT_EQ(reports.GetItemAs(0)->GetName(), "Full");

    AgeStamps({"Report", "ReportPage"});
    EXPECT_TRUE(m_dataStore.DeleteReport(&report));
    EXPECT_TRUE(Restamped("Report") && Restamped("ReportPage"));
    EXPECT_EQ(CountRows("Report"), 1);
    // Three pages were stored, two for "Full" and one for "Plain", so deleting "Full" must leave
    // exactly one.
    EXPECT_EQ(CountRows("ReportPage"), 1);
}

TEST_P(QVXDataStoreReportsTest, ReportNamesAndLayoutUsesAreAskedAbout)
{
    const QVXHeader header = StoreHeader("Top", {MakeField("Name", 1)});
    const QVXConfig layout = StoreLayout("Shared page");
    // The layout is used on three pages of this report, yet the list of names checked below
    // mentions "First" once.
    QVXReport first = MakeReport("First", header, layout, 3);
    ASSERT_EQ(m_dataStore.Store(&first), DS_STORE_SUCCESS);
    QVXReport second = MakeReport("Second", header, layout, 1);
    ASSERT_EQ(m_dataStore.Store(&second), DS_STORE_SUCCESS);

    QVXReport candidate;
    candidate.SetName("FIRST");
    EXPECT_FALSE(m_dataStore.IsUnique(&candidate));
    // A report does not clash with its own row: the name "First" is taken for the candidate, which
    // has no key, but free for the report that holds it.
    EXPECT_TRUE(m_dataStore.IsUnique(&first));
    candidate.SetName("Third");
    EXPECT_TRUE(m_dataStore.IsUnique(&candidate));

    QVXConfig used = layout;
    std::string names;
    EXPECT_TRUE(m_dataStore.IsReferencedByReport(&used, names));
    EXPECT_EQ(names, "First, Second");
    QVXHeader usedHeader = header;
    EXPECT_TRUE(m_dataStore.IsReferenced(&usedHeader));
    const QVXConfig unused = StoreLayout("Unused");
    QVXConfig notUsed = unused;
    // The string still holds "First, Second" from the earlier call, so this also checks that the
    // call empties it when nothing refers to the layout.
    EXPECT_FALSE(m_dataStore.IsReferencedByReport(&notUsed, names));
    EXPECT_TRUE(names.empty());
}

TEST_P(QVXDataStoreReportsTest, ADoctorWithoutStatementsGetsTheDefaultOnes)
{
    // Statement 2 is inserted before statement 1 to show that loading orders by number, and the
    // row of type 0 must stay out of a load for type 1.
    Run("INSERT INTO DefaultDictionary (ConsultType, StatementNum, Statement) VALUES (1, 2, 'Normal "
        "study.'), "
        "(1, 1, 'Good effort.'), (0, 1, 'Other type.')");
    QVXConsultStatementCollection statements;
    statements.SetDoctorIDNum("DR7");
    statements.SetConsultType(1);
    ASSERT_EQ(m_dataStore.Load(&statements), DS_LOAD_SUCCESS) << m_dataStore.GetLastError();
    ASSERT_EQ(statements.GetCount(), 2);
    EXPECT_EQ(statements.GetItemAs(0)->GetStatement(), "Good effort.");
    EXPECT_EQ(statements.GetItemAs(0)->GetKey().GetKey(), "1");
    EXPECT_EQ(statements.GetItemAs(1)->GetKey().GetKey(), "2");

    // Stored, they become the doctor's own, numbered by position.
    statements.GetItemAs(1)->SetStatementNum(40);
    AgeStamps({"Dictionary"});
    ASSERT_EQ(m_dataStore.Store(&statements), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    EXPECT_TRUE(Restamped("Dictionary"));
    EXPECT_EQ(CountRows("DefaultDictionary"), 3);
    QVXConsultStatementCollection own;
    own.SetDoctorIDNum("DR7");
    // Type 5 yields the statements that were stored under type 1, as the row count further down
    // confirms, so the two types share one set.
    own.SetConsultType(5);
    ASSERT_EQ(m_dataStore.Load(&own), DS_LOAD_SUCCESS);
    ASSERT_EQ(own.GetCount(), 2);
    EXPECT_EQ(own.GetItemAs(1)->GetStatementNum(), 2);
    EXPECT_EQ(own.GetItemAs(1)->GetStatement(), "Normal study.");
    EXPECT_EQ(CountRows("Dictionary", " WHERE DoctorIDNum = 'DR7' AND ConsultType = 1 AND StatementNum = 2"),
              1);

    // No consult type is set here, and the default of type 0 comes back although DR7 now has own
    // statements under type 1. Having statements for one type does not switch off the defaults of
    // another.
    QVXConsultStatementCollection otherType;
    otherType.SetDoctorIDNum("DR7");
    ASSERT_EQ(m_dataStore.Load(&otherType), DS_LOAD_SUCCESS);
    EXPECT_EQ(otherType.GetItemAs(0)->GetStatement(), "Other type.");
}

// Tests written with TEST_P run only once their suite is instantiated with parameters, so without
// this line the tests above would not run.
QVX_INSTANTIATE_BACKEND_TESTS(QVXDataStoreReportsTest);
