#pragma once

#include "QVXColorRef.h"
#include "QVXCurveFit.h"
#include "QVXGraphModel.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <array>
#include <bitset>
#include <cstdint>
#include <limits>
#include <vector>

class IQVXExCalc;

// Axis indexes: the X axis first, then Y1..Y4 (Y1 and Y2 left, Y3 and Y4 right).
constexpr int GX_X = 0;
constexpr int GX_Y1 = 1;
constexpr int GX_Y2 = 2;
constexpr int GX_Y3 = 3;
constexpr int GX_Y4 = 4;
constexpr int GX_AXIS_COUNT = 5;

// The value that breaks a line: a missing value, and every value of exactly 0.
inline constexpr double QVX_GX_HOLE = std::numeric_limits<double>::max();

// Variable identifiers the graph treats specially.
namespace QVXGXVariableId
{
constexpr int32_t ElapsedMinutes = 3021;
constexpr int32_t ElapsedSeconds = 3022;
constexpr int32_t Work = 1073;
constexpr int32_t TimeOfDay = 22; // seconds from the test's start
// From Start Exercise, held at Start Rec.
constexpr int32_t ExerciseSeconds = 1195;
constexpr int32_t ExerciseMinutes = 1197;
constexpr int32_t VE = 3032;
constexpr int32_t VT = 3028;
constexpr int32_t VTBTPS = 3192;
constexpr int32_t RER = 1060;
constexpr int32_t VEVO2 = 3061;
constexpr int32_t HeartRate = 3068;
constexpr int32_t HeartRateECG = 3078;
constexpr int32_t VO2 = 3190;
constexpr int32_t VCO2 = 3191;
constexpr int32_t VO2ml = 3058;
constexpr int32_t VO2PerKg = 3059;
} // namespace QVXGXVariableId

// Persisted properties of one axis. The Y-only fields are unused for X.
struct QVXGXAxisProperties
{
    int32_t variable = 0;
    QVXColorRef color = 0;
    double manualMin = 0.0;
    double manualMax = 0.0;
    short decimals = 0;
    short tickDensity = 0;
    bool showPredMax = false;
    short predRangeLowerBound = 100; // per cent of the predicted maximum
    short predRangeUpperBound = 100;
    short minType = 1; // Y: 0 automatic, 1 manual; X: 0 manual, 1 exercise start, 2 recovery start
    short maxType = 0; // Y: 0 automatic, 1 manual; X: 0 manual, 1 automatic, 2 recovery start
    short curveFit = 0;
    bool curveFitShowStdError = false;
    short curveFitWindow = 2;
    int32_t pointSymbol = 2;
};

struct QVXGXProperties
{
    std::array<QVXGXAxisProperties, GX_AXIS_COUNT> axes;
    bool ConnectPoints = false;
    short PointSymbolFrequency = 1;
    bool XMarkAT = false;
    bool XMarkRC = false;
    bool XMarkRER1 = false;
    bool XMarkExerciseStart = false;
    bool XMarkRecoveryStart = false;
    bool XMarkWorkStart = false;
    bool XMarkMaxWork = false;
    bool XMarkMaxVO2 = false;
    bool XMarkEvents = false;
    bool MaintainAxisAspectRatio = false;
    bool ShowVESpiroBars = false;
    bool ShowHRSpiroBars = false;
    bool ShowICVCMVV = false;
    bool ShowRERLines = false;
    bool ShowJonesHRPredLines = false;
    bool ShowJonesVEPredLine = false;
    bool ShowMinVEVO2Line = false;
    bool ShowAveragingType = true;
    bool OmitExcludedData = true;
    QVXColorRef BackgroundColor = 0xFFFFFF;
    short FontSize = 10;
    short AverageType = 0;
    short AverageX = 5;
    short AverageY = 180;
};

// A variable as the server lists it for the graph.
struct QVXGXVariableInfo
{
    QString name;
    int32_t id = 0;
    double defaultMinimum = 0.0;
    double defaultMaximum = 10.0;
    double step = 1.0;
    short decimals = 0;
    short graphDecimals = 0;
    QString unit;
    double autoScaleMinimum = 0.0;
};

// One line or symbol series of the plot, in plot coordinates 0..1. A point
// with a hole coordinate breaks the line.
struct QVXGXSeries
{
    enum Pattern : int
    {
        NoLine = 1,
        Solid = 2,
        Dotted = 3,
        Dashed = 4,
        DashDot = 5,
    };
    std::vector<QPointF> points;
    int first = 0; // drawn points first..last
    int last = -1;
    bool shown = false;
    int pattern = Solid;
    QVXColorRef colour = 0;
    int width = 1;
    int pointStyle = 0; // 0: no symbol
    QVXColorRef pointColour = 0;
    int pointSize = 5;
};

// A text placed at plot coordinates; hidden texts and texts at -10 are not drawn.
struct QVXGXText
{
    QString text;
    QPointF position;
    bool shown = true;
    QVXColorRef colour = 0;
    // Horizontal: -1 left edge at x, 0 centred, 1 right edge at x. Vertical:
    // -1 top at y (below the point), 0 centred, 1 bottom at y (above).
    int alignX = 0;
    int alignY = 0;
};

