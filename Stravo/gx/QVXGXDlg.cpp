/*
 * Runs the gas-exchange screen, which shows a visit's test as settings panel, graph, breath table,
 * summary and threshold view. FillFromDomain prepares it in a fixed order, since script, layout,
 * calculation server, variables and tables build on one another. The graph views share one graph
 * control: LoadViewLayout puts a view's kept block into it, and SaveViewLayout takes the block
 * back before the view changes. Reports from the workers arrive queued through m_bridge, and the
 * raw data they append to is computed on and copied under SourceDataMutex. Leaving passes through
 * done(), which ends running work and keeps the visit and layout.
 */
#include "QVXGXDlg.h"

#include "QVXEffortGrid.h"
#include "QVXGXSettingsPanel.h"
#include "QVXGXStrings.h"
#include "QVXStravoRegistry.h"

#include "CQVXExCalc.h"
#include "QVXAssert.h"
#include "QVXCalibrationRecord.h"
#include "QVXClock.h"
#include "QVXDataStore.h"
#include "QVXErgometerController.h"
#include "QVXExCalcSession.h"
#include "QVXExProtocol.h"
#include "QVXGXCalTestController.h"
#include "QVXGXCtrl.h"
#include "QVXGXModel.h"
#include "QVXGXScript.h"
#include "QVXGXScriptsCollection.h"
#include "QVXGXTest.h"
#include "QVXPatientFile.h"
#include "QVXPropertyImage.h"
#include "QVXRunningStep.h"
#include "QVXRunningStepButtons.h"
#include "QVXStravoGXTestController.h"
#include "QVXUIHooks.h"
#include "QVXVisit.h"
#include "QVXWaitCursor.h"
#include "QVXWorkstation.h"

#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace
{
// The button bar: slots of 25 units side by side below the view area; a
// button fills its slot but for a narrow gap, so neighbours never touch.
constexpr int BAR_TOP = 165;
constexpr int BAR_HEIGHT = 25;
constexpr int BUTTON_WIDTH = 24;
// The back arrow is drawn small enough to leave its word beside it.
constexpr int BACK_ICON_PIXELS = 30;
// SlotX(0) is 2 and SlotX(5) is 127. The prompt begins at 127 + 2 = 129 and is 72 wide, so it ends
// at 201, exactly where the clock begins.
constexpr int SlotX(int slot)
{
    return 2 + 25 * slot;
}

// Back and End share slot 0, and Start, AutoCal, Start Exercise and Start Rec share slot 1, so
// only one button of each group may be visible at a time.
const QVXControlEntry CONTROLS[] = {
    {QVXGXDlg::IDC_BACK,
     QVXControlKind::BackButton,
     0,
     "Back",
     {SlotX(0), BAR_TOP, BUTTON_WIDTH, BAR_HEIGHT}},
    {QVXGXDlg::IDC_END, QVXControlKind::Button, 0, "End", {SlotX(0), BAR_TOP, BUTTON_WIDTH, BAR_HEIGHT}},
    {QVXGXDlg::IDC_START, QVXControlKind::Button, 0, "Start", {SlotX(1), BAR_TOP, BUTTON_WIDTH, BAR_HEIGHT}},
    {QVXGXDlg::IDC_AUTOCAL,
     QVXControlKind::Button,
     0,
     "AutoCal",
     {SlotX(1), BAR_TOP, BUTTON_WIDTH, BAR_HEIGHT}},
    {QVXGXDlg::IDC_START_EXERCISE,
     QVXControlKind::Button,
     0,
     "Start\nExercise",
     {SlotX(1), BAR_TOP, BUTTON_WIDTH, BAR_HEIGHT}},
    {QVXGXDlg::IDC_START_RECOVERY,
     QVXControlKind::Button,
     0,
     "Start\nRec",
     {SlotX(1), BAR_TOP, BUTTON_WIDTH, BAR_HEIGHT}},
    {QVXGXDlg::IDC_NEXT_STAGE,
     QVXControlKind::Button,
     0,
     "Next\nStage",
     {SlotX(2), BAR_TOP, BUTTON_WIDTH, BAR_HEIGHT}},
    {QVXGXDlg::IDC_EVENT, QVXControlKind::Button, 0, "Event", {SlotX(3), BAR_TOP, BUTTON_WIDTH, BAR_HEIGHT}},
    {QVXGXDlg::IDC_PAUSE, QVXControlKind::Button, 0, "Pause", {SlotX(4), BAR_TOP, BUTTON_WIDTH, BAR_HEIGHT}},
    {QVXGXDlg::IDC_PROMPT, QVXControlKind::RichText, 0, nullptr, {SlotX(5) + 2, BAR_TOP, 72, BAR_HEIGHT}},
    {QVXGXDlg::IDC_CLOCK, QVXControlKind::RichText, 0, nullptr, {201, BAR_TOP, 40, BAR_HEIGHT}},
    {QVXGXDlg::IDC_CONFIG_NAME, QVXControlKind::Label, 0, "Config Name", {201, 178, 53, 12}},
    {QVXGXDlg::IDC_VIEW, QVXControlKind::Button, 0, "View", {243, BAR_TOP, 11, 12}},
};
// Begins at 2 and is 160 high, so it ends at 162, three units above the button bar.
constexpr QRect VIEW_AREA_UNITS(2, 2, 252, 160);

// The layout records of the exercise kinds in the settings store.
int LayoutIndex(int scriptType)
{
    switch (scriptType)
    {
    case QVXGXDlg::SCRIPT_BIKE:
        return QVXStravoRegistry::GXModeBike;
    case QVXGXDlg::SCRIPT_TREADMILL:
        return QVXStravoRegistry::GXModeTreadmill;
    case QVXGXDlg::SCRIPT_OTHER:
        return QVXStravoRegistry::GXModeNone; // the "other" record
    default:
        // Any script type without a layout record of its own ends here. LoadLayoutForScript then
        // falls back to the bike record, while StoreLayoutForScript keeps nothing.
        return -1;
    }
}

// The format may consume no more than the one int passed. A text longer than 159 characters is cut
// off to fit the buffer.
void Report(const char* format, int value)
{
    char message[160];
    std::snprintf(message, sizeof message, format, value);
    ReportAssertFailure(0, __FILE__, __LINE__, message);
}

// The variables of time: elapsed minutes and seconds, both as the test
// counts them and as the graph does, and the time of day.
bool IsTimeVariable(int variableId)
{
    constexpr int ELAPSED_SECONDS = 1195;
    const int timeVariables[] = {QVXGXDlg::VAR_ELAPSED_MINUTES, ELAPSED_SECONDS,
                                 QVXGXVariableId::ElapsedMinutes, QVXGXVariableId::ElapsedSeconds,
                                 QVXGXVariableId::TimeOfDay};
    return std::find(std::begin(timeVariables), std::end(timeVariables), variableId) !=
           std::end(timeVariables);
}

// A kept graph block read into a graph model of its own; false when it is
// not a sound block of the graph.
bool ReadGraphBlockInto(const std::vector<uint8_t>& block, QVXGXModel& model)
{
    // An empty block, which is what a view never laid out has, fails this size check as well, so
    // callers need no test of their own for it.
    if (block.size() != size_t(QVXPropertyImage::Size))
        return false;
    const QByteArray image(reinterpret_cast<const char*>(block.data()), qsizetype(block.size()));
    return QVXPropertyImage::Load(QVXGXCtrl::Table(), model, image) == QVXPropertyImage::Result::Done;
}
} // namespace

