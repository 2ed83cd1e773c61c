/*
 * Runs the reports chooser and its two reports from end to end, checking the PDF files, message
 * boxes, settings and drawn page content they leave behind. A test fills the fixture's visit with
 * efforts, opens a chooser and calls its handlers as the buttons would. The output goes either to
 * a PDF in a temporary folder, read back as text, or to the recording device, where texts are
 * found by label and position. Settings such as the operating mode and PDF folder are shared
 * through the fixture and mostly set before the chooser opens, since opening it already writes the
 * interpretation statement.
 */
#include "QVXReportsDlg.h"

#include "QVXCompleteSpirometryReport.h"
#include "QVXEarlierRunSettings.h"
#include "QVXNLHEPReport.h"
#include "QVXReportFixture.h"
#include "QVXReportStrings.h"
#include "QVXStatusDlg.h"

#include "QVXGlobalHelpers.h"
#include "QVXPFConsult.h"
#include "QVXPaths.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPrinterInfo>
#include <QRegularExpression>

#include <filesystem>
#include <set>

using namespace reporttests;

namespace
{
class QVXReportsDlgTest : public ReportTest
{
protected:
    // The name part must match the fixture's patient and visit time, and the folder path must end
    // in a separator. The kinds in use are "Spirometry" and "NLEP", the latter spelled as the
    // program writes it.
    std::string PdfPath(const std::string& kind) const
    {
        return m_pdfFolder.Path() + "Miller_Mar_12_2026_09_30_05_" + kind + ".pdf";
    }

    // Passes false to OpenChooser, as is done where a real PDF file is wanted; tests that read the
    // recorder use the call without an argument.
    std::unique_ptr<QVXReportsDlg> OpenPdfChooser()
    {
        SetPdfFolder(m_pdfFolder.Path());
        auto chooser = OpenChooser(false);
        chooser->GeneratePdfBox()->setChecked(true);
        return chooser;
    }

    // Prints one report of the chooser onto the recorder.
    void PrintOnRecorder(bool nlhep)
    {
        // Without clearing, the texts of an earlier print would still be found, and loops that
        // print both reports would check the wrong one.
        m_device.Clear();
        auto chooser = OpenChooser();
        if (nlhep)
        {
            // The report is printed directly with the chooser as its argument, bypassing the
            // chooser's own button handler.
            QVXNLHEPReport report(Sources());
            report.Print(chooser.get());
        }
        else
        {
            QVXCompleteSpirometryReport report(Sources());
            report.Print(chooser.get());
        }
    }

    // The value printed after a header label, up to the next label.
    QString ValueAfter(const QString& label) const
    {
        const QVXRecordedCommand* anchor = FindText(label);
        // A marker instead of an empty result, so a missing label cannot pass for an empty cell.
        if (anchor == nullptr)
            return QStringLiteral("<no label>");
        const double labelX = anchor->position.x();
        const std::vector<const QVXRecordedCommand*> line = TextsOnLineOf(label);
        // Larger than any x on a page, so the last label on a line takes everything up to its end.
        double nextLabel = 1e9;
        for (const QVXRecordedCommand* text : line)
            if (text->position.x() > labelX && text->text.endsWith(QLatin1Char(':')))
                nextLabel = std::min(nextLabel, text->position.x());
        QString value;
        for (const QVXRecordedCommand* text : line)
            if (text->position.x() > labelX && text->position.x() < nextLabel)
                value += text->text.trimmed();
        return value;
    }

    QVXTestFolder m_pdfFolder;
};

// The status boxes shown while a report prints.
std::vector<QVXStatusDlg*> ShownStatusBoxes()
{
    std::vector<QVXStatusDlg*> shown;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* status = qobject_cast<QVXStatusDlg*>(widget); status != nullptr && status->isVisible())
            shown.push_back(status);
    return shown;
}

std::string DriverOutputFile()
{
    return GetPDFOutputFile();
}
} // namespace

