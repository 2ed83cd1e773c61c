/*
 * Connects the strap raw controller, whose worker thread runs the effort, to the Start button,
 * status box and effort grid. FillFromDomain sets up the grid and the efforts, then creates,
 * parameterises and starts the controller in that order. Statuses arrive in OnOwnStatus and
 * panting rates in OnStatusValue; both can lead to OfferShutter, which compares the live rate with
 * the open-shutter limits. At the end OnEffortComplete calculates and files the effort from a copy
 * of the trace. FormatEffortErrors prefers the calculated rate to the live one, so both are
 * cleared when tidal breathing gets under way.
 */
#include "QVXStrapRawDlg.h"

#include "QVXPFStrings.h"

#include "QVXFormat.h"
#include "QVXResComboBox.h"
#include "QVXStrapCtrl.h"
#include "QVXStrapRawEffortsCollection.h"
#include "QVXStrapRawTestController.h"
#include "QVXUIHooks.h"
#include "QVXVisit.h"

#include <QPushButton>
#include <QTextEdit>

namespace
{
const QVXControlEntry CONTROLS[] = {
    {QVXStrapRawDlg::IDC_BACK, QVXControlKind::BackButton, 0, "Back", {2, 165, 30, 25}},
    {QVXStrapRawDlg::IDC_START, QVXControlKind::Button, 0, "Start", {37, 165, 30, 25}},
    {QVXStrapRawDlg::IDC_STAGES, QVXControlKind::ComboBox, 0, nullptr, {211, 178, 43, 12}},
    {QVXStrapRawDlg::IDC_STATUS, QVXControlKind::RichText, 0, nullptr, {108, 164, 146, 11}},
    {QVXStrapRawDlg::IDC_RATE, QVXControlKind::RichText, 0, nullptr, {135, 176, 29, 15}},
};

// The controller's statuses and their substates.
using Controller = QVXStrapTestController;
constexpr int SUBSTATE_BEGINS = QVXTestController::PARAM_BEGINS;
constexpr int SUBSTATE_PROMPT = QVXTestController::PARAM_PROMPT;
constexpr int SUBSTATE_UNDER_WAY = QVXTestController::PARAM_UNDER_WAY;

// The fault codes of a strap raw effort.
constexpr char FAULT_OPEN_PANTING = '0';
constexpr char FAULT_CLOSED_PANTING = '1';
// The panting rate the fault texts quote.
constexpr int VAR_PANT_FREQUENCY = 297;
} // namespace

QVXStrapRawDlg::~QVXStrapRawDlg()
{
    // The controller was given pointers to m_pending and m_pendingSVC. These members are destroyed
    // before the base destructor runs, so the controller has to go here, while they still exist.
    DeleteController();
}

QVXPFEffortsCollection* QVXStrapRawDlg::Efforts()
{
    return VisitEfforts(&QVXVisit::GetStrapRawEfforts);
}

const QVXStravoRegistry::StrapRawDlgSettings* QVXStrapRawDlg::Settings() const
{
    return SettingsOf(&QVXStravoRegistry::StrapRawDlg);
}

QVXStrapTestDlg::StrapSection QVXStrapRawDlg::Section() const
{
    return SectionOf(&QVXStravoRegistry::StrapRawDlg, &QVXStravoRegistry::StrapRawDlgSettings::nRawColVarID);
}

void QVXStrapRawDlg::CreateControls()
{
    BuildStrapControls(CONTROLS);
}

void QVXStrapRawDlg::FillFromDomain()
{
    LoadVariables(PF_TEST_TYPE_StrapRaw);
    SetupEffortGrid();
    FillStageList(StageList());
    LoadEfforts();
    LayoutGrid();
    if (ShowStartOrReviewOnly())
    {
        // Parameters need an existing controller and have to be in place before the worker starts,
        // hence the order of these three calls.
        CreateTestController();
        SetControllerParameters();
        StartController();
    }
    LoadGraphProperties();
    LiveGraph()->SetDrawMode(QVXStrapCtrl::RealTimeDrawMode);
}

