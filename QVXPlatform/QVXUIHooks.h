#pragma once

#include <functional>
#include <string>

// Message boxes and the wait cursor, reached from code that knows nothing of
// the user interface. Qt programs fill the table; headless programs and tests
// keep the default, which writes the text to stderr and answers with the
// default button.

enum QVX_MB_BUTTONS
{
    QVX_MB_OK = 0,
    QVX_MB_OKCANCEL = 1,
    QVX_MB_YESNO = 4,
};

enum QVX_MB_ICON
{
    QVX_MB_ICONNONE = 0,
    QVX_MB_ICONERROR = 0x10,
    QVX_MB_ICONQUESTION = 0x20,
    QVX_MB_ICONEXCLAMATION = 0x30,
    QVX_MB_ICONINFORMATION = 0x40,
};

enum QVX_MB_ANSWER
{
    QVX_IDOK = 1,
    QVX_IDCANCEL = 2,
    QVX_IDYES = 6,
    QVX_IDNO = 7,
};

struct QVXMessageRequest
{
    std::string text;
    std::string caption;
    QVX_MB_BUTTONS buttons = QVX_MB_OK;
    QVX_MB_ICON icon = QVX_MB_ICONNONE;
    QVX_MB_ANSWER defaultAnswer = QVX_IDOK;
};

struct QVXUIHooks
{
    // Shows a modal box on the user-interface thread and returns the answer.
    std::function<QVX_MB_ANSWER(const QVXMessageRequest&)> messageBox;
    // Takes a text that could not be shown modally (asked from a worker
    // thread); it must return at once.
    std::function<void(const QVXMessageRequest&)> postNotice;
    // Shows or hides the wait cursor.
    std::function<void(bool)> waitCursor;
};

// Installs a table; empty members fall back to the headless defaults.
// Returns the table that was installed before.
QVXUIHooks QVXSetUIHooks(QVXUIHooks hooks);

// Marks the calling thread as the user-interface thread (the main thread
// until a program says otherwise).
void QVXSetUIThread();
bool QVXIsUIThread();

// Asks through the hooks. From a worker thread the text is logged and posted
// as a notice and the default answer is returned at once: a worker never
// waits on a dialog.
QVX_MB_ANSWER QVXMessageBox(const QVXMessageRequest& request);
QVX_MB_ANSWER QVXMessageBox(const std::string& text, QVX_MB_BUTTONS buttons = QVX_MB_OK,
                            QVX_MB_ICON icon = QVX_MB_ICONNONE, QVX_MB_ANSWER defaultAnswer = QVX_IDOK);

void QVXShowWaitCursor(bool show);
