#pragma once

// The wizard program started against a unit on the analyzer simulator, its
// own set-up in its memory, and the helpers that drive its steps as a
// technician would.
#include "CProvisorApp.h"
#include "CProvisorDlg.h"
#include "QVXCalLog.h"
#include "QVXCalLogDlg.h"
#include "QVXEnvSetupPnl.h"
#include "QVXFlowSetup.h"
#include "QVXVTKEdit.h"

#include "QVXStravoScreens.h"
#include "QVXWaitFor.h"

#pragma push_macro("signals")
#undef signals
#include "QVXAnalyzerSimCalibration.h"
#include "QVXAnalyzerSimSetupImage.h"
#include "QVXAnalyzerSimulator.h"
#pragma pop_macro("signals")
#include "QVXCapturedMessages.h"
#include "QVXDKTRIOMan.h"
#include "QVXDKTRNVRAMSetup.h"
#include "QVXHwSetupSettings.h"
#include "QVXSettingsHive.h"
#include "QVXSettingsKey.h"
#include "QVXTestFolder.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

inline void QVXChooseHardwareType(int type)
{
    QVXSettingsValue value;
    value.type = QVX_REG_DWORD;
    value.dword = uint32_t(type);
    QVXSettingsKey::Create(QVXMachineSettings(), "SoftWare\\Velorant\\Common")
        .SetValue("nHardwareType", value);
}

// Keeps a copy of the report where the run's reports are looked at.
inline void QVXKeepReport(const std::string& path, const std::string& name)
{
    const char* folder = std::getenv("QVX_REPORTS_DIR");
    if (folder == nullptr || *folder == '\0' || path.empty())
        return;
    QDir().mkpath(folder);
    const QString target = QString::fromUtf8(folder) + "/" + QString::fromStdString(name);
    QFile::remove(target);
    QFile::copy(QString::fromStdString(path), target);
}

// The image keeps set-up dates to the minute.
inline std::chrono::minutes QVXToMinutes(const QVXOleDateTime& date)
{
    return std::chrono::floor<std::chrono::minutes>(date.ToSysSeconds().time_since_epoch());
}

// The flow set-up the unit holds for the step's pneumotach is the one the
// step found: its date, algorithm 1, the syringe, the targets (x 1000), the
// strokes' volumes and volts, and the alignment constants.
inline void QVXExpectStoredFlowSetup(const QVXHwSetupSettings& stored, const QVXFlowSetup& flow,
                                     bool directConnect, double syringeVolume,
                                     const std::vector<int32_t>& targetThousandths)
{
    const int shift = directConnect ? HWS_FlowDCSetupDate - HWS_FlowSetupDate : 0;
    const int tableShift = directConnect ? HWS_FSTDCTargFlows - HWS_FSTTargFlows : 0;
    EXPECT_EQ(QVXToMinutes(stored.GetDateTime(HWS_FlowSetupDate + shift)), QVXToMinutes(flow.GetSetupDate()));
    EXPECT_EQ(stored.GetInt(HWS_FSTAlgorithm + shift), 1);
    EXPECT_DOUBLE_EQ(stored.GetDouble(HWS_FSTSyringeVol + shift), syringeVolume);
    const auto thousandths = [&](int id)
    {
        std::vector<int32_t> values;
        stored.GetIntArray(id + tableShift, values);
        values.resize(flow.TargetFlows().size());
        return values;
    };
    const auto scaled = [](const std::vector<double>& values)
    {
        std::vector<int32_t> result;
        for (double value : values)
            result.push_back(int32_t(std::fabs(value) * 1000.0 + 0.5));
        return result;
    };
    EXPECT_EQ(thousandths(HWS_FSTTargFlows), targetThousandths);
    EXPECT_EQ(thousandths(HWS_FSTInsStrokeVols), scaled(flow.InsShape().volumes));
    EXPECT_EQ(thousandths(HWS_FSTInsStrokeVolts), scaled(flow.InsShape().volts));
    EXPECT_EQ(thousandths(HWS_FSTExpStrokeVols), scaled(flow.ExpShape().volumes));
    EXPECT_EQ(thousandths(HWS_FSTExpStrokeVolts), scaled(flow.ExpShape().volts));
    const FLOW_ALIGNMENT* alignments[] = {&flow.InsAlign(), &flow.ExpAlign()};
    for (int direction = 0; direction < 2; ++direction)
    {
        const FLOW_ALIGNMENT& found = *alignments[direction];
        const auto value = [&](int id) { return float(stored.GetDouble(id + tableShift + direction)); };
        EXPECT_FLOAT_EQ(value(HWS_FlowInsLoSqrtGain), float(found.loGain)) << direction;
        EXPECT_FLOAT_EQ(value(HWS_FlowInsHiSqrtOffset), float(found.hiOffset)) << direction;
        EXPECT_FLOAT_EQ(value(HWS_FlowInsHiSqrtGain), float(found.hiGain)) << direction;
        EXPECT_FLOAT_EQ(value(HWS_FlowInsPhaseDiff), float(found.phaseDiff)) << direction;
    }
}

