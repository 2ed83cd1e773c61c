// The analyzer's channel graph: which channels feed each channel id and the
// parameters each gets, and what changes at every start of sampling.
#include "QVXKTRVKTR.h"

#include "QVXAssert.h"
#include "QVXBreathPhaseStatChannel.h"
#include "QVXBreathStateChannel.h"
#include "QVXCanopyGasRateChannel.h"
#include "QVXDerivedGasPctChannel.h"
#include "QVXDress1Dress24FlowVLin.h"
#include "QVXDressATFlowVLin.h"
#include "QVXDryGasPctChannel.h"
#include "QVXFlowChannel.h"
#include "QVXFlowCorr.h"
#include "QVXFlowCorrSet.h"
#include "QVXFlowDDCPctChannel.h"
#include "QVXFlowTableModel.h"
#include "QVXFlowVoltsChannel.h"
#include "QVXFracChannel.h"
#include "QVXGlobalHelpers.h"
#include "QVXKTRVKTRTables.h"
#include "QVXRatioChannel.h"
#include "QVXSimGasPctChannel.h"
#include "QVXSqrtChannel.h"
#include "QVXSqrtTable.h"
#include "QVXVDanChan.h"

#include <cfloat>
#include <cmath>

using namespace QVXKTRTables;

namespace
{
// Both stroke-based linearisations in ConfigureFlowChannel fill their model with this count. The
// shape-table branch takes its size from the stored factors instead.
constexpr int FLOW_MODEL_POINTS = 2049;

// Value band of an averaged flow volts statistic.
enum class Band
{
    // WireBreathStat returns at this case, so such a row gets neither a value band nor the 65
    // percent setting.
    None,
    InsFixed,
    ExpFixed,
    InsNoise,
    ExpNoise,
};

// One row per breath statistic. The value channel, the breath state and the reference flow are
// activated together before the statistic is linked, so a row must name channels that can be wired
// on their own.
struct BreathStatRow
{
    int id;
    int value;
    int referenceFlow;
    int phase;
    int statistic;
    double gain; // 0: keep
    Band band;
};

// Searched by id, and each id must appear once: Wire only asks whether a row exists, while
// WireBreathStat would keep the last match. Phase 1 goes with the expired rows and phase 0 with
// the inspired ones. The negative gains belong to inspired rows and turn their sign, and a gain of
// 0.01 scales 16.0 to 0.16.
const BreathStatRow BREATH_STATS[] = {
    {CHAN_ExpVolume, 64, 64, 1, 2, 1000.0, Band::None},
    {CHAN_InsVolume, 64, 64, 0, 3, -1000.0, Band::None},
    {CHAN_ExpVolUncorr, 107, 107, 1, 2, 1000.0, Band::None},
    {CHAN_InsVolUncorr, 107, 107, 0, 3, -1000.0, Band::None},
    {CHAN_DelDDCExpVol, 114, 114, 1, 2, 0.0, Band::None},
    {CHAN_VEN2DDC, 115, 64, 1, 2, 0.0, Band::None},
    {CHAN_N2DDCInsVol, 115, 64, 0, 3, -1.0, Band::None},
    {CHAN_VO2, 113, 64, 1, 2, 1000.0, Band::None},
    {CHAN_VCO2, 112, 64, 1, 2, 1000.0, Band::None},
    {CHAN_VIO2, 113, 64, 0, 3, -1000.0, Band::None},
    {CHAN_VICO2, 112, 64, 0, 3, -1000.0, Band::None},
    {CHAN_MaxExpMouth, 70, 107, 1, 1, 0.0, Band::None},
    {CHAN_MaxInsMouth, 70, 107, 0, 0, -1.0, Band::None},
    {CHAN_MaxExpFlow, 107, 107, 1, 1, 0.0, Band::None},
    {CHAN_MaxInsFlow, 107, 107, 0, 0, -1.0, Band::None},
    {CHAN_FETO2, 66, 107, 1, 0, 0.01, Band::None},
    {CHAN_FETCO2, 67, 107, 1, 1, 0.01, Band::None},
    {CHAN_FETN2, 7, 107, 1, 1, 0.01, Band::None},
    {CHAN_FIO2, 66, 107, 0, 5, 0.01, Band::None},
    {CHAN_FICO2, 67, 107, 0, 0, 0.01, Band::None},
    {CHAN_AvgInsFlowV, 34, 3, 0, 6, 0.0, Band::InsFixed},
    {CHAN_AvgExpFlowV, 34, 3, 1, 4, 0.0, Band::ExpFixed},
    {CHAN_AvgInsLoFloV, 98, 3, 0, 6, 0.0, Band::InsNoise},
    {CHAN_AvgExpLoFloV, 98, 3, 1, 4, 0.0, Band::ExpNoise},
    {CHAN_AvgInsHiFloV, 99, 3, 0, 6, 0.0, Band::InsFixed},
    {CHAN_AvgExpHiFloV, 99, 3, 1, 4, 0.0, Band::ExpFixed},
};

// Plain channels fed by one source, with the calibration id they load.
struct PlainRow
{
    int id;
    int source;
    // Mostly the row's own id. CHAN_CalO2 and CHAN_CalCO2 instead load what is stored for
    // CHAN_O2Pct and CHAN_CO2Pct, and rows without an entry to name pass 0.
    int calibrationId;
};

// A source may be a row itself, so one request walks down the table: CHAN_DelVolume needs
// CHAN_Volume, which needs CHAN_STFCorFlow, which is wired by the switch in Wire. Rows must not
// form a loop: a channel is marked active only after its sources are wired, so a loop would
// recurse without end.
const PlainRow PLAIN_LINKS[] = {
    {CHAN_LoFlowZeroV, CHAN_LoFlowV, CHAN_LoFlowZeroV},
    {CHAN_HiFlowZeroV, CHAN_HiFlowV, CHAN_HiFlowZeroV},
    {CHAN_DelSTFCorFlow, CHAN_STFCorFlow, CHAN_DelSTFCorFlow},
    {CHAN_Volume, CHAN_STFCorFlow, CHAN_Volume},
    {CHAN_VolUncorr, CHAN_Flow, CHAN_VolUncorr},
    {CHAN_DelFlow, CHAN_Flow, CHAN_DelFlow},
    {CHAN_DelVolume, CHAN_Volume, CHAN_DelVolume},
    {CHAN_BoxPrZeroV, CHAN_BoxPrV, CHAN_BoxPrZeroV},
    {CHAN_BoxPr, CHAN_BoxPrZeroV, CHAN_BoxPr},
    {CHAN_MouthPrZeroV, CHAN_MouthPrV, CHAN_MouthPrZeroV},
    {CHAN_MouthPr, CHAN_MouthPrZeroV, CHAN_MouthPr},
    {CHAN_DelMouthPr, CHAN_MouthPr, CHAN_DelMouthPr},
    {CHAN_MIPMEPZeroV, CHAN_MIPMEPV, CHAN_MIPMEPZeroV},
    {CHAN_MIPMEP, CHAN_MIPMEPZeroV, CHAN_MIPMEP},
    {CHAN_GC, CHAN_GCV, CHAN_GC},
    {CHAN_HR, CHAN_HRV, CHAN_HR},
    {CHAN_SpeedKPH, CHAN_SpeedV, CHAN_SpeedKPH},
    {CHAN_Grade, CHAN_ElevV, CHAN_Grade},
    {CHAN_SysBPKPa, CHAN_SysBPV, CHAN_SysBPKPa},
    {CHAN_DiaBPKPa, CHAN_DiaBPV, CHAN_DiaBPKPa},
    {CHAN_SPO2Pct, CHAN_SPO2V, CHAN_SPO2Pct},
    {CHAN_Watts, CHAN_WattsV, CHAN_Watts},
    {CHAN_RPM, CHAN_RPMV, CHAN_RPM},
    {CHAN_CalO2, CHAN_O2V, CHAN_O2Pct},
    {CHAN_CalCO2, CHAN_CO2V, CHAN_CO2Pct},
    {CHAN_DelDDCVolume, CHAN_DelDDCFlow, 0},
    {CHAN_BreathFreq, CHAN_BrState, 0},
    {CHAN_InsTime, CHAN_BrState, 0},
};

// The cast is unchecked, so the caller must know which kind of channel stands behind the id. A
// null pointer stays null.
template <class Kind> Kind* As(QVXChannel* channel)
{
    return static_cast<Kind*>(channel);
}

// A stored gain of zero or below counts as not set, so PositiveOr(0.0, 7.0) gives 7.0. NaN also
// gives the fallback, because the comparison is false.
double PositiveOr(double gain, double fallback)
{
    return gain > 0.0 ? gain : fallback;
}
} // namespace

