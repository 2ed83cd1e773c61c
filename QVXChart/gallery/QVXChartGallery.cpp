// Draws one picture per chart feature into a folder as PNG files, for a
// person to look at: flow-volume loop, volume-time curve, log axis with
// minor ticks, a band between two sets, hidden axes, a montage whose cells
// each map their own click, and one chart at screen and at print resolution.
// Each chart kind (line with holes, bars, stacked 3-D bars, filled areas,
// markers with text areas) is also written as SVG and PDF by the same
// drawing routine.

#include "QVXChart.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <clocale>
#include <cmath>
#include <cstdio>

namespace
{
// Set once in main before the first picture is drawn; the file paths are built from it.
QString outputFolder;
// Raised by Save and read by main at the end, where it decides the exit code.
int failures = 0;

void Save(const QImage& image, const QString& name)
{
    QString path = QDir(outputFolder).filePath(name + ".png");
    if (!image.save(path))
    {
        // A failed write is reported and counted, and the run goes on, so the remaining pictures
        // are still drawn.
        std::fprintf(stderr, "Cannot write %s\n", qPrintable(path));
        ++failures;
    }
}

QImage Blank(const QSize& size, int dotsPerInch = 96)
{
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so the fill must come before anything is drawn on it.
    image.fill(Qt::white);
    // Qt stores the resolution per metre: 96 dpi gives 3779.5, rounded to 3780, and 600 dpi gives
    // 23622.
    int dotsPerMetre = int(std::lround(dotsPerInch / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    return image;
}

void SaveChart(QVXChart& chart, const QString& name, const QSize& size = QSize(640, 480))
{
    QImage image = Blank(size);
    {
        // The inner block ends the painter before the image is saved, so the drawing is complete
        // and no painter still holds the image.
        QPainter painter(&image);
        chart.Draw(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    Save(image, name);
}

// One chart as PNG, SVG and PDF, drawn by the same routine.
void SaveChartEveryWay(QVXChart& chart, const QString& name)
{
    const QSize size(640, 420);
    SaveChart(chart, name, size);

    QSvgGenerator svg;
    // File name, size and view box have to be in place before a painter starts on the generator.
    // With the view box equal to the size, one drawing unit is one SVG unit.
    svg.setFileName(QDir(outputFolder).filePath(name + ".svg"));
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(name);
    {
        // The SVG document is finished when this painter ends, so the block must close while the
        // generator still exists.
        QPainter painter(&svg);
        chart.Draw(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }

    QPdfWriter pdf(QDir(outputFolder).filePath(name + ".pdf"));
    // Resolution, page size and orientation shape the page and are set before painting begins;
    // pdf.width() below is counted in dots at this resolution.
    pdf.setResolution(300);
    pdf.setPageSize(QPageSize(QPageSize::A5));
    pdf.setPageOrientation(QPageLayout::Landscape);
    {
        QPainter painter(&pdf);
        double width = pdf.width();
        // The height follows from the picture's proportions, not from the page: a width of 2400
        // dots gives 2400 * 420 / 640 = 1575.
        chart.Draw(painter, QRectF(0, 0, width, width * size.height() / size.width()));
    }
}

QVXChartStyle Style(QVXColorRef colour, int linePattern, int pointStyle, int width = 2,
                    int fill = QVXChartFill::Solid)
{
    // Fills the members in the order QVXChartStyle declares them, which is not the order of the
    // parameters. Reordering the integer members of that struct would still compile and silently
    // change the styles built here. One colour serves both line and points.
    return QVXChartStyle{linePattern, fill, colour, width, pointStyle, colour, 7};
}

void ChartKinds()
{
    {
        // Line with holes: a breath-like trace with two gaps.
        QVXChart chart;
        auto data = std::make_shared<QVXChartData>(QVXChartData::General, 2, 0);
        std::vector<double> x, flow, volume;
        for (int point = 0; point <= 120; ++point)
        {
            double time = point * 0.1;
            x.push_back(time);
            // Points 36 to 41 and 81 to 83 become holes, that is 3.6 to 4.1 s and 8.1 to 8.3 s.
            // Their times are still stored, and both sets take the hole value, so the two traces
            // break at the same places.
            bool gap = (point > 35 && point < 42) || (point > 80 && point < 84);
            flow.push_back(gap ? data->GetHole() : 2.0 * std::sin(time * 1.3));
            // Swings between 0 and 3 L. Its slope peaks at 1.5 * 1.3 = 1.95 L/s, close to the
            // flow's 2.0, so the two curves fit each other.
            volume.push_back(gap ? data->GetHole() : 1.5 - 1.5 * std::cos(time * 1.3));
        }
        data->SetXData(0, x);
        data->SetYData(0, flow);
        data->SetXData(1, x);
        data->SetYData(1, volume);
        data->SetSetLabel(0, "Flow (L/s)");
        data->SetSetLabel(1, "Volume (L)");
        chart.SetData(1, data);
        // Colours are 0x00BBGGRR, so 0xC00000 is blue, not red.
        chart.SetDataStyle(1, 0, Style(0xC00000, QVXChartLine::Solid, QVXChartPoint::None));
        chart.SetDataStyle(1, 1, Style(0x008000, QVXChartLine::LongDash, QVXChartPoint::None));
        chart.SetValues({{QVX_CHART_HeaderStrings, QStringList{QStringLiteral("Line with holes")}},
                         {QVX_CHART_XTitle, QStringLiteral("Time (s)")},
                         {QVX_CHART_YTitle, QStringLiteral("L, L/s")},
                         {QVX_CHART_YTitleRotation, 2},
                         {QVX_CHART_LegendShow, 1},
                         {QVX_CHART_XGridSpacing, 1.0},
                         {QVX_CHART_YGridSpacing, 0.5}});
        SaveChartEveryWay(chart, QStringLiteral("chart-line-holes"));
    }
    {
        // Bars, clustered by set.
        QVXChart chart;
        auto data = std::make_shared<QVXChartData>(QVXChartData::Array, 3, 0);
        // Array data get their X values once here, for set 0, while the General charts in this
        // program give them to each set.
        data->SetXData(0, {1, 2, 3, 4});
        data->SetYData(0, {3.1, 3.4, 2.9, 3.3});
        data->SetYData(1, {3.5, 3.6, 3.2, 3.7});
        data->SetYData(2, {2.8, 3.0, 2.5, 3.1});
        data->SetSetLabel(0, "Pre");
        data->SetSetLabel(1, "Post");
        data->SetSetLabel(2, "Predicted");
        chart.SetData(1, data);
        chart.SetChartType(1, QVXChart::Bar);
        chart.SetDataStyle(1, 0, Style(0xFF8040, QVXChartLine::Solid, QVXChartPoint::None));
        chart.SetDataStyle(1, 1, Style(0x4080FF, QVXChartLine::Solid, QVXChartPoint::None));
        // Fill code 3 is the first hatch in BrushOf, so the predicted bars differ from the
        // measured ones by pattern as well as by colour.
        chart.SetDataStyle(1, 2, Style(0x808080, QVXChartLine::Solid, QVXChartPoint::None, 1, 3));
        chart.Axis(QVXChart::XAxis).annotationMethod = QVXChartAxis::PointLabels;
        // The bars stand at X 1 to 4, so an empty entry fills index 0 and Visit 1 has index 1. The
        // stacked chart below starts at X 0 and has no such entry.
        chart.Axis(QVXChart::XAxis).pointLabels = {QString(), QStringLiteral("Visit 1"),
                                                   QStringLiteral("Visit 2"), QStringLiteral("Visit 3"),
                                                   QStringLiteral("Visit 4")};
        chart.SetValues({{QVX_CHART_HeaderStrings, QStringList{QStringLiteral("Bars")}},
                         {QVX_CHART_YTitle, QStringLiteral("FEV1 (L)")},
                         {QVX_CHART_XLabelSpacing, 1.0},
                         {QVX_CHART_LegendShow, 1}});
        SaveChartEveryWay(chart, QStringLiteral("chart-bars"));
    }
    {
        // Stacked bars in three dimensions: lung volumes by effort kind.
        QVXChart chart;
        auto data = std::make_shared<QVXChartData>(QVXChartData::Array, 3, 0);
        data->SetXData(0, {0, 1, 2});
        // The three sets add up in each column: the first reaches 1.5 + 1.2 + 3.3 = 6.0 L, the
        // second 5.7 L and the third 6.2 L.
        data->SetYData(0, {1.5, 1.3, 1.6});
        data->SetYData(1, {1.2, 1.4, 1.1});
        data->SetYData(2, {3.3, 3.0, 3.5});
        data->SetSetLabel(0, "RV");
        data->SetSetLabel(1, "ERV");
        data->SetSetLabel(2, "IC");
        chart.SetData(1, data);
        chart.SetChartType(1, QVXChart::StackingBar);
        chart.SetBar3D(30, 20.0, 15.0);
        chart.SetDataStyle(1, 0, Style(0x2060C0, QVXChartLine::Solid, QVXChartPoint::None));
        chart.SetDataStyle(1, 1, Style(0x40A040, QVXChartLine::Solid, QVXChartPoint::None));
        chart.SetDataStyle(1, 2, Style(0x30A0E0, QVXChartLine::Solid, QVXChartPoint::None));
        chart.Axis(QVXChart::XAxis).annotationMethod = QVXChartAxis::PointLabels;
        chart.Axis(QVXChart::XAxis).pointLabels = {QStringLiteral("Predicted"), QStringLiteral("Pre"),
                                                   QStringLiteral("Post")};
        chart.SetValues({{QVX_CHART_HeaderStrings, QStringList{QStringLiteral("Stacked 3-D bars")}},
                         {QVX_CHART_YTitle, QStringLiteral("Volume (L)")},
                         {QVX_CHART_XLabelSpacing, 1.0},
                         {QVX_CHART_LegendShow, 1}});
        SaveChartEveryWay(chart, QStringLiteral("chart-stacked-3d-bars"));
    }
    {
        // Filled bands: each area is filled from its line down, later over earlier.
        // The band is the right axis's group, drawn first, so the patient's line
        // of the left axis's group stays on top of it.
        QVXChart chart;
        auto bands = std::make_shared<QVXChartData>(QVXChartData::Array, 2, 0);
        bands->SetXData(0, {20, 30, 40, 50, 60, 70, 80});
        bands->SetYData(0, {5.2, 5.0, 4.7, 4.4, 4.0, 3.6, 3.2});
        bands->SetYData(1, {3.8, 3.6, 3.3, 3.0, 2.6, 2.2, 1.8});
        chart.SetData(2, bands);
        chart.SetChartType(2, QVXChart::Area);
        chart.SetDataStyle(2, 0, Style(0xA0E0A0, QVXChartLine::Solid, QVXChartPoint::None, 1));
        // White over the first set's green leaves only the strip between the two lines coloured,
        // for example 3.8 to 5.2 L at age 20. The order of the sets matters: with the two swapped,
        // green would cover the white. The white also has to match the page colour, which Blank
        // sets for the PNG.
        chart.SetDataStyle(2, 1, Style(0xFFFFFF, QVXChartLine::Solid, QVXChartPoint::None, 1));
        auto patient = std::make_shared<QVXChartData>(QVXChartData::General, 1, 0);
        patient->SetXData(0, {25, 38, 52, 66});
        patient->SetYData(0, {4.6, 4.1, 3.5, 2.9});
        patient->SetSetLabel(0, "Patient");
        chart.SetData(1, patient);
        chart.SetDataStyle(1, 0, Style(0x0000C0, QVXChartLine::Solid, 13));
        // Band and patient belong to different Y axes, so both axes get the range 0 to 6; with
        // unequal ranges the same FEV1 would lie at two heights.
        chart.SetValues({{QVX_CHART_HeaderStrings, QStringList{QStringLiteral("Filled band")}},
                         {QVX_CHART_XTitle, QStringLiteral("Age (years)")},
                         {QVX_CHART_YTitle, QStringLiteral("FEV1 (L)")},
                         {QVX_CHART_YMin, 0.0},
                         {QVX_CHART_YMax, 6.0},
                         {QVX_CHART_Y2Min, 0.0},
                         {QVX_CHART_Y2Max, 6.0},
                         {QVX_CHART_LegendShow, 1}});
        SaveChartEveryWay(chart, QStringLiteral("chart-filled-band"));
    }
    {
        // Markers and text areas: the gas calibration's target, curve and markers.
        QVXChart chart;
        auto data = std::make_shared<QVXChartData>(QVXChartData::General, 3, 0);
        std::vector<double> x, y;
        for (int point = 0; point <= 60; ++point)
        {
            x.push_back(point * 0.25);
            // Falls from 20.9 towards 16.0 with a time constant of 1.5 s: about 17.8 at 1.5 s, and
            // within 0.001 of the target line at 15 s.
            y.push_back(20.9 - 4.9 * (1.0 - std::exp(-point * 0.25 / 1.5)));
        }
        data->SetXData(0, {0, 15});
        data->SetYData(0, {16.0, 16.0});
        data->SetXData(1, x);
        data->SetYData(1, y);
        data->SetXData(2, {1.1, 4.5});
        data->SetYData(2, {18.2, 16.1});
        chart.SetData(1, data);
        // Values in the struct's declaration order: target and curve are blue lines without
        // points, the target long-dashed. The third set has no line, so its width of 0 does not
        // matter, and shows red filled circles of size 7.
        chart.SetDataStyle(1, 0, QVXChartStyle{3, 1, 0xFF0000, 1, 1, 0, 0});
        chart.SetDataStyle(1, 1, QVXChartStyle{2, 1, 0xFF0000, 2, 1, 0, 0});
        chart.SetDataStyle(1, 2, QVXChartStyle{1, 1, 0, 0, 13, 0x0000FF, 7});
        chart.SetValues({{QVX_CHART_YMin, 15.0},
                         {QVX_CHART_YMax, 21.9},
                         {QVX_CHART_XMin, 0.0},
                         {QVX_CHART_XMax, 15.0},
                         {QVX_CHART_XTitle, QStringLiteral("Tiempo (seg.)")},
                         {QVX_CHART_YTitle, QStringLiteral("O2%")},
                         {QVX_CHART_YTitleRotation, 2},
                         {QVX_CHART_XMarkerShow, 1},
                         {QVX_CHART_XMarker, 4.5}});
        int label = chart.CreateTextArea();
        // The label hangs on data values, the same 4.5 and 16.1 as the second marker point, and
        // XMarker above is 4.5 too. Moving that point means changing all of them, and the label's
        // text with them.
        chart.SetTextAreaValue(label, QVX_TEXT_AttachMethod, QVXChartTextArea::AttachValues);
        chart.SetTextAreaValue(label, QVX_TEXT_X, 4.5);
        chart.SetTextAreaValue(label, QVX_TEXT_Y, 16.1);
        chart.SetTextAreaValue(label, QVX_TEXT_Anchor, QVXChartTextArea::AnchorEast);
        chart.SetTextAreaValue(label, QVX_TEXT_Offset, 8);
        chart.SetTextAreaValue(label, QVX_TEXT_Strings, QStringList{QStringLiteral("T90 = 4.5 s")});
        chart.SetTextAreaValue(label, QVX_TEXT_Border, 1);
        // Full red and green with a little less blue, which makes a pale yellow.
        chart.SetTextAreaValue(label, QVX_TEXT_Background, 0xE0FFFF);
        int note = chart.CreateTextArea();
        chart.SetTextAreaValue(note, QVX_TEXT_AttachMethod, QVXChartTextArea::AttachValues);
        chart.SetTextAreaValue(note, QVX_TEXT_X, 10.0);
        chart.SetTextAreaValue(note, QVX_TEXT_Y, 20.5);
        // No anchor, adjustment or border is given, so the defaults of QVXChartTextArea apply: the
        // block is centred on its place and each line is centred within it.
        chart.SetTextAreaValue(note, QVX_TEXT_Strings,
                               QStringList{QStringLiteral("Markers and"), QStringLiteral("text areas")});
        SaveChartEveryWay(chart, QStringLiteral("chart-markers-text"));
    }
}

// A forced expiration of FVC 4.5 L with a peak flow of 9 L/s at 0.4 L, then
// the inspiration back to the start (peak 6 L/s).
void ForcedLoop(std::vector<double>& volume, std::vector<double>& flow)
{
    const double fvc = 4.5, peak = 9.0, peakVolume = 0.4, inspiratoryPeak = 6.0;
    for (int step = 0; step <= 90; ++step)
    {
        double v = fvc * step / 90.0;
        // A quarter sine climbs to the peak: at 0.2 L it gives 9 * sin(45 degrees), about 6.4 L/s.
        // From 0.4 L a power curve falls to 0 at 4.5 L, passing about 3.9 L/s at 2.45 L. Both
        // forms give 9 at 0.4 L, so the trace has no jump. The base of pow must not go negative,
        // which holds because v ends at fvc.
        double f = v < peakVolume ? peak * std::sin(M_PI / 2 * v / peakVolume)
                                  : peak * std::pow((fvc - v) / (fvc - peakVolume), 1.2);
        volume.push_back(v);
        flow.push_back(f);
    }
    // Starts at 1 because step 0 would repeat the last expired point. At step 30 it stands at 2.25
    // L and -6 L/s; inspired flow is negative and runs below the zero line. Points are appended
    // without clearing, so the caller passes empty vectors.
    for (int step = 1; step <= 60; ++step)
    {
        double v = fvc * (1.0 - step / 60.0);
        volume.push_back(v);
        flow.push_back(-inspiratoryPeak * std::sin(M_PI * step / 60.0));
    }
}

// Sets up a chart the caller owns; the single loop, the montage and the resolution pair all start
// from these settings.
void FlowVolumeLoop(QVXChart& chart)
{
    std::vector<double> volume, flow;
    ForcedLoop(volume, flow);
    auto data = std::make_shared<QVXChartData>(QVXChartData::General, 2, 0);
    // The 91 + 60 points go out and come back, so the X values of this one set rise and then fall
    // again.
    data->SetXData(0, volume);
    data->SetYData(0, flow);
    data->SetSetLabel(0, "Pre");
    // Predicted points: PEF, FEF25, FEF50, FEF75 and FVC.
    data->SetXData(1, {0.54, 1.125, 2.25, 3.375, 4.8});
    data->SetYData(1, {9.6, 8.4, 5.6, 2.4, 0.0});
    data->SetSetLabel(1, "Pred");
    chart.SetData(1, data);
    chart.SetDataStyle(1, 0, QVXChartStyle{QVXChartLine::Solid, 1, QVXRGB(0, 0, 192), 2, 1, 0, 5});
    // The predicted values are separate points, so they get black filled circles and no line
    // joining them.
    chart.SetDataStyle(1, 1, QVXChartStyle{QVXChartLine::None, 1, 0, 2, 13, 0, 5});
    // An aspect of 0.5 makes 5 L as long as 10 L/s, so the range of 5 L by 20 L/s gives a plot
    // half as wide as it is high, and grid steps of 1 L and 2 L/s form squares. Repaint 0 opens
    // the list and 1 closes it, so the settings between them count as one batch.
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
        // A vertical stroke from the curve at 1 s, about 3.6 L, to 1 L above it. It repeats the
        // curve's formula, so 4.5 and 0.62 have to change in all three places for the stroke to
        // stay on the curve.
        data->SetYData(1, {4.5 * (1.0 - std::exp(-1.0 / 0.62)), 4.5 * (1.0 - std::exp(-1.0 / 0.62)) + 1.0});
        chart.SetData(1, data);
        chart.SetDataStyle(1, 0, QVXChartStyle{QVXChartLine::Solid, 1, QVXRGB(0, 0, 192), 2, 1, 0, 5});
        chart.SetDataStyle(1, 1, QVXChartStyle{QVXChartLine::Solid, 1, QVXRGB(0, 0, 192), 1, 1, 0, 5});
        // An aspect of 1.0 makes 1 s as long as 1 L, so the plot of 6 s by 5 L has the shape 6 to
        // 5 and its grid cells are square.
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
            // The added 0.8 keeps the values well above 0, as a logarithmic axis needs; the series
            // falls from 78.8 to about 1.5.
            y.push_back(78.0 * std::exp(-breath * 0.12) + 0.8);
        }
        data->SetXData(0, x);
        data->SetYData(0, y);
        chart.SetData(1, data);
        chart.SetDataStyle(1, 0, QVXChartStyle{1, 1, 0, 1, 10, QVXRGB(0, 0, 128), 6});
        // Set on the axis object, since the numbered properties offer a logarithmic setting for
        // the X axis alone.
        chart.Axis(QVXChart::YAxis).logarithmic = true;
        // Minor ticks are asked for on X only; left unset, they appear on the Y axis because it is
        // logarithmic.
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
            // At 55 years this gives 4.6 - 0.03 * 35 = 3.55 L with band edges at 2.84 and 4.26 L,
            // so the patient's 2.9 L there lies just inside.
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
        // Only this set and the patient's get a label. The legend lists labelled sets, so the two
        // edges of the band stay out of it.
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
        // Fills between sets 0 and 1 of the first data. Their styles draw neither line nor points,
        // so the fill is all that shows of them.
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
            // One breath lasts 4 s and swings 0.5 either way. The samples run to 10 s, past the
            // axis end of 9.5 set below.
            y.push_back(0.5 * std::sin(step * 0.05 * 2 * M_PI / 4.0));
        }
        data->SetXData(0, x);
        data->SetYData(0, y);
        chart.SetData(1, data);
        chart.SetDataStyle(1, 0, QVXChartStyle{QVXChartLine::Solid, 1, QVXRGB(0, 96, 0), 2, 1, 0, 5});
        // The YOrigin of 0 lies midway between -0.8 and 0.8, so the time axis crosses the middle
        // of the plot.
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
        // Has to follow FlowVolumeLoop, which switches the legend on.
        chart.SetValue(QVX_CHART_LegendShow, 0);
        QSize size(900, 700);
        QImage image = Blank(size);
        // One layout is kept for each cell, because the same chart is drawn four times and each
        // drawing maps data to other pixels.
        std::vector<QVXChartLayout> layouts;
        {
            QPainter painter(&image);
            for (int cell = 0; cell < 4; ++cell)
            {
                // The remainder gives the column and the division the row: cell 3 lands at (450,
                // 350).
                QRectF rect((cell % 2) * 450.0, (cell / 2) * 350.0, 450.0, 350.0);
                chart.SetValue(QVX_CHART_HeaderStrings, QStringList{QStringLiteral("Cell %1").arg(cell + 1)});
                layouts.push_back(chart.Draw(painter, rect));
            }
            // A second pass, so the marks lie on top of the finished cells.
            for (int cell = 0; cell < 4; ++cell)
            {
                const QVXChartLayout& layout = layouts[size_t(cell)];
                // The click is made from known values, 1 to 4 L at 4 L/s, so the way back can be
                // checked: the first cell's text should read 1.00 L, 4.00 L/s.
                QPointF click = layout.ToPixel(1, 1.0 + cell, 4.0);
                double volume = 0, flow = 0;
                if (!layout.ToData(1, click, volume, flow))
                    continue;
                painter.setPen(QPen(Qt::red, 2));
                painter.drawLine(click + QPointF(-6, -6), click + QPointF(6, 6));
                painter.drawLine(click + QPointF(-6, 6), click + QPointF(6, -6));
                painter.setPen(QPen(Qt::blue, 1));
                // Placed from the values found, not from the click. The arms of the cross reach 6
                // * sqrt(2), about 8.5, so a matching result shows the cross just inside this
                // circle of radius 9.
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
        // 3000 / 600 and 480 / 96 are both 5 inches, 2250 / 600 and 360 / 96 both 3.75; the page
        // has 6.25 times the dots each way.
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
    // Fonts and text drawing need the application object, so it is created before any chart.
    QGuiApplication application(argc, argv);
    // On Unix, Qt adopts the system's locale when the application object is created. The numeric
    // part is therefore set back after that; set earlier, it would be overridden.
    std::setlocale(LC_NUMERIC, "C");
    outputFolder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery");
    // mkpath creates missing parent folders and also succeeds when the folder exists, so a
    // repeated run writes to the same place.
    if (!QDir().mkpath(outputFolder))
    {
        std::fprintf(stderr, "Cannot create %s\n", qPrintable(outputFolder));
        return 1;
    }
    Pictures();
    ChartKinds();
    return failures == 0 ? 0 : 1;
}