// A filled area of the plot: a predicted range or an exclusion.
struct QVXGXArea
{
    QRectF plotRect; // x0..x1, y0..y1 in plot coordinates
    QVXColorRef colour = 0;
    Qt::BrushStyle pattern = Qt::BDiagPattern;
};

// A data window or an exclusion in whole seconds of test time.
struct QVXGXTimeWindow
{
    int32_t start = 0;
    int32_t end = 0;
    bool operator==(const QVXGXTimeWindow&) const = default;
};

struct QVXGXFitResult
{
    double slope = 0.0;
    double intercept = 0.0;
    double correlation = 0.0;
    double mean = 0.0;
    double standardError = 0.0;
};

// Markers on the X axis.
constexpr int GX_MARK_WORK_START = 0;
constexpr int GX_MARK_RER1 = 1;
constexpr int GX_MARK_MAX_VO2 = 2;
constexpr int GX_MARK_MAX_WORK = 3;
constexpr int GX_MARK_EXERCISE_START = 4;
constexpr int GX_MARK_RECOVERY_START = 5;
constexpr int GX_MARK_AT = 6;
constexpr int GX_MARK_RC = 7;
constexpr int GX_MARK_COUNT = 8;

// Everything the gas-exchange graph holds: its properties, the data read
// from the calculation server, the derived plot content (series, areas and
// texts in plot coordinates) and the update flags that a property change
// raises and the drawing pass clears.
class QVXGXModel : public QVXGraphModel
{
public:
    // Series of the plot.
    enum Series : int
    {
        S_TICKS = 0, // 0..4: X, Y1..Y4 tick marks
        S_AXIS_BOTTOM = 5,
        S_AXIS_LEFT = 6,
        S_AXIS_RIGHT = 7,
        S_WORK_START = 8,
        S_RER1 = 9,
        S_MAX_VO2 = 10,
        S_MAX_WORK = 11,
        S_EXERCISE_START = 12,
        S_RECOVERY_START = 13,
        S_DATA = 14,     // 14..17: Y1..Y4 data (index 13 + axis)
        S_PRED_MAX = 18, // 18..21: Y1..Y4 predicted maximum (17 + axis)
        S_AT = 22,
        S_SAMPLE_SYMBOL = 23, // 23..26
        S_FIT = 27,           // 27..30 (26 + axis)
        S_X_PRED_MAX = 31,
        S_SYMBOLS = 32, // 32..35 (31 + axis)
        S_EVENTS = 36,
        S_STD_ERROR_UPPER = 37, // 37..40
        S_STD_ERROR_LOWER = 41, // 41..44
        S_VE_BARS = 45,
        S_HR_BARS = 46,
        S_MVV = 47,
        S_IC = 48,
        S_VC = 49,
        S_RC = 50,
        S_RER_07 = 51,
        S_RER_10 = 52,
        S_RER_081 = 53,
        S_HR_BAND = 54,
        S_VE_BAND = 55,
        S_MIN_VE_VO2 = 56,
        S_COUNT = 57,
    };

    // Update flags; per-axis flags are the first of five (X, Y1..Y4).
    enum Flag : int
    {
        FontFlag,
        BackgroundFlag,
        ColourFlag,
        PointSymbolFlag = ColourFlag + GX_AXIS_COUNT,
        VariableFlag = PointSymbolFlag + GX_AXIS_COUNT,
        RangeFlag = VariableFlag + GX_AXIS_COUNT,
        DecimalsFlag = RangeFlag + GX_AXIS_COUNT,
        TicksFlag = DecimalsFlag + GX_AXIS_COUNT,
        PredMaxFlag = TicksFlag + GX_AXIS_COUNT,
        CurveFitFlag = PredMaxFlag + GX_AXIS_COUNT,
        StdErrorFlag = CurveFitFlag + GX_AXIS_COUNT,
        MarkerFlag = StdErrorFlag + GX_AXIS_COUNT, // eight, by QVXGXMarker
        EventsFlag = MarkerFlag + GX_MARK_COUNT,
        PredRangesFlag,
        ConnectPointsFlag,
        SymbolsFlag,
        ICVCMVVFlag,
        RERLinesFlag,
        MinVEVO2Flag,
        HRBandFlag,
        VEBandFlag,
        VEBarsFlag,
        HRBarsFlag,
        AveragingFlag,
        FlagCount,
    };

    QVXGXModel();

    QVXGXProperties props;
    bool enableZoom = true;
    short mode = 6;

    // Server link.
    IQVXExCalc* server = nullptr;
    bool haveVisit = false;
    int32_t calcSlot = -1;
    int32_t scriptType = 0;
    std::vector<QVXGXVariableInfo> variables;

    // Data: one value per breath.
    int breathCount = 0;
    std::vector<double> xs;
    std::array<std::vector<double>, GX_AXIS_COUNT> ys; // [1..4]
    std::vector<double> eventXs;

