#pragma once

#include "QVXGraphRenderer.h"
#include "QVXLiveAxes.h"
#include "QVXVolumeTimeProperties.h"

#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

class QVXChart;

// The drawing a volume-time graph with a live mode shares (the SVC and MVV
// graphs): its axes from the settings, the live axes or the data, their
// titles, the montage's target ratio and data aspect, and the empty chart.
class QVXVolumeTimeRenderer : public QVXMontageRenderer
{
public:
    QVXVolumeTimeRenderer(QVXGraphModel& model, const QVXVolumeTimeProperties& properties,
                          const QVXLiveAxes& live);

    // The axes the next paint gets: the setting when not 0, else the live
    // axis in real-time draw mode, else the data's maximum within the limit;
    // the time axis reaches the end of a longer effort, live or reviewed.
    double TimeAxisMax() const;
    double VolumeAxisMax() const;

    static QString TimeAxisTitle() { return QStringLiteral("Time (sec)"); }
    static QString VolumeAxisTitle() { return QStringLiteral("Volume (L)"); }
    static constexpr double MaxVolumeAxisL = 10.0;
    // A kept data aspect: 1 s across per 1 L up.
    static constexpr double VolumeTimeAspect = 1.0;

protected:
    // The largest time and volume of the held data, rounded up.
    virtual double DataMaximumTime() const = 0;
    virtual double DataMaximumVolume() const = 0;

    // The axes, grids, labels and titles every volume-time graph sets; the
    // time axis crosses at `volumeMin`, or at the top when inverted.
    void ApplyVolumeTimeAxes(double volumeMin, double timeMin);

    float TargetAspectRatio() const override { return m_properties.TargetAspectRatio; }
    bool MaintainDataAspectRatio() const override { return m_properties.MaintainDataAspectRatio; }
    // 1 s = 1 L, but never a strip for a long effort.
    double DataAspectRatio() const override;

    const QVXVolumeTimeProperties& m_properties;
    const QVXLiveAxes& m_live;
};
