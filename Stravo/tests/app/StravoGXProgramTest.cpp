// The exercise test from the first start, on the workstation's real start
// path and the simulated cart that `make run` starts: the simulated type 49
// analyzer (the real QVXAnalyzerSim program, its patient a whole ramp test
// played four times as fast) and an empty data home. Nothing is stored
// first: the workstation sets up the simulated bike, treadmill, scripts and
// protocols itself. The technician enters a new patient, opens the exercise
// screen, waits for the sample pump, calibrates the gas analyzers, sets the
// ramp to the patient's pace, runs rest, ramp and recovery, reads the
// threshold, the peak and the work done, finds the stored test on reopening
// it, and prints its exercise reports to PDF from the visit's Reports.
#include "CStravoApp.h"
#include "QVXEffortGrid.h"
#include "QVXGXCtrl.h"
#include "QVXGXDlg.h"
#include "QVXGXSettingsPanel.h"
#include "QVXPdfText.h"
#include "QVXMessageBoxAnswers.h"
#include "QVXReportsDlg.h"
#include "QVXSimulatedCartSetup.h"
#include "QVXSplashscreen.h"
#include "QVXStravoMain.h"
#include "QVXStravoRegistry.h"
#include "QVXStravoScreens.h"
#include "QVXVisitDlg.h"
#include "QVXVisitInfoAPnl.h"
#include "QVXVisitListDlg.h"
#include "QVXWaitFor.h"

#include "QVXAnalyzerScenario.h"
#include "QVXGXSourceData.h"
#include "QVXGXTest.h"
#include "QVXClock.h"
#include "QVXResComboBox.h"
#include "QVXTestFolder.h"
#include "QVXVTKEdit.h"
#include "QVXVTKGXAutoCalDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using Scenario = QVXAnalyzerScenario;

// The simulated patient's ramp test played this many times as fast: 45 s
// rest, 150 s ramp, 60 s recovery.
constexpr double SPEED_UP = 4.0;
// The longest a step may take before the test gives up on it: the ramp
// alone plays for over a minute, so a busy machine needs several times that;
// still within the entry's own limit.
constexpr int STEP_LIMIT_MS = 400000;
// The sample pump's warm-up on this analyzer type, a little over.
constexpr int PUMP_WARM_UP_SECONDS = 310;

// The computer's clock, moved on once over the sample pump's warm-up: the
// warm-up counts on the wall clock alone, so this is the technician's wait
// without its five minutes of real time.
class WaitedWallClock : public QVXWallClock
{
public:
    std::chrono::system_clock::time_point Now() const override
    {
        return std::chrono::system_clock::now() + std::chrono::seconds(m_skippedSeconds.load());
    }
    void Skip(int seconds) { m_skippedSeconds += seconds; }

private:
    std::atomic<int> m_skippedSeconds{0};
};

struct Patient
{
    const char* lastName;
    const char* firstName;
    const char* id;
    int gender;
    const char* birthDate;
    const char* heightInches;
    const char* weightPounds;
};

// What the technician read on the screen at the end of the test.
struct Seen
{
    int breaths = 0;
    std::vector<std::vector<std::string>> breathTable;
    std::vector<std::vector<std::string>> summaryTable;
    // The summary's row of the work done.
    std::string work;
    // The stored breaths' times and expired volumes (mL).
    std::vector<double> times;
    std::vector<double> volumes;
};

std::vector<std::vector<std::string>> TableTexts(const QVXEffortGrid& table)
{
    std::vector<std::vector<std::string>> rows;
    for (int row = 1; row <= table.GetRowCount(); ++row)
    {
        std::vector<std::string> texts;
        for (int column = 1; column <= table.GetColumnCount(); ++column)
            texts.push_back(table.GetCellText(column, row));
        rows.push_back(texts);
    }
    return rows;
}

// A printed table's row: its time (s) and the numbers after it, as text.
struct PrintedRow
{
    double seconds = 0.0;
    std::vector<std::string> numbers;
};

// A breath table's row time "m:ss" in seconds; negative when it is none.
double RowSeconds(const std::string& text)
{
    int minutes = 0;
    int seconds = 0;
    char rest = 0;
    return std::sscanf(text.c_str(), " %d:%2d%c", &minutes, &seconds, &rest) == 2 ? minutes * 60.0 + seconds
                                                                                  : -1.0;
}

// The time-down report's rows, and the markers in the order they stand:
// each marker's index is that of the row printed below it.
void ReadTimeDown(const std::string& text, std::vector<PrintedRow>& rows,
                  std::map<std::string, size_t>& markers)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream words(line);
        std::vector<std::string> tokens;
        for (std::string word; words >> word;)
            tokens.push_back(word);
        if (tokens.empty())
            continue;
        const double seconds = RowSeconds(tokens.front());
        if (seconds >= 0.0)
            rows.push_back({seconds, std::vector<std::string>(tokens.begin() + 1, tokens.end())});
        else
        {
            const std::string marker = line.substr(0, line.find_last_not_of(" \t\r") + 1);
            for (const char* name : {"Start Ex", "AT", "RC", "VO2 Max", "Start Rec"})
                if (marker == name)
                    markers[name] = rows.size();
        }
    }
}

// Decimal places of a printed number.
int DecimalsOf(const std::string& number)
{
    const size_t point = number.find('.');
    return point == std::string::npos ? 0 : int(number.size() - point - 1);
}

// The number under the column heading in the row named; NaN when none.
double TableNumber(const std::vector<std::vector<std::string>>& table, const std::string& column,
                   const std::string& row)
{
    if (table.empty())
        return std::nan("");
    const auto& headings = table.front();
    const auto at = std::find(headings.begin(), headings.end(), column);
    if (at == headings.end())
        return std::nan("");
    for (const auto& texts : table)
        if (!texts.empty() && texts.front() == row)
        {
            const std::string& text = texts[size_t(at - headings.begin())];
            char* end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            return end != text.c_str() ? value : std::nan("");
        }
    return std::nan("");
}

