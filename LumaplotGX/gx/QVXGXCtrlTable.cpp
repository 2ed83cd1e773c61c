/*
 * Builds the one table that ties each property name to a type, a default and small functions that
 * read or store it in a QVXGXModel. Persist adds entries that are kept, with a store function;
 * Transient adds entries that can only be read. Table builds the whole list on its first call and
 * hands out the same constant object from then on. The store functions write straight into the
 * model, past the control's setters, so they raise no flags and check no limits. After a load,
 * OnPropertiesLoaded in the control raises the flags instead.
 */
#include "QVXGXCtrl.h"

#include "QVXGraphFactory.h"

// The control's properties by name: what a stored control keeps and what
// the pages read.
namespace
{
using T = QVXPropertyType;

// Adds a kept property and returns the entry, so that a caller can set sinceVersion on it in the
// same statement. The read and store parameters are plain function pointers, so the lambdas passed
// in may capture nothing. That is why each axis below has its own entry with a literal index: a
// loop could not hand its counter to the lambda by capture.
QVXPropertyInfo& Persist(QVXPropertyTable& table, const char* name, QVXPropertyType type,
                         QVariant defaultValue, QVariant (*read)(const QVXGXModel&),
                         void (*store)(QVXGXModel&, const QVariant&))
{
    QVXPropertyInfo info;
    // The name is read as Latin-1, so it should stay within that character set. It identifies the
    // property, and changing one means that values kept under the old name no longer match it.
    info.name = QString::fromLatin1(name);
    info.type = type;
    info.defaultValue = std::move(defaultValue);
    // The table works on the base model, while the functions here need the GX model. The cast is
    // not checked at run time, so this table may only be used with a QVXGXModel. The function
    // pointer is captured by value and stays usable after Persist returns.
    info.read = [read](const QVXGraphModel& model) { return read(static_cast<const QVXGXModel&>(model)); };
    // The same unchecked cast as for reading, on a model that may be changed. The variant is
    // passed on as it came; converting it to the member's type is left to each entry's own lambda.
    info.store = [store](QVXGraphModel& model, const QVariant& value)
    { store(static_cast<QVXGXModel&>(model), value); };
    // The entry is moved into the table, so info must not be used after this. The returned
    // reference is to the entry inside the table, not to the local, which is what makes a later
    // assignment to sinceVersion take effect.
    return table.Append(std::move(info));
}

// A property the pages read but nothing keeps: lists and fit results.
void Transient(QVXPropertyTable& table, const char* name, QVXPropertyType type,
               QVariant (*read)(const QVXGXModel&))
{
    // Neither a default nor a store function is given, so there is nothing to reset the property
    // to and no way to write it through the table. Such a value changes only when the model itself
    // changes.
    QVXPropertyInfo info;
    info.name = QString::fromLatin1(name);
    info.type = type;
    // This is what sets these entries apart from those made by Persist, which leaves the field at
    // its initial value.
    info.persisted = false;
    info.read = [read](const QVXGraphModel& model) { return read(static_cast<const QVXGXModel&>(model)); };
    table.Append(std::move(info));
}
} // namespace

