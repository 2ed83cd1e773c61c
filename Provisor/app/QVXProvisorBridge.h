#pragma once

#include "QVXTestWindow.h"

#include <QObject>

// Hands the set-up controllers' messages to the user-interface thread as
// queued signals carrying the same message and arguments; a post never
// waits.
class QVXProvisorBridge : public QObject, public QVXTestWindow
{
    Q_OBJECT
public:
    explicit QVXProvisorBridge(QObject* parent = nullptr) : QObject(parent) {}
    void PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        QMetaObject::invokeMethod(
            this, [this, message, wParam, lParam] { emit ControllerMessage(message, wParam, lParam); },
            Qt::QueuedConnection);
    }

signals:
    void ControllerMessage(quint32 message, quintptr wParam, qintptr lParam);
};
