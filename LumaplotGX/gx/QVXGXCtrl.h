/*
 * Holds the settings of a breath-by-breath plot as Qt properties and declares the calls that load,
 * draw, zoom and edit it. Settings live mostly in m_model.props, and the many named accessors for
 * the axes are thin wrappers that pass an axis index to one private setter per kind of setting.
 * Those setters raise update flags, which the next paint works off through UpdatePlot before
 * m_renderer draws. A server must be attached, by AttachCalcObject or from within UpdatePlot, and
 * a visit loaded before data can be plotted. Menu, dialogs and mouse act on the same model.
 */
#pragma once

#include "QVXGXModel.h"
#include "QVXGXRenderer.h"
#include "QVXGraphControl.h"

#include <QByteArray>
#include <QImage>

#include <functional>

class QVXGXTest;

// The breath-by-breath exercise graph: one X variable and up to four Y
// variables from the calculation server's gas-exchange data, with the test
// markers, predicted maxima and ranges, curve fits, reference lines,
// exclusions and data windows, and mouse editing of markers, exclusions and
// windows. One graph only: no montage, palette, title or footer.
//
// A property setter only stores its value and raises update flags; the
// drawing pass (UpdatePlot) works them off in a fixed order. Edits made with
// the mouse go to the server's current visit and are reported as signals.
class QVXGXCtrl : public QVXGraphControl
{
    Q_OBJECT
    Q_PROPERTY(int Y1Variable READ GetY1Variable WRITE SetY1Variable)
    Q_PROPERTY(int Y2Variable READ GetY2Variable WRITE SetY2Variable)
    Q_PROPERTY(int Y3Variable READ GetY3Variable WRITE SetY3Variable)
    Q_PROPERTY(int Y4Variable READ GetY4Variable WRITE SetY4Variable)
    Q_PROPERTY(int XVariable READ GetXVariable WRITE SetXVariable)
    Q_PROPERTY(uint Y4Color READ GetY4Color WRITE SetY4Color)
    Q_PROPERTY(uint Y1Color READ GetY1Color WRITE SetY1Color)
    Q_PROPERTY(uint Y2Color READ GetY2Color WRITE SetY2Color)
    Q_PROPERTY(uint Y3Color READ GetY3Color WRITE SetY3Color)
    Q_PROPERTY(uint XColor READ GetXColor WRITE SetXColor)
    Q_PROPERTY(double XManualMin READ GetXManualMin WRITE SetXManualMin)
    Q_PROPERTY(double XManualMax READ GetXManualMax WRITE SetXManualMax)
    Q_PROPERTY(double Y1ManualMin READ GetY1ManualMin WRITE SetY1ManualMin)
    Q_PROPERTY(double Y1ManualMax READ GetY1ManualMax WRITE SetY1ManualMax)
    Q_PROPERTY(double Y2ManualMin READ GetY2ManualMin WRITE SetY2ManualMin)
    Q_PROPERTY(double Y2ManualMax READ GetY2ManualMax WRITE SetY2ManualMax)
    Q_PROPERTY(double Y3ManualMin READ GetY3ManualMin WRITE SetY3ManualMin)
    Q_PROPERTY(double Y3ManualMax READ GetY3ManualMax WRITE SetY3ManualMax)
    Q_PROPERTY(double Y4ManualMin READ GetY4ManualMin WRITE SetY4ManualMin)
    Q_PROPERTY(double Y4ManualMax READ GetY4ManualMax WRITE SetY4ManualMax)
    Q_PROPERTY(short XDecimals READ GetXDecimals WRITE SetXDecimals)
    Q_PROPERTY(short Y1Decimals READ GetY1Decimals WRITE SetY1Decimals)
    Q_PROPERTY(short Y2Decimals READ GetY2Decimals WRITE SetY2Decimals)
    Q_PROPERTY(short Y3Decimals READ GetY3Decimals WRITE SetY3Decimals)
    Q_PROPERTY(short Y4Decimals READ GetY4Decimals WRITE SetY4Decimals)
    Q_PROPERTY(short XTickDensity READ GetXTickDensity WRITE SetXTickDensity)
    Q_PROPERTY(short Y1TickDensity READ GetY1TickDensity WRITE SetY1TickDensity)
    Q_PROPERTY(short Y2TickDensity READ GetY2TickDensity WRITE SetY2TickDensity)
    Q_PROPERTY(short Y3TickDensity READ GetY3TickDensity WRITE SetY3TickDensity)
    Q_PROPERTY(short Y4TickDensity READ GetY4TickDensity WRITE SetY4TickDensity)
    Q_PROPERTY(bool ConnectPoints READ GetConnectPoints WRITE SetConnectPoints)
    Q_PROPERTY(bool Y1ShowPredMax READ GetY1ShowPredMax WRITE SetY1ShowPredMax)
    Q_PROPERTY(bool Y2ShowPredMax READ GetY2ShowPredMax WRITE SetY2ShowPredMax)
    Q_PROPERTY(bool Y3ShowPredMax READ GetY3ShowPredMax WRITE SetY3ShowPredMax)
    Q_PROPERTY(bool Y4ShowPredMax READ GetY4ShowPredMax WRITE SetY4ShowPredMax)
    Q_PROPERTY(short Y1PredRangeLowerBound READ GetY1PredRangeLowerBound WRITE SetY1PredRangeLowerBound)
    Q_PROPERTY(short Y1PredRangeUpperBound READ GetY1PredRangeUpperBound WRITE SetY1PredRangeUpperBound)
    Q_PROPERTY(short Y2PredRangeLowerBound READ GetY2PredRangeLowerBound WRITE SetY2PredRangeLowerBound)
    Q_PROPERTY(short Y2PredRangeUpperBound READ GetY2PredRangeUpperBound WRITE SetY2PredRangeUpperBound)
    Q_PROPERTY(short Y3PredRangeLowerBound READ GetY3PredRangeLowerBound WRITE SetY3PredRangeLowerBound)
    Q_PROPERTY(short Y3PredRangeUpperBound READ GetY3PredRangeUpperBound WRITE SetY3PredRangeUpperBound)
    Q_PROPERTY(short Y4PredRangeLowerBound READ GetY4PredRangeLowerBound WRITE SetY4PredRangeLowerBound)
    Q_PROPERTY(short Y4PredRangeUpperBound READ GetY4PredRangeUpperBound WRITE SetY4PredRangeUpperBound)
    Q_PROPERTY(bool XMarkAT READ GetXMarkAT WRITE SetXMarkAT)
    Q_PROPERTY(short PointSymbolFrequency READ GetPointSymbolFrequency WRITE SetPointSymbolFrequency)
    Q_PROPERTY(bool XMarkRER1 READ GetXMarkRER1 WRITE SetXMarkRER1)
    Q_PROPERTY(bool XMarkExerciseStart READ GetXMarkExerciseStart WRITE SetXMarkExerciseStart)
    Q_PROPERTY(bool XMarkRecoveryStart READ GetXMarkRecoveryStart WRITE SetXMarkRecoveryStart)
    Q_PROPERTY(bool XMarkWorkStart READ GetXMarkWorkStart WRITE SetXMarkWorkStart)
    Q_PROPERTY(bool XShowPredMax READ GetXShowPredMax WRITE SetXShowPredMax)
    Q_PROPERTY(short XPredRangeLowerBound READ GetXPredRangeLowerBound WRITE SetXPredRangeLowerBound)
    Q_PROPERTY(short XPredRangeUpperBound READ GetXPredRangeUpperBound WRITE SetXPredRangeUpperBound)
    Q_PROPERTY(bool XMarkMaxWork READ GetXMarkMaxWork WRITE SetXMarkMaxWork)
    Q_PROPERTY(bool XMarkMaxVO2 READ GetXMarkMaxVO2 WRITE SetXMarkMaxVO2)
    Q_PROPERTY(short XMinType READ GetXMinType WRITE SetXMinType)
    Q_PROPERTY(short XMaxType READ GetXMaxType WRITE SetXMaxType)
    Q_PROPERTY(bool MaintainAxisAspectRatio READ GetMaintainAxisAspectRatio WRITE SetMaintainAxisAspectRatio)
    Q_PROPERTY(bool Y1CurveFitShowStdError READ GetY1CurveFitShowStdError WRITE SetY1CurveFitShowStdError)
    Q_PROPERTY(bool Y2CurveFitShowStdError READ GetY2CurveFitShowStdError WRITE SetY2CurveFitShowStdError)
    Q_PROPERTY(bool Y3CurveFitShowStdError READ GetY3CurveFitShowStdError WRITE SetY3CurveFitShowStdError)
    Q_PROPERTY(bool Y4CurveFitShowStdError READ GetY4CurveFitShowStdError WRITE SetY4CurveFitShowStdError)
    Q_PROPERTY(short Y1MinType READ GetY1MinType WRITE SetY1MinType)
    Q_PROPERTY(short Y1MaxType READ GetY1MaxType WRITE SetY1MaxType)
    Q_PROPERTY(short Y2MinType READ GetY2MinType WRITE SetY2MinType)
    Q_PROPERTY(short Y2MaxType READ GetY2MaxType WRITE SetY2MaxType)
    Q_PROPERTY(short Y3MinType READ GetY3MinType WRITE SetY3MinType)
    Q_PROPERTY(short Y3MaxType READ GetY3MaxType WRITE SetY3MaxType)
    Q_PROPERTY(short Y4MinType READ GetY4MinType WRITE SetY4MinType)
    Q_PROPERTY(short Y4MaxType READ GetY4MaxType WRITE SetY4MaxType)
    Q_PROPERTY(bool ShowVESpiroBars READ GetShowVESpiroBars WRITE SetShowVESpiroBars)
    Q_PROPERTY(bool ShowHRSpiroBars READ GetShowHRSpiroBars WRITE SetShowHRSpiroBars)
    Q_PROPERTY(bool ShowICVCMVV READ GetShowICVCMVV WRITE SetShowICVCMVV)
    Q_PROPERTY(uint BackgroundColor READ GetBackgroundColor WRITE SetBackgroundColor)
    Q_PROPERTY(short FontSize READ GetFontSize WRITE SetFontSize)
    Q_PROPERTY(bool XMarkEvents READ GetXMarkEvents WRITE SetXMarkEvents)
    Q_PROPERTY(short AverageType READ GetAverageType WRITE SetAverageType)
    Q_PROPERTY(short AverageX READ GetAverageX WRITE SetAverageX)
    Q_PROPERTY(short AverageY READ GetAverageY WRITE SetAverageY)
    Q_PROPERTY(short Y1CurveFit READ GetY1CurveFit WRITE SetY1CurveFit)
    Q_PROPERTY(short Y2CurveFit READ GetY2CurveFit WRITE SetY2CurveFit)
    Q_PROPERTY(short Y3CurveFit READ GetY3CurveFit WRITE SetY3CurveFit)
    Q_PROPERTY(short Y4CurveFit READ GetY4CurveFit WRITE SetY4CurveFit)
    Q_PROPERTY(bool XMarkRC READ GetXMarkRC WRITE SetXMarkRC)
    Q_PROPERTY(bool ShowRERLines READ GetShowRERLines WRITE SetShowRERLines)
    Q_PROPERTY(bool ShowJonesHRPredLines READ GetShowJonesHRPredLines WRITE SetShowJonesHRPredLines)
    Q_PROPERTY(bool ShowJonesVEPredLine READ GetShowJonesVEPredLine WRITE SetShowJonesVEPredLine)
    Q_PROPERTY(bool ShowMinVEVO2Line READ GetShowMinVEVO2Line WRITE SetShowMinVEVO2Line)
    Q_PROPERTY(int Y1PointSymbol READ GetY1PointSymbol WRITE SetY1PointSymbol)
    Q_PROPERTY(int Y2PointSymbol READ GetY2PointSymbol WRITE SetY2PointSymbol)
    Q_PROPERTY(int Y3PointSymbol READ GetY3PointSymbol WRITE SetY3PointSymbol)
    Q_PROPERTY(int Y4PointSymbol READ GetY4PointSymbol WRITE SetY4PointSymbol)
    Q_PROPERTY(bool ShowAveragingType READ GetShowAveragingType WRITE SetShowAveragingType)
    Q_PROPERTY(bool OmitExcludedData READ GetOmitExcludedData WRITE SetOmitExcludedData)
    Q_PROPERTY(short Y1CurveFitWindow READ GetY1CurveFitWindow WRITE SetY1CurveFitWindow)
    Q_PROPERTY(short Y2CurveFitWindow READ GetY2CurveFitWindow WRITE SetY2CurveFitWindow)
    Q_PROPERTY(short Y3CurveFitWindow READ GetY3CurveFitWindow WRITE SetY3CurveFitWindow)
    Q_PROPERTY(short Y4CurveFitWindow READ GetY4CurveFitWindow WRITE SetY4CurveFitWindow)
    Q_PROPERTY(double Y1CurveFitSlope READ GetY1CurveFitSlope WRITE SetY1CurveFitSlope)
    Q_PROPERTY(double Y1CurveFitIntercept READ GetY1CurveFitIntercept WRITE SetY1CurveFitIntercept)
    Q_PROPERTY(double Y1CurveFitCorrelation READ GetY1CurveFitCorrelation WRITE SetY1CurveFitCorrelation)
    Q_PROPERTY(double Y1CurveFitMean READ GetY1CurveFitMean WRITE SetY1CurveFitMean)
    Q_PROPERTY(double Y1CurveFitStdError READ GetY1CurveFitStdError WRITE SetY1CurveFitStdError)
    Q_PROPERTY(double Y2CurveFitSlope READ GetY2CurveFitSlope WRITE SetY2CurveFitSlope)
    Q_PROPERTY(double Y2CurveFitIntercept READ GetY2CurveFitIntercept WRITE SetY2CurveFitIntercept)
    Q_PROPERTY(double Y2CurveFitCorrelation READ GetY2CurveFitCorrelation WRITE SetY2CurveFitCorrelation)
    Q_PROPERTY(double Y2CurveFitMean READ GetY2CurveFitMean WRITE SetY2CurveFitMean)
    Q_PROPERTY(double Y2CurveFitStdError READ GetY2CurveFitStdError WRITE SetY2CurveFitStdError)
    Q_PROPERTY(double Y3CurveFitSlope READ GetY3CurveFitSlope WRITE SetY3CurveFitSlope)
    Q_PROPERTY(double Y3CurveFitIntercept READ GetY3CurveFitIntercept WRITE SetY3CurveFitIntercept)
    Q_PROPERTY(double Y3CurveFitCorrelation READ GetY3CurveFitCorrelation WRITE SetY3CurveFitCorrelation)
    Q_PROPERTY(double Y3CurveFitMean READ GetY3CurveFitMean WRITE SetY3CurveFitMean)
    Q_PROPERTY(double Y3CurveFitStdError READ GetY3CurveFitStdError WRITE SetY3CurveFitStdError)
    Q_PROPERTY(double Y4CurveFitSlope READ GetY4CurveFitSlope WRITE SetY4CurveFitSlope)
    Q_PROPERTY(double Y4CurveFitIntercept READ GetY4CurveFitIntercept WRITE SetY4CurveFitIntercept)
    Q_PROPERTY(double Y4CurveFitCorrelation READ GetY4CurveFitCorrelation WRITE SetY4CurveFitCorrelation)
    Q_PROPERTY(double Y4CurveFitMean READ GetY4CurveFitMean WRITE SetY4CurveFitMean)
    Q_PROPERTY(double Y4CurveFitStdError READ GetY4CurveFitStdError WRITE SetY4CurveFitStdError)
    Q_PROPERTY(QString VariableNameList READ GetVariableNameList WRITE SetVariableNameList)
    Q_PROPERTY(QString VariableNumberList READ GetVariableNumberList WRITE SetVariableNumberList)
    Q_PROPERTY(QString VariableMinimumList READ GetVariableMinimumList WRITE SetVariableMinimumList)
    Q_PROPERTY(QString VariableMaximumList READ GetVariableMaximumList WRITE SetVariableMaximumList)
    Q_PROPERTY(QString VariableStepList READ GetVariableStepList WRITE SetVariableStepList)
    Q_PROPERTY(QString VariableDecimalsList READ GetVariableDecimalsList WRITE SetVariableDecimalsList)
    Q_PROPERTY(bool EnableZoom READ GetEnableZoom WRITE SetEnableZoom)
    Q_PROPERTY(short Mode READ GetMode WRITE SetMode)

public:
    static constexpr uint32_t Version = QVXPropertyTable::MakeVersion(1, 12);
    // Size of the property stream the zoom dialog works on.
    static constexpr int ZoomStreamSize = 2000;
    // At most this many data windows.
    static constexpr int MaxDataWindows = 8;

