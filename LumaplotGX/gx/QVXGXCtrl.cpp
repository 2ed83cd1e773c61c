#include "QVXGXCtrl.h"

#include "IQVXExCalc.h"
#include "QVXGXDataLoader.h"
#include "QVXGXDrawingPass.h"
#include "QVXGXServerRegistry.h"
#include "QVXGraphFactory.h"
#include "QVXPropertyImage.h"
#include "QVXVisit.h"

#include <QFile>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace
{
QVXGraphControlRegistrar gxRegistrar(QVXGraphControlClassOf<QVXGXCtrl>("QVXGXCtrl", "LumaplotGX",
                                                                       "LUMAPLOTGX.QVXGXCtrl.1"));

using T = QVXPropertyType;

QVXPropertyInfo& Persist(QVXPropertyTable& table, const char* name, QVXPropertyType type,
                         QVariant defaultValue, QVariant (*read)(const QVXGXModel&),
                         void (*store)(QVXGXModel&, const QVariant&))
{
    QVXPropertyInfo info;
    info.name = QString::fromLatin1(name);
    info.type = type;
    info.defaultValue = std::move(defaultValue);
    info.read = [read](const QVXGraphModel& model) { return read(static_cast<const QVXGXModel&>(model)); };
    info.store = [store](QVXGraphModel& model, const QVariant& value)
    { store(static_cast<QVXGXModel&>(model), value); };
    return table.Append(std::move(info));
}

// A property the pages read but nothing keeps: lists and fit results.
void Transient(QVXPropertyTable& table, const char* name, QVXPropertyType type,
               QVariant (*read)(const QVXGXModel&))
{
    QVXPropertyInfo info;
    info.name = QString::fromLatin1(name);
    info.type = type;
    info.persisted = false;
    info.read = [read](const QVXGraphModel& model) { return read(static_cast<const QVXGXModel&>(model)); };
    table.Append(std::move(info));
}

QVXGXCtrl::ZoomDialog& InstalledZoomDialog()
{
    static QVXGXCtrl::ZoomDialog dialog;
    return dialog;
}

bool HoldsTimeAxis(short mode)
{
    return mode == 3 || mode == 4 || mode == 5;
}
} // namespace

