/*
 * Leads the user through a flow setup done with syringe strokes: zeroing, alignment strokes, a
 * review, shape strokes, then the results. EnterPage prepares a page and sends the controller a
 * command; the controller's thread fills m_points under m_pointLock, OnControllerMsg256 plots
 * them, and OnStrokeEnd judges the stroke and answers which page follows. Even stroke indexes are
 * withdrawals, odd ones injections, and half the index picks the target flow. The alignment must
 * be settled before the shape strokes, because they are measured with it. StoreToDevice writes the
 * outcome, while ReportResults works only from what the device holds.
 */
#include "QVXFlowSetup.h"

#include "QVXAssert.h"
#include "QVXCalLog.h"
#include "QVXFlowCalPnl.h"
#include "QVXFlowSetupPnl.h"
#include "QVXFlowSetupTables.h"
#include "QVXFlowShapeTblResultsPnl.h"
#include "QVXFormat.h"
#include "QVXHwSetupSettings.h"
#include "QVXProvisorRegistry.h"
#include "QVXProvisorStrings.h"
#include "QVXProvisorTestController.h"
#include "QVXUIHooks.h"
#include "QVXVKTRBoss.h"
#include "QVXVKTRDefs.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace
{
constexpr int TEXT_TAQUEL_TITLE = 10002;
constexpr int TEXT_DC_TITLE = 10005;
constexpr int TEXT_ENTER_SYRINGE = 10012;
constexpr int TEXT_CONNECT_TAQUEL = 10013;
constexpr int TEXT_CONNECT_DC = 10115;
constexpr int TEXT_ZEROING = 10014;
constexpr int TEXT_ZEROING_ERROR = 10015;
constexpr int TEXT_VOLUME = 10017;
constexpr int TEXT_REPOSITION_INJECT = 10019;
constexpr int TEXT_REPOSITION_WITHDRAW = 10020;
constexpr int TEXT_INJECT = 10021;
constexpr int TEXT_WITHDRAW = 10022;
constexpr int TEXT_VOLUME_LOW = 10023;
constexpr int TEXT_SHAPE_TABLE = 10024;
constexpr int TEXT_FLOW_OFF = 10025;
constexpr int TEXT_ALIGNING = 10026;
constexpr int TEXT_STF = 10027;
constexpr int TEXT_VOLTS = 10028;
constexpr int TEXT_STARTED_TOO_SOON = 10071;
constexpr int TEXT_SYRINGE_VOLUME = 10085;
constexpr int TEXT_REVIEW = 10096;
constexpr int TEXT_LOW_GAIN = 10097;
constexpr int TEXT_HI_OFFSET = 10098;
constexpr int TEXT_HI_GAIN = 10099;
constexpr int TEXT_PHASE_DIFF = 10100;
constexpr int TEXT_INS_ALIGNMENT = 10101;
constexpr int TEXT_EXP_ALIGNMENT = 10102;
constexpr int TEXT_SHAPE_GUIDED = 10105;
constexpr int TEXT_INJECT_AGAIN = 10106;
constexpr int TEXT_WITHDRAW_AGAIN = 10107;
constexpr int STATUS_ZEROING = 96;
constexpr int KEYBOARD_HARDWARE_TYPE = 30;
constexpr double DIRECT_CONNECT_CHANNEL_PARAM = 0.5;
constexpr double TAQUEL_CHANNEL_PARAM = 1.8;
constexpr double RUNNING_FLOW_TOLERANCE = 0.15;
// At 1.0 the accepted band reaches from zero to twice the target. It holds on the alignment pages
// only as long as there is no controller.
constexpr double OPEN_FLOW_TOLERANCE = 1.0;
constexpr double LOW_VOLUME_SHARE = 0.75;
constexpr double LOW_RANGE_LIMIT_V = 9.75;
constexpr int FLOW_ALGORITHM = 1;
constexpr auto MECH_LUNG_SETTLE = std::chrono::milliseconds(750);
constexpr double ARRAY_SCALE = 1000.0;
// The older three-rate form: targets and the rows' labels.
constexpr double OLD_TARGETS[3] = {0.2, 0.429, 3.5};
constexpr double OLD_LABELS[3] = {0.2, 0.429, 3.75};

// Turns values into the whole thousandths the device arrays hold. Adding 0.5 before the cast
// rounds values of zero and above to the nearest step: 0.429 becomes 429.5 and is cut to 429. With
// magnitude set the sign is dropped first.
std::vector<int32_t> Scaled(const std::vector<double>& values, bool magnitude)
{
    std::vector<int32_t> scaled;
    for (double value : values)
        scaled.push_back(int32_t((magnitude ? std::fabs(value) : value) * ARRAY_SCALE + 0.5));
    return scaled;
}

std::vector<double> Unscaled(const std::vector<int32_t>& values)
{
    std::vector<double> unscaled;
    for (int32_t value : values)
        unscaled.push_back(value * 0.001);
    return unscaled;
}

// Reads past the end give 0.0, so lists shorter than the number of rates show up as zeros instead
// of breaking the caller's loop.
double At(const std::vector<double>& values, size_t index)
{
    return index < values.size() ? values[index] : 0.0;
}
} // namespace