    // A new control starts with zoom on and in mode 6, both set after the properties are
    // initialised.
    explicit QVXGXCtrl(QWidget* parent = nullptr);
    // Detaches from the server first, so that the calculation slot is given back while m_model
    // still exists.
    ~QVXGXCtrl() override;

    // Gives the base class its view of the same object that GX returns by its own type, so a
    // change made through either is seen by both. The reference is valid as long as the control
    // lives.
    QVXGraphModel& Model() override { return m_model; }
    QVXGXRenderer& Renderer() override { return m_renderer; }
    const QVXPropertyTable& PropertyTable() const override { return Table(); }
    // Static, so that the property table can be reached without a control. LoadZoomStream passes
    // it to QVXPropertyImage::Load together with m_model.
    static const QVXPropertyTable& Table();
    // Writing through this reference bypasses the property setters, and with them the update flags
    // they raise. Code that changes a setting this way must see to the flags itself: after an
    // append, paintEvent shows the old picture again unless a flag, a new size or m_forceRedraw
    // asks for a full pass.
    QVXGXModel& GX() { return m_model; }
    const QVXGXModel& GX() const { return m_model; }

    // The axis numbering starts here: index 0 of props.axes is X, and 1 to 4 are Y1 to Y4.
    // GetY3Variable reads axes[3], and SetY3Variable(7) becomes SetVariable(3, 7). A wrong index
    // in one of these pairs would still compile and would quietly read or change another axis.
    int GetY1Variable() const { return m_model.props.axes[1].variable; }
    void SetY1Variable(int value) { SetVariable(1, value); }
    int GetY2Variable() const { return m_model.props.axes[2].variable; }
    void SetY2Variable(int value) { SetVariable(2, value); }
    int GetY3Variable() const { return m_model.props.axes[3].variable; }
    void SetY3Variable(int value) { SetVariable(3, value); }
    int GetY4Variable() const { return m_model.props.axes[4].variable; }
    void SetY4Variable(int value) { SetVariable(4, value); }
    // X comes after the Y variables here but has index 0, so the order of the accessors must not
    // be taken for the order of the array.
    int GetXVariable() const { return m_model.props.axes[0].variable; }
    void SetXVariable(int value) { SetVariable(0, value); }
    uint GetY4Color() const { return m_model.props.axes[4].color; }
    void SetY4Color(uint value) { SetColor(4, value); }
    uint GetY1Color() const { return m_model.props.axes[1].color; }
    void SetY1Color(uint value) { SetColor(1, value); }
    uint GetY2Color() const { return m_model.props.axes[2].color; }
    void SetY2Color(uint value) { SetColor(2, value); }
    uint GetY3Color() const { return m_model.props.axes[3].color; }
    void SetY3Color(uint value) { SetColor(3, value); }
    uint GetXColor() const { return m_model.props.axes[0].color; }
    void SetXColor(uint value) { SetColor(0, value); }
    // Each limit has its own setter, so a pair passes through an in-between state: going from
    // 0..10 to 20..30 by the minimum first gives 20..10 until the maximum follows. Set both before
    // the next drawing pass, which is where the pair is put to use.
    double GetXManualMin() const { return m_model.props.axes[0].manualMin; }
    void SetXManualMin(double value) { SetManualMin(0, value); }
    double GetXManualMax() const { return m_model.props.axes[0].manualMax; }
    void SetXManualMax(double value) { SetManualMax(0, value); }
    double GetY1ManualMin() const { return m_model.props.axes[1].manualMin; }
    void SetY1ManualMin(double value) { SetManualMin(1, value); }
    double GetY1ManualMax() const { return m_model.props.axes[1].manualMax; }
    void SetY1ManualMax(double value) { SetManualMax(1, value); }
    double GetY2ManualMin() const { return m_model.props.axes[2].manualMin; }
    void SetY2ManualMin(double value) { SetManualMin(2, value); }
    double GetY2ManualMax() const { return m_model.props.axes[2].manualMax; }
    void SetY2ManualMax(double value) { SetManualMax(2, value); }
    double GetY3ManualMin() const { return m_model.props.axes[3].manualMin; }
    void SetY3ManualMin(double value) { SetManualMin(3, value); }
    double GetY3ManualMax() const { return m_model.props.axes[3].manualMax; }
    void SetY3ManualMax(double value) { SetManualMax(3, value); }
    double GetY4ManualMin() const { return m_model.props.axes[4].manualMin; }
    void SetY4ManualMin(double value) { SetManualMin(4, value); }
    double GetY4ManualMax() const { return m_model.props.axes[4].manualMax; }
    void SetY4ManualMax(double value) { SetManualMax(4, value); }
    short GetXDecimals() const { return m_model.props.axes[0].decimals; }
    void SetXDecimals(short value) { SetDecimals(0, value); }
    short GetY1Decimals() const { return m_model.props.axes[1].decimals; }
    void SetY1Decimals(short value) { SetDecimals(1, value); }
    short GetY2Decimals() const { return m_model.props.axes[2].decimals; }
    void SetY2Decimals(short value) { SetDecimals(2, value); }
    short GetY3Decimals() const { return m_model.props.axes[3].decimals; }
    void SetY3Decimals(short value) { SetDecimals(3, value); }
    short GetY4Decimals() const { return m_model.props.axes[4].decimals; }
    void SetY4Decimals(short value) { SetDecimals(4, value); }
    short GetXTickDensity() const { return m_model.props.axes[0].tickDensity; }
    void SetXTickDensity(short value) { SetTickDensity(0, value); }
    short GetY1TickDensity() const { return m_model.props.axes[1].tickDensity; }
    void SetY1TickDensity(short value) { SetTickDensity(1, value); }
    short GetY2TickDensity() const { return m_model.props.axes[2].tickDensity; }
    void SetY2TickDensity(short value) { SetTickDensity(2, value); }
    short GetY3TickDensity() const { return m_model.props.axes[3].tickDensity; }
    void SetY3TickDensity(short value) { SetTickDensity(3, value); }
    short GetY4TickDensity() const { return m_model.props.axes[4].tickDensity; }
    void SetY4TickDensity(short value) { SetTickDensity(4, value); }
    bool GetConnectPoints() const { return m_model.props.ConnectPoints; }
    void SetConnectPoints(bool value);
    bool GetY1ShowPredMax() const { return m_model.props.axes[1].showPredMax; }
    void SetY1ShowPredMax(bool value) { SetShowPredMax(1, value); }
    bool GetY2ShowPredMax() const { return m_model.props.axes[2].showPredMax; }
    void SetY2ShowPredMax(bool value) { SetShowPredMax(2, value); }
    bool GetY3ShowPredMax() const { return m_model.props.axes[3].showPredMax; }
    void SetY3ShowPredMax(bool value) { SetShowPredMax(3, value); }
    bool GetY4ShowPredMax() const { return m_model.props.axes[4].showPredMax; }
    void SetY4ShowPredMax(bool value) { SetShowPredMax(4, value); }
    // The two bounds are stored as a pair of shorts per axis. A fraction passed to these setters
    // from C++ is cut to a whole number on the way in: 82.7 arrives as 82.
    short GetY1PredRangeLowerBound() const { return m_model.props.axes[1].predRangeLowerBound; }
    void SetY1PredRangeLowerBound(short value) { SetPredRangeLowerBound(1, value); }
    short GetY1PredRangeUpperBound() const { return m_model.props.axes[1].predRangeUpperBound; }
    void SetY1PredRangeUpperBound(short value) { SetPredRangeUpperBound(1, value); }
    short GetY2PredRangeLowerBound() const { return m_model.props.axes[2].predRangeLowerBound; }
    void SetY2PredRangeLowerBound(short value) { SetPredRangeLowerBound(2, value); }
    short GetY2PredRangeUpperBound() const { return m_model.props.axes[2].predRangeUpperBound; }
    void SetY2PredRangeUpperBound(short value) { SetPredRangeUpperBound(2, value); }
    short GetY3PredRangeLowerBound() const { return m_model.props.axes[3].predRangeLowerBound; }
    void SetY3PredRangeLowerBound(short value) { SetPredRangeLowerBound(3, value); }
    short GetY3PredRangeUpperBound() const { return m_model.props.axes[3].predRangeUpperBound; }
    void SetY3PredRangeUpperBound(short value) { SetPredRangeUpperBound(3, value); }
    short GetY4PredRangeLowerBound() const { return m_model.props.axes[4].predRangeLowerBound; }
    void SetY4PredRangeLowerBound(short value) { SetPredRangeLowerBound(4, value); }
    short GetY4PredRangeUpperBound() const { return m_model.props.axes[4].predRangeUpperBound; }
    void SetY4PredRangeUpperBound(short value) { SetPredRangeUpperBound(4, value); }
    bool GetXMarkAT() const { return m_model.props.XMarkAT; }
    // The member pointer names the switch to write, so one private SetMarker serves eight markers:
    // AT, RC, RER1, the starts of exercise, recovery and work, maximum work and maximum VO2. The
    // events switch has its own setter, SetXMarkEvents.
    void SetXMarkAT(bool value) { SetMarker(&QVXGXProperties::XMarkAT, value); }
    short GetPointSymbolFrequency() const { return m_model.props.PointSymbolFrequency; }
    void SetPointSymbolFrequency(short value);
    bool GetXMarkRER1() const { return m_model.props.XMarkRER1; }
    void SetXMarkRER1(bool value) { SetMarker(&QVXGXProperties::XMarkRER1, value); }
    bool GetXMarkExerciseStart() const { return m_model.props.XMarkExerciseStart; }
    void SetXMarkExerciseStart(bool value) { SetMarker(&QVXGXProperties::XMarkExerciseStart, value); }
    bool GetXMarkRecoveryStart() const { return m_model.props.XMarkRecoveryStart; }
    void SetXMarkRecoveryStart(bool value) { SetMarker(&QVXGXProperties::XMarkRecoveryStart, value); }
    bool GetXMarkWorkStart() const { return m_model.props.XMarkWorkStart; }
    void SetXMarkWorkStart(bool value) { SetMarker(&QVXGXProperties::XMarkWorkStart, value); }
    // This switch is an axis setting with index 0 and not one of the markers, although its
    // accessors stand among theirs. It goes through SetShowPredMax just as those of Y1 to Y4 do.
    bool GetXShowPredMax() const { return m_model.props.axes[0].showPredMax; }
    void SetXShowPredMax(bool value) { SetShowPredMax(0, value); }
    short GetXPredRangeLowerBound() const { return m_model.props.axes[0].predRangeLowerBound; }
    void SetXPredRangeLowerBound(short value) { SetPredRangeLowerBound(0, value); }
    short GetXPredRangeUpperBound() const { return m_model.props.axes[0].predRangeUpperBound; }
    void SetXPredRangeUpperBound(short value) { SetPredRangeUpperBound(0, value); }
    bool GetXMarkMaxWork() const { return m_model.props.XMarkMaxWork; }
    void SetXMarkMaxWork(bool value) { SetMarker(&QVXGXProperties::XMarkMaxWork, value); }
    bool GetXMarkMaxVO2() const { return m_model.props.XMarkMaxVO2; }
    void SetXMarkMaxVO2(bool value) { SetMarker(&QVXGXProperties::XMarkMaxVO2, value); }
    short GetXMinType() const { return m_model.props.axes[0].minType; }
    void SetXMinType(short value) { SetMinType(0, value); }
    short GetXMaxType() const { return m_model.props.axes[0].maxType; }
    void SetXMaxType(short value) { SetMaxType(0, value); }
    bool GetMaintainAxisAspectRatio() const { return m_model.props.MaintainAxisAspectRatio; }
    void SetMaintainAxisAspectRatio(bool value);
    bool GetY1CurveFitShowStdError() const { return m_model.props.axes[1].curveFitShowStdError; }
    void SetY1CurveFitShowStdError(bool value) { SetCurveFitShowStdError(1, value); }
    bool GetY2CurveFitShowStdError() const { return m_model.props.axes[2].curveFitShowStdError; }
    void SetY2CurveFitShowStdError(bool value) { SetCurveFitShowStdError(2, value); }
    bool GetY3CurveFitShowStdError() const { return m_model.props.axes[3].curveFitShowStdError; }
    void SetY3CurveFitShowStdError(bool value) { SetCurveFitShowStdError(3, value); }
    bool GetY4CurveFitShowStdError() const { return m_model.props.axes[4].curveFitShowStdError; }
    void SetY4CurveFitShowStdError(bool value) { SetCurveFitShowStdError(4, value); }
    short GetY1MinType() const { return m_model.props.axes[1].minType; }
    void SetY1MinType(short value) { SetMinType(1, value); }
    short GetY1MaxType() const { return m_model.props.axes[1].maxType; }
    void SetY1MaxType(short value) { SetMaxType(1, value); }
    short GetY2MinType() const { return m_model.props.axes[2].minType; }
    void SetY2MinType(short value) { SetMinType(2, value); }
    short GetY2MaxType() const { return m_model.props.axes[2].maxType; }
    void SetY2MaxType(short value) { SetMaxType(2, value); }
    short GetY3MinType() const { return m_model.props.axes[3].minType; }
    void SetY3MinType(short value) { SetMinType(3, value); }
    short GetY3MaxType() const { return m_model.props.axes[3].maxType; }
    void SetY3MaxType(short value) { SetMaxType(3, value); }
    short GetY4MinType() const { return m_model.props.axes[4].minType; }
    void SetY4MinType(short value) { SetMinType(4, value); }
    short GetY4MaxType() const { return m_model.props.axes[4].maxType; }
    void SetY4MaxType(short value) { SetMaxType(4, value); }
    bool GetShowVESpiroBars() const { return m_model.props.ShowVESpiroBars; }
    // SetReference gets the flag as an argument because each of these reference drawings has its
    // own. A new one needs a member in QVXGXProperties, a flag in QVXGXModel and a step in the
    // drawing pass that works the flag off.
    void SetShowVESpiroBars(bool value)
    {
        SetReference(&QVXGXProperties::ShowVESpiroBars, value, QVXGXModel::VEBarsFlag);
    }
    bool GetShowHRSpiroBars() const { return m_model.props.ShowHRSpiroBars; }
    void SetShowHRSpiroBars(bool value)
    {
        SetReference(&QVXGXProperties::ShowHRSpiroBars, value, QVXGXModel::HRBarsFlag);
    }
    bool GetShowICVCMVV() const { return m_model.props.ShowICVCMVV; }
    void SetShowICVCMVV(bool value)
    {
        SetReference(&QVXGXProperties::ShowICVCMVV, value, QVXGXModel::ICVCMVVFlag);
    }
    uint GetBackgroundColor() const { return m_model.props.BackgroundColor; }
    void SetBackgroundColor(uint value);
    short GetFontSize() const { return m_model.props.FontSize; }
    void SetFontSize(short value);
    bool GetXMarkEvents() const { return m_model.props.XMarkEvents; }
    void SetXMarkEvents(bool value);
    short GetAverageType() const { return m_model.props.AverageType; }
    // Averaging is set through three properties, one at a time, but the AverageChanged signal
    // carries type, X and Y together. A receiver thus gets the complete state and need not read
    // the other two back.
    void SetAverageType(short value);
    short GetAverageX() const { return m_model.props.AverageX; }
    void SetAverageX(short value);
    short GetAverageY() const { return m_model.props.AverageY; }
    void SetAverageY(short value);
    short GetY1CurveFit() const { return m_model.props.axes[1].curveFit; }
    // Storing a new fit type does not compute the fit. The flags are worked off by the drawing
    // pass, so the slope and the other results below can still belong to the earlier choice until
    // UpdatePlot has run.
    void SetY1CurveFit(short value) { SetCurveFit(1, value); }
    short GetY2CurveFit() const { return m_model.props.axes[2].curveFit; }
    void SetY2CurveFit(short value) { SetCurveFit(2, value); }
    short GetY3CurveFit() const { return m_model.props.axes[3].curveFit; }
    void SetY3CurveFit(short value) { SetCurveFit(3, value); }
    short GetY4CurveFit() const { return m_model.props.axes[4].curveFit; }
    void SetY4CurveFit(short value) { SetCurveFit(4, value); }
    bool GetXMarkRC() const { return m_model.props.XMarkRC; }
    void SetXMarkRC(bool value) { SetMarker(&QVXGXProperties::XMarkRC, value); }
    bool GetShowRERLines() const { return m_model.props.ShowRERLines; }
    void SetShowRERLines(bool value)
    {
        SetReference(&QVXGXProperties::ShowRERLines, value, QVXGXModel::RERLinesFlag);
    }
    bool GetShowJonesHRPredLines() const { return m_model.props.ShowJonesHRPredLines; }
    void SetShowJonesHRPredLines(bool value)
    {
        // The flag is called HRBandFlag although the switch is ShowJonesHRPredLines, and the VE
        // switch below pairs with VEBandFlag in the same way. Swapping the two would raise the
        // other drawing's flag and leave this one as it was.
        SetReference(&QVXGXProperties::ShowJonesHRPredLines, value, QVXGXModel::HRBandFlag);
    }
    bool GetShowJonesVEPredLine() const { return m_model.props.ShowJonesVEPredLine; }
    void SetShowJonesVEPredLine(bool value)
    {
        SetReference(&QVXGXProperties::ShowJonesVEPredLine, value, QVXGXModel::VEBandFlag);
    }
    bool GetShowMinVEVO2Line() const { return m_model.props.ShowMinVEVO2Line; }
    void SetShowMinVEVO2Line(bool value)
    {
        SetReference(&QVXGXProperties::ShowMinVEVO2Line, value, QVXGXModel::MinVEVO2Flag);
    }
    int GetY1PointSymbol() const { return m_model.props.axes[1].pointSymbol; }
    void SetY1PointSymbol(int value) { SetPointSymbol(1, value); }
    int GetY2PointSymbol() const { return m_model.props.axes[2].pointSymbol; }
    void SetY2PointSymbol(int value) { SetPointSymbol(2, value); }
    int GetY3PointSymbol() const { return m_model.props.axes[3].pointSymbol; }
    void SetY3PointSymbol(int value) { SetPointSymbol(3, value); }
    int GetY4PointSymbol() const { return m_model.props.axes[4].pointSymbol; }
    void SetY4PointSymbol(int value) { SetPointSymbol(4, value); }
    bool GetShowAveragingType() const { return m_model.props.ShowAveragingType; }
    void SetShowAveragingType(bool value);
    bool GetOmitExcludedData() const { return m_model.props.OmitExcludedData; }
    void SetOmitExcludedData(bool value);
    short GetY1CurveFitWindow() const { return m_model.props.axes[1].curveFitWindow; }
    void SetY1CurveFitWindow(short value) { SetCurveFitWindow(1, value); }
    short GetY2CurveFitWindow() const { return m_model.props.axes[2].curveFitWindow; }
    void SetY2CurveFitWindow(short value) { SetCurveFitWindow(2, value); }
    short GetY3CurveFitWindow() const { return m_model.props.axes[3].curveFitWindow; }
    void SetY3CurveFitWindow(short value) { SetCurveFitWindow(3, value); }
    short GetY4CurveFitWindow() const { return m_model.props.axes[4].curveFitWindow; }
    void SetY4CurveFitWindow(short value) { SetCurveFitWindow(4, value); }
    // Results are read straight from m_model.fits without starting a calculation, so they are as
    // old as the pass that last filled them. The index is the axis number, as in props.axes, so Y2
    // is found in fits[2] even when Y1 has no fit.
    double GetY1CurveFitSlope() const { return m_model.fits[1].slope; }
    // The fit results cannot be set from outside. A write is accepted and dropped, so a client
    // that stores 2.5 here still reads the fitted slope afterwards. The empty body also leaves the
    // update flags alone.
    void SetY1CurveFitSlope(double) {}
    double GetY1CurveFitIntercept() const { return m_model.fits[1].intercept; }
    void SetY1CurveFitIntercept(double) {}
    double GetY1CurveFitCorrelation() const { return m_model.fits[1].correlation; }
    void SetY1CurveFitCorrelation(double) {}
    double GetY1CurveFitMean() const { return m_model.fits[1].mean; }
    void SetY1CurveFitMean(double) {}
    double GetY1CurveFitStdError() const { return m_model.fits[1].standardError; }
    void SetY1CurveFitStdError(double) {}
    double GetY2CurveFitSlope() const { return m_model.fits[2].slope; }
    void SetY2CurveFitSlope(double) {}
    double GetY2CurveFitIntercept() const { return m_model.fits[2].intercept; }
    void SetY2CurveFitIntercept(double) {}
    double GetY2CurveFitCorrelation() const { return m_model.fits[2].correlation; }
    void SetY2CurveFitCorrelation(double) {}
    double GetY2CurveFitMean() const { return m_model.fits[2].mean; }
    void SetY2CurveFitMean(double) {}
    double GetY2CurveFitStdError() const { return m_model.fits[2].standardError; }
    void SetY2CurveFitStdError(double) {}
    double GetY3CurveFitSlope() const { return m_model.fits[3].slope; }
    void SetY3CurveFitSlope(double) {}
    double GetY3CurveFitIntercept() const { return m_model.fits[3].intercept; }
    void SetY3CurveFitIntercept(double) {}
    double GetY3CurveFitCorrelation() const { return m_model.fits[3].correlation; }
    void SetY3CurveFitCorrelation(double) {}
    double GetY3CurveFitMean() const { return m_model.fits[3].mean; }
    void SetY3CurveFitMean(double) {}
    double GetY3CurveFitStdError() const { return m_model.fits[3].standardError; }
    void SetY3CurveFitStdError(double) {}
    double GetY4CurveFitSlope() const { return m_model.fits[4].slope; }
    void SetY4CurveFitSlope(double) {}
    double GetY4CurveFitIntercept() const { return m_model.fits[4].intercept; }
    void SetY4CurveFitIntercept(double) {}
    double GetY4CurveFitCorrelation() const { return m_model.fits[4].correlation; }
    void SetY4CurveFitCorrelation(double) {}
    double GetY4CurveFitMean() const { return m_model.fits[4].mean; }
    void SetY4CurveFitMean(double) {}
    double GetY4CurveFitStdError() const { return m_model.fits[4].standardError; }
    void SetY4CurveFitStdError(double) {}
    // The model makes up six lists about the variables: names, numbers, minima, maxima, steps and
    // decimals. AttachCalcObject has the loader fetch the variables, so read the lists after
    // attaching. Their setters drop what they are given, like those of the fit results.
    QString GetVariableNameList() const { return m_model.VariableNameList(); }
    void SetVariableNameList(const QString&) {}
    QString GetVariableNumberList() const { return m_model.VariableNumberList(); }
    void SetVariableNumberList(const QString&) {}
    QString GetVariableMinimumList() const { return m_model.VariableMinimumList(); }
    void SetVariableMinimumList(const QString&) {}
    QString GetVariableMaximumList() const { return m_model.VariableMaximumList(); }
    void SetVariableMaximumList(const QString&) {}
    QString GetVariableStepList() const { return m_model.VariableStepList(); }
    void SetVariableStepList(const QString&) {}
    QString GetVariableDecimalsList() const { return m_model.VariableDecimalsList(); }
    void SetVariableDecimalsList(const QString&) {}
    bool GetEnableZoom() const { return m_model.enableZoom; }
    // Stored without raising a flag. mouseDoubleClickEvent reads the value at each double click,
    // so a change counts from the next one and needs no repaint.
    void SetEnableZoom(bool value) { m_model.enableZoom = value; }
    short GetMode() const { return m_model.mode; }
    // A mode outside 0 to 8 makes paintEvent return before it draws anything or clears its two
    // redraw flags, so a pending redraw is kept until a drawable mode is set. Modes 1 and 2 can
    // add the threshold entries to the context menu.
    void SetMode(short value);