const QVXPropertyTable& QVXGXCtrl::Table()
{
    static const QVXPropertyTable table = []
    {
        QVXPropertyTable t(QStringLiteral("GX"), Version);
        Persist(
            t, "Enabled", T::Bool, true, [](const QVXGXModel& m) { return QVariant::fromValue(m.enabled); },
            [](QVXGXModel& m, const QVariant& value) { m.enabled = value.toBool(); });
        Persist(
            t, "Y1Variable", T::Long, 0,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[1].variable); },
            [](QVXGXModel& m, const QVariant& value) { m.props.axes[1].variable = value.toInt(); });
        Persist(
            t, "Y2Variable", T::Long, 0,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[2].variable); },
            [](QVXGXModel& m, const QVariant& value) { m.props.axes[2].variable = value.toInt(); });
        Persist(
            t, "Y3Variable", T::Long, 0,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[3].variable); },
            [](QVXGXModel& m, const QVariant& value) { m.props.axes[3].variable = value.toInt(); });
        Persist(
            t, "Y4Variable", T::Long, 0,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[4].variable); },
            [](QVXGXModel& m, const QVariant& value) { m.props.axes[4].variable = value.toInt(); });
        Persist(
            t, "XVariable", T::Long, 3021,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[0].variable); },
            [](QVXGXModel& m, const QVariant& value) { m.props.axes[0].variable = value.toInt(); });
        Persist(
            t, "Y4Color", T::Colour, 0u,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[4].color); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[4].color = static_cast<QVXColorRef>(value.toULongLong()); });
        Persist(
            t, "Y1Color", T::Colour, 0u,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[1].color); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[1].color = static_cast<QVXColorRef>(value.toULongLong()); });
        Persist(
            t, "Y2Color", T::Colour, 0u,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[2].color); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[2].color = static_cast<QVXColorRef>(value.toULongLong()); });
        Persist(
            t, "Y3Color", T::Colour, 0u,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[3].color); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[3].color = static_cast<QVXColorRef>(value.toULongLong()); });
        Persist(
            t, "XColor", T::Colour, 0u,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[0].color); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[0].color = static_cast<QVXColorRef>(value.toULongLong()); });
        Persist(
            t, "XManualMin", T::Double, 0.0,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[0].manualMin); },
            [](QVXGXModel& m, const QVariant& value) { m.props.axes[0].manualMin = value.toDouble(); });
        Persist(
            t, "XManualMax", T::Double, 100.0,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[0].manualMax); },
            [](QVXGXModel& m, const QVariant& value) { m.props.axes[0].manualMax = value.toDouble(); });
        Persist(
            t, "Y1ManualMin", T::Double, 0.0,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[1].manualMin); },
            [](QVXGXModel& m, const QVariant& value) { m.props.axes[1].manualMin = value.toDouble(); });
        Persist(
            t, "Y1ManualMax", T::Double, 0.0,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[1].manualMax); },
            [](QVXGXModel& m, const QVariant& value) { m.props.axes[1].manualMax = value.toDouble(); });
        Persist(
            t, "Y2ManualMin", T::Double, 0.0,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[2].manualMin); },
            [](QVXGXModel& m, const QVariant& value) { m.props.axes[2].manualMin = value.toDouble(); });
        Persist(
            t, "Y2ManualMax", T::Double, 0.0,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[2].manualMax); },
            [](QVXGXModel& m, const QVariant& value) { m.props.axes[2].manualMax = value.toDouble(); });
        Persist(
            t, "Y3ManualMin", T::Double, 0.0,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[3].manualMin); },
            [](QVXGXModel& m, const QVariant& value) { m.props.axes[3].manualMin = value.toDouble(); });
        Persist(
            t, "Y3ManualMax", T::Double, 0.0,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[3].manualMax); },
            [](QVXGXModel& m, const QVariant& value) { m.props.axes[3].manualMax = value.toDouble(); });
        Persist(
            t, "Y4ManualMin", T::Double, 0.0,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[4].manualMin); },
            [](QVXGXModel& m, const QVariant& value) { m.props.axes[4].manualMin = value.toDouble(); });
        Persist(
            t, "Y4ManualMax", T::Double, 0.0,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[4].manualMax); },
            [](QVXGXModel& m, const QVariant& value) { m.props.axes[4].manualMax = value.toDouble(); });
        Persist(
            t, "XDecimals", T::Short, short(0),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[0].decimals); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[0].decimals = static_cast<short>(value.toInt()); });
        Persist(
            t, "Y1Decimals", T::Short, short(0),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[1].decimals); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[1].decimals = static_cast<short>(value.toInt()); });
        Persist(
            t, "Y2Decimals", T::Short, short(0),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[2].decimals); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[2].decimals = static_cast<short>(value.toInt()); });
        Persist(
            t, "Y3Decimals", T::Short, short(0),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[3].decimals); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[3].decimals = static_cast<short>(value.toInt()); });
        Persist(
            t, "Y4Decimals", T::Short, short(0),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[4].decimals); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[4].decimals = static_cast<short>(value.toInt()); });
        Persist(
            t, "XTickDensity", T::Short, short(0),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[0].tickDensity); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[0].tickDensity = static_cast<short>(value.toInt()); });
        Persist(
            t, "Y1TickDensity", T::Short, short(0),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[1].tickDensity); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[1].tickDensity = static_cast<short>(value.toInt()); });
        Persist(
            t, "Y2TickDensity", T::Short, short(0),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[2].tickDensity); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[2].tickDensity = static_cast<short>(value.toInt()); });
        Persist(
            t, "Y3TickDensity", T::Short, short(0),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[3].tickDensity); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[3].tickDensity = static_cast<short>(value.toInt()); });
        Persist(
            t, "Y4TickDensity", T::Short, short(0),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[4].tickDensity); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[4].tickDensity = static_cast<short>(value.toInt()); });
        Persist(
            t, "ConnectPoints", T::Bool, false,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.ConnectPoints); },
            [](QVXGXModel& m, const QVariant& value) { m.props.ConnectPoints = value.toBool(); });
        Persist(
            t, "Y1ShowPredMax", T::Bool, false,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[1].showPredMax); },
            [](QVXGXModel& m, const QVariant& value) { m.props.axes[1].showPredMax = value.toBool(); });
        Persist(
            t, "Y2ShowPredMax", T::Bool, false,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[2].showPredMax); },
            [](QVXGXModel& m, const QVariant& value) { m.props.axes[2].showPredMax = value.toBool(); });
        Persist(
            t, "Y3ShowPredMax", T::Bool, false,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[3].showPredMax); },
            [](QVXGXModel& m, const QVariant& value) { m.props.axes[3].showPredMax = value.toBool(); });
        Persist(
            t, "Y4ShowPredMax", T::Bool, false,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[4].showPredMax); },
            [](QVXGXModel& m, const QVariant& value) { m.props.axes[4].showPredMax = value.toBool(); });
        Persist(
            t, "Y1PredRangeLowerBound", T::Short, short(100),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[1].predRangeLowerBound); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[1].predRangeLowerBound = static_cast<short>(value.toInt()); });
        Persist(
            t, "Y1PredRangeUpperBound", T::Short, short(100),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[1].predRangeUpperBound); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[1].predRangeUpperBound = static_cast<short>(value.toInt()); });
        Persist(
            t, "Y2PredRangeLowerBound", T::Short, short(100),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[2].predRangeLowerBound); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[2].predRangeLowerBound = static_cast<short>(value.toInt()); });
        Persist(
            t, "Y2PredRangeUpperBound", T::Short, short(100),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[2].predRangeUpperBound); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[2].predRangeUpperBound = static_cast<short>(value.toInt()); });
        Persist(
            t, "Y3PredRangeLowerBound", T::Short, short(100),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[3].predRangeLowerBound); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[3].predRangeLowerBound = static_cast<short>(value.toInt()); });
        Persist(
            t, "Y3PredRangeUpperBound", T::Short, short(100),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[3].predRangeUpperBound); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[3].predRangeUpperBound = static_cast<short>(value.toInt()); });
        Persist(
            t, "Y4PredRangeLowerBound", T::Short, short(100),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[4].predRangeLowerBound); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[4].predRangeLowerBound = static_cast<short>(value.toInt()); });
        Persist(
            t, "Y4PredRangeUpperBound", T::Short, short(100),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[4].predRangeUpperBound); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[4].predRangeUpperBound = static_cast<short>(value.toInt()); });
        Persist(
            t, "XMarkAT", T::Bool, false,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.XMarkAT); },
            [](QVXGXModel& m, const QVariant& value) { m.props.XMarkAT = value.toBool(); });
        Persist(
            t, "PointSymbolFrequency", T::Short, short(1),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.PointSymbolFrequency); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.PointSymbolFrequency = static_cast<short>(value.toInt()); });
        Persist(
            t, "XMarkRER1", T::Bool, false,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.XMarkRER1); },
            [](QVXGXModel& m, const QVariant& value) { m.props.XMarkRER1 = value.toBool(); });
        Persist(
            t, "XMarkExerciseStart", T::Bool, false,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.XMarkExerciseStart); },
            [](QVXGXModel& m, const QVariant& value) { m.props.XMarkExerciseStart = value.toBool(); });
        Persist(
            t, "XMarkRecoveryStart", T::Bool, false,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.XMarkRecoveryStart); },
            [](QVXGXModel& m, const QVariant& value) { m.props.XMarkRecoveryStart = value.toBool(); });
        Persist(
            t, "XMarkWorkStart", T::Bool, false,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.XMarkWorkStart); },
            [](QVXGXModel& m, const QVariant& value) { m.props.XMarkWorkStart = value.toBool(); });
        Persist(
            t, "XShowPredMax", T::Bool, false,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[0].showPredMax); },
            [](QVXGXModel& m, const QVariant& value) { m.props.axes[0].showPredMax = value.toBool(); });
        Persist(
            t, "XPredRangeLowerBound", T::Short, short(100),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[0].predRangeLowerBound); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[0].predRangeLowerBound = static_cast<short>(value.toInt()); });
        Persist(
            t, "XPredRangeUpperBound", T::Short, short(100),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[0].predRangeUpperBound); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[0].predRangeUpperBound = static_cast<short>(value.toInt()); });
        Persist(
            t, "XMarkMaxWork", T::Bool, false,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.XMarkMaxWork); },
            [](QVXGXModel& m, const QVariant& value) { m.props.XMarkMaxWork = value.toBool(); });
        Persist(
            t, "XMarkMaxVO2", T::Bool, false,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.XMarkMaxVO2); },
            [](QVXGXModel& m, const QVariant& value) { m.props.XMarkMaxVO2 = value.toBool(); });
        Persist(
            t, "XMinType", T::Short, short(0),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[0].minType); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[0].minType = static_cast<short>(value.toInt()); });
        Persist(
            t, "XMaxType", T::Short, short(1),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[0].maxType); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[0].maxType = static_cast<short>(value.toInt()); });
        Persist(
            t, "MaintainAxisAspectRatio", T::Bool, false,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.MaintainAxisAspectRatio); },
            [](QVXGXModel& m, const QVariant& value) { m.props.MaintainAxisAspectRatio = value.toBool(); });
        Persist(
            t, "Y1CurveFitShowStdError", T::Bool, false,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[1].curveFitShowStdError); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[1].curveFitShowStdError = value.toBool(); });
        Persist(
            t, "Y2CurveFitShowStdError", T::Bool, false,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[2].curveFitShowStdError); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[2].curveFitShowStdError = value.toBool(); });
        Persist(
            t, "Y3CurveFitShowStdError", T::Bool, false,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[3].curveFitShowStdError); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[3].curveFitShowStdError = value.toBool(); });
        Persist(
            t, "Y4CurveFitShowStdError", T::Bool, false,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[4].curveFitShowStdError); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[4].curveFitShowStdError = value.toBool(); });
        Persist(
            t, "Y1MinType", T::Short, short(1),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[1].minType); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[1].minType = static_cast<short>(value.toInt()); });
        Persist(
            t, "Y1MaxType", T::Short, short(0),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[1].maxType); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[1].maxType = static_cast<short>(value.toInt()); });
        Persist(
            t, "Y2MinType", T::Short, short(1),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[2].minType); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[2].minType = static_cast<short>(value.toInt()); });
        Persist(
            t, "Y2MaxType", T::Short, short(0),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[2].maxType); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[2].maxType = static_cast<short>(value.toInt()); });
        Persist(
            t, "Y3MinType", T::Short, short(1),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[3].minType); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[3].minType = static_cast<short>(value.toInt()); });
        Persist(
            t, "Y3MaxType", T::Short, short(0),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[3].maxType); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[3].maxType = static_cast<short>(value.toInt()); });
        Persist(
            t, "Y4MinType", T::Short, short(1),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[4].minType); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[4].minType = static_cast<short>(value.toInt()); });
        Persist(
            t, "Y4MaxType", T::Short, short(0),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[4].maxType); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[4].maxType = static_cast<short>(value.toInt()); });
        Persist(
            t, "ShowVESpiroBars", T::Bool, false,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.ShowVESpiroBars); },
            [](QVXGXModel& m, const QVariant& value) { m.props.ShowVESpiroBars = value.toBool(); });
        Persist(
            t, "ShowHRSpiroBars", T::Bool, false,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.ShowHRSpiroBars); },
            [](QVXGXModel& m, const QVariant& value) { m.props.ShowHRSpiroBars = value.toBool(); });
        Persist(
            t, "ShowICVCMVV", T::Bool, false,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.ShowICVCMVV); },
            [](QVXGXModel& m, const QVariant& value) { m.props.ShowICVCMVV = value.toBool(); });
        Persist(
            t, "BackgroundColor", T::Colour, 0xFFFFFFu,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.BackgroundColor); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.BackgroundColor = static_cast<QVXColorRef>(value.toULongLong()); });
        Persist(
            t, "FontSize", T::Short, short(10),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.FontSize); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.FontSize = static_cast<short>(value.toInt()); });
        Persist(
            t, "XMarkEvents", T::Bool, false,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.XMarkEvents); },
            [](QVXGXModel& m, const QVariant& value) { m.props.XMarkEvents = value.toBool(); });
        Persist(
            t, "AverageType", T::Short, short(0),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.AverageType); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.AverageType = static_cast<short>(value.toInt()); });
        Persist(
            t, "AverageX", T::Short, short(5),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.AverageX); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.AverageX = static_cast<short>(value.toInt()); });
        Persist(
            t, "AverageY", T::Short, short(180),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.AverageY); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.AverageY = static_cast<short>(value.toInt()); });
        Persist(
            t, "Y1CurveFit", T::Short, short(0),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[1].curveFit); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[1].curveFit = static_cast<short>(value.toInt()); });
        Persist(
            t, "Y2CurveFit", T::Short, short(0),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[2].curveFit); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[2].curveFit = static_cast<short>(value.toInt()); });
        Persist(
            t, "Y3CurveFit", T::Short, short(0),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[3].curveFit); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[3].curveFit = static_cast<short>(value.toInt()); });
        Persist(
            t, "Y4CurveFit", T::Short, short(0),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[4].curveFit); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[4].curveFit = static_cast<short>(value.toInt()); });
        Persist(
            t, "XMarkRC", T::Bool, false,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.XMarkRC); },
            [](QVXGXModel& m, const QVariant& value) { m.props.XMarkRC = value.toBool(); })
            .sinceVersion = QVXPropertyTable::MakeVersion(1, 3);
        Persist(
            t, "ShowRERLines", T::Bool, false,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.ShowRERLines); },
            [](QVXGXModel& m, const QVariant& value) { m.props.ShowRERLines = value.toBool(); })
            .sinceVersion = QVXPropertyTable::MakeVersion(1, 4);
        Persist(
            t, "ShowJonesHRPredLines", T::Bool, false,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.ShowJonesHRPredLines); },
            [](QVXGXModel& m, const QVariant& value) { m.props.ShowJonesHRPredLines = value.toBool(); })
            .sinceVersion = QVXPropertyTable::MakeVersion(1, 5);
        Persist(
            t, "ShowJonesVEPredLine", T::Bool, false,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.ShowJonesVEPredLine); },
            [](QVXGXModel& m, const QVariant& value) { m.props.ShowJonesVEPredLine = value.toBool(); })
            .sinceVersion = QVXPropertyTable::MakeVersion(1, 6);
        Persist(
            t, "ShowMinVEVO2Line", T::Bool, false,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.ShowMinVEVO2Line); },
            [](QVXGXModel& m, const QVariant& value) { m.props.ShowMinVEVO2Line = value.toBool(); })
            .sinceVersion = QVXPropertyTable::MakeVersion(1, 7);
        Persist(
            t, "Y1PointSymbol", T::Long, 2,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[1].pointSymbol); },
            [](QVXGXModel& m, const QVariant& value) { m.props.axes[1].pointSymbol = value.toInt(); })
            .sinceVersion = QVXPropertyTable::MakeVersion(1, 8);
        Persist(
            t, "Y2PointSymbol", T::Long, 3,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[2].pointSymbol); },
            [](QVXGXModel& m, const QVariant& value) { m.props.axes[2].pointSymbol = value.toInt(); })
            .sinceVersion = QVXPropertyTable::MakeVersion(1, 8);
        Persist(
            t, "Y3PointSymbol", T::Long, 9,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[3].pointSymbol); },
            [](QVXGXModel& m, const QVariant& value) { m.props.axes[3].pointSymbol = value.toInt(); })
            .sinceVersion = QVXPropertyTable::MakeVersion(1, 8);
        Persist(
            t, "Y4PointSymbol", T::Long, 10,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[4].pointSymbol); },
            [](QVXGXModel& m, const QVariant& value) { m.props.axes[4].pointSymbol = value.toInt(); })
            .sinceVersion = QVXPropertyTable::MakeVersion(1, 8);
        Persist(
            t, "ShowAveragingType", T::Bool, true,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.ShowAveragingType); },
            [](QVXGXModel& m, const QVariant& value) { m.props.ShowAveragingType = value.toBool(); })
            .sinceVersion = QVXPropertyTable::MakeVersion(1, 9);
        Persist(
            t, "OmitExcludedData", T::Bool, true,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.OmitExcludedData); },
            [](QVXGXModel& m, const QVariant& value) { m.props.OmitExcludedData = value.toBool(); })
            .sinceVersion = QVXPropertyTable::MakeVersion(1, 11);
        Persist(
            t, "Y1CurveFitWindow", T::Short, short(2),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[1].curveFitWindow); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[1].curveFitWindow = static_cast<short>(value.toInt()); });
        Persist(
            t, "Y2CurveFitWindow", T::Short, short(2),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[2].curveFitWindow); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[2].curveFitWindow = static_cast<short>(value.toInt()); });
        Persist(
            t, "Y3CurveFitWindow", T::Short, short(2),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[3].curveFitWindow); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[3].curveFitWindow = static_cast<short>(value.toInt()); });
        Persist(
            t, "Y4CurveFitWindow", T::Short, short(2),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[4].curveFitWindow); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[4].curveFitWindow = static_cast<short>(value.toInt()); });
        Transient(t, "Y1CurveFitSlope", T::Double,
                  [](const QVXGXModel& m) { return QVariant::fromValue(m.fits[1].slope); });
        Transient(t, "Y1CurveFitIntercept", T::Double,
                  [](const QVXGXModel& m) { return QVariant::fromValue(m.fits[1].intercept); });
        Transient(t, "Y1CurveFitCorrelation", T::Double,
                  [](const QVXGXModel& m) { return QVariant::fromValue(m.fits[1].correlation); });
        Transient(t, "Y1CurveFitMean", T::Double,
                  [](const QVXGXModel& m) { return QVariant::fromValue(m.fits[1].mean); });
        Transient(t, "Y1CurveFitStdError", T::Double,
                  [](const QVXGXModel& m) { return QVariant::fromValue(m.fits[1].standardError); });
        Transient(t, "Y2CurveFitSlope", T::Double,
                  [](const QVXGXModel& m) { return QVariant::fromValue(m.fits[2].slope); });
        Transient(t, "Y2CurveFitIntercept", T::Double,
                  [](const QVXGXModel& m) { return QVariant::fromValue(m.fits[2].intercept); });
        Transient(t, "Y2CurveFitCorrelation", T::Double,
                  [](const QVXGXModel& m) { return QVariant::fromValue(m.fits[2].correlation); });
        Transient(t, "Y2CurveFitMean", T::Double,
                  [](const QVXGXModel& m) { return QVariant::fromValue(m.fits[2].mean); });
        Transient(t, "Y2CurveFitStdError", T::Double,
                  [](const QVXGXModel& m) { return QVariant::fromValue(m.fits[2].standardError); });
        Transient(t, "Y3CurveFitSlope", T::Double,
                  [](const QVXGXModel& m) { return QVariant::fromValue(m.fits[3].slope); });
        Transient(t, "Y3CurveFitIntercept", T::Double,
                  [](const QVXGXModel& m) { return QVariant::fromValue(m.fits[3].intercept); });
        Transient(t, "Y3CurveFitCorrelation", T::Double,
                  [](const QVXGXModel& m) { return QVariant::fromValue(m.fits[3].correlation); });
        Transient(t, "Y3CurveFitMean", T::Double,
                  [](const QVXGXModel& m) { return QVariant::fromValue(m.fits[3].mean); });
        Transient(t, "Y3CurveFitStdError", T::Double,
                  [](const QVXGXModel& m) { return QVariant::fromValue(m.fits[3].standardError); });
        Transient(t, "Y4CurveFitSlope", T::Double,
                  [](const QVXGXModel& m) { return QVariant::fromValue(m.fits[4].slope); });
        Transient(t, "Y4CurveFitIntercept", T::Double,
                  [](const QVXGXModel& m) { return QVariant::fromValue(m.fits[4].intercept); });
        Transient(t, "Y4CurveFitCorrelation", T::Double,
                  [](const QVXGXModel& m) { return QVariant::fromValue(m.fits[4].correlation); });
        Transient(t, "Y4CurveFitMean", T::Double,
                  [](const QVXGXModel& m) { return QVariant::fromValue(m.fits[4].mean); });
        Transient(t, "Y4CurveFitStdError", T::Double,
                  [](const QVXGXModel& m) { return QVariant::fromValue(m.fits[4].standardError); });
        Transient(t, "VariableNameList", T::String,
                  [](const QVXGXModel& m) { return QVariant::fromValue(m.VariableNameList()); });
        Transient(t, "VariableNumberList", T::String,
                  [](const QVXGXModel& m) { return QVariant::fromValue(m.VariableNumberList()); });
        Transient(t, "VariableMinimumList", T::String,
                  [](const QVXGXModel& m) { return QVariant::fromValue(m.VariableMinimumList()); });
        Transient(t, "VariableMaximumList", T::String,
                  [](const QVXGXModel& m) { return QVariant::fromValue(m.VariableMaximumList()); });
        Transient(t, "VariableStepList", T::String,
                  [](const QVXGXModel& m) { return QVariant::fromValue(m.VariableStepList()); });
        Transient(t, "VariableDecimalsList", T::String,
                  [](const QVXGXModel& m) { return QVariant::fromValue(m.VariableDecimalsList()); });
        Transient(t, "EnableZoom", T::Bool,
                  [](const QVXGXModel& m) { return QVariant::fromValue(m.enableZoom); });
        Transient(t, "Mode", T::Short, [](const QVXGXModel& m) { return QVariant::fromValue(m.mode); });
        return t;
    }();
    return table;
}