QVXGXDlg::QVXGXDlg(const QVXGXScreenContext& context, int mode, QWidget* parent)
    : QVXTouchPage(parent), m_context(context), m_nMode(mode)
{
    m_avgType.SetType(2);
    // Queued, so the handlers run from the screen's event loop; a direct connection would run them
    // on the thread that posted.
    connect(
        &m_bridge, &QVXGXBridge::Status, this, [this](int code, int parameter) { OnStatus(code, parameter); },
        Qt::QueuedConnection);
    connect(&m_bridge, &QVXGXBridge::DeviceEvent, this, &QVXGXDlg::OnDeviceEvent, Qt::QueuedConnection);
}

QVXGXDlg::~QVXGXDlg()
{
    // The workers end before what they fill and report to goes.
    if (m_pGXController != nullptr)
        m_pGXController->SetErgometer(nullptr);
    // The controller was told to let go of the ergometer first, because the ergometer is destroyed
    // after it. The calculation server goes last.
    m_pGXController.reset();
    m_pCalController.reset();
    m_pErgometer.reset();
    ReleaseCalcServer();
}

// The calibration controller counts while m_bCalibrating is set, the test controller otherwise.
// The result is null when that controller does not exist.
QVXTestController* QVXGXDlg::GetTestController()
{
    if (m_bCalibrating)
        return m_pCalController.get();
    return m_pGXController.get();
}

QPushButton* QVXGXDlg::Button(int id) const
{
    return ControlAs<QPushButton>(id);
}

QTextEdit* QVXGXDlg::Prompt() const
{
    return ControlAs<QTextEdit>(IDC_PROMPT);
}

QTextEdit* QVXGXDlg::Clock() const
{
    return ControlAs<QTextEdit>(IDC_CLOCK);
}

QLabel* QVXGXDlg::ConfigName() const
{
    return ControlAs<QLabel>(IDC_CONFIG_NAME);
}

bool QVXGXDlg::IsCountdownRunning() const
{
    return m_readyTimer != nullptr && m_readyTimer->isActive();
}

int QVXGXDlg::ScriptType() const
{
    return m_pGXTest != nullptr ? m_pGXTest->GetScriptType() : SCRIPT_NONE;
}

// False without a script too, so this is not the opposite of an exercise test: SetViewNames and
// ViewGraphMode ask for the three exercise kinds and treat a missing script like a resting one.
bool QVXGXDlg::IsResting() const
{
    const int type = ScriptType();
    return type == SCRIPT_METABOLIC || type == SCRIPT_CANOPY || type == SCRIPT_DIRECT_CONNECT;
}