QVXFlowSetup::QVXFlowSetup(int kind) : m_kind(kind)
{
    pageCount = PAGE_COUNT;
}

QVXFlowSetup::~QVXFlowSetup()
{
    // The thread goes before the store it writes into.
    m_controller.reset();
}

// The entries are positional and must keep the order of the fields in SetupIds. The last one is
// only the first of eight consecutive ids for the alignment constants, which the callers reach by
// adding 0 to 7.
QVXFlowSetup::SetupIds QVXFlowSetup::Ids() const
{
    if (m_kind == DIRECT_CONNECT)
        return {HWS_FlowDCSetupDate,    HWS_FSTDCSyringeVol,     HWS_FSTDCAlgorithm,
                HWS_FSTDCTargFlows,     HWS_FSTDCInsStrokeVols,  HWS_FSTDCInsStrokeVolts,
                HWS_FSTDCExpStrokeVols, HWS_FSTDCExpStrokeVolts, HWS_FlowDCInsLoSqrtGain};
    return {HWS_FlowSetupDate,    HWS_FSTSyringeVol,     HWS_FSTAlgorithm,
            HWS_FSTTargFlows,     HWS_FSTInsStrokeVols,  HWS_FSTInsStrokeVolts,
            HWS_FSTExpStrokeVols, HWS_FSTExpStrokeVolts, HWS_FlowInsLoSqrtGain};
}

int QVXFlowSetup::HardwareType() const
{
    return registry != nullptr ? registry->nHardwareType : 0;
}

bool QVXFlowSetup::UsingMechLung() const
{
    return registry != nullptr && registry->usingMechLung;
}

double QVXFlowSetup::SyringeVol() const
{
    return registry != nullptr ? registry->syringeVol : 0.0;
}

double QVXFlowSetup::ChannelParam() const
{
    return m_kind == DIRECT_CONNECT ? DIRECT_CONNECT_CHANNEL_PARAM : TAQUEL_CHANNEL_PARAM;
}

// May run more than once: the controller and the panels are built the first time and kept
// afterwards. The base Start goes first, since the registry, boss and dialog used below belong to
// it.
void QVXFlowSetup::Start(int setupMode, QVXProvisorRegistry* settings, QVXVKTRBoss* hardware,
                         QVXTestWindow* window)
{
    QVXSetup::Start(setupMode, settings, hardware, window);
    if (registry != nullptr)
        registry->LoadFlowLimits(registry->nHardwareType);
    if (!m_controller)
    {
        m_controller = std::make_unique<QVXProvisorTestController>(boss, dialog);
        // The base class gets a plain pointer to the same controller; m_controller stays the
        // owner.
        controller = m_controller.get();
    }
    if (!m_entryPnl)
    {
        m_entryPnl = std::make_unique<QVXFlowSetupPnl>();
        m_entryPnl->hide();
        m_calPnl = std::make_unique<QVXFlowCalPnl>();
        m_calPnl->hide();
        m_resultsPnl = std::make_unique<QVXFlowShapeTblResultsPnl>();
        m_resultsPnl->hide();
    }
    const bool keyboard = NormalizeHwType(HARDWARE_TYPE(HardwareType()), true) == KEYBOARD_HARDWARE_TYPE;
    m_entryPnl->SetRegistry(registry, keyboard);
    // A provisional count, so that IsPageUsed has something to work with. Leaving page 0 replaces
    // it with the count for the chosen hardware and lung.
    m_rateCount = 3;
}

int QVXFlowSetup::GetTitleStringId() const
{
    return m_kind == DIRECT_CONNECT ? TEXT_DC_TITLE : TEXT_TAQUEL_TITLE;
}

bool QVXFlowSetup::IsPageUsed(int usedPage) const
{
    // The second pair of alignment strokes and the second zeroing are run with the mechanical lung
    // only.
    if (usedPage == 4 || usedPage == 5 || usedPage == 7)
        return UsingMechLung();
    // Two pages serve one rate, a withdrawal and an injection. With three rates the offsets 0 to 5
    // are used; offset 6 gives 6 / 2 = 3, which is not below the count, so that page is skipped.
    if (usedPage >= FIRST_SHAPE_PAGE && usedPage <= LAST_SHAPE_PAGE)
        return m_rateCount > (usedPage - FIRST_SHAPE_PAGE) / 2;
    return true;
}

void QVXFlowSetup::SetPoints(const std::vector<FLOW_CAL_PNT>& points)
{
    const std::lock_guard<std::mutex> lock(m_pointLock);
    m_points = points;
}

