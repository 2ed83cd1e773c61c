/*
 * Runs a breath-by-breath gas exchange test on a worker thread. Run connects the devices and polls
 * the screen's commands; a start command leads to RunTest, which sorts the columns of the visit's
 * test record, sets up the hardware, appends the standard columns and then stores one record per
 * breath until an end, a stop or a data failure. One mutex guards the source data that the screen
 * copies, and another guards the ergometer that the screen may attach or detach during a run. The
 * order matters: channels are activated before sampling starts, and column positions are settled
 * before the first record is filled.
 */
#include "QVXStravoGXTestController.h"

#include "QVXErgometerController.h"
#include "QVXErgometerHardwareLink.h"

#include "QVXAssert.h"
#include "QVXClock.h"
#include "QVXGXSourceData.h"
#include "QVXGXTest.h"
#include "QVXVisit.h"
#include "QVXVKTRBoss.h"

#include <algorithm>
#include <chrono>

namespace
{
struct StandardChannel
{
    CHANNEL_ID id;
    int16_t multiplier;
};

// The channels every run appends to the source data, in record order. Gas
// fractions keep five digits: at four the inspired CO2 of room air lost a
// quarter of itself.
constexpr std::array<StandardChannel, 8> CANOPY_CHANNELS{{{CHAN_Time, 1000},
                                                          {CHAN_VCO2MLMIN, 1000},
                                                          {CHAN_VO2MLMIN, 1000},
                                                          {CHAN_RR, 1000},
                                                          {CHAN_TotTime, 1000},
                                                          {CHAN_FETO2, 30000},
                                                          {CHAN_FETCO2, 30000},
                                                          {CHAN_Flow, 1000}}};
// The order is a contract with FillRecord, whose value list for breath tests is matched to this
// table by index. Insert, drop or move an entry in both places, or values land in the wrong
// columns without an error.
constexpr std::array<StandardChannel, 10> BREATH_CHANNELS{{{CHAN_Time, 1000},
                                                           {CHAN_TotTime, 1000},
                                                           {CHAN_InsTime, 1000},
                                                           {CHAN_ExpVolume, 1000},
                                                           {CHAN_VO2, 1000},
                                                           {CHAN_FIO2, 30000},
                                                           {CHAN_FETO2, 30000},
                                                           {CHAN_VCO2, 1000},
                                                           {CHAN_FICO2, 30000},
                                                           {CHAN_FETCO2, 30000}}};

std::vector<StandardChannel> StandardChannels(int scriptType)
{
    if (scriptType == QVXStravoGXTestController::SCRIPT_CANOPY)
        return {CANOPY_CHANNELS.begin(), CANOPY_CHANNELS.end()};
    return {BREATH_CHANNELS.begin(), BREATH_CHANNELS.end()};
}

// Looks in the table of the given script type only, so the same channel can be standard for one
// test and external for another: CHAN_Flow is standard for the canopy but not for the breath
// tests.
bool IsStandardChannel(int scriptType, CHANNEL_ID id)
{
    for (const StandardChannel& channel : StandardChannels(scriptType))
        if (channel.id == id)
            return true;
    return false;
}

// The channels a run activates for the breath values, in order.
constexpr std::array<CHANNEL_ID, 6> CANOPY_ACTIVATED{CHAN_VO2MLMIN, CHAN_VCO2MLMIN, CHAN_FETO2,
                                                     CHAN_FETCO2,   CHAN_DelFlow,   CHAN_BreathFreq};
// This order carries no meaning for the record, unlike that of the tables above; activation and
// storage are separate lists. CHAN_BrState is activated without being stored, because
// AcquireBreaths finds the breaths by it.
constexpr std::array<CHANNEL_ID, 10> BREATH_ACTIVATED{
    CHAN_BrState, CHAN_ExpVolume, CHAN_VO2,        CHAN_FETO2,   CHAN_VCO2,
    CHAN_FICO2,   CHAN_FETCO2,    CHAN_BreathFreq, CHAN_InsTime, CHAN_FIO2};
constexpr std::array<CHANNEL_ID, 2> VOLUME_ONLY_ACTIVATED{CHAN_ExpVolume, CHAN_BreathFreq};

// Breath states at the end of an expiration and the start of an inspiration.
constexpr double STATE_END_EXPIRATION = 2.0;
// Both states are compared for exact equality with the channel's value, so they have to stay whole
// numbers.
constexpr double STATE_INSPIRATION = 3.0;

// Turns breaths per minute into seconds per breath: 15 gives 60 / 15 = 4 seconds. A rate of zero
// or less gives 0 rather than a division by zero.
double TotalBreathTime(double breathFreq)
{
    return breathFreq > 0.0 ? 60.0 / breathFreq : 0.0;
}
} // namespace

