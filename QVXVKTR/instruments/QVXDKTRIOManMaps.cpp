// The USB analyzer's input, switch-output and analog-output maps, the
// interlocks between its switch outputs, and the output commands.
#include "QVXDKTRIOMan.h"

#include "QVXAssert.h"
#include "QVXVKTRDefs.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// Ends the commands built below.
constexpr uint8_t CR = 13;

// One row of a map: the hardware types ("21-23,26" style) that put the id
// on one input or output.
struct MapRow
{
    int id;
    const char* hwTypes;
    // Index 0 is a real input or output, which is why Lookup answers -1 and not 0 when no row
    // matches.
    int index;
};

// Walks the list entry by entry: an entry is one number or an inclusive range. With "21-23,26" and
// type 22 the first entry gives first 21 and last 23, a match; type 26 fails there and matches the
// second entry, where last stays equal to first.
bool TypeListed(const char* types, int hwType)
{
    const char* text = types;
    while (*text != '\0')
    {
        char* end = nullptr;
        // The strtol call leaves end on the character after the number, and that character decides
        // between a range, a further entry and the end of the list.
        const long first = std::strtol(text, &end, 10);
        long last = first;
        if (*end == '-')
            last = std::strtol(end + 1, &end, 10);
        if (hwType >= first && hwType <= last)
            return true;
        text = *end == ',' ? end + 1 : end;
        // Text that is neither a number, a dash nor a comma would leave the loop standing on the
        // same character; it ends the search as not listed.
        if (end == text && *text != '\0' && *text != ',')
            break;
    }
    return false;
}

// Both the id and the hardware type must match, and the first such row wins. An id may have
// several rows, so their type lists should not overlap: a later row would be hidden by the earlier
// one.
int Lookup(const MapRow* rows, size_t count, int id, int hwType)
{
    for (size_t row = 0; row < count; ++row)
        if (rows[row].id == id && TypeListed(rows[row].hwTypes, hwType))
            return rows[row].index;
    return -1;
}

// The same channel sits on different inputs on different hardware: CHAN_CO2V is input 1 on type 21
// but input 4 on type 32. A type listed in no row of a channel gets -1 from Lookup.
const MapRow INPUTS[] = {
    {CHAN_CO2V, "21,22,26,27,33,34,43,44,51,52,57,58", 1},
    {CHAN_CO2V, "32,49,65", 4},
    {CHAN_O2V, "21-23,26-28,33-35,51-53,57-59", 0},
    {CHAN_O2V, "32,49,65", 5},
    {CHAN_O2V, "39", 1},
    {CHAN_O2V, "42-45,62", 16},
    {CHAN_GCV, "22,23,27,28,34,35,41,42,44,45,52,53,58,59,61,62", 3},
    {CHAN_HRV, "21,22,26,27,33,34,51,52,57,58", 12},
    {CHAN_HRV, "43,44", 8},
    {CHAN_SpeedV, "21,22,26,27,33,34,43,44,51,52,57,58", 10},
    {CHAN_ElevV, "21,22,26,27,33,34,51,52,57,58", 11},
    {CHAN_ElevV, "43,44", 14},
    {CHAN_WattsV, "21,22,26,27,33,34,51,52,57,58", 8},
    {CHAN_WattsV, "43,44", 2},
    {CHAN_RPMV, "21,22,26,27,33,34,51,52,57,58", 9},
    {CHAN_RPMV, "43,44", 6},
    {CHAN_MouthPrV, "40-42,60-62", 15},
    {CHAN_BoxPrV, "40-42,60-62", 7},
    {CHAN_MIPMEPV, "20", 2},
    {CHAN_MIPMEPV, "22,23,27,28,34,35,52,53,58,59", 5},
    {CHAN_MIPMEPV, "40-42,44,45,60-62", 11},
    {CHAN_SysBPV, "21,22,26,27,33,34,51,52,57,58", 14},
    {CHAN_SysBPV, "43,44", 12},
    {CHAN_DiaBPV, "21,22,26,27,33,34,51,52,57,58", 15},
    {CHAN_DiaBPV, "43,44", 13},
    {CHAN_SPO2V, "21,22,26,27,33,34,51,52,57,58", 13},
    {CHAN_SPO2V, "43,44", 9},
    {CHAN_LoFlowV, "5,21-23,26-28,33-35,51-53,57-59", 7},
    {CHAN_LoFlowV, "20,24,30,32,36,38,49,55,65", 0},
    {CHAN_LoFlowV, "40-45,60-62", 17},
    {CHAN_HiFlowV, "5,21-23,26-28,33-35,51-53,57-59", 16},
    {CHAN_HiFlowV, "20,24,30,32,38,49,55,65", 1},
    {CHAN_HiFlowV, "40-45,60-62", 18},
    {CHAN_TempV, "20,30,32,49,65", 6},
    {CHAN_BaroPrV, "20,30,32,49,65", 7},
    {CHAN_HumidityV, "20,30,32,49,65", 3},
    {CHAN_HRTTL, "21,22,26,27,33,34,51,52,57,58", 17},
    {CHAN_HRTTL, "32,49,65", 16},
    {CHAN_HRTTL, "43,44", 33},
    // The strap cart's straps, on inputs its other channels leave free:
    // our own assignment, as no wiring of theirs is known.
    {CHAN_AbStrapV, "20", 8},
    {CHAN_ChestStrapV, "20", 9},
    {CHAN_VertLStrapV, "20", 10},
};

