#pragma once

#include "QVX3dFVCModel.h"
#include "QVX3dFVCRenderer.h"
#include "QVXGraphControlOf.h"

// The visit's forced expirations as three-dimensional curves of time,
// volume and flow, one turnable box per effort. With RotationEnabled the
// first effort fills the control and a drag with the left button turns it
// (across: about the upright axis, up and down: the tilt); the rotation
// page's sliders set the same angles.
class QVX3dFVCCtrl : public QVXGraphControlOf<QVX3dFVCCtrl, QVX3dFVCModel, QVX3dFVCRenderer>
{
    Q_OBJECT
    Q_PROPERTY(double XRotation READ GetXRotation WRITE SetXRotation)
    Q_PROPERTY(double YRotation READ GetYRotation WRITE SetYRotation)
    Q_PROPERTY(double ZRotation READ GetZRotation WRITE SetZRotation)
    Q_PROPERTY(float TargetAspectRatio READ GetTargetAspectRatio WRITE SetTargetAspectRatio)
    Q_PROPERTY(bool RotationEnabled READ GetRotationEnabled WRITE SetRotationEnabled)

public:
    static constexpr short GraphTypeCode = 15;
    static constexpr int CopyPoints = 32793;
    // Degrees turned per pixel dragged.
    static constexpr double DegreesPerPixel = 0.5;

    explicit QVX3dFVCCtrl(QWidget* parent = nullptr);
    ~QVX3dFVCCtrl() override;

    static const QVXPropertyTable& Table();
    short OwnGraphType() const override { return GraphTypeCode; }
    QVX3dFVCModel& FVC3d() { return m_model; }

    // Builds the sub-graphs from the held efforts; false without efforts.
    bool Draw() override;

    double GetXRotation() const { return m_model.XRotation; }
    void SetXRotation(double degrees);
    double GetYRotation() const { return m_model.YRotation; }
    void SetYRotation(double degrees);
    double GetZRotation() const { return m_model.ZRotation; }
    void SetZRotation(double degrees);
    float GetTargetAspectRatio() const { return m_model.TargetAspectRatio; }
    void SetTargetAspectRatio(float ratio);
    bool GetRotationEnabled() const { return m_model.RotationEnabled; }
    void SetRotationEnabled(bool enabled);

    // The effort the last right click chose for "Copy Points"; null when none.
    const QVXFVCEffort* ContextEffort() const;
    // The points of the context effort's expiration as text; empty without one.
    QString PointsText(int command) const override;

protected:
    // The filtered FVC efforts.
    bool LoadVisitData(IQVXExCalc& server) override;
    bool SelectContextSubgraph(int subgraph) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_contextEffort = -1;
    bool m_dragging = false;
    QPoint m_dragFrom;
};