// Works from left to right and stops at the first failure. Channels activated before that stay
// active; nothing is rolled back.
bool QVXKTRVKTR::ActivateAll(std::initializer_list<int> channelIds)
{
    for (int id : channelIds)
        if (!ActivateChannel(id))
            return false;
    return true;
}

// The result tells only whether the input channel could be activated, not whether a calibration
// was found for it.
bool QVXKTRVKTR::LinkRaw(int channelId, int calibrationId)
{
    QVXChannel* channel = ActivateVChan(channelId);
    LoadChannelCal(channel, calibrationId);
    return channel != nullptr;
}

// Entry point of the wiring, called again by Wire for each source, so everything upstream is ready
// before this channel is marked active. A channel that is already active is accepted at once,
// which lets consumers share a source: CHAN_FlowV feeds both CHAN_Flow and CHAN_STFCorFlow but is
// wired once. If wiring fails halfway, the sources that succeeded stay active.
bool QVXKTRVKTR::ActivateChannel(int channelId)
{
    QVXChannel* channel = GetChannel(channelId);
    if (channel == nullptr)
        return false;
    if (channel->IsActive())
        return true;
    // Has to come before Wire, so that nothing Reset clears can undo the links and settings made
    // there.
    channel->Reset();
    int pneumoType = GetDevSpecInt(HWS_PneumoType);
    // Ids with the raw input flag skip the tables and the switch and go straight to the input
    // channel.
    bool wired = (channelId & RAW_INPUT_CHANNEL_FLAG) != 0 ? ActivateVChan(channelId) != nullptr
                                                           : Wire(channelId, channel, pneumoType);
    if (wired)
        channel->SetActive(true);
    return wired;
}

