#pragma once

#include "QVXBreathExtremaDetector.h"
#include "QVXSourceData.h"

#include <cstdint>
#include <vector>

// The volume peaks and troughs of a breathing trace, found point by point
// with a detector of their own. Row is a record with traceIndex, time,
// volume, pressure and flow: it keeps the values of the extreme itself and
// the index of the point that confirmed it. Both tables hold a fixed number
// of rows; further extremes are dropped.
template <typename Row> class QVXBreathRows
{
public:
    explicit QVXBreathRows(int capacity) : m_capacity(capacity) { Reset(); }

    // No rows (the tables filled with empty ones) and a new detector.
    void Reset()
    {
        m_peakCount = 0;
        m_troughCount = 0;
        m_peaks.assign(static_cast<size_t>(m_capacity), Row());
        m_troughs.assign(static_cast<size_t>(m_capacity), Row());
        m_detector = QVXBreathExtremaDetector();
    }

    // Examines trace point index of the data: its Time, Volume, Flow and
    // the pressure on the channel given. The detector starts again at the
    // restart index.
    void Examine(const QVXSourceData& data, int index, CHANNEL_ID pressureChannel, int restartIndex,
                 double hysteresis)
    {
        QVXBreathExtremaDetector::Sample sample;
        sample.index = index;
        sample.time = data.GetValue(CHAN_Time, index);
        sample.volume = data.GetValue(CHAN_Volume, index);
        sample.pressure = data.GetValue(pressureChannel, index);
        sample.flow = data.GetValue(CHAN_Flow, index);
        if (index == restartIndex)
        {
            m_detector.Restart(sample);
            return;
        }
        const QVXBreathExtremaDetector::Event event = m_detector.Examine(sample, hysteresis, hysteresis);
        const bool peak = event == QVXBreathExtremaDetector::Event::Peak;
        if (!peak && event != QVXBreathExtremaDetector::Event::Trough)
            return;
        std::vector<Row>& table = peak ? m_peaks : m_troughs;
        int32_t& count = peak ? m_peakCount : m_troughCount;
        if (count >= m_capacity)
            return;
        const QVXBreathExtremaDetector::Sample& extreme = m_detector.ConfirmedExtreme();
        Row& row = table[static_cast<size_t>(count++)];
        row = Row();
        row.traceIndex = static_cast<int16_t>(index);
        row.time = extreme.time;
        row.volume = extreme.volume;
        row.pressure = extreme.pressure;
        row.flow = extreme.flow;
    }

    int32_t PeakCount() const { return m_peakCount; }
    int32_t TroughCount() const { return m_troughCount; }
    // Row i's field; outside the rows the value given.
    double PeakValue(int i, double Row::*field, double outside) const
    {
        return i >= 0 && i < m_peakCount ? m_peaks[static_cast<size_t>(i)].*field : outside;
    }
    double TroughValue(int i, double Row::*field, double outside) const
    {
        return i >= 0 && i < m_troughCount ? m_troughs[static_cast<size_t>(i)].*field : outside;
    }
    // The rows in use and the ones after them, to fill in further fields.
    std::vector<Row>& Peaks() { return m_peaks; }
    std::vector<Row>& Troughs() { return m_troughs; }
    const std::vector<Row>& Peaks() const { return m_peaks; }

private:
    int m_capacity;
    int32_t m_peakCount = 0;
    int32_t m_troughCount = 0;
    std::vector<Row> m_peaks;
    std::vector<Row> m_troughs;
    QVXBreathExtremaDetector m_detector;
};
