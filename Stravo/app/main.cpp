// The workstation program.
//
//   Stravo [--simulated-analyzer <device path> [--simulated-analyzer-type <type>]]
//
// A simulated analyzer (QVXAnalyzerSim) stands in for this run when the
// settings name no real analyzer.
#include "CStravoApp.h"
#include "QVXQtUIHooks.h"

#include "QVXPaths.h"
#include "QVXUIHooks.h"

#include <QApplication>
#include <QSocketNotifier>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace
{
int g_signalPipe[2] = {-1, -1};

void WakeOnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

// Ctrl+C and a termination request end the program the normal way, so that
// the settings are stored; a signal handler itself may only wake the loop.
void EndOnSignals()
{
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp,
                     []()
                     {
                         if (CStravoApp* app = CStravoApp::GetApp())
                             app->RequestQuit();
                         else
                             QCoreApplication::exit(0);
                     });
    std::signal(SIGINT, WakeOnSignal);
    std::signal(SIGTERM, WakeOnSignal);
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: Stravo [--simulated-analyzer <device path> [--simulated-analyzer-type <type>]]\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // Qt has set the process locale from the environment; numbers stay in "C".
    std::setlocale(LC_NUMERIC, "C");
    QVXSetUIThread();
    QVXInstallQtUIHooks();
    EndOnSignals();

    CStravoApp::Options options;
    const QStringList arguments = QApplication::arguments();
    for (int index = 1; index < arguments.size(); ++index)
    {
        const QString& option = arguments[index];
        if (index + 1 >= arguments.size())
            return Usage();
        const std::string value = arguments[++index].toStdString();
        if (option == "--simulated-analyzer")
        {
            options.simulatedAnalyzerPath = value;
        }
        else if (option == "--simulated-analyzer-type")
        {
            char* end = nullptr;
            const long type = std::strtol(value.c_str(), &end, 10);
            if (*end != '\0' || type < 1 || type > 255)
                return Usage();
            options.simulatedAnalyzerType = int(type);
        }
        else
        {
            return Usage();
        }
    }

    std::string error;
    if (!QVXEnsureDataHome(error))
    {
        QVXMessageBox(error, QVX_MB_OK, QVX_MB_ICONERROR);
        return 1;
    }

    CStravoApp app(options);
    app.InitInstance();
    return app.ExitInstance();
}
