#pragma once

#include "QVXComplianceGraphCtrl.h"
#include "QVXStaticModel.h"
#include "QVXStaticRenderer.h"

#include <QPointF>

#include <cstdint>

// The static lung compliance graph: per effort the expiration with its
// occlusions as volume (or flow) and oesophageal pressure against time, or
// as the pressure-volume curve in litres or % of TLC, with the selected
// points, the recoil pressures at 20..90 % of TLC, the IC, FRC and
// compliance levels; as a montage, the first effort alone where the user
// reads and selects points with the mouse, or the running test.
//
// The widget adds only mouse handling, the context menu and live mode; all
// drawing goes through the renderer, which reports and tests call directly.
class QVXStaticCtrl : public QVXComplianceGraphOf<QVXStaticCtrl, QVXStaticModel, QVXStaticRenderer>
{
    Q_OBJECT
    Q_PROPERTY(bool PercentTLCGrid READ GetPercentTLCGrid WRITE SetPercentTLCGrid)
    Q_PROPERTY(short PercentTLCMax READ GetPercentTLCMax WRITE SetPercentTLCMax)
    Q_PROPERTY(short PercentTLCLabelsEvery READ GetPercentTLCLabelsEvery WRITE SetPercentTLCLabelsEvery)
    Q_PROPERTY(bool UsePredictedTLC READ GetUsePredictedTLC WRITE SetUsePredictedTLC)

public:
    static constexpr short GraphTypeStatic = 11;
    static constexpr short InWindowDrawMode = QVXStaticRenderer::InWindowDrawMode;
    static constexpr int CopyAllPoints = 32793;
    static constexpr int CopySelectedPoints = 32797;
    // A point is picked within this many pixels in both directions.
    static constexpr double PickPixels = 10.0;

    explicit QVXStaticCtrl(QWidget* parent = nullptr);

    static const QVXPropertyTable& Table();
    short OwnGraphType() const override { return GraphTypeStatic; }
    QVXStaticModel& Static() { return m_model; }
    const QVXStaticModel& Static() const { return m_model; }

    void SetGraphType(short value) override;
    bool GetPercentTLCGrid() const { return P().PercentTLCGrid; }
    void SetPercentTLCGrid(bool value) { SetProperty(P().PercentTLCGrid, value); }
    short GetPercentTLCMax() const { return P().PercentTLCMax; }
    void SetPercentTLCMax(short value)
    {
        SetProperty(P().PercentTLCMax, QVXStaticProperties::SanitizePercentTLCMax(value));
    }
    short GetPercentTLCLabelsEvery() const { return P().PercentTLCLabelsEvery; }
    void SetPercentTLCLabelsEvery(short value)
    {
        SetProperty(P().PercentTLCLabelsEvery, QVXStaticProperties::SanitizePercentTLCLabelsEvery(value));
    }
    bool GetUsePredictedTLC() const { return P().UsePredictedTLC; }
    void SetUsePredictedTLC(bool value) { SetProperty(P().UsePredictedTLC, value); }

    // Efforts.
    int32_t AddEffort2(QVXStaticEffort* effort) { return m_model.AddEffort2(effort); }
    // Stores the baseline IC (L); in the montage the IC-minus-baseline lines move.
    void SetBaselineIC(double dIC);
    // Moves the first effort's compliance level (in-window mode only).
    void AdjustCstmlOverFRC(short nNewValue);

    // Real time.
    void RTClear();
    void RTAddPoint(double dTime, double dVolume, double dPressure, double dFlow, double dPercentTLC);
    void RTSetPrevSVC(double dPrevSVC) { m_model.live.previousSVC = dPrevSVC; }
    void RTSetFRC(double dFRC) { m_model.live.FRC = dFRC; }
    void RTEndTidalBreathing() { m_model.live.endTidalBreathing = true; }
    void RTSetExpEndTidal(double dExpEndTidal);
    // Grows the automatic live volume axis for a drawn volume, or lifts the
    // trace by whole litres above zero; true when the graph must be repainted.
    bool FitRealTimeVolumeAxis(double volume);

    // The point of the first effort under a pixel of the in-window graph
    // (graph types 0 and 1): its time and the pressure, volume or flow
    // there; false when no point lies within reach.
    bool PickPoint(const QPointF& pixel, bool& selected, double& time, double& value) const;
    // Selects the picked point, or deselects it; the effort's recoil
    // pressures follow. False when nothing was picked.
    bool TogglePointSelection(const QPointF& pixel);

    QString PointsText(int command) const override;

protected:
    void PrepareLiveSets() override;
    void OnPropertiesLoaded() override;
    QList<QVXMenuItem> OwnMenu() const override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QVXStaticProperties& P() { return m_model.properties; }
    const QVXStaticProperties& P() const { return m_model.properties; }
    bool PicksPoints() const;
    void SetPointLabel(const QString& text, const QPointF& pixel);
};
