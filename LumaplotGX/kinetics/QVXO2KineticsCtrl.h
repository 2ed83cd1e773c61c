#pragma once

#include "QVXGXSlotControl.h"
#include "QVXO2KineticsModel.h"
#include "QVXO2KineticsRenderer.h"

// Oxygen uptake breath by breath against test time for the current visit's
// exercise test, with four draggable markers A, B (the onset window after
// the start of work or exercise) and C, D (the recovery window), and the
// kinetics of both phases computed from them. All data come from the
// attached calculation server, in a calculation slot of the control's own.
class QVXO2KineticsCtrl : public QVXGXSlotControl
{
    Q_OBJECT
    Q_PROPERTY(short AverageType READ GetAverageType WRITE SetAverageType)
    Q_PROPERTY(short AverageX READ GetAverageX WRITE SetAverageX)
    Q_PROPERTY(short AverageY READ GetAverageY WRITE SetAverageY)
    Q_PROPERTY(short RestAvgSeconds READ GetRestAvgSeconds WRITE SetRestAvgSeconds)
    Q_PROPERTY(double AMarkerTime READ GetAMarkerTime WRITE SetAMarkerTime)
    Q_PROPERTY(double CMarkerTime READ GetCMarkerTime WRITE SetCMarkerTime)
    Q_PROPERTY(double BMarkerTime READ GetBMarkerTime WRITE SetBMarkerTime)
    Q_PROPERTY(short RecoveryAvgSeconds READ GetRecoveryAvgSeconds WRITE SetRecoveryAvgSeconds)
    Q_PROPERTY(double DMarkerTime READ GetDMarkerTime WRITE SetDMarkerTime)
    Q_PROPERTY(short CalcStartPoint READ GetCalcStartPoint WRITE SetCalcStartPoint)

public:
    // Breath-by-breath variables read from the server.
    static constexpr int32_t TimeMinutesVariable = 3021;
    static constexpr int32_t VO2Variable = 3190;

    explicit QVXO2KineticsCtrl(QWidget* parent = nullptr);
    ~QVXO2KineticsCtrl() override;

    QVXGraphModel& Model() override { return m_model; }
    QVXGraphRenderer& Renderer() override { return m_renderer; }
    const QVXPropertyTable& PropertyTable() const override { return Table(); }
    static const QVXPropertyTable& Table();
    QVXO2KineticsModel& Kinetics() { return m_model; }
    QVXO2KineticsRenderer& KineticsRenderer() { return m_renderer; }

    // Loads the visit's exercise test and computes its kinetics.
    void OnVisitChange() override;

    short GetAverageType() const { return m_model.AverageType; }
    void SetAverageType(short value) { SetReloading(m_model.AverageType, value); }
    short GetAverageX() const { return m_model.AverageX; }
    void SetAverageX(short value) { SetReloading(m_model.AverageX, value); }
    short GetAverageY() const { return m_model.AverageY; }
    void SetAverageY(short value) { SetReloading(m_model.AverageY, value); }
    short GetRestAvgSeconds() const { return m_model.RestAvgSeconds; }
    void SetRestAvgSeconds(short value) { SetReloading(m_model.RestAvgSeconds, value); }
    short GetRecoveryAvgSeconds() const { return m_model.RecoveryAvgSeconds; }
    void SetRecoveryAvgSeconds(short value) { SetReloading(m_model.RecoveryAvgSeconds, value); }
    short GetCalcStartPoint() const { return m_model.CalcStartPoint; }
    void SetCalcStartPoint(short value) { SetReloading(m_model.CalcStartPoint, value); }
    // Markers: stored only; the next load or drop computes with them.
    double GetAMarkerTime() const { return m_model.markers[O2K_MARKER_A]; }
    void SetAMarkerTime(double value) { SetMarker(O2K_MARKER_A, value); }
    double GetBMarkerTime() const { return m_model.markers[O2K_MARKER_B]; }
    void SetBMarkerTime(double value) { SetMarker(O2K_MARKER_B, value); }
    double GetCMarkerTime() const { return m_model.markers[O2K_MARKER_C]; }
    void SetCMarkerTime(double value) { SetMarker(O2K_MARKER_C, value); }
    double GetDMarkerTime() const { return m_model.markers[O2K_MARKER_D]; }
    void SetDMarkerTime(double value) { SetMarker(O2K_MARKER_D, value); }

    // The marker being dragged, O2K_MARKER_NONE when none.
    int DraggedMarker() const { return m_dragged; }

signals:
    void DataChanged();

protected:
    QList<QVXMenuItem> OwnMenu() const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void SetAttached(bool attached) override { m_model.attached = attached; }

private:
    void SetReloading(short& member, short value);
    void SetMarker(int marker, double value);
    bool Load(IQVXExCalc& server);

    QVXO2KineticsModel m_model;
    QVXO2KineticsRenderer m_renderer;
    int m_dragged = O2K_MARKER_NONE;
};
