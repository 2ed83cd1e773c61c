/*
 * Fits a gain curve for each breathing direction from calibration syringe strokes and evaluates it
 * for a voltage. Build turns measured volumes into relative gains, then fits a logarithm to the
 * low strokes, a parabola to the middle ones and a straight line to the high ones. Each fit works
 * on voltage magnitudes, and the low and mid fits also record where their range ends. Linearize
 * picks the direction by the sign of the voltage, and GainCurve picks the equation by those
 * boundaries. Strokes are addressed by index, so they have to arrive ordered from low to high.
 */
#include "QVXDress1Dress24FlowVLin.h"

#include "QVXAssert.h"
#include "QVXEoFit.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

namespace
{

constexpr int FewestStrokes = 4;
constexpr int MostStrokes = 9;
// Where a fast range with a single stroke gets its second point.
constexpr double FullScaleVolts = 10.0;
constexpr int ErrorTextSize = 256;

enum StrokeRange
{
    LowRange,
    MidRange,
    HighRange,
};

struct RangeIndexes
{
    int first;
    int last;
};

// Stroke index ranges of the three fits; false (reported) for a stroke count
// the set-up does not use.
bool FindRange(int strokeCount, int algorithm, StrokeRange range, RangeIndexes& indexes)
{
    // low, mid, high
    static const RangeIndexes algorithmZero[] = {{0, 1}, {1, 3}, {3, 3}};
    // Neighbouring ranges share a stroke, so both fits use the point where one equation hands over
    // to the next. The empty row for 6 holds its place so that the count minus 4 stays the row
    // index.
    static const RangeIndexes byStrokes[][3] = {
        /* 4 */ {{0, 1}, {1, 3}, {3, 3}},
        /* 5 */ {{0, 1}, {1, 3}, {3, 4}},
        /* 6 */ {}, // refused below
        /* 7 */ {{0, 1}, {1, 5}, {5, 6}},
        /* 8 */ {{0, 2}, {2, 5}, {5, 7}},
        /* 9 */ {{0, 2}, {2, 6}, {6, 8}},
    };
    // This choice ignores the stroke count: strokes after index 3 take no part in the fits.
    if (algorithm == 0)
    {
        indexes = algorithmZero[range];
        return true;
    }
    if (strokeCount < FewestStrokes || strokeCount > MostStrokes || strokeCount == 6)
    {
        QVX_REPORT("Invalid number of strokes %d!", strokeCount);
        return false;
    }
    // Seven strokes select row 3, whose middle range is strokes 1 to 5.
    indexes = byStrokes[strokeCount - FewestStrokes][range];
    return true;
}

// Syringe volume over each measured volume, scaled so the largest is 1.
std::vector<double> RelativeGains(double syringeVolume, const std::vector<double>& measuredVolumes)
{
    std::vector<double> gains;
    // A zero volume gets gain 0 instead of a division by zero. The magnitude is used, so the sign
    // of a measured volume does not matter.
    for (double volume : measuredVolumes)
        gains.push_back(volume == 0.0 ? 0.0 : syringeVolume / std::fabs(volume));
    // For a positive syringe volume the largest gain belongs to the smallest nonzero volume, and
    // the syringe volume itself cancels out. Volumes 2 and 4 end as gains 1 and 0.5.
    const double largest = gains.empty() ? 0.0 : *std::max_element(gains.begin(), gains.end());
    if (largest > 0.0)
    {
        for (double& gain : gains)
            gain /= largest;
    }
    return gains;
}

struct FitPoints
{
    std::vector<double> x;
    std::vector<double> y;

