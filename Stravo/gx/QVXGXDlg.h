#pragma once

#include "QVXGXBridge.h"
#include "QVXTestDlg.h"

#include "QVXAvgType.h"
#include "QVXCalibrationRecord.h"
#include "QVXGXCalComputations.h"
#include "QVXGXDerivedData.h"
#include "QVXGXDlgSettings.h"
#include "QVXGXServerRegistry.h"
#include "QVXGXTest.h"
#include "QVXOleDateTime.h"
#include "QVXVariablesCollection.h"

#include <QByteArray>

#include <array>
#include <chrono>
#include <optional>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QPushButton;
class QLabel;
class QTextEdit;
class QTimer;
class IQVXExCalc;
class QVXCalibrationDefaultsRecord;
class QVXCalibrationRecord;
class QVXEffortGrid;
class QVXErgometerController;
class QVXExProtocol;
class QVXExProtocolStagesCollection;
class QVXExternalDevice;
class QVXExCalcSession;
class QVXGXCalTestController;
class QVXGXCtrl;
class QVXGXSettingsPanel;
class QVXGXTest;
class QVXPatientFile;
class QVXStravoGXTestController;
class QVXTouchPage;
class QVXVTKGXAutoCalDlg;

// What the exercise screen takes from the program beyond what every test
// screen takes: the patient file the calculation server works on, the
// calibration limits, the program's calibration and room services, and the
// hardware manager's indexes of the exercise and monitoring devices.
struct QVXGXScreenContext : QVXTestScreenContext
{
    QVXPatientFile* patientFile = nullptr;
    const QVXCalibrationDefaultsRecord* calibrationDefaults = nullptr;
    // Sends the program's current calibration to the hardware.
    std::function<void()> applyCalibration;
    // Reads the room from the main instrument into the visit.
    std::function<void(QWidget* parent)> readAmbient;
    // The visit hub's store of the patient and of a copy of the visit: what
    // the store sets on the copy (keys, names, flags) the screen takes back.
    std::function<bool(QVXVisit& copy)> storePatientAndVisitCopy;
    int bikeDevice = -1;
    int treadmillDevice = -1;
    int heartRateDevice = -1;
    int pulseOximeterDevice = -1;
    // The program's folder, where the exercise device drivers live.
    std::string executablePath;
    // The hardware type of the main instrument.
    int hardwareType = 0;
};

// The exercise (gas-exchange) test screen: one gas-exchange test of the
// current visit, from the gas calibration through the live breath-by-breath
// run on a bike, a treadmill or at rest, to the stored result. The test and
// calibration controllers run on their own workers and reach the screen
// only as queued signals of the bridge; so do the exercise device's driver
// notifications. The screen never waits on a worker.
//
// The screen creates its own calculation server, attaches the program's
// patient file to it and registers it where the graph control looks for
// it; it revokes and detaches when it closes.
class QVXGXDlg : public QVXTouchPage
{
    Q_OBJECT

public:
    enum ControlId
    {
        IDC_GRAPH = 1032,
        IDC_BXB_TABLE = 1033,
        IDC_START = 1035,
        IDC_END = 1036,
        IDC_SUMMARY_TABLE = 1037,
        IDC_AUTOCAL = 1039,
        IDC_NEXT_STAGE = 1040,
        IDC_START_EXERCISE = 1041,
        IDC_START_RECOVERY = 1042,
        IDC_BACK = 1161,
        IDC_VIEW = 1216,
        IDC_CONFIG_NAME = 1217,
        IDC_CLOCK = 1220,
        IDC_PROMPT = 1224,
        IDC_EVENT = 1358,
        IDC_PAUSE = 1369,
    };

    // Script types of a gas-exchange test.
    enum ScriptType
    {
        SCRIPT_BIKE = 0,
        SCRIPT_METABOLIC = 1,
        SCRIPT_CANOPY = 2,
        SCRIPT_DIRECT_CONNECT = 3,
        SCRIPT_TREADMILL = 4,
        SCRIPT_NONE = 5,
        SCRIPT_OTHER = 12,
    };

