/*
 * Plots DL (y) against DL/VA (x) twice from the same values, as per cent of predicted and in
 * absolute units, together with limit lines and hatched normal ranges. Each row and each effort
 * holds three numbers: uncorrected DL, corrected DL and DL/VA, where 0 or less counts as missing.
 * AddEffort and LoadFromServer only store values, so BuildPlot must run before they show.
 * BuildPlot works in a fixed order: points first, then the limit lines that are sized to reach
 * past them, then the bands that read their edges back from those lines, and last the message for
 * the footer.
 */
#include "QVXDLCODxModel.h"

#include "IQVXExCalc.h"
#include "QVXAssert.h"
#include "QVXPFTestType.h"

#include <algorithm>

namespace
{
constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t WHITE = 0xFFFFFF;
// Colours carry red in the lowest byte and blue in the highest of the three, the reverse of the
// usual web notation.
constexpr uint32_t RED = 0x0000FF;
constexpr uint32_t GREEN = 0x008000;
constexpr uint32_t BLUE = 0xFF0000;
constexpr int DOT = 2;
constexpr int BOX = 3;
constexpr int TRIANGLE = 4;
constexpr int DIAMOND = 5;
// The per cent axes gain 10 points on top of the largest value, while the absolute ones are
// multiplied by 1.2.
constexpr double PERCENT_HEADROOM = 10.0;
constexpr double ABSOLUTE_HEADROOM = 1.2;
constexpr int32_t DLCO_UNCORRECTED = 102;
constexpr int32_t DLCO_CORRECTED = 103;
constexpr int32_t DL_VA = 107;

bool Present(double value)
{
    // A value that is not a number also fails this comparison and so counts as missing.
    return value > 0.0;
}

void SetPoints(QVXChartData& data, int set, const std::vector<std::pair<double, double>>& points)
{
    data.SetNumPoints(set, int(points.size()));
    for (size_t k = 0; k < points.size(); ++k)
    {
        data.SetXElement(set, int(k), points[k].first);
        data.SetYElement(set, int(k), points[k].second);
    }
    // An empty list sets the last point to -1, which makes Largest skip the set.
    data.SetLastPoint(set, int(points.size()) - 1);
}

void Show(QVXChartData& data, int set, bool shown)
{
    data.SetDisplay(set, shown ? QVXChartData::Shown : QVXChartData::Hidden);
}

// The largest x and y of every point of the sets, from 0.
std::pair<double, double> Largest(const QVXChartData& data)
{
    double x = 0.0, y = 0.0;
    // Hidden sets are measured too, so a set that must not stretch the axes has to be emptied, not
    // just hidden.
    for (int set = 0; set < data.GetNumSets(); ++set)
        for (int point = 0; point <= data.GetLastPoint(set) && point < data.GetNumPoints(set); ++point)
        {
            x = std::max(x, data.GetXElement(set, point));
            y = std::max(y, data.GetYElement(set, point));
        }
    return {x, y};
}
} // namespace

QVXDLCODxModel::QVXDLCODxModel()
    : m_percent(std::make_shared<QVXChartData>(QVXChartData::General, SetCount, PointCount)),
      m_absolute(std::make_shared<QVXChartData>(QVXChartData::General, SetCount, PointCount)),
      m_percentShading(std::make_shared<QVXChartData>(QVXChartData::General, ShadingSets, ShadingPoints)),
      m_absoluteShading(std::make_shared<QVXChartData>(QVXChartData::General, ShadingSets, ShadingPoints)),
      m_shadingStyles(size_t(ShadingSets), FillStyle(QVXChartFill::Solid))
{
    palette.Init(&chart, SetCount, 0);
    title.Init(&chart, 1);
    title.SetTitle(QStringLiteral("DLCO Dx"));
    footer.Init(&chart, 1);
    footer.SetColor(RED);
    showTitle = true;
    for (const QVXChartDataPtr& data : {m_percent, m_absolute})
    {
        data->SetSetLabel(PreSet, "Pre");
        data->SetSetLabel(ChlgSet, "Chlg");
        data->SetSetLabel(PostSet, "Post");
    }
    // A new model starts out with the sample plot, until the host clears it or draws its own data.
    LoadSampleData();
}

