/*
 * Turns the command line into options, owns the main dialog, and attaches instruments to a boss
 * that the caller supplies. ParseCommandLine fills the options from which the application object
 * is built; InitInstance then registers the simulated line, if one is set, before it creates the
 * dialog. The dialog calls back into ConnectHardware whenever it needs a device.
 */
#include "CKTRTesterApp.h"

#include "CKTRTesterDlg.h"
#include "QVXCmdLineInfo.h"
#include "QVXSerialComm.h"
#include "QVXUIHooks.h"
#include "QVXVKTRBoss.h"

#include <cstdlib>

namespace
{
CKTRTesterApp* g_instance = nullptr;
} // namespace

CKTRTesterApp* CKTRTesterApp::Instance()
{
    return g_instance;
}

bool CKTRTesterApp::ParseCommandLine(const std::vector<std::string>& arguments, Options& options,
                                     std::string& error)
{
    std::vector<std::string> parameters;
    for (size_t index = 0; index < arguments.size(); ++index)
    {
        const std::string& argument = arguments[index];
        if (argument == "--simulated-analyzer" || argument == "--simulated-analyzer-type")
        {
            if (index + 1 >= arguments.size())
            {
                error = argument + " needs a value.";
                return false;
            }
            // Stepping the index here consumes the value, so it never reaches the parameters that
            // decide the mode.
            const std::string& value = arguments[++index];
            if (argument == "--simulated-analyzer")
                options.simulatedAnalyzerPath = value;
            else
            {
                char* end = nullptr;
                const long type = std::strtol(value.c_str(), &end, 10);
                // Only a whole decimal number from 1 to 255 passes: "21" gives 21, "21a" stops at
                // the "a", an empty value leaves end at its start, and an overflowing number
                // exceeds 255.
                if (end == value.c_str() || *end != '\0' || type <= 0 || type > 255)
                {
                    error = "--simulated-analyzer-type needs a hardware type number.";
                    return false;
                }
                options.simulatedAnalyzerType = int(type);
            }
            continue;
        }
        parameters.push_back(argument);
    }
    QVXCmdLineInfo info;
    info.Parse(parameters);
    options.mode = info.mode;
    return true;
}

CKTRTesterApp::CKTRTesterApp(Options options) : m_options(std::move(options))
{
    g_instance = this;
}

CKTRTesterApp::~CKTRTesterApp()
{
    ExitInstance();
    // A later application object may have taken the pointer over, and it must keep it.
    if (g_instance == this)
        g_instance = nullptr;
}

void CKTRTesterApp::UseSimulatedAnalyzer()
{
    // The simulated line is this run's alone: nothing of it is stored.
    if (!m_options.simulatedAnalyzerPath.empty())
        QVXSerialComm::SetProcessPortPath(SimulatedAnalyzerComPort, m_options.simulatedAnalyzerPath);
}

CKTRTesterDlg& CKTRTesterApp::InitInstance()
{
    UseSimulatedAnalyzer();
    m_dialog = std::make_unique<CKTRTesterDlg>(m_options.mode, this);
    return *m_dialog;
}

int CKTRTesterApp::ExitInstance()
{
    m_dialog.reset();
    return 0;
}

std::string CKTRTesterApp::HardwareErrorText(const QVXVKTRBoss* boss, int deviceMask)
{
    if (boss == nullptr)
        return "Errore di comunicazione Hardware.\n";
    if (boss->IsDevicePortInUse(deviceMask))
        return "Hardware in uso da un altro programma.\nChiudere l'altro programma e riprovare.\n" +
               boss->GetDeviceNames(deviceMask);
    return "Errore di comunicazione Hardware.\n" + boss->GetDeviceNames(deviceMask);
}

// The boss is emptied first, so the main instrument gets index 0, which the dialog relies on. Type
// 0 stops after that, which makes the call a plain release.
bool CKTRTesterApp::ConnectHardware(HARDWARE_TYPE type, HARDWARE_COM_PORT port, QVXVKTRBoss& boss)
{
    boss.DeactivateAllChannels();
    boss.DetachAllDevices();
    if (type == 0)
        return false;
    if (!m_options.simulatedAnalyzerPath.empty())
        port = HARDWARE_COM_PORT(SimulatedAnalyzerComPort);
    if (boss.AttachDevice(type, port) < 0)
    {
        QVXMessageBox("Tipo Hardware non compatibile!", QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        return false;
    }
    if (!boss.ConnectDevice(0))
        return false;
    // Types 32, 49 and 65 bring companion 37, and type 38 brings 29. A companion that cannot be
    // attached or connected does not fail the call; one that only fails to connect is detached
    // again.
    HARDWARE_TYPE companion = HARDWARE_TYPE(0);
    if (type == 32 || type == 49 || type == 65)
        companion = HARDWARE_TYPE(37);
    else if (type == 38)
        companion = HARDWARE_TYPE(29);
    if (companion != 0)
    {
        const int index = boss.AttachDevice(companion, HARDWARE_COM_PORT(0));
        if (index >= 0 && !boss.ConnectDevice(index))
            boss.DetachDevice(index);
    }
    return true;
}
