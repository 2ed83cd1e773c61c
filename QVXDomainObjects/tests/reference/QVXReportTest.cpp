/*
 * Tests a report made of a header, a subheader and a limited collection of pages, each page
 * carrying its own configuration. The builders assemble these parts from names and counts,
 * numbering pages and fields from zero so that positions can be checked later. Validation looks at
 * the name first and then at whether there are pages or fields. Modified state rises from the
 * pages to the report and from the fields to the header, but not from the headers to the report.
 * Copies are deep, and a full page collection turns down more pages without a message.
 */
#include "QVXHeader.h"
#include "QVXHeaderField.h"
#include "QVXReport.h"
#include "QVXReportPage.h"
#include "QVXReportPagesCollection.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
// Ties the configuration key to the page index, so page 1 holds "{CFG-1}" and a copy that lost the
// nested configuration can be told apart.
QVXReportPage PageNumbered(int32_t pageIndex)
{
    QVXReportPage page;
    page.SetPageIndex(pageIndex);
    page.GetConfig().GetKey().SetKey("{CFG-" + std::to_string(pageIndex) + "}");
    return page;
}

QVXHeaderField FieldLabelled(const std::string& label)
{
    QVXHeaderField field;
    field.SetLabel(label);
    return field;
}

// Labels run from "Field 0" upwards. The appends leave the fields marked as modified, and
// therefore the header too.
QVXHeader HeaderNamed(const std::string& name, int fieldCount)
{
    QVXHeader header;
    header.SetName(name);
    for (int count = 0; count < fieldCount; ++count)
        header.GetFields().Append(FieldLabelled("Field " + std::to_string(count)));
    return header;
}

// Pages go in through Append, so the collection's limit applies here as well, and a report built
// with at least one page starts out modified.
QVXReport ReportNamed(const std::string& name, int pageCount)
{
    QVXReport report;
    report.SetName(name);
    for (int count = 0; count < pageCount; ++count)
        report.GetPages().Append(PageNumbered(count));
    return report;
}
} // namespace

TEST(QVXReport, ClearedReportPrintsInTimesNewRomanAndHoldsNothing)
{
    QVXReport report = ReportNamed("Full PFT", 2);
    report.SetFontName("Arial");
    report.GetKey().SetKey("{REPORT}");
    report.SetHeader(HeaderNamed("Clinic", 1));
    report.SetSubHeader(HeaderNamed("Patient", 1));
    report.SetDrawFooter(true);
    report.SetExists(true);
    report.Clear();

    EXPECT_EQ(report.GetFontName(), "Times New Roman");
    EXPECT_EQ(report.GetName(), "");
    EXPECT_EQ(report.GetKey(), QVXStoreKey());
    EXPECT_EQ(report.GetHeader().GetName(), "");
    EXPECT_EQ(report.GetHeader().GetFields().GetCount(), 0);
    EXPECT_EQ(report.GetSubHeader().GetName(), "");
    EXPECT_FALSE(report.GetDrawFooter());
    EXPECT_EQ(report.GetPages().GetCount(), 0);
    // Clear must also reset the modified state that the appended pages had caused.
    EXPECT_FALSE(report.IsModified());
    EXPECT_FALSE(report.Exists());
    EXPECT_EQ(QVXReport().GetFontName(), "Times New Roman");
}

TEST(QVXReport, RulesApplyInOrderAndPagesAlwaysPass)
{
    struct Case
    {
        const char* name;
        int pageCount;
        int32_t expectedCode; // -1: valid
    };
    // The first row breaks both rules and yields NameMissing, so the name is checked before the
    // pages. The last row fills the collection to its limit, which is still valid.
    const Case cases[] = {
        {"", 0, QVXReport::NameMissing},
        {"", 1, QVXReport::NameMissing},
        {"Full PFT", 0, QVXReport::PagesMissing},
        {"Full PFT", 1, -1},
        {"Full PFT", QVXReportPagesCollection::MaxPages, -1},
    };
    // Captures messages for the whole test, since validation should answer through the error
    // object and report nothing.
    QVXCapturedReports reports;
    for (const Case& c : cases)
    {
        const QVXReport report = ReportNamed(c.name, c.pageCount);
        QVXValidationError error;
        EXPECT_EQ(report.Validate(error), c.expectedCode == -1) << c.name << " " << c.pageCount;
        EXPECT_EQ(error.errorCode, c.expectedCode) << c.name << " " << c.pageCount;
        // Both rules concern the report as a whole, so no item is named even on failure.
        EXPECT_EQ(error.itemIndex, -1);
    }
    // The report's rules never look at its headers.
    QVXReport report = ReportNamed("Full PFT", 1);
    // This header would fail its own validation, having neither name nor fields, yet the report
    // passes.
    report.SetHeader(HeaderNamed("", 0));
    QVXValidationError error;
    EXPECT_TRUE(report.Validate(error));
    EXPECT_TRUE(reports.Messages().empty());
}