double QVXDLCODxModel::Percentage(double value, double reference)
{
    // A missing value or reference gives 0 and avoids a division by zero. A DL of 31 against a
    // predicted 33 gives 93.9.
    return value > 0.0 && reference > 0.0 ? value / reference * 100.0 : 0.0;
}

QVXChartStyle QVXDLCODxModel::FillStyle(int fillPattern)
{
    QVXChartStyle style;
    // With neither line nor points, only the filled area of a band can be seen.
    style.linePattern = QVXChartLine::None;
    style.pointStyle = QVXChartPoint::None;
    style.width = 1;
    style.fillPattern = fillPattern;
    // The blank style whitens; the hatches are black.
    style.colour = fillPattern == QVXChartFill::Solid ? WHITE : BLACK;
    return style;
}

int32_t QVXDLCODxModel::AddEffort(int16_t testMode, double DLCOunc, double DLCOcor, double DLVA)
{
    const std::array<double, 3> values{DLCOunc, DLCOcor, DLVA};
    switch (testMode)
    {
    case 0:
    case 8:
        // Modes 0 and 8 are single efforts and pile up, while the summary modes below overwrite
        // their row, so the last one added counts.
        m_efforts.push_back(values);
        return 0;
    case 1:
        m_rows[PredictedRow] = values;
        return 0;
    case 2:
        m_rows[PreRow] = values;
        return 0;
    case 3:
        m_rows[PostRow] = values;
        return 0;
    case 4:
        m_rows[ChlgRow] = values;
        return 0;
    case 5:
        // The SD row has no place in the plot.
        return 0;
    case 6:
        m_rows[LowerRow] = values;
        return 0;
    case 7:
        m_rows[UpperRow] = values;
        return 0;
    default:
        // An unknown mode is reported and stores nothing.
        QVX_REPORT("Invalid test mode: %d.", int(testMode));
        return -1;
    }
}

void QVXDLCODxModel::ClearEfforts()
{
    // The sample rows go with the rest: what is drawn next is the host's.
    sampleMode = false;
    m_efforts.clear();
    m_rows = {};
    BuildPlot();
}

bool QVXDLCODxModel::LoadFromServer(IQVXExCalc& server)
{
    // The old values go before the server is asked, so a failure part way leaves only the rows
    // read up to then.
    m_efforts.clear();
    m_rows = {};
    int32_t count = 0;
    if (FAILED(server.SetEffortFilter(PF_TEST_TYPE_DLCO, 0, 0, 0, 0, 0, 0, 1, 0, 0)) ||
        FAILED(server.GetFilteredEffortCount(PF_TEST_TYPE_DLCO, &count)))
        return false;
    for (int32_t index = 0; index < count; ++index)
    {
        int32_t mode = 0;
        if (FAILED(server.GetFilteredEffortTestMode(PF_TEST_TYPE_DLCO, index, &mode)))
            return false;
        // The summary rows only: individual efforts are not pulled.
        if (mode == 0 || mode == 8)
            continue;
        double values[3] = {0.0, 0.0, 0.0};
        // The order must match the parameters of AddEffort, which receives the values by position.
        const int32_t ids[3] = {DLCO_UNCORRECTED, DLCO_CORRECTED, DL_VA};
        for (int k = 0; k < 3; ++k)
            if (FAILED(server.GetFilteredEffortPFParam(PF_TEST_TYPE_DLCO, ids[k], index, &values[k])))
                return false;
        // A row with an unknown mode is reported by AddEffort and passed over; the load goes on
        // with the next.
        AddEffort(int16_t(mode), values[0], values[1], values[2]);
    }
    return true;
}