void QVXGXDlg::CreateControls()
{
    // The controls have to exist before anything below looks them up by id.
    BuildControls(CONTROLS);
    // End and Back never hold the focus: a Space or Enter meant for
    // something else ends no test.
    QVXRunningStepButtons::KeepOffFocus({Button(IDC_END), BackButton()});
    BackButton()->setText("Back");
    BackButton()->setIconSize(QSize(BACK_ICON_PIXELS, BACK_ICON_PIXELS));
    const std::pair<int, void (QVXGXDlg::*)()> handlers[] = {
        {IDC_START, &QVXGXDlg::OnStartTest},
        {IDC_END, &QVXGXDlg::OnEndTest},
        {IDC_AUTOCAL, &QVXGXDlg::OnAutoCal},
        {IDC_START_EXERCISE, &QVXGXDlg::OnStartExercise},
        {IDC_START_RECOVERY, &QVXGXDlg::OnStartRecovery},
        {IDC_NEXT_STAGE, &QVXGXDlg::OnNextStage},
        {IDC_PAUSE, &QVXGXDlg::OnPause},
        {IDC_VIEW, &QVXGXDlg::OnViewButton},
    };
    for (const auto& [id, handler] : handlers)
        connect(Button(id), &QPushButton::clicked, this, handler);
    Button(IDC_PAUSE)->setCheckable(true);

    // Graph, tables and panels all get the same rectangle; LayOutView decides which of them is
    // visible and shrinks the breath table and the graph to share the area during a test.
    const QRect area = Builder().Pixels(VIEW_AREA_UNITS);
    m_graph = new QVXGXCtrl(this);
    m_graph->setObjectName("gxGraph");
    m_graph->setGeometry(area);
    m_gridBxB = new QVXEffortGrid(this);
    m_gridBxB->setObjectName("breathTable");
    m_gridBxB->setGeometry(area);
    m_gridSummary = new QVXEffortGrid(this);
    m_gridSummary->setObjectName("summaryTable");
    m_gridSummary->setGeometry(area);
    m_panels = new QVXGXSettingsPanel(*this, this);
    m_panels->setObjectName("settingsPanels");
    m_panels->setGeometry(area);
    connect(m_gridBxB, &QVXEffortGrid::ComboChanged, this, &QVXGXDlg::OnBxBCellChanged);
    connect(m_gridSummary, &QVXEffortGrid::ComboChanged, this, &QVXGXDlg::OnSummaryCellChanged);
    connect(m_graph, &QVXGXCtrl::AverageChanged, this, &QVXGXDlg::OnAverageChanged);
    connect(m_graph, &QVXGXCtrl::ATChanged, this, &QVXGXDlg::OnATChanged);
    connect(m_graph, &QVXGXCtrl::RCChanged, this, &QVXGXDlg::OnRCChanged);
    connect(m_graph, &QVXGXCtrl::ExclusionChanged, this, &QVXGXDlg::OnExclusionChanged);
    connect(m_graph, &QVXGXCtrl::ExclusionDeleted, this, &QVXGXDlg::OnExclusionDeleted);
    connect(m_graph, &QVXGXCtrl::ExclusionAdded, this, &QVXGXDlg::OnExclusionAdded);
    connect(m_graph, &QVXGXCtrl::ExerciseWindowChanged, this, &QVXGXDlg::OnExerciseWindowChanged);

    QFont bold = ConfigName()->font();
    bold.setBold(true);
    ConfigName()->setFont(bold);
    Clock()->hide();
    // Only prepared here, with one tick a second. IsCountdownRunning goes by whether the timer is
    // active.
    m_readyTimer = new QTimer(this);
    m_readyTimer->setInterval(1000);
    connect(m_readyTimer, &QTimer::timeout, this, &QVXGXDlg::OnTimer);
}

// Gives a test that may still change the script that fits the screen's mode; modes 1 and 4 both
// mean the metabolic script. Mode 0, a stored script or a missing test leaves everything as it is.
void QVXGXDlg::ChooseScriptForMode()
{
    if (!IsTestAllowed() || m_nMode == 0 || m_pGXTest == nullptr)
        return;
    // A stored test keeps the script it ran with.
    if (m_context.visit != nullptr &&
        !m_context.visit->MayChangeGXTestSetting(QVXVisit::GXTestSetting::Script))
        return;
    std::string name;
    int type = SCRIPT_NONE;
    switch (m_nMode)
    {
    case 1:
    case 4:
        name = "Metabolic";
        type = SCRIPT_METABOLIC;
        break;
    case 2:
        name = "Canopy/Face Tent";
        type = SCRIPT_CANOPY;
        break;
    case 3:
        name = "Ventilator-Direct Connect";
        type = SCRIPT_DIRECT_CONNECT;
        break;
    default:
        Report(QVXGXLoadString(IDS_GX_INVALID_NKT_CONFIG).c_str(), m_nMode);
        break;
    }
    QVXGXScriptsCollection scripts;
    // The result is not needed: with no scripts loaded nothing is chosen below and the test keeps
    // its script.
    if (m_pDataStore != nullptr)
        m_pDataStore->Load(&scripts);
    const QVXGXScript* chosen = nullptr;
    // An available script with the exact name wins. Only when there is none does the second loop
    // take the first available script of the right type, which finds a script the site has
    // renamed.
    for (int index = 0; index < scripts.GetCount() && chosen == nullptr; ++index)
    {
        const QVXGXScript* script = scripts.GetItemAs(index);
        if (script->IsAvailable() && script->GetName() == name)
            chosen = script;
    }
    for (int index = 0; index < scripts.GetCount() && chosen == nullptr; ++index)
    {
        const QVXGXScript* script = scripts.GetItemAs(index);
        if (script->IsAvailable() && script->GetScriptType() == type)
            chosen = script;
    }
    if (chosen == nullptr)
        return;
    // The type follows the mode even when the script was found by its name; only the name comes
    // from the script itself.
    m_pGXTest->SetScriptType(type);
    m_pGXTest->SetScriptName(chosen->GetName());
}

// A failed load leaves the collection empty, not half filled. FindVariable then finds nothing, so
// the default plots are left out.
void QVXGXDlg::LoadVariables()
{
    m_variables.Clear();
    m_variables.SetTestType(PF_TEST_TYPE_GX);
    if (m_pDataStore != nullptr && m_pDataStore->Load(&m_variables, 0) != DS_LOAD_SUCCESS)
        m_variables.Clear();
}

void QVXGXDlg::CreateCalcServer()
{
    // Created as an object, with the program's own patient file attached:
    // server, graph and screen work on one file.
    m_session = std::make_unique<QVXExCalcSession>();
    m_session->Role.SetRight(QVXRole::ViewPatient, true);
    m_calc = std::make_shared<CQVXExCalc>(*m_session);
    // Without settings the server keeps the units it was created with.
    if (const QVXStravoRegistry* settings = m_context.settings)
        m_calc->SetUnits(int16_t(settings->SIUnit), int16_t(settings->HeightUnit),
                         int16_t(settings->WeightUnit), int16_t(settings->nLimitCalculations),
                         int16_t(settings->SpeedUnit), int16_t(settings->TemperatureUnit),
                         int16_t(settings->PressureUnit));
    // Remembered because ReleaseCalcServer may detach only a file that was really attached.
    if (m_context.patientFile != nullptr && m_calc->AttachExistingPatientFile(m_context.patientFile) == S_OK)
        m_calcAttached = true;
    m_registration = QVXGXServerRegistry::Registration(m_calc.get());
}

