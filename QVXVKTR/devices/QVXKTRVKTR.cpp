/*
 * Builds the main analyzer's channel objects and decides which of them a unit offers, and with
 * which set-up defaults. The constructor makes an object for each listed channel id, picks an I/O
 * manager by hardware type and port, and then runs AfterConnect. That method asks the I/O manager
 * which raw volt inputs exist; the answers, together with the per-type tables, steer the offers
 * and the enabled set-up entries. The other overrides add calibration, switch and output defaults,
 * load the flow-shape table, and treat the zero-flow switch as a procedure to run instead of a
 * line to set.
 */
#include "QVXKTRVKTR.h"

#include "QVXAssert.h"
#include "QVXBreathFreqChannel.h"
#include "QVXBreathPhaseStatChannel.h"
#include "QVXBreathStateChannel.h"
#include "QVXCanopyGasRateChannel.h"
#include "QVXDerivedGasPctChannel.h"
#include "QVXDryGasPctChannel.h"
#include "QVXFlowChannel.h"
#include "QVXFlowDDCPctChannel.h"
#include "QVXFormat.h"
#include "QVXFlowVoltsChannel.h"
#include "QVXFracChannel.h"
#include "QVXInsTimeChannel.h"
#include "QVXIntegralChannel.h"
#include "QVXKTRVKTRTables.h"
#include "QVXRatioChannel.h"
#include "QVXRegistry.h"
#include "QVXSimGasPctChannel.h"
#include "QVXSqrtChannel.h"
#include "QVXSqrtTable.h"
#include "QVXTimeChannel.h"
#include "QVXVDanChan.h"

#include <cmath>

using namespace QVXKTRTables;

namespace
{
constexpr int SETUP_SEGMENT_REGISTRY = 1;
constexpr uint32_t NOT_APPLICABLE = QVXVKTRSettings::NOT_IN_REGISTRY;

// Selects the class MakeChannel constructs; Plain stands for the base QVXChannel itself.
enum class Kind
{
    Plain,
    Time,
    FlowVolts,
    Sqrt,
    Flow,
    Integral,
    Ratio,
    Frac,
    DryGas,
    SimGas,
    DerivedGas,
    FlowDDC,
    BreathState,
    BreathFreq,
    InsTime,
    BreathStat,
    CanopyRate,
    VDan,
};

// One channel class and the ids it serves. An id belongs in one row only, because the constructor
// would replace its object when it met the id again.
struct KindRow
{
    Kind kind;
    std::vector<int> ids;
};

// The analyzer's own channel objects by kind.
const std::vector<KindRow>& ChannelKinds()
{
    // Built once, on the first call. The constructor indexes m_own with these ids unchecked, so an
    // added id must stay below CHANNEL_TABLE_SIZE; the highest here is 151.
    static const std::vector<KindRow> kinds = {
        {Kind::Plain, {98, 99, 64, 107, 108, 84, 6,   85,  5,   70, 86, 101, 76,  21, 26,
                       27, 29, 28, 33,  24,  25, 123, 124, 125, 61, 62, 150, 151, 96}},
        {Kind::Time, {1}},
        {Kind::FlowVolts, {34}},
        {Kind::Sqrt, {102, 109}},
        {Kind::Flow, {3, 63}},
        {Kind::Integral, {2, 133, 118}},
        {Kind::Ratio, {59, 60, 126}},
        {Kind::Frac, {87, 97, 88, 114, 112, 113, 115}},
        {Kind::DryGas, {66, 67}},
        {Kind::SimGas, {100, 74}},
        {Kind::DerivedGas, {7, 111}},
        {Kind::FlowDDC, {110}},
        {Kind::BreathState, {69}},
        {Kind::BreathFreq, {75}},
        {Kind::InsTime, {10}},
        {Kind::BreathStat, {12, 68, 134, 135, 119, 116, 120, 18,  15,  122, 121, 71,  72,
                            83, 73, 19,  16,  117, 20,  17,  127, 128, 129, 130, 131, 132}},
        {Kind::CanopyRate, {92, 93}},
        {Kind::VDan, {137, 136}},
    };
    return kinds;
}

// Makes a new object on each call and hands its ownership to the caller. Plain leaves the switch
// for the base channel at the end, and so would a new enumerator that has no case yet.
std::unique_ptr<QVXChannel> MakeChannel(Kind kind)
{
    switch (kind)
    {
    case Kind::Time:
        return std::make_unique<QVXTimeChannel>();
    case Kind::FlowVolts:
        return std::make_unique<QVXFlowVoltsChannel>();
    case Kind::Sqrt:
        return std::make_unique<QVXSqrtChannel>();
    case Kind::Flow:
        return std::make_unique<QVXFlowChannel>();
    case Kind::Integral:
        return std::make_unique<QVXIntegralChannel>();
    case Kind::Ratio:
        return std::make_unique<QVXRatioChannel>();
    case Kind::Frac:
        return std::make_unique<QVXFracChannel>();
    case Kind::DryGas:
        return std::make_unique<QVXDryGasPctChannel>();
    case Kind::SimGas:
        return std::make_unique<QVXSimGasPctChannel>();
    case Kind::DerivedGas:
        return std::make_unique<QVXDerivedGasPctChannel>();
    case Kind::FlowDDC:
        return std::make_unique<QVXFlowDDCPctChannel>();
    case Kind::BreathState:
        return std::make_unique<QVXBreathStateChannel>();
    case Kind::BreathFreq:
        return std::make_unique<QVXBreathFreqChannel>();
    case Kind::InsTime:
        return std::make_unique<QVXInsTimeChannel>();
    case Kind::BreathStat:
        return std::make_unique<QVXBreathPhaseStatChannel>();
    case Kind::CanopyRate:
        return std::make_unique<QVXCanopyGasRateChannel>();
    case Kind::VDan:
        return std::make_unique<QVXVDanChan>();
    case Kind::Plain:
        break;
    }
    return std::make_unique<QVXChannel>();
}

bool IsType(int type, std::initializer_list<int> types)
{
    for (int candidate : types)
        if (candidate == type)
            return true;
    return false;
}
} // namespace