// The analyzer streams on the clock, as a real one does; nothing here
// reads the program's devices, which its own thread attaches and detaches.
class QVXPacedStream
{
public:
    explicit QVXPacedStream(QVXAnalyzerSimulator& simulator)
        : m_simulator(simulator), m_thread([&simulator] { simulator.RunPaced(); })
    {
    }
    ~QVXPacedStream()
    {
        m_simulator.Stop();
        m_thread.join();
    }

private:
    QVXAnalyzerSimulator& m_simulator;
    std::thread m_thread;
};

// A unit of the type given, its own set-up in its memory and awaiting the
// flow set-up of the pneumotach given, with the program started against it.
class QVXProvisorUnitProgramTest : public ::testing::Test
{
protected:
    inline static const QVXOleDateTime IMAGE_DATE{2026, 12, 1, 8, 0, 0};

    QVXProvisorUnitProgramTest(int hwType, int pneumoKind)
        : m_hwType(hwType), simulator(UnitWithSetupInMemory(hwType, pneumoKind))
    {
    }

    void SetUp() override
    {
        QVXEnsureApplication();
        QVXChooseHardwareType(m_hwType);
        ASSERT_TRUE(simulator.IsReady());
        QVXAnalyzerSimSetupImage::Install(simulator, IMAGE_DATE);
        CProvisorApp::Options options;
        options.simulatedAnalyzerPath = simulator.GetPortPath();
        m_app = std::make_unique<CProvisorApp>(options);
        m_dialog = &m_app->InitInstance();
        m_dialog->OnInitDialog();
        m_dialog->show();
        m_stream = std::make_unique<QVXPacedStream>(simulator);
    }
    void TearDown() override
    {
        m_stream.reset();
        if (m_app)
            m_app->ExitInstance();
    }
    CProvisorApp& App() { return *m_app; }
    CProvisorDlg& Dialog() { return *m_dialog; }

    static std::chrono::minutes ToMinutes(const QVXOleDateTime& date) { return QVXToMinutes(date); }
    size_t ImageSize() const
    {
        return QVXAnalyzerSimSetupImage::Build(simulator.GetConfig(), IMAGE_DATE).size();
    }
    std::vector<uint8_t> Image() const
    {
        return simulator.GetMemory(0, QVXDKTRIOMan::SETUP_IMAGE_ADDRESS, int(ImageSize()));
    }
    // The set-up the unit's memory holds, as its I/O manager reads it.
    QVXHwSetupSettings ParsedImage() const
    {
        QVXHwSetupSettings setup;
        setup.AddEntries();
        EXPECT_TRUE(QVXDKTRNVRAMSetup(simulator.GetConfig().hwType)
                        .ParseImage(QVXDKTRNVRAMSetup::VERSION, Image(), &setup));
        return setup;
    }

    QVXFreshSettings fresh;
    const int m_hwType;
    QVXAnalyzerSimulator simulator;

private:
    static QVXAnalyzerSimulator::Config UnitWithSetupInMemory(int type, int pneumoKind)
    {
        QVXAnalyzerSimulator::Config config = QVXAnalyzerSimulator::ForHardwareType(type);
        // The unit is being set up: the syringe's strokes are read as the
        // flow step reads them.
        config.flow = QVXAnalyzerSimCalibration::ForFlowSetupStrokes(type, pneumoKind);
        config.nvramMask = 0x5A;
        return config;
    }

    std::unique_ptr<CProvisorApp> m_app;
    CProvisorDlg* m_dialog = nullptr;
    std::unique_ptr<QVXPacedStream> m_stream;
};

// Setup, then the environmental step with the room entered, measured and
// judged: the wizard ends on the step's results page.
inline void QVXRunEnvironmentStep(CProvisorDlg& dialog, CProvisorApp& app, double temperatureC,
                                  const std::string& screenPrefix)
{
    QVXCapturedMessages messages;
    dialog.SetupButton()->click();
    ASSERT_EQ(dialog.Wizard().GetCurrentStep(), QVXProvisorWizard::Environment);
    for (const std::string& text : messages.BoxTexts())
        ADD_FAILURE() << text;
    EXPECT_EQ(dialog.windowTitle(), "QVX Provisor - Environmental Sensors");
    const QVXAnalyzerSimulator::Room room;
    QVXEnvSetupPnl& panel = *app.EnvSetup().Panel();
    panel.TemperatureEdit()->SetEditFPVal(temperatureC, 2);
    panel.PressureEdit()->SetEditFPVal(room.pressureMmHg, 1);
    panel.HumidityEdit()->SetEditFPVal(room.humidityPercent, 2);
    QVXSaveScreen(dialog, screenPrefix + "Entry");
    dialog.NextButton()->click();
    ASSERT_EQ(dialog.Wizard().GetCurrentPage(), 1);
    // The live readings arrive; Next asks the controller to finish, and its
    // report opens the results page.
    ASSERT_TRUE(QVXWaitFor([&] { return !panel.Buddy(1)->text().isEmpty(); }, 60000));
    QVXSaveScreen(dialog, screenPrefix + "Measuring");
    dialog.NextButton()->click();
    ASSERT_TRUE(QVXWaitFor([&] { return dialog.Wizard().GetCurrentPage() == 2; }, 60000));
}