void QVXDLCODxModel::LoadSampleData()
{
    showTitle = true;
    // Going back to the sample also puts the plot's settings back to their defaults.
    properties = Properties();
    sampleMode = true;
    m_rows[PredictedRow] = {33.0, 33.0, 5.0};
    m_rows[PreRow] = {31.0, 31.0, 4.8};
    m_rows[PostRow] = {30.5, 30.5, 4.7};
    m_rows[ChlgRow] = {31.2, 31.2, 4.6};
    // The sample limits are 80 and 120 per cent of predicted: 26.4 and 39.6 around 33, 4.0 and 6.0
    // around 5. The third effort lies outside both ranges.
    m_rows[LowerRow] = {26.4, 26.4, 4.0};
    m_rows[UpperRow] = {39.6, 39.6, 6.0};
    m_efforts = {{29.0, 29.0, 3.5}, {29.5, 29.5, 5.2}, {42.0, 42.0, 6.5}};
    BuildPlot();
}

void QVXDLCODxModel::SetMainStyles()
{
    // Set again on each build because PlotLimitLines blanks the styles of limits that are missing;
    // without this a limit line would stay invisible after its values had arrived.
    palette.SetDataStyle(EffortSet, BLACK, QVXChartLine::None, DOT, QVXChartLine::None, BLACK, 7, 1);
    palette.SetDataStyle(PreSet, BLACK, QVXChartLine::None, DIAMOND, QVXChartLine::None, RED, 7, 1);
    palette.SetDataStyle(ChlgSet, BLACK, QVXChartLine::None, TRIANGLE, QVXChartLine::None, GREEN, 7, 1);
    palette.SetDataStyle(PostSet, BLACK, QVXChartLine::None, BOX, QVXChartLine::None, BLUE, 7, 1);
    for (int set : {DLLowerSet, DLUpperSet, DLVALowerSet, DLVAUpperSet})
        palette.SetDataStyle(set, BLACK, QVXChartLine::ShortDash, QVXChartPoint::None,
                             QVXChartLine::ShortDash, BLACK, 7, 1);
    for (int set : {DLPredictedSet, DLVAPredictedSet})
        palette.SetDataStyle(set, BLACK, QVXChartLine::Solid, QVXChartPoint::None, QVXChartLine::Solid, BLACK,
                             7, 1);
}

void QVXDLCODxModel::BuildPlot()
{
    SetMainStyles();
    // Uncorrected DL is the fallback, also for a selection that is neither 0 nor 1.
    int column = DLUncorrected;
    if (properties.DLDataSelection == 1)
        column = DLCorrected;
    else if (properties.DLDataSelection != 0)
        QVX_REPORT("Invalid DL data selection: %d.", int(properties.DLDataSelection));
    // The efforts and results must be in place before PlotLimitLines, which measures them to find
    // how far its lines run.
    PlotEfforts(column);
    PlotResult(PreSet, PreRow, column);
    PlotResult(ChlgSet, ChlgRow, column);
    PlotResult(PostSet, PostRow, column);
    PlotLimitLines(column);
    BuildLimitBands(m_percent, m_percentShading);
    // Both calls write the same m_shadingStyles. That works because the choice of bands depends on
    // the rows alone and so comes out equal for both plots.
    BuildLimitBands(m_absolute, m_absoluteShading);
    m_validation = ValidateData(column);
    // The check is kept in m_validation even in sample mode, where the footer shows the sample
    // text instead.
    footer.SetLine(0, sampleMode ? SampleDataText() : m_validation);
}

