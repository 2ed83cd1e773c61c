/*
 * Guides a strap thoracic-gas-volume effort from quiet breathing to the closed shutter and shows
 * the volumes of three models side by side in the grid. FillFromDomain prepares the grid and the
 * efforts, then creates, parameterises and starts the controller, whose worker records the trace.
 * On each status value ShowStrapSignal reads that trace under the worker's lock and refreshes the
 * lamps and the signal box, while OnOwnStatus turns statuses into prompts. OnEffortComplete
 * calculates and files the effort from a copy of the trace. RefreshEffortCell marks models without
 * candidates, and a double click recalculates an effort and opens the strap window on it.
 */
#include "QVXStrapTGVDlg.h"

#include "QVXEffortGrid.h"
#include "QVXPFStrings.h"
#include "QVXStrapWindowDlg.h"

#include "QVXFormat.h"
#include "QVXResComboBox.h"
#include "QVXRunningStep.h"
#include "QVXStrapCtrl.h"
#include "QVXStrapTGVEffortsCollection.h"
#include "QVXStrapTGVTestController.h"
#include "QVXUIHooks.h"
#include "QVXVisit.h"

#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

#include <algorithm>
#include <iterator>
#include <strings.h>

namespace
{
const QVXControlEntry CONTROLS[] = {
    {QVXStrapTGVDlg::IDC_BACK, QVXControlKind::BackButton, 0, "Back", {2, 165, 30, 25}},
    {QVXStrapTGVDlg::IDC_START, QVXControlKind::Button, 0, "Start", {37, 165, 30, 25}},
    {QVXStrapTGVDlg::IDC_STAGES, QVXControlKind::ComboBox, 0, nullptr, {211, 177, 43, 12}},
    {QVXStrapTGVDlg::IDC_STATUS, QVXControlKind::RichText, 0, nullptr, {108, 164, 146, 11}},
    {QVXStrapTGVDlg::IDC_RATE, QVXControlKind::RichText, 0, nullptr, {135, 176, 29, 15}},
    {QVXStrapTGVDlg::IDC_STRAP_SIGNAL, QVXControlKind::RichText, 0, nullptr, {102, 176, 29, 15}},
    {QVXStrapTGVDlg::IDC_AB_LAMP, QVXControlKind::Label, 0, "Ab", {73, 165, 27, 7}},
    {QVXStrapTGVDlg::IDC_CHEST_LAMP, QVXControlKind::Label, 0, "Chest", {73, 174, 24, 6}},
    {QVXStrapTGVDlg::IDC_VERT_LAMP, QVXControlKind::Label, 0, "Vert", {73, 183, 24, 7}},
};
// LAMP_CHANNELS and SignalDisplay::lampsLit go by this same order of abdominal, chest, vertical,
// so a change here has to be made there too.
constexpr int LAMPS[] = {QVXStrapTGVDlg::IDC_AB_LAMP, QVXStrapTGVDlg::IDC_CHEST_LAMP,
                         QVXStrapTGVDlg::IDC_VERT_LAMP};
// The strap each lamp watches, in the order of LAMPS.
constexpr CHANNEL_ID LAMP_CHANNELS[] = {CHAN_AbStrapV, CHAN_ChestStrapV, CHAN_VertLStrapV};
constexpr QVXColorRef LAMP_LIT = QVXRGB(0, 200, 0);
constexpr QVXColorRef LAMP_DARK = QVXRGB(255, 0, 0);

using Controller = QVXStrapTestController;
constexpr int SUBSTATE_BEGINS = QVXTestController::PARAM_BEGINS;
constexpr int SUBSTATE_UNDER_WAY = QVXTestController::PARAM_UNDER_WAY;
constexpr int SUBSTATE_ENDING = QVXTestController::PARAM_ENDING;
constexpr int SUBSTATE_PROMPT = QVXTestController::PARAM_PROMPT;

// The largest strap measure the box shows, and its scale.
constexpr double SIGNAL_CEILING = 100.0;
constexpr double SIGNAL_SCALE = 1000.0;
// Compared after scaling: STRAP_SIGNAL_THRESHOLD, 0.01, times SIGNAL_SCALE is this 10, so the box
// turns red when at least one lamp goes dark. The two limits have to change together.
constexpr double WEAK_SIGNAL_SHOWN = 10.0;
// The breath-marker entries the signal range needs.
constexpr size_t SIGNAL_VALLEYS_NEEDED = 3;
constexpr size_t SIGNAL_PEAKS_NEEDED = 2;

// The model errors of a strap TGV effort, by code.
const char* ModelErrorText(char code)
{
    switch (code)
    {
    case '0':
        return "Final Breath - Discarded.";
    case '1':
        return "Amplitude Reduction Error - Tighten Straps.";
    case '2':
        return "Final Breath - Low Correlation.";
    case '3':
        return "Tidal Breaths < 6.";
    case '4':
        return "Errors On All Models.";
    default:
        return "?";
    }
}

// Names the grid lists as the screen's three volumes.
const std::pair<const char*, const char*> LISTED_VOLUMES[] = {
    {"TGV", "TGV1"}, {"RV", "TGV2"}, {"TLC", "TGV3"}};
// The variables that hold the gas volumes of the three models, in the
// models' order.
constexpr int MODEL_VOLUME_VARIABLES[] = {89, 100, 101};
// What a model's cell shows when its ranking found no candidate.
const char* const NO_CANDIDATES = "none";
// A model's candidate count before any ranking.
constexpr int NOT_RANKED = -1;

// Variable 89 gives model 0, 100 gives 1 and 101 gives 2; the result indexes GetFitResults and
// StoredRanking::counts. Other variables give -1.
int ModelOfVariable(int variableId)
{
    for (int model = 0; model < int(std::size(MODEL_VOLUME_VARIABLES)); ++model)
        if (MODEL_VOLUME_VARIABLES[model] == variableId)
            return model;
    return -1;
}
} // namespace

