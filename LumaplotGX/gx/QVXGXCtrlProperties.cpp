/*
 * Puts each property change into m_model, raises the flags for what is now out of date, then asks
 * for a redraw. The usual setter ends in Changed or hands a member pointer to SetAxisValue, and a
 * flag kept per axis is a base flag plus the axis number. The value is stored before Refresh, so
 * the redraw meets the new value. Averaging, excluded data, the mode and freshly loaded properties
 * take their own paths.
 */
#include "QVXGXCtrl.h"

// The properties' setters: each marks what must be drawn or loaded again.
namespace
{
// In these three modes X must carry a time. SetVariable enforces it when the variable changes,
// SetMode when the mode does.
bool HoldsTimeAxis(short mode)
{
    return mode == 3 || mode == 4 || mode == 5;
}
} // namespace

// Flags go up before Refresh, so the redraw can see them. An empty list is allowed: it still marks
// the control modified and refreshes.
void QVXGXCtrl::Changed(std::initializer_list<int> flagsToRaise)
{
    SetModifiedFlag();
    for (int flag : flagsToRaise)
        m_model.Raise(flag);
    Refresh();
}

void QVXGXCtrl::SetVariable(int axis, int32_t value)
{
    // In mode 3, 4 or 5 an X variable that is not a time is replaced by elapsed minutes, not
    // refused. The Y axes and the other modes take the value as given.
    if (axis == GX_X && HoldsTimeAxis(m_model.mode) && !QVXGXModel::IsTimeVariable(value))
        value = QVXGXVariableId::ElapsedMinutes;
    m_model.props.axes[size_t(axis)].variable = value;
    Changed({QVXGXModel::VariableFlag + axis});
}

void QVXGXCtrl::SetColor(int axis, QVXColorRef value)
{
    SetAxisValue(axis, &QVXGXAxisProperties::color, value, QVXGXModel::ColourFlag + axis);
}

void QVXGXCtrl::SetManualMin(int axis, double value)
{
    SetAxisValue(axis, &QVXGXAxisProperties::manualMin, value, QVXGXModel::RangeFlag + axis);
}

void QVXGXCtrl::SetManualMax(int axis, double value)
{
    SetAxisValue(axis, &QVXGXAxisProperties::manualMax, value, QVXGXModel::RangeFlag + axis);
}

// The range flag must go up before Changed, whose Refresh would otherwise run without it. With
// minType 0 and maxType 1 on X, only the decimals flag is raised.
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
    SetAxisValue(axis, &QVXGXAxisProperties::tickDensity, value, QVXGXModel::TicksFlag + axis);
}

// Turning a maximum on is silently refused when two other axes, X included, already show one:
// nothing is stored, marked or redrawn. With Y1 and Y2 on, Y3 is refused, but setting Y1 again
// passes, because an axis does not count itself. Turning one off is always accepted.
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
    SetAxisValue(axis, &QVXGXAxisProperties::predRangeLowerBound, value, QVXGXModel::PredRangesFlag);
}

void QVXGXCtrl::SetPredRangeUpperBound(int axis, short value)
{
    SetAxisValue(axis, &QVXGXAxisProperties::predRangeUpperBound, value, QVXGXModel::PredRangesFlag);
}

void QVXGXCtrl::SetMinType(int axis, short value)
{
    SetAxisValue(axis, &QVXGXAxisProperties::minType, value, QVXGXModel::RangeFlag + axis);
}

void QVXGXCtrl::SetMaxType(int axis, short value)
{
    SetAxisValue(axis, &QVXGXAxisProperties::maxType, value, QVXGXModel::RangeFlag + axis);
}

void QVXGXCtrl::SetCurveFit(int axis, short value)
{
    SetAxisValue(axis, &QVXGXAxisProperties::curveFit, value, QVXGXModel::CurveFitFlag + axis);
}

void QVXGXCtrl::SetCurveFitShowStdError(int axis, bool value)
{
    SetAxisValue(axis, &QVXGXAxisProperties::curveFitShowStdError, value, QVXGXModel::StdErrorFlag + axis);
}

// Sends the present fit back through SetCurveFit, so a new window takes the same path as a new
// fit.
void QVXGXCtrl::SetCurveFitWindow(int axis, short value)
{
    m_model.props.axes[size_t(axis)].curveFitWindow = value;
    SetCurveFit(axis, m_model.props.axes[size_t(axis)].curveFit);
}

void QVXGXCtrl::SetPointSymbol(int axis, int32_t value)
{
    SetAxisValue(axis, &QVXGXAxisProperties::pointSymbol, value, QVXGXModel::PointSymbolFlag + axis);
}

void QVXGXCtrl::SetMarker(bool QVXGXProperties::*member, bool value)
{
    struct MarkerProperty
    {
        bool QVXGXProperties::*member;
        int marker;
    };
    // Links each member to its marker number. A member without a row is stored but never reaches
    // Changed, so a new marker property needs a row here.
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

// Without a server only the modified mark is set. With one, the flag goes up before the signal is
// emitted, and Refresh comes last.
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

// The value must be in the model before OnVisitChange runs; that call stands in for raising a flag
// here.
void QVXGXCtrl::SetOmitExcludedData(bool value)
{
    m_model.props.OmitExcludedData = value;
    SetModifiedFlag();
    OnVisitChange();
}

// Entering mode 3, 4 or 5 while X holds no time moves X to elapsed minutes. Leaving the mode does
// not bring the earlier variable back.
void QVXGXCtrl::SetMode(short value)
{
    m_model.mode = value;
    SetModifiedFlag();
    // Editing times needs time along X; the model reads any time it knows.
    if (HoldsTimeAxis(value) && !m_model.XIsTime())
    {
        m_model.props.axes[GX_X].variable = QVXGXVariableId::ElapsedMinutes;
        m_model.RaiseAxis(QVXGXModel::VariableFlag, GX_X);
    }
}

// The table's store functions write to the model without raising flags, so all are raised here.
// The control is not marked modified.
void QVXGXCtrl::OnPropertiesLoaded()
{
    m_model.RaiseAll();
    Refresh();
}
