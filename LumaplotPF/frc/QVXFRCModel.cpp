/*
 * Turns nitrogen washouts into two parallel chart data objects, one of bars against time and one
 * of points against volume, and gives the chart both. An effort is written into both by
 * LoadEffort, so switching the graph type only changes which object ShownData and ShownGroup name.
 * LoadFromServer reads the barometric pressure before the efforts, because LoadEffort scales
 * dry-gas volumes with it. The sample data fills the same sets with a made-up washout until real
 * efforts take over.
 */
#include "QVXFRCModel.h"

#include "IQVXExCalc.h"
#include "QVXChartDataRange.h"
#include "QVXChartStyle.h"
#include "QVXGraphEfforts.h"
#include "QVXPFTestType.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
constexpr uint32_t BLACK = 0x000000;
constexpr int CROSS = 9;
constexpr int CROSS_SIZE = 9;
constexpr double SECONDS_PER_MINUTE = 60.0;
const std::string DEMOGRAPHIC_DELIMITER = "\x16";
const QString TITLE = QStringLiteral("FRC");
const QString SAMPLE_SUBTITLE = QStringLiteral("0:0:0");
} // namespace

// The palette, footer and title get the address of the chart member, so they depend on this object
// staying alive. ClearEfforts has to run before LoadSampleData: it zeroes predictedFRC, which the
// sample then sets to 2.5.
QVXFRCModel::QVXFRCModel()
    : QVXEffortGraphModel(MaxEfforts),
      m_time(std::make_shared<QVXChartData>(QVXChartData::General, MaxEfforts, TimePoints)),
      m_volume(std::make_shared<QVXChartData>(QVXChartData::General, MaxEfforts, VolumePoints))
{
    palette.Init(&chart, MaxEfforts, MaxEfforts);
    footer.Init(&chart, MaxEfforts);
    title.Init(&chart, MaxEfforts);
    title.SetTitle(TITLE);
    chart.SetValues({{QVX_CHART_Data, QVariant::fromValue(m_time)},
                     {QVX_CHART_Data2, QVariant::fromValue(m_volume)},
                     {QVX_CHART_Y2Show, 0},
                     {QVX_CHART_Y2AxisShow, 0},
                     {QVX_CHART_Y2Min, 1.0},
                     {QVX_CHART_Y2Max, 100.0}});
    chart.Axis(QVXChart::Y2Axis).logarithmic = true;
    ClearEfforts();
    LoadSampleData();
}

void QVXFRCModel::LoadSampleData()
{
    // The last value is 0.01 and not 0 because the same numbers are plotted against a logarithmic
    // axis, where 0 has no place.
    static const double N2[] = {81, 70, 55, 40, 30, 25, 20, 15, 7, 0.01};
    constexpr int BARS = 10;
    std::vector<double> timeX, timeY, volumeX, volumeY;
    for (int bar = 0; bar < BARS; ++bar)
    {
        // The last bar runs back to the start at the foot of the graph.
        const double from = bar;
        const double to = bar + 1 < BARS ? bar + 1 : 0.0;
        // Three corners per bar: bar 3 gives (3, 40), (4, 40), (4, 0), and the next bar rises from
        // there.
        timeX.insert(timeX.end(), {from, to, to});
        timeY.insert(timeY.end(), {N2[bar], N2[bar], 0.0});
        volumeX.push_back(0.25 * bar);
        volumeY.push_back(N2[bar]);
    }
    for (int k = 0; k < MaxEfforts; ++k)
    {
        m_time->SetXData(k, timeX);
        m_time->SetYData(k, timeY);
        m_volume->SetXData(k, volumeX);
        m_volume->SetYData(k, volumeY);
        palette.SetDataStyle(k, BLACK, QVXChartLine::Solid, QVXChartPoint::None, QVXChartLine::Solid, BLACK,
                             7, 1);
        palette.SetData2Style(k, BLACK, QVXChartLine::None, CROSS, QVXChartLine::None, BLACK, CROSS_SIZE, 1);
    }
    title.SetAllSubtitles(SAMPLE_SUBTITLE);
    footer.SetAllLines(SampleDataText());
    // Set last, as the constructor's ClearEfforts has just reset it to 0.
    predictedFRC = SamplePredictedFRC;
}

void QVXFRCModel::ClearEfforts()
{
    QVXEffortGraphModel::ClearEfforts();
    predictedFRC = 0.0;
}

