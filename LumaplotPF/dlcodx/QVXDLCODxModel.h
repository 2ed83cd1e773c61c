#pragma once

#include "QVXChartData.h"
#include "QVXChartStyle.h"
#include "QVXGraphModel.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class IQVXExCalc;

// The diagnostic plot of a diffusion test: DL (uncorrected or corrected)
// against DL/VA, in per cent of predicted or absolute, with the predicted
// and limit lines, hatched normal bands, the pre, challenge and post
// results and a dot per effort. A host pushes result rows (AddEffort) or
// the plot pulls the visit's summary rows from the calculation server.
class QVXDLCODxModel : public QVXGraphModel
{
public:
    enum Row : int
    {
        PreRow,
        ChlgRow,
        PostRow,
        PredictedRow,
        LowerRow,
        UpperRow,
        RowCount,
    };
    enum Column : int
    {
        DLUncorrected,
        DLCorrected,
        DLVA,
    };
    enum Sets : int
    {
        EffortSet = 0,
        PreSet = 1,
        ChlgSet = 2,
        PostSet = 3,
        DLLowerSet = 4,
        DLPredictedSet = 5,
        DLUpperSet = 6,
        DLVALowerSet = 7,
        DLVAPredictedSet = 8,
        DLVAUpperSet = 9,
        SetCount = 10,
    };
    static constexpr int PointCount = 20;
    static constexpr int ShadingSets = 5;
    static constexpr int ShadingPoints = 7;
    // Fill patterns of the bands.
    static constexpr int RisingStripes = 3;
    static constexpr int FallingStripes = 4;
    static constexpr int CrossHatch = 6;

    struct Properties
    {
        bool ShowLegend = true;
        bool ShadeLimitRange = true;
        int16_t DLDataSelection = 0; // 0 uncorrected, 1 corrected
        int16_t PlotAs = 0;          // 0 per cent of predicted, 1 absolute
    };

    QVXDLCODxModel();

    // Stores a result row by test mode; 0, or -1 for a mode outside 0..8.
    int32_t AddEffort(int16_t testMode, double DLCOunc, double DLCOcor, double DLVA);
    void ClearEfforts();
    // Replaces the rows by the server's summary rows of the DLCO test; false when a call failed.
    bool LoadFromServer(IQVXExCalc& server);
    // The built-in rows a form designer sees.
    void LoadSampleData();

    // Rebuilds both groups, the bands and the footer from the rows.
    void BuildPlot();

    double Value(Row row, Column column) const { return m_rows[size_t(row)][size_t(column)]; }
    int EffortCount() const { return int(m_efforts.size()); }
    QVXChartDataPtr Percent() const { return m_percent; }
    QVXChartDataPtr Absolute() const { return m_absolute; }
    QVXChartDataPtr PercentShading() const { return m_percentShading; }
    QVXChartDataPtr AbsoluteShading() const { return m_absoluteShading; }
    // The band styles of the last build (the blank one where a band is off).
    const std::vector<QVXChartStyle>& ShadingStyles() const { return m_shadingStyles; }
    // Footer line 0 of the last build.
    const QString& Validation() const { return m_validation; }

    static double Percentage(double value, double reference);
    static QVXChartStyle FillStyle(int fillPattern);

    Properties properties;

private:
    void SetMainStyles();
    void PlotEfforts(int column);
    void PlotResult(int set, Row row, int column);
    void PlotLimitLines(int column);
    void BuildLimitBands(const QVXChartDataPtr& main, const QVXChartDataPtr& shading);
    QString ValidateData(int column) const;

    std::array<std::array<double, 3>, RowCount> m_rows{};
    std::vector<std::array<double, 3>> m_efforts;
    QVXChartDataPtr m_percent;
    QVXChartDataPtr m_absolute;
    QVXChartDataPtr m_percentShading;
    QVXChartDataPtr m_absoluteShading;
    std::vector<QVXChartStyle> m_shadingStyles;
    QString m_validation;
};
