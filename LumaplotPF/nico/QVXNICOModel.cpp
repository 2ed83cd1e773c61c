/*
 * Builds the chart data of the CO2-rebreathing graph from its manoeuvres. Efforts come from the
 * server or as raw data, and LoadEffort turns the one in slot k into a trace, an equilibrium line,
 * selected breaths and a fitted curve, each a row of the shared m_data that the chart also holds.
 * RebuildSlot runs the same step again for one slot. The time-axis functions read their ends back
 * from those rows, so they follow whatever was loaded last, sample data included.
 */
#include "QVXNICOModel.h"

#include "IQVXExCalc.h"
#include "QVXChartDataRange.h"
#include "QVXChartStyle.h"
#include "QVXCurveFit.h"
#include "QVXFormat.h"
#include "QVXGraphEfforts.h"
#include "QVXPFTestType.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t BLACK = 0x000000;
// Colours as 0x00BBGGRR.
constexpr uint32_t GREEN = 0x008000;
// The red byte is the lowest, so 0xFF0000 is blue here and 0x0000FF is red, the reverse of the
// usual RGB notation.
constexpr uint32_t BLUE = 0xFF0000;
constexpr uint32_t RED = 0x0000FF;
constexpr int CROSS = 9;
constexpr int CROSS_SIZE = 12;
const QString TITLE = QStringLiteral("NICO");
const QString SAMPLE_SUBTITLE = QStringLiteral("0:0:0");
} // namespace

// The palette, footer and title are bound to the chart before any text or style is set through
// them. The sample data goes in last, after ClearEfforts, so a new graph starts with it.
QVXNICOModel::QVXNICOModel()
    : QVXEffortGraphModel(MaxEfforts),
      m_data(std::make_shared<QVXChartData>(QVXChartData::General, SetCount, PointCount))
{
    palette.Init(&chart, SetCount, SetCount);
    footer.Init(&chart, MaxEfforts);
    title.Init(&chart, MaxEfforts);
    title.SetTitle(TITLE);
    chart.SetPropString(QVX_CHART_Font, "Ariel,12");
    chart.SetValues({{QVX_CHART_Data, QVariant::fromValue(m_data)}, {QVX_CHART_YMin, 0.0}});
    ClearEfforts();
    LoadSampleData();
}

void QVXNICOModel::SetRow(int set, std::vector<double> xs, std::vector<double> ys)
{
    m_data->SetXData(set, xs);
    m_data->SetYData(set, ys);
}

// Every one of the 16 slots gets the same zigzag: 4 % at even and 5 % at odd seconds, from 0 to 9
// s. The other three rows of each slot are emptied, so no line, cross or curve accompanies a
// sample trace.
void QVXNICOModel::LoadSampleData()
{
    std::vector<double> xs, ys;
    for (int point = 0; point < 10; ++point)
    {
        xs.push_back(point);
        ys.push_back(point % 2 == 0 ? 4.0 : 5.0);
    }
    for (int k = 0; k < MaxEfforts; ++k)
    {
        SetRow(TraceSets + k, xs, ys);
        for (int set : {EquilibriumSets, SelectedSets, CurveSets})
            SetRow(set + k, {}, {});
        palette.SetDataStyle(TraceSets + k, BLACK, QVXChartLine::Solid, QVXChartPoint::None,
                             QVXChartLine::Solid, BLACK, 7, 1);
    }
    title.SetAllSubtitles(SAMPLE_SUBTITLE);
    footer.SetAllLines(SampleDataText());
}

// The test mode is replaced by 0 before the base class sees it, so the kind the caller passes has
// no effect.
int32_t QVXNICOModel::AddEffort(const QVXOleDateTime& time, int16_t, const std::vector<uint8_t>& rawData)
{
    return QVXEffortGraphModel::AddEffort(time, 0, rawData);
}

bool QVXNICOModel::LoadFromServer(IQVXExCalc& server)
{
    ClearEfforts();
    // The filters are copied, so switching PredFilter off holds for this query alone and leaves
    // the model's own filters as they were.
    QVXEffortFilters asked = filters;
    asked.PredFilter = false;
    return QVXGraphEfforts::ForEachFiltered<QVXNICOEffort>(
        server, PF_TEST_TYPE_NICO, asked,
        [&](int32_t index, QVXNICOEffort& effort)
        {
            double equilibrium = 0.0;
            // A manoeuvre whose equilibrium CO2 cannot be read is still loaded, just without this
            // variable being set here.
            if (SUCCEEDED(server.GetFilteredEffortPFParam(PF_TEST_TYPE_NICO, FeqCO2, index, &equilibrium)))
                effort.SetVariable(FeqCO2, equilibrium);
            std::vector<uint8_t> blobs[3];
            if (!QVXGraphEfforts::ReadBlobs(server, PF_TEST_TYPE_NICO, index, blobs))
                return false;
            // Only the first of the three blobs holds what this graph draws. The trace must be in
            // the effort before AddEffort2 hands it on.
            QVXGraphEfforts::LoadTrace(effort.GetNICOSourceData(), blobs[0]);
            AddEffort2(&effort);
            return true;
        });
}

void QVXNICOModel::HideAll()
{
    for (int set = 0; set < m_data->GetNumSets(); ++set)
        m_data->SetDisplay(set, QVXChartData::Hidden);
}

