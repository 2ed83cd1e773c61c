#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

// Starting another program: an argument vector, never a shell.

enum QVX_WAIT_RESULT
{
    QVX_WAIT_EXITED = 0,
    QVX_WAIT_TIMED_OUT = 1,
    QVX_WAIT_FAILED = 2,
};

class QVXProcess
{
public:
    QVXProcess() = default;
    ~QVXProcess();
    QVXProcess(const QVXProcess&) = delete;
    QVXProcess& operator=(const QVXProcess&) = delete;

    // arguments[0] is the program's own name as it will see it. Returns
    // false (with the reason in error) when the program could not start.
    bool Start(const std::string& program, const std::vector<std::string>& arguments, std::string& error);

    // Waits for the program to end; the time limit runs on the suite's
    // steady clock. On a time-out the program keeps running.
    QVX_WAIT_RESULT Wait(std::chrono::milliseconds limit);

    // Ends a program that is still running and reaps it.
    void Kill();

    bool IsRunning() const { return m_pid > 0; }
    int ExitCode() const { return m_exitCode; }

private:
    pid_t m_pid = -1;
    int m_exitCode = -1;
};
