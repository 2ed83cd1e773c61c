/*
 * Keeps a private copy of one calibration and turns it into a single chart line with gaps, a
 * marker at the syringe volume and a dated sub-title. SetCalibration only stores; Build writes the
 * points into the data object that the chart was given at construction. DataMax reads those
 * plotted points back, so after a new SetCalibration it still reports the earlier trace until
 * Build has run.
 */
#include "QVXFlowCalModel.h"

#include "QVXFlowCalSourceData.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace
{
constexpr QVXColorRef BLACK = 0;
// The trace: solid black, 2 wide, no point marks.
constexpr int TRACE_LINE = 2;
constexpr int TRACE_POINT = 1;
constexpr int TRACE_MONO_LINE = 2;
constexpr int TRACE_POINT_SIZE = 5;
constexpr int TRACE_WIDTH = 2;
// Without a calibration the automatic axes show 6 L and 10 s.
constexpr double DEFAULT_VOLUME_MAX_L = 6.0;
constexpr double DEFAULT_TIME_MAX_S = 10.0;
constexpr double MILLILITRES_PER_LITRE = 1000.0;

// Gives an empty string for a time that is not valid, which leaves the sub-title blank.
QString LocaleDateTime(const QVXOleDateTime& time)
{
    if (time.GetStatus() != QVXOleDateTime::Status::Valid)
        return QString();
    QDateTime value(QDate(time.GetYear(), time.GetMonth(), time.GetDay()),
                    QTime(time.GetHour(), time.GetMinute(), time.GetSecond()));
    return QLocale::system().toString(value, QLocale::ShortFormat);
}
} // namespace

QVXFlowCalModel::QVXFlowCalModel()
{
    sampleMode = false;
    chart.SetPropString(QVX_CHART_Font, "Arial,12");
    palette.Init(&chart, 1, 0);
    palette.SetDataStyle(0, BLACK, TRACE_LINE, TRACE_POINT, TRACE_MONO_LINE, BLACK, TRACE_POINT_SIZE,
                         TRACE_WIDTH);
    // Repainting stays off until the title, axes and data are all in place, and is switched on
    // again at the end.
    chart.SetValue(QVX_CHART_Repaint, 0);
    title.Init(&chart, 1);
    title.SetTitle(TitleText());
    chart.SetValues({{QVX_CHART_Type, int(QVXChart::Plot)},
                     {QVX_CHART_XPrecision, 0},
                     {QVX_CHART_YPrecision, 0},
                     {QVX_CHART_YMin, 0.0},
                     {QVX_CHART_XMin, 0.0},
                     {QVX_CHART_YOrigin, 0.0},
                     {QVX_CHART_YMarkerShow, 1},
                     {QVX_CHART_YTitleRotation, 2},
                     {QVX_CHART_XAnnotation, 0}});
    // The model keeps the pointer it hands to the chart, so Build can refill the points without
    // setting the data again.
    m_data = std::make_shared<QVXChartData>(QVXChartData::General, 1, InitialPointCount);
    chart.SetData(1, m_data);
    m_data->SetDisplay(0, QVXChartData::Shown);
    // The gap value is read from the data object itself, because Build writes it and DataMax
    // compares against it.
    m_hole = m_data->GetHole();
    chart.SetValue(QVX_CHART_Repaint, 1);
}

void QVXFlowCalModel::SetCalibration(const QVXFlowCalSourceData& source,
                                     const QVXOleDateTime& pneumotachCalTime)
{
    Calibration calibration;
    const std::vector<double>* volume = source.GetChannelData(CHAN_Volume);
    const std::vector<double>* time = source.GetChannelData(CHAN_Time);
    // Both channels are needed. If one is missing the vectors stay empty, yet the calibration
    // still counts as held and Build returns true with no points.
    if (volume != nullptr && time != nullptr)
    {
        calibration.volume = *volume;
        calibration.time = *time;
    }
    calibration.syringeMillilitres = source.GetCalibrationValue();
    calibration.pneumotachCalTime = pneumotachCalTime;
    // Stored only when complete, so an exception while copying the channels leaves the previous
    // calibration untouched.
    m_calibration = std::move(calibration);
}

double QVXFlowCalModel::SyringeVolumeLiters() const
{
    // The divisor is a double, so 500 mL gives 0.5 L and not 0.
    return m_calibration ? m_calibration->syringeMillilitres / MILLILITRES_PER_LITRE : 0.0;
}

bool QVXFlowCalModel::Build()
{
    if (!m_calibration)
        return false;
    title.SetAllSubtitles(QString());
    const Calibration& calibration = *m_calibration;
    const int count = int(calibration.volume.size());
    m_data->SetNumPoints(0, count);
    // This is an index, not a count: 5 points give 4, and an empty trace gives -1.
    m_data->SetLastPoint(0, count - 1);
    for (int point = 0; point < count; ++point)
    {
        // A time channel shorter than the volume channel ends the line.
        double x = point < int(calibration.time.size()) ? calibration.time[size_t(point)] : m_hole;
        double y = calibration.volume[size_t(point)];
        // Both coordinates become holes, so times 0.5, -1, 0.2 plot a point, a gap and a point.
        // Infinite or NaN readings break the line in the same way.
        if (x == GapTime || !std::isfinite(x) || !std::isfinite(y))
            x = y = m_hole;
        m_data->SetXElement(0, point, x);
        m_data->SetYElement(0, point, y);
    }
    chart.SetValue(QVX_CHART_YMarker, SyringeVolumeLiters());
    title.SetSubtitle(0, LocaleDateTime(calibration.pneumotachCalTime));
    return true;
}

double QVXFlowCalModel::DataMax(int axis) const
{
    if (!m_calibration)
    {
        if (properties.VolumeMax != 0)
            return axis == VolumeAxis ? properties.VolumeMax : properties.TimeMax;
        return axis == VolumeAxis ? DEFAULT_VOLUME_MAX_L : DEFAULT_TIME_MAX_S;
    }
    // Starting from 0 means a trace with only negative values reports 0.
    double largest = 0.0;
    const int last = m_data->GetLastPoint(0);
    for (int point = 0; point <= last; ++point)
    {
        double value = axis == TimeAxis ? m_data->GetXElement(0, point) : m_data->GetYElement(0, point);
        // Holes mark gaps and are not readings, so they must not count towards the maximum.
        if (value != m_hole)
            largest = std::max(largest, value);
    }
    // A largest volume of 3.02 L gives 4, while exactly 3 L stays 3.
    return std::ceil(largest);
}
