/*
 * Holds the default behaviour of a set-up step, which derived steps override. Start hands over the
 * mode and the shared objects, and EnterPage and LeavePage track the current page. Commands reach
 * the controller's thread through SendCommand, and StopController ends that thread.
 */
#include "QVXSetup.h"

#include "QVXClock.h"
#include "QVXProvisorStrings.h"
#include "QVXTestController.h"

#include <algorithm>

QVXSetup::QVXSetup() = default;

QVXSetup::~QVXSetup() = default;

void QVXSetup::Start(int setupMode, QVXProvisorRegistry* settings, QVXVKTRBoss* hardware,
                     QVXTestWindow* window)
{
    mode = setupMode;
    registry = settings;
    boss = hardware;
    dialog = window;
}

bool QVXSetup::GetRequiredDevice(int, int&, int&) const
{
    return false;
}

bool QVXSetup::Reset()
{
    complete = false;
    failed = false;
    return false;
}

bool QVXSetup::IsPageUsed(int) const
{
    return true;
}

bool QVXSetup::EnterPage(int enteredPage, int&, std::string&, COLORREF&, QWidget*&)
{
    page = enteredPage;
    return false;
}

bool QVXSetup::LeavePage(int, bool)
{
    // -1 is also the initial value and means no page is entered.
    page = -1;
    return false;
}

void QVXSetup::OnControllerMsg262(uintptr_t, intptr_t) {}

void QVXSetup::OnControllerMsg257(uintptr_t, intptr_t) {}

void QVXSetup::OnControllerMsg256(uintptr_t, intptr_t) {}

int QVXSetup::OnDeviceError(int, int, std::string&)
{
    return ACTION_NONE;
}

void QVXSetup::StoreToDevice() {}

void QVXSetup::ReportResults(QVXCalLog&) {}

bool QVXSetup::StopController()
{
    // No controller, or one whose thread has ended, counts as stopped.
    if (!IsControllerRunning())
        return true;
    return controller->StopThread();
}

bool QVXSetup::IsControllerRunning() const
{
    return controller != nullptr && controller->GetThreadState() != QVXTestController::THREAD_ENDED;
}

void QVXSetup::SendCommand(int command)
{
    if (controller == nullptr)
        return;
    // A thread that has ended is started again here, before the command is posted to it.
    if (!IsControllerRunning())
        controller->StartThread();
    controller->PostThreadCommand(command, 0);
}

std::string QVXSetup::BuildText(int textId, int secondTextId)
{
    std::string text = textId >= 0 ? ProvisorString(textId) : std::string();
    if (secondTextId >= 0)
    {
        // Line feeds go without a space in their place: "A\nB" followed by "C" gives "AB\nC".
        text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
        text += '\n';
        text += ProvisorString(secondTextId);
    }
    return text;
}

QVXOleDateTime QVXSetup::Now()
{
    const std::tm local = QVXGetWallClock().LocalNow();
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 become December 2026.
    return QVXOleDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          local.tm_sec);
}
