// Pictures of the gas-exchange graph in each of its modes, from the analyzer
// simulator's ramp test on a cycle ergometer (rest 3 min, 25 W a minute to
// 250 W, recovery 4 min) as the exercise acquisition records it, computed by
// the calculation server, with threshold markers, predicted maxima and ranges.

#include "LumaplotGallery.h"

#include "GXRampTestServer.h"
#include "QVXGXCtrl.h"

#include <QPainter>

#include <functional>

namespace
{
struct Picture
{
    const char* name;
    std::function<void(QVXGXCtrl&, GXRampTestServer&)> setUp;
    QSize size = QSize(900, 640);
};

constexpr int32_t minutes = 3021;
constexpr int32_t VO2 = 3190;
constexpr int32_t VCO2 = 3191;
constexpr int32_t VE = 3032;
constexpr int32_t heartRate = 3068;
constexpr int32_t RER = 1060;
constexpr int32_t work = 1073;
constexpr int32_t VEVO2 = 3061;
constexpr int32_t VEVCO2 = 3062;
constexpr int32_t VO2ml = 3058;

constexpr QVXColorRef blue = 0xC00000;
constexpr QVXColorRef red = 0x0000C0;
constexpr QVXColorRef green = 0x008000;
constexpr QVXColorRef purple = 0x800080;

void Markers(QVXGXCtrl& c)
{
    c.SetXMarkAT(true);
    c.SetXMarkRC(true);
    c.SetXMarkExerciseStart(true);
    c.SetXMarkRecoveryStart(true);
    c.SetXMarkMaxVO2(true);
}

void Axis(QVXGXCtrl& c, int axis, int32_t variable, QVXColorRef colour, short decimals = 0)
{
    switch (axis)
    {
    case 0:
        c.SetXVariable(variable);
        c.SetXColor(colour);
        c.SetXDecimals(decimals);
        break;
    case 1:
        c.SetY1Variable(variable);
        c.SetY1Color(colour);
        c.SetY1Decimals(decimals);
        break;
    case 2:
        c.SetY2Variable(variable);
        c.SetY2Color(colour);
        c.SetY2Decimals(decimals);
        break;
    case 3:
        c.SetY3Variable(variable);
        c.SetY3Color(colour);
        c.SetY3Decimals(decimals);
        break;
    default:
        c.SetY4Variable(variable);
        c.SetY4Color(colour);
        c.SetY4Decimals(decimals);
        break;
    }
}

void TimeVO2VCO2HR(QVXGXCtrl& c, GXRampTestServer&)
{
    c.SetMode(6);
    Axis(c, 0, minutes, 0);
    Axis(c, 1, VO2, blue, 1);
    Axis(c, 2, VCO2, red, 1);
    Axis(c, 4, heartRate, green);
    c.SetConnectPoints(true);
    c.SetPointSymbolFrequency(0);
    c.SetY1ShowPredMax(true);
    c.SetY1PredRangeLowerBound(80);
    c.SetY1PredRangeUpperBound(120);
    c.SetY4ShowPredMax(true);
    Markers(c);
}

// Each mode of the control, as the exercise review screen uses it.
const Picture pictures[] = {
    {"gx-mode6-time-vo2-vco2-hr", &TimeVO2VCO2HR},
    // The same graph in a small cell: tick labels that would touch are thinned.
    {"gx-mode6-small", &TimeVO2VCO2HR, QSize(300, 220)},
    {"gx-mode1-vslope-at",
     [](QVXGXCtrl& c, GXRampTestServer&)
     {
         // Dragging AT on the V-slope of the exercise breaths: the slope-1
         // line under the breaths from work start to AT; above AT the CO2
         // output climbs more steeply.
         c.SetMode(1);
         Axis(c, 0, VO2, 0, 1);
         c.SetXMinType(1);
         c.SetXMaxType(2);
         Axis(c, 1, VCO2, red, 1);
         c.SetPointSymbolFrequency(1);
         c.SetConnectPoints(false);
         c.SetY1CurveFit(6);
         c.SetY1CurveFitWindow(3);
         c.SetMaintainAxisAspectRatio(true);
         c.SetXMarkAT(true);
         c.SetXMarkRC(true);
     }},
    {"gx-mode2-ve-vco2-rc",
     [](QVXGXCtrl& c, GXRampTestServer&)
     {
         // Dragging RC where VE leaves its line against VCO2.
         c.SetMode(2);
         Axis(c, 0, VCO2, 0, 1);
         c.SetXMaxType(2);
         Axis(c, 1, VE, blue);
         c.SetConnectPoints(false);
         c.SetPointSymbolFrequency(1);
         c.SetY1CurveFit(1);
         c.SetY1CurveFitWindow(3);
         c.SetShowJonesVEPredLine(true);
         c.SetXMarkAT(true);
         c.SetXMarkRC(true);
     }},
    {"gx-mode3-exercise-window",
     [](QVXGXCtrl& c, GXRampTestServer&)
     {
         // Moving the exercise and recovery starts on the time axis; the
         // load is 0 W at rest and in recovery, where its line breaks.
         c.SetMode(3);
         Axis(c, 0, minutes, 0);
         Axis(c, 1, VO2ml, blue);
         Axis(c, 4, work, 0);
         c.SetConnectPoints(true);
         c.SetPointSymbolFrequency(0);
         c.SetXMarkExerciseStart(true);
         c.SetXMarkRecoveryStart(true);
         c.SetXMarkMaxVO2(true);
     }},
    {"gx-mode4-exclusions",
     [](QVXGXCtrl& c, GXRampTestServer& server)
     {
         server.RampTest().SetExclusions({{240, 270}, {560, 590}});
         c.SetMode(4);
         Axis(c, 0, minutes, 0);
         Axis(c, 1, VE, blue);
         c.SetConnectPoints(true);
         c.SetPointSymbolFrequency(0);
         c.SetOmitExcludedData(false);
         Markers(c);
     }},
    {"gx-mode5-data-windows",
     [](QVXGXCtrl& c, GXRampTestServer& server)
     {
         server.RampTest().SetDataWindows({{90, 150}, {720, 780}});
         c.SetMode(5);
         Axis(c, 0, minutes, 0);
         Axis(c, 1, VO2, blue, 1);
         Axis(c, 2, RER, purple, 1);
         c.SetConnectPoints(true);
         c.SetPointSymbolFrequency(0);
         Markers(c);
     }},
    {"gx-mode7-ventilatory-equivalents",
     [](QVXGXCtrl& c, GXRampTestServer&)
     {
         // VE/VO2 turns up at AT, VE/VCO2 only at RC.
         c.SetMode(7);
         Axis(c, 0, minutes, 0);
         Axis(c, 1, VEVO2, blue);
         Axis(c, 2, VEVCO2, red);
         c.SetConnectPoints(true);
         c.SetPointSymbolFrequency(3);
         c.SetShowMinVEVO2Line(true);
         Markers(c);
     }},
    {"gx-mode8-rer-lines",
     [](QVXGXCtrl& c, GXRampTestServer&)
     {
         c.SetMode(8);
         Axis(c, 0, minutes, 0);
         Axis(c, 1, RER, purple, 1);
         c.SetY1MinType(1);
         c.SetY1ManualMin(0.6);
         c.SetY1MaxType(1);
         c.SetY1ManualMax(1.5);
         c.SetConnectPoints(true);
         c.SetPointSymbolFrequency(0);
         c.SetShowRERLines(true);
         c.SetXMarkRER1(true);
         Markers(c);
     }},
    {"gx-mode0-work-vo2-ranges",
     [](QVXGXCtrl& c, GXRampTestServer&)
     {
         c.SetMode(0);
         Axis(c, 0, work, 0);
         Axis(c, 1, VO2ml, blue);
         c.SetConnectPoints(false);
         c.SetPointSymbolFrequency(1);
         c.SetY1CurveFit(1);
         c.SetY1CurveFitWindow(1);
         c.SetXShowPredMax(true);
         c.SetXPredRangeLowerBound(80);
         c.SetXPredRangeUpperBound(100);
         c.SetY1ShowPredMax(true);
         c.SetY1PredRangeLowerBound(80);
         c.SetY1PredRangeUpperBound(100);
     }},
    {"gx-fit-exponential-ve",
     [](QVXGXCtrl& c, GXRampTestServer&)
     {
         // Ventilation climbs ever faster over the ramp: an exponential fit
         // of the exercise breaths, with its standard-error band.
         c.SetMode(6);
         Axis(c, 0, minutes, 0);
         Axis(c, 1, VE, blue);
         c.SetConnectPoints(false);
         c.SetPointSymbolFrequency(1);
         c.SetY1CurveFit(2);
         c.SetY1CurveFitWindow(1);
         c.SetY1CurveFitShowStdError(true);
         Markers(c);
     }},
    {"gx-fit-power-and-best",
     [](QVXGXCtrl& c, GXRampTestServer&)
     {
         // VE against VCO2 as a power curve (Y1) and the best of the four
         // regression forms for heart rate against it (Y4).
         c.SetMode(6);
         Axis(c, 0, VCO2, 0, 1);
         Axis(c, 1, VE, blue);
         Axis(c, 4, heartRate, green);
         c.SetConnectPoints(false);
         c.SetPointSymbolFrequency(1);
         c.SetY1CurveFit(4);
         c.SetY1CurveFitWindow(1);
         c.SetY4CurveFit(5);
         c.SetY4CurveFitWindow(1);
     }},
    {"gx-hr-vo2-bars",
     [](QVXGXCtrl& c, GXRampTestServer&)
     {
         c.SetMode(6);
         Axis(c, 0, VO2, 0, 1);
         Axis(c, 1, heartRate, green);
         c.SetConnectPoints(false);
         c.SetPointSymbolFrequency(1);
         c.SetShowHRSpiroBars(true);
         c.SetShowJonesHRPredLines(true);
         c.SetY1ShowPredMax(true);
     }},
};

bool DrawPicture(const Picture& picture, const QString& folder)
{
    GXRampTestServer server;
    QVXGXCtrl control;
    const QSize size = picture.size;
    control.resize(size);
    picture.setUp(control, server);
    control.AttachCalcObject(&server);
    control.OnVisitChange();
    control.UpdatePlot();
    QImage image = LumaplotGalleryBlank(size);
    {
        QPainter painter(&image);
        control.DrawToDC(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    const QString name = QString::fromLatin1(picture.name);
    bool written = LumaplotGallerySavePng(image, folder, name);
    written &= LumaplotGallerySaveSvg(size, folder, name,
                                      [&](QPainter& painter, const QRectF& bounds)
                                      { control.DrawToDC(painter, bounds); });
    control.DetachCalcObject();
    return written;
}

bool DrawAll(const QString& folder)
{
    bool written = true;
    for (const Picture& picture : pictures)
        written &= DrawPicture(picture, folder);
    return written;
}

LumaplotGalleryRegistrar gallery(QStringLiteral("gx"), &DrawAll);
} // namespace