// Chooses the entry with the text (or, with a prefix, the first entry that
// begins with it) in a drop-down cell as the technician does; false when
// the list has none such.
bool ChooseEntry(QVXEffortGrid& grid, int column, int row, const std::string& text, bool prefix = false)
{
    for (int entry = 0; entry < 200; ++entry)
    {
        grid.ChooseDropDownEntry(column, row, entry);
        if (grid.GetDropDownSelection(column, row) != entry)
            return false;
        const std::string shown = grid.GetCellText(column, row);
        if (shown == text || (prefix && shown.rfind(text, 0) == 0))
            return true;
    }
    return false;
}

void TypeInto(QLineEdit& field, const std::string& text)
{
    field.setFocus();
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_Delete);
    QTest::keyClicks(&field, QString::fromStdString(text));
}

class StravoGXProgramTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QVXEnsureApplication();
        m_answers = std::make_unique<QVXMessageBoxAnswers>();
        QVXSetWallClock(m_wall);
        // The simulated cart as make run starts it, on this data home.
        const QString program = QCoreApplication::applicationDirPath() + "/QVXAnalyzerSim";
        m_simulator.setProgram(program);
        m_simulator.setArguments({"--type", "49", "--scenario", "exercise-ramp", "--speed-up",
                                  QString::number(SPEED_UP), "--on-cart", "--with-gas-cal-unit"});
        m_simulator.start();
        ASSERT_TRUE(m_simulator.waitForStarted(10000)) << program.toStdString();
        ASSERT_TRUE(QVXWaitFor([&] { return m_simulator.canReadLine(); }, 10000));
        m_simulatorPath = QString::fromUtf8(m_simulator.readLine()).trimmed();
        ASSERT_FALSE(m_simulatorPath.isEmpty());
        ASSERT_TRUE(QVXWaitFor([&] { return m_simulator.canReadLine(); }, 10000));
        m_gasCalUnitPath = QString::fromUtf8(m_simulator.readLine()).trimmed();
        ASSERT_FALSE(m_gasCalUnitPath.isEmpty());
    }

    void TearDown() override
    {
        m_simulator.terminate();
        m_simulator.waitForFinished(10000);
        QVXSetWallClock(nullptr);
        m_answers.reset();
    }

    // The workstation's whole run, as `Stravo --simulated-analyzer` starts
    // it; the technician's work runs on the visit list once it shows.
    void RunStravo(const std::function<void(QVXVisitListDlg&)>& work)
    {
        bool done = false;
        WhenModalOpens<QVXSplashscreen>([](QVXSplashscreen& splash)
                                        { QTest::mouseClick(splash.PictureButton(), Qt::LeftButton); });
        WhenModalOpens<QVXVisitListDlg>(
            [&](QVXVisitListDlg& visitList)
            {
                work(visitList);
                done = true;
                visitList.reject();
            });
        // A step that never comes leaves the program all the same.
        QTimer giveUp;
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout,
                         []
                         {
                             if (CStravoApp* app = CStravoApp::GetApp())
                                 app->RequestQuit();
                         });
        giveUp.start(15 * 60 * 1000);
        const int status =
            QVXStravoMain({"--simulated-analyzer", m_simulatorPath, "--simulated-analyzer-type", "49",
                           "--simulated-gas-cal-unit", m_gasCalUnitPath});
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(done) << "the technician's work did not finish";
    }

    // Runs the action on the modal window of the type once it opens.
    template <typename Window> static void WhenModalOpens(std::function<void(Window&)> action)
    {
        auto* poll = new QTimer();
        QObject::connect(poll, &QTimer::timeout,
                         [poll, action]
                         {
                             auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
                             if (window == nullptr || !window->isVisible())
                                 return;
                             poll->stop();
                             poll->deleteLater();
                             action(*window);
                         });
        poll->start(20);
    }

    static bool WaitFor(const std::function<bool()>& condition)
    {
        return QVXWaitFor(condition, STEP_LIMIT_MS);
    }

    // A new patient entered on the visit hub and the exercise screen opened
    // from it; the hub's Back after the screen closes.
    void OnNewPatientsExerciseScreen(QVXVisitListDlg& visitList, const Patient& patient,
                                     const std::function<void(QVXGXDlg&)>& work)
    {
        WhenModalOpens<QVXVisitDlg>(
            [this, patient, work](QVXVisitDlg& hub)
            {
                QVXVisitInfoAPnl& page = *hub.PatientPanel();
                TypeInto(*page.LastNameEdit(), patient.lastName);
                TypeInto(*page.FirstNameEdit(), patient.firstName);
                TypeInto(*page.IDEdit(), patient.id);
                page.GenderList()->SelectItemByData(patient.gender);
                page.RaceList()->SelectItemByData(QVXVisitInfoAPnl::Caucasian);
                TypeInto(*page.BirthDateEdit(), patient.birthDate);
                TypeInto(*page.HeightEdit(), patient.heightInches);
                TypeInto(*page.WeightEdit(), patient.weightPounds);
                QVXSaveScreen(hub, m_name + "Hub");
                OnExerciseScreen(work);
                QTest::mouseClick(hub.Button(QVXVisitDlg::IDC_GX_TEST), Qt::LeftButton);
                QTest::mouseClick(hub.BackButton(), Qt::LeftButton);
            });
        QTest::mouseClick(visitList.NewPatientButton(), Qt::LeftButton);
    }

    // The one stored visit opened from the list and its exercise screen;
    // then the visit's reports.
    // The reports are printed too, unless the test is too short to give
    // the panels any result (they then open no document).
    void OnStoredExerciseScreen(QVXVisitListDlg& visitList, const std::function<void(QVXGXDlg&)>& work,
                                bool printReports = true)
    {
        ASSERT_EQ(visitList.Grid()->Sheet().GetMaxRows(), 1);
        const QRect firstRow = visitList.Grid()->visualRect(visitList.Grid()->model()->index(1, 2));
        QTest::mouseClick(visitList.Grid()->viewport(), Qt::LeftButton, {}, firstRow.center());
        WhenModalOpens<QVXVisitDlg>(
            [this, work, printReports](QVXVisitDlg& hub)
            {
                OnExerciseScreen(work);
                QTest::mouseClick(hub.Button(QVXVisitDlg::IDC_GX_TEST), Qt::LeftButton);
                if (printReports)
                {
                    WhenModalOpens<QVXReportsDlg>([this](QVXReportsDlg& chooser)
                                                  { PrintTheExerciseReports(chooser); });
                    QTest::mouseClick(hub.Button(QVXVisitDlg::IDC_REPORTS), Qt::LeftButton);
                }
                QTest::mouseClick(hub.BackButton(), Qt::LeftButton);
            });
        QTest::mouseClick(visitList.OpenVisitButton(), Qt::LeftButton);
    }

    void OnExerciseScreen(const std::function<void(QVXGXDlg&)>& work)
    {
        WhenModalOpens<QVXGXDlg>(
            [work](QVXGXDlg& screen)
            {
                work(screen);
                QTest::mouseClick(screen.Button(QVXGXDlg::IDC_BACK), Qt::LeftButton);
            });
    }

    // The exercise reports printed from the visit's Reports with Generate
    // PDF ticked, each file's text kept by its kind.
    void PrintTheExerciseReports(QVXReportsDlg& chooser)
    {
        const std::filesystem::path folder = chooser.PdfPathLabel()->text().toStdString();
        QCheckBox* generatePdf = chooser.GeneratePdfBox();
        if (!generatePdf->isChecked())
        {
            QStyleOptionButton option;
            option.initFrom(generatePdf);
            const QRect square =
                generatePdf->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, generatePdf);
            QTest::mouseClick(generatePdf, Qt::LeftButton, {}, square.center());
        }
        EXPECT_TRUE(generatePdf->isChecked());
        QVXSaveScreen(chooser, m_name + "Reports");
        const std::pair<int, const char*> reports[] = {{QVXReportsDlg::IDC_SUMMARY, "KinoraSummary"},
                                                       {QVXReportsDlg::IDC_NINE_PANEL, "Kinora"},
                                                       {QVXReportsDlg::IDC_TREND, "KinoraTrend"},
                                                       {QVXReportsDlg::IDC_TIME_DOWN, "GxTimeDown"}};
        for (const auto& [button, kind] : reports)
        {
            QTest::mouseClick(chooser.ControlAs<QPushButton>(button), Qt::LeftButton);
            const std::string ending = std::string("_") + kind + ".pdf";
            std::string pdf;
            const bool written = WaitFor(
                [&]
                {
                    std::error_code error;
                    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
                    {
                        const std::string name = entry.path().filename().string();
                        if (name.size() > ending.size() &&
                            name.compare(name.size() - ending.size(), ending.size(), ending) == 0 &&
                            QVXReadWholeFile(entry.path().string()).find("%%EOF") != std::string::npos)
                            pdf = entry.path().string();
                    }
                    return !pdf.empty();
                });
            EXPECT_TRUE(written) << kind << " in " << folder << ": "
                                 << ::testing::PrintToString(m_answers->Texts());
            if (!written)
                continue;
            reporttests::SavePagePictures(pdf, m_name + kind);
            ASSERT_NO_FATAL_FAILURE(reporttests::ReadPdfText(pdf, m_reports[kind]));
        }
        QTest::mouseClick(chooser.BackButton(), Qt::LeftButton);
    }

    // The reports say what the screen showed: no value that failed printed
    // as a result, every heading named; the time-down's rows each at their
    // own time, the first the mean of its breaths, the peak marker at the
    // largest uptake of the exercise.
    void ExpectTheReports(const Seen& seen) const
    {
        ASSERT_EQ(m_reports.size(), 4u);
        static const std::regex zeroResult(
            R"(\bis -?0(?![.\d])|\bfrom 0 to 0(?![.\d])|\bapproximately 0 weeks|\bcontains 0 calories)");
        for (const auto& [kind, text] : m_reports)
        {
            EXPECT_EQ(text.find("???"), std::string::npos) << kind << "\n" << text;
            std::smatch found;
            EXPECT_FALSE(std::regex_search(text, found, zeroResult)) << kind << ": " << found.str() << "\n"
                                                                     << text;
        }
        EXPECT_NE(m_reports.at("KinoraSummary").find("not computed"), std::string::npos)
            << m_reports.at("KinoraSummary");
        // The trend's table names its columns.
        std::istringstream trend(m_reports.at("KinoraTrend"));
        std::string trendHeadings;
        while (std::getline(trend, trendHeadings) && trendHeadings.find("Visit Date") == std::string::npos)
        {
        }
        const size_t visitDate = trendHeadings.find("Visit Date");
        ASSERT_NE(visitDate, std::string::npos) << m_reports.at("KinoraTrend");
        EXPECT_NE(trendHeadings.find_first_not_of(' ', visitDate + 10), std::string::npos)
            << m_reports.at("KinoraTrend");

        std::vector<PrintedRow> rows;
        std::map<std::string, size_t> markers;
        ReadTimeDown(m_reports.at("GxTimeDown"), rows, markers);
        ASSERT_GE(rows.size(), 10u) << m_reports.at("GxTimeDown");
        // Each row's time once, in order.
        for (size_t row = 1; row < rows.size(); ++row)
            EXPECT_GT(rows[row].seconds, rows[row - 1].seconds) << "row " << row;

        // The first row that holds breaths is their mean, as the table shows
        // them.
        std::vector<const std::vector<std::string>*> breaths;
        for (const auto& row : seen.breathTable)
            if (!row.empty() && RowSeconds(row.front()) >= 0.0)
                breaths.push_back(&row);
        // The table's breaths are the stored records after the first, which
        // only starts the first breath.
        ASSERT_EQ(breaths.size() + 1, seen.times.size());
        for (size_t breath = 0; breath < breaths.size(); ++breath)
            ASSERT_NEAR(RowSeconds(breaths[breath]->front()), seen.times[breath + 1], 1.0) << breath;
        // A window without a breath prints its time alone.
        const auto first = std::find_if(rows.begin(), rows.end(),
                                        [](const PrintedRow& row) { return !row.numbers.empty(); });
        ASSERT_NE(first, rows.end());
        const double window = rows[1].seconds - rows[0].seconds;
        for (size_t column = 0; column < first->numbers.size(); ++column)
        {
            double sum = 0.0;
            int count = 0;
            for (size_t breath = 0; breath < breaths.size(); ++breath)
                if (seen.times[breath + 1] > first->seconds - window &&
                    seen.times[breath + 1] <= first->seconds && column + 1 < breaths[breath]->size())
                {
                    sum += std::strtod((*breaths[breath])[column + 1].c_str(), nullptr);
                    ++count;
                }
            ASSERT_GT(count, 0);
            EXPECT_NEAR(std::strtod(first->numbers[column].c_str(), nullptr), sum / count,
                        std::pow(10.0, -DecimalsOf(first->numbers[column])) + 1e-9)
                << "column " << column << " of the first row";
        }

        // The peak marker stands above the exercise's largest uptake.
        std::istringstream lines(m_reports.at("GxTimeDown"));
        std::vector<std::string> headings;
        for (std::string line; std::getline(lines, line) && headings.empty();)
        {
            std::istringstream words(line);
            for (std::string word; words >> word;)
                headings.push_back(word);
            if (headings.empty() || headings.front() != "Time")
                headings.clear();
        }
        const size_t uptake = size_t(std::find(headings.begin(), headings.end(), "VO2") - headings.begin());
        ASSERT_LT(uptake, headings.size()) << m_reports.at("GxTimeDown");
        ASSERT_TRUE(markers.count("Start Ex") && markers.count("Start Rec") && markers.count("VO2 Max"))
            << m_reports.at("GxTimeDown");
        auto uptakeOf = [&](size_t row)
        {
            return uptake - 1 < rows[row].numbers.size()
                       ? std::strtod(rows[row].numbers[uptake - 1].c_str(), nullptr)
                       : -1.0;
        };
        for (size_t row = markers["Start Ex"]; row < markers["Start Rec"] && row < rows.size(); ++row)
            EXPECT_GE(uptakeOf(markers["VO2 Max"]), uptakeOf(row)) << "row " << row;
    }

    // The technician reads the calibration's results: out of their limits
    // he calibrates again, within them he accepts them.
    void AnswerCalibrationResults()
    {
        WhenModalOpens<QVXVTKGXAutoCalDlg>(
            [this](QVXVTKGXAutoCalDlg& results)
            {
                ++m_calibrations;
                QVXSaveScreen(results, m_name + "CalibrationResults" + std::to_string(m_calibrations));
                const bool retry = results.Failed() && m_calibrations < 3;
                if (retry)
                    AnswerCalibrationResults();
                for (QPushButton* button : results.findChildren<QPushButton*>())
                    if (button->text() == (retry ? "Reintentar" : "Aceptar"))
                    {
                        QTest::mouseClick(button, Qt::LeftButton);
                        return;
                    }
                ADD_FAILURE() << "no button on the calibration results";
                results.reject();
            });
    }

    // Waiting for the pump, then the automatic gas calibration until its
    // results are within their limits.
    void Calibrate(QVXGXDlg& screen, int readyState)
    {
        ASSERT_TRUE(WaitFor(
            [&]
            {
                return screen.GetScreenState() == QVXGXDlg::STATE_AWAITING_CALIBRATION &&
                       screen.GetView() == QVXGXDlg::VIEW_SETTINGS;
            }));
        // The room is read, the pump turned on, the flow zeroed; the pump
        // warms up before a calibration.
        EXPECT_TRUE(screen.Button(QVXGXDlg::IDC_AUTOCAL)->isHidden());
        EXPECT_NE(screen.Prompt()->toPlainText().toStdString().find("Ready to test in"), std::string::npos)
            << screen.Prompt()->toPlainText().toStdString();
        QVXSaveScreen(screen, m_name + "WarmingUp");
        m_wall->Skip(PUMP_WARM_UP_SECONDS);
        ASSERT_TRUE(WaitFor([&] { return !screen.Button(QVXGXDlg::IDC_AUTOCAL)->isHidden(); }));
        AnswerCalibrationResults();
        QTest::mouseClick(screen.Button(QVXGXDlg::IDC_AUTOCAL), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return screen.GetScreenState() == readyState; }))
            << screen.GetScreenState();
        EXPECT_FALSE(screen.Button(QVXGXDlg::IDC_START)->isHidden());
        QVXSaveScreen(screen, m_name + "Ready");
    }

    // Waits for the test's clock; the prompt's changes during the exercise
    // are kept, as the technician reads them.
    bool WaitForTestSeconds(QVXGXDlg& screen, double seconds)
    {
        return QVXWaitFor(
            [&]
            {
                const std::string prompt = screen.Prompt()->toPlainText().toStdString();
                if (screen.GetPhase() == QVXGXDlg::PHASE_EXERCISE &&
                    (m_prompts.empty() || m_prompts.back() != prompt))
                    m_prompts.push_back(prompt);
                return screen.GetElapsed() >= seconds;
            },
            int(seconds * 1000) + STEP_LIMIT_MS);
    }

    // The numbers the prompt showed after the label, in turn.
    std::vector<double> PromptNumbers(const std::string& label) const
    {
        std::vector<double> numbers;
        for (const std::string& prompt : m_prompts)
            if (const size_t at = prompt.find(label); at != std::string::npos)
                numbers.push_back(std::strtod(prompt.c_str() + at + label.size(), nullptr));
        return numbers;
    }

    // Start, rest, the ramp and recovery, as the technician moves the test
    // on with the patient; then End. The patient starts breathing once the
    // test's flow zero is over.
    void RunTheTest(QVXGXDlg& screen)
    {
        const double start = Scenario::ZERO_HOLD_SECONDS;
        const double restEnd = start + Scenario::RAMP_REST_SECONDS / SPEED_UP;
        const double peak = restEnd + Scenario::RAMP_SECONDS / SPEED_UP;
        QTest::mouseClick(screen.Button(QVXGXDlg::IDC_START), Qt::LeftButton);
        ASSERT_TRUE(screen.IsRunning());
        EXPECT_EQ(screen.GetPhase(), QVXGXDlg::PHASE_REST);
        ASSERT_TRUE(WaitForTestSeconds(screen, restEnd));
        EXPECT_GE(screen.GetBreathCount(), 4);
        QVXSaveScreen(screen, m_name + "Rest");

        m_answers->AnswerNext(QMessageBox::Yes); // go to exercise
        QTest::mouseClick(screen.Button(QVXGXDlg::IDC_START_EXERCISE), Qt::LeftButton);
        EXPECT_EQ(screen.GetPhase(), QVXGXDlg::PHASE_EXERCISE);
        // A bike's ramp leaves its freewheel as the patient pedals.
        if (!screen.Button(QVXGXDlg::IDC_NEXT_STAGE)->isHidden())
            QTest::mouseClick(screen.Button(QVXGXDlg::IDC_NEXT_STAGE), Qt::LeftButton);
        ASSERT_TRUE(WaitForTestSeconds(screen, (restEnd + peak) / 2.0));
        const int rampBreaths = screen.GetBreathCount();
        QVXSaveScreen(screen, m_name + "Ramp");
        ASSERT_TRUE(WaitForTestSeconds(screen, peak));
        EXPECT_GT(screen.GetBreathCount(), rampBreaths);
        QVXSaveScreen(screen, m_name + "Peak");

        QTest::mouseClick(screen.Button(QVXGXDlg::IDC_START_RECOVERY), Qt::LeftButton);
        EXPECT_EQ(screen.GetPhase(), QVXGXDlg::PHASE_RECOVERY);
        ASSERT_TRUE(WaitForTestSeconds(screen, peak + Scenario::RAMP_RECOVERY_SECONDS / SPEED_UP / 2.0));
        QVXSaveScreen(screen, m_name + "Recovery");
        m_answers->AnswerNext(QMessageBox::No); // the pump stays on
        QTest::mouseClick(screen.Button(QVXGXDlg::IDC_END), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return !screen.IsRunning(); }));
        EXPECT_EQ(screen.GetPhase(), QVXGXDlg::PHASE_ENDED);
        QVXSaveScreen(screen, m_name + "Ended");
    }

    // The views after the test, the summary with the columns a physiologist
    // reads a ramp by.
    Seen ReadTheResults(QVXGXDlg& screen)
    {
        Seen seen;
        seen.breaths = screen.GetBreathCount();
        const QVXGXSourceData& stored = screen.GXTest()->GetRawData();
        for (int record = 0; record < stored.GetTracePointCount(); ++record)
        {
            seen.times.push_back(stored.GetValue(CHAN_Time, record));
            seen.volumes.push_back(stored.GetValue(CHAN_ExpVolume, record));
        }
        for (int view :
             {QVXGXDlg::VIEW_GRAPH, QVXGXDlg::VIEW_BREATHS, QVXGXDlg::VIEW_SUMMARY, QVXGXDlg::VIEW_AT})
        {
            for (int clicks = 0; clicks < 6 && screen.GetView() != view; ++clicks)
                QTest::mouseClick(screen.Button(QVXGXDlg::IDC_VIEW), Qt::LeftButton);
            EXPECT_EQ(screen.GetView(), view);
            if (view == QVXGXDlg::VIEW_SUMMARY)
            {
                QVXEffortGrid& summary = *screen.SummaryTable();
                const char* columns[] = {"Rest", "AT", "RC", "V02Max"};
                for (int column = 0; column < 4; ++column)
                    EXPECT_TRUE(ChooseEntry(summary, column + 2, 1, columns[column])) << columns[column];
                // The work the patient did, on the first free row.
                EXPECT_TRUE(ChooseEntry(summary, 1, 5, "Work", true));
                seen.work = summary.GetCellText(1, 5);
                seen.summaryTable = TableTexts(summary);
            }
            if (view == QVXGXDlg::VIEW_BREATHS)
                seen.breathTable = TableTexts(*screen.BreathTable());
            // The AT view is the V-slope: VCO2 over VO2, live and reopened.
            if (view == QVXGXDlg::VIEW_AT)
            {
                EXPECT_EQ(screen.Graph()->GetMode(), 1);
                EXPECT_EQ(screen.Graph()->GetXVariable(), 3058);
                EXPECT_EQ(screen.Graph()->GetY1Variable(), 3057);
            }
            // A widened column moves the lists beside it at the event
            // loop's next turn, before the user sees the screen.
            QCoreApplication::processEvents();
            QVXSaveScreen(screen, m_name + "View" + std::to_string(view));
        }
        return seen;
    }

    // The simulated patient's uptake at rest and at his peak, within a
    // breath's scatter and what the gas calibration leaves; a threshold
    // shown between them, during the exercise.
    // Each breath the screen shows at rest, half way up the ramp and at its
    // peak against the simulated patient's own breath: the stored breaths
    // are found among his by their volumes, the table's rows by their times.
    static void ExpectThePatientsBreaths(const Seen& seen)
    {
        const std::vector<Scenario::ExerciseBreath>& breaths = Scenario::RampTestBreaths(SPEED_UP);
        ptrdiff_t shift = 0;
        double closest = 1e9;
        for (ptrdiff_t candidate = -5; candidate <= 30; ++candidate)
        {
            double error = 0.0;
            int counted = 0;
            for (size_t record = 0; record < seen.volumes.size(); ++record)
                if (const ptrdiff_t breath = ptrdiff_t(record) + candidate;
                    breath >= 1 && breath < ptrdiff_t(breaths.size()) && seen.volumes[record] > 0.0)
                {
                    error += std::fabs(seen.volumes[record] / (1000.0 * breaths[size_t(breath)].tidalVolume) -
                                       1.0);
                    ++counted;
                }
            if (counted > 20 && error / counted < closest)
            {
                closest = error / counted;
                shift = candidate;
            }
        }
        ASSERT_LT(closest, 0.05) << "the stored breaths are not the patient's";
        const double restEnd = Scenario::RAMP_REST_SECONDS / SPEED_UP;
        const double peak = restEnd + Scenario::RAMP_SECONDS / SPEED_UP;
        const double windows[][2] = {{restEnd - 20.0, restEnd},
                                     {(restEnd + peak) / 2.0 - 8.0, (restEnd + peak) / 2.0 + 8.0},
                                     {peak - 10.0, peak}};
        for (const auto& window : windows)
        {
            int compared = 0;
            for (const auto& row : seen.breathTable)
            {
                int minutes = 0, seconds = 0;
                if (row.size() < 3 || std::sscanf(row[0].c_str(), "%d:%d", &minutes, &seconds) != 2)
                    continue;
                const double shown = minutes * 60.0 + seconds;
                size_t record = 0;
                while (record < seen.times.size() && std::fabs(seen.times[record] - shown) >= 0.75)
                    ++record;
                const ptrdiff_t breath = ptrdiff_t(record) + shift;
                const double patientsSeconds =
                    breath >= 1 && breath < ptrdiff_t(breaths.size())
                        ? breaths[size_t(breath)].start + breaths[size_t(breath)].period / 2.0
                        : -1.0;
                if (record == seen.times.size() || patientsSeconds < window[0] ||
                    patientsSeconds >= window[1])
                    continue;
                const Scenario::BreathExchange own =
                    Scenario::RampBreathExchange(breaths[size_t(breath)], breaths[size_t(breath) - 1]);
                EXPECT_NEAR(std::strtod(row[2].c_str(), nullptr), own.VO2, 0.03 * own.VO2)
                    << "VO2 at " << row[0];
                EXPECT_NEAR(std::strtod(row[1].c_str(), nullptr), own.VCO2, 0.03 * own.VCO2)
                    << "VCO2 at " << row[0];
                ++compared;
            }
            EXPECT_GE(compared, 3) << window[0];
        }
    }

    static void ExpectThePatientsPhysiology(const Seen& seen)
    {
        const double restVO2 = TableNumber(seen.summaryTable, "Rest", "VO2 (mL/min)");
        EXPECT_NEAR(restVO2, Scenario::RAMP_REST_VO2, 0.2 * Scenario::RAMP_REST_VO2);
        const double peakVO2 = TableNumber(seen.summaryTable, "V02Max", "VO2 (mL/min)");
        EXPECT_NEAR(peakVO2, Scenario::RampTestPeakVO2(), 0.15 * Scenario::RampTestPeakVO2());
        // The patient's own threshold and compensation point, through the
        // analyzer, the gas calibration and the calculations.
        const double thresholdVO2 = TableNumber(seen.summaryTable, "AT", "VO2 (mL/min)");
        const double patientsThreshold = Scenario::RampTestAt(Scenario::RampTestThresholdSeconds()).VO2;
        EXPECT_NEAR(thresholdVO2, patientsThreshold, 0.1 * patientsThreshold);
        const double compensationVO2 = TableNumber(seen.summaryTable, "RC", "VO2 (mL/min)");
        const double patientsCompensation = Scenario::RampTestAt(Scenario::RampTestCompensationSeconds()).VO2;
        EXPECT_NEAR(compensationVO2, patientsCompensation, 0.1 * patientsCompensation);
        const double exerciseStartMinutes =
            (Scenario::ZERO_HOLD_SECONDS + Scenario::RAMP_REST_SECONDS / SPEED_UP) / 60.0;
        const double thresholdMinutes = MinutesOf(seen.summaryTable, "AT");
        EXPECT_GT(thresholdMinutes, exerciseStartMinutes);
        EXPECT_LT(thresholdMinutes, MinutesOf(seen.summaryTable, "V02Max"));
        EXPECT_GT(seen.breaths, 40);
        // The ergometer's load rises with the ramp.
        const double thresholdWork = TableNumber(seen.summaryTable, "AT", seen.work);
        EXPECT_GT(thresholdWork, 0.0) << seen.work;
        EXPECT_GT(TableNumber(seen.summaryTable, "V02Max", seen.work), thresholdWork) << seen.work;
    }

    // The "m:ss" of the summary's time row in the column; NaN when none.
    static double MinutesOf(const std::vector<std::vector<std::string>>& table, const std::string& column)
    {
        if (table.empty())
            return std::nan("");
        const auto& headings = table.front();
        const auto at = std::find(headings.begin(), headings.end(), column);
        for (const auto& texts : table)
            if (at != headings.end() && !texts.empty() && texts.front() == "Time (min)")
            {
                int minutes = 0;
                int seconds = 0;
                if (std::sscanf(texts[size_t(at - headings.begin())].c_str(), "%d:%d", &minutes, &seconds) ==
                    2)
                    return minutes + seconds / 60.0;
            }
        return std::nan("");
    }

    // The whole test from the first start, then the stored test reopened.
    void RunFromTheFirstStart(const Patient& patient, const std::function<void(QVXGXDlg&)>& chooseTheTest,
                              int readyState, const std::function<void(QVXGXDlg&)>& checkStoredSettings)
    {
        Seen seen;
        RunStravo(
            [&](QVXVisitListDlg& visitList)
            {
                OnNewPatientsExerciseScreen(visitList, patient,
                                            [&](QVXGXDlg& screen)
                                            {
                                                chooseTheTest(screen);
                                                Calibrate(screen, readyState);
                                                if (screen.GetScreenState() != readyState)
                                                    return;
                                                RunTheTest(screen);
                                                seen = ReadTheResults(screen);
                                            });
            });
        ExpectThePatientsPhysiology(seen);
        ExpectThePatientsBreaths(seen);
        // A new cart's first calibration is within its limits: its delay
        // change is judged against the delays set up at the unit's factory.
        EXPECT_EQ(m_calibrations, 1);

        // The site moves from the mouthpiece to a mask before the test is
        // opened again: the stored test keeps the dead space it ran with.
        {
            QVXStravoRegistry settings;
            settings.Load();
            EXPECT_EQ(settings.GXDlg.nExtDeadSpaceCPX, 20);
            settings.GXDlg.nExtDeadSpaceCPX = 100;
            EXPECT_EQ(settings.Store(), 1);
        }
        const std::string live = m_name;
        m_name += "Reopened";
        RunStravo(
            [&](QVXVisitListDlg& visitList)
            {
                OnStoredExerciseScreen(
                    visitList,
                    [&](QVXGXDlg& screen)
                    {
                        ASSERT_TRUE(WaitFor([&] { return screen.GetView() == QVXGXDlg::VIEW_SETTINGS; }));
                        EXPECT_EQ(screen.GetScreenState(), QVXGXDlg::STATE_ENDED);
                        EXPECT_EQ(screen.GetBreathCount(), seen.breaths);
                        checkStoredSettings(screen);
                        QVXSaveScreen(screen, m_name + "Settings");
                        EXPECT_EQ(screen.GXTest()->GetExternalDeadspace(), 20.0);
                        EXPECT_EQ(screen.Panels()->DeadSpace()->External()->text().toStdString(), "20");
                        const Seen reopened = ReadTheResults(screen);
                        // Every breath and summary cell as the live test showed it.
                        EXPECT_EQ(reopened.breathTable, seen.breathTable);
                        EXPECT_EQ(reopened.summaryTable, seen.summaryTable);
                        ExpectThePatientsPhysiology(reopened);
                    });
            });
        m_name = live;
        ExpectTheReports(seen);

        // The technician's questions; no calibration out of its limits, no
        // assertion, no zero that failed, no room that could not be read.
        std::vector<std::string> expected = {"Confirm:  Go to Exercise?",
                                             "Would you like to turn the pump off?"};
        std::vector<std::string> shown = m_answers->Texts();
        for (const std::string& text : expected)
        {
            const auto found = std::find(shown.begin(), shown.end(), text);
            if (found != shown.end())
                shown.erase(found);
        }
        EXPECT_TRUE(shown.empty()) << ::testing::PrintToString(m_answers->Texts());
    }

    // Start, a short rest, an exercise too short for any threshold to be
    // found, Start Rec and End.
    void RunAShortExercise(QVXGXDlg& screen)
    {
        const double restEnd = Scenario::ZERO_HOLD_SECONDS + Scenario::RAMP_REST_SECONDS / SPEED_UP;
        QTest::mouseClick(screen.Button(QVXGXDlg::IDC_START), Qt::LeftButton);
        ASSERT_TRUE(screen.IsRunning());
        ASSERT_TRUE(WaitForTestSeconds(screen, restEnd));
        m_answers->AnswerNext(QMessageBox::Yes); // go to exercise
        QTest::mouseClick(screen.Button(QVXGXDlg::IDC_START_EXERCISE), Qt::LeftButton);
        if (!screen.Button(QVXGXDlg::IDC_NEXT_STAGE)->isHidden())
            QTest::mouseClick(screen.Button(QVXGXDlg::IDC_NEXT_STAGE), Qt::LeftButton);
        ASSERT_TRUE(WaitForTestSeconds(screen, restEnd + 15.0));
        QTest::mouseClick(screen.Button(QVXGXDlg::IDC_START_RECOVERY), Qt::LeftButton);
        ASSERT_TRUE(WaitForTestSeconds(screen, restEnd + 25.0));
        m_answers->AnswerNext(QMessageBox::No); // the pump stays on
        QTest::mouseClick(screen.Button(QVXGXDlg::IDC_END), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return !screen.IsRunning(); }));
    }

    static void ShowView(QVXGXDlg& screen, int view)
    {
        for (int clicks = 0; clicks < 6 && screen.GetView() != view; ++clicks)
            QTest::mouseClick(screen.Button(QVXGXDlg::IDC_VIEW), Qt::LeftButton);
        ASSERT_EQ(screen.GetView(), view);
        screen.Graph()->repaint();
    }

    // The widget point of the drawn row of the exercise whose X is least
    // (or most): on the V-slope the uptake, low early in the ramp, high at
    // its end.
    static QPoint ExerciseRowPoint(QVXGXDlg& screen, bool most)
    {
        const QVXGXCtrl& graph = *screen.Graph();
        const QVXGXModel& gx = graph.GX();
        const QVXGXTest& test = *screen.GXTest();
        const QVXGXSeries& data = gx.series[size_t(QVXGXModel::S_DATA)];
        QPointF chosen(QVX_GX_HOLE, QVX_GX_HOLE);
        for (int row = std::max(data.first, 0); row <= std::min(data.last, int(data.points.size()) - 1);
             ++row)
        {
            double seconds = -1;
            gx.server->GetGXBxBData(gx.calcSlot, QVXGXVariableId::TimeOfDay, row, &seconds);
            const QPointF& point = data.points[size_t(row)];
            if (point.x() == QVX_GX_HOLE || seconds < test.GetStartExerciseTime() ||
                seconds >= test.GetStartRecoveryTime())
                continue;
            if (chosen.x() == QVX_GX_HOLE || (most ? point.x() > chosen.x() : point.x() < chosen.x()))
                chosen = point;
        }
        EXPECT_NE(chosen.x(), QVX_GX_HOLE) << "no row of the exercise drawn";
        return const_cast<QVXGXCtrl&>(graph).Renderer().FromPlot(chosen).toPoint();
    }

    // The graph's context menu asked for at the point, and its entry run.
    static bool RunMenuEntry(QVXGXCtrl& graph, const QPoint& point, const QString& text)
    {
        std::unique_ptr<QMenu> menu(graph.BuildContextMenu(point));
        for (QAction* action : menu->actions())
            if (action->text() == text)
            {
                action->trigger();
                graph.repaint();
                return true;
            }
        return false;
    }

    QVXFreshSettings m_dataHome;
    std::shared_ptr<WaitedWallClock> m_wall = std::make_shared<WaitedWallClock>();
    std::unique_ptr<QVXMessageBoxAnswers> m_answers;
    QProcess m_simulator;
    QString m_simulatorPath;
    QString m_gasCalUnitPath;
    std::string m_name;
    int m_calibrations = 0;
    // Each new text of the prompt during the exercise.
    std::vector<std::string> m_prompts;
    // The exercise reports' texts, by the kind their file is named by.
    std::map<std::string, std::string> m_reports;
};
} // namespace