// Looks the id up in the plain rows, then the breath statistics, then the switch, and last among
// the raw volts ids. The first match decides, so an id listed in a table never reaches the switch.
// Sources are activated before they are linked, and set-up values are read here, so a changed
// entry has no effect on a channel until it is wired again.
bool QVXKTRVKTR::Wire(int id, QVXChannel* channel, int pneumoType)
{
    const int type = int(GetHwType());
    for (const PlainRow& row : PLAIN_LINKS)
        if (row.id == id)
        {
            if (!ActivateChannel(row.source) || !LinkSource(channel, row.source, row.calibrationId))
                return false;
            if (id == CHAN_Watts || id == CHAN_RPM)
                channel->SetAverageSeconds(Setup(HWS_BikeAvgPeriod));
            return true;
        }
    for (const BreathStatRow& row : BREATH_STATS)
        if (row.id == id)
            return WireBreathStat(id, channel);

    const bool humanMode = GetDevSpecBool(HWS_HumanMode);
    double temperature = 0.0, pressure = 0.0, humidity = 0.0;
    GetEnvironment(temperature, pressure, humidity);
    switch (id)
    {
    case CHAN_Time:
        return true;
    case CHAN_FlowV:
        // With m_rawFlowV the flow volts are a single input. Otherwise they are built from the low
        // and high ranges, which pulls in both zero channels and both square-root channels.
        return m_rawFlowV ? LinkRaw(id, CHAN_FlowV) : WireFlowVolts(channel, pneumoType);
    case CHAN_CO2V:
        return LinkRaw(id, CHAN_CO2V);
    case CHAN_LoSqrtFlow:
    case CHAN_HiSqrtFlow:
        return WireSqrt(id, channel, pneumoType);
    case CHAN_Flow:
        // On types outside StrokeFlowTypes this channel keeps a default model, while
        // CHAN_STFCorFlow below gets the stroke model on each type.
        return ConfigureFlowChannel(id, As<QVXFlowChannel>(channel), StrokeFlowTypes.Contains(type));
    case CHAN_STFCorFlow:
        return ConfigureFlowChannel(id, As<QVXFlowChannel>(channel), true);
    case CHAN_TempDegC:
    case CHAN_BarommHg:
    case CHAN_Humidity:
    {
        // One offset picks from four runs of ids, so the value channels, the volts channels, the
        // gains and the offsets must keep the same order. An id two past CHAN_TempDegC reads
        // CHAN_TempV + 2, HWS_EnvTempGain + 2 and HWS_EnvTempOffsetV + 2.
        const int offset = id - CHAN_TempDegC;
        const int source = CHAN_TempV + offset;
        if (!ActivateChannel(source) || !LinkSource(channel, source, 0))
            return false;
        channel->SetGain(Setup(HWS_EnvTempGain + offset));
        channel->SetOffset(Setup(HWS_EnvTempOffsetV + offset));
        if (id != CHAN_BarommHg)
            channel->SetAverageSeconds(2.0);
        return true;
    }
    case CHAN_O2CellPr:
    case CHAN_CO2CellPr:
        if (!ActivateChannel(CHAN_BarommHg) || !LinkSource(channel, CHAN_BarommHg, 0))
            return false;
        // The cell pressure is the barometer plus a fixed bias. The same bias goes into the
        // numerator of the pressure correction below, so the two must use the same entry.
        channel->SetPostOffset(Setup(id == CHAN_O2CellPr ? HWS_O2HiCellPrBias : HWS_CO2HiCellPrBias));
        return true;
    case CHAN_O2PrPctCorr:
    case CHAN_CO2PrPctCorr:
    {
        const bool o2 = id == CHAN_O2PrPctCorr;
        const int cell = o2 ? CHAN_O2CellPr : CHAN_CO2CellPr;
        auto* ratio = As<QVXRatioChannel>(channel);
        if (HasInputChannel(cell))
        {
            // The correction is (standard pressure + bias) / cell pressure. With a standard of
            // 740, a bias of 20 and a barometer of 700 this is 760 / 720 = 1.056, or 105.6 after
            // the gain. At a barometer of 740 it is exactly 100.
            double numerator =
                Setup(HWS_GXStdHiSampPr) + Setup(o2 ? HWS_O2HiCellPrBias : HWS_CO2HiCellPrBias);
            if (!ActivateChannel(cell) || !LinkDivisorOnly(ratio, numerator, cell))
                return false;
        }
        else
            SetConstant(ratio, 1.0, 1.0);
        // Set after both branches, so the constant 1.0 of a unit without a cell pressure becomes
        // 100, the neutral value for a percentage.
        channel->SetGain(100.0);
        return true;
    }
    case CHAN_WetO2Pct:
        return ActivateAll({CHAN_CalO2, CHAN_O2PrPctCorr}) &&
               LinkPercent(As<QVXFracChannel>(channel), CHAN_CalO2, 0, CHAN_O2PrPctCorr);
    case CHAN_O2Pct:
    case CHAN_CO2Pct:
    {
        const int wet = id == CHAN_O2Pct ? CHAN_WetO2Pct : CHAN_WetCO2Pct;
        auto* dry = As<QVXDryGasPctChannel>(channel);
        if (!ActivateAll({wet, CHAN_SimH2OPct}) || !LinkH2OPercent(dry, wet, 0, CHAN_SimH2OPct))
            return false;
        // Values kept from an earlier use must not run into this one. StartSampling clears
        // CHAN_O2Pct again at each start.
        dry->ResetRunningState();
        return true;
    }
    case CHAN_CO2CBCorr:
    {
        if (!ActivateChannel(CHAN_WetO2Pct) || !LinkSource(channel, CHAN_WetO2Pct, 0))
            return false;
        LoadChannelCal(channel, CHAN_CO2CBCorr);
        // The calibrated O2 term is added to 100, so a term of 0 leaves CHAN_CalCO2 unchanged when
        // CHAN_CO2CBV applies this as a percentage, and a term of 2 gives 102 percent.
        channel->SetPostOffset(100.0);
        return true;
    }
    case CHAN_CO2CBV:
        return ActivateAll({CHAN_CO2CBCorr, CHAN_CalCO2}) &&
               LinkPercent(As<QVXFracChannel>(channel), CHAN_CO2CBCorr, 0, CHAN_CalCO2);
    case CHAN_WetCO2Pct:
        if (!ActivateAll({CHAN_CO2CBV, CHAN_CO2PrPctCorr}) ||
            !LinkPercent(As<QVXFracChannel>(channel), CHAN_CO2CBV, 0, CHAN_CO2PrPctCorr))
            return false;
        if (!OwnCO2ModelTypes.Contains(type))
            channel->SetModel(QVXFlowTableModel(type));
        return true;
    case CHAN_BrState:
    {
        auto* state = As<QVXBreathStateChannel>(channel);
        int mode = GetDevSpecInt(HWS_BreathDetectMode);
        // A mode the channel refuses fails the activation before any trigger source is touched,
        // and with it the channels that need the breath state.
        if (!state->SetMode(mode))
            return false;
        // The volume and CO2 tests are independent: both triggers are linked if the mode uses
        // both, and a source the mode does not use is not activated from here.
        if (QVXBreathStateChannel::UsesVolumeTrigger(mode))
        {
            if (!ActivateChannel(CHAN_DelVolume))
                return false;
            state->SetVolumeTrigger(GetChannel(CHAN_DelVolume));
        }
        if (QVXBreathStateChannel::UsesCO2Trigger(mode))
        {
            if (!ActivateChannel(CHAN_WetCO2Pct))
                return false;
            state->SetCO2Trigger(GetChannel(CHAN_WetCO2Pct));
        }
        return true;
    }
    case CHAN_SimCO2Pct:
    case CHAN_SimH2OPct:
    {
        // CHAN_SimH2OPct is linked with zeros. Its real values depend on the gas switches and are
        // set by StartSampling, which does so only for an active channel, so it must be activated
        // before sampling starts.
        double inspired = 0.0, expired = 0.0;
        if (id == CHAN_SimCO2Pct)
        {
            const auto& values = QVXLookupHwType(SimCO2Values, type);
            inspired = values[0];
            expired = humanMode ? values[1] : values[2];
        }
        return ActivateAll({CHAN_Flow, CHAN_WetO2Pct}) &&
               LinkFlowModel(As<QVXSimGasPctChannel>(channel), CHAN_Flow, CHAN_WetO2Pct, 4.0, inspired,
                             expired);
    }
    case CHAN_N2Pct:
    case CHAN_ARPct:
    {
        if (id == CHAN_N2Pct && m_rawN2Input)
            return ActivateChannel(CHAN_N2V) && LinkSource(channel, CHAN_N2V, CHAN_N2Pct);
        // Without a measured N2 both gases are derived from O2 and CO2, so a unit lacking the O2
        // input cannot supply them.
        if (!HasInputChannel(CHAN_O2V))
            return false;
        QVXFlowCorr mix;
        mix.SetStandardGasMix(humanMode);
        double n2 = mix.GetGasFraction(QVXFlowCorr::GAS_N2);
        double ar = mix.GetGasFraction(QVXFlowCorr::GAS_AR);
        // Shares the two gases by their part of the standard mix: fractions of 0.78 and 0.01 give
        // 0.987 for N2 and 0.013 for argon, which add up to 1. A mix with neither gives 0 instead
        // of a division by zero.
        double factor = n2 + ar > 0.0 ? (id == CHAN_N2Pct ? n2 : ar) / (n2 + ar) : 0.0;
        if (PlainN2Types.Contains(type))
            factor = id == CHAN_N2Pct ? 1.0 : 0.0;
        return ActivateAll({CHAN_O2Pct, CHAN_SimCO2Pct}) &&
               Link2ndSource(As<QVXDerivedGasPctChannel>(channel), CHAN_O2Pct, CHAN_SimCO2Pct, factor);
    }
    case CHAN_DelFlowDDCPct:
    {
        auto* ddc = As<QVXFlowDDCPctChannel>(channel);
        // ConfigureFlowChannel raises the gas temperature under the same condition. Change both
        // together, or the flow and its gas correction would assume different temperatures.
        double pneumoGasTemp = temperature;
        if (GetDevSpecBool(HWS_ClosedBoxMode) && humanMode)
            pneumoGasTemp += Setup(HWS_ClosedBoxTempOffset);
        double humanPneumoTemp = Setup(HWS_HumanPneumoTemp);
        if (!ActivateAll({CHAN_DelSTFCorFlow, CHAN_N2Pct}))
            return false;
        // A measured N2 needs no other gas, so the remaining ids are passed as 0. A derived N2
        // goes along with the O2, CO2 and argon it was derived with.
        if (m_rawN2Input)
            return LinkGasPercents(ddc, CHAN_DelSTFCorFlow, CHAN_N2Pct, 0, 0, 0, humanMode, humanPneumoTemp,
                                   pneumoGasTemp);
        return ActivateAll({CHAN_O2Pct, CHAN_SimCO2Pct, CHAN_ARPct}) &&
               LinkGasPercents(ddc, CHAN_DelSTFCorFlow, CHAN_N2Pct, CHAN_O2Pct, CHAN_SimCO2Pct, CHAN_ARPct,
                               humanMode, humanPneumoTemp, pneumoGasTemp);
    }
    case CHAN_DelDDCFlow:
    case CHAN_CO2Flow:
    case CHAN_O2Flow:
    case CHAN_N2DDCFlow:
    {
        // The starting values fit CHAN_CO2Flow and CHAN_O2Flow, which only choose the gas: a flow
        // of 2.0 at 21 percent gives 0.42. For CHAN_DelDDCFlow the roles are swapped, with the
        // percentage as source and the flow in the percent place. CHAN_N2DDCFlow then builds on
        // that corrected flow.
        int source = CHAN_DelSTFCorFlow, percent = 0;
        switch (id)
        {
        case CHAN_DelDDCFlow:
            source = CHAN_DelFlowDDCPct;
            percent = CHAN_DelSTFCorFlow;
            break;
        case CHAN_CO2Flow:
            percent = CHAN_CO2Pct;
            break;
        case CHAN_O2Flow:
            percent = CHAN_O2Pct;
            break;
        default:
            source = CHAN_DelDDCFlow;
            percent = CHAN_N2Pct;
            break;
        }
        return ActivateAll({source, percent}) && LinkPercent(As<QVXFracChannel>(channel), source, 0, percent);
    }
    case CHAN_FEAN2:
        return ActivateAll({CHAN_VEN2DDC, CHAN_DelDDCExpVol}) &&
               LinkDivisor(As<QVXRatioChannel>(channel), CHAN_VEN2DDC, CHAN_DelDDCExpVol);
    case CHAN_VCO2MLMIN:
    case CHAN_VO2MLMIN:
    {
        const bool o2 = id == CHAN_VO2MLMIN;
        const int gas = o2 ? CHAN_O2Pct : CHAN_CO2Pct;
        auto* rate = As<QVXCanopyGasRateChannel>(channel);
        double canopyTemp = Setup(HWS_CanopyPneumoTemp);
        if (!ActivateAll({gas, CHAN_BrState, CHAN_DelSTFCorFlow}) ||
            !LinkBreathState(rate, gas, CHAN_BrState, CHAN_DelSTFCorFlow, canopyTemp))
            return false;
        rate->SetGasKind(o2 ? 1 : 0);
        rate->SetCanopyPneumoTemp(canopyTemp);
        // The inspired fraction comes from the set-up, not from a measurement, so a wrong entry
        // shifts the computed rate directly.
        rate->SetInspiredFraction(Setup(o2 ? HWS_CanopyFIO2 : HWS_CanopyFICO2));
        channel->SetGain(1000.0);
        return true;
    }
    case CHAN_VDanO2:
    case CHAN_VDanCO2:
    {
        const int gas = id == CHAN_VDanO2 ? CHAN_O2Pct : CHAN_CO2Pct;
        return ActivateAll({gas, CHAN_BrState, CHAN_DelSTFCorFlow}) &&
               LinkBreathState(As<QVXVDanChan>(channel), gas, CHAN_BrState, CHAN_DelSTFCorFlow);
    }
    default:
        break;
    }
    // Raw volts ids need no row or case of their own. The test relies on the ids from CHAN_FlowV
    // to CHAN_HumidityV forming one block: a new id placed inside it is taken as a raw input and
    // not reported as invalid. CHAN_FlowV itself has returned above.
    if ((id >= CHAN_FlowV && id <= CHAN_HumidityV) || id == CHAN_VertLStrapV || id == CHAN_HRTTL)
        return ActivateVChan(id) != nullptr;
    QVX_REPORT("Invalid channel ID: %d.", id);
    return false;
}