// Makes a stroke current before its command is sent; plotting and judging both go by m_strokeIndex
// from here on.
void QVXFlowSetup::BeginStrokeIndex(int index)
{
    m_strokeIndex = index;
    // The effort count goes up at the end of a withdrawal. A withdrawal in its first effort
    // therefore sees 0, but the injection that follows already sees 1, hence the two limits.
    const bool firstEffort = index % 2 == 0 ? m_effortCount <= 0 : m_effortCount <= 1;
    if (firstEffort)
        m_calPnl->BeginStroke(index, true);
    // Plotting starts again from point 0; with the old value the beginning of the new stroke would
    // be missing from the graph.
    m_lastPlotted = -1;
    // The lung comes to rest before it is told to move.
    if (UsingMechLung())
        std::this_thread::sleep_for(MECH_LUNG_SETTLE);
}

// Hands the controller the current alignment and the addresses of the lock and the point store.
// Both must outlive the controller, which is why the destructor drops it first. Call this after
// the alignment has changed and before the stroke command, or the stroke runs with the old
// constants.
void QVXFlowSetup::SetControllerParameters()
{
    m_insChanParam = m_expChanParam = ChannelParam();
    m_controller->SetTestParameters(m_kind, true, m_insAlign.loGain, m_expAlign.loGain, m_insAlign.hiOffset,
                                    m_expAlign.hiOffset, m_insAlign.hiGain, m_expAlign.hiGain, m_insChanParam,
                                    m_expChanParam, QVXChanModel(), FLOW_ALGORITHM, &m_pointLock, &m_points);
}

// Inspiratory and expiratory values alternate from the first id: gains at 0 and 1, offsets at 2
// and 3, high gains at 4 and 5, phase differences at 6 and 7. StoreToDevice and ReportResults rely
// on the same order.
void QVXFlowSetup::ReadAlignmentFromDevice()
{
    if (boss == nullptr)
        return;
    const int first = Ids().alignment;
    m_insAlign.loGain = boss->GetDevSpecDouble(0, first);
    m_expAlign.loGain = boss->GetDevSpecDouble(0, first + 1);
    m_insAlign.hiOffset = boss->GetDevSpecDouble(0, first + 2);
    m_expAlign.hiOffset = boss->GetDevSpecDouble(0, first + 3);
    m_insAlign.hiGain = boss->GetDevSpecDouble(0, first + 4);
    m_expAlign.hiGain = boss->GetDevSpecDouble(0, first + 5);
    m_insAlign.phaseDiff = boss->GetDevSpecDouble(0, first + 6);
    m_expAlign.phaseDiff = boss->GetDevSpecDouble(0, first + 7);
}

// Prepares pages 2 to 5, whose stroke indexes are 0 to 3. Targets, sums and alignment are reset
// only on page 2 with no effort counted; later efforts and the lung's second pair must find the
// earlier strokes still there.
bool QVXFlowSetup::EnterAlignmentPage(int enteredPage)
{
    const int index = enteredPage - 2;
    if (enteredPage == 2 && m_effortCount <= 0)
    {
        const QVXFlowSetupTables::Alignment alignment =
            QVXFlowSetupTables::AlignmentTargets(HardwareType(), m_kind, UsingMechLung());
        m_alignTargets = alignment.targets;
        m_targetFlows = alignment.targets;
        const size_t targets = alignment.targets.size();
        m_calPnl->ShowTables(true);
        // Two slots for a target, withdrawal first: two targets give indexes 0 to 3, matching the
        // four alignment pages.
        m_strokeStats.assign(2 * targets, STROKE_STATS());
        m_strokeSums.assign(2 * targets, STROKE_STATS());
        m_flowTolerance = OPEN_FLOW_TOLERANCE;
        const std::vector<bool> drawFlags =
            targets > 1 ? std::vector<bool>{true, false} : std::vector<bool>{true};
        const std::vector<bool> showFlags(targets, true);
        m_calPnl->SetupAlignment(UsingMechLung(), alignment.targets, drawFlags, showFlags, alignment.rangeA,
                                 QVXFlowSetupTables::PINK, alignment.rangeB, QVXFlowSetupTables::NAVY,
                                 alignment.axisFlow, SyringeVol());
        // Clears the constants first, so that nothing from an earlier run remains if there is no
        // controller and the device is not read below.
        m_insAlign = FLOW_ALIGNMENT();
        m_expAlign = FLOW_ALIGNMENT();
        BeginStrokeIndex(0);
        if (m_controller)
        {
            m_flowTolerance = RUNNING_FLOW_TOLERANCE;
            // Only the first effort starts from the unit's constants: later
            // ones go on from the running means.
            ReadAlignmentFromDevice();
        }
    }
    else
    {
        BeginStrokeIndex(index);
        if (m_controller)
            m_flowTolerance = RUNNING_FLOW_TOLERANCE;
    }
    // Has to follow the reading of the device constants above. On later efforts it passes on the
    // alignment worked out from the strokes so far.
    if (m_controller && enteredPage == 2)
        SetControllerParameters();
    SendCommand(index % 2 == 0 ? QVXProvisorTestController::COMMAND_STROKE_WITHDRAW
                               : QVXProvisorTestController::COMMAND_STROKE_INJECT);
    return true;
}

