#pragma once

#include "QVXKTRTesterControllerBase.h"

#include <QObject>

// Hands the acquisition controller's messages to the user-interface thread
// as queued signals carrying the same message and arguments.
class QVXTesterBridge : public QObject, public IQVXTesterMessageTarget
{
    Q_OBJECT
public:
    explicit QVXTesterBridge(QObject* parent = nullptr) : QObject(parent) {}
    void PostTesterMessage(uint32_t message, intptr_t wParam, intptr_t lParam) override
    {
        QMetaObject::invokeMethod(
            this, [this, message, wParam, lParam] { emit TesterMessage(message, wParam, lParam); },
            Qt::QueuedConnection);
    }

signals:
    void TesterMessage(quint32 message, qintptr wParam, qintptr lParam);
};