void QVXDLCODxModel::PlotEfforts(int column)
{
    const double predictedDL = m_rows[PredictedRow][size_t(column)];
    const double predictedDLVA = m_rows[PredictedRow][DLVA];
    std::vector<std::pair<double, double>> percent, absolute;
    for (const std::array<double, 3>& effort : m_efforts)
    {
        // The first sample effort, DL 29.0 and DL/VA 3.5, lands at x 70 and y 87.9. Without a
        // predicted value the coordinate is 0 and the point sits on an axis.
        percent.emplace_back(Percentage(effort[DLVA], predictedDLVA),
                             Percentage(effort[size_t(column)], predictedDL));
        absolute.emplace_back(effort[DLVA], effort[size_t(column)]);
    }
    SetPoints(*m_percent, EffortSet, percent);
    SetPoints(*m_absolute, EffortSet, absolute);
    Show(*m_percent, EffortSet, !m_efforts.empty());
    Show(*m_absolute, EffortSet, !m_efforts.empty());
}

void QVXDLCODxModel::PlotResult(int set, Row row, int column)
{
    const double DL = m_rows[row][size_t(column)];
    const double perVA = m_rows[row][DLVA];
    // One value is enough to plot a result; the missing one becomes 0. With neither, the set is
    // emptied, so an old point cannot show or stretch the axes.
    const bool plotted = Present(DL) || Present(perVA);
    const double predictedDL = m_rows[PredictedRow][size_t(column)];
    const double predictedDLVA = m_rows[PredictedRow][DLVA];
    SetPoints(*m_percent, set,
              plotted ? std::vector<std::pair<double, double>>{{Percentage(perVA, predictedDLVA),
                                                                Percentage(DL, predictedDL)}}
                      : std::vector<std::pair<double, double>>{});
    SetPoints(*m_absolute, set,
              plotted ? std::vector<std::pair<double, double>>{{perVA, DL}}
                      : std::vector<std::pair<double, double>>{});
    Show(*m_percent, set, plotted);
    Show(*m_absolute, set, plotted);
}