TEST_P(QVXReportsDlgTest, SpirometryReportGoesToAPdfNamedAfterPatientVisitAndKind)
{
    const QVXFVCEffort pre = AddStage(QVXPFEffort::KindPre, 9, 1.0, "a");
    const QVXFVCEffort post = AddStage(QVXPFEffort::KindPost, 11, 1.12, "b");
    // Smoking data goes in before the report is made; product 2 has to print as "Cigarette" and
    // 1.5 packs as "1.5".
    Visit().SetTobaccoID(2);
    Visit().SetYearsSmoke(20.0f);
    Visit().SetPackaDay(1.5f);
    auto chooser = OpenPdfChooser();
    // Catches message boxes for the rest of the test, so that an unexpected question shows up as a
    // failed check on the list.
    QVXCapturedMessages messages;
    chooser->OnSpirometryReport();
    EXPECT_TRUE(messages.BoxTexts().empty());
    const std::string path = PdfPath("Spirometry");
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    if (KeepsPictures())
        SavePagePictures(path, "complete-spirometry");

    std::string text;
    // A fatal failure inside the helper ends only the helper. This wrapper also ends the test, so
    // the searches below do not run on text that was not read.
    ASSERT_NO_FATAL_FAILURE(ReadPdfText(path, text));
    EXPECT_NE(text.find("Miller, Anna Jo"), std::string::npos) << text;
    EXPECT_NE(text.find("A-1001"), std::string::npos);
    // Pre and post values are both looked up at two decimals, the precision of this report outside
    // the primary-care mode.
    for (int id : {2, 4})
    {
        EXPECT_NE(text.find(Fixed(pre.GetVariable(id), 2)), std::string::npos) << id << "\n" << text;
        EXPECT_NE(text.find(Fixed(post.GetVariable(id), 2)), std::string::npos) << id << "\n" << text;
    }
    EXPECT_NE(text.find("Baseline"), std::string::npos);
    EXPECT_NE(text.find("Tobacco Product: Cigarette"), std::string::npos) << text;
    EXPECT_NE(text.find("Packs/Day: 1.5"), std::string::npos) << text;
}

// The volume-time graph of both printed pages is readable at every length
// of effort, from an ordinary blow to one left running as long as an FVC's
// traces store with the inspiration after it (they end at 163.8 s), before
// and after the bronchodilator: the whole effort on the axis, an inch of
// plot at least and three volume labels on it.
TEST_P(QVXReportsDlgTest, EveryLengthOfEffortPrintsAReadableVolumeTimeGraph)
{
    struct Page
    {
        const char* kind;
        void (QVXReportsDlg::*print)();
    };
    const Page pages[] = {{"Spirometry", &QVXReportsDlg::OnSpirometryReport},
                          {"NLEP", &QVXReportsDlg::OnNlhepReport}};
    // The longest length stays just below the 163.8 s limit, so the whole effort can still be
    // stored.
    const double lengths[] = {6.0, 10.0, 15.0, 20.0, 37.0, 60.0, 90.0, 162.0};
    for (const double seconds : lengths)
    {
        // Drops the stages of the previous length; otherwise they would remain beside the new
        // ones.
        ClearEfforts();
        AddStage(QVXPFEffort::KindPre, 9, 1.0, "a", seconds);
        AddStage(QVXPFEffort::KindPost, 11, 1.12, "b", seconds);
        for (const Page& page : pages)
        {
            const std::string name =
                std::string("volume-time-") + page.kind + "-" + std::to_string(int(seconds)) + "s";
            SCOPED_TRACE(name);
            m_device.Clear();
            auto chooser = OpenChooser();
            (chooser.get()->*page.print)();
            // The volume-time graph is the pair's second, the last drawn.
            const QVXFVCModel& graph = chooser->SpirometryGraph().Model();
            // The measurements below are taken from the graph drawn last. If the drawing order
            // changed they would describe the other graph, so the type is checked first.
            ASSERT_EQ(graph.properties.GraphType, QVXFVCChartData::VolumeTimeOverlay);
            const QVXChartLayout& layout = graph.chartLayout;
            ASSERT_TRUE(layout.IsValid());
            // The time axis must reach at least the end of the effort, or its last part would be
            // cut off.
            EXPECT_GE(layout.x.Max(), seconds);
            // The plot on the page (the recorder has 600 dots to the inch),
            // and the numbers printed left of it within its height.
            const QRectF plot = layout.FrameRect();
            EXPECT_GE(plot.height() / 600.0, 1.0) << plot.width() / 600.0 << " in wide";
            int volumeLabels = 0;
            // A number counts as a volume label when it lies between the graph's left edge and the
            // plot frame. Half a box height is allowed above and below, because the labels of the
            // top and bottom ticks are centred on the frame's edges.
            for (const QRectF& box : m_device.NumberBoxes())
                if (box.left() >= layout.target.left() && box.right() < plot.left() &&
                    box.center().y() >= plot.top() - box.height() / 2 &&
                    box.center().y() <= plot.bottom() + box.height() / 2)
                    ++volumeLabels;
            EXPECT_GE(volumeLabels, 3);

            if (!KeepsPictures())
                continue;
            // Keeping pictures needs a second print into a PDF, as the first one went to the
            // recorder.
            auto pdfChooser = OpenPdfChooser();
            (pdfChooser.get()->*page.print)();
            const std::string path = PdfPath(page.kind);
            ASSERT_TRUE(std::filesystem::exists(path)) << path;
            SavePagePictures(path, name);
            // The file name holds patient, visit and kind but not the effort length. A file left
            // here would make the next length ask whether to replace it.
            std::filesystem::remove(path);
        }
    }
}

