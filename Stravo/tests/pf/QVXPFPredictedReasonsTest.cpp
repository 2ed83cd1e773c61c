// A predicted value missing for the patient's age, as every reader shows
// it: the FVC screen's Pred row and its % predicted cells, the printed
// Spirometry and NLHEP pages. Each marks the cell and gives the
// calculator's reason in words beside the table; a value that is there
// shows as a number.
#include "QVXPFPredictedReasons.h"

#include "../reports/QVXReportFixture.h"

#include "CStravoApp.h"
#include "QVXEffortGrid.h"
#include "QVXFVCDlg.h"
#include "QVXPredDlg.h"
#include "QVXReportsDlg.h"
#include "QVXStravoScreens.h"
#include "QVXVTKPrint.h"

#include "../../../LumaplotPF/tests/fvc/FVCSyntheticEfforts.h"
#include "QVXCapturedMessages.h"
#include "QVXFVCEffort.h"
#include "QVXFVCEffortsCollection.h"
#include "QVXFakeInstrument.h"
#include "QVXPatient.h"
#include "QVXPatientFile.h"
#include "QVXRecordingPaintDevice.h"
#include "QVXTestFolder.h"
#include "QVXVisit.h"

#include <QCoreApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// These IDs serve for reading an effort's values, for choosing the screen's columns and for
// finding a variable's name in the data store.
constexpr int FVC = 2;
constexpr int FEV1 = 4;
constexpr int FEV6 = 7;
constexpr int FEV1FEV6 = 69;

// A patient of an age some equations do not cover, and what they say.
struct AgeCase
{
    // Also decides about pictures: the case whose name starts with "96" is the one saved as
    // images, so rewording that start turns them off.
    const char* name;
    // The age is counted from here to VISIT_TIME: 10 January 1930 to 12 March 2026 is 96 years and
    // two months, shown as 96.2.
    QVXOleDateTime birthday;
    double heightCm;
    // Variables without a predicted value, each with its reason; the
    // others have one.
    std::vector<std::pair<int, std::string>> missing;
    // Empty when all four variables are missing.
    std::vector<int> present;
};

// A fixed time keeps the ages, and so the expected sentences, the same on whatever day the test
// runs.
const QVXOleDateTime VISIT_TIME(2026, 3, 12, 9, 0, 0);

// The two sources fail at different ages, which the cases keep apart. At 7 and 81 years FVC and
// FEV1 have values from the table of 3 to 95 years, while FEV6 and its ratio fall outside 8 to 80.
// The whole years in a reason are rounded, not cut off: 2.9 reads as 3 and 2.5, in fact just under
// two and a half, as 2. The age of 2.9 still misses the table although its whole years would be
// inside.
std::vector<AgeCase> Cases()
{
    // Both endings start with a space because they are joined directly to the colon of each
    // reason.
    const std::string gliTable = " the table covers 3 to 95 years.";
    const std::string nhanes = " the equations of NHANES III cover 8 to 80 years.";
    return {
        {"96 years, past GLI-2012's table and NHANES III",
         QVXOleDateTime(1930, 1, 10, 0, 0, 0),
         165.0,
         {{FVC, "No FVC value for the age of 96.2 years (96 in whole years):" + gliTable},
          {FEV1, "No FEV1 value for the age of 96.2 years (96 in whole years):" + gliTable},
          {FEV6, "No FEV6 value for the age of 96.2 years (96 in whole years):" + nhanes},
          {FEV1FEV6, "No FEV1FEV6 value for the age of 96.2 years (96 in whole years):" + nhanes}},
         {}},
        {"2.9 years, before GLI-2012's table",
         QVXOleDateTime(2023, 4, 20, 0, 0, 0),
         92.0,
         {{FVC, "No FVC value for the age of 2.9 years (3 in whole years):" + gliTable},
          {FEV1, "No FEV1 value for the age of 2.9 years (3 in whole years):" + gliTable},
          {FEV6, "No FEV6 value for the age of 2.9 years (3 in whole years):" + nhanes},
          {FEV1FEV6, "No FEV1FEV6 value for the age of 2.9 years (3 in whole years):" + nhanes}},
         {}},
        {"2.5 years, 2 in the whole years NHANES III takes",
         QVXOleDateTime(2023, 9, 12, 0, 0, 0),
         90.0,
         {{FVC, "No FVC value for the age of 2.5 years (2 in whole years):" + gliTable},
          {FEV1, "No FEV1 value for the age of 2.5 years (2 in whole years):" + gliTable},
          {FEV6, "No FEV6 value for the age of 2.5 years (2 in whole years):" + nhanes},
          {FEV1FEV6, "No FEV1FEV6 value for the age of 2.5 years (2 in whole years):" + nhanes}},
         {}},
        {"7 years, before NHANES III's equations",
         QVXOleDateTime(2019, 1, 10, 0, 0, 0),
         122.0,
         {{FEV6, "No FEV6 value for the age of 7.2 years (7 in whole years):" + nhanes},
          {FEV1FEV6, "No FEV1FEV6 value for the age of 7.2 years (7 in whole years):" + nhanes}},
         {FVC, FEV1}},
        {"81 years, past NHANES III's equations",
         QVXOleDateTime(1945, 1, 10, 0, 0, 0),
         170.0,
         {{FEV6, "No FEV6 value for the age of 81.2 years (81 in whole years):" + nhanes},
          {FEV1FEV6, "No FEV1FEV6 value for the age of 81.2 years (81 in whole years):" + nhanes}},
         {FVC, FEV1}},
    };
}

