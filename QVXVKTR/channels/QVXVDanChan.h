#pragma once

#include "QVXChannel.h"

#include <vector>

// The anatomic dead space by one gas (the source), by the equal-area method
// over the longest expiration of each breath; renewed at each start of
// inspiration.
class QVXVDanChan : public QVXChannel
{
public:
    struct Record
    {
        double gas;
        double flow;
    };

    ~QVXVDanChan() override;
    void Reset() override;
    bool UpdateFromSources() override;

    // The dead space of the records at the frequency.
    static double DeadSpace(const std::vector<Record>& records, int sampleFrequency);

    QVXChannel* GetBreathState() const { return m_breathState; }
    void SetBreathState(QVXChannel* value) { m_breathState = value; }
    QVXChannel* GetFlow() const { return m_flow; }
    void SetFlow(QVXChannel* value) { m_flow = value; }

private:
    int m_lastState = 2;
    QVXChannel* m_breathState = nullptr;
    QVXChannel* m_flow = nullptr;
    std::vector<Record> m_records;
};