// Undoes CreateCalcServer from the outside in: the graph lets go, the registration is revoked, the
// patient file is detached, and only then do the server and the session it was built on go. Both
// done() and the destructor call this; the null check makes the second call do nothing.
void QVXGXDlg::ReleaseCalcServer()
{
    if (m_calc == nullptr)
        return;
    if (m_graph != nullptr)
        m_graph->DetachCalcObject();
    m_registration.Revoke();
    if (m_calcAttached)
        m_calc->DetachExistingPatientFile();
    m_calcAttached = false;
    m_calc.reset();
    m_session.reset();
}

void QVXGXDlg::FillFromDomain()
{
    QVXWaitCursor wait;
    m_pPatient = m_context.patient;
    m_pGXTest = m_context.visit != nullptr ? &m_context.visit->GetGXTest() : nullptr;
    m_pDataStore = m_context.dataStore;
    // Comes before the panels, the layout and the view names because all three depend on the
    // script type, which may change here.
    ChooseScriptForMode();
    m_panels->Fill();
    LoadLayoutForScript();
    SetViewNames();
    CreateCalcServer();
    LoadVariables();
    // The summary's drop-down lists number the variables first and the headings after them; this
    // count is the border that SaveViewLayout uses to tell them apart.
    m_variableCount = m_variables.GetCount();
    if (m_pDataStore != nullptr && m_context.workstation != nullptr)
    {
        // std::tm counts years from 1900 and months from 0, hence the additions below: January is
        // 0 there and becomes 1.
        const std::tm now = QVXGetWallClock().LocalNow();
        m_pDataStore->LoadCalRecs(m_context.workstation->GetKey(), QVXOleDateTime(2000, 1, 1, 0, 0, 0),
                                  QVXOleDateTime(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour,
                                                 now.tm_min, now.tm_sec),
                                  m_arrCalRecords);
    }
    m_pExclusions = m_pGXTest != nullptr ? &m_pGXTest->GetExclusions() : nullptr;
    SetupBreathTable();
    SetupSummaryTable();
    // Needs the calculation server created above. The layout block is loaded afterwards, once the
    // graph has its data source.
    AttachGraph();
    // The graph holds the graph view's layout until the first view shows.
    m_avgType = KeptAveraging(m_layout);
    // m_avgType was read from the layout just before, because loading a view pushes the screen's
    // averaging into the graph.
    LoadViewLayout(VIEW_GRAPH);
    ReloadDerivedData();
    // The first view once the screen has opened, and what a new test here
    // lacks of the site's set-up.
    QMetaObject::invokeMethod(this, &QVXGXDlg::OnViewButton, Qt::QueuedConnection);
    if (IsTestAllowed() && m_context.visit != nullptr && !m_context.visit->HasExerciseTestFlag())
        QMetaObject::invokeMethod(
            this, [this] { ReportMissingSetUp(); }, Qt::QueuedConnection);
    const bool stored = m_context.visit != nullptr && m_context.visit->HasExerciseTestFlag();
    // A visit with a stored exercise test opens as ended, any other waits for calibration. The
    // call takes the same handler as the workers' reports, so the screen reaches its first state
    // the same way as later ones.
    OnStatus(stored ? STATE_ENDED : STATE_AWAITING_CALIBRATION, 0);
}

// Returns true when something was missing and the operator has been told, so a caller can stop
// there.
bool QVXGXDlg::ReportMissingSetUp()
{
    const std::string missing = m_panels != nullptr ? m_panels->Kinora()->MissingSetUp() : std::string();
    if (missing.empty())
        return false;
    QVXMessageBox(missing, QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
    return true;
}

void QVXGXDlg::LoadLayoutForScript()
{
    QVXStravoRegistry* settings = m_context.settings;
    const int type = ScriptType();
    if (type == SCRIPT_NONE)
    {
        // A site without a script for this cart is told so at the opening;
        // the screen keeps the layout it has.
        if (m_panels == nullptr || m_panels->Kinora()->MissingSetUp().empty())
            ReportAssertFailure(0, __FILE__, __LINE__, QVXGXLoadString(IDS_GX_NO_SCRIPT).c_str());
        return;
    }
    // A type without a record is reported and then shown with the bike layout, so the screen still
    // has something to work with.
    int index = LayoutIndex(type);
    if (index < 0)
    {
        Report(QVXGXLoadString(IDS_GX_INVALID_SCRIPT).c_str(), type);
        index = QVXStravoRegistry::GXModeBike;
    }
    if (settings != nullptr)
    {
        // This is a copy: changes to the views reach the settings only through
        // StoreLayoutForScript. Setting m_graphView to -1 records that the graph does not yet show
        // a view of the new layout.
        m_layout = settings->GXDlgModes[size_t(index)];
        m_graphView = -1;
    }
}

// Copies the screen's layout into the record of its script type, in the settings object only.
// Unlike loading, it does not fall back to the bike record, which would overwrite the bike's
// layout with that of another script.
void QVXGXDlg::StoreLayoutForScript()
{
    QVXStravoRegistry* settings = m_context.settings;
    const int type = ScriptType();
    // A screen that never had a script has no layout of its own to keep.
    if (type == SCRIPT_NONE)
        return;
    const int index = LayoutIndex(type);
    if (index < 0)
    {
        Report(QVXGXLoadString(IDS_GX_INVALID_SCRIPT).c_str(), type);
        return;
    }
    if (settings == nullptr)
        return;
    // Blocks of views not shown since another record was loaded keep that
    // record's averaging.
    ApplyAveragingToLayout(m_layout, m_avgType);
    settings->GXDlgModes[size_t(index)] = m_layout;
}

void QVXGXDlg::SetViewNames()
{
    m_strViewNames[0] = QVXGXLoadString(IDS_GX_SETTINGS);
    const char* kind = "Resting";
    switch (ScriptType())
    {
    case SCRIPT_BIKE:
        kind = "Bike";
        break;
    case SCRIPT_TREADMILL:
        kind = "Treadmill";
        break;
    case SCRIPT_OTHER:
        kind = "Other";
        break;
    default:
        break;
    }
    const std::string prefix = std::string(kind) + " ";
    // Any type but the three exercise kinds counts as resting: a treadmill test gets "Treadmill
    // AT", a canopy test "Resting Exclusion".
    const bool resting =
        !(ScriptType() == SCRIPT_BIKE || ScriptType() == SCRIPT_TREADMILL || ScriptType() == SCRIPT_OTHER);
    m_strViewNames[1] = prefix + "Graph";
    m_strViewNames[2] = prefix + (resting ? "Exclusion" : "AT");
    m_strViewNames[3] = prefix + "Summary";
    m_strViewNames[4] = prefix + "Time Down";
}

// The server is attached before OnVisitChange, so that the graph has a source when it is told that
// the visit has changed.
void QVXGXDlg::AttachGraph()
{
    m_graph->SetEnableZoom(false);
    m_graph->AttachCalcObject(m_calc.get());
    m_graph->OnVisitChange();
}

// Puts a kept block into the graph. An empty block, one of the wrong size or one the graph refuses
// leads to a reset graph with the default plots; LoadViewLayout passes an empty block on purpose
// to get this result.
void QVXGXDlg::ApplyGraphLayout(const std::vector<uint8_t>& block)
{
    QByteArray image;
    if (block.size() == size_t(GRAPH_BLOCK_BYTES))
        image = QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size()));
    if (image.isEmpty() || !m_graph->ExchangeProperties(image, false))
    {
        m_graph->ResetState();
        ApplyDefaultGraphVariables();
    }
}