TEST(QVXHeader, RulesApplyInOrderAndFieldsAlwaysPass)
{
    struct Case
    {
        const char* name;
        int fieldCount;
        int32_t expectedCode; // -1: valid
    };
    // As with the report, a header lacking both name and fields is told about the name first, and
    // one field is enough to pass.
    const Case cases[] = {
        {"", 0, QVXHeader::NameMissing},
        {"", 2, QVXHeader::NameMissing},
        {"Clinic", 0, QVXHeader::FieldsMissing},
        {"Clinic", 1, -1},
        {"Clinic", 3, -1},
    };
    for (const Case& c : cases)
    {
        const QVXHeader header = HeaderNamed(c.name, c.fieldCount);
        QVXValidationError error;
        EXPECT_EQ(header.Validate(error), c.expectedCode == -1) << c.name << " " << c.fieldCount;
        EXPECT_EQ(error.errorCode, c.expectedCode) << c.name << " " << c.fieldCount;
    }
}

TEST(QVXHeader, ClearedHeaderIsEmptyAndModifiedFollowsItsFields)
{
    QVXHeader header = HeaderNamed("Clinic", 2);
    header.GetKey().SetKey("{HEADER}");
    header.SetHeaderType(3);
    header.Clear();
    EXPECT_EQ(header.GetName(), "");
    EXPECT_EQ(header.GetKey(), QVXStoreKey());
    EXPECT_EQ(header.GetHeaderType(), 0);
    EXPECT_EQ(header.GetFields().GetCount(), 0);
    EXPECT_FALSE(header.IsModified());

    header.GetFields().Append(FieldLabelled("Name"));
    EXPECT_TRUE(header.IsModified()) << "a change in the fields";
    // Resetting the collection's flag is enough to make the header unmodified again, since its own
    // flag was not set by the append.
    header.GetFields().SetModified(false);
    EXPECT_FALSE(header.IsModified());
    header.SetModified(true);
    EXPECT_TRUE(header.IsModified());
}

TEST(QVXReport, ModifiedFollowsThePagesButNotTheHeaders)
{
    QVXReport report = ReportNamed("Full PFT", 1);
    report.SetModified(false);
    // Both flags have to be reset: the pages were marked by the append in the builder, and the
    // report would go on showing that.
    report.GetPages().SetModified(false);
    EXPECT_FALSE(report.IsModified());

    // Headers are stored on their own, so a change there leaves the report.
    report.GetHeader().GetFields().Append(FieldLabelled("Name"));
    report.GetSubHeader().SetModified(true);
    EXPECT_FALSE(report.IsModified());

    report.GetPages().Append(PageNumbered(1));
    EXPECT_TRUE(report.IsModified());
}

TEST(QVXReport, CopiesAreDeepAndCarryTheFlags)
{
    QVXReport original = ReportNamed("Full PFT", 2);
    original.GetKey().SetKey("{REPORT}");
    original.SetFontName("Arial");
    original.SetHeader(HeaderNamed("Clinic", 2));
    original.SetSubHeader(HeaderNamed("Patient", 1));
    original.SetDrawFooter(true);
    original.GetPages().SetCurrentIndex(1);
    original.GetPages().GetOwnerKey().SetKey("{REPORT}");
    original.SetExists(true);

    QVXReport copy(original);
    QVXReport assigned;
    assigned = original;
    // Pointers keep the two results themselves under test, without another copy in between.
    for (const QVXReport* report : {&copy, &assigned})
    {
        EXPECT_EQ(report->GetName(), "Full PFT");
        EXPECT_EQ(report->GetFontName(), "Arial");
        EXPECT_EQ(report->GetKey().GetKey(), "{REPORT}");
        EXPECT_EQ(report->GetHeader().GetName(), "Clinic");
        EXPECT_EQ(report->GetHeader().GetFields().GetCount(), 2);
        EXPECT_EQ(report->GetSubHeader().GetName(), "Patient");
        EXPECT_TRUE(report->GetDrawFooter());
        EXPECT_TRUE(report->Exists());
        // SetModified was not called on the original. The state comes from its appended pages, so
        // this shows that the collection's flag is copied too.
        EXPECT_TRUE(report->IsModified());
        const QVXReportPagesCollection& pages = report->GetPages();
        ASSERT_EQ(pages.GetCount(), 2);
        EXPECT_EQ(pages.GetCurrentIndex(), 1);
        EXPECT_EQ(pages.GetOwnerKey().GetKey(), "{REPORT}");
        EXPECT_EQ(pages.GetItems()[1].GetPageIndex(), 1);
        EXPECT_EQ(pages.GetItems()[1].GetConfig().GetKey().GetKey(), "{CFG-1}");
    }

    // Changes one nested value under the pages and one under the header of the copy. If either
    // were shared, the original would show "Changed" as well.
    copy.GetPages().GetItemAs(0)->GetConfig().SetName("Changed");
    copy.GetHeader().GetFields().GetItemAs(0)->SetLabel("Changed");
    EXPECT_EQ(original.GetPages().GetItems()[0].GetConfig().GetName(), "");
    EXPECT_EQ(original.GetHeader().GetFields().GetItems()[0].GetLabel(), "Field 0");
}