// Objects are made for the listed ids on any unit, whatever its inputs; whether one is put to use
// is settled later, when AfterConnect offers it.
QVXKTRVKTR::QVXKTRVKTR(HARDWARE_TYPE hwType, HARDWARE_COM_PORT port, int deviceIndex)
    : QVXVKTR(hwType, port, deviceIndex)
{
    for (const KindRow& row : ChannelKinds())
        for (int id : row.ids)
            m_own[size_t(id)] = MakeChannel(row.kind);
    // A second N2 object, used in place of the one in m_own when the unit has a raw N2 input;
    // Offer chooses between them.
    m_rawN2 = std::make_unique<QVXChannel>();
    m_lastCO2BiasTime.reset();

    // Type 5 is in neither set, and the port decides for it: port 3, say, takes the first I/O
    // manager, while port 0 falls through to the second.
    int type = int(hwType);
    if (BoardAnalyzerTypes.Contains(type) || (type == 5 && int(port) != 0))
        CreateIOMan("QVXKTRIOMan");
    else if (USBAnalyzerTypes.Contains(type) || type == 5)
        CreateIOMan("QVXDKTRIOMan");
    else
        QVX_REPORT("Unknown hardware for IOMan creation: %d!", type);

    QVXHwSetupSettings& setup = GetHwSetupSettings();
    setup.SetInt(HWS_BreathDetectMode, 6);
    setup.SetBool(HWS_ClosedBoxMode, false);
    setup.SetBool(HWS_HumanMode, false);
    setup.SetDouble(HWS_CanopyFICO2, 0.0);
    setup.SetDouble(HWS_CanopyFIO2, 0.0);
    for (int32_t id : RegistryEntries)
        setup.SetEntrySegment(id, SETUP_SEGMENT_REGISTRY);
    // Runs last because it needs the I/O manager and the segment assignments made above.
    AfterConnect();
}

// The body runs before the members are destroyed, so the channel objects still exist while the I/O
// manager is deleted.
QVXKTRVKTR::~QVXKTRVKTR()
{
    DeleteIOMan();
}

