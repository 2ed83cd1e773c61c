#pragma once

#include "QVXFlowCalProperties.h"
#include "QVXGraphModel.h"
#include "QVXOleDateTime.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class QVXFlowCalSourceData;

// The syringe flow calibration a flow-calibration graph shows: the
// volume-time trace of the strokes, the syringe volume and the time of the
// pneumotach calibration, copied from a calibration record (or handed over
// by a set-up screen), and the chart built from them: one line of volume
// (L) over time (s), a gap wherever the time is -1, and a marker line at
// the syringe volume.
class QVXFlowCalModel : public QVXGraphModel
{
public:
    enum AxisIndex
    {
        TimeAxis = 0,
        VolumeAxis = 1,
    };
    // A time of exactly this value marks a gap between strokes.
    static constexpr double GapTime = -1.0;
    static constexpr int InitialPointCount = 1010;

    static QString TitleText() { return QStringLiteral("Flow Calibration"); }
    static QString TimeAxisTitle() { return QStringLiteral("Time (sec)"); }
    static QString VolumeAxisTitle() { return QStringLiteral("Volume (L)"); }

    QVXFlowCalModel();

    // Takes a copy of the trace (its Volume and Time channels; a missing
    // channel gives an empty trace) and the calibration time.
    void SetCalibration(const QVXFlowCalSourceData& source, const QVXOleDateTime& pneumotachCalTime);
    // Forgets the calibration; the chart keeps what it last showed.
    void ClearCalibration() { m_calibration.reset(); }
    bool HasCalibration() const { return m_calibration.has_value(); }

    // Plots the held calibration; false and nothing changed without one.
    bool Build();
    // Largest plotted value of an axis rounded up (from 0), or without a
    // calibration the fixed maximum, or 6 L and 10 s.
    double DataMax(int axis) const;

    QVXChartDataPtr Data() const { return m_data; }
    double Hole() const { return m_hole; }
    double SyringeVolumeLiters() const;

    QVXFlowCalProperties properties;

private:
    struct Calibration
    {
        std::vector<double> time;
        std::vector<double> volume;
        int16_t syringeMillilitres = 0;
        QVXOleDateTime pneumotachCalTime;
    };

    std::optional<Calibration> m_calibration;
    QVXChartDataPtr m_data;
    double m_hole = QVXChartData::DEFAULT_HOLE;
};