// The strokes of a flow step by hand and where their pictures go.
struct QVXSyringeStrokes
{
    double alignment = 0.0;
    std::vector<double> targets;
    double syringeVolume = 3.0;
    std::string screenPrefix;
};

// The syringe stroked as each page asks, from the entry page to the
// passed results: the analyzer's stream starts twice for zeroing, then
// once a stroke; the unit is still while it zeroes.
inline void QVXRunFlowStrokes(CProvisorDlg& dialog, QVXFlowSetup& flow, QVXAnalyzerSimulator& simulator,
                              const QVXSyringeStrokes& run)
{
    using Scenario = QVXAnalyzerScenario;
    // Each stroke a tenth under its guideline: the syringe's half sine
    // peaks at pi / 2 x its mean, which must stay below the low range's full
    // scale, and its tails under the low range's noise threshold read as no
    // flow, which lifts the slow strokes' mean. A stroke of under half a
    // second follows its guideline: the analyzer's filter draws out its
    // tails, which take a tenth off its mean.
    const auto stroke = [&run](double target)
    {
        const double share = run.syringeVolume / std::fabs(0.9 * target) < 0.5 ? 1.0 : 0.9;
        return Scenario::SyringeStrokeAt(share * target, run.syringeVolume);
    };
    std::vector<Scenario> strokes{Scenario(), Scenario(), stroke(-run.alignment), stroke(run.alignment)};
    for (double target : run.targets)
    {
        strokes.push_back(stroke(-target));
        strokes.push_back(stroke(target));
    }
    simulator.QueueScenarios(strokes);
    dialog.NextButton()->click();
    const auto instruction = [&]
    {
        return "page " + std::to_string(dialog.Wizard().GetCurrentPage()) + ": " +
               dialog.InstructionPane()->toPlainText().toStdString();
    };
    // A stroke of the slow target lasts over ten seconds.
    const auto onPage = [&](int page)
    { return QVXWaitFor([&] { return dialog.Wizard().GetCurrentPage() == page; }, 60000); };
    ASSERT_TRUE(onPage(3)) << instruction();
    ASSERT_TRUE(onPage(6)) << instruction();
    QVXSaveScreen(dialog, run.screenPrefix + "Alignment");
    dialog.NextButton()->click();
    ASSERT_TRUE(onPage(9)) << instruction();
    QVXSaveScreen(dialog, run.screenPrefix + "SlowTarget");
    for (int target = 1; target < int(run.targets.size()); ++target)
        ASSERT_TRUE(onPage(QVXFlowSetup::FIRST_SHAPE_PAGE + 2 * target)) << target << ": " << instruction();
    ASSERT_TRUE(onPage(QVXFlowSetup::PAGE_COUNT - 1)) << instruction();
    QVXSaveScreen(dialog, run.screenPrefix + "Results");
    EXPECT_EQ(flow.TargetFlows(), run.targets);
    // Every accepted stroke kept to its guideline and moved the whole syringe.
    ASSERT_EQ(flow.StrokeStats().size(), 2 * run.targets.size());
    for (size_t index = 0; index < flow.StrokeStats().size(); ++index)
    {
        const STROKE_STATS& stats = flow.StrokeStats()[index];
        const double target = (index % 2 == 0 ? -1.0 : 1.0) * run.targets[index / 2];
        EXPECT_NEAR(stats.flowAvg, target, 0.15 * run.targets[index / 2]) << index;
        EXPECT_NEAR(stats.volume, run.syringeVolume, 0.05 * run.syringeVolume) << index;
    }
    EXPECT_GT(flow.InsAlign().loGain, 0.0);
    EXPECT_GT(flow.ExpAlign().loGain, 0.0);
    EXPECT_EQ(dialog.InstructionPane()->toPlainText().toStdString(),
              "Setup Passed.  Review results and hit \"Next\" to save to device.");
    dialog.NextButton()->click();
}

// Report pressed: what the report lists, its screen and its PDF kept
// under the name given.
inline std::vector<LOG_ENTRY> QVXReportRows(CProvisorDlg& dialog, const std::string& name)
{
    std::vector<LOG_ENTRY> rows;
    std::string pdf;
    dialog.SetReportHook(
        [&](QVXCalLogDlg& report)
        {
            report.resize(525, 700);
            QVXSaveScreen(report, name);
            rows = report.Log().Rows();
            pdf = report.OnPrint();
            report.CloseButton()->click();
        });
    dialog.ReportButton()->click();
    EXPECT_FALSE(pdf.empty()) << name;
    QVXKeepReport(pdf, name + ".pdf");
    return rows;
}