TEST_P(QVXReportsDlgTest, NlhepReportPrintsTheStatementWrittenOnOpening)
{
    m_registry.General.nOperatingMode = 0;
    SetPredicted(4, 3.80, 0.45);
    const QVXFVCEffort pre = AddStage(QVXPFEffort::KindPre, 9, 1.0, "a");
    const QVXFVCEffort post = AddStage(QVXPFEffort::KindPost, 11, 1.12, "b");
    int stored = 0;
    SetPdfFolder(m_pdfFolder.Path());
    // Built by hand instead of through OpenChooser, because the storer has to be in place before
    // OnInitDialog, which writes the statement and stores the visit.
    auto chooser = std::make_unique<QVXReportsDlg>(Sources());
    chooser->SetVisitStorer([&stored] { ++stored; });
    chooser->OnInitDialog();
    chooser->GeneratePdfBox()->setChecked(true);
    EXPECT_EQ(stored, 1);
    EXPECT_NE(Visit().GetPFConsult().find("Pre stage QC grade = 'A'."), std::string::npos);
    chooser->OnNlhepReport();
    const std::string path = PdfPath("NLEP");
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    if (KeepsPictures())
        SavePagePictures(path, "nlhep");

    // Opened again on the unchanged visit: nothing to store.
    auto again = std::make_unique<QVXReportsDlg>(Sources());
    again->SetVisitStorer([&stored] { ++stored; });
    again->OnInitDialog();
    EXPECT_EQ(stored, 1);

    std::string text;
    ASSERT_NO_FATAL_FAILURE(ReadPdfText(path, text));
    EXPECT_NE(text.find("Miller, Anna Jo"), std::string::npos) << text;
    // With one decimal a value of 3.46 would print as 3.5, so searching for two decimals would
    // fail in this mode.
    for (int id : {4, 7})
    {
        // One decimal in the primary-care mode.
        EXPECT_NE(text.find(Fixed(pre.GetVariable(id), 1)), std::string::npos) << id << "\n" << text;
        EXPECT_NE(text.find(Fixed(post.GetVariable(id), 1)), std::string::npos) << id << "\n" << text;
    }
    EXPECT_NE(text.find("Predicted reference equations"), std::string::npos) << text;
}

TEST_P(QVXReportsDlgTest, AnExistingReportIsReplacedOnlyWhenTheOperatorAgrees)
{
    AddStage(QVXPFEffort::KindPre, 9, 1.0, "a");
    auto chooser = OpenPdfChooser();
    const std::string path = PdfPath("Spirometry");
    QVXWriteWholeFile(path, "earlier report");
    {
        // Kept in its own block so that this capture ends before the one for the second answer
        // begins.
        QVXCapturedMessages messages;
        messages.AnswerNext(QVX_IDNO);
        chooser->OnSpirometryReport();
        ASSERT_EQ(messages.BoxTexts().size(), 1u);
        EXPECT_NE(messages.BoxTexts()[0].find(path), std::string::npos);
        // After a "no" the old content must be intact, which also shows that the file is not
        // opened for writing before the question is answered.
        EXPECT_EQ(QVXReadWholeFile(path), "earlier report");
    }
    QVXCapturedMessages messages;
    messages.AnswerNext(QVX_IDYES);
    chooser->OnSpirometryReport();
    // PDF files begin with "%PDF-", so these five characters show that the earlier text was
    // replaced by a real document.
    EXPECT_EQ(QVXReadWholeFile(path).substr(0, 5), "%PDF-");
}

