#include "QVXAssert.h"

#include "QVXClock.h"
#include "QVXExpectedFailure.h"
#include "QVXFile.h"
#include "QVXLocale.h"
#include "QVXPaths.h"
#include "QVXProcess.h"
#include "QVXRegistry.h"
#include "QVXUIHooks.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <utility>

const char* const QVX_CLASS_LIBRARY_VERSION = "S1.1";

namespace
{
const char* const assertProgramName = "QVXAssert";
const std::chrono::milliseconds assertProgramTimeLimit(30000);
// Reports from threads of one process take turns on the log; the file lock
// orders them with other processes.
const int logExclusiveWaitMilliseconds = 5000;
const int abortExitCode = 3;

std::mutex handlerMutex;
QVXAssertHandler installedHandler;
std::mutex logMutex;
thread_local bool reportInProgress = false;

struct ReportSettings
{
    std::string executablePath;
    std::string logFileName;
    int ignoreAssertErrors = 0;
};

ReportSettings LoadReportSettings()
{
    QVXRegistry registry;
    registry.Open();
    registry.Load();
    ReportSettings settings;
    settings.executablePath = registry.ExecutablePath;
    settings.logFileName = registry.strAssertLogFileName;
    settings.ignoreAssertErrors = registry.bIgnoreAssertErrors;
    registry.Close();
    return settings;
}

// A log named without a folder lives with the machine's data, never beside
// the program.
std::string LogPath(const ReportSettings& settings)
{
    if (!settings.logFileName.empty() && settings.logFileName.front() == '/')
        return settings.logFileName;
    return QVXDataHome() + settings.logFileName;
}

// Reports name a source file as the suite knows it, not by where the build
// machine kept it.
std::string SourceFileName(std::string module)
{
    const size_t separator = module.find_last_of('/');
    if (separator != std::string::npos)
        module.erase(0, separator + 1);
    return module;
}

// False when the log cannot be opened. The caller says so after the lock is
// released, so reports from other threads never wait on that message.
bool WriteLog(const std::string& logPath, const std::string& timeText, const std::string& module, int line,
              const std::string& message)
{
    std::lock_guard<std::mutex> lock(logMutex);
    QVXFile log;
    log.SetPathName(logPath);
    log.SetExclusiveWait(logExclusiveWaitMilliseconds);
    if (!log.OpenFile(QVX_OPEN_TEXT_APPEND))
        return false;
    log.WriteLine(QVXFormat("\n%s\n", timeText.c_str()));
    log.WriteLine(QVXFormat("Version: %s\n", QVX_CLASS_LIBRARY_VERSION));
    log.WriteLine(QVXFormat("Module Name: %s\n", module.c_str()));
    log.WriteLine(QVXFormat("Line Number: %d\n", line));
    log.WriteLine(QVXFormat("Error Message: \n%s\n", message.c_str()));
    log.Flush();
    log.CloseFile();
    return true;
}

std::string TimeText()
{
    std::tm now = QVXGetWallClock().LocalNow();
    QVXLocale& locale = QVXGetLocale();
    return locale.FormatDate(now) + " " + locale.FormatTime(now);
}

void Report(const std::string& module, int line, const std::string& message)
{
    ReportSettings settings = LoadReportSettings();
    const std::string timeText = TimeText();

    const std::string logPath = LogPath(settings);
    if (!WriteLog(logPath, timeText, module, line, message))
        QVXMessageBox(QVXFormat("Can't open assert log file: %s.", logPath.c_str()), QVX_MB_OK);

    if (settings.ignoreAssertErrors != 0)
        return;

    std::string programPath = settings.executablePath + assertProgramName;
    if (access(programPath.c_str(), F_OK) != 0)
    {
        QVXMessageBox(QVXFormat("%s\n\r%s", "Can't find QVXAssert.", programPath.c_str()), QVX_MB_OK,
                      QVX_MB_ICONEXCLAMATION);
        return;
    }

    // The report travels as one argument: no shell ever splits or reads it.
    std::string arguments = QVXFormat("ASSERT;%s;%s;%s;%d;%s", timeText.c_str(), QVX_CLASS_LIBRARY_VERSION,
                                      module.c_str(), line, message.c_str());
    QVXProcess program;
    std::string error;
    if (!program.Start(programPath, {programPath, arguments}, error))
        return;
    if (program.Wait(assertProgramTimeLimit) == QVX_WAIT_TIMED_OUT)
        program.Kill();

    if (QVXMessageBox("Do you want to abort?", QVX_MB_YESNO, QVX_MB_ICONNONE, QVX_IDNO) == QVX_IDYES)
        _exit(abortExitCode);
}
} // namespace

QVXAssertHandler QVXSetAssertHandler(QVXAssertHandler handler)
{
    std::lock_guard<std::mutex> lock(handlerMutex);
    QVXAssertHandler previous = std::move(installedHandler);
    installedHandler = std::move(handler);
    return previous;
}

void ReportExpectedFailure(std::string module, int line, std::string message)
{
    module = SourceFileName(std::move(module));
    if (reportInProgress)
    {
        std::fprintf(stderr, "%s(%d): %s\n", module.c_str(), line, message.c_str());
        return;
    }
    reportInProgress = true;
    const ReportSettings settings = LoadReportSettings();
    const std::string logPath = LogPath(settings);
    // Nobody needs to act on an expected failure: a log that cannot be
    // opened is said on stderr, never in a box.
    if (!WriteLog(logPath, TimeText(), module, line, message))
        std::fprintf(stderr, "Can't open assert log file: %s.\n%s(%d): %s\n", logPath.c_str(), module.c_str(),
                     line, message.c_str());
    reportInProgress = false;
}

void ReportAssertFailure(int condition, std::string module, int line, std::string message)
{
    if (condition != 0)
        return;
    module = SourceFileName(std::move(module));
    QVXAssertHandler handler;
    {
        std::lock_guard<std::mutex> lock(handlerMutex);
        handler = installedHandler;
    }
    if (handler)
    {
        handler(module, line, message);
        return;
    }
    if (reportInProgress)
    {
        // A report raised while reporting (through the settings or the log
        // file) must not recurse; it still reaches stderr.
        std::fprintf(stderr, "%s(%d): %s\n", module.c_str(), line, message.c_str());
        return;
    }
    reportInProgress = true;
    Report(module, line, message);
    reportInProgress = false;
}
