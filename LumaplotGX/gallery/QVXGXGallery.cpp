// Pictures of the gas-exchange graph from a simulated ramp test on a cycle
// ergometer (rest 2 min, ramp to 250 W over 10 min, recovery), computed by
// the gas-exchange calculations and read through the calculation server,
// with threshold markers, predicted maxima and ranges.

#include "LumaplotGallery.h"

#include "GXTestServer.h"
#include "QVXGXCtrl.h"

#include <QPainter>

#include <functional>

namespace
{
struct Picture
{
    const char* name;
    std::function<void(QVXGXCtrl&, GXTestServer&)> setUp;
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

const Picture pictures[] = {
    {"gx-time-vo2-vco2-hr",
     [](QVXGXCtrl& c, GXTestServer&)
     {
         Axis(c, 0, minutes, 0);
         Axis(c, 1, VO2, blue, 1);
         Axis(c, 2, VCO2, red, 1);
         Axis(c, 4, heartRate, green);
         c.SetConnectPoints(true);
         c.SetPointSymbolFrequency(0);
         c.SetY1ShowPredMax(true);
         c.SetY1PredRangeLowerBound(80);
         c.SetY1PredRangeUpperBound(120);
         Markers(c);
     }},
    {"gx-vslope",
     [](QVXGXCtrl& c, GXTestServer&)
     {
         Axis(c, 0, VO2, 0, 1);
         c.SetXMaxType(1);
         Axis(c, 1, VCO2, red, 1);
         c.SetPointSymbolFrequency(1);
         c.SetConnectPoints(false);
         c.SetY1CurveFit(1);
         c.SetY1CurveFitWindow(3);
         c.SetY1CurveFitShowStdError(true);
         c.SetMaintainAxisAspectRatio(true);
         c.SetXMarkAT(true);
         c.SetXMarkRC(true);
     }},
    {"gx-fit-exponential-ve",
     [](QVXGXCtrl& c, GXTestServer&)
     {
         // Ventilation climbs ever faster over the ramp: an exponential fit
         // of the exercise breaths, with its standard-error band.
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
     [](QVXGXCtrl& c, GXTestServer&)
     {
         // VE against VCO2 as a power curve (Y1) and the best of the four
         // regression forms for heart rate against VO2 (Y2).
         Axis(c, 0, VCO2, 0, 1);
         Axis(c, 1, VE, blue);
         Axis(c, 2, heartRate, green);
         c.SetConnectPoints(false);
         c.SetPointSymbolFrequency(1);
         c.SetY1CurveFit(4);
         c.SetY1CurveFitWindow(1);
         c.SetY2CurveFit(5);
         c.SetY2CurveFitWindow(1);
     }},
    {"gx-fit-slope-one",
     [](QVXGXCtrl& c, GXTestServer&)
     {
         // The V-slope line of slope 1 under every breath from work start to AT.
         Axis(c, 0, VO2, 0, 1);
         c.SetXMaxType(1);
         Axis(c, 1, VCO2, red, 1);
         c.SetPointSymbolFrequency(1);
         c.SetConnectPoints(false);
         c.SetY1CurveFit(6);
         c.SetY1CurveFitWindow(3);
         c.SetMaintainAxisAspectRatio(true);
         c.SetXMarkAT(true);
     }},
    {"gx-ventilatory-equivalents",
     [](QVXGXCtrl& c, GXTestServer&)
     {
         Axis(c, 0, minutes, 0);
         Axis(c, 1, VEVO2, blue);
         Axis(c, 2, VEVCO2, red);
         c.SetConnectPoints(true);
         c.SetPointSymbolFrequency(3);
         c.SetShowMinVEVO2Line(true);
         Markers(c);
     }},
    {"gx-rer-lines",
     [](QVXGXCtrl& c, GXTestServer&)
     {
         Axis(c, 0, minutes, 0);
         Axis(c, 1, RER, purple, 1);
         c.SetY1MinType(1);
         c.SetY1ManualMin(0.6);
         c.SetY1MaxType(1);
         c.SetY1ManualMax(1.4);
         c.SetConnectPoints(true);
         c.SetPointSymbolFrequency(0);
         c.SetShowRERLines(true);
         c.SetXMarkRER1(true);
         Markers(c);
     }},
    {"gx-work-vo2-ranges",
     [](QVXGXCtrl& c, GXTestServer&)
     {
         Axis(c, 0, work, 0);
         Axis(c, 1, VO2ml, blue);
         c.SetConnectPoints(false);
         c.SetPointSymbolFrequency(2);
         c.SetXShowPredMax(true);
         c.SetXPredRangeLowerBound(80);
         c.SetXPredRangeUpperBound(100);
         c.SetY1ShowPredMax(true);
         c.SetY1PredRangeLowerBound(80);
         c.SetY1PredRangeUpperBound(100);
     }},
    {"gx-ve-vco2-band",
     [](QVXGXCtrl& c, GXTestServer&)
     {
         Axis(c, 0, VCO2, 0, 1);
         Axis(c, 1, VE, blue);
         c.SetConnectPoints(false);
         c.SetPointSymbolFrequency(1);
         c.SetShowJonesVEPredLine(true);
     }},
    {"gx-hr-vo2-bars",
     [](QVXGXCtrl& c, GXTestServer&)
     {
         Axis(c, 0, VO2, 0, 1);
         Axis(c, 1, heartRate, green);
         c.SetConnectPoints(false);
         c.SetPointSymbolFrequency(1);
         c.SetShowHRSpiroBars(true);
         c.SetShowJonesHRPredLines(true);
         c.SetY1ShowPredMax(true);
     }},
    {"gx-edit-exclusions-windows",
     [](QVXGXCtrl& c, GXTestServer& server)
     {
         server.Test().SetExclusions({{200, 260}, {500, 530}});
         server.Test().SetDataWindows({{60, 110}, {640, 700}});
         Axis(c, 0, minutes, 0);
         Axis(c, 1, VE, blue);
         c.SetConnectPoints(true);
         c.SetPointSymbolFrequency(0);
         c.SetOmitExcludedData(false);
         c.SetMode(4);
         Markers(c);
     }},
};

bool DrawPicture(const Picture& picture, const QString& folder)
{
    GXTestServer server(320, 120, 720);
    server.eventSeconds = {300, 480};
    // Thresholds as a reviewer would have set them on this test.
    server.Test().SetATElapsedTime(450);
    server.Test().SetRCElapsedTime(620);
    QVXGXCtrl control;
    const QSize size(900, 640);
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
