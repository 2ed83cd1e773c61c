// A report to PDF by hand on a first start, as the README tells a user: a
// new patient's FVC effort on the simulated cart, then the visit hub's
// Reports, Generate PDF ticked and the spirometry report printed. The PDF
// lands in the data home's "PDF Report" folder, made on first use, and holds
// the patient with her measured, predicted and percent-predicted values.
#include "StravoProgramRun.h"

#include "QVXPdfText.h"

#include "CStravoApp.h"
#include "QVXKinoraReportSettingsPnl.h"
#include "QVXReportsDlg.h"

#include "QVXFVCEffortsCollection.h"
#include "QVXPFEffort.h"
#include "QVXVisit.h"

#include <QCheckBox>
#include <QLabel>

#include <cmath>
#include <filesystem>
#include <sstream>

namespace
{
// Indexes given to GetVariable. In the two-element arrays of the test, slot 0 is FVC and slot 1 is
// FEV1, the same order as its labels.
constexpr int FVC = 2;
constexpr int FEV1 = 4;

// The line of the text that begins with the label.
std::string LineOf(const std::string& text, const std::string& label)
{
    // The space added to the label makes the match a whole word: for "FVC", the line "  FVC 3.10"
    // is compared from position 2 over four characters and fits, while "FVC% 80" does not. The
    // first line that fits wins.
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
    {
        const size_t first = line.find_first_not_of(' ');
        // A blank line gives npos, which must be ruled out first, since compare throws on a
        // position past the end.
        if (first != std::string::npos && line.compare(first, label.size() + 1, label + " ") == 0)
            return line;
    }
    // With no such line the caller searches an empty string for its numbers, and its expectations
    // fail.
    return std::string();
}

// Adds nothing to the base; it gives the test a suite name of its own. There is no SetUp here, so
// the test starts the simulator itself.
class StravoReportPDFProgramTest : public StravoProgramRun
{
};
} // namespace