// The equilibrium rows are left out on purpose of the maximum: their line runs to 1000 s and would
// set the end by itself. A trace ending at 18.4 s with a curve ending at 24.2 s gives 25.
double QVXNICOModel::DataTimeEnd() const
{
    // Every slot counts, filled since or not.
    const double largest = std::max(QVXLargestChartValue(*m_data, TraceSets, MaxEfforts, true),
                                    QVXLargestChartValue(*m_data, CurveSets, MaxEfforts, true));
    // A curve's end sums its steps: 30 s may come out a hair above 30.
    return std::ceil(largest - 1e-9 * std::max(1.0, largest));
}

double QVXNICOModel::AutomaticTimeMax() const
{
    // Data ending at 200 s gives 180, data ending at 42.3 s gives 43.
    return std::min(double(QVXNICOProperties::TimeLimit), DataTimeEnd());
}

std::string QVXNICOModel::EffortLabel(const QVXNICOEffort& effort) const
{
    // Every manoeuvre is named by its time, whatever its kind.
    const QVXOleDateTime& time = effort.GetEffortTime();
    // An effort without a valid time gets an empty label; a valid 9:05:07 becomes 09:05:07, padded
    // to two digits.
    if (time.GetStatus() != QVXOleDateTime::Status::Valid)
        return std::string();
    return QVXFormat("%02d:%02d:%02d", time.GetHour(), time.GetMinute(), time.GetSecond());
}

bool QVXNICOModel::RebuildSlot(int k)
{
    // The check comes before the collection is asked, since the item is dereferenced at once.
    // LoadEffort's own result is not passed on, so true means that slot k holds an effort, even
    // one with an empty trace.
    if (k < 0 || k >= CountEfforts())
        return false;
    LoadEffort(k, *m_efforts.GetItemAs(k));
    return true;
}

bool QVXNICOModel::LoadEffort(int k, const QVXNICOEffort& effort)
{
    const QVXNICOSourceData& source = effort.GetNICOSourceData();
    const std::vector<double>& times = QVXGraphEfforts::ChannelValues(source, CHAN_Time);
    const std::vector<double>& CO2 = QVXGraphEfforts::ChannelValues(source, CHAN_CO2Pct);
    // Channels of unequal length are cut to the shorter one, so each point has both a time and a
    // CO2 value: 300 times with 298 CO2 values give 298 points.
    const size_t count = std::min(times.size(), CO2.size());
    SetRow(TraceSets + k, std::vector<double>(times.begin(), times.begin() + long(count)),
           std::vector<double>(CO2.begin(), CO2.begin() + long(count)));
    const double equilibrium = effort.GetVariable(FeqCO2);
    // Two points at the same height make the horizontal line. Its end at 1000 s lies far beyond
    // the longest settable axis of 180 s, so it crosses the whole plot.
    SetRow(EquilibriumSets + k, {0.0, EquilibriumLineEndS}, {equilibrium, equilibrium});

    const uint32_t colour = QVXPalette::GetColor(effort.GetGraphColorIndex());
    palette.SetDataStyle(TraceSets + k, colour, QVXChartLine::Solid, QVXChartPoint::None, QVXChartLine::Solid,
                         colour, 7, 1);
    palette.SetDataStyle(EquilibriumSets + k, GREEN, QVXChartLine::Solid, QVXChartPoint::None,
                         QVXChartLine::ShortDash, GREEN, 7, 1);
    palette.SetDataStyle(SelectedSets + k, BLUE, QVXChartLine::None, CROSS, QVXChartLine::None, BLUE,
                         CROSS_SIZE, 1);
    palette.SetDataStyle(CurveSets + k, RED, QVXChartLine::Solid, QVXChartPoint::None, QVXChartLine::DashDot,
                         RED, 7, 1);

    // A plateau-method manoeuvre has no selected breaths and no curve.
    std::vector<double> selectedTimes, selectedCO2;
    if (source.GetMethodFlag() == 0 && source.GetChannelData(CHAN_Time) != nullptr &&
        source.GetChannelData(CHAN_CO2Pct) != nullptr)
    {
        source.GetSelectedChannelValues(CHAN_Time, selectedTimes);
        source.GetSelectedChannelValues(CHAN_CO2Pct, selectedCO2);
    }
    // With no selected breaths this is 0, and the empty rows written below replace whatever the
    // slot showed before its selection changed.
    const int selected = int(std::min(selectedTimes.size(), selectedCO2.size()));
    SetRow(SelectedSets + k, std::vector<double>(selectedTimes.begin(), selectedTimes.begin() + selected),
           std::vector<double>(selectedCO2.begin(), selectedCO2.begin() + selected));
    std::vector<double> curveX, curveY;
    if (selected > 0)
    {
        // A fit that cannot be made keeps both coefficients at 0: the curve lies at 0 %.
        QVXCurveFit fit;
        fit.SetFitType(QVXCurveFit::FIT_LOG);
        fit.Fit(selectedTimes, selectedCO2, 0, selected - 1, true);
        // The curve starts at the first selected breath: one at 6 s gives 500 points from 6 to 26
        // s. The test above guarantees that a first element exists.
        const double start = selectedTimes.front();
        fit.GenerateCurve(CurvePoints, start, start + CurveSeconds, curveX, curveY);
    }
    SetRow(CurveSets + k, curveX, curveY);
    // All four rows are written by now; the result only tells whether the CO2 trace has points.
    return count > 0;
}
