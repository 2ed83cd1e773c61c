/*
 * Serves all four Y axes with one page whose caption picks the axis number, from which the
 * property names are put together. The constructor builds the controls, fills the type and symbol
 * lists, sets the wrapping rules of the predicted range and binds the properties. InitPage then
 * loads the variable and enables or disables the rest of the page to match, as variable 0 stands
 * for an unused axis. A caption that names no axis leaves the number at 0, and the page then binds
 * the variable lists but no axis property.
 */
#include "QVXGXPpgYAxis.h"

#include "QVXChart.h"
#include "QVXWrappingSpinBox.h"

#include <QComboBox>
#include <QPainter>
#include <QPixmap>

namespace
{
using Kind = QVXPageControlKind;

enum : int
{
    VariableList = 357,
    VariableEdit = 377,
    SymbolList = 1485,
    SymbolEdit = 401,
    ColorWell = 358,
    ColorEdit = 378,
    MinTypeList = 380,
    MaxTypeList = 381,
    MinEdit = 359,
    MinSpin = 360,
    MaxEdit = 361,
    MaxSpin = 362,
    TickEdit = 363,
    TickSpin = 364,
    DecimalsEdit = 365,
    DecimalsSpin = 366,
    ShowPredMax = 367,
    PredLowerEdit = 368,
    PredLowerSpin = 370,
    PredUpperEdit = 369,
    PredUpperSpin = 371,
};

// "Manual" is the second entry of the type lists.
constexpr int ManualTypeIndex = 1;
constexpr int SymbolPictureSize = 11;

const QVXPageControl VariableControls[] = {
    {0, Kind::Label, "Variable:", {7, 8, 30, 9}}, {VariableList, Kind::DropList, nullptr, {38, 6, 86, 12}},
    {0, Kind::Label, "Symbol:", {7, 24, 30, 9}},  {SymbolList, Kind::DropList, nullptr, {38, 22, 34, 12}},
    {0, Kind::Label, "Color:", {78, 24, 22, 9}},  {ColorWell, Kind::ColorWell, nullptr, {100, 22, 24, 12}},
};

// The bare numbers are the same six ids as in the Ids table below; changing one means changing
// both.
const QVXPageControl HiddenControls[] = {
    {VariableEdit, Kind::HiddenEdit, nullptr, {0, 0, 1, 1}},
    {SymbolEdit, Kind::HiddenEdit, nullptr, {0, 0, 1, 1}},
    {ColorEdit, Kind::HiddenEdit, nullptr, {0, 0, 1, 1}},
    {379, Kind::HiddenEdit, nullptr, {0, 0, 1, 1}},
    {375, Kind::HiddenEdit, nullptr, {0, 0, 1, 1}},
    {373, Kind::HiddenEdit, nullptr, {0, 0, 1, 1}},
    {376, Kind::HiddenEdit, nullptr, {0, 0, 1, 1}},
    {374, Kind::HiddenEdit, nullptr, {0, 0, 1, 1}},
    {372, Kind::HiddenEdit, nullptr, {0, 0, 1, 1}},
};

// Filled by position, so the order must follow that of AxisIds.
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
                                       {379, 375, 373, 376, 374, 372},
                                       ManualTypeIndex,
                                       TickEdit,
                                       TickSpin,
                                       DecimalsSpin,
                                       PredLowerEdit,
                                       PredLowerSpin,
                                       PredUpperEdit,
                                       PredUpperSpin};

// Position gives the axis number less one. MakePage in the property page list composes the same
// texts from a number, so a changed caption here must be changed there too.
const char* const Captions[QVXGXPpgYAxis::AxisCount] = {"Y1 Axis", "Y2 Axis", "Y3 Axis", "Y4 Axis"};

