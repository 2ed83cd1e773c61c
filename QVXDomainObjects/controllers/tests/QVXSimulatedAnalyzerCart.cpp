/*
 * Connects a simulated analyzer to the real I/O and hardware managers as device 0. The constructor
 * works in stages and returns early on failure, leaving m_connected false. The port path and the
 * I/O manager maker are process-wide, so the destructor puts them back.
 */
#include "QVXSimulatedAnalyzerCart.h"

#include "QVXAnalyzerSimSetupImage.h"
#include "QVXDKTRIOMan.h"
#include "QVXFlowCorrSet.h"
#include "QVXSerialComm.h"
#include "QVXHwSetupSettings.h"
#include "QVXOleDateTime.h"
#include "QVXSqrtTable.h"
#include "QVXVKTR.h"

namespace
{
// The hardware manager's wait for data: short, so that a vanished
// analyzer is noticed within a second.
constexpr int WAIT_CYCLE_MS = 1000;
constexpr int COM_PORT = 3;
} // namespace

QVXAnalyzerSimulator::Config QVXSimulatedAnalyzerCart::Unit(bool human)
{
    QVXAnalyzerSimulator::Config config = QVXAnalyzerSimulator::ForHardwareType(HW_TYPE);
    config.flow.shapeFactors = QVXSqrtTable::DefaultFactors();
    QVXFlowCorrSet corrections;
    corrections.Configure(ROOM_TEMPERATURE, ROOM_PRESSURE, ROOM_HUMIDITY, human, PNEUMOTACH_GAS_TEMPERATURE,
                          ROOM_TEMPERATURE, ROOM_HUMIDITY);
    // GetRatio takes true for expiration and false for inspiration.
    config.flow.expiratoryCorrection = corrections.GetRatio(true);
    config.flow.inspiratoryCorrection = corrections.GetRatio(false);
    return config;
}

QVXSimulatedAnalyzerCart::QVXSimulatedAnalyzerCart(QVXAnalyzerSimulator::Config config,
                                                   const std::function<void()>& earlierRuns)
    : m_simulator(std::move(config))
{
    // Returning here leaves m_boss null, so callers must check IsConnected before using Boss.
    if (!m_simulator.IsReady())
        return;
    if (earlierRuns)
        earlierRuns();
    // A unit that keeps its set-up in its own memory starts with one.
    QVXAnalyzerSimSetupImage::Install(m_simulator, QVXOleDateTime(2026, 12, 13, 8, 0, 0),
                                      QVXAnalyzerSimSetupImage::GasSetup::Factory);
    // The simulator's line is the cart's port for this process, as the
    // programs map it.
    QVXSerialComm::SetProcessPortPath(COM_PORT, m_simulator.GetPortPath());
    // The maker returned here is the one registered before, kept for the destructor to restore.
    m_previousMaker = QVXRegisterIOMan(
        "QVXDKTRIOMan", [](int deviceIndex, int hwType, int comPort, QVXHwSetupSettings* setup)
        { return std::make_unique<QVXDKTRIOMan>(deviceIndex, hwType, comPort, setup); });
    m_boss =
        std::make_unique<QVXVKTRBoss>(QVXVKTRMaker(), QVXVKTRBoss::Timeouts{WAIT_CYCLE_MS, WAIT_CYCLE_MS});
    // Only index 0 is accepted, because the steps below address device 0.
    if (m_boss->AttachDevice(HARDWARE_TYPE(m_simulator.GetConfig().hwType), HARDWARE_COM_PORT(COM_PORT)) != 0)
        return;
    // An empty pause keeps the manager from spending real time in its waits.
    if (auto* manager = dynamic_cast<QVXDKTRIOMan*>(m_boss->GetDevice(0)->GetIOMan()))
        manager->SetPause([](int) {});
    // These are the same room and gas values from which Unit computes its corrections; change them
    // together.
    m_boss->SetEnvironment(ROOM_TEMPERATURE, ROOM_PRESSURE, ROOM_HUMIDITY);
    m_boss->GetDevice(0)->GetHwSetupSettings().SetDouble(HWS_HumanPneumoTemp, PNEUMOTACH_GAS_TEMPERATURE);
    m_connected = m_boss->ConnectDevice(0);
}

QVXSimulatedAnalyzerCart::~QVXSimulatedAnalyzerCart()
{
    // The feeder holds a reference to the boss, so it must stop before the boss is destroyed.
    StopFeeding();
    m_boss.reset();
    // The same test as in the constructor: without a ready simulator nothing was registered, and
    // m_previousMaker was never set.
    if (m_simulator.IsReady())
    {
        QVXRegisterIOMan("QVXDKTRIOMan", m_previousMaker);
        QVXSerialComm::SetProcessPortPath(COM_PORT, "");
    }
}

void QVXSimulatedAnalyzerCart::StartFeeding(int aheadFrames)
{
    // The feeder is made once and reused, so feeding can be stopped and started again with another
    // lead.
    if (!m_feeder)
        m_feeder = std::make_unique<QVXAnalyzerFeeder>(m_simulator, *m_boss);
    m_feeder->Start(aheadFrames);
}

void QVXSimulatedAnalyzerCart::StopFeeding()
{
    // Does nothing before the first StartFeeding, so the destructor can call it in any state.
    if (m_feeder)
        m_feeder->Stop();
}
