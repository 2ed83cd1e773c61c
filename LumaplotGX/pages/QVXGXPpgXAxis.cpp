/*
 * Builds the X axis page from three groups of controls: its own variable and colour rows, the
 * range rows that the base class makes from the Ids table, and the check boxes for the marks. All
 * bindings are gathered in one list and bound last. On opening, InitPage settles the variable
 * first, because a mode that plots against time overrides it, and then loads the list and the
 * manual range that depend on it.
 */
#include "QVXGXPpgXAxis.h"

#include "QVXWrappingSpinBox.h"

#include <QComboBox>

#include <algorithm>

namespace
{
using Kind = QVXPageControlKind;

enum : int
{
    VariableList = 203,
    VariableEdit = 204,
    ColorWell = 201,
    ColorEdit = 206,
    MinTypeList = 384,
    MaxTypeList = 385,
    MinEdit = 210,
    MinSpin = 211,
    MaxEdit = 212,
    MaxSpin = 213,
    TickEdit = 250,
    TickSpin = 251,
    DecimalsEdit = 248,
    DecimalsSpin = 249,
    ShowPredMax = 342,
    PredLowerEdit = 245,
    PredLowerSpin = 253,
    PredUpperEdit = 254,
    PredUpperSpin = 255,
    MarkExerciseStart = 346,
    MarkWorkStart = 347,
    MarkRecoveryStart = 348,
    MarkMaxVO2 = 343,
    MarkMaxWork = 344,
    MarkAT = 331,
    MarkRER1 = 345,
    MarkEvents = 391,
    MarkRC = 332,
    ModeEdit = 400,
};

// Modes that plot against time.
constexpr short TimeModes[] = {3, 4, 5};

// Filled by position, so the order must follow that of AxisIds. The 0 after the six hidden ids is
// the index of "Manual" in this page's two type lists; the Y page passes 1 there because its lists
// start with "Auto".
const QVXGXAxisPpgBase::AxisIds Ids = {VariableList,
                                       VariableEdit,
                                       ColorWell,
                                       ColorEdit,
                                       MinTypeList,
                                       MaxTypeList,
                                       MinEdit,
                                       MinSpin,
                                       MaxEdit,
                                       MaxSpin,
                                       DecimalsEdit,
                                       ShowPredMax,
                                       {205, 207, 218, 219, 220, 244},
                                       0,
                                       TickEdit,
                                       TickSpin,
                                       DecimalsSpin,
                                       PredLowerEdit,
                                       PredLowerSpin,
                                       PredUpperEdit,
                                       PredUpperSpin};

const QVXPageControl VariableControls[] = {
    {0, Kind::Label, "Variable:", {7, 8, 30, 9}},
    {VariableList, Kind::DropList, nullptr, {38, 6, 86, 12}},
    {0, Kind::Label, "Color:", {7, 24, 30, 9}},
    {ColorWell, Kind::ColorWell, nullptr, {38, 22, 24, 12}},
};

// The hidden edits at the end belong to the bindings rather than the marks. The six with bare
// numbers must be the same six ids that the Ids table names, or the base class would refer to
// controls that were not built.
const QVXPageControl MarkControls[] = {
    {0, Kind::GroupBox, "Mark", {132, 38, 112, 68}},
    {MarkExerciseStart, Kind::CheckBox, "Exer. Start", {138, 48, 58, 10}},
    {MarkWorkStart, Kind::CheckBox, "Work Start", {138, 59, 58, 10}},
    {MarkRecoveryStart, Kind::CheckBox, "Recov. Start", {138, 70, 58, 10}},
    {MarkMaxVO2, Kind::CheckBox, "Max VO2", {138, 81, 58, 10}},
    {MarkMaxWork, Kind::CheckBox, "Max Work", {138, 92, 58, 10}},
    {MarkAT, Kind::CheckBox, "AT", {198, 48, 44, 10}},
    {MarkRER1, Kind::CheckBox, "RER = 1", {198, 59, 45, 10}},
    {MarkEvents, Kind::CheckBox, "Events", {198, 70, 44, 10}},
    {MarkRC, Kind::CheckBox, "RC", {198, 81, 44, 10}},
    {VariableEdit, Kind::HiddenEdit, nullptr, {0, 0, 1, 1}},
    {ColorEdit, Kind::HiddenEdit, nullptr, {0, 0, 1, 1}},
    {205, Kind::HiddenEdit, nullptr, {0, 0, 1, 1}},
    {207, Kind::HiddenEdit, nullptr, {0, 0, 1, 1}},
    {218, Kind::HiddenEdit, nullptr, {0, 0, 1, 1}},
    {219, Kind::HiddenEdit, nullptr, {0, 0, 1, 1}},
    {220, Kind::HiddenEdit, nullptr, {0, 0, 1, 1}},
    {244, Kind::HiddenEdit, nullptr, {0, 0, 1, 1}},
    {ModeEdit, Kind::HiddenEdit, nullptr, {0, 0, 1, 1}},
};

} // namespace