    // Calculation server. Attaching twice keeps the first server.
    void AttachCalcObject(IQVXExCalc* server);
    // May be called without a server, and more than once, because it returns when m_model.server
    // is null; the destructor relies on this. Otherwise the calculation slot, the base's link and
    // the model's pointer are given up in that order.
    void DetachCalcObject();
    // Makes sure of a calculation slot, loads the visit into m_model and asks for a repaint. The
    // AT and RC notifications end here too, after reloading their marker.
    void OnVisitChange() override;
    // Ignored without a server or a visit. Otherwise the loader's answer decides between drawing
    // the new breath onto the present picture and asking for a full redraw.
    void AddNewBreath();
    void OnATChanged();
    void OnRCChanged();
    void RTMarkExerciseStart();
    void RTMarkRecoveryStart();

    // Runs the drawing pass: attaches to the registered server when none is
    // attached, then works off the update flags. False when there is nothing
    // to draw (no server or no visit); the renderer shows why.
    bool UpdatePlot();

    // Pictures. DrawToDC draws the plot as the last drawing pass left it.
    void DrawToDC(QPainter& painter, const QRectF& bounds);
    // Writes the image's SVG data, whatever extension the name has. An existing file of that name
    // is removed and an empty one created before the picture is made, so when the result is false
    // the old file may already be gone. A control with an empty size is drawn at 640 by 480.
    bool DrawToFile(const QString& fileName);