QVXStrapTGVDlg::~QVXStrapTGVDlg()
{
    // The controller holds pointers to m_pending and m_pendingSVC, which are destroyed before the
    // base destructor runs, so it has to go first.
    DeleteController();
}

QVXPFEffortsCollection* QVXStrapTGVDlg::Efforts()
{
    return VisitEfforts(&QVXVisit::GetStrapTGVEfforts);
}

const QVXStravoRegistry::StrapTGVDlgSettings* QVXStrapTGVDlg::Settings() const
{
    return SettingsOf(&QVXStravoRegistry::StrapTGVDlg);
}

QVXStrapTestDlg::StrapSection QVXStrapTGVDlg::Section() const
{
    return SectionOf(&QVXStravoRegistry::StrapTGVDlg, &QVXStravoRegistry::StrapTGVDlgSettings::nTGVColVarID);
}

std::string QVXStrapTGVDlg::ListedName(const std::string& userName) const
{
    // The comparison ignores case, so "tgv" is listed as "TGV1". A name that is not one of the
    // three volumes passes through as the base class gave it.
    const std::string name = QVXStrapTestDlg::ListedName(userName);
    for (const auto& [volume, listed] : LISTED_VOLUMES)
        if (strcasecmp(name.c_str(), volume) == 0)
            return listed;
    return name;
}

QLabel* QVXStrapTGVDlg::Lamp(int id) const
{
    return ControlAs<QLabel>(id);
}

bool QVXStrapTGVDlg::LampLit(int id) const
{
    const QLabel* lamp = Lamp(id);
    return lamp != nullptr && lamp->property("lit").toBool();
}

// The "lit" property is the state LampLit reads back; the palette only makes it visible. Without
// autoFillBackground the label would not paint its Window colour.
void QVXStrapTGVDlg::SetLamp(int id, bool lit)
{
    QLabel* lamp = Lamp(id);
    if (lamp == nullptr)
        return;
    lamp->setProperty("lit", lit);
    QPalette palette = lamp->palette();
    palette.setColor(QPalette::Window, QVXToQColor(lit ? LAMP_LIT : LAMP_DARK));
    palette.setColor(QPalette::WindowText, lit ? Qt::black : Qt::white);
    lamp->setPalette(palette);
    lamp->setAutoFillBackground(true);
}