    // Status codes of the controllers, and the screen states fed to the
    // same handler.
    static constexpr int STATUS_COMMUNICATION_ERROR = 4;
    static constexpr int STATUS_NEW_BREATH = 16;
    static constexpr int STATUS_TIMED_OUT = 24;
    static constexpr int STATUS_CLOCK = 25;
    static constexpr int STATUS_CALIBRATION_STEP1 = 91;
    static constexpr int STATUS_AUTO_ZERO = 96;
    static constexpr int STATUS_CALIBRATION_STEP2 = 109;
    static constexpr int STATE_ENDED = 101;
    static constexpr int STATE_AWAITING_CALIBRATION = 102;
    static constexpr int STATE_METABOLIC = 103;
    static constexpr int STATE_DIRECT_CONNECT = 104;
    static constexpr int STATE_CANOPY = 105;
    static constexpr int STATE_BIKE_REST = 106;
    static constexpr int STATE_TREADMILL_REST = 107;
    static constexpr int STATE_OTHER_REST = 108;
    static constexpr int STATE_READY_METABOLIC = 110;
    static constexpr int STATE_READY_DIRECT_CONNECT = 111;
    static constexpr int STATE_READY_BIKE = 112;
    static constexpr int STATE_READY_TREADMILL = 113;
    static constexpr int STATE_READY_OTHER = 114;
    static constexpr int STATE_READY_CANOPY = 115;
    static constexpr int STATE_BIKE_STAGES = 116;
    static constexpr int STATE_TREADMILL_STAGES = 117;
    static constexpr int STATE_BIKE_LAST_STAGE = 118;
    static constexpr int STATE_TREADMILL_LAST_STAGE = 119;
    static constexpr int STATE_OTHER_EXERCISE = 120;
    static constexpr int STATE_BIKE_RECOVERY_STAGES = 121;
    static constexpr int STATE_TREADMILL_RECOVERY_STAGES = 122;
    static constexpr int STATE_BIKE_RECOVERY_LAST = 123;
    static constexpr int STATE_TREADMILL_RECOVERY_LAST = 124;
    static constexpr int STATE_OTHER_RECOVERY = 125;
    // Breaths between two stores of patient and visit while a test runs.
    static constexpr int BREATHS_PER_STORE = 50;
    // Phases of a test.
    static constexpr int PHASE_REST = 2;
    static constexpr int PHASE_EXERCISE = 3;
    static constexpr int PHASE_RECOVERY = 4;
    static constexpr int PHASE_ENDED = 5;
    // States of the exercise device.
    static constexpr int ERGO_IDLE = 0;
    static constexpr int ERGO_RUNNING = 2;
    static constexpr int ERGO_WAITING = 4;
    // The exercise device driver's notifications.
    static constexpr unsigned DEVICE_VALUE_0 = 0x400 + 3001;
    static constexpr unsigned DEVICE_VALUE_1 = 0x400 + 3002;
    static constexpr unsigned DEVICE_STOPPED = 0x400 + 3005;
    static constexpr unsigned DEVICE_ERROR_0 = 0x400 + 3006;
    static constexpr unsigned DEVICE_ERROR_1 = 0x400 + 3007;
    static constexpr unsigned DEVICE_READING_0 = 0x400 + 3008;
    static constexpr unsigned DEVICE_READING_1 = 0x400 + 3009;
    // Views.
    static constexpr int VIEW_SETTINGS = 0;
    static constexpr int VIEW_GRAPH = 1;
    static constexpr int VIEW_BREATHS = 2;
    static constexpr int VIEW_SUMMARY = 3;
    static constexpr int VIEW_AT = 4;
    static constexpr int VIEW_RUNNING = 5;
    // Breath-table variables shown even at 0.
    static constexpr int VAR_GRADE = 1070;
    static constexpr int VAR_SPEED = 1072;
    static constexpr int VAR_WORK = 1073;
    static constexpr int VAR_RPM = 1132;
    static constexpr int VAR_TIME_MINUTES = 3021;
    static constexpr int VAR_ELAPSED_MINUTES = 1197;
    static constexpr int SUMMARY_TYPE_BASE = 10200;
    static constexpr int GRAPH_BLOCK_BYTES = 500;