// Draws one symbol in black, centred on a white square of 11 pixels. The symbol size is 8, three
// less than the square, which leaves a margin around it.
QIcon SymbolPicture(int pointSymbol)
{
    QPixmap picture(SymbolPictureSize, SymbolPictureSize);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QVXChartStyle style;
    style.pointStyle = pointSymbol;
    style.pointColour = QVXRGB(0, 0, 0);
    style.pointSize = SymbolPictureSize - 3;
    QVXChart::DrawPointSymbol(painter, QPointF(SymbolPictureSize / 2.0, SymbolPictureSize / 2.0), style);
    return QIcon(picture);
}
} // namespace

// The order is the list's order and not numeric: code 12 is absent and 13 comes after 15. An index
// is therefore not a code; index 11 holds 14 and index 13 holds 13. That is why the code travels
// as item data.
const std::array<int, 14>& QVXGXPpgYAxis::PointSymbols()
{
    static const std::array<int, 14> symbols = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15, 13};
    return symbols;
}

// Compares the whole caption, case included, so "Y3 Axis" gives 3 while "y3 axis" gives 0.
int QVXGXPpgYAxis::AxisOfCaption(const QString& caption)
{
    for (int axis = 1; axis <= AxisCount; ++axis)
    {
        if (caption == QLatin1String(Captions[axis - 1]))
            return axis;
    }
    return 0;
}

// The axis number is set in the initializer list because the body already needs it, both to choose
// the bindings and to compose property names.
QVXGXPpgYAxis::QVXGXPpgYAxis(const QString& caption, QWidget* parent)
    : QVXGXAxisPpgBase(caption, HelpContext, Ids, parent), m_axis(AxisOfCaption(caption))
{
    std::vector<QVXPageControl> controls(std::begin(VariableControls), std::end(VariableControls));
    for (const QVXPageControl& control : RangeControls(Ids))
        controls.push_back(control);
    controls.insert(controls.end(), std::begin(HiddenControls), std::end(HiddenControls));
    Build(controls);
    // "Manual" must remain second in both lists, in step with ManualTypeIndex.
    for (int list : {MinTypeList, MaxTypeList})
        ControlAs<QComboBox>(list)->addItems({"Auto", "Manual"});
    // Unlike the X axis's, the two bounds of the predicted range step together.
    ControlAs<QVXWrappingSpinBox>(PredLowerEdit)
        ->SetStepRule([this](int bound, int step) { return StepLowerBound(bound, step); });
    ControlAs<QVXWrappingSpinBox>(PredUpperEdit)
        ->SetStepRule([this](int bound, int step) { return StepUpperBound(bound, step); });

    auto* symbols = ControlAs<QComboBox>(SymbolList);
    symbols->setIconSize(QSize(SymbolPictureSize, SymbolPictureSize));
    // The items carry a picture and no text; the code stored as data is what the handler below
    // writes and what InitPage searches for.
    for (int symbol : PointSymbols())
        symbols->addItem(SymbolPicture(symbol), QString(), symbol);
    // Qt sends activated just for a choice by the user, so the setCurrentIndex call in InitPage
    // does not write back to SymbolEdit.
    connect(symbols, &QComboBox::activated, this,
            [this, symbols]
            { SetText(SymbolEdit, QString::asprintf("%d", symbols->currentData().toInt())); });
    SetUpAxis();

    std::vector<QVXPageBinding> bindings = ListBindings();
    // For axis 0 the type properties stay empty strings and the page gets the list bindings alone.
    if (m_axis != 0)
    {
        m_minTypeProperty = AxisProperty("MinType");
        m_maxTypeProperty = AxisProperty("MaxType");
        std::vector<QVXPageBinding> axisBindings = AxisBindings(QByteArray("Y") + QByteArray::number(m_axis));
        // The symbol goes in as the second binding, straight after the first one of AxisBindings,
        // which therefore must not come back empty.
        axisBindings.insert(axisBindings.begin() + 1,
                            {QVXExchange::Text, AxisProperty("PointSymbol"), {SymbolEdit}});
        bindings.insert(bindings.begin(), axisBindings.begin(), axisBindings.end());
    }
    Bind(std::move(bindings));
}