void QVXStrapRawDlg::CreateTestController()
{
    // A second call keeps the controller that exists. Without hardware none is made, and
    // SetControllerParameters then returns early.
    if (m_controller != nullptr || m_context.hardware == nullptr)
        return;
    m_controller = std::make_unique<QVXStrapRawTestController>(m_context.hardware, &m_bridge);
}

void QVXStrapRawDlg::SetControllerParameters()
{
    const QVXStravoRegistry::StrapRawDlgSettings* settings = Settings();
    if (settings == nullptr)
        return;
    auto* controller = dynamic_cast<QVXStrapRawTestController*>(m_controller.get());
    if (controller == nullptr)
        return;
    controller->SetTestParameters(m_context.visit, &m_pending, &m_pendingSVC, m_context.calibration, true,
                                  settings->SwitchInVol, settings->dStrapThreshold,
                                  settings->OpenShutterBreaths, settings->bAutoCloseShutter != 0);
}

void QVXStrapRawDlg::OnBack()
{
    // A running effort ends with the worker and is not evaluated: asked
    // first.
    if (!MayLeave())
        return;
    StopController();
    Leave();
}

// Returns true when the status was dealt with here, false to leave it to the caller. The tidal
// under-way status resets the rates yet still returns false, so the caller can act on it too.
bool QVXStrapRawDlg::OnOwnStatus(int code, int substate)
{
    const QVXStravoRegistry::StrapRawDlgSettings* settings = Settings();
    // Any later status ends the offer: Start was taken, or the effort ended.
    m_shutterOffered = false;
    if (code == Controller::STATUS_TIDAL && substate == SUBSTATE_UNDER_WAY)
    {
        // Both rates must go: a leftover m_measuredRate would let OfferShutter judge the new
        // effort by the old panting, and a leftover m_pantFrequency would be quoted in place of
        // the live rate.
        m_measuredRate = 0.0;
        m_pantFrequency = 0.0;
    }
    if (code == Controller::STATUS_TIDAL && substate == SUBSTATE_PROMPT)
    {
        SetStatusTextById(StatusBox(), IDS_PF_PRESS_START_PANT, YELLOW, false);
        StartButton()->show();
        return true;
    }
    if (code == Controller::STATUS_OPEN_SHUTTER)
    {
        if (substate == SUBSTATE_BEGINS)
        {
            const int breaths = settings != nullptr ? settings->OpenShutterBreaths : 0;
            SetStatusText(StatusBox(), QVXFormat("Waiting for %d breaths.", breaths), YELLOW, false);
            StartButton()->hide();
            if (settings != nullptr)
                SetRateLimits(settings->MinFrequencyOpen, settings->MaxFrequencyOpen);
        }
        else if (substate == SUBSTATE_PROMPT)
        {
            // Set before the call and kept afterwards, so that OnStatusValue repeats the check
            // with each new rate until another status arrives.
            m_shutterOffered = true;
            OfferShutter();
        }
        return true;
    }
    if (code == Controller::STATUS_CLOSED_SHUTTER && substate == SUBSTATE_BEGINS)
    {
        if (settings != nullptr)
            SetRateLimits(settings->MinFrequencyClosed, settings->MaxFrequencyClosed);
        return true;
    }
    return false;
}

void QVXStrapRawDlg::OnStatusValue(qulonglong kind, qlonglong value)
{
    // The base class sees the value first. A zero or negative rate is then dropped, so the last
    // positive measurement stands.
    QVXStrapTestDlg::OnStatusValue(kind, value);
    if (kind != RATE_VALUE_KIND || value <= 0)
        return;
    m_measuredRate = double(value) * RATE_PER_THOUSANDTH;
    if (m_shutterOffered)
        OfferShutter();
}