// Joins the two flow ranges into one signal. The zeroed low range is the main source, and the low
// and high square-root channels are the two signals it crosses over between. It fails as a whole
// if either range cannot be wired.
bool QVXKTRVKTR::WireFlowVolts(QVXChannel* channel, int pneumoType)
{
    if (!ActivateAll({CHAN_LoFlowZeroV, CHAN_LoSqrtFlow, CHAN_HiSqrtFlow}))
        return false;
    auto* volts = As<QVXFlowVoltsChannel>(channel);
    volts->SetSource(GetChannel(CHAN_LoFlowZeroV));
    volts->SetLoFlowSource(GetChannel(CHAN_LoSqrtFlow));
    volts->SetHiFlowSource(GetChannel(CHAN_HiSqrtFlow));
    volts->SetThirdSource(nullptr);
    // The set-up may hold the crossover volts with either sign; only their size counts.
    volts->SetCrossoverStartVolts(std::fabs(Setup(HWS_LoFlowVXOverStart)));
    volts->SetCrossoverEndVolts(std::fabs(Setup(HWS_LoFlowVXoverEnd)));
    volts->SetHoldTime(0.1);
    volts->SetReleaseThreshold(0.3);
    channel->SetGain(GetFlowVoltsGain(pneumoType));
    return true;
}

