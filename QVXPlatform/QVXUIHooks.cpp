/*
 * Routes message boxes and the wait cursor to one process-wide table of callbacks, with stderr as
 * the fallback for texts. A mutex guards the table and the recorded UI thread. Callers copy the
 * table under the mutex and run the callbacks after releasing it, so a callback may itself install
 * hooks or ask another question without deadlock.
 */
#include "QVXUIHooks.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

namespace
{
std::mutex hooksMutex;
QVXUIHooks installedHooks;
std::optional<std::thread::id> uiThread;

bool IsMainThread()
{
    // On Linux the thread id of a process's first thread equals the process id.
    return gettid() == getpid();
}

void WriteToStderr(const QVXMessageRequest& request)
{
    std::fprintf(stderr, "%s%s%s\n", request.caption.c_str(), request.caption.empty() ? "" : ": ",
                 request.text.c_str());
    std::fflush(stderr);
}

// Because callers work on a copy, a callback can still run after another thread has replaced the
// table.
QVXUIHooks CurrentHooks()
{
    std::lock_guard<std::mutex> lock(hooksMutex);
    return installedHooks;
}
} // namespace

QVXUIHooks QVXSetUIHooks(QVXUIHooks hooks)
{
    std::lock_guard<std::mutex> lock(hooksMutex);
    QVXUIHooks previous = std::move(installedHooks);
    installedHooks = std::move(hooks);
    return previous;
}

void QVXSetUIThread()
{
    std::lock_guard<std::mutex> lock(hooksMutex);
    uiThread = std::this_thread::get_id();
}

bool QVXIsUIThread()
{
    std::lock_guard<std::mutex> lock(hooksMutex);
    if (uiThread)
        return *uiThread == std::this_thread::get_id();
    return IsMainThread();
}

QVX_MB_ANSWER QVXMessageBox(const QVXMessageRequest& request)
{
    QVXUIHooks hooks = CurrentHooks();
    if (!QVXIsUIThread())
    {
        // Written before the hook is looked at, so the text reaches stderr even when no postNotice
        // is installed.
        WriteToStderr(request);
        if (hooks.postNotice)
            hooks.postNotice(request);
        return request.defaultAnswer;
    }
    if (hooks.messageBox)
        return hooks.messageBox(request);
    WriteToStderr(request);
    return request.defaultAnswer;
}

QVX_MB_ANSWER QVXMessageBox(const std::string& text, QVX_MB_BUTTONS buttons, QVX_MB_ICON icon,
                            QVX_MB_ANSWER defaultAnswer)
{
    QVXMessageRequest request;
    request.text = text;
    request.buttons = buttons;
    request.icon = icon;
    request.defaultAnswer = defaultAnswer;
    return QVXMessageBox(request);
}

void QVXShowWaitCursor(bool show)
{
    QVXUIHooks hooks = CurrentHooks();
    if (hooks.waitCursor)
        hooks.waitCursor(show);
}