    // Mode 0 is the exercise test; 1 to 4 the metabolic configurations.
    explicit QVXGXDlg(const QVXGXScreenContext& context, int mode = 0, QWidget* parent = nullptr);
    ~QVXGXDlg() override;

    // The calibration controller while a calibration runs, else the test
    // controller (either may be none).
    QVXTestController* GetTestController();
    bool IsTestAllowed() const { return m_context.newestVisit; }
    const QVXGXScreenContext& Context() const { return m_context; }

    // The single place that reacts to progress: controller status codes and
    // the screen states 101 to 125.
    int OnStatus(int code, int parameter);
    void SetStatusLine(const std::string& text, bool secondLine, int controlId);
    void SetStatusLineById(int stringId, bool secondLine, int controlId);
    void ShowReadyCountdown(int seconds);
    void OnTimer();
    void MarkVisitTestKind();
    int EnsureExerciseStart();
    int EnsureRecoveryStart();

    // Run control.
    void OnStartTest();
    void OnStartExercise();
    void OnNextStage();
    void OnStartRecovery();
    void OnEndTest();
    void ResetStageState();
    void UpdateStagePanel(int seconds);
    void GetCurrentLoad(double& first, double& second);
    static void ResetStagePanelCounter();

    // Exercise device, protocol stages and pause.
    bool CheckProtocolAgainstDevice(const QVXExternalDevice* device);
    void AdvanceStage();
    void OnDeviceEvent(unsigned message, int wParam, int lParam);
    void ShowDeviceError(int code);
    void OnPause();

    // Says what the site has not set up for a new test here and where it is
    // set up; false when nothing is missing.
    bool ReportMissingSetUp();

    // Automatic gas calibration.
    void OnAutoCal();
    void StartAutoCal();
    void ShowAutoCalResults();
    void OnAutoCalDone(bool success);
    // Stops sampling, deactivates the channels and lets the gas-calibration
    // box go, as the end of every calibration does.
    void ReleaseCalibrationHardware();
    // Ends a calibration still running, when the screen is left.
    void EndCalibration();
    int FindCalRecord(bool positive, int first) const;