// The stored-calibration types come first and get 1.2 whatever the transducer. StrokeGainTypes get
// 1.2 only while their stroke algorithm is 0. Otherwise the transducer decides: 2.0 for pneumo
// type 1, 5/9 or about 0.556 for the rest.
double QVXKTRVKTR::GetFlowVoltsGain(int pneumoType)
{
    const int type = int(GetHwType());
    const double pneumoGain = pneumoType == 1 ? 2.0 : 5.0 / 9.0;
    if (StoredSqrtCalTypes.Contains(type))
        return 1.2;
    if (StrokeGainTypes.Contains(type))
    {
        int algorithm = GetDevSpecInt(pneumoType == 1 ? HWS_FSTDCAlgorithm : HWS_FSTAlgorithm);
        return algorithm != 0 ? pneumoGain : 1.2;
    }
    return pneumoGain;
}

// Gives inspired gain, 0.0, expired gain, the same three places ConfigureFlowChannel uses. Each
// side falls back on its own: on pneumo type 1 a high range with an expired gain of 0 gives
// {stored, 0.0, 2.0}. The empty result means that the stored calibration stays, and must not be
// set as gains.
std::vector<double> QVXKTRVKTR::GetSqrtGains(bool lowRange, int pneumoType)
{
    if (StoredSqrtCalTypes.Contains(int(GetHwType())))
        return {};
    const bool dc = pneumoType == 1;
    if (lowRange)
    {
        const double fallback = dc ? 0.3 : 1.0;
        return {PositiveOr(Setup(dc ? HWS_FlowDCInsLoSqrtGain : HWS_FlowInsLoSqrtGain), fallback), 0.0,
                PositiveOr(Setup(dc ? HWS_FlowDCExpLoSqrtGain : HWS_FlowExpLoSqrtGain), fallback)};
    }
    const double fallback = dc ? 2.0 : 7.0;
    return {PositiveOr(Setup(dc ? HWS_FlowDCInsHiSqrtGain : HWS_FlowInsHiSqrtGain), fallback), 0.0,
            PositiveOr(Setup(dc ? HWS_FlowDCExpHiSqrtGain : HWS_FlowExpHiSqrtGain), fallback)};
}

