/*
 * Run alternates between filling one averaging block and polling for a command, so a stop or
 * accept command is acted on once the block in progress ends. Samples pass from the boss through
 * AppendPoint into the screen's list and, from the second one of the run on, into the sums
 * AcquireBlock turns into means. The point list, the means with their flag and the device's set-up
 * record have a mutex apiece. Accept takes the means lock and the set-up lock one after the other,
 * never nested.
 */
#include "QVXFanSpeedTestController.h"

#include "QVXAssert.h"
#include "QVXVKTRBoss.h"

QVXFanSpeedTestController::QVXFanSpeedTestController(QVXVKTRBoss* boss, QVXTestWindow* window)
    : QVXTestController(boss, nullptr, window)
{
}

QVXFanSpeedTestController::~QVXFanSpeedTestController()
{
    // The thread uses this class's members, so it has to end here, before they are destroyed.
    EndThread();
}

void QVXFanSpeedTestController::Run()
{
    m_stop = false;
    m_pointCount = 0;
    {
        std::lock_guard<std::mutex> lock(m_meansMutex);
        // Means left from an earlier run must not be accepted in this one.
        m_haveMeans = false;
    }
    if (m_points != nullptr)
    {
        std::lock_guard<std::mutex> lock(m_pointMutex);
        m_points->clear();
    }
    if (!ConnectDevice(0))
        return;

    m_boss->StopSampling();
    m_boss->ResetAllSwitches();
    m_boss->SetSwitch(IOSW_GXVacuum, true);
    m_boss->DeactivateAllChannels();
    m_boss->ActivateChannel(CHAN_Flow);
    m_boss->ActivateChannel(CHAN_CO2Pct);
    m_boss->ActivateChannel(CHAN_O2Pct);

    const int rate = m_boss->GetMainDeviceSampleRate();
    // The device and the time axis in AppendPoint share this rate, so a point's index divided by
    // it is its time in seconds.
    m_boss->SetSampleFrequency(rate);
    m_boss->StartSampling();

    while (!m_stop)
    {
        AcquireBlock(rate);
        const int command = CheckStop();
        if (command == COMMAND_STOP)
            m_stop = true;
        else if (command == COMMAND_ACCEPT)
            Accept();
        else if (command != COMMAND_NONE)
            QVX_REPORT("Invalid status: %d.", command);
    }
    // The stop request has already reset every switch, the pump included.
    m_boss->StopSampling();
    m_boss->DeactivateAllChannels();
}

bool QVXFanSpeedTestController::LatestMeans(double& o2, double& co2) const
{
    std::lock_guard<std::mutex> lock(m_meansMutex);
    if (!m_haveMeans)
        return false;
    o2 = m_meanO2;
    co2 = m_meanCO2;
    return true;
}

bool QVXFanSpeedTestController::Accept()
{
    double o2 = 0.0;
    double co2 = 0.0;
    if (!LatestMeans(o2, co2))
        return false;
    // The means lock is already released; the pair stored is the copy taken above, even if a newer
    // block completes meanwhile.
    StoreReference(o2, co2);
    return true;
}

void QVXFanSpeedTestController::StoreReference(double o2, double co2)
{
    // Both values at once, while nobody else reads the record.
    std::lock_guard<std::mutex> lock(m_setupMutex);
    m_boss->SetDevSpecDouble(0, SETUP_CANOPY_FIO2, o2);
    m_boss->SetDevSpecDouble(0, SETUP_CANOPY_FICO2, co2);
}

bool QVXFanSpeedTestController::HasMeans() const
{
    std::lock_guard<std::mutex> lock(m_meansMutex);
    return m_haveMeans;
}

void QVXFanSpeedTestController::AcquireBlock(int rate)
{
    int count = 0;
    double sumO2 = 0.0;
    double sumCO2 = 0.0;
    // A block the analyzer leaves unfilled leaves no reading to accept: the
    // last means are then no longer what the canopy breathes.
    auto lost = [this]
    {
        std::lock_guard<std::mutex> lock(m_meansMutex);
        m_haveMeans = false;
        m_meanO2 = 0.0;
        m_meanCO2 = 0.0;
    };
    if (!WaitForData())
        return lost();
    for (;;)
    {
        const double co2 = m_boss->GetChannelValue(CHAN_CO2Pct);
        const double o2 = m_boss->GetChannelValue(CHAN_O2Pct);
        const size_t index = AppendPoint(rate, o2, co2);
        // The very first point of the run only starts the trace.
        if (index > 0)
        {
            sumO2 += o2;
            sumCO2 += co2;
            ++count;
            // At 100 Hz, for example, rate / 20 is 5, so the screen is notified from the 5th to
            // the 25th sample of the block.
            if (count >= rate / 20)
                PostDataReady(index, 0);
            if (count >= BLOCK_SAMPLES)
            {
                std::lock_guard<std::mutex> lock(m_meansMutex);
                m_meanO2 = sumO2 / BLOCK_SAMPLES;
                m_meanCO2 = sumCO2 / BLOCK_SAMPLES;
                m_haveMeans = true;
                return;
            }
        }
        if (!WaitForData())
            return lost();
    }
}

size_t QVXFanSpeedTestController::AppendPoint(int rate, double o2, double co2)
{
    // The count advances even without a list, so the first-sample rule in AcquireBlock still
    // works.
    const size_t index = m_pointCount++;
    FAN_SPEED_PNT point;
    point.time = double(index) / rate;
    point.o2 = o2;
    point.co2 = co2;
    // The values are already in hand, so the acknowledgement need not wait for the screen's lock.
    m_boss->DataAcknowledged();
    std::lock_guard<std::mutex> lock(m_pointMutex);
    if (m_points != nullptr)
        m_points->push_back(point);
    return index;
}