void QVXGXDlg::LoadViewLayout(int view)
{
    const std::vector<uint8_t>* block = ViewGraphBlock(view);
    if (block == nullptr)
        return;
    m_graphView = view;
    // The view's mode before its block: a time mode left from the view
    // before would turn the block's X variable into time.
    m_graph->SetMode(ViewGraphMode(view));
    // Earlier builds kept one view's picture as every view's: a block whose
    // X its view does not take is drawn as one never laid out.
    QVXGXModel kept;
    // A block that cannot be read counts as taken, because ApplyGraphLayout turns it away by
    // itself. Only a readable block with the wrong X variable is swapped for an empty one: a
    // threshold block with elapsed minutes along X, for instance, is refused in mode 1.
    const bool taken = !ReadGraphBlockInto(*block, kept) || ViewTakesX(view, kept.props.axes[GX_X].variable);
    ApplyGraphLayout(taken ? *block : std::vector<uint8_t>());
    // After the block, because each block carries an averaging of its own and the screen's current
    // one has to prevail.
    ApplyAveragingToGraph();
}

bool QVXGXDlg::ViewTakesX(int view, int variableId) const
{
    switch (ViewGraphMode(view))
    {
    // Editing times, and the running strip, need time along X.
    case 3:
    case 4:
    case 5:
    case 7:
        return IsTimeVariable(variableId);
    // The threshold is read off the V-slope, never off time.
    case 1:
        return !IsTimeVariable(variableId);
    default:
        return true;
    }
}

// Points into m_layout, so a caller can read or replace the block in place. The views without a
// graph give null, on which LoadViewLayout does nothing.
std::vector<uint8_t>* QVXGXDlg::ViewGraphBlock(int view)
{
    switch (view)
    {
    case VIEW_GRAPH:
        return &m_layout.Graph1Props;
    case VIEW_AT:
        return &m_layout.Graph2Props;
    case VIEW_RUNNING:
        return &m_layout.RTGraphProps;
    default:
        return nullptr;
    }
}

// ViewTakesX decides by these numbers: the exercise graph (3) and the resting exclusion view (4)
// need time along X, the threshold view (1) refuses it, and the resting graph (0) takes any
// variable.
short QVXGXDlg::ViewGraphMode(int view) const
{
    const bool exercise =
        ScriptType() == SCRIPT_BIKE || ScriptType() == SCRIPT_TREADMILL || ScriptType() == SCRIPT_OTHER;
    switch (view)
    {
    case VIEW_GRAPH:
        return exercise ? 3 : 0;
    case VIEW_AT:
        return exercise ? 1 : 4;
    default:
        return 7;
    }
}

void QVXGXDlg::ApplyAveragingToGraph()
{
    // With nothing to change the graph is left alone, which spares it three setter calls.
    if (m_graph->GetAverageType() == m_avgType.GetType() && m_graph->GetAverageX() == m_avgType.GetX() &&
        m_graph->GetAverageY() == m_avgType.GetY())
        return;
    // The screen computes with this averaging already: the graph's events
    // are its own echo.
    const int busy = m_bAvgChangeBusy;
    // The former value is put back at the end instead of 0, so a call made during another
    // averaging change does not lift that change's guard too early.
    m_bAvgChangeBusy = 1;
    m_graph->SetAverageType(m_avgType.GetType());
    m_graph->SetAverageX(short(m_avgType.GetX()));
    m_graph->SetAverageY(short(m_avgType.GetY()));
    m_bAvgChangeBusy = busy;
}