// Prepares the strokes for the shape table. The first effort on the first page replaces the
// targets and empties the stroke statistics, so whatever the alignment strokes are needed for must
// be done by then; page 6 does it for the mechanical lung.
bool QVXFlowSetup::EnterShapePage(int enteredPage)
{
    if (enteredPage == FIRST_SHAPE_PAGE && m_effortCount <= 0)
    {
        m_calPnl->ShowTables(false);
        const QVXFlowSetupTables::Targets targets =
            QVXFlowSetupTables::TargetFlows(HardwareType(), m_kind, UsingMechLung());
        m_targetFlows = targets.flows;
        // IsPageUsed has already laid out the pages by m_rateCount, set on leaving page 0. If the
        // target list has another length, pages and targets no longer match, so the page is
        // refused before a stroke starts.
        if (int(m_targetFlows.size()) != m_rateCount)
        {
            QVX_REPORT("Disagreement on number of strokes to perform!");
            return false;
        }
        m_strokeStats.assign(size_t(2 * m_rateCount), STROKE_STATS());
        m_strokeSums.assign(size_t(2 * m_rateCount), STROKE_STATS());
        m_flowTolerance = RUNNING_FLOW_TOLERANCE;
        m_calPnl->SetupShapeTable(m_targetFlows, targets.colours, m_targetFlows.front(), SyringeVol());
    }
    // The offset from the first shape page is the stroke index: offset 4 is the withdrawal at the
    // third target.
    BeginStrokeIndex(enteredPage - FIRST_SHAPE_PAGE);
    if (m_controller && enteredPage == FIRST_SHAPE_PAGE)
        SetControllerParameters();
    SendCommand(enteredPage % 2 == 0 ? QVXProvisorTestController::COMMAND_STROKE_WITHDRAW
                                     : QVXProvisorTestController::COMMAND_STROKE_INJECT);
    return true;
}

bool QVXFlowSetup::EnterPage(int enteredPage, int& flags, std::string& text, COLORREF& colour,
                             QWidget*& panel)
{
    QVXSetup::EnterPage(enteredPage, flags, text, colour, panel);
    if (!m_entryPnl || enteredPage < 0 || enteredPage > RESULTS_PAGE)
        return false;
    // A withdrawal is a repeat as soon as one effort is counted. An injection is a repeat only
    // from two, because its own withdrawal has been counted already.
    const int withdrawText = m_effortCount > 0 ? TEXT_WITHDRAW_AGAIN : TEXT_WITHDRAW;
    const int injectText = m_effortCount > 1 ? TEXT_INJECT_AGAIN : TEXT_INJECT;
    if (enteredPage == 0)
    {
        panel = m_entryPnl.get();
        m_entryPnl->OnInitDialog();
        text =
            BuildText(TEXT_ENTER_SYRINGE, m_kind == DIRECT_CONNECT ? TEXT_CONNECT_DC : TEXT_CONNECT_TAQUEL);
        complete = false;
        failed = false;
        // Going back to the first page abandons the run, so the next withdrawal counts as a first
        // effort and sets up its tables anew.
        m_effortCount = 0;
        // The device is read and written here only after the controller has stopped.
        if (StopController() && boss != nullptr)
        {
            m_ambientTemp = m_ambientBaro = m_ambientRH = 0.0;
            // The ambient values are read only when temperature, pressure and humidity channels
            // are all present; otherwise the three stay at zero.
            if (boss->HasChannel(CHAN_TempDegC) && boss->HasChannel(CHAN_BarommHg) &&
                boss->HasChannel(CHAN_Humidity))
                boss->GetEnvironment(m_ambientTemp, m_ambientBaro, m_ambientRH);
            boss->SetDevSpecInt(0, HWS_PneumoType, m_kind);
        }
        return true;
    }
    if (enteredPage == 1 || enteredPage == 7)
    {
        // The buttons are off because the zeroing decides by itself: OnDeviceError goes on to the
        // next page on success and back one page on failure.
        flags = DISABLE_ALL;
        SendCommand(QVXProvisorTestController::COMMAND_ZERO_FLOW);
        return true;
    }
    if (enteredPage >= 2 && enteredPage <= 5)
    {
        flags = DISABLE_NEXT;
        panel = m_calPnl.get();
        text = BuildText(TEXT_ALIGNING, enteredPage % 2 == 0 ? withdrawText : injectText);
        return EnterAlignmentPage(enteredPage);
    }
    if (enteredPage == 6)
    {
        text = ProvisorString(TEXT_REVIEW);
        // With the mechanical lung the constants come from all four strokes together, so they can
        // be worked out only here. Without it OnStrokeEnd has already updated them after each
        // accepted injection.
        if (UsingMechLung())
            QVXFlowSetupCalc::AlignFromFourStrokes(m_strokeStats, At(m_alignTargets, 0),
                                                   At(m_alignTargets, 1), m_insAlign, m_expAlign);
        m_calPnl->ShowAlignment(0, m_insAlign.loGain, m_insAlign.hiOffset, m_insAlign.hiGain,
                                m_insAlign.phaseDiff);
        m_calPnl->ShowAlignment(1, m_expAlign.loGain, m_expAlign.hiOffset, m_expAlign.hiGain,
                                m_expAlign.phaseDiff);
        return true;
    }
    if (enteredPage <= LAST_SHAPE_PAGE)
    {
        flags = enteredPage == FIRST_SHAPE_PAGE ? DISABLE_BACK | DISABLE_NEXT : DISABLE_NEXT;
        panel = m_calPnl.get();
        text = BuildText(UsingMechLung() ? TEXT_SHAPE_TABLE : TEXT_SHAPE_GUIDED,
                         enteredPage % 2 == 0 ? withdrawText : injectText);
        return EnterShapePage(enteredPage);
    }
    flags = DISABLE_BACK;
    panel = m_resultsPnl.get();
    // Arriving here ends the setup. The time taken now is the date StoreToDevice writes, and
    // failed was decided on leaving the last shape page.
    complete = true;
    setupDate = Now();
    FillResults();
    text = ProvisorString(failed ? TEXT_SETUP_FAILED : TEXT_SETUP_PASSED);
    colour = failed ? FAILED_RED : PASSED_GREEN;
    return true;
}