    // Views, tables and graph events.
    void OnViewButton();
    void SaveViewLayout();
    void LoadLayoutForScript();
    void StoreLayoutForScript();
    void SetViewNames();
    void ApplyGraphLayout(const std::vector<uint8_t>& block);
    // The graph takes a view's kept layout: the view's mode first, then its
    // block, then the screen's averaging. A block whose X its view does not
    // take is drawn as one never laid out (an exercise AT view: the V-slope).
    void LoadViewLayout(int view);
    // Whether the view's mode takes the variable along X: the time modes and
    // the running strip a time, the exercise AT view anything but a time.
    bool ViewTakesX(int view, int variableId) const;
    // Writes the averaging into every graph block the layout keeps and
    // changes nothing else in them: the averaging serves every view, the
    // rest of a block is its own view's.
    static void ApplyAveragingToLayout(QVXGXDlgSettings& layout, const QVXAvgType& averaging);
    // The averaging the layout's graph blocks keep; the graph's default when
    // none of them can be read.
    static QVXAvgType KeptAveraging(const QVXGXDlgSettings& layout);
    // The Y variables of a graph that has no stored layout.
    void ApplyDefaultGraphVariables();
    // The threshold picture of an exercise test's AT view that has no
    // stored layout; false when the site does not define its variables.
    bool ApplyDefaultThresholdGraph();
    void OnSettingsApplied();
    void SetupBreathTable();
    void SetupSummaryTable();
    // Widens the summary's columns to show their chosen headings whole.
    void FitSummaryHeaders();
    void AttachGraph();
    // Initialized and computed afresh from the test's data; false without
    // a test to compute.
    bool ComputeDerivedData();
    void ReloadDerivedData();
    void RefillBreathTable();
    void FillBxBCell(int row, int column);
    void RefreshBxBRow(int row);
    void RefreshBxBColumn(int column);
    void InsertMarkerRows(int breath);
    void WriteMarkerRow(int row, int labelId);
    bool IsMarkerRow(int row) const;
    int CountMarkerRowsBefore(int row) const;
    void OnBxBCellChanged(int column, int row);
    void FillSummaryCell(int row, int column);
    void RefreshSummaryRow(int row);
    void RefreshSummaryColumn(int column);
    void RefreshSummaryTable();
    void OnSummaryCellChanged(int column, int row);
    void OnAverageChanged(short type, short x, short y);
    void OnATChanged(int seconds);
    void OnRCChanged(int seconds);
    void OnExclusionChanged(short index, int start, int end);
    void OnExclusionDeleted(short index);
    void OnExclusionAdded(short index, int start, int end);
    void OnExerciseWindowChanged(int start, int end);
    // After the marks moved: the thresholds the program found are found
    // again, those placed by hand stay (said when now outside the exercise).
    void FindThresholdsAgain();

    void OnBack() override;
    // Escape and the close box: while a test or a calibration runs, they
    // ask first.
    void reject() override;

    // The cell text of a breath or summary value: minutes as m:ss, zeros
    // blank except for the variables always shown.
    static std::string BreathCellText(int variableId, double value, int decimals, double displayValue);
    static std::string SummaryCellText(int variableId, double value, int decimals, bool percentType,
                                       double displayValue);
    static std::string MinutesText(double minutes);

    // What a test and a person looking at the screen read.
    int GetMode() const { return m_nMode; }
    int GetView() const { return m_nView; }
    int GetScreenState() const { return m_screenState; }
    int GetPhase() const { return m_nPhase; }
    int GetStage() const { return m_nStage; }
    int GetStageCount() const { return m_nStageCount; }
    int GetErgoState() const { return m_nErgoState; }
    int GetElapsed() const { return m_nElapsed; }
    int GetActive() const { return m_nActive; }
    int GetPaused() const { return m_nPaused; }
    int GetStageStart() const { return m_nStageStart; }
    bool IsRunning() const { return m_bRunning; }
    bool IsPaused() const { return m_bPaused; }
    bool IsCalibrating() const { return m_bCalibrating; }
    bool IsRampStarted() const { return m_bRampStarted; }
    bool IsDataChanged() const { return m_bDataChanged; }
    int GetBreathsSinceStore() const { return m_nBreathsSinceStore; }
    int GetBreathCount() const { return m_nBreathCount; }
    const std::array<std::string, 5>& GetViewNames() const { return m_strViewNames; }
    const QVXGXDlgSettings& GetLayout() const { return m_layout; }
    const QVXAvgType& GetAvgType() const { return m_avgType; }
    const QVXGXDerivedData& GetDerived() const { return m_derived; }
    const std::vector<QVXCalibrationRecord>& GetCalRecords() const { return m_arrCalRecords; }
    bool IsCountdownRunning() const;
    QPushButton* Button(int id) const;
    QTextEdit* Prompt() const;
    QTextEdit* Clock() const;
    QLabel* ConfigName() const;
    QVXGXCtrl* Graph() const { return m_graph; }
    QVXEffortGrid* BreathTable() const { return m_gridBxB; }
    QVXEffortGrid* SummaryTable() const { return m_gridSummary; }
    QVXGXSettingsPanel* Panels() const { return m_panels; }
    QVXGXBridge& Bridge() { return m_bridge; }
    IQVXExCalc* CalcServer() const { return m_calc.get(); }
    QVXErgometerController* Ergometer() const { return m_pErgometer.get(); }
    QVXGXTest* GXTest() const { return m_pGXTest; }
    const QVXVariablesCollection& Variables() const { return m_variables; }

signals:
    // A new breath went through the tables and graphs.
    void BreathShown(int breathCount);
    // The screen reached a state (also a repeated one).
    void StateShown(int state);

protected:
    void CreateControls() override;
    void FillFromDomain() override;
    void done(int result) override;