TEST_F(StravoReportPDFProgramTest, AFirstSpirometryReportGoesToThePDFReportFolderWithPredAndPercentPred)
{
    StartSimulator(QVXAnalyzerScenario::Kind::ForcedExpiration);
    // The birth date is counted back from today, so the patient's age does not drift as the test
    // gets older.
    const NewPatient patient{"Turner", "Grace", "F-2001", QVXVisitInfoAPnl::Female, BirthDateYearsAgo(60),
                             "64",     "130"};
    // The closing slash matters: the path is compared as text with the chooser's label and with
    // the PDF's parent folder.
    const std::string folder = m_settings.Home() + "PDF Report/";
    // Filled in by the nested handlers and checked once the program has ended. The zeros and empty
    // strings stand for "never reached", which the checks below turn into failures.
    std::string shownFolder;
    std::string pdf;
    double measured[2] = {};
    double predicted[2] = {};
    const int status = RunProgram(
        [&](QVXVisitListDlg& visitList)
        {
            OnNewPatient(visitList, patient,
                         [&](QVXVisitDlg& hub)
                         {
                             // Each handler is set up before the click that opens its screen. The
                             // effort comes before the reports because the report prints its
                             // values.
                             WhenActive<QVXFVCDlg>(
                                 [&](QVXFVCDlg& screen)
                                 {
                                     BlowOneFVCEffort(screen);
                                     Click(screen.BackButton());
                                 });
                             Click(hub.Button(QVXVisitDlg::IDC_FVC));

                             WhenActive<QVXReportsDlg>(
                                 [&](QVXReportsDlg& chooser)
                                 {
                                     shownFolder = chooser.PdfPathLabel()->text().toStdString();
                                     // Ticked only when it is not already, so the test holds for
                                     // either starting state of the box.
                                     if (!chooser.GeneratePdfBox()->isChecked())
                                         Tick(chooser.GeneratePdfBox());
                                     EXPECT_TRUE(chooser.GeneratePdfBox()->isChecked());
                                     QVXSaveScreen(chooser, "StravoReportChooserFirstStart");
                                     Click(chooser.KinoraPanel()->SpirometryButton());
                                     // The report is written once the click is handled.
                                     EXPECT_TRUE(WaitFor(
                                         [&]
                                         {
                                             // The folder may not exist yet on the first looks.
                                             // With an error code the iterator then comes out
                                             // empty instead of throwing, and the wait simply
                                             // looks again.
                                             std::error_code error;
                                             // A PDF closes with %%EOF, so a file still being
                                             // written is passed over until a later look.
                                             for (const auto& entry :
                                                  std::filesystem::directory_iterator(folder, error))
                                                 if (entry.path().extension() == ".pdf" &&
                                                     QVXReadWholeFile(entry.path().string()).find("%%EOF") !=
                                                         std::string::npos)
                                                 {
                                                     pdf = entry.path().string();
                                                     return true;
                                                 }
                                             return false;
                                         }))
                                         << ::testing::PrintToString(BoxTexts());
                                     // The numbers are copied out while the program still runs, so
                                     // the checks after it need nothing from the visit.
                                     QVXVisit& visit = *CStravoApp::GetApp()->GetCurrentVisit();
                                     QVXFVCEffortsCollection& efforts = visit.GetFVCEfforts();
                                     // The baseline's best-of row, which the report prints.
                                     if (const QVXPFEffort* best = efforts.GetKind2Effort())
                                     {
                                         measured[0] = best->GetVariable(FVC);
                                         measured[1] = best->GetVariable(FEV1);
                                     }
                                     if (const QVXPFEffort* pred = efforts.GetPredEffort())
                                     {
                                         predicted[0] = pred->GetVariable(FVC);
                                         predicted[1] = pred->GetVariable(FEV1);
                                     }
                                     Click(chooser.BackButton());
                                 });
                             Click(hub.Button(QVXVisitDlg::IDC_REPORTS));
                         });
        });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(shownFolder, folder);
    ASSERT_FALSE(pdf.empty());
    // parent_path drops the closing slash, so it is put back before comparing.
    EXPECT_EQ(std::filesystem::path(pdf).parent_path().string() + "/", folder);
    EXPECT_NE(std::filesystem::path(pdf).filename().string().find("Turner_"), std::string::npos) << pdf;
    reporttests::SavePagePictures(pdf, "StravoFirstStartSpirometryPDF");

    std::string text;
    // A fatal failure inside a helper only leaves that helper; this wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(reporttests::ReadPdfText(pdf, text));
    EXPECT_NE(text.find("Turner, Grace"), std::string::npos) << text;
    EXPECT_NE(text.find("F-2001"), std::string::npos) << text;
    EXPECT_NE(text.find("%Pred"), std::string::npos) << text;
    const char* labels[2] = {"FVC", "FEV1"};
    for (int index = 0; index < 2; ++index)
    {
        // Besides proving that both efforts were found, a value above zero keeps the percentage
        // below from dividing by zero.
        ASSERT_GT(predicted[index], 0.0) << labels[index];
        ASSERT_GT(measured[index], 0.0) << labels[index];
        const std::string line = LineOf(text, labels[index]);
        EXPECT_NE(line.find(reporttests::Fixed(measured[index], 2)), std::string::npos) << line << "\n"
                                                                                        << text;
        EXPECT_NE(line.find(reporttests::Fixed(predicted[index], 2)), std::string::npos) << line << "\n"
                                                                                         << text;
        // The percentage comes from the unrounded values: 2.504 measured against 2.796 predicted
        // gives 89.56, so 90, whereas the printed 2.50 and 2.80 would give 89.
        EXPECT_NE(line.find(reporttests::Fixed(std::round(measured[index] / predicted[index] * 100.0), 0)),
                  std::string::npos)
            << line << "\n"
            << text;
    }
    // This one message is tolerated; another box fails the test and is listed with the rest.
    EXPECT_TRUE(UnexpectedMessages({"Error reading pressure, temperature, and humidity!"}).empty())
        << ::testing::PrintToString(BoxTexts());
}
