#pragma once

#include "QVXFOTEffortsCollection.h"
#include "QVXGraphModel.h"

#include <QString>

#include <cstdint>
#include <string>

// The forced-oscillation efforts a graph holds: copies handed in by the
// host (the graphs take nothing from the calculation server), each with a
// palette colour, in time order. A graph adds its chart data.
class QVXFOTModel : public QVXGraphModel
{
public:
    explicit QVXFOTModel(int maxEfforts);

    // Adds a copy and writes its colour into the caller's effort; the colour
    // index or a QVXGraphEfforts result. An effort refused for its time
    // keeps the colour it took until ClearEfforts.
    int32_t AddEffort2(QVXFOTEffort* effort);
    bool RemoveEffort(int32_t colorIndex);
    void ClearEfforts();
    int16_t CountEfforts() const { return int16_t(m_efforts.GetCount()); }
    int MaxEfforts() const { return m_maxEfforts; }
    QVXFOTEffortsCollection& Efforts() { return m_efforts; }
    const QVXFOTEffortsCollection& Efforts() const { return m_efforts; }

    // Leaves sample mode and builds the chart data; false without efforts.
    bool Draw();
    // The sub-title of an effort: its kind, or its time of day.
    static QString EffortLabel(const QVXFOTEffort& effort);

protected:
    virtual void HideAllSets() = 0;
    virtual void BuildEffort(int i, QVXFOTEffort& effort) = 0;

private:
    QVXFOTEffortsCollection m_efforts;
    int m_maxEfforts;
};