    double LargestX() const { return x.empty() ? 0.0 : *std::max_element(x.begin(), x.end()); }
};

FitPoints CollectPoints(const RangeIndexes& range, const std::vector<double>& volts,
                        const std::vector<double>& gains)
{
    FitPoints points;
    // Clamping to the strokes present keeps the indexing valid; a range wholly beyond them yields
    // no points, which the callers detect by the size.
    const int first = std::max(range.first, 0);
    const int last = std::min(range.last, int(volts.size()) - 1);
    for (int i = first; i <= last; ++i)
    {
        // Magnitudes, because GainCurve::Evaluate is also given a magnitude for either direction.
        points.x.push_back(std::fabs(volts[size_t(i)]));
        points.y.push_back(gains[size_t(i)]);
    }
    return points;
}

// The name must match a coefficient in the equation text, and the pointer tells where its result
// goes, so the target must outlive the fit.
struct Parameter
{
    const char* name;
    double initialValue;
    double* fitted;
};

void ReportFitError(int fit)
{
    char text[ErrorTextSize];
    EoFitErrStr(fit, text, ErrorTextSize);
    QVX_REPORT("Curve fit error: %s", text);
}

// The fitted values are written only when the whole fit succeeded.
bool FitEquation(const char* equation, const FitPoints& points, std::initializer_list<Parameter> parameters)
{
    // The handle is closed on success and failure alike, at the single exit below, so an early
    // return added in between would leak it.
    const int fit = EoFitEqCreate(equation, points.x.data(), points.y.data(), int(points.x.size()));
    bool fitted = EoFitErrNo(fit) == 0;
    if (fitted)
    {
        // Starting values have to be in place before the optimization runs.
        for (const Parameter& parameter : parameters)
            EoFitEqSetInitialValue(fit, parameter.name, parameter.initialValue);
        fitted = EoFitOptimize(fit) != 0;
    }
    if (fitted)
    {
        for (const Parameter& parameter : parameters)
            EoFitEqGetParam(fit, parameter.name, parameter.fitted);
    }
    else
    {
        // The error text is fetched through the handle and so must be read before the close.
        ReportFitError(fit);
    }
    EoFitClose(fit);
    return fitted;
}

// Converts integers in thousandths to plain units, such as 1500 to 1.5.
std::vector<double> FromThousandths(const std::vector<int32_t>& values)
{
    std::vector<double> result;
    for (int32_t value : values)
        result.push_back(value * 0.001);
    return result;
}

} // namespace

double QVXDress1Dress24FlowVLin::GainCurve::Evaluate(double voltsMagnitude) const
{
    const double x = voltsMagnitude;
    // A voltage exactly on a boundary belongs to the higher range. The logarithm needs a magnitude
    // above zero, which Linearize ensures by handling zero itself.
    if (x < std::fabs(lowMidBoundary))
        return lowA * std::log(x) + lowB;
    if (x < std::fabs(midHighBoundary))
        return midA * x * x + midB * x + midC;
    return highA * x + highB;
}

bool QVXDress1Dress24FlowVLin::Build(double syringeVolume, int algorithm, int transducerKind,
                                     const std::vector<double>& targetFlows,
                                     const std::vector<double>& inspiratoryVolts,
                                     const std::vector<double>& inspiratoryVolumes,
                                     const std::vector<double>& expiratoryVolts,
                                     const std::vector<double>& expiratoryVolumes)
{
    // The target flows supply only the number of strokes. All five lists must agree in length,
    // since one index addresses the same stroke in each; a mismatch is refused before any member
    // changes.
    const size_t strokeCount = targetFlows.size();
    if (strokeCount < FewestStrokes || inspiratoryVolts.size() != strokeCount ||
        inspiratoryVolumes.size() != strokeCount || expiratoryVolts.size() != strokeCount ||
        expiratoryVolumes.size() != strokeCount)
    {
        QVX_REPORT("Invalid number of strokes!");
        return false;
    }

    // Must be set before the fits, which read it to choose their stroke ranges.
    m_algorithm = algorithm;
    m_transducerKind = transducerKind;
    const std::vector<double> inspiratoryGains = RelativeGains(syringeVolume, inspiratoryVolumes);
    const std::vector<double> expiratoryGains = RelativeGains(syringeVolume, expiratoryVolumes);
    m_inspiratoryVolts = inspiratoryVolts;
    m_expiratoryVolts = expiratoryVolts;
    // A build that stops early leaves the defaults for the ranges it did not reach.
    m_inspiratory = GainCurve();
    m_expiratory = GainCurve();

    // The fits run range by range, expiratory first, and the chain stops at the first failure. A
    // stroke count refused by FindRange, such as 6 with a nonzero algorithm, therefore fails in
    // the first fit, after both curves have been reset.
    return FitLow(m_expiratory, m_expiratoryVolts, expiratoryGains) &&
           FitLow(m_inspiratory, m_inspiratoryVolts, inspiratoryGains) &&
           FitMid(m_expiratory, m_expiratoryVolts, expiratoryGains) &&
           FitMid(m_inspiratory, m_inspiratoryVolts, inspiratoryGains) &&
           FitHigh(m_expiratory, m_expiratoryVolts, expiratoryGains) &&
           FitHigh(m_inspiratory, m_inspiratoryVolts, inspiratoryGains);
}