// The device keeps ownership of what it returns. An id inside the table range gives null too when
// ChannelKinds does not list it, so callers must test the result.
QVXChannel* QVXKTRVKTR::GetOwnChannel(int channelId, bool rawN2) const
{
    if (channelId == CHAN_N2Pct && rawN2)
        return m_rawN2.get();
    if (channelId <= 0 || channelId >= CHANNEL_TABLE_SIZE)
        return nullptr;
    return m_own[size_t(channelId)].get();
}

// Connection and set-up defaults

void QVXKTRVKTR::Offer(int channelId)
{
    // For N2 the object depends on m_rawN2Input, so AfterConnect has to read the inputs before it
    // offers that id.
    SetTableChannel(channelId, GetOwnChannel(channelId, channelId == CHAN_N2Pct && m_rawN2Input));
}

// MarkAsDefault takes no value of its own, so the value must be set before it is called.
void QVXKTRVKTR::Enable(int id, double value)
{
    GetHwSetupSettings().SetEntryFlags(id, NOT_APPLICABLE, true);
    GetHwSetupSettings().SetDouble(id, value);
    GetHwSetupSettings().MarkAsDefault(id);
}

// The order of calls in Enable holds here and in EnableBool as well; only the typed setter
// differs.
void QVXKTRVKTR::EnableInt(int id, int value)
{
    GetHwSetupSettings().SetEntryFlags(id, NOT_APPLICABLE, true);
    GetHwSetupSettings().SetInt(id, value);
    GetHwSetupSettings().MarkAsDefault(id);
}

void QVXKTRVKTR::EnableBool(int id, bool value)
{
    GetHwSetupSettings().SetEntryFlags(id, NOT_APPLICABLE, true);
    GetHwSetupSettings().SetBool(id, value);
    GetHwSetupSettings().MarkAsDefault(id);
}