TEST_P(QVXReportsDlgTest, AMissingOrUnsetPdfFolderIsReportedAndNothingIsWritten)
{
    AddStage(QVXPFEffort::KindPre, 9, 1.0, "a");
    auto chooser = OpenPdfChooser();
    const std::string missing = m_pdfFolder.Path() + "gone/";
    // Changed after the chooser was opened, so the folder has to be checked when the report is
    // printed and not just on opening.
    SetPdfFolder(missing);
    QVXCapturedMessages messages;
    chooser->OnSpirometryReport();
    EXPECT_EQ(messages.BoxTexts(), std::vector<std::string>{"The PDF folder does not exist: " + missing});
    // A folder that was set but is missing must not be created on the way; only its absence is
    // reported.
    EXPECT_FALSE(std::filesystem::exists(missing));

    SetPdfFolder("");
    // A second capture is opened while the first is still alive and must hold just the message
    // from the second attempt.
    QVXCapturedMessages unset;
    chooser->OnSpirometryReport();
    EXPECT_EQ(unset.BoxTexts(), std::vector<std::string>{QVXReportLoadString(IDS_RPT_PDF_FOLDER_NOT_SET)});
    EXPECT_TRUE(std::filesystem::is_empty(m_pdfFolder.Path()));
}

// On a fresh data home the machine settings hold no PDF folder until the
// program first stores its settings: the report goes where the chooser
// says, the default folder made on first use, and Browse opens there.
TEST_P(QVXReportsDlgTest, TheFolderShownIsTheOneAFirstPdfGoesToAndBrowseOpensThere)
{
    AddStage(QVXPFEffort::KindPre, 9, 1.0, "a");
    const std::string folder = QVXDataHome() + "PDF Report/";
    // Removed first, so the file found below proves that the report created its folder.
    std::filesystem::remove_all(folder);
    ASSERT_EQ(m_registry.General.strPDFOutputPath, folder);
    // OpenPdfChooser would set the PDF folder to the temporary one, so the chooser is opened and
    // ticked here by hand.
    auto chooser = OpenChooser(false);
    chooser->GeneratePdfBox()->setChecked(true);
    EXPECT_EQ(chooser->PdfPathLabel()->text().toStdString(), folder);
    QVXCapturedMessages messages;
    chooser->OnSpirometryReport();
    EXPECT_TRUE(messages.BoxTexts().empty()) << ::testing::PrintToString(messages.BoxTexts());
    EXPECT_TRUE(std::filesystem::exists(folder + "Miller_Mar_12_2026_09_30_05_Spirometry.pdf"));

    // A marker that no folder equals, so a Browse that never calls the folder chooser is told
    // apart from one that passes the wrong folder.
    std::string openedOn = "<not opened>";
    chooser->SetFolderChooser(
        [&openedOn](QWidget*, const std::string& shown)
        {
            openedOn = shown;
            return std::string();
        });
    chooser->OnBrowse();
    EXPECT_EQ(openedOn, folder);
    EXPECT_EQ(chooser->PdfPathLabel()->text().toStdString(), folder);
}

TEST_P(QVXReportsDlgTest, APatientsNameNeverLeavesThePdfFolder)
{
    // Day, hour, minute and second take two digits each: 14:05:09 becomes "14_05_09".
    EXPECT_EQ(QVXReportsDlg::PdfFileName("Smith", QVXOleDateTime(2013, 7, 23, 14, 5, 9), "Spirometry"),
              "Smith_Jul_23_2013_14_05_09_Spirometry");
    // Separators and parent steps in the name would point outside the folder if they were copied
    // into the path as they are.
    m_file.GetPatient().SetLastName("../../x/evil");
    AddStage(QVXPFEffort::KindPre, 9, 1.0, "a");
    auto chooser = OpenPdfChooser();
    chooser->OnSpirometryReport();
    // Lists the folder instead of testing for one expected name: a file written elsewhere would
    // leave the list empty, and the ASSERT on its size protects the access to the first entry.
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(m_pdfFolder.Path()))
        written.push_back(entry.path().filename().string());
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].find('/'), std::string::npos);
    EXPECT_EQ(written[0].find(".."), std::string::npos);
    EXPECT_NE(written[0].find("evil_Mar_12_2026"), std::string::npos);
}