bool QVXDress1Dress24FlowVLin::Build(double syringeVolume, int algorithm, int transducerKind,
                                     const std::vector<int32_t>& targetFlows,
                                     const std::vector<int32_t>& inspiratoryVolts,
                                     const std::vector<int32_t>& inspiratoryVolumes,
                                     const std::vector<int32_t>& expiratoryVolts,
                                     const std::vector<int32_t>& expiratoryVolumes)
{
    // The syringe volume is passed on unscaled, unlike the lists.
    return Build(syringeVolume, algorithm, transducerKind, FromThousandths(targetFlows),
                 FromThousandths(inspiratoryVolts), FromThousandths(inspiratoryVolumes),
                 FromThousandths(expiratoryVolts), FromThousandths(expiratoryVolumes));
}

bool QVXDress1Dress24FlowVLin::FitLow(GainCurve& curve, const std::vector<double>& volts,
                                      const std::vector<double>& gains) const
{
    RangeIndexes range;
    if (!FindRange(int(volts.size()), m_algorithm, LowRange, range))
        return false;
    const FitPoints points = CollectPoints(range, volts, gains);
    // Two unknown coefficients need at least two points.
    if (points.x.size() < 2)
    {
        QVX_REPORT("Invalid number of points for low fit!");
        return false;
    }
    if (!FitEquation("y = a * log(x) + b;", points, {{"a", 1.0, &curve.lowA}, {"b", 0.0, &curve.lowB}}))
        return false;
    // The largest voltage fitted becomes the end of the low range, and only after a successful
    // fit. Strokes at 0.1 and 0.4 put the boundary at 0.4.
    curve.lowMidBoundary = points.LargestX();
    return true;
}

bool QVXDress1Dress24FlowVLin::FitMid(GainCurve& curve, const std::vector<double>& volts,
                                      const std::vector<double>& gains) const
{
    RangeIndexes range;
    if (!FindRange(int(volts.size()), m_algorithm, MidRange, range))
        return false;
    const FitPoints points = CollectPoints(range, volts, gains);
    // A parabola has three coefficients, so two points would leave it undetermined.
    if (points.x.size() < 3)
    {
        QVX_REPORT("Invalid number of points for mid fit!");
        return false;
    }
    if (!FitEquation("y = a * x^2 + b * x + c;", points,
                     {{"a", 1.0, &curve.midA}, {"b", 1.0, &curve.midB}, {"c", 0.0, &curve.midC}}))
        return false;
    // Above this voltage the straight line from FitHigh takes over.
    curve.midHighBoundary = points.LargestX();
    return true;
}

bool QVXDress1Dress24FlowVLin::FitHigh(GainCurve& curve, const std::vector<double>& volts,
                                       const std::vector<double>& gains) const
{
    RangeIndexes range;
    if (!FindRange(int(volts.size()), m_algorithm, HighRange, range))
        return false;
    FitPoints points = CollectPoints(range, volts, gains);
    // A single fast stroke: the gain stays level out to full scale (at the
    // stroke's own gain, or at 1 with the plain algorithm).
    if (points.x.size() < 2)
    {
        points.x.push_back(FullScaleVolts);
        // In the stroke table only four strokes leave a single high stroke, and its index is 3, so
        // this reads that stroke's gain.
        points.y.push_back(m_algorithm == 0 ? 1.0 : gains[3]);
    }
    if (points.x.size() < 2)
    {
        QVX_REPORT("Invalid number of points for high fit!");
        return false;
    }
    return FitEquation("y = a * x + b;", points, {{"a", 1.0, &curve.highA}, {"b", 0.0, &curve.highB}});
}

// Returns the fitted relative gain for the voltage, not a corrected voltage. Positive volts use
// the expiratory curve and negative ones the inspiratory curve; zero returns 0 and never reaches
// the logarithm.
double QVXDress1Dress24FlowVLin::Linearize(double volts) const
{
    if (volts == 0.0)
        return 0.0;
    return volts > 0.0 ? m_expiratory.Evaluate(volts) : m_inspiratory.Evaluate(std::fabs(volts));
}

void QVXDress1Dress24FlowVLin::FillModel(int pointCount, QVXChanModel& model) const
{
    FillGainModel(pointCount, model);
}