bool QVXKTRVKTR::WireSqrt(int id, QVXChannel* channel, int pneumoType)
{
    const bool low = id == CHAN_LoSqrtFlow;
    const int zero = low ? CHAN_LoFlowZeroV : CHAN_HiFlowZeroV;
    if (!ActivateChannel(zero) || !LinkSource(channel, zero, id))
        return false;
    auto* sqrtChannel = As<QVXSqrtChannel>(channel);
    const bool dc = pneumoType == 1;
    // Set before the return for stored calibrations, so the noise threshold of the low range
    // applies to those types too.
    if (low)
        sqrtChannel->SetThreshold(std::fabs(Setup(HWS_LoFlowVNoiseThresh)));
    // These types keep the calibration loaded with the link above; gains set after this point
    // would overwrite it.
    if (StoredSqrtCalTypes.Contains(int(GetHwType())))
        return true;
    channel->SetGains(GetSqrtGains(low, pneumoType));
    if (low)
        return true;
    channel->SetOffsets({Setup(dc ? HWS_FlowDCInsHiSqrtOffset : HWS_FlowInsHiSqrtOffset), 0.0,
                         Setup(dc ? HWS_FlowDCExpHiSqrtOffset : HWS_FlowExpHiSqrtOffset)});
    // The channel takes one phase difference, so the two directions are averaged: 0.02 and 0.04
    // give 0.03.
    sqrtChannel->SetPhaseDifference((Setup(dc ? HWS_FlowDCInsPhaseDiff : HWS_FlowInsPhaseDiff) +
                                     Setup(dc ? HWS_FlowDCExpPhaseDiff : HWS_FlowExpPhaseDiff)) /
                                    2.0);
    return true;
}

// Fetches its row by id, links the statistic to its value, the breath state and the reference
// flow, and then sets phase, statistic, gain and band. An id without a row fails before anything
// is activated.
bool QVXKTRVKTR::WireBreathStat(int id, QVXChannel* channel)
{
    const BreathStatRow* row = nullptr;
    for (const BreathStatRow& candidate : BREATH_STATS)
        if (candidate.id == id)
            row = &candidate;
    auto* stat = As<QVXBreathPhaseStatChannel>(channel);
    if (row == nullptr || !ActivateAll({row->value, CHAN_BrState, row->referenceFlow}) ||
        !LinkBreathState(stat, row->value, CHAN_BrState, row->referenceFlow))
        return false;
    stat->SetPhase(row->phase);
    // A statistic number the channel refuses makes the activation fail, so a wrong table entry
    // shows at wiring and not as a wrong result.
    if (!stat->SetStatisticChecked(row->statistic))
        return false;
    stat->SetStartPercent(0);
    stat->SetWindowPercent(100);
    if (row->gain != 0.0)
        channel->SetGain(row->gain);
    const int type = int(GetHwType());
    // Applies to a derived N2 only, on the listed types. The gain of 0.01 has already made the
    // value a fraction, so 0.80 becomes 0.78.
    if (id == CHAN_FETN2 && !m_rawN2Input && QVXHwTypeSet{{22, 23}, {27, 28}, {34, 35}}.Contains(type))
        channel->SetPostOffset(-0.02);
    if (id == CHAN_FIO2)
        stat->SetPlateauThreshold(Setup(HWS_InspO2PlateauThresh));
    const double noise = Setup(HWS_LoFlowVNoiseThresh);
    switch (row->band)
    {
    case Band::InsFixed:
        // The fixed bands reach 0.005 past zero, so a small reading of the wrong sign still
        // counts: -0.003 is inside the inspired band and -0.01 is not.
        stat->SetBandLow(-0.005);
        stat->SetBandHigh(DBL_MAX);
        break;
    case Band::ExpFixed:
        stat->SetBandLow(-DBL_MAX);
        stat->SetBandHigh(0.005);
        break;
    case Band::InsNoise:
        stat->SetBandLow(noise);
        stat->SetBandHigh(DBL_MAX);
        break;
    case Band::ExpNoise:
        stat->SetBandLow(-DBL_MAX);
        stat->SetBandHigh(noise);
        break;
    case Band::None:
        // Returns here because the percentage below is meant for the banded flow volts rows only.
        return true;
    }
    stat->SetPercentage(65.0);
    return true;
}