void QVXDLCODxModel::PlotLimitLines(int column)
{
    const auto& predicted = m_rows[PredictedRow];
    const auto& lower = m_rows[LowerRow];
    const auto& upper = m_rows[UpperRow];
    const size_t dl = size_t(column);
    // Per cent of predicted: both axes end at the same value, so the plot is square.
    const double lowerDL = Percentage(lower[dl], predicted[dl]);
    const double upperDL = Percentage(upper[dl], predicted[dl]);
    const double lowerDLVA = Percentage(lower[DLVA], predicted[DLVA]);
    const double upperDLVA = Percentage(upper[DLVA], predicted[DLVA]);
    QVXChartData& p = *m_percent;
    // The lines are first cut down to their starting points. Otherwise Largest would find the far
    // ends left by the previous build, and the axes would grow with each rebuild.
    SetPoints(p, DLLowerSet, {{0.0, lowerDL}});
    SetPoints(p, DLPredictedSet, {{0.0, 100.0}});
    SetPoints(p, DLUpperSet, {{0.0, upperDL}});
    SetPoints(p, DLVALowerSet, {{lowerDLVA, 0.0}});
    SetPoints(p, DLVAPredictedSet, {{100.0, 0.0}});
    SetPoints(p, DLVAUpperSet, {{upperDLVA, 0.0}});
    auto [largestX, largestY] = Largest(p);
    // In the sample the largest x is 130 (6.5 of 5) and the largest y 127.3 (42 of 33), so lines
    // in both directions end at 140.
    const double end = std::max(largestX, largestY) + PERCENT_HEADROOM;
    SetPoints(p, DLLowerSet, {{0.0, lowerDL}, {end, lowerDL}});
    SetPoints(p, DLPredictedSet, {{0.0, 100.0}, {end, 100.0}});
    SetPoints(p, DLUpperSet, {{0.0, upperDL}, {end, upperDL}});
    SetPoints(p, DLVALowerSet, {{lowerDLVA, 0.0}, {lowerDLVA, end}});
    SetPoints(p, DLVAPredictedSet, {{100.0, 0.0}, {100.0, end}});
    SetPoints(p, DLVAUpperSet, {{upperDLVA, 0.0}, {upperDLVA, end}});

    QVXChartData& a = *m_absolute;
    SetPoints(a, DLLowerSet, {{0.0, lower[dl]}});
    SetPoints(a, DLPredictedSet, {{0.0, predicted[dl]}});
    SetPoints(a, DLUpperSet, {{0.0, upper[dl]}});
    SetPoints(a, DLVALowerSet, {{lower[DLVA], 0.0}});
    SetPoints(a, DLVAPredictedSet, {{predicted[DLVA], 0.0}});
    SetPoints(a, DLVAUpperSet, {{upper[DLVA], 0.0}});
    auto [absoluteX, absoluteY] = Largest(a);
    // Here the two directions are sized apart, as their units differ: the sample gives 1.2 times
    // 6.5, or 7.8, to the right and 1.2 times 42, or 50.4, upwards.
    const double right = ABSOLUTE_HEADROOM * absoluteX;
    const double top = ABSOLUTE_HEADROOM * absoluteY;
    SetPoints(a, DLLowerSet, {{0.0, lower[dl]}, {right, lower[dl]}});
    SetPoints(a, DLPredictedSet, {{0.0, predicted[dl]}, {right, predicted[dl]}});
    SetPoints(a, DLUpperSet, {{0.0, upper[dl]}, {right, upper[dl]}});
    SetPoints(a, DLVALowerSet, {{lower[DLVA], 0.0}, {lower[DLVA], top}});
    SetPoints(a, DLVAPredictedSet, {{predicted[DLVA], 0.0}, {predicted[DLVA], top}});
    SetPoints(a, DLVAUpperSet, {{upper[DLVA], 0.0}, {upper[DLVA], top}});

    // Limits count only as a pair: if one is missing, both lines of that pair are hidden. The
    // predicted lines are shown in any case.
    const bool DLLimits = Present(lower[dl]) && Present(upper[dl]);
    const bool DLVALimits = Present(lower[DLVA]) && Present(upper[DLVA]);
    for (QVXChartData* data : {&p, &a})
    {
        Show(*data, DLLowerSet, DLLimits);
        Show(*data, DLUpperSet, DLLimits);
        Show(*data, DLVALowerSet, DLVALimits);
        Show(*data, DLVAUpperSet, DLVALimits);
        Show(*data, DLPredictedSet, true);
        Show(*data, DLVAPredictedSet, true);
    }
    // The lines of a missing pair also lose their style, not just their display flag. The palette
    // serves both plots, so one change covers the two.
    for (auto [present, sets] : {std::pair{DLLimits, std::array{DLLowerSet, DLUpperSet}},
                                 std::pair{DLVALimits, std::array{DLVALowerSet, DLVAUpperSet}}})
        if (!present)
            for (int set : sets)
                palette.SetDataStyle(set, BLACK, QVXChartLine::None, QVXChartPoint::None, QVXChartLine::None,
                                     BLACK, 7, 1);
}