// O2V2..O2V8 on type 39 and LoFlow2V..LoFlow8V on type 36, in id order.
constexpr int O2_SERIES[] = {0, 4, 5, 11, 15, 3, 7};
// The position is the id's distance from CHAN_LoFlow2V, so the order and the seven entries must
// follow the ids. InputIndexFor checks the range before it indexes.
constexpr int LOW_FLOW_SERIES[] = {1, 3, 4, 5, 6, 16, 7};

// Calibration and reference gas trade outputs 0 and 1 between the two hardware groups, so their
// rows must be changed together. Outputs 61 and 63 lie above the 32 real outputs of the box
// hardware; SetSwitch turns them into commands to real ones.
const MapRow SWITCHES[] = {
    {IOSW_DLCOGasSelect, "22,23,27,28,34,35,41,42,44,45,52,53,58,59,61,62", 6},
    {IOSW_O2GasSelect, "22,23,27,28,34,35,42,44,45,52,53,58,59,62", 7},
    {IOSW_FlushGasSolenoid, "22,23,27,28,34,35,41,42,44,45,52,53,58,59,61,62", 9},
    {IOSW_CPXCalGas, "21-23,26-28,33-35,39,42,51-53,62", 0},
    {IOSW_CPXCalGas, "37,43-45,57-59", 1},
    {IOSW_CPXRefGas, "21-23,26-28,33-35,39,42,51-53,62", 1},
    {IOSW_CPXRefGas, "37,43-45,57-59", 0},
    {IOSW_PatValveProx, "20", 2},
    {IOSW_PatValveProx, "22,23,27,28,34,35,40-42,44,45,52,53,58-62", 4},
    {IOSW_PatValveDist, "22,23,27,28,34,35,40-42,44,45,52,53,58-62", 3},
    {IOSW_PatValveDLCO, "22,23,27,28,34,35,40-42,44,45,52,53,58-62", 5},
    {IOSW_GCSample, "22,23,27,28,34,35,41,42,44,45,52,53,58,59,61,62", 15},
    {IOSW_BoxCalPump, "40-42,60-62", 14},
    {IOSW_BoxCloseVent, "40-42,60-62", 16},
    {IOSW_Deadweight, "40-42,60-62", 8},
    {IOSW_HeGasSolenoid, "22,23,27,28,34,35,41,42,44,45,52,53,58,59,61,62", 11},
    {IOSW_ComplianceSolenoid, "40-42,60-62", 18},
    {IOSW_O2ZeroSolenoid, "21-23,26-28,33-35", 12},
    {IOSW_O2ZeroSolenoid, "32,49,65", 3},
    {IOSW_GXVacuum, "21-23,26-28,33-35,42-45,51-53,57-59,62", 13},
    {IOSW_GXVacuum, "32,49,65", 4},
    {IOSW_GXVacuum, "39", 14},
    {IOSW_FlowBoardZero, "40-45,60-62", 27},
    {IOSW_NoFlowSolenoids, "20,30,32,49,55,65", 0},
    {IOSW_NoFlowSolenoids, "26-28,33-35,40-45,51-53,57-62", 17},
    {IOSW_O2Heater, "39", 6},
    {IOSW_PatValvePump, "20", 1},
    {IOSW_CPXSpanGas, "39", 2},
    {IOSW_FlowTransPwr, "36", 0},
    {IOSW_PressBoardZero, "40-42,60-62", 63},
    {IOSW_NoPressure, "40-42,60-62", 2},
    {IOSW_GCVacSelect, "41,42,61,62", 19},
    {IOSW_FlowFlush, "40-42,60-62", 61},
};