// Reads the raw inputs first, then offers the channels that depend on a single input and those
// that need a combination, such as O2 flow, which takes both a flow and an O2 input. The Enable
// calls write values, so a further run puts those entries back to their defaults.
void QVXKTRVKTR::AfterConnect()
{
    QVXVKTR::AfterConnect();
    // A hardware type in neither set gets no I/O manager from the constructor, and the input
    // queries below would then dereference null.
    if (GetIOMan() == nullptr)
        return;
    QVXHwSetupSettings& setup = GetHwSetupSettings();
    // This segment-wide change comes before the Enable calls, which set the same flag entry by
    // entry; in the other order it could undo them.
    setup.SetSegmentFlags(SETUP_SEGMENT_REGISTRY, NOT_APPLICABLE, false);
    const int type = int(GetHwType());
    const bool highCell = HighCellTypes.Contains(type);
    // Index 0 is a valid input; only a negative index means the input is absent.
    auto raw = [this](int id) { return GetIOMan()->GetInputIndex(id) >= 0; };
    auto offerAll = [this](std::initializer_list<int> ids)
    {
        for (int id : ids)
            Offer(id);
    };
    m_rawFlowV = raw(CHAN_FlowV);
    m_rawN2Input = raw(CHAN_N2V);
    // Two ranges count only without a direct flow input, and both must be there. A unit with the
    // low range alone has hasFlow false, yet still gets the low-range channels below.
    const bool twoRange = !m_rawFlowV && raw(CHAN_LoFlowV) && raw(CHAN_HiFlowV);
    const bool hasFlow = m_rawFlowV || twoRange;
    const bool hasO2 = raw(CHAN_O2V);
    const bool hasCO2 = raw(CHAN_CO2V);

    if (m_rawFlowV)
        Enable(HWS_FlowVNoiseThresh, 0.01);
    else if (twoRange)
    {
        // Offered in the two-range case alone, where no raw input carries this id.
        Offer(CHAN_FlowV);
        // Written straight to the set-up, so the refusal in SetDevSpecInt does not apply: type 32
        // gets 1 here, and later requests through that method leave it alone.
        EnableInt(HWS_PneumoType, IsType(type, {32, 65}) ? 1 : 0);
        Enable(HWS_LoFlowVXOverStart, 8.5);
        Enable(HWS_LoFlowVXoverEnd, 9.5);
    }
    if (raw(CHAN_LoFlowV))
    {
        offerAll({CHAN_LoFlowZeroV, CHAN_LoSqrtFlow, CHAN_AvgExpLoFloV, CHAN_AvgInsLoFloV});
        // Type 21 gets 0.006 and type 55 gets 0.0035; type 40 is in no row and takes the last
        // row's 0.003.
        Enable(HWS_LoFlowVNoiseThresh, QVXLookupHwType(LoFlowNoiseThresh, type)[0]);
    }
    if (raw(CHAN_HiFlowV))
        offerAll({CHAN_HiFlowZeroV, CHAN_HiSqrtFlow, CHAN_AvgExpHiFloV, CHAN_AvgInsHiFloV});
    if (hasFlow)
    {
        offerAll({CHAN_Flow, CHAN_STFCorFlow, CHAN_DelSTFCorFlow});
        EnableInt(HWS_StickyZero, 300);
        Enable(HWS_HumanPneumoTemp, 30.0);
    }
    if (raw(CHAN_BoxPrV))
    {
        offerAll({CHAN_BoxPrZeroV, CHAN_BoxPr});
        Enable(HWS_ClosedBoxTempOffset, 2.5);
    }
    if (raw(CHAN_GCV))
    {
        Offer(CHAN_GC);
        const auto& timing = QVXLookupHwType(DLCOTiming, type);
        // The six entries are reached as consecutive ids, in the column order of DLCOTiming.
        // Renumbering the ids or moving a column would put values into the wrong entries.
        for (int k = 0; k < 6; ++k)
            Enable(HWS_DLCOPreLineFlushTime + k, timing[size_t(k)]);
    }
    // Each pair is a raw volt input and the channel offered when that input is present.
    const std::pair<int, int> instruments[] = {{CHAN_HRV, CHAN_HR},          {CHAN_SpeedV, CHAN_SpeedKPH},
                                               {CHAN_ElevV, CHAN_Grade},     {CHAN_WattsV, CHAN_Watts},
                                               {CHAN_RPMV, CHAN_RPM},        {CHAN_SysBPV, CHAN_SysBPKPa},
                                               {CHAN_DiaBPV, CHAN_DiaBPKPa}, {CHAN_SPO2V, CHAN_SPO2Pct}};
    for (auto [input, id] : instruments)
        if (raw(input))
            Offer(id);
    // These need no particular input, so any unit that has an I/O manager offers them.
    offerAll({CHAN_Time, CHAN_BrState, CHAN_BreathFreq, CHAN_InsTime});
    if (hasFlow)
        offerAll({CHAN_Volume, CHAN_VolUncorr, CHAN_DelFlow, CHAN_DelVolume, CHAN_ExpVolume,
                  CHAN_ExpVolUncorr, CHAN_MaxExpFlow, CHAN_AvgExpFlowV, CHAN_InsVolume, CHAN_InsVolUncorr,
                  CHAN_MaxInsFlow, CHAN_AvgInsFlowV});
    if (raw(CHAN_MouthPrV))
        offerAll({CHAN_MouthPrZeroV, CHAN_MouthPr, CHAN_DelMouthPr, CHAN_MaxExpMouth, CHAN_MaxInsMouth});
    if (raw(CHAN_MIPMEPV))
        offerAll({CHAN_MIPMEPZeroV, CHAN_MIPMEP});
    if (hasO2)
    {
        // The CO2 channel in this list is the simulated one, so an O2 input is enough for it; the
        // measured CO2 channels wait for hasCO2.
        offerAll({CHAN_CalO2, CHAN_O2PrPctCorr, CHAN_WetO2Pct, CHAN_O2Pct, CHAN_SimCO2Pct, CHAN_SimH2OPct,
                  CHAN_ARPct});
        Enable(HWS_InspO2PlateauThresh, 0.03);
        EnableBool(HWS_GXDryingCartridge, highCell);
        Enable(HWS_GXDryLineEffPct, highCell ? 100.0 : 88.0);
        const auto& timing = QVXLookupHwType(GasCalO2Timing, type);
        Enable(HWS_GXCalO2TimeOffset, timing[0]);
        Enable(HWS_GXCalPreFlushTime, timing[1]);
        Enable(HWS_GXCalFlushTime, timing[2]);
        Enable(HWS_GXCalO2PDRespPct, timing[3]);
        // Registered as text with one decimal: type 21 gives "50.0", and type 32, which is in no
        // row, gives "0.0".
        setup.AddEarlierDefault(HWS_GXCalO2PDRespPct,
                                QVXFormat("%.1f", QVXLookupHwType(EarlierGasCalO2PDRespPct, type)[0]));
    }
    if (hasCO2)
    {
        offerAll({CHAN_CalCO2, CHAN_CO2CBCorr, CHAN_CO2CBV, CHAN_CO2PrPctCorr, CHAN_WetCO2Pct, CHAN_CO2Pct});
        const auto& timing = QVXLookupHwType(GasCalCO2Timing, type);
        Enable(HWS_GXCalCO2TimeOffset, timing[0]);
        Enable(HWS_GXCalCO2PDRespPct, timing[1]);
        setup.AddEarlierDefault(HWS_GXCalCO2PDRespPct,
                                QVXFormat("%.1f", QVXLookupHwType(EarlierGasCalCO2PDRespPct, type)[0]));
        if (highCell)
            Enable(HWS_CO2HiCellPrBias, 15.0);
    }
    // Either gas switch is enough. Types 37, 42 and 62 accept calibration gas up to 100 % O2, the
    // others up to 24 %.
    if (HasSwitch(IOSW_CPXCalGas) || HasSwitch(IOSW_CPXRefGas))
        Enable(HWS_GXCalMaxO2Pct, IsType(type, {37, 42, 62}) ? 100.0 : 24.0);
    if (hasO2)
    {
        // First values only: the N2 block below replaces the calibration pair with 100 and 0 on
        // some types, so it has to come after this one.
        Enable(HWS_GXGasCalCalO2Pct, 12.0);
        Enable(HWS_GXGasCalCalCO2Pct, 5.0);
        Enable(HWS_GXGasCalRefO2Pct, 21.0);
        Enable(HWS_GXGasCalRefCO2Pct, 0.0);
    }
    // N2 needs no input of its own. With O2 alone, Offer takes the N2 object in m_own instead of
    // m_rawN2.
    const bool hasN2 = hasO2 || m_rawN2Input;
    if (hasN2)
    {
        // Without a raw N2 input, hasN2 can only come from hasO2, so the gas calibration entries
        // changed below have already been enabled.
        if (!m_rawN2Input && HasSwitch(IOSW_O2GasSelect))
        {
            EnableBool(HWS_PFGasCalUseExtCalBox, false);
            if (QVXHwTypeSet{{40, 42}, {60, 62}}.Contains(type))
            {
                // Enable has already set the flag on these two entries, so a new value and a new
                // default mark are all they need.
                setup.SetDouble(HWS_GXGasCalCalO2Pct, 100.0);
                setup.SetDouble(HWS_GXGasCalCalCO2Pct, 0.0);
                setup.MarkAsDefault(HWS_GXGasCalCalO2Pct);
                setup.MarkAsDefault(HWS_GXGasCalCalCO2Pct);
            }
            Enable(HWS_PFGasCalCalO2Pct, 100.0);
            Enable(HWS_PFGasCalCalCO2Pct, 0.0);
            Enable(HWS_PFGasCalRefO2Pct, 21.0);
            Enable(HWS_PFGasCalRefCO2Pct, 0.0);
        }
        Offer(CHAN_N2Pct);
        const auto& deadspace = QVXLookupHwType(N2Deadspace, type);
        Enable(HWS_N2FirstBrDeadspace, deadspace[0]);
        Enable(HWS_N2SubseqBrDeadspace, deadspace[1]);
    }
    if (hasFlow && hasO2)
    {
        offerAll({CHAN_O2Flow, CHAN_FETO2, CHAN_FIO2, CHAN_VO2, CHAN_VIO2, CHAN_VO2MLMIN, CHAN_VDanO2});
        Enable(HWS_CanopyPneumoTemp, 25.4);
    }
    if (hasFlow && hasCO2)
        offerAll(
            {CHAN_CO2Flow, CHAN_FETCO2, CHAN_FICO2, CHAN_VCO2, CHAN_VICO2, CHAN_VCO2MLMIN, CHAN_VDanCO2});
    if (hasFlow && hasN2)
        offerAll({CHAN_DelFlowDDCPct, CHAN_DelDDCFlow, CHAN_N2DDCFlow, CHAN_VEN2DDC, CHAN_N2DDCInsVol,
                  CHAN_DelDDCVolume, CHAN_DelDDCExpVol, CHAN_FETN2, CHAN_FEAN2});
    if (HasInputChannel(CHAN_RPM) || HasInputChannel(CHAN_Watts))
        Enable(HWS_BikeAvgPeriod, 1.0);
    if (raw(CHAN_TempV))
        Offer(CHAN_TempDegC);
    if (raw(CHAN_BaroPrV))
    {
        Offer(CHAN_BarommHg);
        if (highCell)
        {
            offerAll({CHAN_O2CellPr, CHAN_CO2CellPr});
            // Of the high-cell types 32, 49 and 65, the first gets 635 and the other two get 510.
            Enable(HWS_GXStdHiSampPr, type == 32 ? 635.0 : 510.0);
            Enable(HWS_O2HiCellPrBias, 0.0);
        }
    }
    if (raw(CHAN_HumidityV))
        Offer(CHAN_Humidity);
    // Zeroing is a switch this class carries out itself, by running ZeroFlow in SetSwitch, so its
    // presence follows the flow inputs.
    Capabilities().SetSwitch(IOSW_ZeroFlow, hasFlow);
    if (HasOutput(DAC_NeonGainV))
    {
        // The next gain starts inside the limits set below: -8.0 lies between -9.0 and -5.8.
        Enable(HWS_NextNeGainDACV, -8.0);
        Enable(HWS_MinNeGainDACV, -9.0);
        Enable(HWS_MaxNeGainDACV, -5.8);
    }
    if (raw(CHAN_BoxPrV))
    {
        Enable(HWS_PlethCalPumpVol, 0.05);
        const bool mouth = raw(CHAN_MouthPrV);
        // With neither mouth pressure nor flow, the box delay is not enabled either, even though
        // box pressure is present.
        if (mouth || hasFlow)
        {
            Enable(HWS_PlethBoxDelayTime, QVXLookupHwType(PlethBoxDelay, type)[0]);
            if (mouth)
                Enable(HWS_PlethMouthDelayTime, QVXLookupHwType(PlethMouthDelay, type)[0]);
            if (hasFlow)
                Enable(HWS_PlethFlowDelayTime, QVXLookupHwType(PlethFlowDelay, type)[0]);
        }
    }
}