QVXStravoGXTestController::QVXStravoGXTestController(QVXVKTRBoss* boss, QVXTestWindow* window)
    : QVXTestController(boss, nullptr, window)
{
}

QVXStravoGXTestController::~QVXStravoGXTestController()
{
    // The worker uses every member below.
    EndThread();
    // Comes after EndThread, so that the worker is no longer running when this is closed.
    m_xpod.Close();
}

// Milliseconds of the steady clock cut to 32 bits, so the value wraps to 0 after about 49.7 days.
// Compare two ticks only by their unsigned difference, as the callers here do, never by which is
// larger.
uint32_t QVXStravoGXTestController::GetTickCount()
{
    const auto since = QVXGetSteadyClock().Now().time_since_epoch();
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

// Accepts null, which leaves no test and a script type of 0. Call it between runs: the worker
// reads the test and the script type without a lock, and only the source data pointer is changed
// under one.
void QVXStravoGXTestController::SetTestRecord(QVXVisit* visit, void* context)
{
    m_visit = visit;
    m_context = context;
    m_test = visit != nullptr ? &visit->GetGXTest() : nullptr;
    m_scriptType = m_test != nullptr ? m_test->GetScriptType() : 0;
    // The last run's data may belong to a visit that is gone.
    std::lock_guard<std::mutex> lock(m_sourceDataMutex);
    m_sourceData = nullptr;
}

// Pass null to detach. The worker uses the ergometer only while holding this mutex, so once this
// call returns it no longer touches the previous one.
void QVXStravoGXTestController::SetErgometer(QVXErgometerController* ergometer)
{
    std::lock_guard<std::mutex> lock(m_ergometerMutex);
    m_ergometer = ergometer;
}

// Answers by value, copied under the lock that the worker appends under, so a caller never sees
// half a record. The data of the latest run comes first.
QVXGXSourceData QVXStravoGXTestController::CopySourceData() const
{
    std::lock_guard<std::mutex> lock(m_sourceDataMutex);
    if (m_sourceData != nullptr)
        return *m_sourceData;
    // Before the first run, or after SetTestRecord has cleared the pointer, the data kept in the
    // test itself is shown.
    if (m_test != nullptr)
        return m_test->GetRawData();
    return {};
}

// Stops at the first device that fails. Device 0 is needed by every test, the ergometer only by
// the bike and treadmill scripts; an ergometer number of 0 is covered by the first connection.
bool QVXStravoGXTestController::ConnectDevices()
{
    if (!ConnectDevice(0))
        return false;
    if ((m_scriptType == SCRIPT_BIKE || m_scriptType == SCRIPT_TREADMILL) && m_ergometerDevice > 0 &&
        !ConnectDevice(m_ergometerDevice))
        return false;
    // A device that serves two purposes is connected once.
    if (m_heartRateDevice >= 1 && m_heartRateDevice != m_pulseOximeterDevice &&
        !ConnectDevice(m_heartRateDevice))
        return false;
    if (m_bloodPressureDevice > 0 && !ConnectDevice(m_bloodPressureDevice))
        return false;
    // With heart rate and oximeter both on device 2, the heart rate step is passed over and this
    // one connects it. With blood pressure and oximeter both on 3, the step above has already done
    // so.
    if (m_pulseOximeterDevice >= 1 && m_pulseOximeterDevice != m_bloodPressureDevice &&
        !ConnectDevice(m_pulseOximeterDevice))
        return false;
    return true;
}

// Idles between tests, and one thread can run several in a row. RunTest returns here after each; a
// stop received during the test has set m_exitRequested, which ends this loop as well. If a device
// fails to connect, the method returns before it changes any sampling or switches.
void QVXStravoGXTestController::Run()
{
    m_exitRequested = 0;
    if (!ConnectDevices())
        return;
    m_boss->StopSampling();
    m_boss->DeactivateAllChannels();
    while (m_exitRequested == 0)
    {
        const int command = CheckStop();
        switch (command)
        {
        case COMMAND_NONE:
            break;
        case COMMAND_END_TEST:
            // Has no lasting effect while idle, as RunTest clears the flag before it begins.
            m_endRequested = 1;
            break;
        case COMMAND_STOP:
            m_exitRequested = 1;
            break;
        case COMMAND_START_TEST:
            RunTest();
            break;
        default:
            QVX_REPORT("Invalid status: %d.", command);
            break;
        }
        if (m_exitRequested == 0)
            PauseFor(IDLE_POLL_MS);
    }
    m_boss->StopSampling();
    m_boss->DeactivateAllChannels();
    m_boss->ResetAllSwitches();
}

// The clean-up at the end runs whether the set-up was broken off, the columns were refused or the
// test ran its course. It is needed in the second case too, because ConfigureForTest has already
// started sampling by then.
void QVXStravoGXTestController::RunTest()
{
    m_last = BreathValues{};
    m_endRequested = 0;
    m_exitRequested = 0;
    m_cycle = 0;
    // Anything but the end-of-expiration state will do: the first block then cannot pass for the
    // start of a breath.
    m_previousState = 1.0;
    {
        std::lock_guard<std::mutex> lock(m_sourceDataMutex);
        // Points into the visit's test rather than to a copy, and stays set after the run so that
        // CopySourceData goes on serving the result.
        m_sourceData = m_test != nullptr ? &m_test->GetRawData() : nullptr;
        m_unused.clear();
        m_externalChannels.clear();
        m_externalPositions.clear();
        std::vector<CHANNEL_ID> ids;
        if (m_sourceData != nullptr)
            m_sourceData->GetChannelIDs(ids);
        // The standard channels an earlier run appended are not the
        // screen's: they keep their places and are filled as standard values.
        for (size_t position = 0; position < ids.size(); ++position)
            if (!IsStandardChannel(m_scriptType, ids[position]))
            {
                // Channel and position are kept as a pair because the external columns need not be
                // adjacent. With columns HR, Time, Watts, where Time is standard, the channels are
                // HR and Watts and their positions 0 and 2.
                m_externalChannels.push_back(ids[position]);
                m_externalPositions.push_back(position);
            }
        m_externalCount = int32_t(m_externalChannels.size());
    }
    if (ConfigureForTest() && AddStandardChannels())
        AcquireBreaths();
    m_boss->StopSampling();
    m_boss->DeactivateAllChannels();
    // Switches the treadmill belt off.
    if (m_ergometerDevice > 0)
        m_boss->ResetSwitchesOnDevice(m_ergometerDevice);
}

// Answers false only when the wait for the switches was broken off, and sampling has then not been
// started. Needs the external channels that RunTest has collected.
bool QVXStravoGXTestController::ConfigureForTest()
{
    ConfigureHardware(true);

    std::vector<IO_SWITCH_ID> warmUpSwitches;
    std::vector<IO_SWITCH_ID> restSwitches;
    std::vector<OUTPUT_CHANNEL_ID> outputs;
    if (m_boss->HasSwitch(IOSW_GXVacuum))
    {
        m_boss->SetSwitch(IOSW_GXVacuum, true);
        warmUpSwitches.push_back(IOSW_GXVacuum);
    }
    if (m_boss->HasSwitch(IOSW_GXLoSmpFlow))
    {
        m_boss->SetSwitch(IOSW_GXLoSmpFlow, false);
        restSwitches.push_back(IOSW_GXLoSmpFlow);
    }
    if (m_boss->HasOutput(DAC_CO2BulbDimV))
    {
        m_boss->SetOutputVolts(DAC_CO2BulbDimV, 0.0);
        outputs.push_back(DAC_CO2BulbDimV);
    }
    if (m_boss->HasSwitch(IOSW_NoFlowSolenoids))
    {
        ReportStatus(STATUS_FLOW_ZEROING, PARAM_BEGINS);
        ReportStatus(STATUS_FLOW_ZEROING,
                     m_boss->SetSwitch(IOSW_ZeroFlow, true) ? PARAM_SUCCEEDED : PARAM_FAILED);
    }
    int endedBy = COMMAND_NONE;
    if (!WaitForSwitches(warmUpSwitches, restSwitches, outputs, &endedBy))
    {
        // The screen's end, or a stop, came before anything was acquired.
        m_endRequested = 1;
        // A stop also ends the thread's loop, while any other ending leaves it waiting for the
        // next test and notes the end time.
        if (endedBy == COMMAND_STOP)
            m_exitRequested = 1;
        else
            m_endTick = GetTickCount();
        return false;
    }

    const int detectMode = m_test != nullptr ? m_test->GetBreathDetectMode() : 0;
    m_boss->SetDevSpecIntAll(SETUP_BREATH_DETECT_MODE, detectMode);

    // Has to come before the ergometer lock is taken below: ActivateExternalChannel calls
    // HasErgometer, which locks the same non-recursive mutex, and the thread would block itself.
    for (CHANNEL_ID channel : m_externalChannels)
        ActivateExternalChannel(channel);

    // Generic because the lists are arrays of different lengths and therefore different types.
    auto activate = [this](const auto& channels)
    {
        for (CHANNEL_ID channel : channels)
            m_boss->ActivateChannel(channel);
    };
    // The volume-only list applies to these script types alone. Other scripts take the full breath
    // list even in that detection mode, and the canopy is decided before the mode is looked at.
    const bool exercise =
        m_scriptType == SCRIPT_BIKE || m_scriptType == 1 || m_scriptType == SCRIPT_TREADMILL;
    if (m_scriptType == SCRIPT_CANOPY)
        activate(CANOPY_ACTIVATED);
    else if (exercise && detectMode == BREATH_DETECT_VOLUME_ONLY)
        activate(VOLUME_ONLY_ACTIVATED);
    else
        activate(BREATH_ACTIVATED);

    // Held over the type checks and the limits, so that the screen cannot detach the ergometer
    // between the null test and its use. Released by hand before sampling starts.
    std::unique_lock<std::mutex> ergometerLock(m_ergometerMutex);
    QVXErgometerController* ergometer = m_ergometer;
    // The belt's speed and grade are read on every tick, whatever columns
    // the test keeps: an inactive channel would read a stopped belt.
    if (ergometer != nullptr && m_ergometerDevice >= 0 &&
        ergometer->GetType() == QVXErgometerController::TypeTreadmill)
        for (CHANNEL_ID channel : {CHAN_SpeedKPH, CHAN_Grade})
            if (m_boss->DeviceHasChannel(m_ergometerDevice, channel))
                m_boss->ActivateChannelOnDevice(m_ergometerDevice, channel);
    // Takes the limits of the bike's load from the range of its watts output, so the ergometer's
    // value 0 is bounded by what the connected device reports.
    if (ergometer != nullptr && m_ergometerDevice >= 1 &&
        ergometer->GetType() == QVXErgometerController::TypeBike &&
        m_boss->GetDeviceHwType(m_ergometerDevice) == HARDWARE_TYPE(BIKE_HARDWARE_TYPE))
    {
        double minimum = 0.0;
        double maximum = 0.0;
        int bits = 0;
        m_boss->GetOutputRange(m_ergometerDevice, DAC_BikesWatts, minimum, maximum, bits);
        ergometer->SetMinimum(0, minimum);
        ergometer->SetMaximum(0, maximum);
    }
    ergometerLock.unlock();

    const double flowPostOffset = m_test != nullptr ? double(m_test->GetRawDataValue()) : 0.0;
    // The test's value is divided by 60 and subtracted: 30 gives an offset of -0.5. Without a test
    // the offset is zero, which also replaces one left by an earlier run.
    m_boss->SetChannelPostOffset(CHAN_Flow, -flowPostOffset / 60.0);
    m_boss->SetSampleFrequency(TEST_SAMPLE_FREQUENCY);
    m_boss->StartSampling();
    return true;
}

// The answer may be out of date as soon as the lock is released. Use it to decide on channels;
// code that goes on to use the ergometer must hold the mutex itself and test the pointer again.
bool QVXStravoGXTestController::HasErgometer()
{
    std::lock_guard<std::mutex> lock(m_ergometerMutex);
    return m_ergometer != nullptr;
}

void QVXStravoGXTestController::ActivateExternalChannel(CHANNEL_ID channel)
{
    switch (channel)
    {
    case CHAN_HR:
    case CHAN_HRTTL:
        // Device 0 delivers the heart rate on its TTL channel and any other device on CHAN_HR,
        // whichever of the two the column asks for. A negative number means no source.
        // ExternalValue makes the same choice, so change both together.
        if (m_heartRateDevice == 0)
            m_boss->ActivateChannelOnDevice(0, CHAN_HRTTL);
        else if (m_heartRateDevice > 0)
            m_boss->ActivateChannelOnDevice(m_heartRateDevice, CHAN_HR);
        break;
    case CHAN_Watts:
    case CHAN_RPM:
    case CHAN_SpeedKPH:
    case CHAN_Grade:
        if (HasErgometer() && m_ergometerDevice >= 0 && m_boss->DeviceHasChannel(m_ergometerDevice, channel))
            m_boss->ActivateChannelOnDevice(m_ergometerDevice, channel);
        break;
    case CHAN_DiaBPKPa:
    case CHAN_SysBPKPa:
        if (m_bloodPressureDevice > 0)
            m_boss->ActivateChannelOnDevice(m_bloodPressureDevice, channel);
        break;
    case CHAN_SPO2Pct:
        if (m_pulseOximeterDevice > 0)
            m_boss->ActivateChannelOnDevice(m_pulseOximeterDevice, channel);
        break;
    default:
        break;
    }
}

// Collects the position of each standard channel in table order, which FillRecord relies on. The
// lock is held throughout, as appending columns changes the table the screen copies. Answers false
// when a column finds no room.
bool QVXStravoGXTestController::AddStandardChannels()
{
    std::lock_guard<std::mutex> lock(m_sourceDataMutex);
    m_standardPositions.clear();
    if (m_sourceData == nullptr)
    {
        // RunTest leaves the external count at 0 when there is no source data, so the record is
        // empty. The test still runs and follows the breaths, but stores nothing.
        m_record.assign(size_t(m_externalCount), 0.0);
        return true;
    }
    for (const StandardChannel& channel : StandardChannels(m_scriptType))
    {
        // Appended once: a later run of the same test finds it in place.
        int16_t position = m_sourceData->GetChannelIndex(channel.id);
        if (position < 0)
            position = m_sourceData->AddChannel(channel.id, channel.multiplier, true,
                                                QVXSourceData::SAMPLE_WIDTH_32);
        if (position < 0)
        {
            QVX_REPORT("The breath data has no room for channel %d: the test is not run.", int(channel.id));
            m_standardPositions.clear();
            m_endRequested = 1;
            ReportStatus(STATUS_DATA_FAILED, 0);
            return false;
        }
        m_standardPositions.push_back(size_t(position));
    }
    // Sized only after the last column is in place, because external and standard positions both
    // index into it. Two external columns and the ten breath channels give a record of 12 values.
    m_record.assign(size_t(m_sourceData->GetChannelCount()), 0.0);
    return true;
}

// The two measured values are read by the caller under the ergometer lock, so none is needed here.
// Slot 0 serves both Watts and speed, slot 1 both RPM and grade: a bike measuring 100 and 60 fills
// Watts with 100 and RPM with 60.
double QVXStravoGXTestController::ExternalValue(CHANNEL_ID channel, double measured0, double measured1) const
{
    switch (channel)
    {
    case CHAN_Watts:
    case CHAN_SpeedKPH:
        return measured0;
    case CHAN_RPM:
    case CHAN_Grade:
        return measured1;
    case CHAN_HR:
    case CHAN_HRTTL:
        if (m_heartRateDevice == 0)
            return m_boss->GetChannelValueOnDevice(0, CHAN_HRTTL);
        return m_heartRateDevice > 0 ? m_boss->GetChannelValueOnDevice(m_heartRateDevice, CHAN_HR) : 0.0;
    case CHAN_DiaBPKPa:
    case CHAN_SysBPKPa:
        return m_boss->GetChannelValueOnDevice(m_bloodPressureDevice, channel);
    case CHAN_SPO2Pct:
        return m_boss->GetChannelValueOnDevice(m_pulseOximeterDevice, channel);
    default:
        return m_boss->GetChannelValue(channel);
    }
}

// Must be called before the block is acknowledged. The ring and its count belong to the caller, so
// the FIO2 mean starts afresh with each run.
void QVXStravoGXTestController::ReadBreathValues(uint32_t now, int& fio2Count,
                                                 std::array<double, 3>& fio2Ring)
{
    // The unsigned difference stays right across the wrap of the tick: a start at 4294967000 and a
    // now of 704 give 1000 ms, stored as 1.0 second.
    m_last.time = double(uint32_t(now - m_startTick)) * 0.001;
    // The canopy branch leaves the other fields as RunTest reset them. Its expired volume
    // therefore stays 0, which is why AcquireBreaths does not ask the canopy for a volume.
    if (m_scriptType == SCRIPT_CANOPY)
    {
        m_last.VCO2mlMin = m_boss->GetChannelValue(CHAN_VCO2MLMIN);
        m_last.VO2mlMin = m_boss->GetChannelValue(CHAN_VO2MLMIN);
        m_last.breathFreq = m_boss->GetChannelValue(CHAN_BreathFreq);
        m_last.FETO2 = m_boss->GetChannelValue(CHAN_FETO2);
        m_last.FETCO2 = m_boss->GetChannelValue(CHAN_FETCO2);
        m_last.flow = m_boss->GetChannelValue(CHAN_DelFlow) * 60.0;
        m_last.totalTime = TotalBreathTime(m_last.breathFreq);
        return;
    }
    m_last.breathFreq = m_boss->GetChannelValue(CHAN_BreathFreq);
    m_last.insTime = m_boss->GetChannelValue(CHAN_InsTime);
    m_last.expVolume = m_boss->GetChannelValue(CHAN_ExpVolume);
    m_last.VO2 = m_boss->GetChannelValue(CHAN_VO2);
    m_last.totalTime = TotalBreathTime(m_last.breathFreq);
    const double fio2 = m_boss->GetChannelValue(CHAN_FIO2);
    if (m_scriptType != SCRIPT_AVERAGED_FIO2)
        m_last.FIO2 = fio2;
    else if (fio2Count <= 0)
    {
        // The first breath is taken as it is and does not enter the mean.
        fio2Count = 1;
        m_last.FIO2 = fio2;
    }
    else
    {
        // For breaths of 0.20, 0.21, 0.22 and 0.23 the results are 0.20, then 0.21, then 0.215,
        // then 0.22: the first is left out and up to three later ones are averaged. The fifth
        // breath goes to slot (4 - 1) % 3 = 0 and replaces the 0.21.
        fio2Ring[size_t((fio2Count - 1) % 3)] = fio2;
        const int held = std::min(fio2Count, 3);
        ++fio2Count;
        double sum = 0.0;
        for (int slot = 0; slot < held; ++slot)
            sum += fio2Ring[size_t(slot)];
        m_last.FIO2 = held > 0 ? sum / held : 0.0;
    }
    m_last.FETO2 = m_boss->GetChannelValue(CHAN_FETO2);
    m_last.VCO2 = m_boss->GetChannelValue(CHAN_VCO2);
    m_last.FICO2 = m_boss->GetChannelValue(CHAN_FICO2);
    m_last.FETCO2 = m_boss->GetChannelValue(CHAN_FETCO2);
}

// Places values by position rather than appending them, since standard columns from an earlier run
// may lie between external ones. The record must already have the size AddStandardChannels gave
// it.
void QVXStravoGXTestController::FillRecord(double measured0, double measured1)
{
    for (size_t index = 0; index < m_externalChannels.size(); ++index)
        m_record[m_externalPositions[index]] = ExternalValue(m_externalChannels[index], measured0, measured1);
    const bool canopy = m_scriptType == SCRIPT_CANOPY;
    // Listed in the order of CANOPY_CHANNELS and BREATH_CHANNELS. The canopy names eight values
    // and the last two are zero; the loop below stops before them because only eight positions
    // were collected.
    const std::array<double, 10> values =
        canopy
            ? std::array<double, 10>{m_last.time,      m_last.VCO2mlMin, m_last.VO2mlMin, m_last.breathFreq,
                                     m_last.totalTime, m_last.FETO2,     m_last.FETCO2,   m_last.flow}
            : std::array<double, 10>{m_last.time,  m_last.totalTime, m_last.insTime, m_last.expVolume,
                                     m_last.VO2,   m_last.FIO2,      m_last.FETO2,   m_last.VCO2,
                                     m_last.FICO2, m_last.FETCO2};
    for (size_t index = 0; index < m_standardPositions.size() && index < values.size(); ++index)
        m_record[m_standardPositions[index]] = values[index];
}

// Each pass takes one block: wait, obey a command, look for the start of a breath, acknowledge,
// then do the slower work. The loop ends on the screen's end, a stop or missing data, and only a
// stop also ends the thread.
void QVXStravoGXTestController::AcquireBreaths()
{
    ReportStatus(STATUS_ACQUISITION_BEGINS, 0);
    m_startTick = GetTickCount();
    bool armed = false;
    bool reported = false;
    uint32_t lastSecond = 0;
    int fio2Count = 0;
    std::array<double, 3> fio2Ring{};

    while (m_endRequested == 0)
    {
        if (!WaitForData())
        {
            m_endRequested = 1;
            ReportStatus(STATUS_DATA_FAILED, 0);
            break;
        }
        const int command = CheckStop();
        if (command == COMMAND_END_TEST)
        {
            m_endRequested = 1;
            m_endTick = GetTickCount();
        }
        else if (command == COMMAND_STOP)
        {
            m_endRequested = 1;
            m_exitRequested = 1;
        }
        // Command 2 has no meaning during a run.
        else if (command != COMMAND_NONE && command != 2)
            QVX_REPORT("Invalid status: %d.", command);
        if (m_endRequested != 0)
            break;

        ++m_cycle;
        const uint32_t now = GetTickCount();
        // The first pass reports at once, later ones at least 1000 ms after the last report, so a
        // second can be passed over. With passes 300 ms apart, reports fall at 0, 1200, 2400,
        // 3600, 4800 and 6000 ms and show 0, 1, 2, 3, 4 and 6.
        if (!reported || uint32_t(now - lastSecond) >= 1000)
        {
            ReportStatus(STATUS_ELAPSED_SECONDS, int(uint32_t(now - m_startTick) / 1000));
            lastSecond = now;
            reported = true;
        }
        // Decided here but carried out after the block has been acknowledged. A negative device
        // number means no ergometer.
        const bool tick = m_ergometerDevice >= 0 && m_cycle % ERGOMETER_TICK_CYCLES == 0;

        const double state = m_boss->GetChannelValue(CHAN_BrState);
        // A breath is complete where the next inspiration begins. The two states must come in
        // consecutive blocks, so a longer inspiration counts once.
        if (m_previousState == STATE_END_EXPIRATION && state == STATE_INSPIRATION && m_exitRequested == 0)
        {
            double measured0 = 0.0;
            double measured1 = 0.0;
            {
                // The screen may let go of its ergometer at any time.
                std::lock_guard<std::mutex> lock(m_ergometerMutex);
                if (m_ergometer != nullptr)
                {
                    measured0 = m_ergometer->GetMeasured(0);
                    measured1 = m_ergometer->GetMeasured(1);
                }
            }
            // The first change of state only marks where the first whole breath begins. What came
            // before it may be part of a breath, so it is neither read nor stored.
            const bool arming = !armed;
            armed = true;
            if (!arming)
            {
                ReadBreathValues(now, fio2Count, fio2Ring);
                FillRecord(measured0, measured1);
            }
            m_boss->DataAcknowledged();
            // A breath test needs an expired volume above zero. The skip flag drops the breath
            // disturbed by a flow zeroing and is cleared by the branch below after one breath; the
            // arming pass goes there too, so a flag left by an earlier run costs nothing.
            if (!arming && (m_last.expVolume > 0.0 || m_scriptType == SCRIPT_CANOPY) && m_skipNextBreath == 0)
            {
                bool stored = false;
                {
                    std::lock_guard<std::mutex> lock(m_sourceDataMutex);
                    // The screen computes from the record as the store keeps
                    // it, so a reopened test shows the live test's values.
                    if (m_sourceData != nullptr)
                        for (size_t index = 0; index < m_record.size(); ++index)
                            m_record[index] = m_sourceData->AsStored(int16_t(index), m_record[index]);
                    // A full trace or a table the screen changed refuses
                    // the record, and says so itself.
                    if (m_sourceData != nullptr && m_sourceData->AddTracePoint(m_record) >= 0)
                    {
                        m_sourceData->SetModified(true);
                        stored = true;
                    }
                }
                // Reported once the lock is released, so that a receiver asking for a copy of the
                // data in response can get it.
                if (stored)
                    ReportStatus(STATUS_BREATH_STORED, 0);
            }
            else
                m_skipNextBreath = 0;
        }
        else
            m_boss->DataAcknowledged();
        // Kept for every block, not only at a breath, as the next pass needs the state directly
        // before its own.
        m_previousState = state;

        // Readings, outputs and the belt, after this block was taken.
        if (tick)
        {
            std::lock_guard<std::mutex> lock(m_ergometerMutex);
            if (m_ergometer != nullptr)
                QVXErgometerHardwareLink::Tick(*m_boss, m_ergometerDevice, *m_ergometer);
        }

        // Left to the end of the pass because it stops sampling: by now the block has been read
        // and acknowledged.
        if (IsFlowZeroDue())
            ZeroFlow();
    }
}

// Sampling is halted while the switch is set and resumes even when that fails; the failure is only
// reported and the test goes on. The skip flag is raised first, since the breath in progress is
// interrupted.
void QVXStravoGXTestController::ZeroFlow()
{
    m_skipNextBreath = 1;
    m_boss->StopSampling();
    ReportStatus(STATUS_FLOW_ZEROING, PARAM_BEGINS);
    ReportStatus(STATUS_FLOW_ZEROING,
                 m_boss->SetSwitch(IOSW_ZeroFlow, true) ? PARAM_SUCCEEDED : PARAM_FAILED);
    m_boss->StartSampling();
}
