/*
 * Assembles the set-up program: it splits the command line, creates the hardware manager and four
 * set-up steps, and opens the wizard window on them. ParseCommandLine fills the Options the
 * constructor takes; InitInstance then registers simulated ports and builds the window, and
 * ExitInstance takes things down in reverse.
 */
#include "CProvisorApp.h"

#include "CProvisorDlg.h"
#include "QVXCmdLineInfo.h"
#include "QVXSerialComm.h"
#include "QVXVKTRBoss.h"
#include "QVXVKTRFactory.h"

namespace
{
// The hardware manager's devices; a simulated gas-calibration unit is
// reached on a port of its own instead of through the USB bridge.
QVXVKTRMaker DeviceMaker(const CProvisorApp::Options& options)
{
    if (options.simulatedGasCalUnitPath.empty())
        return {};
    return [](HARDWARE_TYPE type, HARDWARE_COM_PORT port, int deviceIndex)
    {
        // Only a unit asked for on port 0 is redirected; other devices and ports pass through
        // unchanged.
        if (type == QVXGXSetup::GAS_CAL_UNIT_TYPE && port == 0)
            port = HARDWARE_COM_PORT(CProvisorApp::SIMULATED_GAS_CAL_COM_PORT);
        return QVXCreateVKTR(type, port, deviceIndex);
    };
}

// The simulated line is this run's alone: nothing of it is stored.
void SetSimulatedPort(int port, const std::string& path)
{
    QVXSerialComm::SetProcessPortPath(port, path);
}
} // namespace

bool CProvisorApp::ParseCommandLine(const std::vector<std::string>& arguments, Options& options,
                                    std::string& error)
{
    // The first entry fills the program name's place. The rest point into the caller's strings,
    // which outlive the parse.
    std::vector<const char*> wizardArguments{"Provisor"};
    for (size_t index = 0; index < arguments.size(); ++index)
    {
        const bool analyzer = arguments[index] == "--simulated-analyzer";
        if (analyzer || arguments[index] == "--simulated-gas-cal-unit")
        {
            // The path is taken as it stands, even if it looks like another option; only a missing
            // one is an error.
            if (index + 1 >= arguments.size())
            {
                error = arguments[index] + " needs a device path.";
                return false;
            }
            (analyzer ? options.simulatedAnalyzerPath : options.simulatedGasCalUnitPath) = arguments[++index];
            continue;
        }
        wizardArguments.push_back(arguments[index].c_str());
    }
    QVXCmdLineInfo info;
    info.ParseCommandLine(int(wizardArguments.size()), wizardArguments.data());
    options.mode = info.mode;
    return true;
}

// The device maker reads m_options, so that member must stay declared before m_boss.
CProvisorApp::CProvisorApp(Options options)
    : m_options(std::move(options)), m_boss(std::make_unique<QVXVKTRBoss>(DeviceMaker(m_options)))
{
    m_steps[QVXProvisorWizard::Environment] = &m_envSetup;
    m_steps[QVXProvisorWizard::FlowTaquel] = &m_flowSetup;
    m_steps[QVXProvisorWizard::FlowDirectConnect] = &m_flowDCSetup;
    m_steps[QVXProvisorWizard::GasExchange] = &m_gxSetup;
}

CProvisorApp::~CProvisorApp()
{
    ExitInstance();
}

CProvisorDlg& CProvisorApp::InitInstance()
{
    // Zero tells the window that no analyzer is simulated.
    int simulatedPort = 0;
    if (!m_options.simulatedAnalyzerPath.empty())
    {
        SetSimulatedPort(SIMULATED_COM_PORT, m_options.simulatedAnalyzerPath);
        simulatedPort = SIMULATED_COM_PORT;
    }
    if (!m_options.simulatedGasCalUnitPath.empty())
        SetSimulatedPort(SIMULATED_GAS_CAL_COM_PORT, m_options.simulatedGasCalUnitPath);
    m_dialog = std::make_unique<CProvisorDlg>(m_options.mode, *m_boss, m_steps, simulatedPort);
    return *m_dialog;
}

int CProvisorApp::ExitInstance()
{
    // The window goes first because it was given references to the manager and the steps. The
    // destructor calls this again, when the reset does nothing.
    m_dialog.reset();
    if (m_boss)
        m_boss->DetachAllDevices();
    return 0;
}