// The steps build on each other: the controls are collected and built at once, the type lists are
// filled, the base class sets up the axis, and the bindings come last.
QVXGXPpgXAxis::QVXGXPpgXAxis(QWidget* parent) : QVXGXAxisPpgBase("X Axis", HelpContext, Ids, parent)
{
    std::vector<QVXPageControl> controls(std::begin(VariableControls), std::end(VariableControls));
    for (const QVXPageControl& control : RangeControls(Ids))
        controls.push_back(control);
    controls.insert(controls.end(), std::begin(MarkControls), std::end(MarkControls));
    Build(controls);
    // "Manual" has to stay the first entry of both lists to agree with the 0 in Ids. The other
    // entries differ between the two lists, so the same index can mean different things for
    // minimum and maximum: index 1 is "Exercise Start" in one and "Auto" in the other.
    auto* minTypes = ControlAs<QComboBox>(MinTypeList);
    minTypes->addItems({"Manual", "Exercise Start", "Recovery Start"});
    auto* maxTypes = ControlAs<QComboBox>(MaxTypeList);
    maxTypes->addItems({"Manual", "Auto", "Recovery Start"});
    SetUpAxis();

    std::vector<QVXPageBinding> bindings = AxisBindings("X");
    const std::vector<QVXPageBinding> marks = {
        {QVXExchange::Check, "XMarkExerciseStart", {MarkExerciseStart}},
        {QVXExchange::Check, "XMarkWorkStart", {MarkWorkStart}},
        {QVXExchange::Check, "XMarkRecoveryStart", {MarkRecoveryStart}},
        {QVXExchange::Check, "XMarkMaxVO2", {MarkMaxVO2}},
        {QVXExchange::Check, "XMarkMaxWork", {MarkMaxWork}},
        {QVXExchange::Check, "XMarkAT", {MarkAT}},
        {QVXExchange::Check, "XMarkRER1", {MarkRER1}},
        {QVXExchange::Check, "XMarkEvents", {MarkEvents}},
        {QVXExchange::Check, "XMarkRC", {MarkRC}},
        {QVXExchange::Text, "Mode", {ModeEdit}},
    };
    bindings.insert(bindings.end(), marks.begin(), marks.end());
    // The bindings of the variable lists go in last, behind the axis and mark bindings; the Y page
    // keeps the same order.
    for (QVXPageBinding& binding : ListBindings())
        bindings.push_back(std::move(binding));
    Bind(std::move(bindings));
}

// Runs in a fixed order: the time override has to be written to VariableEdit before LoadVariables
// reads the variable number from there.
void QVXGXPpgXAxis::InitPage()
{
    ShowColor();
    // The manual bounds are read here as plain values and kept, since they can become positions
    // only once the variable's steps are known; PlaceManualRange converts them then.
    m_manualMin = ReadProperty("XManualMin").toDouble();
    m_manualMax = ReadProperty("XManualMax").toDouble();

    // Text that is not a number gives mode 0, which is not among TimeModes, so the variable stays
    // free to choose.
    const short mode = static_cast<short>(Text(ModeEdit).toInt());
    const bool againstTime =
        std::find(std::begin(TimeModes), std::end(TimeModes), mode) != std::end(TimeModes);
    if (againstTime)
    {
        // In a time mode the stored variable is replaced by TimeVariable, whatever it was. The
        // user did not make this change, so the property is marked as changed explicitly.
        SetText(VariableEdit, QString::asprintf("%ld", TimeVariable));
        MarkPropertyChanged("XVariable");
    }
    EnableControls({VariableList}, !againstTime);

    LoadVariables(true, Text(VariableEdit).toLong());
    // With an empty list there is no variable to change to, so this step is skipped; the manual
    // range is still enabled or disabled below.
    if (Variables().Count() > 0)
        ChangeVariable();
    EnableManualRange();
}

// Turns the two bounds saved by InitPage into positions, which count steps of the current variable
// rather than its units.
void QVXGXPpgXAxis::PlaceManualRange()
{
    SetManualPositions(PositionOf(m_manualMin), PositionOf(m_manualMax));
}

// Counts just the four Y axes, as the X axis is the one being asked about. With two already shown,
// say Y1 and Y3, the answer is true; with Y2 alone the count is 1 and the X axis may still show
// its own.
bool QVXGXPpgXAxis::TooManyPredictedMaxima()
{
    int shown = 0;
    for (const char* name : {"Y1ShowPredMax", "Y2ShowPredMax", "Y3ShowPredMax", "Y4ShowPredMax"})
        shown += ReadProperty(name).toBool() ? 1 : 0;
    return shown >= 2;
}