void QVXStrapTGVDlg::CreateControls()
{
    BuildStrapControls(CONTROLS);
    // Has to be set before ShowBoxes runs, which uses the pointer without a check.
    m_signalBox = ControlAs<QTextEdit>(IDC_STRAP_SIGNAL);
    for (int id : LAMPS)
    {
        Lamp(id)->setAlignment(Qt::AlignCenter);
        SetLamp(id, true);
    }
}

void QVXStrapTGVDlg::FillFromDomain()
{
    LoadVariables(PF_TEST_TYPE_StrapTGV);
    SetupEffortGrid();
    // The three value columns are the models' volumes, whatever the column
    // settings hold.
    if (m_variables.GetCount() > 0)
        for (int column = FIRST_VARIABLE_COLUMN; column <= LAST_VARIABLE_COLUMN; ++column)
            Grid()->SetCellText(column, HEADER_ROW, LISTED_VOLUMES[column - FIRST_VARIABLE_COLUMN].second);
    FillStageList(StageList());
    LoadEfforts();
    LayoutGrid();
    ShowBoxes(false);
    if (ShowStartOrReviewOnly())
    {
        CreateTestController();
        SetControllerParameters();
        StartController();
    }
    LoadGraphProperties();
    LiveGraph()->SetDrawMode(QVXStrapCtrl::RealTimeDrawMode);
    connect(Grid(), &QVXEffortGrid::DblClick, this, &QVXStrapTGVDlg::OnGridDblClick);
}

void QVXStrapTGVDlg::CreateTestController()
{
    if (m_controller != nullptr || m_context.hardware == nullptr)
        return;
    m_controller = std::make_unique<QVXStrapTGVTestController>(m_context.hardware, &m_bridge);
}

void QVXStrapTGVDlg::SetControllerParameters()
{
    const QVXStravoRegistry::StrapTGVDlgSettings* settings = Settings();
    auto* controller = dynamic_cast<QVXStrapTGVTestController*>(m_controller.get());
    if (controller == nullptr || settings == nullptr)
        return;
    controller->SetTestParameters(m_context.visit, &m_pending, &m_pendingSVC, m_context.calibration, true,
                                  settings->SwitchInVol, settings->dPctTidal, settings->dStrapThreshold,
                                  settings->OpenShutterBreaths, settings->ClosedShutterDuration,
                                  settings->bAutoCloseShutter != 0);
}

void QVXStrapTGVDlg::ShowBoxes(bool shown)
{
    QVXStrapTestDlg::ShowBoxes(shown);
    m_signalBox->setVisible(shown);
    for (int id : LAMPS)
        Lamp(id)->setVisible(shown);
}

void QVXStrapTGVDlg::OnBack()
{
    if (m_running)
    {
        // The effort is thrown away, not evaluated: asked first. It may
        // have ended while the question waited.
        if (!QVXRunningStep::MayEnd(true, QVXPFLoadString(IDS_PF_CANCEL_EFFORT)) || !m_running)
            return;
        // Rejecting ends the effort but not the controller: the worker is not stopped here and the
        // screen stays open.
        if (m_controller != nullptr && IsControllerReady())
            m_controller->PostThreadCommand(Controller::COMMAND_REJECT, 0);
        return;
    }
    StopController();
    Leave();
}

// Example: measures of 0.02, 0.005 and 0.03 light the first and third lamps, and the weakest,
// 0.005, is shown as "5" on red. With 0.01 in its place all three lamps are lit and the box shows
// "10" on green, because a measure on the limit passes both tests. If all three exceed
// SIGNAL_CEILING, the box stops at 100000.
QVXStrapTGVDlg::SignalDisplay QVXStrapTGVDlg::StrapSignalDisplay(const std::array<double, 3>& measures)
{
    SignalDisplay display;
    double weakest = SIGNAL_CEILING;
    for (size_t strap = 0; strap < measures.size(); ++strap)
    {
        display.lampsLit[strap] = !(measures[strap] < STRAP_SIGNAL_THRESHOLD);
        weakest = std::min(weakest, measures[strap]);
    }
    const double shown = weakest * SIGNAL_SCALE;
    display.text = QVXFormat("%.0f", shown);
    display.back = shown < WEAK_SIGNAL_SHOWN ? RED : GREEN;
    return display;
}

