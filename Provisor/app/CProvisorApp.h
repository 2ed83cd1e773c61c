#pragma once

#include "QVXEnvSetup.h"
#include "QVXFlowSetup.h"
#include "QVXGXSetup.h"
#include "QVXProvisorWizard.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CProvisorDlg;
class QVXVKTRBoss;

// The production set-up program: its hardware manager, its steps and the
// wizard window. A simulated analyzer (a pseudo-terminal's path) takes the
// place of the port the operator chooses, and a simulated gas-calibration
// unit the place of the one on the USB bridge.
class CProvisorApp
{
public:
    // The port the simulated analyzer is reached on.
    static constexpr int SIMULATED_COM_PORT = 9;
    // The port the simulated gas-calibration unit is reached on.
    static constexpr int SIMULATED_GAS_CAL_COM_PORT = 10;

    struct Options
    {
        int mode = 0;
        std::string simulatedAnalyzerPath;
        std::string simulatedGasCalUnitPath;
    };
    // "--simulated-analyzer <path>", "--simulated-gas-cal-unit <path>" and
    // the command line of the wizard.
    static bool ParseCommandLine(const std::vector<std::string>& arguments, Options& options,
                                 std::string& error);

    explicit CProvisorApp(Options options);
    ~CProvisorApp();
    CProvisorApp(const CProvisorApp&) = delete;
    CProvisorApp& operator=(const CProvisorApp&) = delete;

    CProvisorDlg& InitInstance();
    int ExitInstance();
    QVXVKTRBoss& Boss() { return *m_boss; }
    QVXEnvSetup& EnvSetup() { return m_envSetup; }
    QVXFlowSetup& FlowSetup() { return m_flowSetup; }
    QVXFlowSetup& FlowDCSetup() { return m_flowDCSetup; }
    QVXGXSetup& GXSetup() { return m_gxSetup; }

private:
    Options m_options;
    std::unique_ptr<QVXVKTRBoss> m_boss;
    // The steps outlive the window that shows their panels.
    QVXEnvSetup m_envSetup;
    QVXFlowSetup m_flowSetup{QVXFlowSetup::TAQUEL};
    QVXFlowSetup m_flowDCSetup{QVXFlowSetup::DIRECT_CONNECT};
    QVXGXSetup m_gxSetup;
    std::array<QVXSetup*, QVXProvisorWizard::STEP_COUNT> m_steps{};
    std::unique_ptr<CProvisorDlg> m_dialog;
};
