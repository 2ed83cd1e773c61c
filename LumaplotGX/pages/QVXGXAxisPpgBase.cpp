/*
 * Runs the controls that an X-axis and a Y-axis page share, with the widget ids supplied by the
 * derived page. SetUpAxis wires the widgets, LoadVariables parses the six hidden list texts into
 * m_variables, and ChangeVariable derives m_steps from the chosen entry and resets the ranges by
 * it. The minimum and maximum spins count whole steps, while m_manualMin and m_manualMax hold the
 * matching real values. The lists must be loaded before a variable can be changed, and the widgets
 * must be built before SetUpAxis.
 */
#include "QVXGXAxisPpgBase.h"

#include "QVXGXPropertyPageList.h"
#include "QVXGlobalHelpers.h"
#include "QVXLumaplotGXApp.h"
#include "QVXPlotColorPopupWell.h"
#include "QVXUIHooks.h"
#include "QVXWrappingSpinBox.h"

#include <QCheckBox>
#include <QComboBox>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// In the same order as AxisIds::listEdits; ListBindings pairs the two by index, and LoadVariables
// passes the edits to the parser in that order.
const char* const ListProperties[6] = {"VariableNameList",    "VariableNumberList", "VariableMinimumList",
                                       "VariableMaximumList", "VariableStepList",   "VariableDecimalsList"};

} // namespace

QVXGXAxisPpgBase::QVXGXAxisPpgBase(const QString& caption, int helpContext, const AxisIds& ids,
                                   QWidget* parent)
    : QVXPropertyPage(caption, helpContext, parent), m_ids(ids)
{
    SetHelpFolder(QString::fromLatin1(QVXGXPropertyPageList::HelpFolder));
}

// Gives a built name a lasting address for the bindings, which take a plain pointer. Appending to
// a deque does not move its elements, so pointers handed out earlier stay valid.
const char* QVXGXAxisPpgBase::Keep(const QByteArray& name)
{
    m_keptNames.push_back(name);
    return m_keptNames.back().constData();
}

// Static, so the ids come in as an argument instead of from m_ids. The last field of a spin edit
// is the id of its partner spin.
std::vector<QVXPageControl> QVXGXAxisPpgBase::RangeControls(const AxisIds& ids)
{
    using Kind = QVXPageControlKind;
    return {
        {0, Kind::GroupBox, "Minimum", {7, 37, 117, 26}},
        {ids.minTypeList, Kind::DropList, nullptr, {12, 47, 62, 12}},
        {ids.minEdit, Kind::SpinEdit, nullptr, {78, 47, 42, 12}, ids.minSpin},
        {0, Kind::GroupBox, "Maximum", {7, 65, 117, 26}},
        {ids.maxTypeList, Kind::DropList, nullptr, {12, 75, 62, 12}},
        {ids.maxEdit, Kind::SpinEdit, nullptr, {78, 75, 42, 12}, ids.maxSpin},
        {0, Kind::Label, "Tick Freq.:", {7, 97, 36, 9}},
        {ids.tickEdit, Kind::SpinEdit, nullptr, {44, 95, 24, 12}, ids.tickSpin},
        {0, Kind::Label, "Decimals:", {74, 97, 32, 9}},
        {ids.decimalsEdit, Kind::SpinEdit, nullptr, {106, 95, 24, 12}, ids.decimalsSpin},
        {0, Kind::GroupBox, "Predicted Max", {132, 2, 112, 34}},
        {ids.showPredMax, Kind::CheckBox, "Show", {138, 12, 40, 10}},
        {0, Kind::Label, "Range:", {138, 24, 24, 9}},
        {ids.predLowerEdit, Kind::SpinEdit, nullptr, {162, 22, 30, 12}, ids.predLowerSpin},
        {0, Kind::Label, "to", {195, 24, 9, 9}},
        {ids.predUpperEdit, Kind::SpinEdit, nullptr, {205, 22, 30, 12}, ids.predUpperSpin},
        {0, Kind::Label, "%", {237, 24, 7, 9}},
    };
}

