#pragma once

#include "QVXGXDlg.h"
#include "QVXGXSettingsPanel.h"
#include "QVXStravoRegistry.h"
#include "QVXStravoScreens.h"
#include "QVXTouchPage.h"

#include "QVXBreathThreshold.h"
#include "QVXCalibrationRecord.h"
#include "QVXConfig.h"
#include "QVXDataStore.h"
#include "QVXGXScript.h"
#include "QVXCapturedMessages.h"
#include "QVXCapturedReports.h"
#include "QVXEffortGrid.h"
#include "QVXErgometerController.h"
#include "QVXExProtocol.h"
#include "QVXGXCalTestController.h"
#include "QVXVKTRBoss.h"
#include "QVXExProtocolStage.h"
#include "QVXGXSourceData.h"
#include "QVXGXTest.h"
#include "QVXPatient.h"
#include "QVXPatientFile.h"
#include "QVXTestController.h"
#include "QVXTestFolder.h"
#include "QVXVariable.h"
#include "QVXVisit.h"
#include "QVXVisitsCollection.h"
#include "QVXWorkstation.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace gxtests
{
// An exercise device that keeps what the screen asked of it.
class RecordingErgometer : public QVXErgometerController
{
public:
    void SetMinimum(int, double) override {}
    void SetMaximum(int, double) override {}
    void SetUnitsPerVolt(int, double) override {}
    void SetMeasured(int channel, int32_t reading) override { measured.push_back({channel, reading}); }
    void GoToStage(int stage) override { stages.push_back(stage); }
    void SetupRamp(double rate, double METs, int seconds) override { ramp = {rate, METs, double(seconds)}; }
    bool Initialize(const std::string&, int, QVXErgometerDriverNotify, void*) override { return opens; }
    bool Start() override
    {
        ++starts;
        m_state = StateRunning;
        return true;
    }
    bool Stop() override
    {
        ++stops;
        m_state = StateStopped;
        return true;
    }
    bool Reset() override { return true; }
    bool RampStep(int seconds) override
    {
        rampSteps.push_back(seconds);
        return true;
    }
    bool SetSetpoint(int channel, double value) override
    {
        setpoints.push_back({channel, value});
        return true;
    }
    void Poll() override {}
    int GetState() override { return m_state; }

    bool opens = true;
    int starts = 0;
    int stops = 0;
    std::vector<int> stages;
    std::vector<int> rampSteps;
    std::vector<std::pair<int, double>> setpoints;
    std::vector<std::pair<int, int32_t>> measured;
    std::vector<double> ramp;
};

// A protocol of exercise stages then recovery stages, each of the given
// seconds, or a ramp.
inline QVXExProtocol StageProtocol(int exerciseStages, int recoveryStages, int seconds, int deviceType = 1)
{
    QVXExProtocol protocol;
    protocol.SetName(deviceType == 1 ? "Bike stages" : "Treadmill stages");
    protocol.SetDeviceType(deviceType);
    protocol.SetRamp(false);
    for (int index = 0; index < exerciseStages + recoveryStages; ++index)
    {
        QVXExProtocolStage stage;
        stage.SetStageType(index < exerciseStages ? 1 : 2);
        stage.SetDuration(seconds);
        stage.SetWatts(50.0 * (index + 1));
        stage.SetSpeed(60.0);
        stage.SetGrade(0.0);
        stage.SetStageIndex(index + 1);
        protocol.GetStages().Append(stage);
    }
    return protocol;
}

inline QVXExProtocol BikeRamp(int recoveryStages = 1)
{
    QVXExProtocol protocol = StageProtocol(0, recoveryStages, 60);
    protocol.SetName("Bike ramp");
    protocol.SetRamp(true);
    protocol.SetRampWatts(25);
    return protocol;
}

// The standard per-breath channels the test controller adds.
inline const std::vector<CHANNEL_ID>& StandardChannels()
{
    static const std::vector<CHANNEL_ID> channels{CHAN_Time,  CHAN_InsTime, CHAN_TotTime, CHAN_ExpVolume,
                                                  CHAN_VCO2,  CHAN_FETCO2,  CHAN_FICO2,   CHAN_VO2,
                                                  CHAN_FETO2, CHAN_FIO2};
    return channels;
}

// A patient's new visit with a bike test, on a screen whose data store,
// hardware and controllers are replaced: the test feeds the status codes
// and breaths as the controller would.
class GXScreen : public QVXGXDlg
{
public:
    using QVXGXDlg::QVXGXDlg;

    // Appends one breath as the controller records it and reports it: at
    // an effort of 0 a resting breath, at 1 the peak of a ramp.
    void Breathe(double time, double effort = 0.0)
    {
        AppendBreath(time, effort);
        Post(STATUS_NEW_BREATH, 0);
    }
    // Only the record, as the worker appends it before it reports.
    void AppendBreath(double time, double effort = 0.0)
    {
        QVXGXSourceData& data = GXTest()->GetRawData();
        if (data.GetChannelIndex(CHAN_Time) < 0)
            for (CHANNEL_ID channel : StandardChannels())
                data.AddChannel(channel, 1, true, QVXSourceData::SAMPLE_WIDTH_32);
        // The screen's channels first: the bike's load and cadence, heart
        // rate and saturation.
        const double screenValues[] = {250.0 * effort, 60.0, 70.0 + 100.0 * effort, 97.0};
        std::vector<double> record;
        for (size_t channel = 0; channel + StandardChannels().size() < size_t(data.GetChannelCount());
             ++channel)
            record.push_back(channel < std::size(screenValues) ? screenValues[channel] : 0.0);
        const double volume = 800.0 + 1800.0 * effort;
        const double co2 = 0.036 + 0.01 * effort + 0.012 * std::max(0.0, effort - 0.6);
        const double o2 = 0.168 - 0.012 * effort;
        const double period = 3.5 - 1.8 * effort;
        const std::vector<double> standard{time,        period * 0.42, period,      volume,     volume * co2,
                                           co2 + 0.012, 0.0004,        volume * o2, o2 - 0.015, 0.2093};
        record.insert(record.end(), standard.begin(), standard.end());
        data.AddTracePoint(record);
    }
    void Tick(int seconds) { Post(STATUS_CLOCK, seconds); }
    // A status the controller posts from its worker, as the screen takes it.
    void Post(int code, int parameter)
    {
        m_bridge.PostMessage(QVXTestController::MSG_STATUS, uintptr_t(code), intptr_t(parameter));
        QCoreApplication::sendPostedEvents();
    }

    // A calibration controller on a hardware manager without devices: its
    // results are the empty ones, enough for what the screen stores.
    void UseCalibrationController(QVXVKTRBoss& boss)
    {
        m_pCalController = std::make_unique<QVXGXCalTestController>(&boss, &m_bridge);
    }
    QVXGXCalTestController* CalController() const { return m_pCalController.get(); }

    // The worker's lock on the raw data, when the test plays a worker.
    mutable std::mutex appending;
    bool worker = false;

    QVXExProtocol protocol;
    bool hasProtocol = true;
    // Cleared: the exercise device does not open, or a device of the test
    // does not answer.
    bool ergometerOpens = true;
    bool devicesConnect = true;
    RecordingErgometer* ergometer = nullptr;
    // Set: the screen makes the controller it would make for the device.
    bool ownErgometer = false;
    const QVXExternalDevice* ergometerDevice = nullptr;
    bool ergometerAttached = false;
    // The controller the screen itself would make.
    std::unique_ptr<QVXErgometerController> OwnErgometer(int scriptType, const QVXExternalDevice* device,
                                                         bool attached)
    {
        return QVXGXDlg::MakeErgometer(scriptType, device, attached);
    }
    int autoCalAnswer = 0;
    // Acts on the results dialog as the operator would; its answer.
    std::function<int(QVXVTKGXAutoCalDlg&)> autoCal;
    // What the calibration controller measured, when the test says; else
    // the controller's own (empty) results.
    std::optional<GX_CAL_RESULTS> calResults;
    QVXGXCalValues calSetupValues;
    // The pages the screen ran modally (their class) and its state then;
    // none is run, as if closed at once.
    std::vector<std::pair<std::string, int>> modalRuns;
    std::vector<QVXCalibrationRecord>& CalRecords() { return m_arrCalRecords; }
    std::vector<QVXVariable> variables;

protected:
    void LoadVariables() override
    {
        m_variables.Clear();
        for (const QVXVariable& variable : variables)
            m_variables.Append(variable);
    }
    QVXExProtocol* SelectedProtocol() override { return hasProtocol ? &protocol : nullptr; }
    std::unique_ptr<QVXErgometerController> MakeErgometer(int scriptType, const QVXExternalDevice* device,
                                                          bool attached) override
    {
        ergometerDevice = device;
        ergometerAttached = attached;
        if (ownErgometer)
        {
            std::unique_ptr<QVXErgometerController> own =
                QVXGXDlg::MakeErgometer(scriptType, device, attached);
            if (own != nullptr)
                own->SetCommandPause(std::chrono::milliseconds(0));
            return own;
        }
        auto made = std::make_unique<RecordingErgometer>();
        made->SetCommandPause(std::chrono::milliseconds(0));
        made->opens = ergometerOpens;
        ergometer = made.get();
        return made;
    }
    bool PrepareTestController() override { return devicesConnect; }
    std::mutex* SourceDataMutex() const override { return worker ? &appending : nullptr; }
    void StartTestController() override {}
    void EndTestController() override {}
    int RunAutoCalDialog(QVXVTKGXAutoCalDlg& dialog) override
    {
        return autoCal ? autoCal(dialog) : autoCalAnswer;
    }
    void ReadCalResults(GX_CAL_RESULTS& results, QVXGXCalValues& setupValues) const override
    {
        if (!calResults)
            return QVXGXDlg::ReadCalResults(results, setupValues);
        results = *calResults;
        setupValues = calSetupValues;
    }
    void RunModal(QVXTouchPage& page) override
    {
        modalRuns.push_back({page.metaObject()->className(), GetScreenState()});
    }
};

// A script the data store loads whole: its breath limits and table
// layouts are stored with it; its settings as the test makes them. Its
// numeric id.
inline int32_t StoreGXScript(QVXDataStore& store, const std::string& name, int type, bool available,
                             const std::function<void(QVXGXScript&)>& settings = {})
{
    QVXGXScript script;
    script.SetName(name);
    script.SetScriptType(type);
    script.SetAvailable(available);
    if (settings)
        settings(script);
    script.GetBreathThreshold().SetName(name);
    EXPECT_EQ(store.Store(&script.GetBreathThreshold()), DS_STORE_SUCCESS) << store.GetLastError();
    for (QVXConfig* layout : {&script.GetDefBxBConfig(), &script.GetDefSummaryConfig()})
    {
        layout->SetName(name);
        EXPECT_EQ(store.Store(layout), DS_STORE_SUCCESS) << store.GetLastError();
    }
    EXPECT_EQ(store.Store(&script), DS_STORE_SUCCESS) << store.GetLastError();
    return script.GetKey().GetLongKey();
}

inline QVXVariable Variable(int id, const char* name, int decimals, const char* units = "")
{
    QVXVariable variable;
    variable.SetVariableId(id);
    variable.SetUserName(name);
    variable.SetDecimals(uint8_t(decimals));
    variable.SetTestType(17);
    variable.SetUnit(units);
    variable.SetSIUnit(units);
    return variable;
}

class GXScreenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QVXEnsureApplication();
        QVXGXDlg::ResetStagePanelCounter();
        settings.Load();
        settings.GXDlgModes[QVXStravoRegistry::GXModeBike].nBxBColVarID = {3021, 3058, 1060, 1073, -1,
                                                                           -1,   -1,   -1,   -1,   -1};
        patient.SetBirthday(QVXOleDateTime(1980, 5, 1, 0, 0, 0));
        patient.SetSexListID(1);
        visit.SetPatient(&patient);
        visit.SetVisitDateTime(QVXOleDateTime(2026, 12, 14, 9, 0, 0));
        visit.SetWeight(80.0F);
        visit.SetHeight(180.0F);
        visit.CalculateBMIAndBSA();
        visit.SetTemperature(22.0F);
        visit.SetBarPress(740.0F);
        visit.SetHumidity(50.0F);
        visit.GetGXTest().SetScriptType(QVXGXDlg::SCRIPT_BIKE);
        context.patient = &patient;
        context.patientFile = &file;
        context.visit = &visit;
        context.settings = &settings;
        context.workstation = &workstation;
        context.calibration = &calibration;
        context.hardwareType = QVXGXSettingsKinoraPanel::HARDWARE_EXERCISE_CART;
        context.storePatientAndVisit = [this]
        {
            ++stores;
            return true;
        };
    }

    // The screen opened and shown, its first view taken.
    std::unique_ptr<GXScreen> Open(int scriptType = QVXGXDlg::SCRIPT_BIKE)
    {
        visit.GetGXTest().SetScriptType(scriptType);
        auto screen = std::make_unique<GXScreen>(context);
        screen->variables = {Variable(3021, "Time", 2), Variable(3058, "VO2", 0), Variable(1060, "RER", 2),
                             Variable(1073, "Work", 0)};
        screen->protocol = StageProtocol(2, 2, 60);
        screen->OnInitDialog();
        QCoreApplication::sendPostedEvents();
        return screen;
    }

    // From a good calibration to the rest phase.
    void StartTest(GXScreen& screen)
    {
        screen.OnStatus(QVXGXDlg::STATE_READY_BIKE, 0);
        screen.Button(QVXGXDlg::IDC_START)->click();
    }

    static std::string PromptLine(GXScreen& screen, int line)
    {
        const QStringList lines = screen.Prompt()->toPlainText().split('\n');
        return line < lines.size() ? lines[line].toStdString() : std::string();
    }

    QVXFreshSettings fresh;
    QVXCapturedMessages messages;
    QVXCapturedReports reports;
    QVXStravoRegistry settings;
    static QVXVisit& FirstVisit(QVXPatientFile& file)
    {
        file.GetVisits().Append(QVXVisit());
        file.GetVisits().SetCurrentIndex(0);
        return *file.GetVisits().GetItemAs(0);
    }

    // The program's patient file, which the screen's calculation server
    // works on: the patient and the visit of the test.
    QVXPatientFile file;
    QVXPatient& patient = file.GetPatient();
    QVXVisit& visit = FirstVisit(file);
    QVXWorkstation workstation;
    QVXCalibrationRecord calibration;
    QVXGXScreenContext context;
    int stores = 0;
};
} // namespace gxtests