// Types 24 and 38 have no row for DAC_LoFlowOffsetV because their answer depends on the firmware;
// DacOutputFor settles them before it looks here.
const MapRow DAC_OUTPUTS[] = {
    {DAC_BikesWatts, "21,22,26,27,33,34,43,44,51,52,57,58", 1},
    {DAC_LoFlowOffsetV, "20,30,32,49,65", 4},
    {DAC_LoFlowOffsetV, "33-35,51-53,57-59", 2},
    {DAC_LoFlowOffsetV, "55", 0},
    {DAC_HiFlowOffsetV, "20,30,32,49,65", 2},
    {DAC_HiFlowOffsetV, "33-35,51-53,57-59", 3},
    {DAC_HiFlowOffsetV, "55", 1},
    {DAC_CO2BulbDimV, "32,49,65", 1},
    {DAC_NeonGainV, "41,42,61,62", 0},
};

// These are the types of the DAC_NeonGainV row, which puts the gain on output 0. WriteOutput
// pulses a switch after that output on these types, so the two lists must stay alike.
bool IsNeonGainHardware(int hwType)
{
    return hwType == 41 || hwType == 42 || hwType == 61 || hwType == 62;
}

// Hardware of the 32-output family with the box and flush interlocks.
bool IsBoxHardware(int hwType)
{
    // Types 40 and 60 belong here though IsNeonGainHardware leaves them out.
    return (hwType >= 40 && hwType <= 42) || (hwType >= 60 && hwType <= 62);
}
} // namespace

// The two numbered series are answered from their own arrays, each on a single hardware type, and
// other channels from INPUTS. The ids of a series must be consecutive, since the distance from its
// first id is the array position.
int QVXDKTRIOMan::InputIndexFor(int hwType, int channelId)
{
    if (channelId >= CHAN_O2V2 && channelId <= CHAN_O2V8)
        return hwType == 39 ? O2_SERIES[channelId - CHAN_O2V2] : -1;
    if (channelId >= CHAN_LoFlow2V && channelId <= CHAN_LoFlow8V)
        return hwType == 36 ? LOW_FLOW_SERIES[channelId - CHAN_LoFlow2V] : -1;
    return Lookup(INPUTS, std::size(INPUTS), channelId, hwType);
}

int QVXDKTRIOMan::SwitchOutputIndexFor(int hwType, int switchId)
{
    return Lookup(SWITCHES, std::size(SWITCHES), switchId, hwType);
}

int QVXDKTRIOMan::DacOutputFor(int hwType, int outputId, double firmwareVersion)
{
    // The small allowance keeps a version of 1.01 that is stored slightly low as a double from
    // being taken for an older one. Older firmware gets -1, no output.
    if (outputId == DAC_LoFlowOffsetV && (hwType == 24 || hwType == 38))
        return firmwareVersion >= 1.01 - 1e-9 ? 8 : -1;
    return Lookup(DAC_OUTPUTS, std::size(DAC_OUTPUTS), outputId, hwType);
}

// An index known to the base class takes precedence; the hardware map is asked only when the base
// answers -1.
int QVXDKTRIOMan::GetInputIndex(int channelId) const
{
    const int index = QVXIOMan::GetInputIndex(channelId);
    return index != -1 ? index : InputIndexFor(GetHwType(), channelId);
}

int QVXDKTRIOMan::GetSwitchOutputIndex(int switchId) const
{
    const int index = QVXIOMan::GetSwitchOutputIndex(switchId);
    return index != -1 ? index : SwitchOutputIndexFor(GetHwType(), switchId);
}