// Scales flow from reference conditions to the present ones by the root of molar mass times
// pressure. With an unchanged molar mass, a pressure of 700 against the reference 740 gives
// sqrt(740 / 700) = 1.028. All three sensors are required, and the factor is 1.0 if one is
// missing.
double QVXKTRVKTR::GetFlowDensityFactor()
{
    if (!HasEnvSensor(0) || !HasEnvSensor(1) || !HasEnvSensor(2))
        return 1.0;
    QVXFlowCorr mix;
    mix.SetTemperature(23.0);
    mix.SetPressure(740.0);
    mix.SetHumidity(26.0);
    mix.SetStandardGasMix(false);
    double reference = std::sqrt(mix.GetMeanMolarMass() * 740.0);
    double temperature = 0.0, pressure = 0.0, humidity = 0.0;
    GetEnvironment(temperature, pressure, humidity);
    // The same mix object is used again, so the gas composition is equal on both sides and only
    // the surroundings differ.
    mix.SetTemperature(temperature);
    mix.SetPressure(pressure);
    mix.SetHumidity(humidity);
    double current = std::sqrt(mix.GetMeanMolarMass() * pressure);
    // A pressure of zero would make the divisor zero; the flow is then left unscaled.
    return current != 0.0 ? reference / current : 1.0;
}

// Serves CHAN_Flow and CHAN_STFCorFlow. It first chooses the model that turns flow volts into
// flow, then sets gains for the present surroundings. These are read once, so a later change of
// temperature or pressure has no effect until this runs again.
bool QVXKTRVKTR::ConfigureFlowChannel(int channelId, QVXFlowChannel* flow, bool useStrokeCalibration)
{
    if (flow == nullptr || !ActivateChannel(CHAN_FlowV) || !LinkSource(flow, CHAN_FlowV, channelId))
        return false;
    // Without stroke calibration the model stays as constructed, but it is still set below and
    // replaces one left from an earlier wiring.
    QVXChanModel model;
    const int pneumoType = GetDevSpecInt(HWS_PneumoType);
    if (useStrokeCalibration)
    {
        const bool dc = pneumoType == 1;
        int algorithm = GetDevSpecInt(dc ? HWS_FSTDCAlgorithm : HWS_FSTAlgorithm);
        double syringe = Setup(dc ? HWS_FSTDCSyringeVol : HWS_FSTSyringeVol);
        std::vector<int32_t> targets, insVols, insVolts, expVols, expVolts;
        GetDevSpecIntArray(dc ? HWS_FSTDCTargFlows : HWS_FSTTargFlows, targets);
        GetDevSpecIntArray(dc ? HWS_FSTDCInsStrokeVols : HWS_FSTInsStrokeVols, insVols);
        GetDevSpecIntArray(dc ? HWS_FSTDCInsStrokeVolts : HWS_FSTInsStrokeVolts, insVolts);
        GetDevSpecIntArray(dc ? HWS_FSTDCExpStrokeVols : HWS_FSTExpStrokeVols, expVols);
        GetDevSpecIntArray(dc ? HWS_FSTDCExpStrokeVolts : HWS_FSTExpStrokeVolts, expVolts);
        // The stored data choose the model. No syringe volume means the shape table, a volume
        // without inspired stroke volumes means the three slow strokes each way, and with stroke
        // volumes the full stroke set is used.
        if (syringe <= 0.0)
        {
            std::vector<double> factors;
            GetDevSpecDoubleArray(HWS_FlowShapeTblFile, factors);
            QVXSqrtTable table;
            // The table must get its size from the number of factors before they are copied in.
            table.Setup(int(factors.size()), -10.0, 10.0);
            table.CopyFrom(factors);
            table.FillChanModel(model);
        }
        else if (insVols.empty())
        {
            // Reads three entries in a row, so the slow stroke ids must stay consecutive.
            auto three = [this](int first) {
                return std::vector<double>{Setup(first), Setup(first + 1), Setup(first + 2)};
            };
            QVXDressATFlowVLin linearisation;
            linearisation.Build(syringe, three(HWS_FSTInspSlowStrokeV), three(HWS_FSTInspSlowStrokeVol),
                                three(HWS_FSTExpSlowStrokeV), three(HWS_FSTExpSlowStrokeVol));
            linearisation.FillModel(FLOW_MODEL_POINTS, model);
        }
        else
        {
            QVXDress1Dress24FlowVLin linearisation;
            linearisation.Build(syringe, algorithm, pneumoType, targets, insVolts, insVols, expVolts,
                                expVols);
            linearisation.FillModel(FLOW_MODEL_POINTS, model);
        }
    }
    flow->SetModel(model);
    flow->SetNoiseThreshold(Setup(HWS_FlowVNoiseThresh));
    flow->SetGateParameter(GetDevSpecInt(HWS_StickyZero));
    flow->SetNoiseGate(true);

    double temperature = 0.0, pressure = 0.0, humidity = 0.0;
    GetEnvironment(temperature, pressure, humidity);
    const bool humanMode = GetDevSpecBool(HWS_HumanMode);
    double pneumoGasTemp = temperature;
    if (GetDevSpecBool(HWS_ClosedBoxMode) && humanMode)
        pneumoGasTemp += Setup(HWS_ClosedBoxTempOffset);
    QVXFlowCorrSet corrections;
    corrections.Configure(temperature, pressure, humidity, humanMode, Setup(HWS_HumanPneumoTemp),
                          pneumoGasTemp, humidity);
    const double inspiratory = corrections.GetRatio(false);
    const double expiratory = corrections.GetRatio(true);

    double offset = 0.0, delay = 0.0;
    std::vector<double> gains;
    // Both flow channels use the gains stored for CHAN_Flow, whichever one is being configured, so
    // one gain calibration serves both.
    GetChannelCal(CHAN_Flow, offset, gains, delay);
    // Missing gains count as 1.0: a single stored gain of 1.1 applies to inspiration only and
    // leaves expiration at 1.0.
    const double g0 = gains.empty() ? 1.0 : gains[0];
    const double g2 = gains.size() < 3 ? 1.0 : gains[2];
    const double k = GetFlowDensityFactor();
    // Density factor, calibration gain and gas correction multiply per direction: 1.028 * 1.02 *
    // 0.95 gives 0.996.
    flow->SetGains({k * g0 * inspiratory, 0.0, k * g2 * expiratory});
    return true;
}