TEST_P(QVXReportsDlgTest, GeneratePdfIsAlwaysOfferedAndBackResetsTheOutputFileOnlyWhenTicked)
{
    // The box must be offered and usable without a PDF printer named in the settings.
    m_registry.General.strPDFPrinter = "";
    m_registry.General.bPrintToPDF = 1;
    AddStage(QVXPFEffort::KindPre, 9, 1.0, "a");
    auto chooser = OpenPdfChooser();
    EXPECT_TRUE(chooser->GeneratePdfBox()->isEnabled());
    EXPECT_TRUE(chooser->GeneratePdfBox()->isChecked());
    chooser->OnSpirometryReport();
    const std::string path = PdfPath("Spirometry");
    EXPECT_EQ(DriverOutputFile(), path);

    // Unticked, Back leaves the output file of the last report as it is and stores the box as 0.
    // The ticked chooser below then starts from that same path, so its reset can be seen.
    chooser->GeneratePdfBox()->setChecked(false);
    chooser->OnBack();
    EXPECT_EQ(DriverOutputFile(), path);
    EXPECT_EQ(m_registry.General.bPrintToPDF, 0);

    auto ticked = OpenPdfChooser();
    ticked->OnBack();
    // With the box ticked, Back clears the output file and keeps the setting at 1.
    EXPECT_EQ(DriverOutputFile(), "");
    EXPECT_EQ(m_registry.General.bPrintToPDF, 1);
}

TEST_P(QVXReportsDlgTest, OnlyTheSpirometryReportAsksForCommentsAndOnlyWhenTheBoxIsTicked)
{
    AddStage(QVXPFEffort::KindPre, 9, 1.0, "a");
    auto chooser = OpenChooser();
    // Runs through three steps on one counter: unticked spirometry stays at 0, ticked NLHEP stays
    // at 0, and ticked spirometry brings it to 1.
    chooser->CommentsBox()->setChecked(false);
    chooser->OnSpirometryReport();
    EXPECT_EQ(m_commentsShown, 0);
    chooser->CommentsBox()->setChecked(true);
    chooser->OnNlhepReport();
    EXPECT_EQ(m_commentsShown, 0);
    chooser->OnSpirometryReport();
    EXPECT_EQ(m_commentsShown, 1);
}

// A box the user clicked is his choice, also clicked back to the program's
// default.
TEST_P(QVXReportsDlgTest, ClickedBoxesStayChoicesAtTheirDefaults)
{
    const std::string generalKey = "SoftWare\\Velorant\\Stravo\\General";
    auto chooser = OpenChooser();
    const std::pair<QCheckBox*, const char*> boxes[] = {{chooser->GeneratePdfBox(), "bPrintToPDF"},
                                                        {chooser->CommentsBox(), "bComments"}};
    for (const auto& [box, name] : boxes)
    {
        SCOPED_TRACE(name);
        // Opening the chooser fills the boxes from the settings, and that alone must not be
        // recorded as a choice.
        EXPECT_FALSE(QVXIsRecordedAsChoice(generalKey, name));
        // Two clicks end on the value the box started with, so the record cannot depend on the
        // value having changed. click() acts like the user and emits clicked(), which setChecked()
        // does not.
        box->click();
        box->click();
        EXPECT_TRUE(QVXIsRecordedAsChoice(generalKey, name));
    }
}

TEST_P(QVXReportsDlgTest, ChooserPictureShowsItsButtonsAndBoxes)
{
    SetPdfFolder(m_pdfFolder.Path());
    auto chooser = OpenChooser();
    chooser->show();
    EXPECT_EQ(chooser->PdfPathLabel()->text().toStdString(), m_pdfFolder.Path());
    QVXSaveScreen(*chooser, "reports-chooser");
}

// NLHEP columns on the recorder.
class QVXNLHEPReportTest : public ReportTest
{
protected:
    // The primary-care mode is set after the base set-up, so nothing done there can replace it.
    void SetUp() override
    {
        ReportTest::SetUp();
        m_registry.General.nOperatingMode = 0;
    }

    // Maps each text on the label's line to the column whose span holds its left end; the right
    // end of a span is excluded, so a text on the border belongs to one column. Blank texts count
    // as empty cells. PrintAndGrade must have run first, because without its positions the result
    // is empty.
    std::set<int> ColumnsOfRow(const QString& label)
    {
        std::set<int> columns;
        for (const QVXRecordedCommand* text : TextsOnLineOf(label))
            if (!text->text.trimmed().isEmpty())
                for (size_t column = 0; column < m_positions.size(); ++column)
                    if (text->position.x() >= m_positions[column] &&
                        text->position.x() < m_positions[column] + m_columnWidth)
                        columns.insert(int(column));
        return columns;
    }