QVXGXCtrl::QVXGXCtrl(QWidget* parent) : QVXGraphControl(parent), m_renderer(m_model)
{
    InitializeProperties();
    m_model.enableZoom = true;
    m_model.mode = 6;
}

QVXGXCtrl::~QVXGXCtrl()
{
    DetachCalcObject();
}

void QVXGXCtrl::SetZoomDialog(ZoomDialog dialog)
{
    InstalledZoomDialog() = std::move(dialog);
}

namespace
{
QVXGXCtrl::CurveFitsDialog& InstalledCurveFitsDialog()
{
    static QVXGXCtrl::CurveFitsDialog dialog;
    return dialog;
}
} // namespace

void QVXGXCtrl::SetCurveFitsDialog(CurveFitsDialog dialog)
{
    InstalledCurveFitsDialog() = std::move(dialog);
}

bool QVXGXCtrl::RunOwnCommand(int command)
{
    if (command != CurveFitsCommand)
        return false;
    if (const CurveFitsDialog& dialog = InstalledCurveFitsDialog())
        dialog(*this);
    return true;
}

// --- Properties ---

void QVXGXCtrl::Changed(std::initializer_list<int> flagsToRaise)
{
    SetModifiedFlag();
    for (int flag : flagsToRaise)
        m_model.Raise(flag);
    Refresh();
}

