/*
 * Turns posts from worker threads and the device driver into Qt signals: status messages leave as
 * Status, other messages as Posted, and driver notifications as DeviceEvent of the bridge given as
 * context.
 */
#include "QVXGXBridge.h"

#include "QVXTestController.h"

QVXGXBridge::QVXGXBridge(QObject* parent) : QObject(parent) {}

QVXGXBridge::~QVXGXBridge() = default;

void QVXGXBridge::PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (message == QVXTestController::MSG_STATUS)
        emit Status(int(wParam), int(lParam));
    else
        emit Posted(message, qintptr(wParam), qintptr(lParam));
}

void QVXGXBridge::DriverNotify(void* context, uint32_t message, int32_t wParam, int32_t lParam)
{
    if (auto* bridge = static_cast<QVXGXBridge*>(context))
        emit bridge->DeviceEvent(message, wParam, lParam);
}
