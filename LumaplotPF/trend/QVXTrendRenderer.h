#pragma once

#include "QVXGraphRenderer.h"

#include <QRect>
#include <QString>

#include <vector>

class QVXTrendModel;

// Paints the trend graph of a model onto any painter and rectangle (a
// screen, a report page, a picture): one sub-graph per variable stacked
// from the top, the last one carrying the visit dates, or the bars of the
// most recent visit; a message instead when there is nothing to trend.
// It only chooses and scales what the series build left in the model.
class QVXTrendRenderer : public QVXMontageRenderer
{
public:
    explicit QVXTrendRenderer(QVXTrendModel& model);

    // Cells of `count` stacked sub-graphs; the last is taller, it carries the date axis.
    static std::vector<QRect> SubgraphCells(int count, const QRect& bounds);
    // Value-axis bounds rounded to multiples of 1 / (10 x decimals) (1 when decimals is 0).
    static double RoundAxisMaximum(double maximum, int decimals);
    static double RoundAxisMinimum(double minimum, int decimals);
    // The message drawn instead of the graph; empty when the graph is drawn.
    QString Message() const;

protected:
    bool DrawInsteadOfMontage(QPainter& painter, const QRectF& bounds,
                              const QVXRenderTarget& target) override;
    void DrawLive(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target) override;
    int SubgraphCount() const override;
    void ShowSubgraph(int) override {}

private:
    void SetLegendTexts();
    void DrawMessage(QPainter& painter, const QRectF& bounds, const QVXRenderTarget& target,
                     const QString& text);
    void DrawSubgraphs(QPainter& painter, const QRect& bounds, const QVXRenderTarget& target);
    void DrawMostRecentVisit(QPainter& painter, const QRect& bounds, const QVXRenderTarget& target);
    void ShowTrendSeries(int subgraph, bool ranges);
    void SetValueAxisRange(int subgraph);
    void ShowRecentSeries();
    void SetRecentValueAxisRange();
    bool AnyPF(bool zeroCounts) const;
    bool AnyGX() const;

    QVXTrendModel& m_trend;
};