void QVXGXCtrl::SetVariable(int axis, int32_t value)
{
    if (axis == GX_X && HoldsTimeAxis(m_model.mode))
        value = QVXGXVariableId::ElapsedMinutes;
    m_model.props.axes[size_t(axis)].variable = value;
    Changed({QVXGXModel::VariableFlag + axis});
}

void QVXGXCtrl::SetColor(int axis, QVXColorRef value)
{
    m_model.props.axes[size_t(axis)].color = value;
    Changed({QVXGXModel::ColourFlag + axis});
}

void QVXGXCtrl::SetManualMin(int axis, double value)
{
    m_model.props.axes[size_t(axis)].manualMin = value;
    Changed({QVXGXModel::RangeFlag + axis});
}

void QVXGXCtrl::SetManualMax(int axis, double value)
{
    m_model.props.axes[size_t(axis)].manualMax = value;
    Changed({QVXGXModel::RangeFlag + axis});
}

void QVXGXCtrl::SetDecimals(int axis, short value)
{
    QVXGXAxisProperties& properties = m_model.props.axes[size_t(axis)];
    properties.decimals = value;
    // The X range rounds to the decimals when it follows the exercise or recovery start.
    if (axis == GX_X && (properties.maxType == 2 || properties.minType == 1 || properties.minType == 2))
        m_model.RaiseAxis(QVXGXModel::RangeFlag, axis);
    Changed({QVXGXModel::DecimalsFlag + axis});
}

void QVXGXCtrl::SetTickDensity(int axis, short value)
{
    m_model.props.axes[size_t(axis)].tickDensity = value;
    Changed({QVXGXModel::TicksFlag + axis});
}

void QVXGXCtrl::SetShowPredMax(int axis, bool value)
{
    if (value)
    {
        // At most two predicted maxima keep the plot readable.
        int others = 0;
        for (int other = 0; other < GX_AXIS_COUNT; ++other)
            if (other != axis && m_model.props.axes[size_t(other)].showPredMax)
                ++others;
        if (others >= 2)
            return;
    }
    m_model.props.axes[size_t(axis)].showPredMax = value;
    Changed({QVXGXModel::PredMaxFlag + axis});
}

void QVXGXCtrl::SetPredRangeLowerBound(int axis, short value)
{
    m_model.props.axes[size_t(axis)].predRangeLowerBound = value;
    Changed({QVXGXModel::PredRangesFlag});
}

void QVXGXCtrl::SetPredRangeUpperBound(int axis, short value)
{
    m_model.props.axes[size_t(axis)].predRangeUpperBound = value;
    Changed({QVXGXModel::PredRangesFlag});
}

void QVXGXCtrl::SetMinType(int axis, short value)
{
    m_model.props.axes[size_t(axis)].minType = value;
    Changed({QVXGXModel::RangeFlag + axis});
}

void QVXGXCtrl::SetMaxType(int axis, short value)
{
    m_model.props.axes[size_t(axis)].maxType = value;
    Changed({QVXGXModel::RangeFlag + axis});
}

void QVXGXCtrl::SetCurveFit(int axis, short value)
{
    m_model.props.axes[size_t(axis)].curveFit = value;
    Changed({QVXGXModel::CurveFitFlag + axis});
}

void QVXGXCtrl::SetCurveFitShowStdError(int axis, bool value)
{
    m_model.props.axes[size_t(axis)].curveFitShowStdError = value;
    Changed({QVXGXModel::StdErrorFlag + axis});
}

void QVXGXCtrl::SetCurveFitWindow(int axis, short value)
{
    m_model.props.axes[size_t(axis)].curveFitWindow = value;
    SetCurveFit(axis, m_model.props.axes[size_t(axis)].curveFit);
}

void QVXGXCtrl::SetPointSymbol(int axis, int32_t value)
{
    m_model.props.axes[size_t(axis)].pointSymbol = value;
    Changed({QVXGXModel::PointSymbolFlag + axis});
}