    // Seams for the screen's tests: the data store's GX variables, the
    // controllers and the exercise device, the protocol the panels chose,
    // the calibration's results and its results dialog, the pages run
    // modally from the screen.
    virtual void LoadVariables();
    virtual std::unique_ptr<QVXStravoGXTestController> MakeTestController();
    virtual std::unique_ptr<QVXErgometerController>
    MakeErgometer(int scriptType, const QVXExternalDevice* device, bool attached);
    virtual QVXExProtocol* SelectedProtocol();
    virtual int RunAutoCalDialog(QVXVTKGXAutoCalDlg& dialog);
    // The calibration controller's results and the check's set-up values.
    virtual void ReadCalResults(GX_CAL_RESULTS& results, QVXGXCalValues& setupValues) const;
    virtual void RunModal(QVXTouchPage& page);
    // Hands the test record and devices to the test controller and
    // connects them; false when a device does not answer.
    virtual bool PrepareTestController();
    virtual void StartTestController();
    virtual void EndTestController();
    // The lock under which the worker appends to the raw data; null while
    // there is no worker.
    virtual std::mutex* SourceDataMutex() const;

    QVXGXScreenContext m_context;
    QVXGXBridge m_bridge;
    QVXVariablesCollection m_variables;
    int m_variableCount = 0;
    std::unique_ptr<QVXStravoGXTestController> m_pGXController;
    std::unique_ptr<QVXGXCalTestController> m_pCalController;
    std::unique_ptr<QVXErgometerController> m_pErgometer;
    // This workstation's calibrations, newest first.
    std::vector<QVXCalibrationRecord> m_arrCalRecords;

private:
    void ChooseScriptForMode();
    // Whether the screen may close now: asks first while a test or a
    // calibration runs.
    bool MayLeave() const;
    void CreateCalcServer();
    void ReleaseCalcServer();
    void LayOutView();
    void ShowStateControls(int state);
    void ShowControl(int id, bool shown);
    void StoreVisitNow();
    void ProcessNewBreath();
    void RunClock(int seconds);
    void EndByCommunicationFailure(int code, int parameter);
    void OnCalibrationStep(int code, int parameter);
    void StoreCalibration(const GX_CAL_RESULTS& results, double co2CalCount, double o2PhaseDelay,
                          double o2Response, double co2PhaseDelay, double co2Response, double o2GroundVolts);
    int ScriptType() const;
    bool IsResting() const;
    // The checks that can refuse a Start, each saying why; nothing of the
    // visit's test is touched by them.
    bool MayStartTest();
    // A stored test that Start gives up is kept aside whole, and put back
    // when the new run ends before it records a breath.
    void KeepStoredTestAside();
    bool PutBackStoredTest();
    bool IsMarkerScript() const;
    int VariableIdAtSelection(int selection) const;
    int VariableDecimalsAtSelection(int selection) const;
    const class QVXVariable* VariableAtSelection(int selection) const;
    int BxBVariableSelection(int column) const;
    std::vector<std::string> BreathChoiceList() const;
    std::vector<std::string> SummaryRowList() const;
    std::vector<uint8_t> ReadGraphBlock() const;
    // The graph block a view keeps; null for a view without a graph.
    std::vector<uint8_t>* ViewGraphBlock(int view);
    short ViewGraphMode(int view) const;
    // The graph shows the screen's averaging without computing it again.
    void ApplyAveragingToGraph();
    int FirstBreathRow() const { return 2; }

