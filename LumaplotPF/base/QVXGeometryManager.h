#pragma once

#include "QVXGraphRenderer.h"

#include <QRect>
#include <QString>

#include <vector>

class QPainter;
class QVXChart;

// Places the sub-graphs of a montage in the rectangle a control draws into,
// each cell as close as possible to the chosen aspect ratio, and shapes the
// chart for one cell. Works in the target's device units, so a page at
// 600 dpi and a screen at 96 dpi get the same proportions.
class QVXGeometryManager
{
public:
    struct TRY_DATA
    {
        int columns = 0;
        int rows = 0;
        int cellWidth = 0;
        int cellHeight = 0;
        double ratio = 0.0;
    };

    static constexpr int TargetRatioCount = 19;
    // The 19 target aspect ratios (width : height) and their texts.
    static float TargetRatio(int index);
    static QString TargetRatioText(int index);
    // Index of a ratio among the 19, -1 when it is none of them.
    static int TargetRatioIndex(float ratio);
    // The ratio when it is one of the 19, else the fallback.
    static float ValidTargetRatio(float ratio, float fallback);

    void Init(QVXChart* chart);

    // Gives the chart the proportions of the cell, at a fixed size so that
    // fonts keep their size relative to the graph in every cell.
    void SizeGraphWindow(const QRect& cell);
    // Keeps `ratio` horizontal data units per vertical unit of equal length
    // by narrowing the plot, centred, in one direction.
    void KeepDataAspectRatio(const QRect& cell, double ratio, bool windowSized);
    // Fills `cells` (at least `count`, row by row) and paints them white when
    // a painter is given; shrinks the first `count` towards the target ratio.
    void LayoutSubgraphs(QPainter* painter, const QVXRenderTarget& target, int count, const QRect& bounds,
                         float targetRatio, std::vector<QRect>& cells, bool shrink);

    const std::vector<TRY_DATA>& Tries() const { return m_tries; }

private:
    QVXChart* m_chart = nullptr;
    std::vector<TRY_DATA> m_tries;
};
