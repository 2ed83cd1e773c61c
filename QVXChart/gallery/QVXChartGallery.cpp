// Draws one picture per chart feature into a folder as PNG files, for a
// person to look at: flow-volume loop, volume-time curve, log axis with
// minor ticks, a band between two sets, hidden axes, a montage whose cells
// each map their own click, and one chart at screen and at print resolution.

#include "QVXChart.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <clocale>
#include <cmath>
#include <cstdio>

namespace
{
QString outputFolder;
int failures = 0;

void Save(const QImage& image, const QString& name)
{
    QString path = QDir(outputFolder).filePath(name + ".png");
    if (!image.save(path))
    {
        std::fprintf(stderr, "Cannot write %s\n", qPrintable(path));
        ++failures;
    }
}

QImage Blank(const QSize& size, int dotsPerInch = 96)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    int dotsPerMetre = int(std::lround(dotsPerInch / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    return image;
}

void SaveChart(QVXChart& chart, const QString& name, const QSize& size = QSize(640, 480))
{
    QImage image = Blank(size);
    {
        QPainter painter(&image);
        chart.Draw(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    Save(image, name);
}

// A forced expiration of FVC 4.5 L with a peak flow of 9 L/s at 0.4 L, then
// the inspiration back to the start (peak 6 L/s).
void ForcedLoop(std::vector<double>& volume, std::vector<double>& flow)
{
    const double fvc = 4.5, peak = 9.0, peakVolume = 0.4, inspiratoryPeak = 6.0;
    for (int step = 0; step <= 90; ++step)
    {
        double v = fvc * step / 90.0;
        double f = v < peakVolume ? peak * std::sin(M_PI / 2 * v / peakVolume)
                                  : peak * std::pow((fvc - v) / (fvc - peakVolume), 1.2);
        volume.push_back(v);
        flow.push_back(f);
    }
    for (int step = 1; step <= 60; ++step)
    {
        double v = fvc * (1.0 - step / 60.0);
        volume.push_back(v);
        flow.push_back(-inspiratoryPeak * std::sin(M_PI * step / 60.0));
    }
}

void FlowVolumeLoop(QVXChart& chart)
{
    std::vector<double> volume, flow;
    ForcedLoop(volume, flow);
    auto data = std::make_shared<QVXChartData>(QVXChartData::General, 2, 0);
    data->SetXData(0, volume);
    data->SetYData(0, flow);
    data->SetSetLabel(0, "Pre");
    // Predicted points: PEF, FEF25, FEF50, FEF75 and FVC.
    data->SetXData(1, {0.54, 1.125, 2.25, 3.375, 4.8});
    data->SetYData(1, {9.6, 8.4, 5.6, 2.4, 0.0});
    data->SetSetLabel(1, "Pred");
    chart.SetData(1, data);
    chart.SetDataStyle(1, 0, QVXChartStyle{QVXChartLine::Solid, 1, QVXRGB(0, 0, 192), 2, 1, 0, 5});
    chart.SetDataStyle(1, 1, QVXChartStyle{QVXChartLine::None, 1, 0, 2, 13, 0, 5});
    chart.SetValues({{QVX_CHART_Repaint, 0},
                     {QVX_CHART_HeaderStrings, QStringList{QStringLiteral("FVC")}},
                     {QVX_CHART_XMin, 0.0},
                     {QVX_CHART_XMax, 5.0},
                     {QVX_CHART_YMin, -10.0},
                     {QVX_CHART_YMax, 10.0},
                     {QVX_CHART_YOrigin, 0.0},
                     {QVX_CHART_XLabelSpacing, 1.0},
                     {QVX_CHART_YLabelSpacing, 2.0},
                     {QVX_CHART_XMinorTicks, 1},
                     {QVX_CHART_YMinorTicks, 1},
                     {QVX_CHART_FrameShow, 1},
                     {QVX_CHART_XGridSpacing, 1.0},
                     {QVX_CHART_YGridSpacing, 2.0},
                     {QVX_CHART_XTitle, QStringLiteral("Volume (L)")},
                     {QVX_CHART_YTitle, QStringLiteral("Flow (L/s)")},
                     {QVX_CHART_YTitleRotation, 2},
                     {QVX_CHART_LegendShow, 1},
                     {QVX_CHART_DataAspect, 0.5},
                     {QVX_CHART_Repaint, 1}});
}

void Pictures()
{
    {
        QVXChart chart;
        FlowVolumeLoop(chart);
        SaveChart(chart, QStringLiteral("chart-flow-volume-loop"));
        // The same in a wide cell: the loop keeps 1 L across per 2 L/s up.
        SaveChart(chart, QStringLiteral("chart-flow-volume-loop-wide"), QSize(900, 360));
    }
    {
        // Volume-time curve of the same blow: FEV1 about 3.6 L.
        QVXChart chart;
        std::vector<double> time, volume;
        for (int step = 0; step <= 120; ++step)
        {
            double t = step * 0.05;
            time.push_back(t);
            volume.push_back(4.5 * (1.0 - std::exp(-t / 0.62)));
        }
        auto data = std::make_shared<QVXChartData>(QVXChartData::General, 2, 0);
        data->SetXData(0, time);
        data->SetYData(0, volume);
        // FEV1 tick.
        data->SetXData(1, {1.0, 1.0});
        data->SetYData(1, {4.5 * (1.0 - std::exp(-1.0 / 0.62)), 4.5 * (1.0 - std::exp(-1.0 / 0.62)) + 1.0});
        chart.SetData(1, data);
        chart.SetDataStyle(1, 0, QVXChartStyle{QVXChartLine::Solid, 1, QVXRGB(0, 0, 192), 2, 1, 0, 5});
        chart.SetDataStyle(1, 1, QVXChartStyle{QVXChartLine::Solid, 1, QVXRGB(0, 0, 192), 1, 1, 0, 5});
        chart.SetValues({{QVX_CHART_HeaderStrings, QStringList{QStringLiteral("Volume-time")}},
                         {QVX_CHART_XMin, 0.0},
                         {QVX_CHART_XMax, 6.0},
                         {QVX_CHART_YMin, 0.0},
                         {QVX_CHART_YMax, 5.0},
                         {QVX_CHART_XLabelSpacing, 1.0},
                         {QVX_CHART_YLabelSpacing, 1.0},
                         {QVX_CHART_XMinorTicks, 1},
                         {QVX_CHART_YMinorTicks, 1},
                         {QVX_CHART_FrameShow, 1},
                         {QVX_CHART_XGridSpacing, 1.0},
                         {QVX_CHART_YGridSpacing, 1.0},
                         {QVX_CHART_XTitle, QStringLiteral("Time (s)")},
                         {QVX_CHART_YTitle, QStringLiteral("Volume (L)")},
                         {QVX_CHART_YTitleRotation, 2},
                         {QVX_CHART_DataAspect, 1.0}});
        SaveChart(chart, QStringLiteral("chart-volume-time"));
    }
    {
        // Logarithmic axis with minor ticks 2..9: nitrogen washout.
        QVXChart chart;
        auto data = std::make_shared<QVXChartData>(QVXChartData::General, 1, 0);
        std::vector<double> x, y;
        for (int breath = 0; breath < 40; ++breath)
        {
            x.push_back(breath * 0.08);
            y.push_back(78.0 * std::exp(-breath * 0.12) + 0.8);
        }
        data->SetXData(0, x);
        data->SetYData(0, y);
        chart.SetData(1, data);
        chart.SetDataStyle(1, 0, QVXChartStyle{1, 1, 0, 1, 10, QVXRGB(0, 0, 128), 6});
        chart.Axis(QVXChart::YAxis).logarithmic = true;
        chart.SetValues({{QVX_CHART_HeaderStrings, QStringList{QStringLiteral("Nitrogen washout")}},
                         {QVX_CHART_XTitle, QStringLiteral("Expired volume (L)")},
                         {QVX_CHART_YTitle, QStringLiteral("N2 (%)")},
                         {QVX_CHART_YTitleRotation, 2},
                         {QVX_CHART_XMinorTicks, 1},
                         {QVX_CHART_FrameShow, 1},
                         {QVX_CHART_YGridSpacing, 1.0}});
        SaveChart(chart, QStringLiteral("chart-log-minor-ticks"));
    }
    {
        // A band between 80 % and 120 % of predicted, under the grid and the lines.
        QVXChart chart;
        auto data = std::make_shared<QVXChartData>(QVXChartData::General, 4, 0);
        std::vector<double> age, low, middle, high;
        for (int year = 20; year <= 90; year += 5)
        {
            double predicted = 4.6 - 0.03 * (year - 20);
            age.push_back(year);
            low.push_back(0.8 * predicted);
            middle.push_back(predicted);
            high.push_back(1.2 * predicted);
        }
        data->SetXData(0, age);
        data->SetYData(0, high);
        data->SetXData(1, age);
        data->SetYData(1, low);
        data->SetXData(2, age);
        data->SetYData(2, middle);
        data->SetSetLabel(2, "Predicted");
        data->SetXData(3, {30, 42, 55, 66});
        data->SetYData(3, {4.1, 3.6, 2.9, 2.4});
        data->SetSetLabel(3, "Patient");
        chart.SetData(1, data);
        chart.SetDataStyle(1, 0, QVXChartStyle{QVXChartLine::None, 1, 0, 1, 1, 0, 5});
        chart.SetDataStyle(1, 1, QVXChartStyle{QVXChartLine::None, 1, 0, 1, 1, 0, 5});
        chart.SetDataStyle(1, 2, QVXChartStyle{QVXChartLine::ShortDash, 1, QVXRGB(64, 64, 64), 1, 1, 0, 5});
        chart.SetDataStyle(
            1, 3, QVXChartStyle{QVXChartLine::Solid, 1, QVXRGB(192, 0, 0), 2, 13, QVXRGB(192, 0, 0), 7});
        chart.AddFillBetween(1, 0, 1, QVXRGB(200, 230, 200));
        chart.SetValues(
            {{QVX_CHART_HeaderStrings, QStringList{QStringLiteral("FEV1 against age, 80-120 % band")}},
             {QVX_CHART_XMin, 20.0},
             {QVX_CHART_XMax, 90.0},
             {QVX_CHART_YMin, 0.0},
             {QVX_CHART_YMax, 6.0},
             {QVX_CHART_YPrecision, 1},
             {QVX_CHART_XGridSpacing, 10.0},
             {QVX_CHART_YGridSpacing, 1.0},
             {QVX_CHART_XTitle, QStringLiteral("Age (years)")},
             {QVX_CHART_YTitle, QStringLiteral("FEV1 (L)")},
             {QVX_CHART_YTitleRotation, 2},
             {QVX_CHART_LegendShow, 1}});
        SaveChart(chart, QStringLiteral("chart-fill-between"));
    }
    {
        // Hidden axes and a range that ends off the step (labelled anyway).
        QVXChart chart;
        auto data = std::make_shared<QVXChartData>(QVXChartData::General, 1, 0);
        std::vector<double> x, y;
        for (int step = 0; step <= 200; ++step)
        {
            x.push_back(step * 0.05);
            y.push_back(0.5 * std::sin(step * 0.05 * 2 * M_PI / 4.0));
        }
        data->SetXData(0, x);
        data->SetYData(0, y);
        chart.SetData(1, data);
        chart.SetDataStyle(1, 0, QVXChartStyle{QVXChartLine::Solid, 1, QVXRGB(0, 96, 0), 2, 1, 0, 5});
        chart.SetValues(
            {{QVX_CHART_HeaderStrings, QStringList{QStringLiteral("Tidal breathing, Y axis hidden")}},
             {QVX_CHART_XMin, 0.0},
             {QVX_CHART_XMax, 9.5},
             {QVX_CHART_YMin, -0.8},
             {QVX_CHART_YMax, 0.8},
             {QVX_CHART_YOrigin, 0.0},
             {QVX_CHART_YAxisShow, 0},
             {QVX_CHART_XMinorTicks, 1},
             {QVX_CHART_XTitle, QStringLiteral("Time (s)")}});
        SaveChart(chart, QStringLiteral("chart-hidden-axis-range-end"));
    }
    {
        // Montage: four cells of one chart, each keeping its own layout; a
        // click in each cell (red cross) is mapped back through that cell's
        // layout and the found data values are drawn as a blue circle.
        QVXChart chart;
        FlowVolumeLoop(chart);
        chart.SetValue(QVX_CHART_LegendShow, 0);
        QSize size(900, 700);
        QImage image = Blank(size);
        std::vector<QVXChartLayout> layouts;
        {
            QPainter painter(&image);
            for (int cell = 0; cell < 4; ++cell)
            {
                QRectF rect((cell % 2) * 450.0, (cell / 2) * 350.0, 450.0, 350.0);
                chart.SetValue(QVX_CHART_HeaderStrings, QStringList{QStringLiteral("Cell %1").arg(cell + 1)});
                layouts.push_back(chart.Draw(painter, rect));
            }
            for (int cell = 0; cell < 4; ++cell)
            {
                const QVXChartLayout& layout = layouts[size_t(cell)];
                QPointF click = layout.ToPixel(1, 1.0 + cell, 4.0);
                double volume = 0, flow = 0;
                if (!layout.ToData(1, click, volume, flow))
                    continue;
                painter.setPen(QPen(Qt::red, 2));
                painter.drawLine(click + QPointF(-6, -6), click + QPointF(6, 6));
                painter.drawLine(click + QPointF(-6, 6), click + QPointF(6, -6));
                painter.setPen(QPen(Qt::blue, 1));
                painter.drawEllipse(layout.ToPixel(1, volume, flow), 9, 9);
                painter.drawText(click + QPointF(10, -10),
                                 QStringLiteral("%1 L, %2 L/s").arg(volume, 0, 'f', 2).arg(flow, 0, 'f', 2));
            }
        }
        Save(image, QStringLiteral("chart-montage-clicks"));
    }
    {
        // The same chart on a 96-dpi screen and on a 600-dpi page of the same
        // physical size: the proportions must match.
        QVXChart chart;
        FlowVolumeLoop(chart);
        QImage screen = Blank(QSize(480, 360), 96);
        {
            QPainter painter(&screen);
            chart.Draw(painter, QRectF(0, 0, 480, 360));
        }
        Save(screen, QStringLiteral("chart-resolution-96dpi"));
        QImage page = Blank(QSize(3000, 2250), 600);
        {
            QPainter painter(&page);
            chart.Draw(painter, QRectF(0, 0, 3000, 2250));
        }
        Save(page, QStringLiteral("chart-resolution-600dpi"));
    }
}
} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    outputFolder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery");
    if (!QDir().mkpath(outputFolder))
    {
        std::fprintf(stderr, "Cannot create %s\n", qPrintable(outputFolder));
        return 1;
    }
    Pictures();
    return failures == 0 ? 0 : 1;
}
