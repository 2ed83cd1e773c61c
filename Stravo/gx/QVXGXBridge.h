#pragma once

#include "QVXTestWindow.h"

#include <QObject>

#include <cstdint>

// Stands between the gas-exchange screen and the threads that report to it:
// the test and calibration controllers post their messages here from their
// workers, and the exercise device's driver posts its notifications here.
// Each post becomes a signal that the screen takes queued, in the order of
// the posts, so no worker ever waits on the screen nor the screen on them.
class QVXGXBridge : public QObject, public QVXTestWindow
{
    Q_OBJECT

public:
    explicit QVXGXBridge(QObject* parent = nullptr);
    ~QVXGXBridge() override;

    // Any thread.
    void PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    // The driver library's notification entry; the context is the bridge.
    static void DriverNotify(void* context, uint32_t message, int32_t wParam, int32_t lParam);

signals:
    void Status(int code, int parameter);
    void Posted(unsigned message, qintptr wParam, qintptr lParam);
    void DeviceEvent(unsigned message, int wParam, int lParam);
};