// Lists the inspiratory rows first, with the flow negated, then the expiratory ones. Rows count
// from 1: three rates fill rows 1 to 3 and 4 to 6.
void QVXFlowSetup::FillResults()
{
    m_resultsPnl->ClearResults();
    m_resultsPnl->SetRowCount(2 * m_rateCount);
    for (int target = 0; target < m_rateCount; ++target)
    {
        const size_t i = size_t(target);
        const double flow = At(m_targetFlows, i);
        // Stands in when the shape holds fewer factors than there are rates, so the row is still
        // filled from defaults.
        const STROKE_STF_DATA none;
        const STROKE_STF_DATA& ins = i < m_insShape.stf.size() ? m_insShape.stf[i] : none;
        const STROKE_STF_DATA& exp = i < m_expShape.stf.size() ? m_expShape.stf[i] : none;
        m_resultsPnl->SetRow(target + 1, -flow, At(m_insShape.volumes, i), At(m_insShape.volts, i), ins.stf,
                             ins.outOfRange);
        m_resultsPnl->SetRow(m_rateCount + target + 1, flow, At(m_expShape.volumes, i),
                             At(m_expShape.volts, i), exp.stf, exp.outOfRange);
    }
    m_resultsPnl->ShowShapeTable(m_shapeTable);
}

bool QVXFlowSetup::LeavePage(int leftPage, bool cancel)
{
    QVXSetup::LeavePage(leftPage, cancel);
    if (leftPage == 0)
    {
        // Hardware, kind and lung are final once the entry page is left. The count must be set
        // now, because it decides which shape pages are used.
        m_rateCount = QVXFlowSetupTables::RateCount(HardwareType(), m_kind, UsingMechLung());
        // What the technician confirmed here is his, even at the program's
        // default: a later default must not replace his syringe.
        if (!cancel && registry != nullptr)
            for (const char* name : {"SyringeVol", "NumEfforts", "UsingMechLung"})
                registry->MarkChosen("Provisor", name);
    }
    else if (leftPage >= 2 && leftPage <= 5)
    {
        if (cancel)
        {
            // The stroke is aborted and its curve removed, so a cancelled effort does not stay on
            // the graph.
            SendCommand(QVXProvisorTestController::COMMAND_ABORT);
            m_calPnl->ClearLastEffort(m_strokeIndex);
        }
        else if (m_strokeIndex >= 0 && m_strokeIndex < int(m_strokeStats.size()))
            m_calPnl->ShowAlignmentStroke(m_strokeIndex, m_strokeStats[size_t(m_strokeIndex)].loAvg,
                                          m_strokeStats[size_t(m_strokeIndex)].hiAvg);
    }
    else if (leftPage >= FIRST_SHAPE_PAGE && leftPage <= LAST_SHAPE_PAGE)
    {
        if (cancel)
        {
            SendCommand(QVXProvisorTestController::COMMAND_ABORT);
            m_calPnl->ClearLastEffort(m_strokeIndex);
            m_calPnl->BeginStroke(m_strokeIndex, false);
        }
        else if (leftPage % 2 == 1 && m_rateCount <= (m_strokeIndex + 1) / 2)
            failed = !QVXFlowSetupCalc::GenerateShapeTable(m_targetFlows, m_strokeStats, SyringeVol(), m_kind,
                                                           m_insShape, m_expShape, m_shapeTable);
    }
    return true;
}

// The message carries the index of the newest point, not a count. If 9 was plotted last and 14
// arrives, points 10 to 14 are added. The lock is held while drawing, because the controller's
// thread writes to the same vector.
void QVXFlowSetup::OnControllerMsg256(uintptr_t wParam, intptr_t)
{
    const int lastIndex = int(wParam);
    const std::lock_guard<std::mutex> lock(m_pointLock);
    for (int index = m_lastPlotted + 1; index <= lastIndex && index < int(m_points.size()); ++index)
        m_calPnl->AddStrokePoint(m_strokeIndex, m_points[size_t(index)]);
    m_lastPlotted = lastIndex;
}