// The base class goes first, so the type-specific gains and offsets are laid over whatever it set.
void QVXKTRVKTR::InitChanCalSettings()
{
    QVXVKTR::InitChanCalSettings();
    const int type = int(GetHwType());
    ChanCalSettings& cal = GetChanCalSettings();
    // These types start from one fixed gain per range, 0.461 for the low and about 3.162 for the
    // high. Each gain also needs its raw input, and the I/O manager may be null here.
    bool sqrtTypes = StoredSqrtCalTypes.Contains(type);
    if (sqrtTypes && GetIOMan() && GetIOMan()->GetInputIndex(CHAN_LoFlowV) >= 0)
        cal.SetGains(CHAN_LoSqrtFlow, {0.461});
    if (sqrtTypes && GetIOMan() && GetIOMan()->GetInputIndex(CHAN_HiFlowV) >= 0)
        cal.SetGains(CHAN_HiSqrtFlow, {std::sqrt(10.0)});
    if (HasInputChannel(CHAN_CO2CBV))
        cal.SetGains(CHAN_CO2CBV, {QVXLookupHwType(CO2CBVGain, type)[0]});
    if (GetIOMan() && GetIOMan()->GetInputIndex(CHAN_CO2V) >= 0)
        cal.SetOffset(CHAN_CO2V, QVXLookupHwType(CO2VOffset, type)[0]);
}

