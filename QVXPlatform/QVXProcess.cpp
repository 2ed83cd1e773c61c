#include "QVXProcess.h"

#include "QVXClock.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

QVXProcess::~QVXProcess()
{
    // Reap a program that has already ended, so no zombie stays behind;
    // one that still runs is left to run.
    if (m_pid > 0)
    {
        int status = 0;
        waitpid(m_pid, &status, WNOHANG);
    }
}

bool QVXProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                       std::string& error)
{
    if (m_pid > 0)
    {
        error = "a program is already running";
        return false;
    }
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    if (argv.empty())
        argv.push_back(const_cast<char*>(program.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    int result = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (result != 0)
    {
        error = std::strerror(result);
        return false;
    }
    m_pid = pid;
    m_exitCode = -1;
    return true;
}

QVX_WAIT_RESULT QVXProcess::Wait(std::chrono::milliseconds limit)
{
    if (m_pid <= 0)
        return QVX_WAIT_FAILED;
    QVXSteadyClock& clock = QVXGetSteadyClock();
    auto deadline = clock.Now() + limit;
    while (true)
    {
        int status = 0;
        pid_t result = waitpid(m_pid, &status, WNOHANG);
        if (result == m_pid)
        {
            m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            m_pid = -1;
            return QVX_WAIT_EXITED;
        }
        if (result < 0 && errno != EINTR)
        {
            m_pid = -1;
            return QVX_WAIT_FAILED;
        }
        if (clock.Now() >= deadline)
            return QVX_WAIT_TIMED_OUT;
        // The child's end is polled in real time; the limit follows the
        // suite's clock, so tests can run it out without waiting.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void QVXProcess::Kill()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGKILL);
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    m_exitCode = 128 + SIGKILL;
    m_pid = -1;
}