    // Members as the test keeps them.
    bool m_bDataChanged = false;
    bool m_bLayoutChanged = false;
    QVXPatient* m_pPatient = nullptr;
    QVXGXTest* m_pGXTest = nullptr;
    QVXDataStore* m_pDataStore = nullptr;
    int m_nView = -1;
    // The view whose kept layout the graph holds; -1 for none.
    int m_graphView = -1;
    // The stored test that the run now going replaces, with the visit's
    // exercise test flags, until the run records its first breath.
    struct GivenUpTest
    {
        QVXGXTest test;
        std::array<int32_t, 5> flags{};
    };
    std::optional<GivenUpTest> m_givenUp;
    // The screen's state when the run started: a visit without a test goes
    // back to it when the run ends before its first breath.
    int m_nStateBeforeRun = 0;
    std::unique_ptr<QVXExCalcSession> m_session;
    std::shared_ptr<IQVXExCalc> m_calc;
    bool m_calcAttached = false;
    QVXGXServerRegistry::Registration m_registration;
    QVXGXDerivedData m_derived;
    QVXAvgType m_avgType;
    int m_nMarkRowsInserted = 0;
    int m_nBreathCount = 0;
    int m_bAvgChangeBusy = 0;
    int m_nMode = 0;
    std::array<std::string, 5> m_strViewNames;
    QVXExProtocol* m_pProtocol = nullptr;
    QVXExProtocolStagesCollection* m_pStages = nullptr;
    std::vector<QVXGXTest::TimeWindow>* m_pExclusions = nullptr;
    std::array<bool, 5> m_bMarkShown{};
    bool m_bEnding = false;
    bool m_bNextStageRequested = false;
    bool m_bRunning = false;
    bool m_bErgometerScript = false;
    bool m_bNoFreewheel = false;
    bool m_bRampStarted = false;
    bool m_bPaused = false;
    int m_nErgoState = ERGO_IDLE;
    std::array<int, 5> m_nMarkRow{-1, -1, -1, -1, -1};
    int m_nBreathsSinceStore = 0;
    int m_nPhase = 0;
    int m_nStageCount = 0;
    int m_nStage = 0;
    int m_nExerciseStages = 0;
    int m_nRecoveryStages = 0;
    int m_nProtocolDevice = 0;
    int m_nDeviceKind = 0;
    int m_nFreewheelTime = 0;
    int m_nErgoStartDelay = 1;
    // Elapsed seconds at Start Exercise and Start Rec; -1 until pressed (a
    // press in the first second is at 0).
    int m_nExerciseStart = -1;
    int m_nRecoveryStart = -1;
    int m_nStageDuration = 0;
    int m_nElapsed = 0;
    int m_nActive = 0;
    int m_nPhaseClock = 0;
    int m_nStageSecond = 0;
    int m_nStageStart = 0;
    int m_nPauseStart = 0;
    int m_nPauseEnd = 0;
    int m_nPaused = 0;
    QVXGXDlgSettings m_layout;
    bool m_bCalibrating = false;
    int m_nCalBoxDevice = -1;
    double m_dCO2Before = 0.0;
    double m_dO2Before = 0.0;
    std::optional<std::chrono::system_clock::time_point> m_readyAt;
    int m_screenState = 0;
    // The protocol loaded at Start, kept for the run.
    std::unique_ptr<QVXExProtocol> m_loadedProtocol;

    QVXGXCtrl* m_graph = nullptr;
    QVXEffortGrid* m_gridBxB = nullptr;
    QVXEffortGrid* m_gridSummary = nullptr;
    QVXGXSettingsPanel* m_panels = nullptr;
    QTimer* m_readyTimer = nullptr;
    bool m_closing = false;
};