    // The zoom: the properties as a stream of ZoomStreamSize bytes, and back.
    // A stream of another size, of another control or damaged is refused.
    QByteArray SaveZoomStream();
    bool LoadZoomStream(const QByteArray& stream);
    // The zoom dialog: shows a second control loaded from the stream and
    // attached to the server; true (with the stream updated) on OK.
    using ZoomDialog = std::function<bool(QByteArray& stream, IQVXExCalc* server, QWidget* parent)>;
    // Takes the dialog by value and moves it into storage shared by all controls, so one call
    // serves the whole program and a later call replaces the earlier dialog. With an empty
    // function installed, a double click does nothing while EnableZoom is on.
    static void SetZoomDialog(ZoomDialog dialog);
    // The curve-fits table of the context menu, shown modally on the control.
    static constexpr int CurveFitsCommand = 32768;
    using CurveFitsDialog = std::function<void(QVXGXCtrl& control)>;
    // With no dialog installed the menu entry still appears. Choosing it then does nothing, yet
    // RunOwnCommand returns true because the command is its own.
    static void SetCurveFitsDialog(CurveFitsDialog dialog);
    // The marker editing modes' menu: the threshold placed on the breath of
    // the exercise nearest where the menu was asked for.
    static constexpr int PlaceATCommand = 32770;
    // RunOwnCommand recognises its commands by these numbers alone, so they must differ from each
    // other and from the QVX_CMD values that share the menu. A new command also needs an entry in
    // OwnMenu.
    static constexpr int PlaceRCCommand = 32771;

signals:
    void AverageChanged(short nAvgType, short nAvgX, short nAvgY);
    // The argument is a time, the form in which PlaceThreshold stores a threshold, and not a
    // breath number. PickPoint, by contrast, sends a breath number.
    void ATChanged(int lNewATTime);
    void RCChanged(int lNewRCTime);
    // nExclusion tells the receiver which exclusion is meant. The changed and added signals carry
    // both times but the deleted signal only the number, so a receiver that needs the old times
    // must have kept them.
    void ExclusionChanged(short nExclusion, int lStartTime, int lEndTime);
    void ExclusionDeleted(short nExclusion);
    void ExclusionAdded(short nExclusion, int lStartTime, int lEndTime);
    // Carries no number, unlike the signals for exclusions and data windows.
    void ExerciseWindowChanged(int lStartTime, int lEndTime);
    void WindowChanged(short nWindow, int lStartTime, int lEndTime);
    void WindowDeleted(short nWindow);
    void WindowAdded(short nWindow, int lStartTime, int lEndTime);
    void PickPoint(int nBreath);
    // mouseDoubleClickEvent sends this only while EnableZoom is off. With zoom on, the double
    // click goes to the zoom dialog instead, and the base handler is not called either.
    void DblClick();

protected:
    // Matches the name exactly, case included, against AddNewBreath, RTMarkExerciseStart and
    // RTMarkRecoveryStart. False tells the caller that the name is not known here; true says that
    // the method was called, not that it had anything to do.
    bool InvokeByName(const std::string& name) override;
    // Built afresh on each call, so the threshold entries follow the mode, the visit and the
    // variables as they are when the menu is asked for.
    QList<QVXMenuItem> OwnMenu() const override;
    // Returns false just for commands that are not its own, so Properties and Copy are left to the
    // caller.
    bool RunOwnCommand(int command) override;
    // LoadZoomStream calls this after the property image has been taken in, and not after a
    // refused one. The image is loaded into m_model without going through the property setters, so
    // this is the place to react to the new values.
    void OnPropertiesLoaded() override;
    // The event's region is not looked at: the complete picture is painted on each call. Several
    // property changes made in a row are worked off together here, in one drawing pass.
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Compares the base's CalcObject() with m_model.server. Only a null base pointer with the
    // model's still set counts as a lost link; in the other cases nothing is changed.
    void FollowServerLink();
    // The list lets one setter raise several flags in a single call, while SetAxisValue passes
    // exactly one. An initializer_list only refers to its values, so it may be read during the
    // call but must not be kept.
    void Changed(std::initializer_list<int> flagsToRaise);
    // Writes one axis's setting and raises what it changes.
    template <class Value>
    void SetAxisValue(int axis, Value QVXGXAxisProperties::*member, Value value, int flag)
    {
        // Value is deduced from the member and from the argument, and both must give the same
        // type: for a short member the literal 2 does not compile, but short(2) does. The axis is
        // not checked, so callers must pass 0 to 4.
        m_model.props.axes[size_t(axis)].*member = value;
        // Raised after the value is stored, so whatever Changed sets off reads the new setting.
        Changed({flag});
    }
    // These setters take the index that the public accessors pass as a constant, so the range is
    // settled in this header: 0 where an X property exists, and 1 to 4 for the Y axes.
    void SetVariable(int axis, int32_t value);
    void SetColor(int axis, QVXColorRef value);
    void SetManualMin(int axis, double value);
    void SetManualMax(int axis, double value);
    void SetDecimals(int axis, short value);
    void SetTickDensity(int axis, short value);
    void SetShowPredMax(int axis, bool value);
    void SetPredRangeLowerBound(int axis, short value);
    void SetPredRangeUpperBound(int axis, short value);
    void SetMinType(int axis, short value);
    void SetMaxType(int axis, short value);
    // From here to SetPointSymbol the public accessors pass 1 to 4 only, because X has no property
    // for a fit, a fit window or a point symbol.
    void SetCurveFit(int axis, short value);
    void SetCurveFitShowStdError(int axis, bool value);
    void SetCurveFitWindow(int axis, short value);
    void SetPointSymbol(int axis, int32_t value);
    void SetMarker(bool QVXGXProperties::*member, bool value);
    // Differs from SetMarker in taking the flag as well, because the member pointer alone does not
    // tell which of the model's flags belongs to the switch.
    void SetReference(bool QVXGXProperties::*member, bool value, int flag);
    void AveragingChanged();

