#pragma once

#include "QVXChart3D.h"
#include "QVXFVCEffortsCollection.h"
#include "QVXGraphEfforts.h"
#include "QVXGraphModel.h"

#include <QString>

#include <cstdint>
#include <vector>

class IQVXExCalc;

// The forced expirations a 3-D FVC graph holds, each drawn in its own
// sub-graph as a curve of time (s), expired volume (L) and flow (L/s) in a
// turnable box. Efforts come from the calculation server's current visit;
// the graph keeps its own copies in time order, at most eight.
class QVX3dFVCModel : public QVXGraphModel
{
public:
    static constexpr int MaxEfforts = 8;
    // Results of AddEffort, the same in every graph control.
    static constexpr int32_t AddFull = QVXGraphEfforts::AddFull;
    static constexpr int32_t AddUnusableData = QVXGraphEfforts::AddUnusableData;
    static constexpr int32_t AddDuplicateTime = QVXGraphEfforts::AddDuplicateTime;
    static constexpr int32_t AddColorTaken = QVXGraphEfforts::AddColorTaken;
    // Axis range of the empty view.
    static constexpr double EmptyAxisMax = 10.0;

    static QString TitleText() { return QStringLiteral("FVC"); }
    static QString TimeAxisTitle() { return QStringLiteral("Time (sec)"); }
    static QString VolumeAxisTitle() { return QStringLiteral("Volume (L)"); }
    static QString FlowAxisTitle() { return QStringLiteral("Flow (L / Sec)"); }

    QVX3dFVCModel();

    // Adds a copy of the effort in time order; its colour index, or a
    // negative result above.
    int32_t AddEffort(const QVXFVCEffort& effort);
    void ClearEfforts();
    // Replaces the efforts by the current visit's FVC efforts the filters
    // choose; a server error ends the load where it happened.
    bool LoadFromServer(IQVXExCalc& server);
    // Builds every sub-graph's curve, label and colour; false without efforts.
    bool Build();

    const QVXFVCEffortsCollection& Efforts() const { return m_efforts; }
    int EffortCount() const { return m_efforts.GetCount(); }
    const QVXFVCEffort* Effort(int i) const;
    const std::vector<QVXChartPoint3D>& SubgraphPoints(int i) const { return m_points[size_t(i)]; }
    const QString& SubgraphLabel(int i) const { return m_labels[size_t(i)]; }
    QVXColorRef SubgraphColour(int i) const { return m_colours[size_t(i)]; }
    int BuiltCount() const { return int(m_points.size()); }

    // The chart each sub-graph is drawn with.
    QVXChart3D chart3d;

    // Persistent properties.
    double XRotation = 35.0;
    double YRotation = 0.0;
    double ZRotation = -40.0;
    float TargetAspectRatio = 1.0f;
    // Turning with the mouse; shows the first effort only. Not persisted.
    bool RotationEnabled = false;

private:
    static QString LabelOf(const QVXFVCEffort& effort);
    static std::vector<QVXChartPoint3D> CurveOf(QVXFVCEffort& effort);

    QVXFVCEffortsCollection m_efforts;
    std::vector<std::vector<QVXChartPoint3D>> m_points;
    std::vector<QString> m_labels;
    std::vector<QVXColorRef> m_colours;
};