TEST_F(StravoGXProgramTest, ARampOnTheSimulatedBikeFromTheFirstStart)
{
    m_name = "StravoGXProgramBike";
    RunFromTheFirstStart(
        {"Okafor", "Chidi", "M-7001", QVXVisitInfoAPnl::Male, "03/02/1984", "70", "168"},
        [](QVXGXDlg& screen)
        {
            QVXGXSettingsKinoraPanel& settings = *screen.Panels()->Kinora();
            // The first start's scripts, the bike's first.
            EXPECT_EQ(settings.Scripts()->currentText().toStdString(), "Bike");
            EXPECT_EQ(settings.BikeProtocols()->currentText().toStdString(),
                      QVXSimulatedCartSetup::BIKE_PROTOCOL);
            // The ramp as steep as the patient's, played four times as fast.
            TypeInto(*settings.WorkRate(), "100");
            EXPECT_EQ(screen.GXTest()->GetExRampWatts(), 100.0);
        },
        QVXGXDlg::STATE_READY_BIKE,
        [](QVXGXDlg& screen)
        {
            // The ramp the test ran at, not its protocol's.
            EXPECT_EQ(screen.Panels()->Kinora()->WorkRate()->text().toStdString(), "100");
        });
}

TEST_F(StravoGXProgramTest, ARampOnTheSimulatedTreadmillFromTheFirstStart)
{
    m_name = "StravoGXProgramTreadmill";
    RunFromTheFirstStart(
        {"Lindqvist", "Maja", "M-7002", QVXVisitInfoAPnl::Female, "11/23/1986", "66", "134"},
        [](QVXGXDlg& screen)
        {
            QVXGXSettingsKinoraPanel& settings = *screen.Panels()->Kinora();
            settings.Scripts()->SelectItemByName("Treadmill");
            EXPECT_EQ(settings.Scripts()->currentText().toStdString(), "Treadmill");
            EXPECT_EQ(settings.TreadmillProtocols()->currentText().toStdString(),
                      QVXSimulatedCartSetup::TREADMILL_PROTOCOL);
            // The ramp's minutes to the patient's pace.
            TypeInto(*settings.RampMinutes(), "3");
            EXPECT_EQ(screen.GXTest()->GetExRampTime(), 180);
        },
        QVXGXDlg::STATE_READY_TREADMILL,
        [](QVXGXDlg& screen)
        { EXPECT_EQ(screen.Panels()->Kinora()->RampMinutes()->text().toStdString(), "3"); });
    // The belt walks at the protocol's 3 mph and climbs as the ramp goes on.
    const std::vector<double> speeds = PromptNumbers("Speed:");
    ASSERT_FALSE(speeds.empty());
    EXPECT_NEAR(speeds.back(), 3.0, 0.05);
    const std::vector<double> grades = PromptNumbers("Grade:");
    ASSERT_GE(grades.size(), 2u);
    EXPECT_TRUE(std::is_sorted(grades.begin(), grades.end())) << ::testing::PrintToString(grades);
    EXPECT_GT(grades.back(), grades.front());
}