void QVXGXCtrl::SetMarker(bool QVXGXProperties::*member, bool value)
{
    struct MarkerProperty
    {
        bool QVXGXProperties::*member;
        int marker;
    };
    static const MarkerProperty markers[] = {
        {&QVXGXProperties::XMarkAT, GX_MARK_AT},
        {&QVXGXProperties::XMarkRC, GX_MARK_RC},
        {&QVXGXProperties::XMarkRER1, GX_MARK_RER1},
        {&QVXGXProperties::XMarkExerciseStart, GX_MARK_EXERCISE_START},
        {&QVXGXProperties::XMarkRecoveryStart, GX_MARK_RECOVERY_START},
        {&QVXGXProperties::XMarkWorkStart, GX_MARK_WORK_START},
        {&QVXGXProperties::XMarkMaxWork, GX_MARK_MAX_WORK},
        {&QVXGXProperties::XMarkMaxVO2, GX_MARK_MAX_VO2},
    };
    m_model.props.*member = value;
    for (const MarkerProperty& entry : markers)
        if (entry.member == member)
            Changed({QVXGXModel::MarkerFlag + entry.marker});
}

void QVXGXCtrl::SetReference(bool QVXGXProperties::*member, bool value, int flag)
{
    m_model.props.*member = value;
    Changed({flag});
}

void QVXGXCtrl::SetConnectPoints(bool value)
{
    m_model.props.ConnectPoints = value;
    Changed({QVXGXModel::ConnectPointsFlag});
}

void QVXGXCtrl::SetPointSymbolFrequency(short value)
{
    m_model.props.PointSymbolFrequency = value;
    Changed({QVXGXModel::SymbolsFlag});
}

void QVXGXCtrl::SetMaintainAxisAspectRatio(bool value)
{
    // Takes effect at the next layout.
    m_model.props.MaintainAxisAspectRatio = value;
    Changed({});
}

void QVXGXCtrl::SetBackgroundColor(uint value)
{
    m_model.props.BackgroundColor = value;
    Changed({QVXGXModel::BackgroundFlag});
}

void QVXGXCtrl::SetFontSize(short value)
{
    m_model.props.FontSize = value;
    Changed({QVXGXModel::FontFlag});
}

void QVXGXCtrl::SetXMarkEvents(bool value)
{
    m_model.props.XMarkEvents = value;
    Changed({QVXGXModel::EventsFlag});
}

void QVXGXCtrl::AveragingChanged()
{
    SetModifiedFlag();
    if (m_model.server == nullptr)
        return;
    m_model.Raise(QVXGXModel::AveragingFlag);
    emit AverageChanged(m_model.props.AverageType, m_model.props.AverageX, m_model.props.AverageY);
    Refresh();
}

void QVXGXCtrl::SetAverageType(short value)
{
    m_model.props.AverageType = value;
    AveragingChanged();
}

void QVXGXCtrl::SetAverageX(short value)
{
    m_model.props.AverageX = value;
    AveragingChanged();
}

void QVXGXCtrl::SetAverageY(short value)
{
    m_model.props.AverageY = value;
    AveragingChanged();
}

void QVXGXCtrl::SetShowAveragingType(bool value)
{
    m_model.props.ShowAveragingType = value;
    Changed({QVXGXModel::VariableFlag + GX_X});
}

void QVXGXCtrl::SetOmitExcludedData(bool value)
{
    m_model.props.OmitExcludedData = value;
    SetModifiedFlag();
    OnVisitChange();
}

void QVXGXCtrl::SetMode(short value)
{
    m_model.mode = value;
    SetModifiedFlag();
    // Editing times needs the minutes axis.
    if (HoldsTimeAxis(value) && m_model.props.axes[GX_X].variable != QVXGXVariableId::ElapsedMinutes)
    {
        m_model.props.axes[GX_X].variable = QVXGXVariableId::ElapsedMinutes;
        m_model.RaiseAxis(QVXGXModel::VariableFlag, GX_X);
    }
}

void QVXGXCtrl::OnPropertiesLoaded()
{
    m_model.RaiseAll();
    Refresh();
}

// --- Calculation server ---

void QVXGXCtrl::FollowServerLink()
{
    // The server detaches its clients by name through the base; forget it here too.
    if (CalcObject() != nullptr || m_model.server == nullptr)
        return;
    m_model.server = nullptr;
    m_model.haveVisit = false;
    m_model.calcSlot = -1;
}

void QVXGXCtrl::AttachCalcObject(IQVXExCalc* server)
{
    FollowServerLink();
    if (server == nullptr || m_model.server != nullptr)
        return;
    m_model.server = server;
    QVXGXDataLoader loader(m_model);
    loader.LoadVariables();
    // The base puts the control on the notify list and loads a current visit.
    QVXGraphControl::AttachCalcObject(server);
}

void QVXGXCtrl::DetachCalcObject()
{
    FollowServerLink();
    if (m_model.server == nullptr)
        return;
    if (m_model.calcSlot >= 0)
        m_model.server->RemoveGXCalc(m_model.calcSlot);
    m_model.calcSlot = -1;
    QVXGraphControl::DetachCalcObject();
    m_model.server = nullptr;
    m_model.haveVisit = false;
}

void QVXGXCtrl::OnVisitChange()
{
    FollowServerLink();
    if (m_model.server == nullptr)
        return;
    QVXGXDataLoader loader(m_model);
    loader.EnsureSlot();
    loader.LoadVisit();
    SetDataLoaded(m_model.haveVisit);
    Refresh();
}

void QVXGXCtrl::AddNewBreath()
{
    FollowServerLink();
    if (m_model.server == nullptr || !m_model.haveVisit)
        return;
    QVXGXDataLoader loader(m_model);
    bool appended = false;
    bool wholeRedraw = loader.AddNewBreath(appended);
    if (appended && !wholeRedraw)
    {
        m_renderer.AppendNewestBreath();
        m_appendedOnly = true;
    }
    else
        m_forceRedraw = true;
    update();
}

void QVXGXCtrl::OnATChanged()
{
    FollowServerLink();
    QVXGXDataLoader(m_model).ReloadMarker(GX_MARK_AT);
    OnVisitChange();
}

void QVXGXCtrl::OnRCChanged()
{
    FollowServerLink();
    QVXGXDataLoader(m_model).ReloadMarker(GX_MARK_RC);
    OnVisitChange();
}

void QVXGXCtrl::RTMarkExerciseStart()
{
    FollowServerLink();
    QVXGXDataLoader(m_model).ReloadMarker(GX_MARK_EXERCISE_START);
    m_model.RaiseAxis(QVXGXModel::MarkerFlag, GX_MARK_EXERCISE_START);
    Refresh();
}

void QVXGXCtrl::RTMarkRecoveryStart()
{
    FollowServerLink();
    QVXGXDataLoader(m_model).ReloadMarker(GX_MARK_RECOVERY_START);
    m_model.RaiseAxis(QVXGXModel::MarkerFlag, GX_MARK_RECOVERY_START);
    Refresh();
}

bool QVXGXCtrl::InvokeByName(const std::string& name)
{
    if (name == "AddNewBreath")
        AddNewBreath();
    else if (name == "RTMarkExerciseStart")
        RTMarkExerciseStart();
    else if (name == "RTMarkRecoveryStart")
        RTMarkRecoveryStart();
    else
        return false;
    return true;
}

QList<QVXMenuItem> QVXGXCtrl::OwnMenu() const
{
    return {{QVX_CMD_PROPERTIES, QStringLiteral("&Properties ...")},
            {QVX_CMD_SEPARATOR, QString()},
            {CurveFitsCommand, QStringLiteral("&Curve Fits ...")},
            {QVX_CMD_SEPARATOR, QString()},
            {QVX_CMD_COPY_IMAGE, QStringLiteral("Copy")}};
}