    // Prints a fresh report and reads the column geometry and the verdict on the grades from that
    // same object afterwards, so positions and recorded texts belong together.
    bool PrintAndGrade()
    {
        m_device.Clear();
        auto chooser = OpenChooser();
        QVXNLHEPReport report(Sources());
        report.Print(chooser.get());
        m_positions = report.ColumnPositions();
        m_columnWidth = report.ColumnWidth();
        return report.GoodQCGrades();
    }

    std::vector<int> m_positions;
    int m_columnWidth = 0;
};

TEST_P(QVXNLHEPReportTest, ChangeColumnNeedsGoodGradesOfBothEfforts)
{
    struct Case
    {
        const char* pre;
        const char* post; // null: no post efforts
        bool good;
        std::set<int> volumeColumns;
    };
    // Column 9 is the change between pre and post, printed for "a" with "b" but not for "a" with
    // "d", where the post columns 7 and 8 still appear. Without post efforts just the pre side up
    // to column 5 is left.
    const Case cases[] = {
        {"a", "b", true, {0, 3, 4, 5, 7, 8, 9}},
        {"a", "d", false, {0, 3, 4, 5, 7, 8}},
        {"c", "", false, {0, 3, 4, 5, 7, 8}},
        // The other code set's capitals never count.
        {"A", "B", false, {0, 3, 4, 5, 7, 8}},
        {"a", nullptr, false, {0, 3, 4, 5}},
    };
    for (const Case& each : cases)
    {
        // Needed for the last case above all: a post stage left from the case before would fill
        // columns that have to be empty.
        ClearEfforts();
        AddStage(QVXPFEffort::KindPre, 9, 1.0, each.pre);
        if (each.post != nullptr)
            AddStage(QVXPFEffort::KindPost, 11, 1.12, each.post);
        // Has to come before the column checks, as it both prints the page and stores the column
        // positions they use.
        EXPECT_EQ(PrintAndGrade(), each.good) << each.pre << "/" << (each.post ? each.post : "none");
        EXPECT_EQ(ColumnsOfRow("FEV1 (L)"), each.volumeColumns) << each.pre;
        EXPECT_EQ(ColumnsOfRow("FEV6 (L)"), each.volumeColumns) << each.pre;
        // The heading follows the grades while "Post" follows the presence of post efforts, so for
        // "a" with "d" the first is absent and the second is there.
        EXPECT_EQ(FindText("%Chng") != nullptr, each.good) << each.pre;
        EXPECT_EQ(FindText("Post") != nullptr, each.post != nullptr) << each.pre;
        // The ratio row: actual and predicted, and the post actual.
        std::set<int> ratio = {0, 3, 4};
        if (each.post != nullptr)
            ratio.insert(7);
        EXPECT_EQ(ColumnsOfRow("FEV1/FEV6 (%)"), ratio) << each.pre;
    }
}

TEST_P(QVXReportsDlgTest, WithoutItsRuleFilesTheInterpretationKeepsTheStoredStatement)
{
    AddStage(QVXPFEffort::KindPre, 9, 1.0, "a");
    Visit().SetPFConsult("Reviewed statement.");
    QVXTestFolder emptyConfiguration;
    const std::string previous = QVXPFConsult::s_configFolder;
    // The configuration folder is a static shared by all tests. It points to the empty folder just
    // while the chooser opens and is put back before the checks.
    QVXPFConsult::s_configFolder = emptyConfiguration.Path();
    int stored = 0;
    QVXReportsDlg chooser(Sources());
    chooser.SetVisitStorer([&stored] { ++stored; });
    chooser.OnInitDialog();
    QVXPFConsult::s_configFolder = previous;
    EXPECT_EQ(Visit().GetPFConsult(), "Reviewed statement.");
    // Keeping the old statement means the visit did not change, so nothing may be stored either.
    EXPECT_EQ(stored, 0);
}