// The joined name is a temporary, so it is handed to Keep, whose pointer can be stored in bindings
// and members beyond this call. For axis 2, "PointSymbol" becomes "Y2PointSymbol".
const char* QVXGXPpgYAxis::AxisProperty(const char* name)
{
    return Keep(QByteArray("Y") + QByteArray::number(m_axis) + name);
}

void QVXGXPpgYAxis::InitPage()
{
    ShowColor();
    LoadVariables(false, Text(VariableEdit).toLong());
    // With no variables to choose from, the axis is disabled directly; otherwise the number of the
    // chosen variable decides, in OnVariableChanged.
    if (Variables().Count() > 0)
        ChangeVariable();
    else
        EnableAxis(false);
    auto* symbols = ControlAs<QComboBox>(SymbolList);
    // A symbol the list does not hold leaves it without selection.
    symbols->setCurrentIndex(symbols->findData(Text(SymbolEdit).toInt()));
}

void QVXGXPpgYAxis::PlaceManualRange()
{
    // The Y axes always open on the whole range of their variable, and an
    // apply writes what the page shows.
    SetManualPositions(0, Steps().rangeSteps);
    // Without this check, axis 0 would mark properties with names such as "Y0ManualMin".
    if (m_axis != 0)
    {
        MarkPropertyChanged(AxisProperty("ManualMin"));
        MarkPropertyChanged(AxisProperty("ManualMax"));
    }
}

// Variable number 0 means that the axis plots nothing. Text that is not a number also parses as 0
// and disables the axis.
void QVXGXPpgYAxis::OnVariableChanged()
{
    EnableAxis(Text(VariableEdit).toLong() != 0);
}

// The variable list is left out on purpose of the controls switched here: it must stay usable, or
// an axis without a variable could not be given one again. The manual minimum and maximum are left
// out too, and EnableManualRange deals with them at the end.
void QVXGXPpgYAxis::EnableAxis(bool enabled)
{
    SetAxisEnabled(enabled);
    EnableControls({SymbolList, ColorWell, MinTypeList, MaxTypeList, TickEdit, TickSpin, DecimalsEdit,
                    DecimalsSpin, ShowPredMax, PredLowerEdit, PredLowerSpin, PredUpperEdit, PredUpperSpin},
                   enabled);
    EnableManualRange();
}

// Skips the page's own axis and asks whether the others already use up the two places. With the X
// axis showing its maximum, one other Y axis is enough for true; without it, two are needed.
bool QVXGXPpgYAxis::TooManyPredictedMaxima()
{
    int others = 0;
    for (int axis = 1; axis <= AxisCount; ++axis)
    {
        if (axis == m_axis)
            continue;
        const QByteArray name = QByteArray("Y") + QByteArray::number(axis) + "ShowPredMax";
        others += ReadProperty(name.constData()).toBool() ? 1 : 0;
    }
    // Two axes at most, the X axis counted.
    return ReadProperty("XShowPredMax").toBool() ? others >= 1 : others >= 2;
}

// Keeps the lower bound between PredLowerMinimum and the current upper bound, wrapping at both
// ends. The wrap lands on the end itself and drops the remainder: with the upper bound at 90, a
// step of 5 from 88 gives 93 and so returns PredLowerMinimum. A step below the minimum returns 90.
int QVXGXPpgYAxis::StepLowerBound(int bound, int step) const
{
    const int upper = ControlAs<QSpinBox>(PredUpperEdit)->value();
    int next = bound + step;
    if (next < PredLowerMinimum)
        next = upper;
    else if (next > upper)
        next = PredLowerMinimum;
    return next;
}

// Mirror of StepLowerBound, between the current lower bound and PredUpperMaximum. With the lower
// bound at 60, a step of -1 from 60 gives 59 and wraps to the maximum; a step past the maximum
// returns 60. The bounds may be equal but do not cross.
int QVXGXPpgYAxis::StepUpperBound(int bound, int step) const
{
    const int lower = ControlAs<QSpinBox>(PredLowerEdit)->value();
    int next = bound + step;
    if (next < lower)
        next = PredUpperMaximum;
    else if (next > PredUpperMaximum)
        next = lower;
    return next;
}
