#include "QVXSimulatedAnalyzerCart.h"

#include "QVXDKTRIOMan.h"
#include "QVXFlowCorrSet.h"
#include "QVXSettingsKey.h"
#include "QVXHwSetupSettings.h"
#include "QVXSqrtTable.h"
#include "QVXVKTR.h"

#include <algorithm>

namespace
{
// The hardware manager's wait for data: short, so that a vanished
// analyzer is noticed within a second.
constexpr int WAIT_CYCLE_MS = 1000;
// Packets sent at a time: a fraction of what the feeder keeps ahead.
constexpr int PACKETS_PER_BATCH = 4;
// Frames the packets already sent may still owe before more are sent.
constexpr double FRAMES_IN_FLIGHT = 2.0;
} // namespace

QVXAnalyzerSimulator::Config QVXSimulatedAnalyzerCart::Unit(bool human)
{
    QVXAnalyzerSimulator::Config config = QVXAnalyzerSimulator::ForHardwareType(HW_TYPE);
    config.flow.shapeFactors = QVXSqrtTable::DefaultFactors();
    QVXFlowCorrSet corrections;
    corrections.Configure(ROOM_TEMPERATURE, ROOM_PRESSURE, ROOM_HUMIDITY, human, PNEUMOTACH_GAS_TEMPERATURE,
                          ROOM_TEMPERATURE, ROOM_HUMIDITY);
    config.flow.expiratoryCorrection = corrections.GetRatio(true);
    config.flow.inspiratoryCorrection = corrections.GetRatio(false);
    return config;
}

QVXSimulatedAnalyzerCart::QVXSimulatedAnalyzerCart(QVXAnalyzerSimulator::Config config)
    : m_simulator(std::move(config))
{
    if (!m_simulator.IsReady())
        return;
    // The cart's port setting names the simulator's line.
    QVXSettingsKey::Create(QVXMachineSettings(), "SoftWare\\Velorant\\Ports")
        .SetValue("COM3", QVXSettingsValue::String(m_simulator.GetPortPath()));
    m_previousMaker = QVXRegisterIOMan(
        "QVXDKTRIOMan", [](int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setup)
        { return std::make_unique<QVXDKTRIOMan>(deviceIndex, hwType, comPort, setup); });
    m_boss =
        std::make_unique<QVXVKTRBoss>(QVXVKTRMaker(), QVXVKTRBoss::Timeouts{WAIT_CYCLE_MS, WAIT_CYCLE_MS});
    if (m_boss->AttachDevice(HARDWARE_TYPE(HW_TYPE), HARDWARE_COM_PORT(3)) != 0)
        return;
    if (auto* manager = dynamic_cast<QVXDKTRIOMan*>(m_boss->GetDevice(0)->GetIOMan()))
        manager->SetPause([](int) {});
    m_boss->SetEnvironment(ROOM_TEMPERATURE, ROOM_PRESSURE, ROOM_HUMIDITY);
    m_boss->GetDevice(0)->GetHwSetupSettings().SetDouble(HWS_HumanPneumoTemp, PNEUMOTACH_GAS_TEMPERATURE);
    m_connected = m_boss->ConnectDevice(0);
}

QVXSimulatedAnalyzerCart::~QVXSimulatedAnalyzerCart()
{
    StopFeeding();
    m_boss.reset();
    if (m_simulator.IsReady())
        QVXRegisterIOMan("QVXDKTRIOMan", m_previousMaker);
}

void QVXSimulatedAnalyzerCart::StartFeeding(int aheadFrames)
{
    StopFeeding();
    m_feeding = true;
    m_feeder = std::thread([this, aheadFrames] { Feed(aheadFrames); });
}

void QVXSimulatedAnalyzerCart::StopFeeding()
{
    m_feeding = false;
    if (m_feeder.joinable())
        m_feeder.join();
}

void QVXSimulatedAnalyzerCart::Feed(int aheadFrames)
{
    // Only while the hardware manager samples, and only as fast as the I/O
    // manager turns the packets into frames: once sampling stops, the
    // manager stops reading the line, and packets left on a full line would
    // hold the simulator up before it could take the command to stop.
    QVXIOMan* manager = m_boss->GetDevice(0)->GetIOMan();
    int lastWriteIndex = manager->GetWriteIndex();
    int lastStreamStarts = m_simulator.GetStreamStarts();
    double framesOwed = 0.0;
    while (m_feeding)
    {
        // A stop and a start while this thread was not looking: the packets
        // owed were thrown away with the old stream and never become frames.
        const int streamStarts = m_simulator.GetStreamStarts();
        if (streamStarts != lastStreamStarts)
        {
            lastStreamStarts = streamStarts;
            framesOwed = 0.0;
        }
        const int writeIndex = manager->GetWriteIndex();
        const int published =
            (writeIndex - lastWriteIndex + QVXIOMan::FRAME_RING_SIZE) % QVXIOMan::FRAME_RING_SIZE;
        lastWriteIndex = writeIndex;
        framesOwed = std::max(0.0, framesOwed - published);
        if (!m_boss->IsSampling() || !m_simulator.IsStreaming())
            framesOwed = 0.0;
        else if (framesOwed < FRAMES_IN_FLIGHT && manager->GetPendingCount() < aheadFrames &&
                 m_simulator.EmitPackets(PACKETS_PER_BATCH))
            framesOwed += PACKETS_PER_BATCH * double(m_boss->GetSampleFrequency()) / manager->GetNativeRate();
        std::this_thread::yield();
    }
}
