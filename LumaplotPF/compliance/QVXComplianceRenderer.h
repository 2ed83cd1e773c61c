#pragma once

#include "QVXAxisTopTitles.h"
#include "QVXChartData.h"
#include "QVXVolumeTimeRenderer.h"

#include <QString>

class QVXChart;
struct QVXComplianceProperties;

// What the static and dynamic compliance renderers share: the chart
// settings of every view and the two time views, volume (or flow) on the
// left axis and oesophageal pressure on the right, each axis named at its
// top in its trace's colour.
class QVXComplianceRenderer : public QVXVolumeTimeRenderer
{
public:
    static QString PressureAxisTitle() { return QStringLiteral("Pressure (cmH2O)"); }
    static QString FlowAxisTitle() { return QStringLiteral("Flow (L / Sec)"); }

protected:
    QVXComplianceRenderer(QVXGraphModel& model, const QVXVolumeTimeProperties& properties,
                          const QVXLiveAxes& live);

    // What a time view shows: the left axis from bottom to top (litres or
    // L/s), the pressure axis from -pressureMax to pressureMax.
    struct TimeView
    {
        QVXChartDataPtr left;
        QVXChartDataPtr pressure;
        bool volume = true;
        double bottom = 0.0;
        double top = 0.0;
        double pressureMax = 0.0;
        int markerLine = 0; // line pattern of the zero-pressure line
        bool live = false;
    };

    // Also hides the axis titles of the time views.
    void ApplySharedSettings(QVXChart& chart);
    void ApplyTimeView(QVXChart& chart, const QVXComplianceProperties& p, bool titled, const TimeView& view);

public:
    // Text areas of the coloured titles of the time views.
    int LeftTitleArea() const { return m_axisTitles.LeftArea(); }
    int PressureTitleArea() const { return m_axisTitles.RightArea(); }

private:
    QVXAxisTopTitles m_axisTitles;
};