// Rewrites the averaging inside all three graph blocks of a layout, so that views not opened since
// the change do not bring back an old one. Each block is read into a model, changed in three
// fields and saved again.
void QVXGXDlg::ApplyAveragingToLayout(QVXGXDlgSettings& layout, const QVXAvgType& averaging)
{
    for (std::vector<uint8_t>* block : {&layout.Graph1Props, &layout.Graph2Props, &layout.RTGraphProps})
    {
        // A block never kept stays empty: its view takes the averaging as
        // it loads.
        QVXGXModel kept;
        if (!ReadGraphBlockInto(*block, kept))
            continue;
        kept.props.AverageType = averaging.GetType();
        kept.props.AverageX = short(averaging.GetX());
        kept.props.AverageY = short(averaging.GetY());
        QByteArray image(GRAPH_BLOCK_BYTES, '\0');
        // The block is replaced only after a successful save; otherwise it keeps its former bytes.
        if (QVXPropertyImage::Save(QVXGXCtrl::Table(), kept, image) == QVXPropertyImage::Result::Done)
            block->assign(image.begin(), image.end());
    }
}

// Takes the averaging from the first readable block, asking the graph view first, then the running
// view and the threshold view last. If none can be read, the defaults of a new model are used.
QVXAvgType QVXGXDlg::KeptAveraging(const QVXGXDlgSettings& layout)
{
    QVXGXModel kept;
    for (const std::vector<uint8_t>* block : {&layout.Graph1Props, &layout.RTGraphProps, &layout.Graph2Props})
        if (ReadGraphBlockInto(*block, kept))
            break;
    QVXAvgType averaging;
    averaging.SetType(kept.props.AverageType);
    averaging.SetX(kept.props.AverageX);
    averaging.SetY(kept.props.AverageY);
    return averaging;
}

// For an exercise test's threshold view the V-slope layout is tried first. When the site lacks one
// of its variables, the method goes on to the plots over time.
void QVXGXDlg::ApplyDefaultGraphVariables()
{
    if (m_graphView == VIEW_AT && !IsResting() && ApplyDefaultThresholdGraph())
        return;
    // A graph never laid out plots what a technician watches over time:
    // the two uptakes, the heart rate and the exchange ratio, each in a
    // colour of its own; a variable the site does not define is left out.
    struct Plot
    {
        void (QVXGXCtrl::*setVariable)(int);
        void (QVXGXCtrl::*setColor)(uint);
        int variableId;
        QVXColorRef color;
    };
    // Each row joins the setters of one curve with its variable and colour, so the loop below
    // needs no case for each curve. A row left out leaves its curve unset and does not move the
    // others up.
    static constexpr Plot PLOTS[] = {
        {&QVXGXCtrl::SetY1Variable, &QVXGXCtrl::SetY1Color, 3058, QVXRGB(200, 0, 0)},
        {&QVXGXCtrl::SetY2Variable, &QVXGXCtrl::SetY2Color, 3057, QVXRGB(0, 0, 200)},
        {&QVXGXCtrl::SetY3Variable, &QVXGXCtrl::SetY3Color, 3068, QVXRGB(0, 140, 0)},
        {&QVXGXCtrl::SetY4Variable, &QVXGXCtrl::SetY4Color, 1060, QVXRGB(160, 0, 160)}};
    for (const Plot& plot : PLOTS)
    {
        if (m_variables.FindVariable(plot.variableId) < 0)
            continue;
        (m_graph->*plot.setVariable)(plot.variableId);
        (m_graph->*plot.setColor)(plot.color);
    }
}

bool QVXGXDlg::ApplyDefaultThresholdGraph()
{
    // The threshold by the V-slope: VCO2 over VO2 of the breaths before
    // the recovery, both from 0 on one scale in a square plot, a line of
    // slope 1 under the breaths from the start of work to the threshold,
    // and the threshold's marker, which the technician drags to where the
    // breaths leave that line (or places from the menu when none was found).
    constexpr int VCO2_ML = 3057;
    constexpr int VO2_ML = 3058;
    constexpr short FIT_FIXED_SLOPE_1 = 6;
    constexpr short FIT_WORK_START_TO_AT = 3;
    constexpr short X_TO_RECOVERY_START = 2;
    // Both variables are checked before the graph is touched, so a false result leaves it
    // unchanged for the caller's other default.
    if (m_variables.FindVariable(VO2_ML) < 0 || m_variables.FindVariable(VCO2_ML) < 0)
        return false;
    // The marker editing mode first: the time modes hold the X axis at time.
    m_graph->SetMode(1);
    m_graph->SetXVariable(VO2_ML);
    m_graph->SetXColor(QVXRGB(200, 0, 0));
    m_graph->SetXMaxType(X_TO_RECOVERY_START);
    m_graph->SetY1Variable(VCO2_ML);
    m_graph->SetY1Color(QVXRGB(0, 0, 200));
    m_graph->SetY1CurveFitWindow(FIT_WORK_START_TO_AT);
    m_graph->SetY1CurveFit(FIT_FIXED_SLOPE_1);
    m_graph->SetXMarkAT(true);
    // Both thresholds are placed here, so both are shown.
    m_graph->SetXMarkRC(true);
    // With equal scales on both axes the line of slope 1 runs at 45 degrees, which makes the point
    // where the breaths leave it easy to see.
    m_graph->SetMaintainAxisAspectRatio(true);
    return true;
}

// Reads the graph's current properties as a block of GRAPH_BLOCK_BYTES; a shorter image is filled
// up with zeros. On failure the result is empty, which the loading code treats as a view never
// laid out.
std::vector<uint8_t> QVXGXDlg::ReadGraphBlock() const
{
    QByteArray image(GRAPH_BLOCK_BYTES, '\0');
    if (!m_graph->ExchangeProperties(image, true))
        return {};
    std::vector<uint8_t> block(size_t(GRAPH_BLOCK_BYTES), 0);
    std::copy_n(reinterpret_cast<const uint8_t*>(image.constData()),
                std::min<size_t>(block.size(), size_t(image.size())), block.begin());
    return block;
}