void QVXStrapTGVDlg::ShowStrapSignal()
{
    if (m_controller == nullptr)
        return;
    // Over the last breath: from the peak before last to the last valley,
    // read under the worker's lock.
    bool measured = false;
    std::array<double, 3> measures{};
    // The callback only fills local variables. Lamps and box are updated after it returns, so the
    // worker's lock is not held while the screen changes.
    m_controller->ReadStrapTrace(
        [&](const QVXStrapSourceData& trace)
        {
            const std::vector<int32_t>& peaks = trace.GetPeakIndexes();
            const std::vector<int32_t>& valleys = trace.GetValleyIndexes();
            // With fewer than two peaks, size() - 2 below would wrap round. Returning here leaves
            // measured false, so the lamps and the box keep what they showed.
            if (valleys.size() < SIGNAL_VALLEYS_NEEDED || peaks.size() < SIGNAL_PEAKS_NEEDED)
                return;
            for (size_t strap = 0; strap < measures.size(); ++strap)
            {
                // With five peaks this is the fourth, peaks[3]. It is set afresh for each strap,
                // so all three are measured over the same stretch up to the last valley.
                int start = peaks[peaks.size() - 2];
                measures[strap] = trace.FindSlopeChange(LAMP_CHANNELS[strap], start, valleys.back(), false);
            }
            measured = true;
        });
    if (!measured)
        return;
    const SignalDisplay display = StrapSignalDisplay(measures);
    for (size_t strap = 0; strap < measures.size(); ++strap)
        SetLamp(LAMPS[strap], display.lampsLit[strap]);
    SetStatusText(m_signalBox, display.text, display.back, false);
    m_signalBox->setAlignment(Qt::AlignCenter);
}

void QVXStrapTGVDlg::OnStatusValue(qulonglong kind, qlonglong value)
{
    ShowStrapSignal();
    QVXStrapTestDlg::OnStatusValue(kind, value);
}

// True means the status was dealt with here; false leaves it to the caller. An effort passes
// through the tidal prompt, the wait for the end of expiration and then the closed shutter, where
// one substate marks the closing on the graph and the other asks for a slow breath in and hides
// Start.
bool QVXStrapTGVDlg::OnOwnStatus(int code, int substate)
{
    if (code == Controller::STATUS_TIDAL && substate == SUBSTATE_PROMPT)
    {
        SetStatusTextById(StatusBox(), IDS_PF_PRESS_START_CLOSE_SHUTTER, YELLOW, false);
        StartButton()->show();
        return true;
    }
    if (code == Controller::STATUS_TIDAL && substate == SUBSTATE_ENDING)
    {
        SetStatusTextById(StatusBox(), IDS_PF_WAIT_END_EXPIRATION, YELLOW, false);
        return true;
    }
    if (code == Controller::STATUS_CLOSED_SHUTTER && substate == SUBSTATE_UNDER_WAY)
    {
        LiveGraph()->RTMarkCloseShutter();
        return true;
    }
    if (code == Controller::STATUS_CLOSED_SHUTTER && substate == SUBSTATE_BEGINS)
    {
        SetStatusTextById(StatusBox(), IDS_PF_INHALE_SLOWLY, YELLOW, false);
        StartButton()->hide();
        return true;
    }
    return false;
}

void QVXStrapTGVDlg::OnEffortComplete()
{
    if (m_controller == nullptr || m_context.visit == nullptr)
    {
        emit EffortFinished();
        return;
    }
    // The trace as the worker finished it, copied under its lock.
    QVXStrapTGVEffort effort;
    effort.GetStrapSourceData() = m_controller->GetStrapTraceSnapshot();
    effort.SetEffortTime(Now());
    effort.Calculate(m_context.visit);
    effort.ComputeVariables(m_context.visit);
    FileEffort(effort, effort.GetErrors());
    ScrollGridToEnd(Grid());
}

// Example: codes "13" give "Tidal Breaths < 6., Amplitude Reduction Error - Tighten Straps.";
// empty codes give an empty text.
std::string QVXStrapTGVDlg::FormatEffortErrors(const std::string& codes) const
{
    std::string text;
    for (const char code : codes)
    {
        const std::string message = ModelErrorText(code);
        text = text.empty() ? message : message + ", " + text;
    }
    return text;
}

