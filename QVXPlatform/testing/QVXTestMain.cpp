/*
 * Entry point and helpers of a GoogleTest program. main makes a scratch folder, points the
 * settings variables into it, runs the tests under a watchdog thread and deletes the folder. The
 * test folders are numbered below that root, so they may be created only after main has set it. A
 * hang or std::terminate prints stacks and aborts, which skips the cleanup.
 */
#include "QVXTestFolder.h"

#include "QVXSettingsHive.h"

#include <gtest/gtest.h>
#include <execinfo.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

extern char** environ;

namespace
{
std::string scratchRoot;
// Atomic, so that folders created on different threads still get different numbers.
std::atomic<int> folderCounter{0};

// The test runner ends a test program after its time limit (600 s, more in
// sanitized builds); a hung one ends 30 s before, with every thread's stack
// in its log. QVX_TEST_HANG_SECONDS sets another limit (0: none).
#ifndef QVX_TEST_TIMEOUT_SECONDS
#define QVX_TEST_TIMEOUT_SECONDS 600
#endif
constexpr int HANG_LIMIT_SECONDS = QVX_TEST_TIMEOUT_SECONDS - 30;
constexpr int BACKTRACE_FRAMES = 64;

// Every thread's stack on standard error, through the debugger when there
// is one; otherwise the calling thread's own.
void PrintEveryStack(const char* why)
{
    std::fflush(stdout);
    std::fprintf(stderr, "\n*** %s: the stack of every thread follows\n", why);
    std::fflush(stderr);
    // Must live until the spawn below, because the argument list points into its buffer.
    const std::string pid = std::to_string(getpid());
    const char* arguments[] = {"gdb", "-p",  pid.c_str(),           "-batch", "-nx",
                               "-q",  "-ex", "thread apply all bt", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Sends the debugger's standard output to standard error, so that the stacks land in the same
    // log as the heading.
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    pid_t debugger = 0;
    int status = 0;
    // Counts as shown only when the debugger started, was waited for and exited with 0; anything
    // else falls through to this thread's own stack.
    const bool shown =
        posix_spawnp(&debugger, "gdb", &actions, nullptr, const_cast<char**>(arguments), environ) == 0 &&
        waitpid(debugger, &status, 0) == debugger && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (shown)
        return;
    std::fprintf(stderr, "*** no debugger to attach: this thread's stack only\n");
    void* frames[BACKTRACE_FRAMES];
    // Writes straight to the descriptor without allocating memory, so it does not depend on the
    // state of the heap.
    backtrace_symbols_fd(frames, backtrace(frames, BACKTRACE_FRAMES), STDERR_FILENO);
}

// A hang shows where it hangs, and so does std::terminate (a joinable
// thread destroyed, an exception escaping a thread).
class HangWatchdog
{
public:
    HangWatchdog()
    {
        // Installed before the limit is read, so it stays in force when the hang check is turned
        // off.
        std::set_terminate(
            []
            {
                PrintEveryStack("std::terminate called");
                std::abort();
            });
        int seconds = HANG_LIMIT_SECONDS;
        // atoi gives 0 for text that is not a number, so such a value also turns the hang check
        // off.
        if (const char* limit = getenv("QVX_TEST_HANG_SECONDS"))
            seconds = std::atoi(limit);
        if (seconds <= 0)
            return;
        m_thread = std::thread(
            [this, seconds]
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                // True means the tests ended in time; false means that the limit passed with
                // m_done still unset. The mutex stays held while the stacks are printed, so a
                // destructor that starts meanwhile blocks until the abort.
                if (m_ended.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_done; }))
                    return;
                PrintEveryStack("test program still running after its time limit");
                std::abort();
            });
    }
    ~HangWatchdog()
    {
        {
            // Setting the flag under the mutex keeps the change from falling between the thread's
            // test of m_done and its sleep, where the notification would be lost.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_ended.notify_all();
        // No thread exists when the limit was 0 or less. A running one must be joined, since
        // destroying a joinable std::thread calls std::terminate.
        if (m_thread.joinable())
            m_thread.join();
    }
    HangWatchdog(const HangWatchdog&) = delete;
    HangWatchdog& operator=(const HangWatchdog&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    std::thread m_thread;
};
} // namespace

QVXTestFolder::QVXTestFolder()
{
    // The root already ends in "/", so the first folder is the root followed by "f0/".
    m_path = scratchRoot + "f" + std::to_string(folderCounter++) + "/";
    std::filesystem::create_directories(m_path);
}

QVXTestFolder::~QVXTestFolder()
{
    // The overload with an error code reports failure without a filesystem exception, which must
    // not leave a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string QVXReadWholeFile(const std::string& path)
{
    std::ifstream input(path, std::ios::binary);
    std::ostringstream text;
    text << input.rdbuf();
    return text.str();
}

void QVXWriteWholeFile(const std::string& path, const std::string& text)
{
    std::ofstream output(path, std::ios::binary | std::ios::trunc);
    output << text;
}

QVXFreshSettings::QVXFreshSettings()
{
    setenv("QVX_HOME", m_home.Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", m_config.Path().c_str(), 1);
    // Comes after both variables are set, because the next request for a hive resolves its path
    // from them.
    QVXResetSettingsHives();
}

QVXFreshSettings::~QVXFreshSettings()
{
    // This body runs before the two folder members are destroyed, so the variables no longer name
    // those folders when they are deleted.
    QVXResetSettingsHives();
    setenv("QVX_HOME", (scratchRoot + "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (scratchRoot + "config").c_str(), 1);
}

int main(int argc, char** argv)
{
    // Every run works in a scratch folder of its own, never in the user's
    // settings or the machine's data.
    std::string pattern = (std::filesystem::temp_directory_path() / "qvx-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so afterwards pattern holds the name of the
    // folder it created.
    if (mkdtemp(pattern.data()) == nullptr)
        return 2;
    scratchRoot = pattern + "/";
    setenv("QVX_HOME", (scratchRoot + "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (scratchRoot + "config").c_str(), 1);
    setenv("LC_ALL", "C", 1);

    testing::InitGoogleTest(&argc, argv);
    int result = 0;
    {
        // The inner scope stops and joins the watchdog before the cleanup, so removing the folder
        // does not count against the limit.
        HangWatchdog watchdog;
        result = RUN_ALL_TESTS();
    }

    std::error_code ignored;
    std::filesystem::remove_all(scratchRoot, ignored);
    return result;
}