void QVXKTRVKTR::InitIOSwitchSettings()
{
    QVXVKTR::InitIOSwitchSettings();
    const int type = int(GetHwType());
    IOSwitchSettings& switches = GetIOSwitchSettings();
    // Skips a switch the unit does not have, so the calls below can name switches freely.
    auto runtimes = [&](int switchId, int32_t seconds)
    {
        if (HasSwitch(switchId))
            switches.SetMinRuntimes(switchId, {seconds});
    };
    // The per-type tables hold doubles; the entries are whole seconds, so the cast loses nothing.
    runtimes(IOSW_MainDevPwr, int32_t(QVXLookupHwType(MainPowerRuntime, type)[0]));
    runtimes(IOSW_HeGasSolenoid, 720);
    runtimes(IOSW_N2Vacuum, 1800);
    runtimes(IOSW_GXVacuum, int32_t(QVXLookupHwType(GXVacuumRuntime, type)[0]));
    runtimes(IOSW_GXLoSmpFlow, 5);
    if (HasSwitch(IOSW_GXLoSmpFlow))
        switches.SetMaxOfftimes(IOSW_GXLoSmpFlow, {5});
    // The limit needs both switches: a unit that can zero its flow but lacks IOSW_NoFlowSolenoids
    // gets none.
    if (HasSwitch(IOSW_NoFlowSolenoids) && HasSwitch(IOSW_ZeroFlow))
        switches.SetMaxOfftimes(IOSW_ZeroFlow, IsType(type, {26, 27, 28})
                                                   ? std::vector<int32_t>{300, 180, 3600, 600, 3600, 1200}
                                                   : std::vector<int32_t>{1200});
}

