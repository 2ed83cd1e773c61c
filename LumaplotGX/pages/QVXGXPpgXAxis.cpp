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

constexpr int TickDensityMaximum = 4;
constexpr int PredLowerMinimum = 50;
constexpr int PredLowerMaximum = 100;
constexpr int PredUpperMinimum = 60;
constexpr int PredUpperMaximum = 150;
constexpr int PredStep = 5;

const QVXPageControl Controls[] = {
    {0, Kind::Label, "Variable:", {7, 8, 30, 9}},
    {VariableList, Kind::DropList, nullptr, {38, 6, 86, 12}},
    {0, Kind::Label, "Color:", {7, 24, 30, 9}},
    {ColorWell, Kind::ColorWell, nullptr, {38, 22, 24, 12}},
    {0, Kind::GroupBox, "Minimum", {7, 37, 117, 26}},
    {MinTypeList, Kind::DropList, nullptr, {12, 47, 62, 12}},
    {MinEdit, Kind::SpinEdit, nullptr, {78, 47, 42, 12}, MinSpin},
    {0, Kind::GroupBox, "Maximum", {7, 65, 117, 26}},
    {MaxTypeList, Kind::DropList, nullptr, {12, 75, 62, 12}},
    {MaxEdit, Kind::SpinEdit, nullptr, {78, 75, 42, 12}, MaxSpin},
    {0, Kind::Label, "Tick Freq.:", {7, 97, 36, 9}},
    {TickEdit, Kind::SpinEdit, nullptr, {44, 95, 24, 12}, TickSpin},
    {0, Kind::Label, "Decimals:", {74, 97, 32, 9}},
    {DecimalsEdit, Kind::SpinEdit, nullptr, {106, 95, 24, 12}, DecimalsSpin},
    {0, Kind::GroupBox, "Predicted Max", {132, 2, 112, 34}},
    {ShowPredMax, Kind::CheckBox, "Show", {138, 12, 40, 10}},
    {0, Kind::Label, "Range:", {138, 24, 24, 9}},
    {PredLowerEdit, Kind::SpinEdit, nullptr, {162, 22, 30, 12}, PredLowerSpin},
    {0, Kind::Label, "to", {195, 24, 9, 9}},
    {PredUpperEdit, Kind::SpinEdit, nullptr, {205, 22, 30, 12}, PredUpperSpin},
    {0, Kind::Label, "%", {237, 24, 6, 9}},
    {0, Kind::GroupBox, "Mark", {132, 38, 112, 68}},
    {MarkExerciseStart, Kind::CheckBox, "Exer. Start", {138, 48, 58, 10}},
    {MarkWorkStart, Kind::CheckBox, "Work Start", {138, 59, 58, 10}},
    {MarkRecoveryStart, Kind::CheckBox, "Recov. Start", {138, 70, 58, 10}},
    {MarkMaxVO2, Kind::CheckBox, "Max VO2", {138, 81, 58, 10}},
    {MarkMaxWork, Kind::CheckBox, "Max Work", {138, 92, 58, 10}},
    {MarkAT, Kind::CheckBox, "AT", {198, 48, 44, 10}},
    {MarkRER1, Kind::CheckBox, "RER = 1", {198, 59, 44, 10}},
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
                                       0};
} // namespace

QVXGXPpgXAxis::QVXGXPpgXAxis(QWidget* parent) : QVXGXAxisPpgBase("X Axis", HelpContext, Ids, parent)
{
    Build(Controls);
    auto* minTypes = ControlAs<QComboBox>(MinTypeList);
    minTypes->addItems({"Manual", "Exercise Start", "Recovery Start"});
    auto* maxTypes = ControlAs<QComboBox>(MaxTypeList);
    maxTypes->addItems({"Manual", "Auto", "Recovery Start"});
    ControlAs<QSpinBox>(TickEdit)->setRange(0, TickDensityMaximum);
    auto* lower = ControlAs<QSpinBox>(PredLowerEdit);
    lower->setRange(PredLowerMinimum, PredLowerMaximum);
    lower->setSingleStep(PredStep);
    auto* upper = ControlAs<QSpinBox>(PredUpperEdit);
    upper->setRange(PredUpperMinimum, PredUpperMaximum);
    upper->setSingleStep(PredStep);
    SetUpAxis();

    std::vector<QVXPageBinding> bindings = {
        {QVXExchange::Text, "XVariable", {VariableEdit}},
        {QVXExchange::Text, "XColor", {ColorEdit}},
        {QVXExchange::ComboIndex, "XMinType", {MinTypeList}},
        {QVXExchange::ComboIndex, "XMaxType", {MaxTypeList}},
        {QVXExchange::Text, "XManualMin", {MinEdit}},
        {QVXExchange::Text, "XManualMax", {MaxEdit}},
        {QVXExchange::SpinValue, "XTickDensity", {TickEdit}},
        {QVXExchange::SpinValue, "XDecimals", {DecimalsEdit}},
        {QVXExchange::Check, "XShowPredMax", {ShowPredMax}},
        {QVXExchange::SpinValue, "XPredRangeLowerBound", {PredLowerEdit}},
        {QVXExchange::SpinValue, "XPredRangeUpperBound", {PredUpperEdit}},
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
    for (QVXPageBinding& binding : ListBindings())
        bindings.push_back(std::move(binding));
    Bind(std::move(bindings));
}

void QVXGXPpgXAxis::InitPage()
{
    ShowColor();
    m_manualMin = ReadProperty("XManualMin").toDouble();
    m_manualMax = ReadProperty("XManualMax").toDouble();

    const short mode = static_cast<short>(Text(ModeEdit).toInt());
    const bool againstTime =
        std::find(std::begin(TimeModes), std::end(TimeModes), mode) != std::end(TimeModes);
    if (againstTime)
    {
        SetText(VariableEdit, QString::asprintf("%ld", TimeVariable));
        MarkPropertyChanged("XVariable");
    }
    EnableControls({VariableList}, !againstTime);

    LoadVariables(true, Text(VariableEdit).toLong());
    if (Variables().Count() > 0)
        ChangeVariable();
    EnableManualRange();
}

void QVXGXPpgXAxis::PlaceManualRange()
{
    SetManualPositions(PositionOf(m_manualMin), PositionOf(m_manualMax));
}

bool QVXGXPpgXAxis::TooManyPredictedMaxima()
{
    int shown = 0;
    for (const char* name : {"Y1ShowPredMax", "Y2ShowPredMax", "Y3ShowPredMax", "Y4ShowPredMax"})
        shown += ReadProperty(name).toBool() ? 1 : 0;
    return shown >= 2;
}
