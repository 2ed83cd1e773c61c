#pragma once

#include "QVXVKTRDefs.h"

#include <memory>
#include <string>
#include <vector>

class CKTRTesterDlg;
class QVXVKTRBoss;

// The bench tester's application: reads the command line, runs the main
// dialog, and attaches and connects the instrument for it.
class CKTRTesterApp
{
public:
    struct Options
    {
        int mode = 0;
        // A simulated analyzer's line (a pseudo-terminal) stands in for the
        // instrument's port when set.
        std::string simulatedAnalyzerPath;
        int simulatedAnalyzerType = 21;
    };
    // The port the simulated analyzer's line is given.
    static constexpr int SimulatedAnalyzerComPort = 99;

    // Program options first (--simulated-analyzer <path>,
    // --simulated-analyzer-type <type>), then the mode from the rest. False
    // with a reason for an option without its value.
    static bool ParseCommandLine(const std::vector<std::string>& arguments, Options& options,
                                 std::string& error);

    explicit CKTRTesterApp(Options options);
    ~CKTRTesterApp();

    // Makes the main dialog (not yet shown).
    CKTRTesterDlg& InitInstance();
    int ExitInstance();
    CKTRTesterDlg* MainDialog() const { return m_dialog.get(); }
    const Options& GetOptions() const { return m_options; }

    // Detaches everything; for a type other than 0 attaches it on the port
    // (the simulated line when one is set) with its companion devices and
    // connects it.
    bool ConnectHardware(HARDWARE_TYPE type, HARDWARE_COM_PORT port, QVXVKTRBoss& boss);
    // What the tester says when devices of the mask cannot be reached: that
    // another program has their port, or else a communication error; the
    // devices' names follow.
    static std::string HardwareErrorText(const QVXVKTRBoss* boss, int deviceMask);

    static CKTRTesterApp* Instance();

private:
    void UseSimulatedAnalyzer();

    Options m_options;
    std::unique_ptr<CKTRTesterDlg> m_dialog;
};