    // Says what the mouse has taken hold of. The states exclude one another, so a single value is
    // enough, and DragNone is the resting state in which m_drag starts.
    enum Drag
    {
        DragNone,
        DragAT,
        DragRC,
        DragFit,
        DragExerciseStart,
        DragRecoveryStart,
        DragExclusion,
        DragWindow,
    };
    enum Edge
    {
        EdgeStart,
        EdgeEnd,
        EdgeUndecided,
    };
    // The press, move and release steps take a bare position instead of a Qt event. It is in
    // widget coordinates and has to go through PlotPoint before it can be compared with values on
    // the axes.
    void PressAt(const QPointF& widgetPoint);
    void MoveTo(const QPointF& widgetPoint);
    void ReleaseAt(const QPointF& widgetPoint);
    // RunOwnCommand passes the x of this result on to PlaceThreshold. Passing a widget x there
    // would compile just as well, as both are plain numbers, but the threshold could land on the
    // wrong breath.
    QPointF PlotPoint(const QPointF& widgetPoint) const;
    // Takes a widget position, whereas NearestBreath and ExerciseBreathTimeNear take a single x in
    // plot coordinates. The two kinds must not be mixed.
    int BreathNear(const QPointF& widgetPoint) const;
    // The drawn row nearest x, among the rows accepts takes when given.
    int NearestBreath(double x, const std::function<bool(int row)>& accepts = {}) const;
    // The time of the test's own breath, between Start Exercise and Start
    // Rec, that stands nearest x; -1 when the exercise holds none.
    int ExerciseBreathTimeNear(double x) const;
    // Places the AT or RC marker's threshold by hand at x: stored as that
    // breath's time, or refused with a message (no breath of the exercise,
    // an RC not after the AT). True when placed.
    bool PlaceThreshold(int marker, double x);
    void MoveMarkerLine(int marker, double x);
    void RedrawExclusions();
    void RecomputeWindows();
    bool AnyCurveFit() const;
    // The server's current test, where edits made here are kept.
    QVXGXTest* EditableTest() const;
    // An edit has to reach the server's test as well as the model: OnVisitChange loads the visit
    // into the model again, and an edit held in the model alone could be lost there.
    void StoreExclusions();
    void StoreDataWindows();

    // Must stay declared before m_renderer. Members are constructed in this order whatever the
    // initialiser list says, and the constructor hands m_model to m_renderer. On destruction the
    // renderer goes first, so it does not outlive the model it was given.
    QVXGXModel m_model;
    QVXGXRenderer m_renderer;
    Drag m_drag = DragNone;
    Edge m_edge = EdgeUndecided;
    int m_dragIndex = -1;
    double m_anchor = 0.0;
    double m_lastFitX = 0.0;
    int m_breathUnderMouse = -1;
    // Set by AddNewBreath once the newest breath has been drawn into the picture. It only allows
    // paintEvent to reuse that picture, and a forced redraw, a raised flag or a new size overrides
    // it: with a picture of 800 by 600 and a control now 900 by 600, the full pass runs.
    bool m_appendedOnly = false;
    // Starts true, so the first paint that draws runs a full pass even if a breath was appended
    // before it.
    bool m_forceRedraw = true;
};