// --- Drawing ---

bool QVXGXCtrl::UpdatePlot()
{
    FollowServerLink();
    if (m_model.server == nullptr)
    {
        if (IQVXExCalc* running = QVXGXServerRegistry::Lookup())
            AttachCalcObject(running);
    }
    if (m_model.server == nullptr)
    {
        m_renderer.SetMessage(QStringLiteral("No calculation object attached."));
        return false;
    }
    if (!m_model.haveVisit)
    {
        m_renderer.SetMessage(QStringLiteral("No patient open or visit selected in Kelvra."));
        return false;
    }
    m_renderer.SetMessage(QString());
    QVXGXDataLoader loader(m_model);
    QVXGXDrawingPass(m_model, loader).Run();
    return true;
}

void QVXGXCtrl::paintEvent(QPaintEvent*)
{
    // Modes outside 0..8 keep the control blank.
    if (m_model.mode < 0 || m_model.mode > 8)
        return;
    const bool appendedOnly =
        m_appendedOnly && !m_forceRedraw && !m_model.flags.any() && m_renderer.Picture().size() == size();
    m_appendedOnly = false;
    m_forceRedraw = false;
    if (!appendedOnly)
    {
        UpdatePlot();
        m_renderer.DrawPicture(size(), logicalDpiX());
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_renderer.Picture());
}

void QVXGXCtrl::DrawToDC(QPainter& painter, const QRectF& bounds)
{
    m_renderer.Draw(painter, bounds, ScreenTarget());
}

bool QVXGXCtrl::DrawToFile(const QString& fileName)
{
    if (QFile::exists(fileName) && !QFile::remove(fileName))
        return false;
    QVXGraphImage image = MakeImage(size().isEmpty() ? QSize(640, 480) : size());
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(image.svg) == image.svg.size();
}

// --- Zoom ---

QByteArray QVXGXCtrl::SaveZoomStream()
{
    QByteArray image;
    ExchangeProperties(image, true);
    QByteArray stream(ZoomStreamSize, '\0');
    std::copy(image.cbegin(), image.cend(), stream.begin());
    return stream;
}

bool QVXGXCtrl::LoadZoomStream(const QByteArray& stream)
{
    if (stream.size() != ZoomStreamSize)
        return false;
    // The property image leads; the rest of the stream stays empty.
    for (qsizetype i = QVXPropertyImage::Size; i < stream.size(); ++i)
        if (stream[i] != '\0')
            return false;
    QByteArray image = stream.left(QVXPropertyImage::Size);
    // A refused image leaves every property as it was.
    if (QVXPropertyImage::Load(Table(), m_model, image) != QVXPropertyImage::Result::Done)
        return false;
    OnPropertiesLoaded();
    return true;
}

void QVXGXCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!m_model.enableZoom)
    {
        emit DblClick();
        QVXGraphControl::mouseDoubleClickEvent(event);
        return;
    }
    const ZoomDialog& dialog = InstalledZoomDialog();
    if (!dialog)
        return;
    QByteArray stream = SaveZoomStream();
    QRect place = geometry();
    if (dialog(stream, m_model.server, this) && LoadZoomStream(stream))
    {
        setGeometry(place);
        Refresh();
    }
}

// --- Mouse ---

namespace
{
// How close a press must come to what it moves.
constexpr double markerTolerance = 0.01;
constexpr int exclusionToleranceSeconds = 2;
constexpr double fitPickPixels = 10.0;
constexpr double breathPickPixels = 4.0;
// Data windows shorter than this are dropped on release.
constexpr int shortestWindowSeconds = 3;
} // namespace

QVXGXTest* QVXGXCtrl::EditableTest() const
{
    if (m_model.server == nullptr || CalcObject() == nullptr)
        return nullptr;
    QVXVisit* visit = nullptr;
    if (FAILED(m_model.server->GetCurrentVisit(&visit)) || visit == nullptr)
        return nullptr;
    return &visit->GetGXTest();
}

void QVXGXCtrl::StoreExclusions()
{
    QVXGXTest* test = EditableTest();
    if (test == nullptr)
        return;
    std::vector<QVXGXTest::TimeWindow> exclusions;
    for (const QVXGXTimeWindow& exclusion : m_model.exclusions)
        exclusions.push_back({exclusion.start, exclusion.end});
    test->SetExclusions(exclusions);
    test->SetModified(true);
}

void QVXGXCtrl::StoreDataWindows()
{
    QVXGXTest* test = EditableTest();
    if (test == nullptr)
        return;
    std::vector<QVXGXTest::TimeWindow> windows;
    for (const QVXGXTimeWindow& window : m_model.dataWindows)
        windows.push_back({window.start, window.end});
    test->SetDataWindows(windows);
    test->SetModified(true);
}

QPointF QVXGXCtrl::PlotPoint(const QPointF& widgetPoint) const
{
    return m_renderer.ToPlot(widgetPoint);
}

int QVXGXCtrl::BreathNear(const QPointF& widgetPoint) const
{
    const QVXGXModel& m = m_model;
    double best = breathPickPixels;
    int breath = -1;
    for (int axis = GX_Y1; axis <= GX_Y4; ++axis)
    {
        for (int index : {QVXGXModel::S_DATA + axis - 1, QVXGXModel::S_SYMBOLS + axis - 1})
        {
            const QVXGXSeries& series = m.series[size_t(index)];
            if (!series.shown)
                continue;
            const int last = std::min(series.last, int(series.points.size()) - 1);
            for (int i = std::max(series.first, 0); i <= last; ++i)
            {
                const QPointF& point = series.points[size_t(i)];
                if (point.x() == QVX_GX_HOLE || point.y() == QVX_GX_HOLE)
                    continue;
                const double distance = QLineF(m_renderer.FromPlot(point), widgetPoint).length();
                if (distance < best)
                {
                    best = distance;
                    breath = index == QVXGXModel::S_DATA + axis - 1
                                 ? i
                                 : m.firstDrawnBreath + i * std::max<int>(m.props.PointSymbolFrequency, 1);
                }
            }
        }
    }
    return breath;
}

void QVXGXCtrl::MoveMarkerLine(int marker, double x)
{
    static const int lines[GX_MARK_COUNT] = {
        QVXGXModel::S_WORK_START,
        QVXGXModel::S_RER1,
        QVXGXModel::S_MAX_VO2,
        QVXGXModel::S_MAX_WORK,
        QVXGXModel::S_EXERCISE_START,
        QVXGXModel::S_RECOVERY_START,
        QVXGXModel::S_AT,
        QVXGXModel::S_RC,
    };
    m_model.series[size_t(lines[marker])].points = {{x, 0}, {x, 1}};
    m_model.markerLabels[size_t(marker)].position.setX(x);
    m_model.markerPosition[size_t(marker)] = x;
}

void QVXGXCtrl::RedrawExclusions()
{
    QVXGXDataLoader loader(m_model);
    QVXGXDrawingPass(m_model, loader).PlaceExclusionsAndRanges();
    m_forceRedraw = true;
    update();
}

void QVXGXCtrl::RecomputeWindows()
{
    QVXGXDataLoader loader(m_model);
    QVXGXDrawingPass(m_model, loader).PlaceWindows();
    m_forceRedraw = true;
    update();
}

bool QVXGXCtrl::AnyCurveFit() const
{
    for (int axis = GX_Y1; axis <= GX_Y4; ++axis)
        if (m_model.props.axes[size_t(axis)].curveFit != 0)
            return true;
    return false;
}

