/*
 * Links a channel to a breath-state and a flow channel through plain pointers, null until set; the
 * defaulted destructor deletes neither.
 */
#pragma once

#include "QVXChannel.h"

// The anatomic dead space by one gas.
class QVXVDanChan : public QVXChannel
{
public:
    ~QVXVDanChan() override;

    QVXChannel* GetBreathState() const { return m_breathState; }
    void SetBreathState(QVXChannel* value) { m_breathState = value; }
    QVXChannel* GetFlow() const { return m_flow; }
    void SetFlow(QVXChannel* value) { m_flow = value; }

private:
    QVXChannel* m_breathState = nullptr;
    QVXChannel* m_flow = nullptr;
};
