#pragma once

#include "QVXChannel.h"

// The part of its source that a percent channel gives: source x percent / 100.
class QVXFracChannel : public QVXChannel
{
public:
    ~QVXFracChannel() override;
    bool UpdateFromSources() override;

    QVXChannel* GetPercent() const { return m_percent; }
    void SetPercent(QVXChannel* value) { m_percent = value; }

private:
    QVXChannel* m_percent = nullptr;
};