    // Markers.
    std::array<double, GX_MARK_COUNT> markerX{};
    std::array<int, GX_MARK_COUNT> markerBreath{};
    std::array<double, GX_MARK_COUNT> markerPosition{};
    double maxWorkWatts = 0.0;
    double largestExerciseX = 0.0;
    double lastBreathPosition = 0.0;
    int firstDrawnBreath = 0;
    int lastDrawnBreath = 0;

    // Per axis.
    std::array<double, GX_AXIS_COUNT> predictedMax{};
    std::array<double, GX_AXIS_COUNT> predictedPosition{};
    std::array<double, GX_AXIS_COUNT> shownMin{};
    std::array<double, GX_AXIS_COUNT> shownMax{};
    std::array<double, GX_AXIS_COUNT> autoMin{};
    std::array<double, GX_AXIS_COUNT> autoMax{};
    std::array<double, GX_AXIS_COUNT> autoScaleMinimum{};
    std::array<std::array<double, 11>, GX_AXIS_COUNT> ticks{};
    std::array<int, GX_AXIS_COUNT> labelCount{};
    std::array<bool, GX_AXIS_COUNT> axisTextsCreated{};

    // Curve fits per Y axis.
    std::array<QVXCurveFit, GX_AXIS_COUNT> curveFits;
    std::array<QVXGXFitResult, GX_AXIS_COUNT> fits;
    std::array<std::vector<double>, GX_AXIS_COUNT> fitXs;
    std::array<std::vector<double>, GX_AXIS_COUNT> fitYs;
    std::array<bool, GX_AXIS_COUNT> fitShown{};

    // Patient and test values.
    int age = 0;
    int sex = 0;
    double height = 0.0;
    double weight = 0.0;
    double inspiratoryCapacity = 0.0;
    double vitalCapacity = 0.0;
    double maxVoluntaryVentilation = 0.0;
    double minVEVO2 = 0.0;
    double heartRateBandSlope = 0.0;

    // The test's Start Exercise and Start Rec (seconds) the X values were
    // computed with: an X counted from Start Exercise reads them.
    int32_t exerciseStartSeconds = 0;
    int32_t recoveryStartSeconds = 0;

    std::vector<QVXGXTimeWindow> dataWindows;
    std::vector<QVXGXTimeWindow> exclusions;
    std::vector<std::pair<double, double>> windowPositions;

    // Plot content.
    std::array<QVXGXSeries, S_COUNT> series;
    std::vector<QVXGXArea> areas;
    std::array<QVXGXText, GX_AXIS_COUNT> axisTitles;
    std::array<std::array<QVXGXText, 11>, GX_AXIS_COUNT> tickLabels;
    std::array<QVXGXText, GX_MARK_COUNT> markerLabels; // AT, RC, R=1, Rec, %dW (others unused)
    QVXGXText labelMVV, labelIC, labelVC;
    std::array<std::array<QVXGXText, 3>, 8> windowLabels; // "<", ">", number

    std::bitset<FlagCount> flags;
    void Raise(int flag) { flags.set(static_cast<size_t>(flag)); }
    void RaiseAxis(int firstFlag, int axis) { flags.set(static_cast<size_t>(firstFlag + axis)); }
    bool Take(int flag);
    void RaiseAll() { flags.set(); }

    // Mapping of a value onto its axis: 0..1, or the hole for 0 and the hole.
    double Map(int axis, double value) const;
    double UnmapX(double position) const;

    // Test time along X. Every reader and writer of a time on the X axis
    // goes through these: X may count minutes or seconds, from the test's
    // start or from Start Exercise. Any other X is read as minutes from the
    // test's start.
    static bool IsTimeVariable(int32_t variable);
    bool XIsTime() const { return IsTimeVariable(props.axes[GX_X].variable); }
    // The X value of a test time in seconds, as the derived data compute it.
    double XValueAtSeconds(double seconds) const;
    // The test time in seconds of an X value. Where X counts from Start
    // Exercise and holds at Start Rec, a value before the exercise is Start
    // Exercise and the held value (or beyond) is Start Rec.
    double SecondsAtXValue(double value) const;
    // The position of a test time along X; unlike Map, 0 is a place.
    double PositionAtSeconds(double seconds) const;
    // The test time at a position along X in whole seconds, rounded as a
    // breath's time is.
    int32_t SecondsAt(double position) const;

    const QVXGXVariableInfo* FindVariable(int32_t id) const;
    bool HasVariable(int axis) const { return props.axes[static_cast<size_t>(axis)].variable != 0; }
    bool AnyYVariable() const;

    QString VariableNameList() const;
    QString VariableNumberList() const;
    QString VariableMinimumList() const;
    QString VariableMaximumList() const;
    QString VariableStepList() const;
    QString VariableDecimalsList() const;

    // Resets markers and ranges as a visit change does.
    void ResetMarkersAndRanges();
    // The fixed series and texts of a fresh chart.
    void PrepareChart();
};