// A test too short for the program to find a threshold: the clinician places
// the AT and the RC from the AT view's menu, the test is stored with them,
// and reopened they read as placed.
TEST_F(StravoGXProgramTest, AThresholdNotFoundIsPlacedByHandStoredAndReopened)
{
    m_name = "StravoGXProgramByHand";
    int placedAT = -1;
    int placedRC = -1;
    RunStravo(
        [&](QVXVisitListDlg& visitList)
        {
            OnNewPatientsExerciseScreen(
                visitList, {"Haddad", "Rami", "M-7003", QVXVisitInfoAPnl::Male, "06/14/1979", "70", "170"},
                [&](QVXGXDlg& screen)
                {
                    TypeInto(*screen.Panels()->Kinora()->WorkRate(), "100");
                    Calibrate(screen, QVXGXDlg::STATE_READY_BIKE);
                    if (screen.GetScreenState() != QVXGXDlg::STATE_READY_BIKE)
                        return;
                    RunAShortExercise(screen);
                    const QVXGXTest& test = *screen.GXTest();
                    ASSERT_EQ(test.GetATElapsedTime(), 0) << "a threshold was found";
                    ASSERT_EQ(test.GetRCElapsedTime(), -1);
                    ShowView(screen, QVXGXDlg::VIEW_AT);
                    QVXSaveScreen(screen, m_name + "NoThreshold");
                    QVXGXCtrl& graph = *screen.Graph();
                    ASSERT_TRUE(RunMenuEntry(graph, ExerciseRowPoint(screen, false), "Place &AT Here"));
                    ASSERT_TRUE(RunMenuEntry(graph, ExerciseRowPoint(screen, true), "Place &RC Here"));
                    placedAT = test.GetATElapsedTime();
                    placedRC = test.GetRCElapsedTime();
                    EXPECT_GE(placedAT, test.GetStartExerciseTime());
                    EXPECT_GT(placedRC, placedAT);
                    EXPECT_LT(placedRC, test.GetStartRecoveryTime());
                    EXPECT_TRUE(test.IsATPlacedByHand());
                    EXPECT_TRUE(test.IsRCPlacedByHand());
                    graph.repaint();
                    QVXSaveScreen(screen, m_name + "Placed");
                    // The summary reads them at their breaths.
                    ShowView(screen, QVXGXDlg::VIEW_SUMMARY);
                    QVXEffortGrid& summary = *screen.SummaryTable();
                    EXPECT_TRUE(ChooseEntry(summary, 2, 1, "AT"));
                    EXPECT_TRUE(ChooseEntry(summary, 3, 1, "RC"));
                    const auto table = TableTexts(summary);
                    EXPECT_NEAR(MinutesOf(table, "AT") * 60.0, placedAT, 1.0);
                    EXPECT_NEAR(MinutesOf(table, "RC") * 60.0, placedRC, 1.0);
                    QVXSaveScreen(screen, m_name + "Summary");
                });
        });
    ASSERT_GT(placedAT, 0);
    m_name += "Reopened";
    RunStravo(
        [&](QVXVisitListDlg& visitList)
        {
            OnStoredExerciseScreen(
                visitList,
                [&](QVXGXDlg& screen)
                {
                    ASSERT_TRUE(WaitFor([&] { return screen.GetView() == QVXGXDlg::VIEW_SETTINGS; }));
                    const QVXGXTest& test = *screen.GXTest();
                    EXPECT_EQ(test.GetATElapsedTime(), placedAT);
                    EXPECT_EQ(test.GetRCElapsedTime(), placedRC);
                    EXPECT_TRUE(test.IsATPlacedByHand());
                    EXPECT_TRUE(test.IsRCPlacedByHand());
                    ShowView(screen, QVXGXDlg::VIEW_AT);
                    QVXSaveScreen(screen, m_name + "AT");
                },
                false);
        });
    // No question but the ones the test answered.
    const std::vector<std::string> asked = m_answers->Texts();
    EXPECT_TRUE(std::all_of(asked.begin(), asked.end(),
                            [](const std::string& text) {
                                return text == "Confirm:  Go to Exercise?" ||
                                       text == "Would you like to turn the pump off?";
                            }))
        << ::testing::PrintToString(asked);
}