TEST_P(QVXReportsDlgTest, TheLogoIsAFileOfTheConfigurationFolder)
{
    const QString folder = QString::fromStdString(QVXExecutableFolder() + "cfg/");
    EXPECT_EQ(QVXReportPrintContext::ConfiguredLogoFile(), folder + "KinoraLogoSmall.bmp");
    QVXSettingsKey key =
        QVXSettingsKey::Create(QVXMachineSettings(), "SOFTWARE\\Velorant\\Stravo\\ReportsDlg");
    // A setting with parent steps must still give a file directly in the configuration folder: the
    // result starts with that folder and has no further separator behind it.
    key.SetValue("strLogoFile", QVXSettingsValue::String("../../site/logo.png"));
    key.Close();
    const QString logo = QVXReportPrintContext::ConfiguredLogoFile();
    EXPECT_TRUE(logo.startsWith(folder)) << logo.toStdString();
    EXPECT_FALSE(logo.mid(folder.size()).contains('/')) << logo.toStdString();
}

TEST_P(QVXReportsDlgTest, AStatusBoxShowsWhileAReportPrintsWithoutRunningTheEventLoop)
{
    AddStage(QVXPFEffort::KindPre, 9, 1.0, "a");
    auto chooser = OpenChooser();
    std::vector<QString> shownTexts;
    bool modal = false;
    bool queuedRan = false, queuedRanWhilePrinting = false;
    // The factory is called while a report is printing, which makes it the place to look at the
    // status box from inside the print. It then returns a recorder so that printing goes on.
    chooser->SetTargetFactory(
        [&](bool)
        {
            for (QVXStatusDlg* status : ShownStatusBoxes())
            {
                shownTexts.push_back(status->Text());
                modal = modal || status->isModal();
            }
            queuedRanWhilePrinting = queuedRanWhilePrinting || queuedRan;
            return std::make_unique<RecordingTarget>(m_device);
        });
    // A queued call waits until the event loop runs. Had the first report run the loop, the flag
    // would already be set when the factory is called for the second.
    QMetaObject::invokeMethod(
        chooser.get(), [&queuedRan] { queuedRan = true; }, Qt::QueuedConnection);
    chooser->OnSpirometryReport();
    chooser->OnNlhepReport();
    // One status box is expected for each of the two reports; more would mean that an old box was
    // still open at the second.
    ASSERT_EQ(shownTexts.size(), 2u);
    for (const QString& text : shownTexts)
        EXPECT_TRUE(text.endsWith("Printing report ...")) << text.toStdString();
    EXPECT_FALSE(modal);
    EXPECT_FALSE(queuedRanWhilePrinting);
    EXPECT_TRUE(ShownStatusBoxes().empty());
    // Shows that the call really was waiting. Without this, the check above would also pass if it
    // had never been queued.
    QCoreApplication::processEvents();
    EXPECT_TRUE(queuedRan);
}

// The server's own texts, as outside readers know them; a patient never
// given a race has an empty race cell and nothing is reported.
TEST_P(QVXReportsDlgTest, APatientWithoutARacePrintsAnEmptyRaceCell)
{
    AddStage(QVXPFEffort::KindPre, 9, 1.0, "a");
    for (const int race : {0, 1})
        for (const bool nlhep : {false, true})
        {
            m_file.GetPatient().SetRaceListID(race);
            PrintOnRecorder(nlhep);
            // The expected words are spelled as the server supplies them, so they must not be
            // corrected here. For race 0 the label must still be present, since ValueAfter gives
            // its marker when it is not.
            EXPECT_EQ(ValueAfter("Race:").toStdString(), race == 0 ? "" : "Caucasien") << race << nlhep;
            EXPECT_EQ(ValueAfter("Gender:").toStdString(), "Féminin") << race << nlhep;
            EXPECT_TRUE(m_reports.Messages().empty()) << race << nlhep;
        }
}