// Gives each output its voltage range and resolution, then maps the named outputs for this
// hardware. The resolution must suit the way WriteOutput packs the counts: packet types 0 and 2
// send just 12 bits.
void QVXDKTRIOMan::SetupOutputs()
{
    std::lock_guard<std::recursive_mutex> lock(OutputMutex());
    const int hwType = GetHwType();
    for (int output = 0; output < GetNumAnalogOutputs() && output < OUTPUT_SLOTS; ++output)
    {
        switch (m_packetType)
        {
        case 2:
            ConfigureOutput(output, 0.0, hwType == 55 ? 5.0 : 2.5, 12);
            break;
        case 3:
            ConfigureOutput(output, output == 2 || output == 4 || output == 6 ? -5.0 : 0.0, 5.0, 16);
            break;
        default:
            ConfigureOutput(output, -10.0, 10.0, 12);
            break;
        }
    }
    // Outputs this hardware lacks are entered as -1, which replaces what an earlier set-up may
    // have mapped.
    for (int outputId = 0; outputId < NAMED_OUTPUT_COUNT; ++outputId)
        SetDacMap(outputId, DacOutputFor(hwType, outputId, GetFirmwareVersion(0)));
}

// Settles a late command and then hands over to SetSwitch, which does the checks and interlocks.
// WriteOutput calls SetSwitch directly and so does not pass through the settling step.
bool QVXDKTRIOMan::SetSwitchOutput(int index, bool on)
{
    // Not beside a thread a late start left reading the stream.
    if (!SettleLateCommand())
        return false;
    return SetSwitch(index, on);
}

// Works with two records: m_switchOutputDevice for what the analyzer shows and m_switchOutputState
// for what was asked for by itself. Interlocks use the second to decide whether an output they
// switched on may go off again. A failed command returns false at once; commands sent before it
// are not undone.
bool QVXDKTRIOMan::SetSwitch(int output, bool on)
{
    if (IsSampling())
    {
        QVX_REPORT("Not allowed while sampling.");
        return false;
    }
    if (output < 0 || output >= MAX_SWITCH_OUTPUTS)
    {
        QVX_REPORT("Invalid binary output index: %d.", output);
        return false;
    }
    // An output that already shows the state needs no command, and its interlocks are not run
    // again.
    if (m_switchOutputDevice[size_t(output)] == on)
        return true;
    auto shows = [this](int index) { return m_switchOutputDevice[size_t(index)]; };
    // Switches an output when it does not already show the state.
    auto ensure = [&](int index, bool state) { return shows(index) == state || WriteSwitch(index, state); };
    const int hwType = GetHwType();
    // Packet type 0 has this interlock on all its hardware, packet type 1 on the box types and on
    // 44 and 45 only.
    const bool flushInterlock =
        m_packetType == 0 || (m_packetType == 1 && (IsBoxHardware(hwType) || hwType == 44 || hwType == 45));
    if (flushInterlock && output == 9)
    {
        // Output 9 needs 11 on; 11 goes off with it unless set on by itself.
        if (on && !shows(11) && !WriteSwitch(11, true))
            return false;
        if (!on && !m_switchOutputState[11] && !WriteSwitch(11, false))
            return false;
    }
    if (m_packetType == 1 && IsBoxHardware(hwType))
    {
        switch (output)
        {
        case 13:
            // Output 19 has priority over 13: while 19 is on, a change of 13 is refused, and
            // switching 19 on first turns 13 off.
            if (shows(19))
                return false;
            break;
        case 19:
            if (on && shows(13))
            {
                if (!WriteSwitch(13, false))
                    return false;
                // Dropping the request as well means 13 counts as off and does not come back when
                // 19 goes off.
                m_switchOutputState[13] = false;
            }
            break;
        case 61:
            // Output 61 stands for the pair 0 and 1. They go on as 1 then 0 and off in the reverse
            // order.
            if (on)
            {
                if (!ensure(1, true))
                    return false;
                // Clearing the request marks the output as held by 61 alone, even if it had been
                // switched on by itself before; both go off with 61.
                m_switchOutputState[1] = false;
                if (!ensure(0, true))
                    return false;
                m_switchOutputState[0] = false;
            }
            else if (!WriteSwitch(0, false) || !WriteSwitch(1, false))
                return false;
            break;
        case 62:
            if (on)
            {
                // Output 62 stands for 18 and 2. Requests are left as they are here, so switching
                // 62 off spares whichever of the two was also asked for by itself.
                if (!ensure(18, true) || !ensure(2, true))
                    return false;
            }
            else
            {
                if (!m_switchOutputState[2] && !WriteSwitch(2, false))
                    return false;
                if (!m_switchOutputState[18] && !WriteSwitch(18, false))
                    return false;
            }
            break;
        case 63:
            if (on)
            {
                if (!ensure(2, true) || !ensure(15, true))
                    return false;
                // Output 15 is given over to 63 and goes off with it, whereas 2 keeps its own
                // request and may stay on.
                m_switchOutputState[15] = false;
            }
            else
            {
                if (!WriteSwitch(15, false))
                    return false;
                if (!m_switchOutputState[2])
                {
                    // Output 15 has to be off for a while before 2 follows, hence the order and
                    // the pause.
                    Wait(INTERLOCK_PAUSE_MS);
                    if (!WriteSwitch(2, false))
                        return false;
                }
            }
            break;
        default:
            break;
        }
    }
    // Only real outputs get a command of their own. A higher number such as 61 has done its work
    // in the interlocks above, so its state is just recorded; without that record the next request
    // could not tell whether it is on.
    if (output < GetNumSwitchOutputs())
    {
        if (!WriteSwitch(output, on))
            return false;
    }
    else
    {
        m_switchOutputDevice[size_t(output)] = on;
    }
    m_switchOutputState[size_t(output)] = on;
    return true;
}

