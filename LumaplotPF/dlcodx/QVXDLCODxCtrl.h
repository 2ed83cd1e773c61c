#pragma once

#include "QVXDLCODxModel.h"
#include "QVXDLCODxRenderer.h"
#include "QVXGraphControlOf.h"

// The diagnostic plot of a diffusion test: DL against DL/VA with the
// normal ranges hatched, the pre, challenge and post results and a dot per
// effort; the footer names, in red, the first value missing or at odds.
class QVXDLCODxCtrl : public QVXGraphControlOf<QVXDLCODxCtrl, QVXDLCODxModel, QVXDLCODxRenderer>
{
    Q_OBJECT
    Q_PROPERTY(bool ShowLegend READ GetShowLegend WRITE SetShowLegend)
    Q_PROPERTY(short DLDataSelection READ GetDLDataSelection WRITE SetDLDataSelection)
    Q_PROPERTY(short PlotAs READ GetPlotAs WRITE SetPlotAs)
    Q_PROPERTY(bool ShadeLimitRange READ GetShadeLimitRange WRITE SetShadeLimitRange)

public:
    static constexpr short GraphTypeDLCODx = 7;

    explicit QVXDLCODxCtrl(QWidget* parent = nullptr);
    ~QVXDLCODxCtrl() override;

    static const QVXPropertyTable& Table();
    short OwnGraphType() const override { return GraphTypeDLCODx; }
    QVXDLCODxModel& DLCODx() { return m_model; }

    bool GetShowLegend() const { return m_model.properties.ShowLegend; }
    void SetShowLegend(bool value) { SetProperty(m_model.properties.ShowLegend, value); }
    short GetDLDataSelection() const { return m_model.properties.DLDataSelection; }
    void SetDLDataSelection(short value);
    short GetPlotAs() const { return m_model.properties.PlotAs; }
    void SetPlotAs(short value) { SetProperty(m_model.properties.PlotAs, value); }
    bool GetShadeLimitRange() const { return m_model.properties.ShadeLimitRange; }
    void SetShadeLimitRange(bool value) { SetProperty(m_model.properties.ShadeLimitRange, value); }

    // 0, or -1 for a test mode outside 0..8; nothing is redrawn.
    int32_t AddEffort(short testMode, double DLCOunc, double DLCOcor, double DLVA)
    {
        return m_model.AddEffort(testMode, DLCOunc, DLCOcor, DLVA);
    }
    // Leaves sample mode and rebuilds the plot; true.
    bool Draw() override;
    void ClearEfforts();

protected:
    bool LoadVisitData(IQVXExCalc& server) override;
    void RebuildSample() override;
    bool IsSingleGraph() const override { return true; }
};