// Flow-volume and volume-time graphs: a reader needs each axis named with
// its unit.
TEST_P(QVXReportsDlgTest, ReportGraphsNameTheirAxesWithUnits)
{
    AddStage(QVXPFEffort::KindPre, 9, 1.0, "a");
    AddStage(QVXPFEffort::KindPost, 11, 1.12, "b");
    // The patterns cover the whole text, so an axis name without its unit does not count. Flow may
    // read "(L/s)" or "(L / sec)" and time "(s)" or "(sec)".
    const QRegularExpression volume("^Volume \\(L\\)$"),
        flow("^Flow \\(L ?/ ?s(ec)?\\)$", QRegularExpression::CaseInsensitiveOption),
        time("^Time \\(s(ec)?\\)$", QRegularExpression::CaseInsensitiveOption);
    for (const bool nlhep : {false, true})
    {
        PrintOnRecorder(nlhep);
        int volumes = 0, flows = 0, times = 0;
        for (const QVXRecordedCommand& text : m_device.Texts())
        {
            volumes += volume.match(text.text).hasMatch();
            flows += flow.match(text.text).hasMatch();
            times += time.match(text.text).hasMatch();
        }
        // Volume is an axis of both graphs, across in flow-volume and upright in volume-time,
        // hence two; flow and time belong to one graph each.
        EXPECT_EQ(volumes, 2) << nlhep;
        EXPECT_EQ(flows, 1) << nlhep;
        EXPECT_EQ(times, 1) << nlhep;
    }
}

// The NLHEP graphs draw with the filters the graph last had.
TEST_P(QVXReportsDlgTest, TheNlhepGraphsKeepWhatTheSpirometryReportSet)
{
    AddStage(QVXPFEffort::KindPre, 9, 1.0, "a");
    auto chooser = OpenChooser();
    // Both reports draw with this one graph object of the chooser, which is how the settings of
    // one report reach the other.
    QVXReportGraph& graph = chooser->SpirometryGraph();
    QVXEffortFilters filters = graph.Filters();
    // These values differ from what the spirometry report sets, so it can be told whether the
    // NLHEP report left them alone.
    filters.PostFilter = false;
    filters.AllSelectedFilter = true;
    graph.SetFilters(filters);
    chooser->OnNlhepReport();
    EXPECT_FALSE(graph.Filters().PostFilter);
    EXPECT_FALSE(graph.Model().properties.ShowLegend);
    // The spirometry report turns the three stage filters and the legend on and the selection
    // filter off; the NLHEP report after it must keep all of that.
    chooser->OnSpirometryReport();
    chooser->OnNlhepReport();
    EXPECT_TRUE(graph.Filters().PreFilter && graph.Filters().PostFilter && graph.Filters().ChlgFilter);
    EXPECT_FALSE(graph.Filters().AllSelectedFilter);
    EXPECT_TRUE(graph.Model().properties.ShowLegend);
}

// Without a printer the message names what the operator can do where the
// report was asked for: the chooser has its Generate PDF box; the
// primary-care mode, which prints its report without showing the chooser,
// has none, so the message names the printer set-up and the mode that has it.
TEST_P(QVXReportsDlgTest, WithoutAPrinterTheMessageNamesWhatTheModeOffers)
{
    AddStage(QVXPFEffort::KindPre, 9, 1.0, "a");
    QVXCapturedMessages messages;
    struct Case
    {
        int operatingMode;
        std::string message;
    };
    const Case cases[] = {
        {1, "No printer is set up. Tick Generate PDF to write the report as a PDF file."},
        {0, "No printer is set up. Set up a printer for this computer, then press Reports again. To write "
            "reports as PDF files, choose the Complete mode in Tools and tick Generate PDF in Reports."},
    };
    for (const Case& c : cases)
    {
        m_registry.General.nOperatingMode = c.operatingMode;
        m_registry.General.bPrintToPDF = 0;
        // The capture spans both cases and keeps their messages, so each case checks that exactly
        // one was added and compares the last.
        const size_t before = messages.BoxTexts().size();
        // As the visit hub runs the primary-care report: made, opened and
        // printed at once.
        QVXReportsDlg chooser(Sources());
        // A default-made QPrinterInfo is a null printer. Supplying it makes the result independent
        // of the printers installed on the machine running the test.
        chooser.SetPrinterFinder([] { return QPrinterInfo(); });
        chooser.OnInitDialog();
        // With PDF output on, the report would need no printer and the message under test would
        // not appear.
        ASSERT_FALSE(chooser.IsGeneratePdf());
        chooser.OnNlhepReport();
        const std::vector<std::string> shown = messages.BoxTexts();
        ASSERT_EQ(shown.size(), before + 1) << "mode " << c.operatingMode;
        EXPECT_EQ(shown.back(), c.message) << "mode " << c.operatingMode;
    }
}

QVX_INSTANTIATE_BACKEND_TESTS(QVXReportsDlgTest);

// This suite has its own fixture class, so the instantiation above does not cover its tests.
QVX_INSTANTIATE_BACKEND_TESTS(QVXNLHEPReportTest);