bool QVXGXDlg::ComputeDerivedData()
{
    if (m_pPatient == nullptr || m_context.visit == nullptr || m_pGXTest == nullptr)
        return false;
    // The worker appends to the raw data while a test runs.
    std::unique_lock<std::mutex> lock;
    // Without a test controller no worker is appending, and the lock stays empty. Otherwise it is
    // held until the method returns, because Initialize gets pointers to the raw data and Compute
    // has to run before the worker may append again.
    if (std::mutex* appending = SourceDataMutex())
        lock = std::unique_lock<std::mutex>(*appending);
    m_derived.Initialize(&m_pGXTest->GetRawData(), &m_pGXTest->GetManuallyEnteredData(), m_pPatient,
                         m_context.visit);
    m_derived.Compute(m_avgType, true);
    return true;
}

// The derived data comes first, since both tables are refilled from it. Without a patient, visit
// or test the tables keep what they show.
void QVXGXDlg::ReloadDerivedData()
{
    if (!ComputeDerivedData())
        return;
    m_nBreathCount = m_derived.GetBreathCount();
    RefillBreathTable();
    RefreshSummaryTable();
}

// Applied settings may have brought another script, so the layout, the names, the tables, the
// graph's source and the data are all renewed, the layout first. The flag makes the next press of
// View load the layout once more.
void QVXGXDlg::OnSettingsApplied()
{
    m_bLayoutChanged = true;
    LoadLayoutForScript();
    SetViewNames();
    SetupBreathTable();
    SetupSummaryTable();
    AttachGraph();
    ReloadDerivedData();
}

void QVXGXDlg::OnViewButton()
{
    // Has to come before m_nView changes, because SaveViewLayout goes by it to decide what to read
    // and where to keep it.
    SaveViewLayout();
    if (m_bLayoutChanged)
    {
        LoadLayoutForScript();
        SetViewNames();
        m_bLayoutChanged = false;
    }
    // A data change is only noted in the flag and worked off here, so several changes in one view
    // cost a single computation.
    if (m_bDataChanged)
    {
        ReloadDerivedData();
        m_graph->OnVisitChange();
        m_bDataChanged = false;
    }
    // During a test the button stays on the running view. The first press after the test leads to
    // the graph; after that each press goes one view further, and from the threshold view, or from
    // a negative view number, back to the settings.
    if (m_bRunning)
        m_nView = VIEW_RUNNING;
    else if (m_nView == VIEW_RUNNING)
        m_nView = VIEW_GRAPH;
    else
        m_nView = m_nView >= VIEW_AT || m_nView < 0 ? VIEW_SETTINGS : m_nView + 1;
    LayOutView();
}

void QVXGXDlg::LayOutView()
{
    const QRect area = Builder().Pixels(VIEW_AREA_UNITS);
    if (m_nView == VIEW_RUNNING)
    {
        m_panels->hide();
        m_gridSummary->hide();
        // The breath table gets a strip 65 units high and the graph the rest below a gap of 5. At
        // a scale of 2 that makes 130 and 10 pixels.
        const int stripHeight = int(65 * Scale());
        m_gridBxB->setGeometry(area.left(), area.top(), area.width(), stripHeight);
        m_gridBxB->show();
        LoadViewLayout(VIEW_RUNNING);
        const int graphTop = area.top() + stripHeight + int(5 * Scale());
        m_graph->setGeometry(area.left(), graphTop, area.width(), area.bottom() - graphTop);
        m_graph->show();
        return;
    }
    m_panels->hide();
    m_graph->hide();
    m_gridBxB->hide();
    m_gridSummary->hide();
    // Translates a view number into an index of m_strViewNames, whose order differs: view 2 takes
    // name 4, "Time Down", and view 4 takes name 2, "AT" or "Exclusion".
    const int nameIndex[] = {0, 1, 4, 3, 2};
    if (m_nView >= 0 && m_nView <= VIEW_AT)
        ConfigName()->setText(QString::fromStdString(m_strViewNames[size_t(nameIndex[m_nView])]));
    QWidget* content = nullptr;
    switch (m_nView)
    {
    case VIEW_SETTINGS:
        content = m_panels;
        break;
    case VIEW_GRAPH:
        // The block is loaded on each showing because the threshold and running views use the same
        // graph control and leave their own layout in it.
        LoadViewLayout(VIEW_GRAPH);
        content = m_graph;
        break;
    case VIEW_BREATHS:
        content = m_gridBxB;
        break;
    case VIEW_SUMMARY:
        content = m_gridSummary;
        break;
    case VIEW_AT:
        LoadViewLayout(VIEW_AT);
        content = m_graph;
        break;
    default:
        return;
    }
    // Everything was hidden above, so exactly one widget shows. The geometry is set again because
    // the running view may have shrunk the graph or the breath table.
    content->setGeometry(area);
    content->show();
}

