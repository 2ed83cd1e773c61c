#include "CProvisorApp.h"

#include "CProvisorDlg.h"
#include "QVXCmdLineInfo.h"
#include "QVXFormat.h"
#include "QVXSettingsHive.h"
#include "QVXSettingsKey.h"
#include "QVXVKTRBoss.h"

namespace
{
constexpr const char* PORTS_KEY_PATH = "SoftWare\\Velorant\\Ports";
}

bool CProvisorApp::ParseCommandLine(const std::vector<std::string>& arguments, Options& options,
                                    std::string& error)
{
    std::vector<const char*> wizardArguments{"Provisor"};
    for (size_t index = 0; index < arguments.size(); ++index)
    {
        if (arguments[index] == "--simulated-analyzer")
        {
            if (index + 1 >= arguments.size())
            {
                error = "--simulated-analyzer needs a device path.";
                return false;
            }
            options.simulatedAnalyzerPath = arguments[++index];
            continue;
        }
        wizardArguments.push_back(arguments[index].c_str());
    }
    QVXCmdLineInfo info;
    info.ParseCommandLine(int(wizardArguments.size()), wizardArguments.data());
    options.mode = info.mode;
    return true;
}

CProvisorApp::CProvisorApp(Options options)
    : m_options(std::move(options)), m_boss(std::make_unique<QVXVKTRBoss>())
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
    int simulatedPort = 0;
    if (!m_options.simulatedAnalyzerPath.empty())
    {
        QVXSettingsKey::Create(QVXMachineSettings(), PORTS_KEY_PATH)
            .SetValue(QVXFormat("COM%d", SIMULATED_COM_PORT),
                      QVXSettingsValue::String(m_options.simulatedAnalyzerPath));
        simulatedPort = SIMULATED_COM_PORT;
    }
    m_dialog = std::make_unique<CProvisorDlg>(m_options.mode, *m_boss, m_steps, simulatedPort);
    return *m_dialog;
}

int CProvisorApp::ExitInstance()
{
    m_dialog.reset();
    if (m_boss)
        m_boss->DetachAllDevices();
    return 0;
}