// The volts are only stored here, for outputs the unit has; SetSwitch calls ApplyDACSettings
// before it zeroes the flow.
void QVXKTRVKTR::InitDACSettings()
{
    QVXVKTR::InitDACSettings();
    const std::pair<int, double> defaults[] = {
        {DAC_LoFlowOffsetV, 0.4}, {DAC_HiFlowOffsetV, 0.4}, {DAC_CO2BulbDimV, 5.0}};
    for (auto [output, volts] : defaults)
        if (HasOutput(output))
            GetDACSettings().SetVolts(output, volts);
}

// The result speaks for the base class's load alone. A shape file that cannot be read is no
// failure, because the built-in factors take its place and the entry is written either way.
bool QVXKTRVKTR::LoadRegistry(const QVXSettingsKey& parentKey)
{
    bool loaded = QVXVKTR::LoadRegistry(parentKey);
    // The file name is appended without a separator, so the folder has to come back with one at
    // its end.
    const std::string folder = QVXRegistry::ConfigurationFolderOr(m_configurationFolder);
    QVXDoubleArray table;
    std::vector<double> values;
    if (table.LoadFile(folder + FLOW_SHAPE_FILE, QVXSqrtTable::DEFAULT_COUNT))
        table.CopyTo(values);
    else
        values = QVXSqrtTable::DefaultFactors();
    GetHwSetupSettings().SetDoubleArray(HWS_FlowShapeTblFile, values);
    return loaded;
}

// Smaller overrides

bool QVXKTRVKTR::HasEnvSensor(int kind) const
{
    // Kinds 0, 1 and 2 ask for temperature, barometric pressure and humidity; other numbers simply
    // report no sensor.
    switch (kind)
    {
    case 0:
        return HasInputChannel(CHAN_TempDegC);
    case 1:
        return HasInputChannel(CHAN_BarommHg);
    case 2:
        return HasInputChannel(CHAN_Humidity);
    default:
        return false;
    }
}