void QVXGXCtrl::PressAt(const QPointF& widgetPoint)
{
    QVXGXModel& m = m_model;
    const short mode = m.mode;
    if (mode == 0 || mode == 8)
    {
        if (m_breathUnderMouse >= 0)
            emit PickPoint(m_breathUnderMouse);
        return;
    }
    const QPointF plot = PlotPoint(widgetPoint);
    const double x = plot.x();
    auto near = [x](double position)
    { return position != QVX_GX_HOLE && std::abs(x - position) <= markerTolerance; };
    switch (mode)
    {
    case 1:
        if (near(m.markerPosition[GX_MARK_AT]))
            m_drag = DragAT;
        else
        {
            for (int axis = GX_Y1; axis <= GX_Y4 && m_drag == DragNone; ++axis)
            {
                const QVXGXSeries& fit = m.series[size_t(QVXGXModel::S_FIT + axis - 1)];
                if (!fit.shown || m.props.axes[size_t(axis)].curveFit != 6)
                    continue;
                for (const QPointF& point : fit.points)
                    if (point.x() != QVX_GX_HOLE && point.y() != QVX_GX_HOLE &&
                        QLineF(m_renderer.FromPlot(point), widgetPoint).length() < fitPickPixels)
                    {
                        m_drag = DragFit;
                        m_dragIndex = axis;
                        m_lastFitX = x;
                        break;
                    }
            }
        }
        break;
    case 2:
        if (near(m.markerPosition[GX_MARK_RC]))
            m_drag = DragRC;
        break;
    case 3:
        if (near(m.markerPosition[GX_MARK_EXERCISE_START]))
            m_drag = DragExerciseStart;
        else if (near(m.markerPosition[GX_MARK_RECOVERY_START]))
            m_drag = DragRecoveryStart;
        break;
    case 4:
    {
        const int32_t seconds = m.SecondsAt(x);
        for (size_t i = 0; i < m.exclusions.size(); ++i)
        {
            if (std::abs(m.exclusions[i].start - seconds) <= exclusionToleranceSeconds)
                m_edge = EdgeStart;
            else if (std::abs(m.exclusions[i].end - seconds) <= exclusionToleranceSeconds)
                m_edge = EdgeEnd;
            else
                continue;
            m_drag = DragExclusion;
            m_dragIndex = int(i);
            break;
        }
        if (m_drag != DragNone)
            break;
        for (const QVXGXTimeWindow& exclusion : m.exclusions)
            if (exclusion.start <= seconds && seconds <= exclusion.end)
                return;
        auto later = std::find_if(m.exclusions.begin(), m.exclusions.end(),
                                  [seconds](const QVXGXTimeWindow& e) { return e.start > seconds; });
        const int index = int(later - m.exclusions.begin());
        m.exclusions.insert(later, QVXGXTimeWindow{seconds, seconds});
        StoreExclusions();
        RedrawExclusions();
        emit ExclusionAdded(short(index), seconds, seconds);
        m_drag = DragExclusion;
        m_dragIndex = index;
        m_edge = EdgeUndecided;
        m_anchor = x;
        break;
    }
    case 5:
    {
        for (size_t i = 0; i < m.windowPositions.size(); ++i)
        {
            if (near(m.windowPositions[i].first))
                m_edge = EdgeStart;
            else if (near(m.windowPositions[i].second))
                m_edge = EdgeEnd;
            else
                continue;
            m_drag = DragWindow;
            m_dragIndex = int(i);
            break;
        }
        if (m_drag != DragNone || int(m.dataWindows.size()) >= MaxDataWindows)
            break;
        for (const auto& [start, end] : m.windowPositions)
            if (start <= x && x <= end)
                return;
        const int32_t seconds = m.SecondsAt(x);
        int index = 0;
        while (index < int(m.windowPositions.size()) && m.windowPositions[size_t(index)].first <= x)
            ++index;
        m.dataWindows.insert(m.dataWindows.begin() + index, QVXGXTimeWindow{seconds, seconds});
        StoreDataWindows();
        RecomputeWindows();
        emit WindowAdded(short(index), seconds, seconds);
        m_drag = DragWindow;
        m_dragIndex = index;
        m_edge = EdgeUndecided;
        m_anchor = x;
        break;
    }
    default:
        break;
    }
    if (m_drag != DragNone)
        setCursor(Qt::SizeHorCursor);
}

void QVXGXCtrl::MoveTo(const QPointF& widgetPoint)
{
    QVXGXModel& m = m_model;
    const short mode = m.mode;
    if (mode == 0 || mode == 8)
    {
        m_breathUnderMouse = BreathNear(widgetPoint);
        setCursor(m_breathUnderMouse >= 0 ? Qt::CrossCursor : Qt::ArrowCursor);
        return;
    }
    const double x = PlotPoint(widgetPoint).x();
    const double exercise = m.markerPosition[GX_MARK_EXERCISE_START];
    const double recovery = m.markerPosition[GX_MARK_RECOVERY_START];
    switch (m_drag)
    {
    case DragAT:
    case DragRC:
        if (exercise < x && x < recovery)
            MoveMarkerLine(m_drag == DragAT ? GX_MARK_AT : GX_MARK_RC, x);
        break;
    case DragFit:
        if (0 <= x && x <= 1)
        {
            for (QPointF& point : m.series[size_t(QVXGXModel::S_FIT + m_dragIndex - 1)].points)
                if (point.x() != QVX_GX_HOLE)
                    point.rx() += x - m_lastFitX;
            m_lastFitX = x;
        }
        break;
    case DragExerciseStart:
        if (0 < x && x < recovery)
            MoveMarkerLine(GX_MARK_EXERCISE_START, x);
        break;
    case DragRecoveryStart:
        if (exercise < x && x < m.lastBreathPosition)
            MoveMarkerLine(GX_MARK_RECOVERY_START, x);
        break;
    case DragExclusion:
    {
        if (m_edge == EdgeUndecided)
            m_edge = x > m_anchor ? EdgeEnd : EdgeStart;
        if (!(0 < x && x < 1))
            break;
        const int32_t seconds = m.SecondsAt(x);
        QVXGXTimeWindow& exclusion = m.exclusions[size_t(m_dragIndex)];
        const bool hasPrevious = m_dragIndex > 0;
        const bool hasNext = m_dragIndex + 1 < int(m.exclusions.size());
        if (m_edge == EdgeStart && seconds < exclusion.end &&
            (!hasPrevious || seconds > m.exclusions[size_t(m_dragIndex - 1)].end))
            exclusion.start = seconds;
        else if (m_edge == EdgeEnd && seconds > exclusion.start &&
                 (!hasNext || seconds < m.exclusions[size_t(m_dragIndex + 1)].start))
            exclusion.end = seconds;
        RedrawExclusions();
        break;
    }
    case DragWindow:
    {
        if (m_edge == EdgeUndecided)
            m_edge = x > m_anchor ? EdgeEnd : EdgeStart;
        const auto& positions = m.windowPositions;
        const size_t i = size_t(m_dragIndex);
        const double previousEnd = i == 0 ? 0.0 : positions[i - 1].second;
        const double nextStart = i + 1 < positions.size() ? positions[i + 1].first : 1.0;
        if (m_edge == EdgeStart && x > previousEnd && x < positions[i].second)
            m.dataWindows[i].start = m.SecondsAt(x);
        else if (m_edge == EdgeEnd && x > positions[i].first && x < nextStart)
            m.dataWindows[i].end = m.SecondsAt(x);
        RecomputeWindows();
        break;
    }
    case DragNone:
    {
        auto near = [x](double position)
        { return position != QVX_GX_HOLE && std::abs(x - position) <= markerTolerance; };
        bool edge = (mode == 1 && near(m.markerPosition[GX_MARK_AT])) ||
                    (mode == 2 && near(m.markerPosition[GX_MARK_RC])) ||
                    (mode == 3 && (near(exercise) || near(recovery)));
        if (mode == 4)
        {
            const int32_t seconds = m.SecondsAt(x);
            for (const QVXGXTimeWindow& exclusion : m.exclusions)
                edge |= std::abs(exclusion.start - seconds) <= exclusionToleranceSeconds ||
                        std::abs(exclusion.end - seconds) <= exclusionToleranceSeconds;
        }
        if (mode == 5)
            for (const auto& [start, end] : m.windowPositions)
                edge |= near(start) || near(end);
        setCursor(edge ? Qt::SizeHorCursor : Qt::ArrowCursor);
        return;
    }
    }
    m_forceRedraw = true;
    update();
}