// Builds the code from the low five bits of the output and a state flag. Output 9 on is 9 + 128 =
// 137; off it is 9 + 64 = 73 on packet type 0 and plain 9 on the others. Packet type 4 takes no
// switch commands.
bool QVXDKTRIOMan::WriteSwitch(int output, bool on)
{
    if (m_packetType == 4)
        return false;
    uint8_t code = uint8_t(output & 31);
    if (on)
        code = uint8_t(code | 128);
    else if (m_packetType == 0)
        code = uint8_t(code | 64);
    m_commandBuffer = {'W', 'F', 'C', code, CR};
    return SendCommand(5, 3);
}

// Takes the output's counts under the lock, packs them as the packet type expects and sends them.
// True means the DAC command itself went through.
bool QVXDKTRIOMan::WriteOutput(int output)
{
    if (output < 0 || output >= OUTPUT_SLOTS)
    {
        QVX_REPORT("Invalid DAC Channel Index: %d!", output);
        return false;
    }
    const int hwType = GetHwType();
    // Setting the neon gain ends in a pulse of switch 62, and SetSwitch refuses to switch while
    // sampling, so the whole write is refused up front.
    if (IsNeonGainHardware(hwType) && output == 0 && IsSampling())
        return false;
    int counts = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(OutputMutex());
        counts = MarkOutputWritten(output);
    }
    switch (m_packetType)
    {
    case 0:
        // The output number takes the top two bits beside the high four of the counts. Output 2
        // with 2748 counts gives 10 + 128 = 138 and then 188.
        m_commandBuffer = {'W', 'D', 'C', uint8_t(((counts >> 8) & 15) + output * 64), uint8_t(counts & 255),
                           CR};
        break;
    case 2:
        // Here the output number takes the upper four bits: output 2 with 2748 counts gives 10 +
        // 32 = 42 and then 188.
        m_commandBuffer = {'D', 'A', 'X', uint8_t(((counts >> 8) & 15) + output * 16), uint8_t(counts & 255),
                           CR};
        break;
    default:
        // With a byte to itself for the output, the counts can use all 16 bits, which packet type
        // 3 needs.
        m_commandBuffer = {
            'D', 'A', 'X', uint8_t(output), uint8_t((counts >> 8) & 255), uint8_t(counts & 255), CR};
        break;
    }
    if (!SendCommand(4, 3))
        return false;
    if (IsNeonGainHardware(hwType) && output == 0)
    {
        Wait(INTERLOCK_PAUSE_MS);
        // On box hardware with packet type 1 the pulse switches 18 and 2 on and then off again,
        // except where one was asked for by itself.
        SetSwitch(62, true);
        Wait(INTERLOCK_PAUSE_MS);
        SetSwitch(62, false);
    }
    return true;
}