// Reads the view being left into m_layout. The settings view has nothing to keep here.
void QVXGXDlg::SaveViewLayout()
{
    switch (m_nView)
    {
    case VIEW_GRAPH:
        m_layout.Graph1Props = ReadGraphBlock();
        break;
    case VIEW_AT:
        m_layout.Graph2Props = ReadGraphBlock();
        break;
    case VIEW_RUNNING:
    case VIEW_BREATHS:
        if (m_nView == VIEW_RUNNING)
            m_layout.RTGraphProps = ReadGraphBlock();
        // Columns count from 1 and the arrays from 0, so column 1 is kept at index 0. A column
        // without a variable is kept as -1.
        for (int column = 1; column <= QVXGXDlgSettings::BxBColumnCount; ++column)
        {
            const int selection = BxBVariableSelection(column);
            m_layout.nBxBColVarID[size_t(column - 1)] =
                selection >= 1 ? VariableIdAtSelection(selection) : -1;
            m_layout.nBxBColWidth[size_t(column - 1)] = int(m_gridBxB->Sheet().GetColWidth(column));
        }
        break;
    case VIEW_SUMMARY:
        // Row 1 holds the column choices that are read below, so the variables begin at row 2,
        // which is kept at index 0.
        for (int row = 2; row <= QVXGXDlgSettings::SummaryRowCount + 1; ++row)
        {
            const int selection = m_gridSummary->GetDropDownSelection(1, row);
            int entry = 0;
            // Selections above the number of variables are headings: with 40 variables, selection
            // 43 is heading 3 and is kept as its heading code. A row with nothing selected is kept
            // as 0.
            if (selection > m_variableCount)
                entry = QVXGXDlgSettings::SummaryHeadingCode(selection - m_variableCount);
            else if (selection >= 1)
                entry = VariableIdAtSelection(selection);
            m_layout.nSummaryRowVarID[size_t(row - 2)] = entry;
        }
        for (int column = 1; column <= QVXGXDlgSettings::SummaryColumnCount; ++column)
            m_layout.nSummaryColWidth[size_t(column - 1)] = int(m_gridSummary->Sheet().GetColWidth(column));
        // The data type choices begin in column 2, which is kept at index 0. A missing selection
        // is raised to 0.
        for (int column = 2; column <= QVXGXDlgSettings::SummaryColumnCount; ++column)
            m_layout.nSummaryColDataTypeID[size_t(column - 2)] =
                std::max(0, m_gridSummary->GetDropDownSelection(column, 1));
        break;
    default:
        break;
    }
}

// Null when there is no test controller and so no worker that appends; callers then go on without
// a lock.
std::mutex* QVXGXDlg::SourceDataMutex() const
{
    return m_pGXController != nullptr ? &m_pGXController->SourceDataMutex() : nullptr;
}

// Stores the patient and visit in one of three ways: directly when no worker can be appending,
// under the worker's lock when the context offers no way to store a copy, and otherwise from a
// copy while the worker goes on.
void QVXGXDlg::StoreVisitNow()
{
    if (!m_context.storePatientAndVisit)
        return;
    std::mutex* appending = SourceDataMutex();
    if (appending == nullptr)
    {
        m_context.storePatientAndVisit();
        return;
    }
    if (!m_context.storePatientAndVisitCopy || m_context.visit == nullptr)
    {
        // Here the lock is held for the whole store, so a worker that wants to append has to wait
        // for the database.
        std::lock_guard<std::mutex> lock(*appending);
        m_context.storePatientAndVisit();
        return;
    }
    // The worker appends to the raw data while the database is written: the
    // store writes a copy taken under the worker's lock, so that the worker
    // never waits on the database.
    std::optional<QVXVisit> copy;
    {
        std::lock_guard<std::mutex> lock(*appending);
        copy.emplace(*m_context.visit);
    }
    // A failed store leaves the live visit untouched, with its modified marks, so a later store
    // can try again.
    if (!m_context.storePatientAndVisitCopy(*copy))
        return;
    // The visit takes what the store set on the copy; the breaths appended
    // meanwhile stay, still to be stored.
    std::lock_guard<std::mutex> lock(*appending);
    QVXVisit& visit = *m_context.visit;
    // The live raw data is moved aside before the visit is overwritten with the copy, since the
    // assignment would otherwise lose the breaths added during the store. It is moved back below.
    QVXGXSourceData appended = std::move(visit.GetGXTest().GetRawData());
    const QVXGXSourceData& stored = copy->GetGXTest().GetRawData();
    // If the copy was stored with 500 trace points and the live data now has 512, the data is
    // marked as modified and the 12 new points remain to be stored.
    const bool unstored = stored.IsModified() || appended.GetTracePointCount() != stored.GetTracePointCount();
    visit = *copy;
    QVXGXSourceData& rawData = visit.GetGXTest().GetRawData();
    rawData = std::move(appended);
    rawData.SetModified(unstored);
}

// Asks only one question: a running test goes before a calibration. With neither going on, MayEnd
// is called with false.
bool QVXGXDlg::MayLeave() const
{
    if (m_bRunning)
        return QVXRunningStep::MayEnd(true, QVXGXLoadString(IDS_GX_END_TEST_AND_LEAVE));
    return QVXRunningStep::MayEnd(m_bCalibrating, QVXGXLoadString(IDS_GX_STOP_CALIBRATION_AND_LEAVE));
}

// Asks before any closing that comes in through reject(). OnBack has asked already and calls the
// base class directly, so the operator is not asked twice.
void QVXGXDlg::reject()
{
    if (MayLeave())
        QVXTouchPage::reject();
}

void QVXGXDlg::OnBack()
{
    if (!MayLeave())
        return;
    // A countdown still ticking is stopped, so that it does not act on a screen that is being
    // left.
    if (m_readyTimer->isActive())
    {
        m_readyAt.reset();
        m_readyTimer->stop();
    }
    // The test ends while the controller still has its ergometer; only then is the ergometer taken
    // from the controller and destroyed.
    if (m_bRunning)
        OnEndTest();
    if (m_pGXController != nullptr)
        m_pGXController->SetErgometer(nullptr);
    m_pErgometer.reset();
    QVXTouchPage::reject();
}

void QVXGXDlg::done(int result)
{
    // The flag is set before the clean-up, so a second call to done() made while it runs does not
    // repeat it.
    if (!m_closing)
    {
        m_closing = true;
        // Leaving the screen ends whatever runs on it.
        if (m_bCalibrating)
            EndCalibration();
        if (m_bRunning)
            OnEndTest();
        if (m_readyTimer != nullptr)
            m_readyTimer->stop();
        // Comes after the test has ended, so that what the ending wrote to the test is stored as
        // well.
        if (m_pGXTest != nullptr && m_pGXTest->IsModified())
            StoreVisitNow();
        ReleaseCalcServer();
        // The current view is read into m_layout first, because StoreLayoutForScript copies
        // m_layout into the settings.
        SaveViewLayout();
        StoreLayoutForScript();
    }
    QVXTouchPage::done(result);
}