void QVXGXCtrl::ReleaseAt(const QPointF& widgetPoint)
{
    QVXGXModel& m = m_model;
    const Drag drag = m_drag;
    m_drag = DragNone;
    setCursor(Qt::ArrowCursor);
    double x = PlotPoint(widgetPoint).x();
    const double exercise = m.markerPosition[GX_MARK_EXERCISE_START];
    const double recovery = m.markerPosition[GX_MARK_RECOVERY_START];
    switch (drag)
    {
    case DragAT:
    case DragRC:
    {
        x = std::clamp(x, std::min(exercise, recovery), std::max(exercise, recovery));
        const int marker = drag == DragAT ? GX_MARK_AT : GX_MARK_RC;
        MoveMarkerLine(marker, x);
        const int breath = NearestBreath(x);
        double seconds = 0;
        if (breath >= 0 && m.server != nullptr)
            m.server->GetGXBxBData(m.calcSlot, QVXGXVariableId::TimeOfDay, breath, &seconds);
        const int time = static_cast<int>(seconds);
        if (QVXGXTest* test = EditableTest(); test != nullptr && breath >= 0)
        {
            if (drag == DragAT)
                test->SetATElapsedTime(time);
            else
                test->SetRCElapsedTime(time);
            test->SetModified(true);
        }
        if (drag == DragAT)
            emit ATChanged(time);
        else
            emit RCChanged(time);
        OnVisitChange();
        break;
    }
    case DragFit:
        break;
    case DragExerciseStart:
    case DragRecoveryStart:
    {
        const double start = std::clamp(exercise, 0.0, std::max(recovery, 0.0));
        const double end = std::clamp(recovery, start, std::max(start, m.lastBreathPosition));
        MoveMarkerLine(GX_MARK_EXERCISE_START, start);
        MoveMarkerLine(GX_MARK_RECOVERY_START, end);
        const int32_t startSeconds = m.SecondsAt(start);
        const int32_t endSeconds = m.SecondsAt(end);
        if (QVXGXTest* test = EditableTest())
        {
            test->SetStartExerciseTime(startSeconds);
            test->SetStartRecoveryTime(endSeconds);
            test->SetModified(true);
        }
        emit ExerciseWindowChanged(startSeconds, endSeconds);
        OnVisitChange();
        break;
    }
    case DragWindow:
    {
        const size_t i = size_t(m_dragIndex);
        const auto positions = m.windowPositions;
        const double previousEnd = i == 0 ? 0.0 : positions[i - 1].second;
        const double nextStart = i + 1 < positions.size() ? positions[i + 1].first : 1.0;
        QVXGXTimeWindow& window = m.dataWindows[i];
        if (m_edge == EdgeStart)
            window.start =
                m.SecondsAt(std::clamp(x, previousEnd, std::max(previousEnd, positions[i].second)));
        else if (m_edge == EdgeEnd)
            window.end =
                m.SecondsAt(std::clamp(x, positions[i].first, std::max(positions[i].first, nextStart)));
        if (window.end - window.start < shortestWindowSeconds)
        {
            m.dataWindows.erase(m.dataWindows.begin() + std::ptrdiff_t(i));
            StoreDataWindows();
            RecomputeWindows();
            emit WindowDeleted(short(i));
        }
        else
        {
            StoreDataWindows();
            RecomputeWindows();
            emit WindowChanged(short(i), window.start, window.end);
        }
        bool repaint = false;
        for (int axis = GX_Y1; axis <= GX_Y4; ++axis)
            if (m.props.axes[size_t(axis)].curveFitWindow >= 6)
            {
                m.RaiseAxis(QVXGXModel::CurveFitFlag, axis);
                repaint = true;
            }
        if (repaint)
            Refresh();
        break;
    }
    case DragExclusion:
    {
        const int32_t seconds = m.SecondsAt(std::clamp(x, 0.0, 1.0));
        const size_t i = size_t(m_dragIndex);
        auto& exclusions = m.exclusions;
        const bool hasPrevious = i > 0;
        const bool hasNext = i + 1 < exclusions.size();
        if (m_edge == EdgeStart && hasPrevious && seconds <= exclusions[i - 1].end)
        {
            exclusions[i].start = exclusions[i - 1].start;
            emit ExclusionChanged(short(i), exclusions[i].start, exclusions[i].end);
            exclusions.erase(exclusions.begin() + std::ptrdiff_t(i - 1));
            StoreExclusions();
            RedrawExclusions();
            emit ExclusionDeleted(short(i - 1));
        }
        else if (m_edge == EdgeEnd && hasNext && seconds >= exclusions[i + 1].start)
        {
            exclusions[i].end = exclusions[i + 1].end;
            emit ExclusionChanged(short(i), exclusions[i].start, exclusions[i].end);
            exclusions.erase(exclusions.begin() + std::ptrdiff_t(i + 1));
            StoreExclusions();
            RedrawExclusions();
            emit ExclusionDeleted(short(i + 1));
        }
        else if ((m_edge == EdgeStart && seconds >= exclusions[i].end) ||
                 (m_edge == EdgeEnd && seconds <= exclusions[i].start))
        {
            exclusions.erase(exclusions.begin() + std::ptrdiff_t(i));
            StoreExclusions();
            RedrawExclusions();
            emit ExclusionDeleted(short(i));
        }
        else
        {
            if (m_edge == EdgeStart)
                exclusions[i].start = seconds;
            else if (m_edge == EdgeEnd)
                exclusions[i].end = seconds;
            StoreExclusions();
            RedrawExclusions();
            emit ExclusionChanged(short(i), exclusions[i].start, exclusions[i].end);
        }
        if (m.props.OmitExcludedData)
            OnVisitChange();
        break;
    }
    case DragNone:
        break;
    }
    m_forceRedraw = true;
    update();
}

int QVXGXCtrl::NearestBreath(double x) const
{
    const QVXGXModel& m = m_model;
    int axis = GX_Y1;
    while (axis <= GX_Y4 && !m.HasVariable(axis))
        ++axis;
    if (axis > GX_Y4)
        return -1;
    const QVXGXSeries& data = m.series[size_t(QVXGXModel::S_DATA + axis - 1)];
    int best = -1;
    double distance = 0;
    const int last = std::min(data.last, int(data.points.size()) - 1);
    for (int i = std::max(data.first, 0); i <= last; ++i)
    {
        const double position = data.points[size_t(i)].x();
        if (position == QVX_GX_HOLE)
            continue;
        if (best < 0 || std::abs(position - x) < distance)
        {
            best = i;
            distance = std::abs(position - x);
        }
    }
    return best;
}

void QVXGXCtrl::mousePressEvent(QMouseEvent* event)
{
    const short mode = m_model.mode;
    if (event->button() == Qt::LeftButton && mode >= 0 && mode <= 8 && mode != 6 && mode != 7 &&
        m_model.AnyYVariable())
    {
        PressAt(event->position());
        if (mode == 0 || mode == 8)
            return;
    }
    QVXGraphControl::mousePressEvent(event);
}

void QVXGXCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const short mode = m_model.mode;
    if (mode >= 0 && mode <= 8 && mode != 6 && mode != 7)
    {
        MoveTo(event->position());
        if (mode == 0 || mode == 8)
            return;
    }
    QVXGraphControl::mouseMoveEvent(event);
}

void QVXGXCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_drag != DragNone)
        ReleaseAt(event->position());
    QVXGraphControl::mouseReleaseEvent(event);
}
