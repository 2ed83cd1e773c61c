/*
 * Runs a property frame over real Efforts pages and in-memory controls, to pin down when an edit
 * reaches a control and what the user is told when it cannot. A click changes only the page; Apply
 * or OK carries the change through SetProperty into the fake, whose write list shows what was
 * sent. Failures come back as captured reports or message boxes, so those captures are set up
 * before the frame. The help tests also swap the process-wide opener and executable folder, and
 * put both back at their end.
 */
#include "QVXPropertyFrame.h"

#include "QVXCapturedMessages.h"
#include "QVXCapturedReports.h"
#include "QVXFVCPpgEfforts.h"
#include "QVXFVCPpgGeneral.h"
#include "QVXPagesTestSupport.h"
#include "QVXPaths.h"
#include "QVXPpgEfforts.h"
#include "QVXPropertyPageHelp.h"
#include "QVXTestFolder.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{
// GoogleTest builds a new fixture for each test, so edits and recorded writes never carry over
// from one test to the next.
class PropertyFrameTest : public ::testing::Test
{
protected:
    void SetUp() override { QVXEnsurePagesApplication(); }

    QVXFakeProperties control{{"PreFilter", true},
                              {"ChlgFilter", false},
                              {"PostFilter", true},
                              {"StageFilter", false},
                              {"AllSelectedFilter", false}};
};

// The page index is the position in the list given to the frame; the id is the control's number on
// that page.
QCheckBox* Check(QVXPropertyFrame& frame, int page, int id)
{
    return frame.Page(page)->ControlAs<QCheckBox>(id);
}
} // namespace

TEST_F(PropertyFrameTest, PageShowsTheControlsValuesAndApplyWritesOnlyWhatChanged)
{
    QVXPropertyFrame frame("Graph", {new QVXPpgEfforts}, {&control});
    // Box 298 shows PreFilter, 299 ChlgFilter and 216 PostFilter, so the expected on, off, on
    // follows the fixture's table.
    EXPECT_TRUE(Check(frame, 0, 298)->isChecked());
    EXPECT_FALSE(Check(frame, 0, 299)->isChecked());
    EXPECT_TRUE(Check(frame, 0, 216)->isChecked());
    EXPECT_FALSE(frame.ApplyButton()->isEnabled());

    Check(frame, 0, 299)->click();
    EXPECT_TRUE(frame.ApplyButton()->isEnabled());
    frame.ApplyButton()->click();

    EXPECT_EQ(control["ChlgFilter"], QVariant(true));
    // The fake records a write even when the value stays the same, so a count of one proves the
    // four untouched properties were not sent again.
    ASSERT_EQ(control.writes.size(), 1u);
    EXPECT_EQ(control.writes[0].first, "ChlgFilter");
    EXPECT_FALSE(frame.ApplyButton()->isEnabled());
}

TEST_F(PropertyFrameTest, CancelLeavesTheControlAsItWas)
{
    QVXPropertyFrame frame("Graph", {new QVXPpgEfforts}, {&control});
    Check(frame, 0, 298)->click();
    frame.CancelButton()->click();
    EXPECT_EQ(frame.result(), QDialog::Rejected);
    // The stored value alone could not tell no write from two that cancel out; the empty list can.
    EXPECT_TRUE(control.writes.empty());
    EXPECT_EQ(control["PreFilter"], QVariant(true));
}

TEST_F(PropertyFrameTest, OkWritesEveryChangedPageAndCloses)
{
    // Both pages edit this one control, which has PredFilter and ExFVLFilter on top of the
    // fixture's five properties.
    QVXFakeProperties fvc{{"PredFilter", false}, {"PreFilter", false},   {"ChlgFilter", false},
                          {"PostFilter", false}, {"StageFilter", false}, {"AllSelectedFilter", false},
                          {"ExFVLFilter", false}};
    QVXPropertyFrame frame("Graph", {new QVXFVCPpgEfforts, new QVXPpgEfforts}, {&fvc});
    // The frame has to be visible first, or the later check that OK closed it would pass without
    // proving anything.
    frame.show();
    Check(frame, 0, 303)->click();
    // Leaving page 0 with an edit still pending checks that OK also writes pages that are not in
    // front.
    frame.SetCurrentPage(1);
    Check(frame, 1, 301)->click();
    frame.OkButton()->click();

    EXPECT_EQ(frame.result(), QDialog::Accepted);
    EXPECT_FALSE(frame.isVisible());
    EXPECT_EQ(fvc["ExFVLFilter"], QVariant(true));
    EXPECT_EQ(fvc["StageFilter"], QVariant(true));
}

TEST_F(PropertyFrameTest, ValuesAreWrittenToEveryControlTheFrameEdits)
{
    // The copy has its own values and write list, so the frame must write to each control
    // separately.
    QVXFakeProperties second = control;
    QVXPropertyFrame frame("Graph", {new QVXPpgEfforts}, {&control, &second});
    Check(frame, 0, 302)->click();
    frame.Apply();
    EXPECT_EQ(control["AllSelectedFilter"], QVariant(true));
    EXPECT_EQ(second["AllSelectedFilter"], QVariant(true));
}