int QVXFlowSetup::OnDeviceError(int code, int data, std::string& text)
{
    if (code == STATUS_ZEROING)
    {
        if (data == QVXTestController::PARAM_BEGINS)
            text = ProvisorString(TEXT_ZEROING);
        else if (data == QVXTestController::PARAM_SUCCEEDED)
            return ACTION_NEXT;
        else if (data == QVXTestController::PARAM_FAILED)
        {
            QVXMessageBox(ProvisorString(TEXT_ZEROING_ERROR), QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
            return ACTION_BACK;
        }
        return ACTION_NONE;
    }
    if (code == QVXProvisorTestController::STATUS_STROKE_INJECTION ||
        code == QVXProvisorTestController::STATUS_STROKE_WITHDRAWAL)
        return OnStrokeEnd(code, data, text);
    return ACTION_NONE;
}

// Judges a finished stroke and chooses the next step. A refused stroke asks for a repositioning
// stroke the other way and stays on the page; an accepted one is stored. Efforts are counted in
// pairs, a withdrawal and its injection.
int QVXFlowSetup::OnStrokeEnd(int code, int data, std::string& text)
{
    const bool injection = m_strokeIndex % 2 == 1;
    const int expected = injection ? QVXProvisorTestController::STATUS_STROKE_INJECTION
                                   : QVXProvisorTestController::STATUS_STROKE_WITHDRAWAL;
    // The end of a repositioning stroke: the page runs again.
    if (code != expected)
        return ACTION_ENTER_AGAIN;
    const bool alignmentPage = page >= 2 && page <= 5;
    // Counted before the stroke is judged, since the dump and the mean below need the number of
    // the current effort. A refused withdrawal takes it back.
    if (!injection)
        ++m_effortCount;
    const bool mechLung = UsingMechLung();
    QVXFlowSetupCalc::StrokeDump dump;
    dump.folder = m_dumpFolder;
    dump.effortCount = m_effortCount;
    STROKE_STATS stats;
    {
        // The lock covers the whole evaluation, so the points cannot change while they are being
        // worked through.
        const std::lock_guard<std::mutex> lock(m_pointLock);
        stats = QVXFlowSetupCalc::EvaluateStroke(
            m_points, m_strokeIndex,
            boss != nullptr ? boss->GetDevSpecDouble(0, HWS_LoFlowVNoiseThresh) : 0.0, mechLung,
            boss != nullptr ? boss->GetMainDeviceSampleRate() : 0, dump);
    }
    // Only shape strokes have to move enough volume: with a 3 litre syringe, less than 2.25 litres
    // is refused. Alignment strokes are not held to this.
    const bool volumeLow = !alignmentPage && stats.volume < LOW_VOLUME_SHARE * SyringeVol();
    // Both strokes of a pair share a target: indexes 2 and 3 give 1. On the alignment pages
    // m_targetFlows holds the alignment targets.
    const double target = At(m_targetFlows, size_t(m_strokeIndex / 2));
    const double tolerance = target * m_flowTolerance;
    const double meanFlow = std::fabs(stats.flowAvg);
    // For a target of 0.429 and a tolerance of 0.15, mean flows from about 0.365 to 0.493 pass. An
    // alignment stroke must also keep its loPeak within 9.75 V. The mechanical lung is exempt from
    // both checks.
    const bool flowOff = !mechLung && (meanFlow > target + tolerance || meanFlow < target - tolerance ||
                                       (alignmentPage && std::fabs(stats.loPeak) > LOW_RANGE_LIMIT_V));
    // Only one reason is shown, and the order decides: a stroke begun too soon is reported as such
    // even if its volume and flow are off as well.
    int reason = -1;
    if (data == QVXProvisorTestController::PARAM_STARTED_TOO_SOON)
        reason = TEXT_STARTED_TOO_SOON;
    else if (volumeLow)
        reason = TEXT_VOLUME_LOW;
    else if (flowOff)
        reason = TEXT_FLOW_OFF;
    if (reason >= 0)
    {
        // The syringe must travel back before the stroke can be repeated. The end of that travel
        // carries the opposite status, which the check at the top answers with ACTION_ENTER_AGAIN.
        // The count stays for an injection, since its withdrawal was accepted.
        if (injection)
            SendCommand(QVXProvisorTestController::COMMAND_REPOSITION_WITHDRAW);
        else
        {
            --m_effortCount;
            SendCommand(QVXProvisorTestController::COMMAND_REPOSITION_INJECT);
        }
        text = BuildText(reason, injection ? TEXT_REPOSITION_INJECT : TEXT_REPOSITION_WITHDRAW);
        m_calPnl->ClearLastEffort(m_strokeIndex);
        return ACTION_NONE;
    }
    m_calPnl->EndEffort(m_strokeIndex);
    const size_t index = size_t(m_strokeIndex);
    if (index < m_strokeStats.size())
    {
        // Manual alignment keeps the latest stroke instead of a mean. The constants are updated at
        // the injection, when both strokes of the pair are there, and the effort number goes along
        // with them.
        if (!mechLung && alignmentPage)
        {
            m_strokeStats[index] = stats;
            if (injection)
                QVXFlowSetupCalc::AlignFromTwoStrokes(m_strokeStats, m_effortCount, m_insAlign, m_expAlign);
        }
        else
        {
            // The sum grows over the efforts and the mean is taken from it anew: after the third
            // effort it is the sum of three strokes divided by 3. Refused strokes never reach this
            // point.
            m_strokeSums[index] += stats;
            if (m_effortCount > 0)
                m_strokeStats[index] = m_strokeSums[index].DividedBy(m_effortCount);
            const int rate = boss != nullptr ? boss->GetMainDeviceSampleRate() : 0;
            if (rate > 0)
            {
                const double interval = 1.0 / rate;
                // Averaged times can fall between two samples, so they are moved to the nearest
                // one. At 200 samples a second the interval is 0.005 s: 0.1234 leaves a remainder
                // of 0.0034, more than half, and becomes 0.125.
                auto nearest = [interval](double& time)
                {
                    const double remainder = std::fmod(time, interval);
                    time = remainder < interval / 2.0 ? time - remainder : time - remainder + interval;
                };
                STROKE_STATS& mean = m_strokeStats[index];
                for (double* time : {&mean.loTime50, &mean.loPeakTime, &mean.hiTime50, &mean.hiPeakTime})
                    nearest(*time);
            }
        }
    }
    if (!injection)
        return ACTION_NEXT;
    const int efforts = registry != nullptr ? registry->numEfforts : 1;
    // With three efforts, counts 1 and 2 lead back to the withdrawal page and count 3 moves on.
    if (m_effortCount < efforts)
        return ACTION_ACCEPT_AND_ENTER_PREVIOUS;
    // The next pair must start from zero, or its first withdrawal would be taken for a repeat and
    // the first shape page would skip its preparation.
    m_effortCount = 0;
    return ACTION_NEXT;
}

// Writes the date, the algorithm, the syringe volume, the stroke lists and the eight alignment
// constants. The lists go out in whole thousandths, the constants as doubles.
void QVXFlowSetup::StoreToDevice()
{
    if (boss == nullptr)
        return;
    const SetupIds ids = Ids();
    boss->SetDevSpecDateTime(0, ids.date, setupDate);
    boss->SetDevSpecInt(0, ids.algorithm, FLOW_ALGORITHM);
    if (registry != nullptr)
        boss->SetDevSpecDouble(0, ids.syringeVol, registry->syringeVol);
    // Cuts a list to the number of rates and copes with one that is shorter.
    auto firstOf = [this](const std::vector<double>& values)
    {
        return std::vector<double>(values.begin(),
                                   values.begin() + std::min<size_t>(values.size(), size_t(m_rateCount)));
    };
    boss->SetDevSpecIntArray(0, ids.targets, Scaled(firstOf(m_targetFlows), false));
    boss->SetDevSpecIntArray(0, ids.insVols, Scaled(firstOf(m_insShape.volumes), false));
    // Only the inspiratory volts lose their sign here, so a reader gets them back as positive
    // numbers.
    boss->SetDevSpecIntArray(0, ids.insVolts, Scaled(firstOf(m_insShape.volts), true));
    boss->SetDevSpecIntArray(0, ids.expVols, Scaled(firstOf(m_expShape.volumes), false));
    boss->SetDevSpecIntArray(0, ids.expVolts, Scaled(firstOf(m_expShape.volts), false));
    const double alignment[] = {m_insAlign.loGain,    m_expAlign.loGain,   m_insAlign.hiOffset,
                                m_expAlign.hiOffset,  m_insAlign.hiGain,   m_expAlign.hiGain,
                                m_insAlign.phaseDiff, m_expAlign.phaseDiff};
    for (int k = 0; k < 8; ++k)
        boss->SetDevSpecDouble(0, ids.alignment + k, alignment[k]);
}

// Rebuilds the shape table from the stored strokes, so it also works without a run in this
// session. It replaces setupDate with the stored one, and without a valid date it reports nothing.
void QVXFlowSetup::ReportResults(QVXCalLog& report)
{
    if (boss == nullptr)
        return;
    const SetupIds ids = Ids();
    setupDate = boss->GetDevSpecDateTime(0, ids.date);
    if (setupDate.GetStatus() != QVXOleDateTime::Status::Valid)
        return;
    double alignment[8];
    for (int k = 0; k < 8; ++k)
        alignment[k] = boss->GetDevSpecDouble(0, ids.alignment + k);
    auto arrayOf = [&](int id)
    {
        std::vector<int32_t> values;
        boss->GetDevSpecIntArray(0, id, values);
        return Unscaled(values);
    };
    std::vector<double> targets = arrayOf(ids.targets);
    // The unit's memory pads each list with zeros to its fixed length: the
    // targets are the flows before the first zero.
    size_t stored = 0;
    while (stored < targets.size() && targets[stored] > 0.0)
        ++stored;
    targets.resize(stored);
    std::vector<double> insVols = arrayOf(ids.insVols);
    std::vector<double> insVolts = arrayOf(ids.insVolts);
    std::vector<double> expVols = arrayOf(ids.expVols);
    std::vector<double> expVolts = arrayOf(ids.expVolts);
    std::vector<double> labels = targets;

    report.AddHeader(GetTitleStringId(), setupDate);
    report.AddValueRow(TEXT_SYRINGE_VOLUME, -1, 1, boss->GetDevSpecDouble(0, ids.syringeVol));
    const int rows[4] = {TEXT_LOW_GAIN, TEXT_HI_OFFSET, TEXT_HI_GAIN, TEXT_PHASE_DIFF};
    for (int direction = 0; direction < 2; ++direction)
    {
        report.AddText(direction == 0 ? TEXT_INS_ALIGNMENT : TEXT_EXP_ALIGNMENT);
        // Gains, offsets, high gains and phase differences are stored as pairs, so row 2 of the
        // expiratory part is entry 2 * 2 + 1 = 5.
        for (int row = 0; row < 4; ++row)
            report.AddValueRow(rows[row], -1, 3, alignment[2 * row + direction]);
    }

    // Without stored targets, a TAQUEL device may still hold the older form: three rates under
    // consecutive ids, kept as doubles and so not scaled. A slow inspiratory volume above zero
    // shows that it is there.
    if (targets.empty() && m_kind == TAQUEL && boss->GetDevSpecDouble(0, HWS_FSTInspSlowStrokeVol) > 0.0)
    {
        targets.assign(std::begin(OLD_TARGETS), std::end(OLD_TARGETS));
        // Labels and targets differ at the last rate: the calculation uses 3.5, the report prints
        // 3.75. The lists must stay equally long, since both are read with the same index.
        labels.assign(std::begin(OLD_LABELS), std::end(OLD_LABELS));
        insVols.clear();
        expVols.clear();
        insVolts.clear();
        expVolts.clear();
        for (int rate = 0; rate < 3; ++rate)
        {
            insVols.push_back(boss->GetDevSpecDouble(0, HWS_FSTInspSlowStrokeVol + rate));
            expVols.push_back(boss->GetDevSpecDouble(0, HWS_FSTExpSlowStrokeVol + rate));
            insVolts.push_back(boss->GetDevSpecDouble(0, HWS_FSTInspSlowStrokeV + rate));
            expVolts.push_back(boss->GetDevSpecDouble(0, HWS_FSTExpSlowStrokeV + rate));
        }
    }
    // Without a stroke table the report ends with the alignment.
    if (targets.empty())
        return;
    const size_t count = targets.size();
    // Puts the stored values in the layout a live run uses: withdrawal at the even index with a
    // negative flow, injection at the odd one. GenerateShapeTable can then serve both.
    std::vector<STROKE_STATS> strokes(2 * count);
    for (size_t i = 0; i < count; ++i)
    {
        strokes[2 * i].volume = At(insVols, i);
        strokes[2 * i].flowVoltsAvg = At(insVolts, i);
        strokes[2 * i].flowAvg = -targets[i];
        strokes[2 * i + 1].volume = At(expVols, i);
        strokes[2 * i + 1].flowVoltsAvg = At(expVolts, i);
        strokes[2 * i + 1].flowAvg = targets[i];
    }
    STROKE_SHAPE ins, exp;
    QVXChanModel table;
    QVXFlowSetupCalc::GenerateShapeTable(targets, strokes, boss->GetDevSpecDouble(0, ids.syringeVol), m_kind,
                                         ins, exp, table);
    auto label = [&](size_t i, bool inspiratory)
    { return QVXFormat("   %.3f L/S", inspiratory ? -labels[i] : labels[i]); };
    // Prints one quantity for all rates, inspiratory rows first and with negative labels, then the
    // expiratory ones.
    auto section = [&](int title, const std::vector<double>& insValues, const std::vector<double>& expValues)
    {
        report.AddText(title);
        for (size_t i = 0; i < count; ++i)
            report.AddValueRow(label(i, true), -1, 3, At(insValues, i));
        for (size_t i = 0; i < count; ++i)
            report.AddValueRow(label(i, false), -1, 3, At(expValues, i));
    };
    section(TEXT_VOLUME, ins.volumes, exp.volumes);
    section(TEXT_VOLTS, ins.volts, exp.volts);
    report.AddText(TEXT_STF);
    for (int direction = 0; direction < 2; ++direction)
        for (size_t i = 0; i < count; ++i)
        {
            const STROKE_STF_DATA& factor = (direction == 0 ? ins : exp).stf[i];
            report.AddValueRow(label(i, direction == 0), -1, 4, factor.stf, factor.min, factor.max);
        }
}
