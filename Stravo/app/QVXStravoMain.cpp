/*
 * Runs the program from its parsed command line to its exit status. The interface hooks and
 * program strings are installed first, so that a data-home failure can already be shown in a
 * message box. Signals reach the event loop through a pipe, whose read end wakes a notifier that
 * asks the application object to quit.
 */
#include "QVXStravoMain.h"

#include "CStravoApp.h"
#include "QVXControlBuilder.h"
#include "QVXQtUIHooks.h"
#include "QVXStravoStrings.h"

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
// Read end first, write end second; -1 means the pipe has not been made yet.
int g_signalPipe[2] = {-1, -1};

// Only writes one byte, because write is async-signal-safe while Qt calls are not.
void WakeOnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

// Ctrl+C and a termination request end the program the normal way, so that
// the settings are stored; a signal handler itself may only wake the loop.
void EndOnSignals()
{
    // A second call returns here and keeps the first pipe. Non-blocking mode keeps the handler
    // from stalling on a full pipe and lets the draining loop below end once the pipe is empty.
    if (g_signalPipe[0] >= 0 || ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp,
                     []()
                     {
                         char drained[16];
                         while (::read(g_signalPipe[0], drained, sizeof drained) > 0)
                         {
                         }
                         // A signal may arrive while no application object exists; then only the
                         // event loop is ended.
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
                 "usage: Stravo [--simulated-analyzer <device path> [--simulated-analyzer-type <type>]\n"
                 "               [--simulated-gas-cal-unit <device path>]]\n");
    return 2;
}
} // namespace

int QVXStravoMain(const QStringList& arguments)
{
    // Qt has set the process locale from the environment; numbers stay in "C".
    std::setlocale(LC_NUMERIC, "C");
    QVXSetUIThread();
    QVXInstallQtUIHooks();
    QVXSetProgramStrings(QVXStravoLoadString);
    EndOnSignals();

    CStravoApp::Options options;
    for (int index = 0; index < arguments.size(); ++index)
    {
        const QString& option = arguments[index];
        // Every option takes a value, so a last argument standing alone is a usage error, whatever
        // it says.
        if (index + 1 >= arguments.size())
            return Usage();
        const std::string value = arguments[++index].toStdString();
        if (option == "--simulated-analyzer")
        {
            options.simulatedAnalyzerPath = value;
        }
        else if (option == "--simulated-gas-cal-unit")
        {
            options.simulatedGasCalUnitPath = value;
        }
        else if (option == "--simulated-analyzer-type")
        {
            char* end = nullptr;
            const long type = std::strtol(value.c_str(), &end, 10);
            // "12x" fails because parsing stops at the x; an empty value parses as 0 and fails the
            // lower bound.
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
    // Runs whatever InitInstance did, since that returns false even after a normal run.
    return app.ExitInstance();
}