bool QVXFRCModel::LoadFromServer(IQVXExCalc& server)
{
    // Clearing first also resets predictedFRC, so a visit without a predicted row ends with 0 and
    // not with the previous visit's marker.
    ClearEfforts();
    std::string pressure;
    // If the query fails the pressure stays 0, and DrawnVolume then leaves volumes as stored. Text
    // that is no number also parses to 0.
    barometricPressure = 0.f;
    // The server answers in its own pressure unit; the graph takes the number as mmHg.
    if (SUCCEEDED(server.GetDemographicData(DEMOGRAPHIC_DELIMITER, 0, std::to_string(BarometricPressureItem),
                                            &pressure)))
        barometricPressure = float(std::strtod(pressure.c_str(), nullptr));
    // A copy is changed so that the host's own filter settings survive the load; predicted rows
    // are dealt with in the callback.
    QVXEffortFilters asked = filters;
    asked.PredFilter = false;
    return QVXGraphEfforts::ForEachFiltered<QVXFRCEffort>(
        server, PF_TEST_TYPE_FRC, asked,
        [&](int32_t index, QVXFRCEffort& effort)
        {
            if (effort.GetEffortTypeID() == QVXPFEffort::KindPredicted)
            {
                // The predicted-value row gives the marker line and is never drawn.
                double predicted = 0.0;
                // A failed read keeps the marker found so far. With several predicted rows the
                // last one read successfully wins.
                if (SUCCEEDED(server.GetFilteredEffortPFParam(PF_TEST_TYPE_FRC, QVXFRCEffort::FRCN2, index,
                                                              &predicted)))
                    predictedFRC = predicted;
                return true;
            }
            std::vector<uint8_t> blobs[3];
            if (!QVXGraphEfforts::ReadBlobs(server, PF_TEST_TYPE_FRC, index, blobs))
                return false;
            // Both traces are unpacked into the effort, but LoadEffort draws from the FRC trace
            // alone.
            QVXGraphEfforts::LoadTrace(effort.GetFRCSourceData(), blobs[0]);
            QVXGraphEfforts::LoadTrace(effort.GetSVCSourceData(), blobs[1]);
            AddEffort2(&effort);
            return true;
        });
}

QVXChartDataPtr QVXFRCModel::ShownData() const
{
    // Has to choose by the same test as ShownGroup, or the chart group and its data would no
    // longer match.
    return properties.GraphType == QVXFRCProperties::N2Volume ? m_volume : m_time;
}

int QVXFRCModel::ShownGroup() const
{
    return properties.GraphType == QVXFRCProperties::N2Volume ? 2 : 1;
}

void QVXFRCModel::HideAll()
{
    for (const QVXChartDataPtr& data : {m_time, m_volume})
        for (int set = 0; set < data->GetNumSets(); ++set)
            data->SetDisplay(set, QVXChartData::Hidden);
}

double QVXFRCModel::DrawnVolume(double litres, bool dryGas, double barometricPressure)
{
    // Written as a negated comparison so that a NaN pressure is caught too; 47 or less would
    // divide by zero or turn the volume negative. For 3 L of dry gas at 760 mmHg the result is 3 *
    // 760 / 713, about 3.2 L.
    if (!dryGas || !(barometricPressure > WaterVapourMmHg))
        return litres;
    return litres * barometricPressure / (barometricPressure - WaterVapourMmHg);
}

double QVXFRCModel::DataXEnd() const
{
    // With a largest volume of 3.2 L and a predicted FRC of 4.1 L the volume axis ends at 5, so
    // the marker line stays inside the plot. The time graph ignores the predicted FRC.
    double largest = QVXLargestChartValue(*ShownData(), 0, sampleMode ? MaxEfforts : CountEfforts(), true);
    if (properties.GraphType == QVXFRCProperties::N2Volume)
        largest = std::max(largest, predictedFRC);
    return std::ceil(largest);
}

double QVXFRCModel::AutomaticXMax() const
{
    return std::min(double(QVXFRCProperties::AxisLimit), DataXEnd());
}

std::string QVXFRCModel::EffortLabel(const QVXFRCEffort& effort) const
{
    return QVXGraphEfforts::Label(effort, QVXGraphEfforts::NamesStage);
}

bool QVXFRCModel::LoadEffort(int k, const QVXFRCEffort& effort)
{
    const QVXFRCSourceData& source = effort.GetFRCSourceData();
    const std::vector<double>& t = QVXGraphEfforts::ChannelValues(source, CHAN_Time);
    const std::vector<double>& v = QVXGraphEfforts::ChannelValues(source, CHAN_Volume);
    const std::vector<double>& c = QVXGraphEfforts::ChannelValues(source, CHAN_N2Pct);
    // The channels may differ in length; breaths beyond the shortest one are dropped, since a
    // point needs all three values.
    const size_t count = std::min({t.size(), v.size(), c.size()});
    const bool dryGas = source.GetBTPSFlag() != 0;

    std::vector<double> timeX, timeY, volumeX, volumeY;
    timeX.reserve(3 * count);
    timeY.reserve(3 * count);
    double previous = 0.0;
    for (size_t p = 0; p < count; ++p)
    {
        const double minutes = t[p] / SECONDS_PER_MINUTE;
        // A breath ending at 1.5 min after one at 1.0 min with 40 % N2 gives (1.0, 40), (1.5, 40),
        // (1.5, 0). The first bar starts at 0.
        timeX.insert(timeX.end(), {previous, minutes, minutes});
        timeY.insert(timeY.end(), {c[p], c[p], 0.0});
        previous = minutes;
        // The pressure is worked into the stored points here, so a later change of
        // barometricPressure doesn't move efforts already loaded.
        volumeX.push_back(DrawnVolume(v[p], dryGas, barometricPressure));
        volumeY.push_back(c[p]);
    }
    m_time->SetXData(k, timeX);
    m_time->SetYData(k, timeY);
    m_volume->SetXData(k, volumeX);
    m_volume->SetYData(k, volumeY);
    const uint32_t colour = QVXPalette::GetColor(effort.GetGraphColorIndex());
    palette.SetDataStyle(k, colour, QVXChartLine::Solid, QVXChartPoint::None, QVXChartLine::Solid, colour, 7,
                         1);
    palette.SetData2Style(k, colour, QVXChartLine::None, CROSS, QVXChartLine::None, colour, CROSS_SIZE, 1);
    // False tells the caller that the effort had no complete breath to draw.
    return count > 0;
}