// The workstation as a first start leaves it, with a patient of the case's
// age whose predicted values the visit hub computed, and his Pre result.
class QVXPFPredictedReasonsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QVXEnsureApplication();
        CStravoApp::Options options;
        options.deviceMaker = m_instruments.Maker();
        // The process ID keeps test programs running side by side from sharing an instance name.
        options.instanceName = "StravoPredictedReasons-" + std::to_string(QCoreApplication::applicationPid());
        m_app = std::make_unique<CStravoApp>(options);
        ASSERT_TRUE(m_app->Startup());
        // Boxes shown while starting are counted here so that BoxesSinceStart can leave them out.
        m_startupBoxes = m_messages.BoxTexts().size();
    }

    void TearDown() override
    {
        // TearDown also runs after a SetUp that failed, possibly before the application was made.
        if (m_app)
            m_app->ExitInstance();
    }

    // Builds the visit in the order the values depend on each other: patient and visit data, then
    // the predicted values, then the efforts measured against them. It replaces the file of the
    // previous case, so references taken from Visit() before the call no longer hold.
    void MakeVisit(const AgeCase& age)
    {
        m_file = std::make_unique<QVXPatientFile>();
        QVXPatient& patient = m_file->GetPatient();
        patient.SetLastName("Okafor");
        patient.SetFirstName("Ben");
        patient.SetSexListID(1);
        patient.SetRaceListID(1);
        patient.SetBirthday(age.birthday);
        QVXVisit visit;
        visit.SetPatient(&patient);
        visit.SetVisitDateTime(VISIT_TIME);
        visit.SetHeight(float(age.heightCm));
        visit.SetWeight(60.0f);
        // From here on the visit is reached through Visit(), the one in the file, and no longer
        // through the local variable.
        m_file->GetVisits().Append(visit);
        m_file->GetVisits().SetCurrentIndex(0);
        {
            // Running the dialog gives the visit its predicted effort. The birthday, sex, race,
            // height and visit time have to be set by now.
            QVXPredDlg quiet(m_app->GetDataStore(), m_app->GetSettings(), &patient, &Visit(), 1);
            quiet.exec();
        }
        QVXFVCEffort measured = FVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 0, 0);
        // FEV6 has to be set before the ratio, which divides by it. With an FVC of 4.00 and an
        // FEV1 of 3.16, FEV6 becomes 3.95 and the ratio 80.
        measured.SetVariable(FEV6, measured.GetVariable(FVC) - 0.05);
        measured.SetVariable(FEV1FEV6, 100.0 * measured.GetVariable(FEV1) / measured.GetVariable(FEV6));
        measured.SetFVLATSCodes("a");
        Visit().GetFVCEfforts().Append(measured);
        // The Pre result is a copy and so has the same values, FEV6 and the ratio included. Being
        // appended last, it ends up in the last row of the screen's grid.
        QVXFVCEffort pre = measured;
        pre.SetEffortTime(QVXOleDateTime(2026, 3, 12, 9, 10, 0));
        pre.SetEffortTypeID(QVXPFEffort::KindPre);
        pre.SetEffortArtificial(1);
        Visit().GetFVCEfforts().Append(pre);
    }

    QVXVisit& Visit() { return *m_file->GetVisits().GetItemAs(0); }

    // Zero means that the variable has no predicted value. Without a predicted effort the result
    // is -1, which fails both the check for zero and the check for a positive value.
    double Predicted(int variableId)
    {
        const QVXPFEffort* predicted = Visit().GetFVCEfforts().GetPredEffort();
        return predicted != nullptr ? predicted->GetVariable(variableId) : -1.0;
    }

    // The report printed onto the recorder: every text in order, and the
    // texts on the line of each variable's row.
    struct Printed
    {
        // A space follows each text, so a sentence drawn in several pieces, split between words,
        // can still be found whole.
        std::string all;
        // Keyed by variable ID; a variable whose label is not on the page has no entry.
        std::map<int, std::vector<std::string>> rows;
    };
    // Prints one page through the reports dialog, with a recording target in place of a printer,
    // and sorts the recorded texts into rows by their height on the page. A picture name prints
    // the page a second time, as a PDF.
    Printed Print(int operatingMode, bool nlhep, const std::string& picture = std::string())
    {
        m_app->GetSettings().General.nOperatingMode = operatingMode;
        // The recorder is shared by all printing in the test, so texts of an earlier page must go
        // first.
        m_device.Clear();
        QVXReportSources sources;
        sources.patientFile = m_file.get();
        sources.dataStore = &m_app->GetDataStore();
        sources.settings = &m_app->GetSettings();
        QVXReportsDlg chooser(sources);
        chooser.SetTargetFactory([this](bool)
                                 { return std::make_unique<reporttests::RecordingTarget>(m_device); });
        chooser.OnInitDialog();
        if (nlhep)
            chooser.OnNlhepReport();
        else
            chooser.OnSpirometryReport();
        if (!picture.empty())
        {
            // The same page as a PDF, for a person to look at.
            const std::string path = m_pdfFolder.Path() + picture + ".pdf";
            // Replacing the target sends the second printing to the PDF alone; the recorder keeps
            // the texts of the first, which are read below. The factory refers to the local path
            // and must not be used after this block.
            chooser.SetTargetFactory(
                [&path](bool) { return QVXVTKPrint::PdfFileTarget(path, QPageSize(QPageSize::Letter)); });
            if (nlhep)
                chooser.OnNlhepReport();
            else
                chooser.OnSpirometryReport();
            reporttests::SavePagePictures(path, picture);
        }
        Printed printed;
        const auto texts = m_device.Texts();
        for (const QVXRecordedCommand& text : texts)
            printed.all += text.text.toStdString() + " ";
        for (int id : {FVC, FEV1, FEV6, FEV1FEV6})
        {
            // The bracket belongs to the label: "FEV1 (" does not match the row of FEV1FEV6, which
            // "FEV1" alone would.
            const std::string label = VariableName(id) + " (";
            for (const QVXRecordedCommand& anchor : texts)
                if (anchor.text.toStdString().rfind(label, 0) == 0)
                    for (const QVXRecordedCommand& text : texts)
                        if (std::abs(text.position.y() - anchor.position.y()) < 2 && &text != &anchor)
                            printed.rows[id].push_back(text.text.toStdString());
        }
        return printed;
    }

    // Takes the name from the data store, as the screen's headers and the printed labels are
    // compared with it. An unknown ID gives "?".
    std::string VariableName(int variableId)
    {
        for (int testType : {PF_TEST_TYPE_FVC})
        {
            QVXVariablesCollection variables;
            variables.SetTestType(testType);
            m_app->GetDataStore().Load(&variables, 1);
            const int found = variables.FindVariable(variableId);
            if (found >= 0)
                return variables.GetItemAs(found)->GetUserName();
        }
        return "?";
    }

    size_t BoxesSinceStart() const { return m_messages.BoxTexts().size() - m_startupBoxes; }

    // Members are destroyed from the last to the first: the patient file goes before the
    // application, and the application before the settings, messages and instruments declared
    // above it.
    QVXFreshSettings m_settings;
    QVXCapturedMessages m_messages;
    QVXFakeInstrumentMaker m_instruments;
    std::unique_ptr<CStravoApp> m_app;
    size_t m_startupBoxes = 0;
    std::unique_ptr<QVXPatientFile> m_file;
    QVXTestFolder m_pdfFolder;
    // A Letter page of 8.5 by 11 inches at 600 dots per inch, 5100 by 6600.
    QVXRecordingPaintDevice m_device{int(8.5 * 600), 11 * 600, 600};
};