void QVXStrapTGVDlg::RefreshEffortCell(int row, int column)
{
    // The base class fills the cell first; NO_CANDIDATES then replaces its text where the ranking
    // counted none. Artificial and manual efforts keep what the base class wrote.
    QVXStrapTestDlg::RefreshEffortCell(row, column);
    if (column < FIRST_VARIABLE_COLUMN || column > LAST_VARIABLE_COLUMN || row < FIRST_EFFORT_ROW)
        return;
    const auto* effort = dynamic_cast<const QVXStrapTGVEffort*>(RowEffort(row));
    if (effort == nullptr || effort->GetEffortArtificial() != 0 || effort->GetEffortManual())
        return;
    // The header's drop-down decides which variable the column stands for. Its selection counts
    // from 1 while the variable list counts from 0, so 2 means item 1; a selection outside the
    // list leaves the cell alone.
    const int chosen = Grid()->GetDropDownSelection(column, HEADER_ROW);
    if (chosen < 1 || chosen > m_variables.GetCount())
        return;
    const int model = ModelOfVariable(m_variables.GetItemAs(chosen - 1)->GetVariableId());
    if (model >= 0 && ModelHasNoCandidates(*effort, model))
        Grid()->SetCellText(column, row, NO_CANDIDATES);
}

bool QVXStrapTGVDlg::ModelHasNoCandidates(const QVXStrapTGVEffort& effort, int model) const
{
    // A count of -1 means that this object has not been ranked, which is different from 0, a
    // ranking that found nothing.
    const int counted = effort.GetFitResults(model).CandidateCount;
    if (counted != NOT_RANKED)
        return counted == 0;
    // A stored effort keeps no ranking: a copy is calculated for it, so the
    // stored values stay as they are.
    if (m_context.visit == nullptr ||
        effort.GetStrapSourceData().GetDataState() != QVXSourceData::DATA_STATE_LOADED)
        return false;
    // RefreshEffortCell asks for each model's cell separately, so the counts are kept. The time is
    // compared along with the address, because another effort may come to lie where an earlier one
    // was.
    for (const StoredRanking& ranking : m_storedRankings)
        if (ranking.effort == &effort && ranking.time == effort.GetEffortTime())
            return ranking.counts[size_t(model)] == 0;
    QVXStrapTGVEffort copy;
    copy = effort;
    copy.Calculate(m_context.visit);
    StoredRanking ranking{&effort, effort.GetEffortTime(), {}};
    // One calculation serves all three models. Low to High have to run from 0 to 2, as they index
    // counts and match the numbers ModelOfVariable returns.
    for (int each = QVXStrapTGVEffort::Low; each <= QVXStrapTGVEffort::High; ++each)
        ranking.counts[size_t(each)] = copy.GetFitResults(each).CandidateCount;
    m_storedRankings.push_back(ranking);
    return ranking.counts[size_t(model)] == 0;
}

void QVXStrapTGVDlg::OnGridDblClick(int column, int row)
{
    const QVXStravoRegistry::StrapTGVDlgSettings* settings = Settings();
    if (settings == nullptr || settings->bShowStrapDataWindow == 0 || row < FIRST_EFFORT_ROW ||
        GetRowEffortIndex(row) < 0)
        return;
    auto* effort = dynamic_cast<QVXStrapTGVEffort*>(RowEffort(row));
    if (effort == nullptr || effort->GetEffortArtificial() != 0 || effort->GetEffortManual())
        return;
    // The new values go into the visit's own effort, so the visit is stored before they are shown.
    // Calculating first also means that the strap window gets the effort with fresh results.
    effort->Calculate(m_context.visit);
    if (m_context.storePatientAndVisit)
        m_context.storePatientAndVisit();
    RefreshEffortRow(row);
    TogglePlot(column, row);
    ShowStrapWindow(*effort);
}

void QVXStrapTGVDlg::ShowStrapWindow(QVXStrapTGVEffort& effort)
{
    QVXStrapWindowDlg window(&effort, m_context.settings, this);
    // exec returns only once the window is closed, so the local dialog lives as long as it is
    // shown.
    window.exec();
}