TEST_F(PropertyFrameTest, PropertyNamesAreFoundInAnyLetterCase)
{
    // The FVC montage page asks for "ShowmaxResponseInEverySubgraph".
    QVXFakeProperties lowerCase{{"prefilter", true},
                                {"CHLGFILTER", true},
                                {"PostFilter", false},
                                {"StageFilter", false},
                                {"AllSelectedFilter", false}};
    // The fake ignores case when it looks a name up, so a request for PreFilter finds "prefilter"
    // and 298 comes up checked.
    QVXPropertyFrame frame("Graph", {new QVXPpgEfforts}, {&lowerCase});
    EXPECT_TRUE(Check(frame, 0, 298)->isChecked());
    EXPECT_TRUE(Check(frame, 0, 299)->isChecked());
}

TEST_F(PropertyFrameTest, UnknownPropertyIsReportedAndItsWidgetDisabled)
{
    // The missing property is reported while the frame is being built, so the capture has to exist
    // before it.
    QVXCapturedReports reports;
    QVXFakeProperties partial{
        {"PreFilter", true}, {"ChlgFilter", false}, {"PostFilter", false}, {"AllSelectedFilter", false}};
    QVXPropertyFrame frame("Graph", {new QVXPpgEfforts}, {&partial});

    EXPECT_EQ(
        reports.Messages(),
        std::vector<std::string>{"The property page \"Efforts\" is bound to the property \"StageFilter\", "
                                 "which the control does not have."});
    EXPECT_FALSE(Check(frame, 0, 301)->isEnabled());
    // The page goes on working for the properties it has, and reports once.
    Check(frame, 0, 299)->click();
    // Apply still succeeds: the missing StageFilter is skipped, not counted as a refused write,
    // and is not reported a second time.
    EXPECT_TRUE(frame.Apply());
    EXPECT_EQ(partial["ChlgFilter"], QVariant(true));
    EXPECT_EQ(reports.Messages().size(), 1u);
}

TEST_F(PropertyFrameTest, ValueTheControlRefusesIsReported)
{
    QVXCapturedReports reports;
    // A bool cannot be converted to QSize, so the fake's SetProperty returns false when the page
    // sends true for PreFilter.
    QVXFakeProperties odd{{"PreFilter", QVariant::fromValue(QSize(1, 1))},
                          {"ChlgFilter", false},
                          {"PostFilter", false},
                          {"StageFilter", false},
                          {"AllSelectedFilter", false}};
    QVXPropertyFrame frame("Graph", {new QVXPpgEfforts}, {&odd});
    Check(frame, 0, 298)->click();
    Check(frame, 0, 299)->click();

    EXPECT_FALSE(frame.Apply());
    EXPECT_EQ(
        reports.Messages(),
        std::vector<std::string>{"The control refused the value \"true\" for its property \"PreFilter\"."});
    // One refusal makes Apply return false but does not stop it: ChlgFilter is still written.
    EXPECT_EQ(odd["ChlgFilter"], QVariant(true));
}

TEST_F(PropertyFrameTest, HelpWithoutAnInstalledPageSaysSo)
{
    QVXTestFolder folder;
    // The folder is empty, so the look-up for a help page has nothing to find.
    QVXOverrideExecutableFolder(folder.Path());
    QVXCapturedMessages messages;
    bool opened = false;
    // The lambda refers to the local flag, so the previous opener must be back in place before
    // this test returns.
    const auto previous = QVXPropertyPageHelp::SetOpener([&opened](const QString&) { return opened = true; });

    QVXPropertyFrame frame("Graph", {new QVXPpgEfforts}, {&control});
    ASSERT_TRUE(frame.HelpButton()->isEnabled());
    frame.HelpButton()->click();

    EXPECT_FALSE(opened);
    EXPECT_EQ(messages.BoxTexts(), std::vector<std::string>{"No help is installed for this page."});
    QVXPropertyPageHelp::SetOpener(previous);
    QVXOverrideExecutableFolder("");
}

TEST_F(PropertyFrameTest, HelpOpensTheLocalPageOfThePagesContext)
{
    QVXTestFolder folder;
    std::filesystem::create_directories(folder.Path() + "help/lumaplot pf");
    // The temporary stream closes at the end of this statement, so the help page is complete on
    // disk before the button looks for it.
    std::ofstream(folder.Path() + "help/lumaplot pf/18.html") << "<html>Efforts</html>";
    QVXOverrideExecutableFolder(folder.Path());
    QVXCapturedMessages messages;
    QString openedPath;
    const auto previous = QVXPropertyPageHelp::SetOpener(
        [&openedPath](const QString& path)
        {
            openedPath = path;
            return true;
        });

    QVXPropertyFrame frame("Graph", {new QVXPpgEfforts}, {&control});
    frame.HelpButton()->click();

    // The test folder's own path varies, so only the end of the path is compared.
    EXPECT_TRUE(openedPath.endsWith("help/lumaplot pf/18.html")) << openedPath.toStdString();
    EXPECT_TRUE(messages.BoxTexts().empty());
    QVXPropertyPageHelp::SetOpener(previous);
    QVXOverrideExecutableFolder("");
}
