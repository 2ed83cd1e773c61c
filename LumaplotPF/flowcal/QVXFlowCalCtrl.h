#pragma once

#include "QVXFlowCalModel.h"
#include "QVXFlowCalRenderer.h"
#include "QVXGraphControlOf.h"

class QVXFlowCalSourceData;
class QVXOleDateTime;

// The syringe flow calibration as a graph: volume (L) over time (s) of the
// syringe strokes, a line at the syringe volume, and the pneumotach
// calibration's date and time as sub-title. No efforts, montage or live
// mode.
//
// Where the strokes come from:
//  - a report or review host attaches the calculation server
//    (AttachCalcObject); each OnVisitChange loads the visit's calibration
//    data and plots the flow-calibration trace of its calibration record;
//  - a set-up screen that has just recorded strokes hands them over with
//    SetCalibrationData (no server needed) and may call it again after each
//    stroke. The control keeps its own copy, so the caller's source data
//    may change or go afterwards.
// In the trace a time of exactly -1 s separates strokes (a gap in the
// line); the source data's calibration value is the syringe volume in mL.
class QVXFlowCalCtrl : public QVXGraphControlOf<QVXFlowCalCtrl, QVXFlowCalModel, QVXFlowCalRenderer>
{
    Q_OBJECT
    Q_PROPERTY(short TimeMax READ GetTimeMax WRITE SetTimeMax)
    Q_PROPERTY(short VolumeMax READ GetVolumeMax WRITE SetVolumeMax)
    Q_PROPERTY(short TimeLabelsEvery READ GetTimeLabelsEvery WRITE SetTimeLabelsEvery)
    Q_PROPERTY(short VolumeLabelsEvery READ GetVolumeLabelsEvery WRITE SetVolumeLabelsEvery)
    Q_PROPERTY(bool TimeGrid READ GetTimeGrid WRITE SetTimeGrid)
    Q_PROPERTY(bool VolumeGrid READ GetVolumeGrid WRITE SetVolumeGrid)
    Q_PROPERTY(bool ShowAxisTitles READ GetShowAxisTitles WRITE SetShowAxisTitles)
    Q_PROPERTY(short TimeMin READ GetTimeMin WRITE SetTimeMin)

public:
    explicit QVXFlowCalCtrl(QWidget* parent = nullptr);
    ~QVXFlowCalCtrl() override;

    static const QVXPropertyTable& Table();
    QVXFlowCalModel& FlowCal() { return m_model; }

    // The strokes of a calibration just recorded (see the class comment);
    // plots them at once.
    void SetCalibrationData(const QVXFlowCalSourceData& source, const QVXOleDateTime& pneumotachCalTime);

    // Plots the held calibration; false, and the chart unchanged, without one.
    bool Draw() override;
    // The time axis's data maximum in whole seconds.
    short GetDataMaxTime() const;

    short GetTimeMax() const { return m_model.properties.TimeMax; }
    void SetTimeMax(short value) { SetProperty(P().TimeMax, QVXFlowCalProperties::SanitizeTimeMax(value)); }
    short GetVolumeMax() const { return m_model.properties.VolumeMax; }
    void SetVolumeMax(short value)
    {
        SetProperty(P().VolumeMax, QVXFlowCalProperties::SanitizeVolumeMax(value));
    }
    short GetTimeLabelsEvery() const { return m_model.properties.TimeLabelsEvery; }
    void SetTimeLabelsEvery(short value)
    {
        SetProperty(P().TimeLabelsEvery, QVXFlowCalProperties::SanitizeTimeLabelsEvery(value));
    }
    short GetVolumeLabelsEvery() const { return m_model.properties.VolumeLabelsEvery; }
    void SetVolumeLabelsEvery(short value)
    {
        SetProperty(P().VolumeLabelsEvery, QVXFlowCalProperties::SanitizeVolumeLabelsEvery(value));
    }
    bool GetTimeGrid() const { return m_model.properties.TimeGrid; }
    void SetTimeGrid(bool value) { SetProperty(P().TimeGrid, value); }
    bool GetVolumeGrid() const { return m_model.properties.VolumeGrid; }
    void SetVolumeGrid(bool value) { SetProperty(P().VolumeGrid, value); }
    bool GetShowAxisTitles() const { return m_model.properties.ShowAxisTitles; }
    void SetShowAxisTitles(bool value) { SetProperty(P().ShowAxisTitles, value); }
    short GetTimeMin() const { return m_model.properties.TimeMin; }
    void SetTimeMin(short value) { SetProperty(P().TimeMin, value); }

protected:
    // The current visit's calibration (none when the server has none).
    bool LoadVisitData(IQVXExCalc& server) override;
    bool IsSingleGraph() const override { return true; }

private:
    QVXFlowCalProperties& P() { return m_model.properties; }
};