TEST(QVXReportPage, ClearedPageHasIndexZeroAndAClearedConfigurationAndIsValid)
{
    QVXReportPage page = PageNumbered(7);
    page.GetKey().SetKey(12);
    page.GetConfig().SetName("Summary");
    page.GetConfig().SetVersion(2);
    QVXValidationError error;
    // A page passes validation both when filled in and, further down, when cleared.
    EXPECT_TRUE(page.Validate(error));

    page.Clear();
    EXPECT_EQ(page.GetKey(), QVXStoreKey());
    EXPECT_EQ(page.GetPageIndex(), 0);
    EXPECT_EQ(page.GetConfig().GetKey(), QVXStoreKey());
    EXPECT_EQ(page.GetConfig().GetName(), "");
    EXPECT_EQ(page.GetConfig().GetVersion(), 0);
    EXPECT_TRUE(page.Validate(error));
    EXPECT_EQ(error.errorCode, -1);
}

TEST(QVXReportPagesCollection, AFullCollectionTakesNoFurtherPageAndSaysNothing)
{
    QVXCapturedReports reports;
    // Fills the collection to its limit with pages numbered 0 to 49, so the page number tells
    // which page was kept.
    QVXReport report = ReportNamed("Full PFT", QVXReportPagesCollection::MaxPages);
    QVXReportPagesCollection& pages = report.GetPages();
    ASSERT_EQ(pages.GetCount(), 50);

    pages.Append(PageNumbered(50));
    EXPECT_EQ(pages.GetCount(), 50);
    EXPECT_EQ(pages.GetItems().size(), 50u);
    // The last page is still 49: the extra page was dropped and did not replace an existing one.
    EXPECT_EQ(pages.GetItems().back().GetPageIndex(), 49);

    // Inserting is held to the same limit.
    pages.SetCurrentIndex(0);
    pages.Insert(PageNumbered(99));
    EXPECT_EQ(pages.GetCount(), 50);
    EXPECT_EQ(pages.GetItems().front().GetPageIndex(), 0);

    // Room again after a removal.
    pages.Remove();
    pages.Append(PageNumbered(50));
    EXPECT_EQ(pages.GetCount(), 50);
    EXPECT_EQ(pages.GetItems().back().GetPageIndex(), 50);
    EXPECT_TRUE(reports.Messages().empty());
}

TEST(QVXReportPagesCollection, InsertGoesBeforeTheCurrentPageAndIndexErrorsNameReportPages)
{
    QVXCapturedReports reports;
    QVXReportPagesCollection pages;
    pages.Append(PageNumbered(0));
    pages.Append(PageNumbered(2));
    // The current page is the one numbered 2 at index 1. Inserting page 1 before it gives 0, 1, 2,
    // so each number equals its position.
    pages.SetCurrentIndex(1);
    pages.Insert(PageNumbered(1));
    ASSERT_EQ(pages.GetCount(), 3);
    for (int32_t index = 0; index < 3; ++index)
        EXPECT_EQ(pages.GetItems()[static_cast<size_t>(index)].GetPageIndex(), index);

    // Index 3 is just past the end of three pages. Both bad reads return null and leave one
    // message each.
    EXPECT_EQ(pages.GetItem(3), nullptr);
    EXPECT_EQ(pages.GetItem(-1), nullptr);
    // Setting the index to -1 is itself silent. The message comes when the current item is read,
    // which is why three messages are expected and not four.
    pages.SetCurrentIndex(-1);
    EXPECT_EQ(pages.GetCurrentItem(), nullptr);
    const std::vector<std::string> expected = {"Invalid report page index: 3.",
                                               "Invalid report page index: -1.",
                                               "Invalid current report page index: -1."};
    EXPECT_EQ(reports.Messages(), expected);
}