// With prefix "Y1", the first name becomes "Y1Variable". The two type properties come from pure
// virtual methods, so this must not be called from the base constructor.
std::vector<QVXPageBinding> QVXGXAxisPpgBase::AxisBindings(const QByteArray& prefix)
{
    auto name = [this, &prefix](const char* property) { return Keep(prefix + property); };
    return {
        {QVXExchange::Text, name("Variable"), {m_ids.variableEdit}},
        {QVXExchange::Text, name("Color"), {m_ids.colorEdit}},
        {QVXExchange::ComboIndex, MinTypeProperty(), {m_ids.minTypeList}},
        {QVXExchange::ComboIndex, MaxTypeProperty(), {m_ids.maxTypeList}},
        {QVXExchange::Text, name("ManualMin"), {m_ids.minEdit}},
        {QVXExchange::Text, name("ManualMax"), {m_ids.maxEdit}},
        {QVXExchange::SpinValue, name("TickDensity"), {m_ids.tickEdit}},
        {QVXExchange::SpinValue, name("Decimals"), {m_ids.decimalsEdit}},
        {QVXExchange::Check, name("ShowPredMax"), {m_ids.showPredMax}},
        {QVXExchange::SpinValue, name("PredRangeLowerBound"), {m_ids.predLowerEdit}},
        {QVXExchange::SpinValue, name("PredRangeUpperBound"), {m_ids.predUpperEdit}},
    };
}

std::vector<QVXPageBinding> QVXGXAxisPpgBase::ListBindings() const
{
    std::vector<QVXPageBinding> bindings;
    for (int list = 0; list < 6; ++list)
        bindings.push_back({QVXExchange::Text, ListProperties[list], {m_ids.listEdits[list]}});
    return bindings;
}

void QVXGXAxisPpgBase::SetUpAxis()
{
    ControlAs<QSpinBox>(m_ids.tickEdit)->setRange(0, TickDensityMaximum);
    auto* lower = ControlAs<QSpinBox>(m_ids.predLowerEdit);
    lower->setRange(PredLowerMinimum, PredLowerMaximum);
    lower->setSingleStep(PredStep);
    auto* upper = ControlAs<QSpinBox>(m_ids.predUpperEdit);
    upper->setRange(PredUpperMinimum, PredUpperMaximum);
    upper->setSingleStep(PredStep);

    // activated reports only the user's choice, so selecting an entry in LoadVariables does not
    // run ChangeVariable.
    auto* variables = ControlAs<QComboBox>(m_ids.variableList);
    connect(variables, &QComboBox::activated, this, [this] { ChangeVariable(); });

    auto* well = ControlAs<QVXColorWell>(m_ids.colorWell);
    const QVXColorWellTable& palette = QVXLumaplotGXApp::PlotColorPopupWell();
    well->SetPalette(palette.colours, palette.columns);
    connect(well, &QVXColorWell::ColorChanged, this,
            [this](QVXColorRef color) { SetText(m_ids.colorEdit, QString::asprintf("%ld", long(color))); });

    auto* minimum = ControlAs<QVXWrappingSpinBox>(m_ids.minEdit);
    auto* maximum = ControlAs<QVXWrappingSpinBox>(m_ids.maxEdit);
    // Each rule reads the other spin's current position, which keeps the two limits at least a
    // step apart when stepping by one.
    minimum->SetStepRule([this](int position, int step) { return StepMinimum(position, step); });
    maximum->SetStepRule([this](int position, int step) { return StepMaximum(position, step); });
    // Turns the step count back into a real value: position 7 in steps of 0.5 stores 3.5.
    connect(minimum, &QSpinBox::valueChanged, this,
            [this](int position) { m_manualMin = position * m_steps.step; });
    connect(maximum, &QSpinBox::valueChanged, this,
            [this](int position) { m_manualMax = position * m_steps.step; });
    // currentIndexChanged also fires when the program sets the index, so the edits follow a loaded
    // type as well as a chosen one.
    for (int list : {m_ids.minTypeList, m_ids.maxTypeList})
        connect(ControlAs<QComboBox>(list), &QComboBox::currentIndexChanged, this,
                [this] { EnableManualRange(); });

    connect(ControlAs<QCheckBox>(m_ids.showPredMax), &QCheckBox::clicked, this,
            [this](bool checked) { OnShowPredMaxClicked(checked); });
}