void QVXDLCODxModel::BuildLimitBands(const QVXChartDataPtr& main, const QVXChartDataPtr& shading)
{
    for (int set = 0; set < ShadingSets; ++set)
    {
        // All bands start hidden and blank, so that one from an earlier build does not outlive its
        // limits.
        Show(*shading, set, false);
        m_shadingStyles[size_t(set)] = FillStyle(QVXChartFill::Solid);
    }
    // Must pick the same column as BuildPlot, where anything but 1 also means uncorrected DL.
    const size_t dl = properties.DLDataSelection == 1 ? DLCorrected : DLUncorrected;
    const bool DLBand = Present(m_rows[LowerRow][dl]) && Present(m_rows[UpperRow][dl]);
    const bool DLVABand = Present(m_rows[LowerRow][DLVA]) && Present(m_rows[UpperRow][DLVA]);
    if (!DLBand && !DLVABand)
        return;
    // The edges come from the finished lines, which gives them in the units of the plot at hand.
    // Point 1, read for the right and top ends, exists only after PlotLimitLines has drawn the
    // lines out to full length.
    const double yL = main->GetYElement(DLLowerSet, 0);
    const double yU = main->GetYElement(DLUpperSet, 0);
    const double xL = main->GetXElement(DLVALowerSet, 0);
    const double xU = main->GetXElement(DLVAUpperSet, 0);
    const double xR = main->GetXElement(DLLowerSet, 1);
    const double yT = main->GetYElement(DLVALowerSet, 1);
    auto band = [&](int set, int fill, const std::vector<std::pair<double, double>>& points)
    {
        SetPoints(*shading, set, points);
        Show(*shading, set, true);
        m_shadingStyles[size_t(set)] = FillStyle(fill);
    };
    if (DLBand)
    {
        // The outline follows the upper DL limit and rises to the top between the DL/VA limits.
        // Without a DL/VA range the first point is repeated, which keeps the set at seven points.
        if (DLVABand)
            band(0, RisingStripes, {{0, yU}, {xL, yU}, {xL, yT}, {xU, yT}, {xU, yU}, {xR, yU}, {xR, yT}});
        else
            band(0, RisingStripes, {{0, yU}, {0, yU}, {0, yU}, {0, yU}, {0, yU}, {xR, yU}, {xR, yT}});
        // Everything below the lower DL limit white again.
        band(1, QVXChartFill::Solid, {{0, yL}, {xR, yL}});
    }
    if (DLVABand)
    {
        // These three cover the same x range at falling heights and rely on later sets lying over
        // earlier ones: rising stripes up to the top, cross hatch from the upper DL limit down,
        // falling stripes from the lower one down. The cross hatch is thus left only where both
        // values are normal.
        band(2, RisingStripes, {{xL, yT}, {xU, yT}});
        band(3, CrossHatch, {{xL, yU}, {xU, yU}});
        band(4, FallingStripes, {{xL, yL}, {xU, yL}});
    }
}

QString QVXDLCODxModel::ValidateData(int column) const
{
    const size_t dl = size_t(column);
    const bool noEfforts = m_efforts.empty();
    const auto& predicted = m_rows[PredictedRow];
    const auto& lower = m_rows[LowerRow];
    const auto& upper = m_rows[UpperRow];
    auto noResult = [&](size_t value)
    {
        // True when none of the three results has this value; a stored effort still counts as data
        // in the tests below.
        return !Present(m_rows[PreRow][value]) && !Present(m_rows[ChlgRow][value]) &&
               !Present(m_rows[PostRow][value]);
    };
    // The first problem found is the one returned, and DL is gone through before DL/VA, so mending
    // one value may bring up the next message.
    if (noResult(dl) && noEfforts)
        return QStringLiteral("No DL  data.");
    if (!Present(predicted[dl]))
        return QStringLiteral("No DL predicted.");
    if (!Present(lower[dl]))
        return QStringLiteral("No DL Lower Limit.");
    if (!Present(upper[dl]))
        return QStringLiteral("No DL Upper Limit.");
    if (noResult(DLVA) && noEfforts)
        return QStringLiteral("No DLVA data.");
    if (!Present(predicted[DLVA]))
        return QStringLiteral("No DLVA predicted.");
    if (!Present(lower[DLVA]))
        return QStringLiteral("No DLVA lower limit.");
    if (!Present(upper[DLVA]))
        return QStringLiteral("No DLVA Upper Limit.");
    // Order is tested last, when all six values are known to be present. The comparison is strict,
    // so a limit equal to the predicted value is refused; the sample passes with 26.4, 33 and
    // 39.6.
    if (!(lower[dl] < predicted[dl] && predicted[dl] < upper[dl]))
        return QStringLiteral("Invalid DL predicted, lower limit, upper limit relationship.");
    if (!(lower[DLVA] < predicted[DLVA] && predicted[DLVA] < upper[DLVA]))
        return QStringLiteral("Invalid DLVA predicted, lower limit, upper limit relationship.");
    return QString();
}