// Example with limits 60 and 120: at 120.0 the prompt and Start appear; at 130.0 Start is hidden
// and the red text reads "Open Pant Freq > 120 (130.0)". A later rate within the limits brings
// Start back. Without settings there is nothing to compare, so Start is offered at once.
void QVXStrapRawDlg::OfferShutter()
{
    const QVXStravoRegistry::StrapRawDlgSettings* settings = Settings();
    // Without a rate the panting is not shown yet: the breaths are still
    // awaited.
    if (settings != nullptr && m_measuredRate <= 0.0)
        return;
    // The calculation's limits: a rate on a limit is accepted.
    if (settings == nullptr ||
        (m_measuredRate >= settings->MinFrequencyOpen && m_measuredRate <= settings->MaxFrequencyOpen))
    {
        SetStatusTextById(StatusBox(), IDS_PF_PRESS_START_CLOSE_SHUTTER, YELLOW, false);
        StartButton()->show();
        return;
    }
    StartButton()->hide();
    SetStatusText(StatusBox(), FormatEffortErrors(std::string(1, FAULT_OPEN_PANTING)), RED, false);
}

void QVXStrapRawDlg::OnEffortComplete()
{
    if (m_controller == nullptr || m_context.visit == nullptr)
    {
        emit EffortFinished();
        return;
    }
    // The trace as the worker finished it, copied under its lock.
    QVXStrapRawEffort effort;
    effort.GetStrapSourceData() = m_controller->GetStrapTraceSnapshot();
    effort.SetEffortTime(Now());
    effort.Calculate(m_context.visit);
    effort.ComputeVariables(m_context.visit);
    // Taken before FileEffort, so that fault texts formatted from there on quote this effort's
    // rate.
    m_pantFrequency = effort.GetVariable(VAR_PANT_FREQUENCY);
    FileEffort(effort, effort.GetErrorCodes());
}

// Example: codes "01", a rate of 50, an open minimum of 60 and a closed minimum of 70 give "Closed
// Pant Freq < 70, Open Pant Freq < 60 (50.0)". The same rate is held against both pairs of limits,
// and a code outside '0' to '4' adds "?".
std::string QVXStrapRawDlg::FormatEffortErrors(const std::string& codes) const
{
    const QVXStravoRegistry::StrapRawDlgSettings* settings = Settings();
    if (settings == nullptr)
        return std::string();
    // A rate the calculation could not count is quoted as measured live.
    const double frequency = m_pantFrequency > 0.0 ? m_pantFrequency : m_measuredRate;
    std::string text;
    for (const char code : codes)
    {
        std::string piece;
        if (code == FAULT_OPEN_PANTING)
        {
            // No rate at all: no value to quote.
            if (frequency <= 0.0)
                piece = QVXFormat("Open Pant Freq < %d", settings->MinFrequencyOpen);
            else if (frequency < settings->MinFrequencyOpen)
                piece = QVXFormat("Open Pant Freq < %d (%0.1f)", settings->MinFrequencyOpen, frequency);
            else if (frequency > settings->MaxFrequencyOpen)
                piece = QVXFormat("Open Pant Freq > %d (%0.1f)", settings->MaxFrequencyOpen, frequency);
        }
        else if (code == FAULT_CLOSED_PANTING)
        {
            if (frequency < settings->MinFrequencyClosed)
                piece = QVXFormat("Closed Pant Freq < %d", settings->MinFrequencyClosed);
            else if (frequency > settings->MaxFrequencyClosed)
                piece = QVXFormat("Closed Pant Freq > %d", settings->MaxFrequencyClosed);
        }
        else if (code < '2' || code > '4')
            piece = "?";
        // The newest fault first.
        text = text.empty() ? piece : piece + ", " + text;
    }
    return text;
}

void QVXStrapRawDlg::OnEffortCellClick(int column, int row)
{
    QVXPFEffort* effort = row >= FIRST_EFFORT_ROW ? RowEffort(row) : nullptr;
    if (effort == nullptr || effort->GetEffortArtificial() != 0 || effort->GetEffortManual())
        return;
    // Calculate changes the visit's own effort, so the visit is stored straight after it, and the
    // row is refreshed before plotting to show the new values.
    effort->Calculate(m_context.visit);
    if (m_context.storePatientAndVisit)
        m_context.storePatientAndVisit();
    RefreshEffortRow(row);
    TogglePlot(column, row);
}