// Gives the shared property table of the control. The caller receives a reference to a static
// object, so it may be kept, but not changed. In the entries, index 0 of axes is X and 1 to 4 are
// Y1 to Y4. Nothing checks that the axis in a name agrees with the index in its two lambdas, so
// when an entry is copied for another axis, the name and both indexes must be changed together.
const QVXPropertyTable& QVXGXCtrl::Table()
{
    // The lambda is called on the spot, and its result initialises the static once, on the first
    // call. The language makes that step safe when several threads arrive together, and later
    // calls skip it. The lambda is needed because the table is const once built, while the entries
    // must be appended to something that can still change.
    static const QVXPropertyTable table = []
    {
        // The table carries its own name and the control's current version. Some entries further
        // down are marked with a version of their own through sinceVersion, made from a major and
        // a minor number.
        QVXPropertyTable t(QStringLiteral("GX"), Version);
        // The one kept property that lives directly in the model; the other kept ones sit in its
        // props member. It starts as true, so a control with no stored value is enabled.
        Persist(
            t, "Enabled", T::Bool, true, [](const QVXGXModel& m) { return QVariant::fromValue(m.enabled); },
            [](QVXGXModel& m, const QVariant& value) { m.enabled = value.toBool(); });
        // The variable numbers are 32-bit, hence toInt without a cast. A variant that cannot be
        // converted gives 0, which for the Y axes is also the default. At run time the same member
        // is set by SetVariable, which raises VariableFlag plus the axis number, so plus 1 for Y1.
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
        // X is the one axis whose variable does not start at 0. The store function takes whatever
        // number it is given; the rule that modes 3, 4 and 5 need a time on X is applied by
        // SetVariable and SetMode, not here.
        Persist(
            t, "XVariable", T::Long, 3021,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[0].variable); },
            [](QVXGXModel& m, const QVariant& value) { m.props.axes[0].variable = value.toInt(); });
        // Colours are unsigned, so they are read back through toULongLong and then narrowed. An
        // unsigned value above 2147483647 would not fit the int that toInt returns. The default is
        // written 0u for the same reason, to keep the variant unsigned. The colour entries begin
        // with Y4, not Y1, so go by the name and index, not by the position.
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
        // X has a colour of its own like the Y axes, in slot 0. A change at run time goes through
        // SetColor and raises ColourFlag for that axis alone.
        Persist(
            t, "XColor", T::Colour, 0u,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[0].color); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[0].color = static_cast<QVXColorRef>(value.toULongLong()); });
        // The lower end of a range set by hand. It is kept whatever minType says, so the number
        // survives while another type is in use. A variant that cannot be converted to a number is
        // stored as 0.0.
        Persist(
            t, "XManualMin", T::Double, 0.0,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[0].manualMin); },
            [](QVXGXModel& m, const QVariant& value) { m.props.axes[0].manualMin = value.toDouble(); });
        // X starts with a range of 0 to 100, unlike the Y axes, whose two ends both start at 0.
        // The two ends are separate entries, and neither store function compares its value with
        // the other end, so the order in which they are loaded does not matter.
        Persist(
            t, "XManualMax", T::Double, 100.0,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[0].manualMax); },
            [](QVXGXModel& m, const QVariant& value) { m.props.axes[0].manualMax = value.toDouble(); });
        // For the Y axes the lower and upper ends alternate, axis by axis. SetManualMin and
        // SetManualMax raise the same RangeFlag for an axis, since either end changes the whole
        // range.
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
        // QVariant has no conversion to short, so the short properties go through toInt and a
        // cast. The cast keeps 16 bits: 2 stays 2, but a number outside -32768 to 32767 does not
        // survive. The default is written short(0) to match the member's type.
        Persist(
            t, "XDecimals", T::Short, short(0),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[0].decimals); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.axes[0].decimals = static_cast<short>(value.toInt()); });
        // The decimals of a Y axis stand alone. Those of X can also affect its range, which is why
        // SetDecimals may raise the range flag for X but not for Y1 to Y4.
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
        // Loaded without any range check; the number reaches the model as it was kept. At run time
        // SetTickDensity raises TicksFlag for the axis, apart from the flags for range and
        // decimals.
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
        // Applies to the whole graph, not to one axis, so it sits directly in props and has one
        // flag without an axis number.
        Persist(
            t, "ConnectPoints", T::Bool, false,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.ConnectPoints); },
            [](QVXGXModel& m, const QVariant& value) { m.props.ConnectPoints = value.toBool(); });
        // Off by default on each axis. SetShowPredMax counts the axes that show a maximum before
        // it turns on another, and the values loaded here are part of that count. With Y1 and Y2
        // loaded as true, a later request for Y3 is turned down until one of them is switched off.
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
        // Both bounds start at 100, so by default the lower and the upper one coincide. They are
        // stored one at a time and are not compared, so for a moment during loading the lower
        // bound may be above the upper one: storing 120 as the lower bound while the upper is
        // still 100 is accepted.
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
        // The bounds of all axes share PredRangesFlag at run time, so changing a bound of Y3 marks
        // the ranges of the other axes as well.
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
        // The marker switches are members of props, not of an axis. SetMarker finds the marker
        // number from the member pointer, so a marker added to this table also needs a row in its
        // list there, or a change at run time will raise no flag.
        Persist(
            t, "XMarkAT", T::Bool, false,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.XMarkAT); },
            [](QVXGXModel& m, const QVariant& value) { m.props.XMarkAT = value.toBool(); });
        // Starts at 1, not 0. A variant that cannot be converted is stored as 0 all the same,
        // because the store function does not fall back on the default.
        Persist(
            t, "PointSymbolFrequency", T::Short, short(1),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.PointSymbolFrequency); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.PointSymbolFrequency = static_cast<short>(value.toInt()); });
        // For the switches, toBool accepts more than a bool: a number is true unless it is 0, and
        // a text is false when it is empty, "0" or "false" in any case, and true otherwise.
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
        // Each marker has its own flag, MarkerFlag plus the marker number, so turning this one on
        // leaves the other markers as they are.
        Persist(
            t, "XMarkWorkStart", T::Bool, false,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.XMarkWorkStart); },
            [](QVXGXModel& m, const QVariant& value) { m.props.XMarkWorkStart = value.toBool(); });
        // X counts towards the limit of two maxima in SetShowPredMax just as the Y axes do. Its
        // entry is kept apart from theirs in the table, but it uses the same member of axes, in
        // slot 0.
        Persist(
            t, "XShowPredMax", T::Bool, false,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.axes[0].showPredMax); },
            [](QVXGXModel& m, const QVariant& value) { m.props.axes[0].showPredMax = value.toBool(); });
        // The same pair of bounds as on the Y axes, with the same default of 100 for both.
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
        // Like the other markers this one is off until asked for, so a control without stored
        // values shows no markers at all.
        Persist(
            t, "XMarkMaxWork", T::Bool, false,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.XMarkMaxWork); },
            [](QVXGXModel& m, const QVariant& value) { m.props.XMarkMaxWork = value.toBool(); });
        Persist(
            t, "XMarkMaxVO2", T::Bool, false,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.XMarkMaxVO2); },
            [](QVXGXModel& m, const QVariant& value) { m.props.XMarkMaxVO2 = value.toBool(); });
        // X starts with minType 0 and maxType 1, the Y axes with the two numbers the other way
        // round. Keep this in mind when copying an entry between X and Y. The types of X also
        // decide what SetDecimals does: with minType 1 or 2, or maxType 2, a change of decimals
        // raises the range flag too, and with these defaults it does not.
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
        // SetMaintainAxisAspectRatio raises no flag of its own for this value, since it is taken
        // up at the next layout.
        Persist(
            t, "MaintainAxisAspectRatio", T::Bool, false,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.MaintainAxisAspectRatio); },
            [](QVXGXModel& m, const QVariant& value) { m.props.MaintainAxisAspectRatio = value.toBool(); });
        // Only the Y axes have curve fit entries, so slot 0 of axes is not reached by name for
        // this member. The switch has a flag apart from the one for the fit, so showing or hiding
        // the error does not mark the fit itself as changed.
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
        // The default is 1 for the lower end and 0 for the upper end on each Y axis. Manual
        // numbers and types are independent entries: storing a type leaves manualMin and manualMax
        // as they were.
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
        // Y3 and Y4 follow the same pattern. SetMinType and SetMaxType raise the RangeFlag of the
        // axis, the same one that the manual ends use.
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
        // This switch and the two after it are plain members of props. SetReference can set any
        // such bool at run time, but it does not look the flag up as SetMarker does: its caller
        // has to pass the right one.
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
        // Unlike the axis colours, which start at 0, the background starts with all 24 lower bits
        // set, which is white whichever way round red and blue are ordered. The two defaults
        // therefore contrast. The trailing u keeps the variant unsigned, as for the other colours.
        Persist(
            t, "BackgroundColor", T::Colour, 0xFFFFFFu,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.BackgroundColor); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.BackgroundColor = static_cast<QVXColorRef>(value.toULongLong()); });
        // One size for the whole graph. The store function sets no lower limit, and a value that
        // cannot be converted ends up as 0, not as the default of 10.
        Persist(
            t, "FontSize", T::Short, short(10),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.FontSize); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.FontSize = static_cast<short>(value.toInt()); });
        // Not one of the markers in SetMarker's list, although the name looks alike: it has its
        // own setter, SetXMarkEvents, and its own EventsFlag.
        Persist(
            t, "XMarkEvents", T::Bool, false,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.XMarkEvents); },
            [](QVXGXModel& m, const QVariant& value) { m.props.XMarkEvents = value.toBool(); });
        // The three averaging values belong together. Loading stores them one by one without a
        // signal, while each of their setters calls AveragingChanged, which emits AverageChanged
        // with all three, even when only one is new.
        Persist(
            t, "AverageType", T::Short, short(0),
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.AverageType); },
            [](QVXGXModel& m, const QVariant& value)
            { m.props.AverageType = static_cast<short>(value.toInt()); });
        // The defaults of AverageX and AverageY are 5 and 180 whatever AverageType is. Storing a
        // new type does not reset them.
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
        // Fit 0 is the default on each Y axis. The number is kept as it is, and the results of the
        // fit are not kept: they appear further down as entries that can only be read.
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
        // Persist returns the entry, and the version is set on it here, after it is already in the
        // table. Here the version is 1.3. The mark has to be in the same statement, as the
        // returned reference is not held anywhere.
        Persist(
            t, "XMarkRC", T::Bool, false,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.XMarkRC); },
            [](QVXGXModel& m, const QVariant& value) { m.props.XMarkRC = value.toBool(); })
            .sinceVersion = QVXPropertyTable::MakeVersion(1, 3);
        // From here to OmitExcludedData each entry carries a version mark. A property added later
        // should get the version in which it first appears, not a copy of its neighbour's.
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
        // The symbol defaults differ from axis to axis, 2, 3, 9 and 10 for Y1 to Y4, so the four
        // curves start with different symbols. All four carry the same version, 1.8, because they
        // belong to one change. X has no such entry.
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
        // On by default, in contrast to the other switches in props up to this point. At run time
        // SetShowAveragingType raises the variable flag of X, not a flag of its own.
        Persist(
            t, "ShowAveragingType", T::Bool, true,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.ShowAveragingType); },
            [](QVXGXModel& m, const QVariant& value) { m.props.ShowAveragingType = value.toBool(); })
            .sinceVersion = QVXPropertyTable::MakeVersion(1, 9);
        // Also on by default. Its version is 1.11, which is a major and a minor number and not a
        // decimal fraction, so it comes after 1.9. Loading only stores the value, whereas
        // SetOmitExcludedData goes on to call OnVisitChange.
        Persist(
            t, "OmitExcludedData", T::Bool, true,
            [](const QVXGXModel& m) { return QVariant::fromValue(m.props.OmitExcludedData); },
            [](QVXGXModel& m, const QVariant& value) { m.props.OmitExcludedData = value.toBool(); })
            .sinceVersion = QVXPropertyTable::MakeVersion(1, 11);
        // The window starts at 2 and is kept even while the axis has fit 0. At run time a new
        // window passes through SetCurveFit with the present fit, so it raises the flag of the fit
        // and needs none of its own.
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
        // The fit results are indexed like the axes, so fits[1] belongs to Y1. Reading runs no
        // fit: it returns what the model holds at that moment. After a change of fit or window,
        // the numbers are those of the last fit that the model has made.
        Transient(t, "Y1CurveFitSlope", T::Double,
                  [](const QVXGXModel& m) { return QVariant::fromValue(m.fits[1].slope); });
        Transient(t, "Y1CurveFitIntercept", T::Double,
                  [](const QVXGXModel& m) { return QVariant::fromValue(m.fits[1].intercept); });
        Transient(t, "Y1CurveFitCorrelation", T::Double,
                  [](const QVXGXModel& m) { return QVariant::fromValue(m.fits[1].correlation); });
        Transient(t, "Y1CurveFitMean", T::Double,
                  [](const QVXGXModel& m) { return QVariant::fromValue(m.fits[1].mean); });
        // The name shortens what the member calls standardError. It is the number itself, and can
        // be read whether or not Y1CurveFitShowStdError is on; that switch is a separate, kept
        // property.
        Transient(t, "Y1CurveFitStdError", T::Double,
                  [](const QVXGXModel& m) { return QVariant::fromValue(m.fits[1].standardError); });
        // The same five results for Y2, from fits[2]. As with the kept entries, the digit in the
        // name and the index must be changed together.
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
        // Y4 is the last axis with results. Slot 0 is left out, in line with the curve fit
        // settings, which also exist for Y1 to Y4 only.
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
        // The lists come from calls on the model, made again at each read, so a page that needs
        // one several times can hold on to the text. Each is a single string, not a list type, and
        // has to be taken apart by its reader.
        Transient(t, "VariableNameList", T::String,
                  [](const QVXGXModel& m) { return QVariant::fromValue(m.VariableNameList()); });
        Transient(t, "VariableNumberList", T::String,
                  [](const QVXGXModel& m) { return QVariant::fromValue(m.VariableNumberList()); });
        // The minimum, maximum, step and decimals lists describe variables, not axes. They are
        // separate from manualMin, manualMax and decimals, which hold the choices made for one
        // axis.
        Transient(t, "VariableMinimumList", T::String,
                  [](const QVXGXModel& m) { return QVariant::fromValue(m.VariableMinimumList()); });
        Transient(t, "VariableMaximumList", T::String,
                  [](const QVXGXModel& m) { return QVariant::fromValue(m.VariableMaximumList()); });
        Transient(t, "VariableStepList", T::String,
                  [](const QVXGXModel& m) { return QVariant::fromValue(m.VariableStepList()); });
        Transient(t, "VariableDecimalsList", T::String,
                  [](const QVXGXModel& m) { return QVariant::fromValue(m.VariableDecimalsList()); });
        // Lives in the model beside props and is not kept, so a stored control says nothing about
        // zooming.
        Transient(t, "EnableZoom", T::Bool,
                  [](const QVXGXModel& m) { return QVariant::fromValue(m.enableZoom); });
        // The mode is not kept, but its effect can be: when SetMode moves X to elapsed minutes it
        // writes the variable of X, and XVariable is a kept property. A control stored after that
        // comes back with elapsed minutes on X, while the mode itself is not restored.
        Transient(t, "Mode", T::Short, [](const QVXGXModel& m) { return QVariant::fromValue(m.mode); });
        return t;
    }();
    // The same object on each call, so a reference or pointer to it stays good until the program's
    // statics are destroyed.
    return table;
}