// Counts whole texts equal to the given one, so a mark inside a longer sentence does not count as
// a marked cell.
size_t Count(const std::vector<std::string>& texts, const std::string& text)
{
    return size_t(std::count(texts.begin(), texts.end(), text));
}
} // namespace

// Takes each age through the same path: the stored predicted values first, then the screen in both
// display modes, then the two printed pages. Checking the stored values with ASSERT comes first
// because the later expectations make sense only if the right ones are missing.
TEST_F(QVXPFPredictedReasonsTest, EveryReaderMarksAMissingPredictedValueAndSaysWhy)
{
    const std::string mark = QVXPFPredictedReasons::Mark;
    for (const AgeCase& age : Cases())
    {
        SCOPED_TRACE(age.name);
        MakeVisit(age);
        for (const auto& [id, reason] : age.missing)
            ASSERT_EQ(Predicted(id), 0.0) << id;
        for (int id : age.present)
            ASSERT_GT(Predicted(id), 0.0) << id;

        // The FVC screen: the Pred row and, a click on the mode further,
        // the % predicted cells of the Pre result; the reasons under the grid.
        m_app->GetSettings().General.nOperatingMode = 1;
        // The screen starts in the mode that shows measured values; the click on the header
        // further down moves it on to % predicted.
        m_app->GetSettings().General.nDataDisplayMode = 0;
        m_app->GetSettings().FVCDlg.nColVarID = {FVC, FEV1, FEV6, FEV1FEV6, -1};
        QVXTestScreenContext context;
        context.patient = &m_file->GetPatient();
        context.visit = &Visit();
        context.dataStore = &m_app->GetDataStore();
        context.settings = &m_app->GetSettings();
        {
            // The screen lives in a block of its own: it points into the patient file, which the
            // next case replaces.
            QVXFVCDlg screen(context);
            screen.SetAvailableArea(QRect(0, 0, 800, 600));
            screen.OnInitDialog();
            // Qt reports the note as visible only once the window around it is shown.
            screen.show();
            QVXEffortGrid& grid = *screen.Grid();
            // Finds a variable's column by its header text instead of its place in the settings;
            // -1 if the grid does not show it.
            const auto column = [&](int id)
            {
                for (int at = QVXTestDlg::FIRST_VARIABLE_COLUMN; at <= screen.LastVariableColumn(); ++at)
                    if (grid.GetCellText(at, QVXTestDlg::HEADER_ROW) == VariableName(id))
                        return at;
                return -1;
            };
            // The header is row 0, so the row count is also the number of the last row, the Pre
            // result.
            const int preRow = grid.GetRowCount();
            ASSERT_NE(screen.PredictedNote(), nullptr);
            const std::string note = screen.PredictedNote()->text().toStdString();
            EXPECT_TRUE(screen.PredictedNote()->isVisible());
            for (const auto& [id, reason] : age.missing)
            {
                EXPECT_EQ(grid.GetCellText(column(id), QVXTestDlg::PREDICTED_ROW), mark) << id;
                EXPECT_NE(note.find(QVXPFPredictedReasons::Note(reason)), std::string::npos) << note;
            }
            for (int id : age.present)
                EXPECT_NE(grid.GetCellText(column(id), QVXTestDlg::PREDICTED_ROW), mark) << id;
            if (std::string(age.name).rfind("96", 0) == 0)
                QVXSaveScreen(screen, "StravoFVCPredRowPastTheTable");
            // The columns stay where they are; the same cells of the Pre row now hold % predicted.
            screen.OnGridClick(QVXTestDlg::LABEL_COLUMN, QVXTestDlg::HEADER_ROW);
            for (const auto& [id, reason] : age.missing)
            {
                // The ratio is left out here, as on the printed pages, where it has a Pred cell
                // but no %Pred.
                if (id != FEV1FEV6)
                {
                    EXPECT_EQ(grid.GetCellText(column(id), preRow), mark) << "% predicted of " << id;
                }
            }
            for (int id : age.present)
                EXPECT_NE(grid.GetCellText(column(id), preRow), mark) << "% predicted of " << id;
        }

        // The printed pages: the Pred and % predicted cells of each row,
        // the reasons below the table.
        const bool pictures = std::string(age.name).rfind("96", 0) == 0;
        // The first argument is the operating mode: the Spirometry page is printed in mode 1, the
        // NLHEP page in mode 0.
        const Printed spirometry = Print(1, false, pictures ? "predicted-missing-spirometry" : "");
        const Printed nlhep = Print(0, true, pictures ? "predicted-missing-nlhep" : "");
        // The rows each page prints, and how many of their cells read
        // against the predicted value: Pred and %Pred, a ratio's Pred alone.
        struct PrintedRow
        {
            const Printed& page;
            const char* pageName;
            int id;
            size_t cells;
        };
        const PrintedRow rows[] = {{spirometry, "Spirometry", FVC, 2},
                                   {spirometry, "Spirometry", FEV1, 2},
                                   {nlhep, "NLHEP", FEV6, 2},
                                   {nlhep, "NLHEP", FEV1, 2},
                                   {nlhep, "NLHEP", FEV1FEV6, 1}};
        for (const PrintedRow& row : rows)
        {
            const auto printed = row.page.rows.find(row.id);
            // Ends the test when the row is missing, since the iterator is dereferenced below.
            ASSERT_NE(printed, row.page.rows.end()) << row.pageName << " prints no row of " << row.id;
            const auto missing = std::find_if(age.missing.begin(), age.missing.end(),
                                              [&row](const auto& entry) { return entry.first == row.id; });
            if (missing == age.missing.end())
            {
                // A variable with a predicted value must have no mark at all in its row, and then
                // there is no reason to look for.
                EXPECT_EQ(Count(printed->second, mark), 0u) << row.pageName << ", " << row.id;
                continue;
            }
            // The number must match exactly: one mark too few means a cell without its sign, one
            // too many a mark on a cell that does not depend on the predicted value.
            EXPECT_EQ(Count(printed->second, mark), row.cells)
                << row.pageName << ", " << row.id << ": " << ::testing::PrintToString(printed->second);
            // The space added matches the one Print puts after each text, so the note has to end
            // where a printed text ends.
            EXPECT_NE(row.page.all.find(QVXPFPredictedReasons::Note(missing->second) + " "),
                      std::string::npos)
                << row.pageName << ": " << row.page.all;
        }
    }
    // Counted over all ages together: neither the predicted values dialog nor the screen nor the
    // printing may raise a message box for a missing value.
    EXPECT_EQ(BoxesSinceStart(), 0u) << ::testing::PrintToString(m_messages.BoxTexts());
}