// Sets what depends on the switches and the surroundings at this start, on channels wired earlier.
bool QVXKTRVKTR::StartSampling(const std::vector<bool>& switchStates, double alignmentDelay)
{
    // A switch beyond the end of the list counts as off, so a short or empty list is accepted.
    auto state = [&](int switchId)
    { return size_t(switchId) < switchStates.size() && switchStates[size_t(switchId)]; };
    // IOSW_PatValveDist alone does not mean dry gas; one of the two gas selections must be on as
    // well.
    const bool dryGas = state(IOSW_CPXCalGas) || state(IOSW_CPXRefGas) || state(IOSW_CPXAir) ||
                        state(IOSW_CPXElevCO2) || state(IOSW_CPXSpanGas) ||
                        (state(IOSW_PatValveDist) && (state(IOSW_DLCOGasSelect) || state(IOSW_O2GasSelect)));
    // The bias is valid only at low sample flow, and the explicit 0.0 removes one left from an
    // earlier start. ReadEnvironment relies on this: it clears the stored bias so that it can
    // measure without it.
    if (HasInputChannel(CHAN_CO2V) && IsChannelActive(CHAN_CO2V))
        GetChannel(CHAN_CO2V)->SetPostOffset(GetSwitchState(IOSW_GXLoSmpFlow) ? Setup(HWS_CO2LoVBias) : 0.0);
    auto* simH2O = As<QVXSimGasPctChannel>(GetOwnChannel(CHAN_SimH2OPct));
    if (simH2O->IsActive())
    {
        double temperature = 0.0, pressure = 0.0, humidity = 0.0;
        GetEnvironment(temperature, pressure, humidity);
        const double efficiency = Setup(HWS_GXDryLineEffPct) * 0.01;
        const double rhDry = GetDevSpecBool(HWS_GXDryingCartridge) ? 0.0 : humidity;
        const double rhIn = dryGas ? 0.0 : humidity;
        // Breath is taken as saturated. Outside human mode there is none, so the expired side
        // equals the inspired one.
        const double rhEx = GetDevSpecBool(HWS_HumanMode) ? 100.0 : rhIn;
        double inspired = 0.0, expired = 0.0;
        // Without a valid pressure both water values stay 0, which avoids dividing by zero.
        if (pressure > 0.0)
        {
            // The drying line moves the humidity towards rhDry by its efficiency. At 90 percent
            // efficiency and 50 percent room humidity, a cartridge leaves 5 percent inspired and
            // 10 percent of a saturated breath; without it the figures are 50 and 55. The vapour
            // pressure is then taken as a percentage of the barometer.
            inspired = 100.0 * WaterVaporPressure(temperature, rhIn - (rhIn - rhDry) * efficiency) / pressure;
            expired = 100.0 * WaterVaporPressure(temperature, rhEx - (rhEx - rhDry) * efficiency) / pressure;
        }
        simH2O->SetInspiredValue(inspired);
        simH2O->SetExpiredValue(expired);
    }
    const bool proximal = state(IOSW_PatValveProx);
    for (int id : {CHAN_Flow, CHAN_STFCorFlow})
    {
        auto* flow = As<QVXFlowChannel>(GetOwnChannel(id));
        if (flow->IsActive())
            flow->SetProximalValve(proximal);
    }
    auto* o2 = As<QVXDryGasPctChannel>(GetOwnChannel(CHAN_O2Pct));
    if (o2->IsActive())
        o2->ResetRunningState();
    // The second id names the calibration whose delay is used. A pressure correction and the gas
    // it corrects share one entry, so that both are shifted alike.
    const std::pair<int, int> aligned[] = {{CHAN_O2PrPctCorr, CHAN_O2Pct},
                                           {CHAN_WetO2Pct, CHAN_O2Pct},
                                           {CHAN_CO2PrPctCorr, CHAN_CO2Pct},
                                           {CHAN_CalCO2, CHAN_CO2Pct},
                                           {CHAN_DelFlow, 0},
                                           {CHAN_DelSTFCorFlow, 0},
                                           {CHAN_DelVolume, 0},
                                           {CHAN_DelMouthPr, 0}};
    for (auto [id, calibrationId] : aligned)
        SetAlignedDelay(GetOwnChannel(id), calibrationId, alignmentDelay);
    SetAlignedDelay(m_rawN2.get(), CHAN_N2Pct, alignmentDelay);
    // Comes last, so that the first sample already sees the settings made above.
    return QVXVKTR::StartSampling(switchStates, alignmentDelay);
}
