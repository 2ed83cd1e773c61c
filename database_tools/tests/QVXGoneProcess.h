// A process of this computer that has ended, and the host part of the
// names its half-written files carry: what a backup killed half-way left.
#pragma once

#include "QVXSafeFiles.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

struct QVXGoneProcess
{
    pid_t pid = 0;
    std::string host;

    // ".partial-<pid>-<host>-": the start of its leftovers' names.
    std::string Prefix() const { return ".partial-" + std::to_string(pid) + "-" + host; }
};

// Call through ASSERT_NO_FATAL_FAILURE.
inline void QVXEndedProcess(QVXGoneProcess& gone)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string own = QVXPartialNamePrefix();
    gone.pid = child;
    gone.host = own.substr(own.find('-', std::strlen(".partial-")) + 1);
}
