#pragma once

#include "QVXGraphControlOf.h"
#include "QVXLungVolumesModel.h"
#include "QVXLungVolumesRenderer.h"

// The lung volumes of a visit as stacked bars (RV, ERV, IC) per effort
// kind; one graph, no montage, no live mode and no points to copy.
class QVXLungVolumesCtrl
    : public QVXGraphControlOf<QVXLungVolumesCtrl, QVXLungVolumesModel, QVXLungVolumesRenderer>
{
    Q_OBJECT
    Q_PROPERTY(short VolumeLabelsEvery READ GetVolumeLabelsEvery WRITE SetVolumeLabelsEvery)
    Q_PROPERTY(bool VolumeGrid READ GetVolumeGrid WRITE SetVolumeGrid)
    Q_PROPERTY(bool Show3D READ GetShow3D WRITE SetShow3D)

public:
    static constexpr short GraphTypeLungVolumes = 1;

    explicit QVXLungVolumesCtrl(QWidget* parent = nullptr);
    ~QVXLungVolumesCtrl() override;

    static const QVXPropertyTable& Table();
    short OwnGraphType() const override { return GraphTypeLungVolumes; }
    QVXLungVolumesModel& LungVolumes() { return m_model; }
    const QVXLungVolumesModel& LungVolumes() const { return m_model; }

    short GetVolumeLabelsEvery() const { return m_model.properties.VolumeLabelsEvery; }
    void SetVolumeLabelsEvery(short value)
    {
        SetProperty(m_model.properties.VolumeLabelsEvery,
                    QVXLungVolumesModel::Properties::SanitizeVolumeLabelsEvery(value));
    }
    bool GetVolumeGrid() const { return m_model.properties.VolumeGrid; }
    void SetVolumeGrid(bool value) { SetProperty(m_model.properties.VolumeGrid, value); }
    bool GetShow3D() const { return m_model.properties.Show3D; }
    void SetShow3D(bool value) { SetProperty(m_model.properties.Show3D, value); }

    // 1, or -1 when 21 records are held, -3 when one of that kind is; nothing is redrawn.
    short AddEffort(short effortType, double RV, double ERV, double IC)
    {
        return m_model.AddEffort(effortType, RV, ERV, IC);
    }
    void ClearEfforts() { m_model.ClearEfforts(); }
    short CountEfforts() const { return m_model.CountEfforts(); }
    // Builds the bars and repaints; false when no record is held.
    bool Draw() override;

signals:
    void DblClick();

protected:
    bool LoadVisitData(IQVXExCalc& server) override;
    bool IsSingleGraph() const override { return true; }
    // The graph names no sub-graph on a double click.
    int DoubleClickSubgraph(const QPoint&) const override { return -1; }
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