// Finds the largest stored delay among the active gas channels: with 0.35 for O2, 0.42 for CO2 and
// N2 inactive, the result is 0.42. The search starts at 0, so no active channel, or only negative
// delays, gives 0.
double QVXKTRVKTR::GetMaxChannelDelay() const
{
    double delay = 0.0;
    auto consider = [&](const QVXChannel* channel, int calibrationId)
    {
        if (channel == nullptr || !channel->IsActive())
            return;
        double offset = 0.0, stored = 0.0;
        std::vector<double> gains;
        GetChannelCal(calibrationId, offset, gains, stored);
        if (stored > delay)
            delay = stored;
    };
    // The object and the calibration id differ on purpose of the lookup: the wet O2 object tells
    // whether O2 is in use, while its delay is stored under the O2 percentage.
    consider(GetOwnChannel(CHAN_WetO2Pct), CHAN_O2Pct);
    consider(GetOwnChannel(CHAN_CalCO2), CHAN_CO2Pct);
    // Only the raw-fed N2 object is considered; the one in m_own adds no delay of its own here.
    consider(m_rawN2.get(), CHAN_N2Pct);
    return delay;
}

// Zeroing has no lasting on state, since SetSwitch completes the procedure before it returns. Main
// power reads as on, in keeping with SetSwitch, which accepts a change to it without acting.
bool QVXKTRVKTR::GetSwitchState(int switchId)
{
    if (switchId == IOSW_ZeroFlow)
        return false;
    if (switchId == IOSW_MainDevPwr)
        return true;
    return QVXVKTR::GetSwitchState(switchId);
}

// On a fixed type the request is dropped without notice, so a caller has to read the value back to
// learn what holds.
void QVXKTRVKTR::SetDevSpecInt(int id, int value)
{
    if (id == HWS_PneumoType && FixedPneumoTypes.Contains(int(GetHwType())))
        return;
    QVXVKTR::SetDevSpecInt(id, value);
}

// Turning zero-flow on runs the whole procedure and returns its result; turning it off has nothing
// to undo and reports success. Other switches, apart from main power, go to the base class.
bool QVXKTRVKTR::SetSwitch(int switchId, bool on)
{
    if (switchId == IOSW_ZeroFlow)
    {
        if (!on)
            return true;
        // Sends the stored output volts first, so that zeroing starts from them.
        ApplyDACSettings();
        bool zeroed = ZeroFlow();
        // Stamped whatever the outcome, so the time marks the last attempt and not the last
        // success.
        GetIOSwitchSettings().SetSwitchTime(IOSW_ZeroFlow, Now());
        return zeroed;
    }
    if (switchId == IOSW_MainDevPwr)
        return true;
    return QVXVKTR::SetSwitch(switchId, on);
}

// The results of the single calls are not looked at, so a switch that fails does not keep the rest
// from being reset.
void QVXKTRVKTR::ResetSwitches()
{
    for (int id : {IOSW_FlushGasSolenoid, IOSW_DLCOGasSelect, IOSW_O2GasSelect, IOSW_CPXCalGas,
                   IOSW_CPXRefGas, IOSW_CPXSpanGas, IOSW_CPXAir, IOSW_CPXElevCO2, IOSW_O2ZeroSolenoid,
                   IOSW_GXLoSmpFlow, IOSW_PatValveDLCO, IOSW_PatValveDist, IOSW_PatValveProx,
                   IOSW_PatValvePump, IOSW_GCVacuum, IOSW_GCSample})
        SetSwitch(id, false);
    // The one switch that a reset turns on.
    SetSwitch(IOSW_GC500CCPort, true);
    for (int id : {IOSW_GCVacSelect, IOSW_PressBoardZero, IOSW_NoPressure, IOSW_BoxCalPump, IOSW_BoxCloseVent,
                   IOSW_BoxRoomRef, IOSW_ComplianceSolenoid, IOSW_Deadweight, IOSW_FlowFlush,
                   IOSW_FlowBoardZero, IOSW_NoFlowSolenoids})
        SetSwitch(id, false);
    SetOutputVolts(DAC_BikesWatts, 0.0);
    // A reset drives this output to 0, whereas InitDACSettings stores 5.0 as its setting.
    SetOutputVolts(DAC_CO2BulbDimV, 0.0);
}