void QVXGXAxisPpgBase::LoadVariables(bool dropFirst, long currentVariable)
{
    m_variables = QVXGXVariableLists::Parse({Text(m_ids.listEdits[0]), Text(m_ids.listEdits[1]),
                                             Text(m_ids.listEdits[2]), Text(m_ids.listEdits[3]),
                                             Text(m_ids.listEdits[4]), Text(m_ids.listEdits[5])});
    // The set holds indexes into the old list, which mean nothing once the list is parsed again.
    m_stepWarned.clear();
    // Done before the list is filled, so that an index in the drop-down is also the index in
    // m_variables; ChangeVariable depends on this.
    if (dropFirst)
        m_variables.RemoveFirst();
    auto* list = ControlAs<QComboBox>(m_ids.variableList);
    // Keeps clear, addItem and setCurrentIndex from sending index signals while the list is only
    // partly filled.
    const QSignalBlocker quiet(list);
    list->clear();
    for (int index = 0; index < m_variables.Count(); ++index)
        list->addItem(m_variables.names[index], QVariant::fromValue(qlonglong(m_variables.numbers[index])));
    list->setCurrentIndex(m_variables.IndexOf(currentVariable));
}

void QVXGXAxisPpgBase::ChangeVariable()
{
    // The index is -1 while nothing is selected, and the page then stays as it is.
    const int index = ControlAs<QComboBox>(m_ids.variableList)->currentIndex();
    if (index < 0 || index >= m_variables.Count())
        return;
    SetText(m_ids.variableEdit, QString::asprintf("%ld", m_variables.numbers[index]));
    OnVariableChanged();

    m_steps = QVXGXAxisSteps::Of(m_variables.minimums[index], m_variables.maximums[index],
                                 m_variables.steps[index]);
    // insert().second is true only when the index is new, so the message appears once per variable
    // until LoadVariables clears the set.
    if (!m_steps.stepDividesRange && m_stepWarned.insert(index).second)
    {
        const QByteArray name = m_variables.names[index].toUtf8();
        char message[512];
        // A long name is cut to fit the buffer, and the message still ends in a null character.
        std::snprintf(message, sizeof message, StepMessage, name.constData());
        QVXMessageBox(message, QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
    }
    if (!m_steps.stepDividesRange)
        m_variables.steps[index] = 1.0;

    auto* minimum = ControlAs<QVXWrappingSpinBox>(m_ids.minEdit);
    auto* maximum = ControlAs<QVXWrappingSpinBox>(m_ids.maxEdit);
    {
        // setRange can move a value into the new range and emit valueChanged, which would
        // overwrite m_manualMin or m_manualMax before PlaceManualRange has run.
        const QSignalBlocker quietMinimum(minimum);
        const QSignalBlocker quietMaximum(maximum);
        // With 20 steps the maximum runs from 1 to 20 and the minimum from 0 to 19, so the extreme
        // of one leaves a step for the other.
        maximum->setRange(1, m_steps.rangeSteps);
        minimum->setRange(0, m_steps.rangeSteps - 1);
        // The text rule keeps its own copy, so it has to be set again whenever m_steps changes.
        const QVXGXAxisSteps steps = m_steps;
        const auto text = [steps](int position) { return steps.TextOf(position); };
        minimum->SetTextOfValue(text);
        maximum->SetTextOfValue(text);
    }
    // Follows the setRange calls because SetManualPositions clamps to the ranges set there.
    PlaceManualRange();

    auto* decimals = ControlAs<QSpinBox>(m_ids.decimalsEdit);
    // The larger of the two numbers keeps the upper bound from falling below the lower one: 2 step
    // decimals and 1 listed decimal give 2 to 2, while 1 and 3 give 1 to 3.
    decimals->setRange(m_steps.stepDecimals,
                       std::max<long>(m_steps.stepDecimals, m_variables.decimals[index]));
    decimals->setValue(m_steps.stepDecimals);

    MarkPropertyChanged(MinTypeProperty());
    MarkPropertyChanged(MaxTypeProperty());
    if (!IsExchanging())
        SetModified(true);
}

// Sets both spins by step position and then refreshes their texts and the stored values.
void QVXGXAxisPpgBase::SetManualPositions(int minimumPosition, int maximumPosition)
{
    auto* minimum = ControlAs<QVXWrappingSpinBox>(m_ids.minEdit);
    auto* maximum = ControlAs<QVXWrappingSpinBox>(m_ids.maxEdit);
    // Clamped here: a wrapping spin would turn a value below its range into
    // its top.
    maximum->setValue(std::clamp(maximumPosition, maximum->minimum(), maximum->maximum()));
    minimum->setValue(std::clamp(minimumPosition, minimum->minimum(), minimum->maximum()));
    // setValue leaves the text alone when the position did not change.
    minimum->SetTextOfValue([steps = m_steps](int position) { return steps.TextOf(position); });
    maximum->SetTextOfValue([steps = m_steps](int position) { return steps.TextOf(position); });
    // Assigned here as well as in the valueChanged handlers, since an unchanged position emits no
    // signal although the step may differ: position 4 is 2.0 in steps of 0.5 but 4.0 in steps of
    // 1.
    m_manualMin = minimum->value() * m_steps.step;
    m_manualMax = maximum->value() * m_steps.step;
}

// Undoes position * step. In steps of 0.1, the value 0.37 gives 3 and -0.25 gives -2; a step of 0
// or less gives 0.
int QVXGXAxisPpgBase::PositionOf(double value) const
{
    double position = m_steps.step > 0.0 ? value / m_steps.step : 0.0;
    // Tested before the clamp, which would let a NaN through to the cast to int, where the result
    // is undefined.
    if (!std::isfinite(position))
        return 0;
    // 0.3 in steps of 0.1 is 3 steps, not 2.999...
    position = RoundedToDecimals(std::clamp(position, -1.0e9, 1.0e9), 9);
    // Whole steps, toward zero; a value far outside any range stays an int.
    return static_cast<int>(std::trunc(position));
}

int QVXGXAxisPpgBase::MinimumPosition() const
{
    return ControlAs<QSpinBox>(m_ids.minEdit)->value();
}

int QVXGXAxisPpgBase::MaximumPosition() const
{
    return ControlAs<QSpinBox>(m_ids.maxEdit)->value();
}

// Keeps the maximum above the minimum and wraps at both ends. With the minimum at 4 and a top of
// 20, stepping up from 20 gives 5, and stepping down from 5 gives 20. The step is negative on the
// way down, so minimum - step is then 5.
int QVXGXAxisPpgBase::StepMaximum(int position, int step) const
{
    const int top = ControlAs<QSpinBox>(m_ids.maxEdit)->maximum();
    const int minimum = MinimumPosition();
    int next = position + step;
    if (next > top)
        next = minimum + step;
    else if (next < minimum - step)
        next = top;
    return next;
}

// The mirror of StepMaximum. With the maximum at 10 and a bottom of 0, stepping up from 9 would
// meet the maximum and gives 0; stepping down from 0 gives 9, as maximum + step is 10 - 1.
int QVXGXAxisPpgBase::StepMinimum(int position, int step) const
{
    const int bottom = ControlAs<QSpinBox>(m_ids.minEdit)->minimum();
    const int maximum = MaximumPosition();
    int next = position + step;
    if (next > maximum - step)
        next = bottom;
    else if (next < bottom)
        next = maximum + step;
    return next;
}

// SetAxisEnabled only stores its flag, so this has to run after it for the edits to follow. An
// edit is enabled only if the axis is enabled and its own list stands at the manual entry.
void QVXGXAxisPpgBase::EnableManualRange()
{
    const bool minimumManual =
        ControlAs<QComboBox>(m_ids.minTypeList)->currentIndex() == m_ids.manualTypeIndex;
    const bool maximumManual =
        ControlAs<QComboBox>(m_ids.maxTypeList)->currentIndex() == m_ids.manualTypeIndex;
    EnableControls({m_ids.minEdit, m_ids.minSpin}, m_axisEnabled && minimumManual);
    EnableControls({m_ids.maxEdit, m_ids.maxSpin}, m_axisEnabled && maximumManual);
}

// The opposite direction of the ColorChanged handler in SetUpAxis; a text that is not a number
// shows colour 0.
void QVXGXAxisPpgBase::ShowColor()
{
    ControlAs<QVXColorWell>(m_ids.colorWell)
        ->SetColor(static_cast<QVXColorRef>(Text(m_ids.colorEdit).toLong()));
}

void QVXGXAxisPpgBase::OnShowPredMaxClicked(bool checked)
{
    // Clearing the box is accepted without asking the other axes.
    if (!checked || !TooManyPredictedMaxima())
        return;
    QVXMessageBox(PredictedMaxMessage, QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
    // The box is already ticked when clicked arrives, so a refusal has to take the tick away
    // again.
    SetChecked(m_ids.showPredMax, false);
}
