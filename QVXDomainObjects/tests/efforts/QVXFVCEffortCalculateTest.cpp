/*
 * Compares the values a QVXFVCEffort calculates from breathing traces with values worked out
 * separately from closed-form curves. Synthetic shapes are sampled into trace points for an
 * effort, and the same sample times go to small paper models that apply the reading rules to the
 * shape itself. In the tests on traces Calculate runs first, and ComputeVariables,
 * ComputeFlowsAtVolumes or ComputeCrossTestVariables follow it. Hand-written point lists cover
 * short traces, early peaks and missing flows, while visits filled with other efforts cover stage
 * references and cross-test lookups. Options take effect by being constructed before a call, not
 * by being passed to it.
 */
#include "QVXFVCEffort.h"

#include "QVXDLCOEffort.h"
#include "QVXFRCEffort.h"
#include "QVXFVCTestEfforts.h"
#include "QVXPlethEffort.h"
#include "QVXSBN2Effort.h"
#include "QVXSVCEffort.h"
#include "QVXSyntheticManoeuvres.h"
#include "QVXTestVisits.h"
#include "QVXVisit.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

using namespace synthetic;
using namespace fvctests;
using F = QVXFVCEffort;

namespace
{
// Trace and paper value come from the same closed form at the same times, so only rounding may
// separate them. Values scaled to percent or divided by a short time get a wider limit where they
// are compared.
constexpr double TOLERANCE = 1e-9;

// A sample time closer than this to a time the rules look up would let
// rounding decide which sample is found; the shapes keep clear of it.
constexpr double TIME_MARGIN = 1e-6;

// Only the times are taken over. The paper models read volume and flow from the shape again, so a
// point dropped by the sampling is missing on both sides and moves both results alike.
std::vector<double> TimesOf(const std::vector<TracePoint>& samples)
{
    std::vector<double> times;
    for (const TracePoint& sample : samples)
        times.push_back(sample.time);
    return times;
}

// A shape read at the times of its samples: the values the trace holds,
// from the closed form.
template <typename Shape> class OnPaper
{
public:
    OnPaper(const Shape& shape, const std::vector<TracePoint>& samples)
        : m_shape(shape), m_times(TimesOf(samples))
    {
    }

    // Gives -1 for an empty trace, and the rules below read T(0) without asking, so a model needs
    // at least one sample.
    int Last() const { return static_cast<int>(m_times.size()) - 1; }
    double T(int k) const { return m_times[static_cast<size_t>(k)]; }
    double V(int k) const { return m_shape.VolumeAt(T(k)); }
    double F(int k) const { return m_shape.FlowAt(T(k)); }

private:
    // Held by value because callers pass temporaries, such as the result of NormalExpiration(),
    // that are gone once the constructor returns.
    Shape m_shape;
    std::vector<double> m_times;
};

// The calculation's rules worked by hand on a forced expiration: the
// sample "at" a time is the first at or after it, and only flows and times
// at fractions of a volume are interpolated (in volume, between the
// samples around it).
class ExpirationOnPaper : public OnPaper<ForcedExpiration>
{
public:
    using OnPaper::OnPaper;

    // The scan runs in time order and tests the margin on each sample up to the one it returns.
    // Later samples lie even further from the time, so a pass means that rounding cannot have
    // moved the choice to a neighbour.
    int FirstSampleAtOrAfter(double time) const
    {
        for (int k = 0; k <= Last(); ++k)
        {
            EXPECT_GT(std::abs(T(k) - time), TIME_MARGIN) << "the shape puts a sample on " << time;
            if (T(k) >= time)
                return k;
        }
        // This must not be used as a sample number: T() turns it into a huge unsigned index. FEV
        // avoids it by first checking that the trace runs past the time, and VolExtrap by asking
        // for a time zero that is not after the peak.
        return -1;
    }
    // For a rising volume this is the upper end of the pair of samples around the target. It gives
    // -1 when the trace never gets that far, which FlowAtFraction checks for.
    int FirstSampleAtOrAboveVolume(double volume) const
    {
        for (int k = 0; k <= Last(); ++k)
            if (V(k) >= volume)
                return k;
        return -1;
    }
    int NearestSampleInVolume(double volume) const
    {
        // Starts from sample 0 and moves on only for a strictly smaller distance, so of two
        // samples equally far from the volume the earlier one stays.
        int nearest = 0;
        for (int k = 1; k <= Last(); ++k)
            if (std::abs(V(k) - volume) < std::abs(V(nearest) - volume))
                nearest = k;
        return nearest;
    }

    double FVC() const { return V(Last()) - V(0); }
    int Peak() const
    {
        // A strict comparison keeps the first of several equal maxima. The choice matters because
        // the peak's volume and time also fix time zero.
        int peak = 0;
        for (int k = 1; k <= Last(); ++k)
            if (F(k) > F(peak))
                peak = k;
        return peak;
    }
    // The peak flow is the mean of the highest sample and the one before it, for example (7 + 9) /
    // 2 = 8 L/s for the healthy adult at 100 Hz. It needs a peak after the first sample, or it
    // would read sample -1.
    double FEFMax() const { return 0.5 * (F(Peak() - 1) + F(Peak())); }
    // The time that the volume out at the peak would take at peak flow: 0.2025 L / 9 L/s = 0.0225
    // s. It divides by the highest sample itself, not by the mean that FEFMax gives, and needs
    // that flow to be above zero.
    double ToFEFMax() const { return (V(Peak()) - V(0)) / F(Peak()); }
    // Where the tangent would reach back to the first sample or before it, the first sample's time
    // is used, so time zero cannot lie outside the trace.
    double TimeZero() const { return T(0) + ToFEFMax() < T(Peak()) ? T(Peak()) - ToFEFMax() : T(0); }
    double VolExtrap() const { return V(FirstSampleAtOrAfter(TimeZero())) - V(0); }
    double FEV(double seconds) const
    {
        const double time = TimeZero() + seconds;
        // A trace that ends before or exactly at the time gives the whole capacity. For the
        // healthy adult FEV10 asks for 13.0775 s, the trace ends at 11.0 s, and the FVC is
        // returned.
        if (!(T(Last()) > time))
            return FVC();
        return V(FirstSampleAtOrAfter(time)) - V(0);
    }
    // Interpolated in volume between the samples around the target; the
    // time goes to time (0.0 when the trace never gets there).
    double FlowAtFraction(double fraction, double reference, double& time) const
    {
        time = 0.0;
        const double target = V(0) + fraction * reference;
        const int k = FirstSampleAtOrAboveVolume(target);
        // Covers two cases at once: -1, where the volume is never reached, and 0, where the first
        // sample already has it and there is no earlier sample to interpolate from.
        if (k <= 0)
            return 0.0;
        // The divisor cannot be zero: sample k is the first at or above the target, so the one
        // before it lies strictly below. The same share then serves both time and flow.
        const double share = (target - V(k - 1)) / (V(k) - V(k - 1));
        time = T(k - 1) + share * (T(k) - T(k - 1));
        return F(k - 1) + share * (F(k) - F(k - 1));
    }
    double FlowAtFraction(double fraction, double reference) const
    {
        double time = 0.0;
        return FlowAtFraction(fraction, reference, time);
    }
    double TimeAtVolumeOut(double volume) const
    {
        // A fraction of 1.0 turns the reference into an absolute volume in litres. Only the time
        // is wanted, so the returned flow is dropped; 0.0 means that the volume was not reached.
        double time = 0.0;
        FlowAtFraction(1.0, volume, time);
        return time;
    }
};

// The same for the forced inspiration: the volume falls, flows are
// negative and reported positive.
class InspirationOnPaper : public OnPaper<ForcedInspiration>
{
public:
    using OnPaper::OnPaper;

    double FIVC() const { return V(0) - V(Last()); }
    int Peak() const
    {
        // Inspiratory flow is negative, so the peak is the smallest value, and again the first one
        // if several are equal.
        int peak = 0;
        for (int k = 1; k <= Last(); ++k)
            if (F(k) < F(peak))
                peak = k;
        return peak;
    }
    double FIFMax() const { return -0.5 * (F(Peak() - 1) + F(Peak())); }
    double TimeZero() const
    {
        // Volume change and flow are both negative here, so the interval comes out positive and
        // can be compared as in the expiration.
        const double interval = (V(Peak()) - V(0)) / F(Peak());
        return T(0) + interval < T(Peak()) ? T(Peak()) - interval : T(0);
    }
    double FIV1() const
    {
        const double time = TimeZero() + 1.0;
        for (int k = 0; k <= Last(); ++k)
        {
            EXPECT_GT(std::abs(T(k) - time), TIME_MARGIN);
            if (T(k) >= time)
                return V(0) - V(k);
        }
        // Reached when the inspiration ends before one second has passed since time zero; the
        // whole inspired volume then counts, as FEV does for the expiration.
        return FIVC();
    }
    double FlowAtFraction(double fraction, double reference, double& time) const
    {
        time = 0.0;
        // The volume falls during an inspiration, so the target lies below the start and the loop
        // looks for the first sample at or under it. The sign of the interpolated flow is turned
        // round on return, while the time needs no change.
        const double target = V(0) - fraction * reference;
        for (int k = 1; k <= Last(); ++k)
        {
            if (V(k) <= target)
            {
                const double share = (target - V(k - 1)) / (V(k) - V(k - 1));
                time = T(k - 1) + share * (T(k) - T(k - 1));
                return -(F(k - 1) + share * (F(k) - F(k - 1)));
            }
        }
        return 0.0;
    }
};

// MP30 by hand: the forced flow at the sample nearest to 70 % of the FVC
// out, over the tidal flow at the first sample of the largest breath
// (the second, 0.6 L, from 3.0 s to 4.5 s) at or above that volume.
double MP30OnPaper(const ExpirationOnPaper& expiration, const TidalBreathing& tidal, double rateHz)
{
    // The target is an absolute volume, counted from the first sample of the forced expiration, so
    // the tidal trace can be searched for it directly. Both traces must therefore share one volume
    // scale.
    const double target = expiration.V(0) + 0.7 * expiration.FVC();
    const int forced = expiration.NearestSampleInVolume(target);
    // Rounding to the nearest integer keeps a product such as 4.5 x rate from losing a sample to
    // truncation. The loop then derives each time from k, so no error adds up along the breath.
    const int firstOfBreath = static_cast<int>(std::lround(3.0 * rateHz));
    const int lastOfBreath = static_cast<int>(std::lround(4.5 * rateHz));
    for (int k = firstOfBreath; k <= lastOfBreath; ++k)
    {
        const double time = k / rateHz;
        if (tidal.VolumeAt(time) >= target)
            return expiration.F(forced) / tidal.FlowAt(time);
    }
    // The breath never reaches 70 % of the FVC, so there is no tidal flow to compare with, and the
    // value is 0.0 rather than a division by nothing.
    return 0.0;
}

// One way of turning a shape into a trace. The steps option thins the points after sampling, so
// their distance in time is no longer even and the rules have to work from the stored times.
struct Sampling
{
    const char* name;
    double rateHz;
    bool volumeSteps;
};

const Sampling UNIFORM_100 = {"100 Hz", 100.0, false};
const Sampling UNIFORM_200 = {"200 Hz", 200.0, false};
const Sampling ACQUIRED_100 = {"100 Hz in 10 mL steps", 100.0, true};

std::vector<TracePoint> SampleAs(const ForcedExpiration& shape, const Sampling& sampling)
{
    // Sampling comes first and thinning second. The paper model must be built from the list
    // returned here: which sample is first at or after a time, or just before the peak, depends on
    // the points that are left.
    std::vector<TracePoint> samples = Sample(shape, sampling.rateHz);
    return sampling.volumeSteps ? KeepVolumeSteps(samples) : samples;
}

struct ShapeCase
{
    const char* name;
    // Holds the function rather than a finished shape, so each use builds a fresh one and a test
    // may change its copy without touching the others.
    std::function<ForcedExpiration()> shape;
};

const ShapeCase SHAPES[] = {
    {"normal", NormalExpiration},
    {"obstructive", ObstructiveExpiration},
    {"early stop", EarlyStoppedExpiration},
    {"cough", CoughExpiration},
    {"hesitant start", HesitantStartExpiration},
    {"no plateau", NoPlateauExpiration},
};
} // namespace

// The healthy adult on paper. The flow rises by 9 / 4.5 L/s per 10 ms to
// its peak at 3.10, so the sample before it has 7 L/s at 100 Hz and 8 L/s
// at 200 Hz. The tangent at the peak reaches back 0.2025 / 9 = 0.0225 s to
// 3.0775; the first sample at or after it is 3.08 at both rates, where
// 9 x 0.025^2 / 0.09 = 0.0625 L is out. After the peak the flow is
// (4.7025 - volume out) / 0.5, linear in volume, so interpolated flows at
// fractions of the FVC are exact at any rate.
TEST(QVXFVCEffortCalculate, HealthyAdultGivesItsPaperValuesAtEachRate)
{
    const ForcedExpiration shape = NormalExpiration();
    // The rise gives 9 x 0.045 / 2 = 0.2025 L and the full decay 9 x 0.5 = 4.5 L, together 4.7025
    // L. The trace stops 7.9 s after the peak, which leaves out less than a thousandth of a
    // millilitre.
    const double FVC = 4.7025 - 4.5 * std::exp(-7.9 / 0.5);
    struct RateCase
    {
        // Of the expected values only the peak flow is listed by rate, since it averages in the
        // sample before the peak: 7 L/s at 100 Hz, 8 L/s at 200 Hz. The other samples that are
        // read fall on the same times at both rates.
        double rateHz;
        double FEFMax;
    };
    for (const RateCase& rate : {RateCase{100.0, 8.0}, RateCase{200.0, 8.5}})
    {
        SCOPED_TRACE(rate.rateHz);
        QVXFVCEffort effort = EffortOf(Sample(shape, rate.rateHz));
        effort.Calculate(nullptr);
        EXPECT_NEAR(effort.GetVariable(F::FVC), FVC, TOLERANCE);
        EXPECT_NEAR(effort.GetVariable(F::FEFMax), rate.FEFMax, TOLERANCE);
        // PEF is the same peak flow per minute instead of per second, so 8.0 L/s becomes 480 and
        // 8.5 L/s becomes 510.
        EXPECT_NEAR(effort.GetVariable(F::PEF), rate.FEFMax * 60.0, TOLERANCE);
        EXPECT_NEAR(effort.GetVariable(F::ToFEFMax), 0.0225, TOLERANCE);
        EXPECT_NEAR(effort.GetVariable(F::ExpTime), 11.0 - 3.0775, TOLERANCE);
        EXPECT_NEAR(effort.GetVariable(F::VolExtrap), 0.0625, TOLERANCE);
        // FEV05 at 3.58, FEV1 at 4.08 and FEV2 at 5.08.
        EXPECT_NEAR(effort.GetVariable(F::FEV05), 0.2025 + 4.5 * (1.0 - std::exp(-0.48 / 0.5)), TOLERANCE);
        // In numbers, 0.98 s after the peak 0.2025 + 4.5 x (1 - 0.1409) = 4.069 L is out, about
        // 86.5 % of the FVC.
        EXPECT_NEAR(effort.GetVariable(F::FEV1), 0.2025 + 4.5 * (1.0 - std::exp(-0.98 / 0.5)), TOLERANCE);
        EXPECT_NEAR(effort.GetVariable(F::FEV2), 0.2025 + 4.5 * (1.0 - std::exp(-1.98 / 0.5)), TOLERANCE);
        // FEV7 at 10.08; FEV10 (13.0775) lies beyond the trace: the FVC.
        EXPECT_NEAR(effort.GetVariable(F::FEV7), 0.2025 + 4.5 * (1.0 - std::exp(-6.98 / 0.5)), TOLERANCE);
        EXPECT_NEAR(effort.GetVariable(F::FEV10), FVC, TOLERANCE);
        EXPECT_NEAR(effort.GetVariable(F::FEF50), (4.7025 - 0.5 * FVC) / 0.5, TOLERANCE);
        EXPECT_NEAR(effort.GetVariable(F::FEF75), (4.7025 - 0.75 * FVC) / 0.5, TOLERANCE);
        EXPECT_NEAR(effort.GetVariable(F::FEV1FVC), effort.GetVariable(F::FEV1) / FVC * 100.0, TOLERANCE);

        effort.ComputeFlowsAtVolumes(true, nullptr);
        EXPECT_NEAR(effort.GetVariable(F::FEF25), (4.7025 - 0.25 * FVC) / 0.5, TOLERANCE);
        EXPECT_NEAR(effort.GetVariable(F::FEF90), (4.7025 - 0.9 * FVC) / 0.5, TOLERANCE);
    }
}

// Every value the calculation reads off the traces, for each shape and
// each way of sampling it, against the rules worked by hand on the closed
// form. The inspiration and the tidal breaths are the healthy adult's.
TEST(QVXFVCEffortCalculate, EveryValueFollowsTheSampleRulesOnEachShape)
{
    const ForcedInspiration inspirationShape = NormalInspiration();
    const TidalBreathing tidalShape = NormalTidalBreathing();
    // The tidal trace is sampled at 100 Hz whatever the rate of the forced traces, which is why
    // the MP30 comparison below passes 100.0 and not the rate of the sampling.
    const std::vector<TracePoint> tidalSamples = Sample(tidalShape, 100.0);
    for (const ShapeCase& shapeCase : SHAPES)
    {
        for (const Sampling& sampling : {UNIFORM_100, UNIFORM_200, ACQUIRED_100})
        {
            SCOPED_TRACE(std::string(shapeCase.name) + " at " + sampling.name);
            const ForcedExpiration shape = shapeCase.shape();
            const std::vector<TracePoint> expiration = SampleAs(shape, sampling);
            const std::vector<TracePoint> inspiration = Sample(inspirationShape, sampling.rateHz);
            const ExpirationOnPaper out(shape, expiration);
            const InspirationOnPaper in(inspirationShape, inspiration);

            // The order matters: Calculate reads the traces, ComputeVariables then forms ratios
            // from the stored values, and the flows at volumes come last. With no visit given, the
            // fractions refer to this effort's own capacities.
            QVXFVCEffort effort = EffortOf(expiration, inspiration, tidalSamples);
            effort.Calculate(nullptr);
            effort.ComputeVariables(nullptr);
            effort.ComputeFlowsAtVolumes(true, nullptr);

            const double FVC = out.FVC();
            EXPECT_NEAR(effort.GetVariable(F::FVC), FVC, TOLERANCE);
            EXPECT_NEAR(effort.GetVariable(F::FEFMax), out.FEFMax(), TOLERANCE);
            EXPECT_NEAR(effort.GetVariable(F::PEF), out.FEFMax() * 60.0, 60 * TOLERANCE);
            EXPECT_NEAR(effort.GetVariable(F::ToFEFMax), out.ToFEFMax(), TOLERANCE);
            EXPECT_NEAR(effort.GetVariable(F::ExpTime), out.T(out.Last()) - out.TimeZero(), TOLERANCE);
            EXPECT_NEAR(effort.GetVariable(F::VolExtrap), out.VolExtrap(), TOLERANCE);
            const std::pair<int, double> FEVs[] = {{F::FEV05, 0.5}, {F::FEV1, 1.0}, {F::FEV2, 2.0},
                                                   {F::FEV3, 3.0},  {F::FEV6, 6.0}, {F::FEV7, 7.0},
                                                   {F::FEV10, 10.0}};
            for (const auto& [id, seconds] : FEVs)
                EXPECT_NEAR(effort.GetVariable(id), out.FEV(seconds), TOLERANCE) << "FEV at " << seconds;
            // FEV6 is the divisor of several ratios. For a trace shorter than 6 s, such as the
            // early stop, it equals the FVC, so those ratios match the ones to the FVC.
            const double FEV6 = out.FEV(6.0);
            EXPECT_NEAR(effort.GetVariable(F::FEV1FVC), out.FEV(1.0) / FVC * 100.0, 1e-7);
            EXPECT_NEAR(effort.GetVariable(F::FEV1FEV6), out.FEV(1.0) / FEV6 * 100.0, 1e-7);
            EXPECT_NEAR(effort.GetVariable(F::FEV3FEV6), out.FEV(3.0) / FEV6 * 100.0, 1e-7);
            EXPECT_NEAR(effort.GetVariable(F::FEFMaxFVC), out.FEFMax() / FVC * 100.0, 1e-7);
            EXPECT_NEAR(effort.GetVariable(F::FEFMaxFEV6), out.FEFMax() / FEV6 * 100.0, 1e-7);
            // The mean flow over the litre between 0.2 L and 1.2 L out, hence the 1.0 on top. Both
            // times are interpolated, so the result does not jump from sample to sample.
            EXPECT_NEAR(effort.GetVariable(F::FEF2001200),
                        1.0 / (out.TimeAtVolumeOut(1.2) - out.TimeAtVolumeOut(0.2)), 1e-7);

            const std::pair<int, double> flows[] = {
                {F::FEF10, 0.1}, {F::FEF25, 0.25}, {F::FEF40, 0.4}, {F::FEF50, 0.5},  {F::FEF60, 0.6},
                {F::FEF70, 0.7}, {F::FEF75, 0.75}, {F::FEF80, 0.8}, {F::FEF85, 0.85}, {F::FEF90, 0.9}};
            for (const auto& [id, fraction] : flows)
                EXPECT_NEAR(effort.GetVariable(id), out.FlowAtFraction(fraction, FVC), 1e-7)
                    << "flow at " << fraction;
            double time25 = 0.0;
            double time75 = 0.0;
            double time85 = 0.0;
            // These calls are made for the times they write, not for the flows. The mean flows
            // below are the volume between two fractions over the time between them: half the FVC
            // from 25 to 75 %, a tenth from 75 to 85 %.
            out.FlowAtFraction(0.25, FVC, time25);
            out.FlowAtFraction(0.75, FVC, time75);
            out.FlowAtFraction(0.85, FVC, time85);
            EXPECT_NEAR(effort.GetVariable(F::FET2575), time75 - time25, TOLERANCE);
            EXPECT_NEAR(effort.GetVariable(F::FEF2575), 0.5 * FVC / (time75 - time25), 1e-7);
            EXPECT_NEAR(effort.GetVariable(F::FEF7585), 0.1 * FVC / (time85 - time75), 1e-7);
            EXPECT_NEAR(effort.GetVariable(F::FEF50FVC), out.FlowAtFraction(0.5, FVC) / FVC * 100.0, 1e-7);

            const double FIVC = in.FIVC();
            EXPECT_NEAR(effort.GetVariable(F::FIVC), FIVC, TOLERANCE);
            EXPECT_NEAR(effort.GetVariable(F::FIFMax), in.FIFMax(), TOLERANCE);
            EXPECT_NEAR(effort.GetVariable(F::FIV1), in.FIV1(), TOLERANCE);
            EXPECT_NEAR(effort.GetVariable(F::FIV1FIVC), in.FIV1() / FIVC * 100.0, 1e-7);
            double inTime25 = 0.0;
            double inTime50 = 0.0;
            double inTime75 = 0.0;
            EXPECT_NEAR(effort.GetVariable(F::FIF25), in.FlowAtFraction(0.25, FIVC, inTime25), 1e-7);
            EXPECT_NEAR(effort.GetVariable(F::FIF50), in.FlowAtFraction(0.5, FIVC, inTime50), 1e-7);
            EXPECT_NEAR(effort.GetVariable(F::FIF75), in.FlowAtFraction(0.75, FIVC, inTime75), 1e-7);
            EXPECT_NEAR(effort.GetVariable(F::FIF2575), 0.5 * FIVC / (inTime75 - inTime25), 1e-7);
            EXPECT_NEAR(effort.GetVariable(F::FEF50FIF50),
                        out.FlowAtFraction(0.5, FVC) / in.FlowAtFraction(0.5, FIVC, inTime50) * 100.0, 1e-6);

            EXPECT_NEAR(effort.GetVariable(F::MP30), MP30OnPaper(out, tidalShape, 100.0), 1e-7);
        }
    }
}

// The inspiration on paper: the flow is -3.6 sin(pi (t - 11) / 2), so its
// peak lies at 12.0 and the tangent there reaches back 2 / pi s to
// 11.3634; FIV1 is read at the first sample at or after 12.3634: 12.37 at
// 100 Hz, 12.365 at 200 Hz.
TEST(QVXFVCEffortCalculate, InspirationGivesItsPaperValues)
{
    const ForcedInspiration shape = NormalInspiration();
    // The area under half a sine wave of 2 s with a top of 3.6 L/s: 3.6 x 2 x 2 / pi, about 4.584
    // L.
    const double FIVC = 14.4 / std::numbers::pi;
    for (const auto& [rateHz, FIV1Time] : {std::pair{100.0, 12.37}, std::pair{200.0, 12.365}})
    {
        SCOPED_TRACE(rateHz);
        // The empty expiration is skipped, so the inspiration is calculated on its own and needs
        // nothing from the other trace.
        QVXFVCEffort effort = EffortOf({}, Sample(shape, rateHz));
        effort.Calculate(nullptr);
        EXPECT_NEAR(effort.GetVariable(F::FIVC), FIVC, TOLERANCE);
        // The peak sample gives 3.6 L/s and the one before it slightly less; their mean is 1.8 x
        // (1 + sin(...)), about 3.5998 L/s at 100 Hz.
        EXPECT_NEAR(effort.GetVariable(F::FIFMax),
                    1.8 * (1.0 + std::sin(std::numbers::pi * (1.0 - 1.0 / rateHz) / 2.0)), TOLERANCE);
        EXPECT_NEAR(effort.GetVariable(F::FIV1),
                    0.5 * FIVC * (1.0 - std::cos(std::numbers::pi * (FIV1Time - 11.0) / 2.0)), TOLERANCE);
        effort.ComputeFlowsAtVolumes(true, nullptr);
        // Half the FIVC is in exactly at the peak.
        EXPECT_NEAR(effort.GetVariable(F::FIF50), 3.6, 1e-6);
    }
}

TEST(QVXFVCEffortCalculate, InterpolateClampsToItsEnds)
{
    struct Case
    {
        double x, x1, x2, y1, y2, expected;
    };
    // The clamps follow the direction of x1 to x2: with 6 and 4, an x of 7 gives y1 and an x of 3
    // gives y2. A span of only 0.00005 counts as no span and gives y1, so x = 5 yields 10 there
    // although it lies beyond x2.
    const Case cases[] = {
        {5, 4, 6, 10, 20, 15},       {3, 4, 6, 10, 20, 10}, {7, 4, 6, 10, 20, 20},
        {5, 4, 4.00005, 10, 20, 10}, {4, 4, 6, 10, 20, 10}, {6, 4, 6, 10, 20, 20},
        {5, 6, 4, 10, 20, 15},       {7, 6, 4, 10, 20, 10}, {3, 6, 4, 10, 20, 20},
    };
    for (const Case& test : cases)
        EXPECT_DOUBLE_EQ(QVXFVCEffort::Interpolate(test.x, test.x1, test.x2, test.y1, test.y2), test.expected)
            << test.x << " between " << test.x1 << " and " << test.x2;
}

TEST(QVXFVCEffortCalculate, ShortOrSmallTracesSkipOrStopTheCalculation)
{
    const std::vector<TracePoint> inspiration = Sample(NormalInspiration(), 100.0);
    {
        SCOPED_TRACE("an expiration of 4 points is skipped, the inspiration still calculated");
        QVXFVCEffort effort = EffortOf(
            Points({{0.0, 1.0, 0.0}, {0.01, 1.5, 9.0}, {0.02, 2.0, 8.0}, {0.03, 2.4, 7.0}}), inspiration);
        // A value put in beforehand shows the skip: 3.3 would be overwritten if the four points
        // were used.
        effort.SetVariable(F::FVC, 3.3);
        effort.Calculate(nullptr);
        EXPECT_EQ(effort.GetVariable(F::FVC), 3.3);
        EXPECT_NEAR(effort.GetVariable(F::FIVC), 14.4 / std::numbers::pi, TOLERANCE);
    }
    {
        SCOPED_TRACE("5 points with 0.2 L set the FVC and stop everything after it");
        // The object looks unused, but the options must be in force when Calculate runs. With the
        // check on, the codes and the selection below are left alone because of the early stop,
        // not because checking is off.
        FVCOptions options(true);
        QVXFVCEffort effort = EffortOf(
            Points(
                {{0.0, 1.0, 0.0}, {0.01, 1.05, 5.0}, {0.02, 1.1, 4.0}, {0.03, 1.15, 3.0}, {0.04, 1.2, 2.0}}),
            inspiration);
        effort.SetFVLATSCodes("z");
        effort.SetVariable(F::FIVC, 1.5);
        effort.SetVariable(F::MP30, 0.7);
        effort.SetSelected(true, 0);
        effort.Calculate(nullptr);
        // The capacity, 1.2 - 1.0 = 0.2 L, is written before the size is judged. What comes later
        // in the calculation, from the peak flow to the inspiration, MP30 and the codes, keeps the
        // values set above.
        EXPECT_NEAR(effort.GetVariable(F::FVC), 0.2, TOLERANCE);
        EXPECT_EQ(effort.GetVariable(F::FEFMax), 0.0);
        EXPECT_EQ(effort.GetVariable(F::FIVC), 1.5);
        EXPECT_EQ(effort.GetVariable(F::MP30), 0.7);
        EXPECT_EQ(effort.GetFVLATSCodes(), "z");
        EXPECT_TRUE(effort.IsSelected(0));
    }
    {
        SCOPED_TRACE("an inspiration below 0.25 L stops before MP30 and the codes");
        FVCOptions options(true);
        QVXFVCEffort effort = EffortOf(Sample(NormalExpiration(), 100.0), Points({{0.0, 5.0, 0.0},
                                                                                  {0.01, 4.95, -5.0},
                                                                                  {0.02, 4.9, -4.0},
                                                                                  {0.03, 4.85, -3.0},
                                                                                  {0.04, 4.8, -2.0}}));
        effort.SetFVLATSCodes("z");
        effort.SetVariable(F::MP30, 0.7);
        effort.Calculate(nullptr);
        EXPECT_NEAR(effort.GetVariable(F::FVC), 4.7025, 1e-6);
        // The expiration has been calculated in full by now and the inspired 5.0 - 4.8 = 0.2 L is
        // stored as well; only the steps after it are left out, so the old MP30 and codes stay.
        EXPECT_NEAR(effort.GetVariable(F::FIVC), 0.2, TOLERANCE);
        EXPECT_EQ(effort.GetVariable(F::MP30), 0.7);
        EXPECT_EQ(effort.GetFVLATSCodes(), "z");
        EXPECT_FALSE(effort.IsSelected(0));
    }
}

// A blast already at its peak on the first or second sample has no peak
// flow worth the name (it keeps the old one) but still a time zero.
TEST(QVXFVCEffortCalculate, PeakOnTheFirstTwoSamplesKeepsThePeakFlowButFindsTimeZero)
{
    {
        SCOPED_TRACE("peak at index 0: time zero is the first sample");
        // The 1 ms rise ends on the first sample, which is thus the highest and has none before
        // it. The paper model cannot be used here: its peak flow would read sample -1, and time
        // zero + 1 s falls exactly on a sample, which its margin check refuses.
        ForcedExpiration shape = NormalExpiration();
        shape.peakTime = 3.0;
        shape.riseTime = 0.001;
        QVXFVCEffort effort = EffortOf(Sample(shape, 100.0));
        effort.SetVariable(F::FEFMax, 1.5);
        effort.SetVariable(F::PEF, 90.0);
        effort.Calculate(nullptr);
        EXPECT_EQ(effort.GetVariable(F::FEFMax), 1.5);
        EXPECT_EQ(effort.GetVariable(F::PEF), 90.0);
        EXPECT_NEAR(effort.GetVariable(F::ToFEFMax), 0.0, TOLERANCE);
        EXPECT_NEAR(effort.GetVariable(F::ExpTime), 8.0, TOLERANCE);
        EXPECT_NEAR(effort.GetVariable(F::VolExtrap), 0.0, TOLERANCE);
        // The first sample at or after 4.0 is 4.0 itself.
        EXPECT_NEAR(effort.GetVariable(F::FEV1), shape.VolumeAt(4.0) - shape.VolumeAt(3.0), TOLERANCE);
    }
    {
        SCOPED_TRACE("peak at index 1: the tangent reaches back 6.67 ms");
        ForcedExpiration shape = NormalExpiration();
        // The rise starts at 2.995, so the first sample at 3.00 already flows at 3 L/s with 0.0075
        // L out. By the peak 0.0675 L is out, and the difference of 0.06 L over 9 L/s gives the
        // 6.67 ms.
        shape.peakTime = 3.01;
        shape.riseTime = 0.015;
        const std::vector<TracePoint> samples = Sample(shape, 100.0);
        const ExpirationOnPaper out(shape, samples);
        QVXFVCEffort effort = EffortOf(samples);
        effort.SetVariable(F::FEFMax, 1.5);
        effort.Calculate(nullptr);
        EXPECT_EQ(effort.GetVariable(F::FEFMax), 1.5);
        // PEF was not set in this case and is still 0.0, which shows that it is not derived from
        // the kept FEFMax of 1.5.
        EXPECT_EQ(effort.GetVariable(F::PEF), 0.0);
        EXPECT_NEAR(effort.GetVariable(F::ToFEFMax), (0.000225 - 0.000025) / 0.03, TOLERANCE);
        EXPECT_NEAR(out.TimeZero(), 3.01 - 0.2 / 30.0, TOLERANCE);
        EXPECT_NEAR(effort.GetVariable(F::VolExtrap), 0.06, TOLERANCE);
        EXPECT_NEAR(effort.GetVariable(F::FEV1), out.FEV(1.0), TOLERANCE);
        EXPECT_NEAR(effort.GetVariable(F::ExpTime), 11.0 - out.TimeZero(), TOLERANCE);
    }
}

// Traces that start at time 0.0 and whose tangent at the peak reaches back
// past their start: time zero is 0.0, which counts as "none" for the
// back-extrapolated volume and for FIV1.
TEST(QVXFVCEffortCalculate, TimeZeroBeforeAStartAtZeroGivesNoBackExtrapolationAndNoFIV1)
{
    // 0.25 L out at the peak of 10 L/s reaches back 25 ms from 20 ms.
    QVXFVCEffort effort = EffortOf(Points({{0.0, 1.0, 9.0},
                                           {0.01, 1.12, 9.5},
                                           {0.02, 1.25, 10.0},
                                           {0.5, 3.0, 4.0},
                                           {1.0, 3.8, 2.0},
                                           {1.5, 4.1, 0.5}}),
                                   Points({{0.0, 5.0, -9.0},
                                           {0.01, 4.88, -9.5},
                                           {0.02, 4.75, -10.0},
                                           {0.5, 3.0, -4.0},
                                           {1.0, 2.0, -2.0},
                                           {1.5, 1.5, -0.1}}));
    // The two preset values fare differently: the back-extrapolated volume is overwritten with
    // 0.0, while FIV1 is not written at all and keeps 7.7.
    effort.SetVariable(F::VolExtrap, 0.3);
    effort.SetVariable(F::FIV1, 7.7);
    effort.Calculate(nullptr);
    EXPECT_NEAR(effort.GetVariable(F::ToFEFMax), 0.025, TOLERANCE);
    EXPECT_NEAR(effort.GetVariable(F::ExpTime), 1.5, TOLERANCE);
    EXPECT_EQ(effort.GetVariable(F::VolExtrap), 0.0);
    // With time zero at 0.0 the samples at 0.5 and 1.0 are hit exactly, giving 3.0 - 1.0 and 3.8 -
    // 1.0 L. Both are whole binary fractions, so no margin is needed.
    EXPECT_NEAR(effort.GetVariable(F::FEV05), 2.0, TOLERANCE);
    EXPECT_NEAR(effort.GetVariable(F::FEV1), 2.8, TOLERANCE);
    EXPECT_NEAR(effort.GetVariable(F::FIFMax), 9.75, TOLERANCE);
    EXPECT_EQ(effort.GetVariable(F::FIV1), 7.7);
}

// A flow channel that never shows an expiratory (inspiratory) peak gives no
// tangent to extrapolate: the trace's start is time zero and no value is
// divided by a zero flow.
TEST(QVXFVCEffortCalculate, TracesWithoutAUsablePeakFlowGiveFiniteValues)
{
    FVCOptions options(true, true);
    QVXFVCEffort effort = EffortOf(
        Points({{3.0, 1.0, 0.0},
                {3.5, 1.4, 0.0},
                {4.0, 1.7, 0.0},
                {5.0, 1.9, 0.0},
                {6.0, 2.0, 0.0},
                {10.0, 2.0, 0.0}}),
        Points({{11.0, 5.0, 1.0}, {11.5, 4.0, 2.0}, {12.0, 3.0, 0.0}, {12.5, 2.5, 3.0}, {13.0, 2.4, 0.0}}));
    effort.Calculate(nullptr);
    effort.ComputeVariables(nullptr);
    effort.ComputeFlowsAtVolumes(true, nullptr);
    EXPECT_EQ(effort.GetVariable(F::ToFEFMax), 0.0);
    EXPECT_EQ(effort.GetVariable(F::ExpTime), 7.0);
    EXPECT_EQ(effort.GetVariable(F::FEV1), 1.7 - 1.0);
    // The flows are not negative anywhere, so the smallest, 0.0 at 12.0 s, counts as the peak.
    // Averaged with the 2.0 before it and turned round in sign, it gives -1.0.
    EXPECT_EQ(effort.GetVariable(F::FIFMax), -1.0);
    EXPECT_EQ(effort.GetVariable(F::FIV1), 0.0);
    for (int id = 0; id < 420; ++id)
    {
        // Set to 0.0 before each call, so an id that the effort does not know and leaves unwritten
        // still passes. The loop looks only for infinities and NaN among the values that are
        // there.
        double value = 0.0;
        QVXCapturedReports unknownIds;
        effort.GetVariable(id, value);
        EXPECT_TRUE(std::isfinite(value)) << id;
    }
}

TEST(QVXFVCEffortCalculate, VolumesAtTimesReadTheFirstSampleAtOrAfterOrTheCapacity)
{
    // A 6 s trace: FEV6 lies past its end (time zero 3.0775 + 6 > 9.0).
    ForcedExpiration shape = NormalExpiration();
    shape.endTime = 9.0;
    QVXFVCEffort effort = EffortOf(Sample(shape, 100.0));
    effort.Calculate(nullptr);
    const double FVC = effort.GetVariable(F::FVC);
    EXPECT_NEAR(FVC, shape.VolumeAt(9.0) - shape.startVolume, TOLERANCE);
    // Exact equality holds because a time past the end returns the stored capacity itself and not
    // a volume calculated again.
    EXPECT_EQ(effort.GetExpiredVolumeAt(3.0775, 10.0), FVC);
    EXPECT_EQ(effort.GetVariable(F::FEV6), FVC);
    EXPECT_EQ(effort.GetVariable(F::FEV10), FVC);
    // No interpolation: 3.5 + 0.005 reads the sample at 3.51.
    EXPECT_NEAR(effort.GetExpiredVolumeAt(3.5, 0.005), shape.VolumeAt(3.51) - shape.startVolume, TOLERANCE);

    // Index and time start from values the call could not produce by chance. For 1.5 times the FVC
    // the index becomes -1, but the time is left as it was, so a caller has to check the index or
    // the flow before using the time.
    int16_t index = 0;
    double time = -1.0;
    EXPECT_EQ(effort.GetExpiratoryFlowAtFraction(1.5, index, time, FVC), 0.0);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(time, -1.0);
    EXPECT_EQ(effort.GetTimeAtExpiredVolume(9.0, index), 0.0);

    // An effort without traces must answer each of these calls with 0.0 and not read a first
    // sample that does not exist. Being const, it also shows that the lookups change nothing.
    const QVXFVCEffort empty;
    EXPECT_EQ(empty.GetExpiredVolumeAt(0.0, 1.0), 0.0);
    EXPECT_EQ(empty.GetInspiredVolumeAt(0.0, 1.0), 0.0);
    EXPECT_EQ(empty.GetExpiratoryFlowAtFraction(0.5, index, time, 4.0), 0.0);
    EXPECT_EQ(empty.GetInspiratoryFlowAtFraction(0.5, index, time, 4.0), 0.0);
}

TEST(QVXFVCEffortCalculate, ManualEffortIsRefusedAndKeepsItsValues)
{
    QVXCapturedReports reports;
    QVXFVCEffort effort = EffortOf(Sample(NormalExpiration(), 100.0), Sample(NormalInspiration(), 100.0));
    effort.SetEffortManual(true);
    effort.SetVariable(F::FVC, 3.9);
    effort.SetVariable(F::FEF25, 6.0);
    effort.SetFVLATSCodes("m");
    effort.Calculate(nullptr);
    effort.ComputeFlowsAtVolumes(true, nullptr);
    // Two refused calls, but one message is expected in all. The preset values stay and FIVC
    // remains 0.0, so neither trace was evaluated.
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Manually entered effort not allowed."});
    EXPECT_EQ(effort.GetVariable(F::FVC), 3.9);
    EXPECT_EQ(effort.GetVariable(F::FEF25), 6.0);
    EXPECT_EQ(effort.GetVariable(F::FIVC), 0.0);
    EXPECT_EQ(effort.GetFVLATSCodes(), "m");
}

TEST(QVXFVCEffortCalculate, RatiosKeepTheirValuesWhenTheDenominatorIsMissing)
{
    // FVC, FEV6 and FIVC are still 0.0 here, so the ratios cannot be formed and the entered 55, 66
    // and 77 must survive.
    QVXFVCEffort effort;
    effort.SetVariable(F::FEV1, 3.0);
    effort.SetVariable(F::FEV1FVC, 55.0);
    effort.SetVariable(F::FEV1FEV6, 66.0);
    effort.SetVariable(F::FIV1FIVC, 77.0);
    effort.ComputeVariables(nullptr);
    EXPECT_EQ(effort.GetVariable(F::FEV1FVC), 55.0);
    EXPECT_EQ(effort.GetVariable(F::FEV1FEV6), 66.0);
    EXPECT_EQ(effort.GetVariable(F::FIV1FIVC), 77.0);

    // Now the divisors exist and the old ratios are replaced, for example 3.0 / 3.75 = 80 % for
    // FEV1FEV6 and 9.0 / 4.0 = 225 % for FEFMaxFVC.
    effort.SetVariable(F::FVC, 4.0);
    effort.SetVariable(F::FEV6, 3.75);
    effort.SetVariable(F::FEV05, 1.5);
    effort.SetVariable(F::FEFMax, 9.0);
    effort.SetVariable(F::FIVC, 4.0);
    effort.SetVariable(F::FIV1, 3.0);
    effort.ComputeVariables(nullptr);
    EXPECT_DOUBLE_EQ(effort.GetVariable(F::FEV1FVC), 75.0);
    EXPECT_DOUBLE_EQ(effort.GetVariable(F::FEFMaxFVC), 225.0);
    EXPECT_DOUBLE_EQ(effort.GetVariable(F::FEV1FEV6), 80.0);
    EXPECT_DOUBLE_EQ(effort.GetVariable(F::FEV05FEV6), 40.0);
    EXPECT_DOUBLE_EQ(effort.GetVariable(F::FEFMaxFEV6), 240.0);
    EXPECT_DOUBLE_EQ(effort.GetVariable(F::FIV1FIVC), 75.0);
}

// The acquisition keeps the whole trace in its volume steps after a blob
// round trip: the stored resolution (1 mL, 5 ms, 1 mL/s) moves no value by
// more than a few millilitres and no code at all.
TEST(QVXFVCEffortCalculate, StoredTracesCalculateAsAcquired)
{
    FVCOptions options(true);
    for (const ShapeCase& shapeCase : SHAPES)
    {
        SCOPED_TRACE(shapeCase.name);
        QVXFVCEffort acquired = EffortOf(KeepVolumeSteps(Sample(shapeCase.shape(), 100.0)));
        QVXBlobData blob;
        ASSERT_TRUE(acquired.GetFVLExpiratorySourceData().ToBlob(blob));
        QVXFVCEffort stored;
        stored.GetFVLExpiratorySourceData().FromBlob(blob);
        // An assertion that ends the test, since comparing an effort whose trace did not load
        // would only produce misleading differences below.
        ASSERT_EQ(stored.GetFVLExpiratorySourceData().GetDataState(), QVXSourceData::DATA_STATE_LOADED);
        acquired.Calculate(nullptr);
        stored.Calculate(nullptr);
        EXPECT_NEAR(stored.GetVariable(F::FVC), acquired.GetVariable(F::FVC), 0.002);
        EXPECT_NEAR(stored.GetVariable(F::FEV1), acquired.GetVariable(F::FEV1), 0.002);
        EXPECT_NEAR(stored.GetVariable(F::FEFMax), acquired.GetVariable(F::FEFMax), 0.002);
        EXPECT_EQ(stored.GetFVLATSCodes(), acquired.GetFVLATSCodes());
    }
}

namespace
{
// A visit whose FVC collection holds a Pre (kind 2) effort with FVC 5.0
// and FIVC 4.8, and an FVC effort of the healthy adult in stage 2.
struct StagedVisit
{
    // The flows are computed first, without a visit, and the stage is set last, so this call runs
    // before the effort belongs to stage 2. The effort therefore starts with flows already filled
    // in, and a test can tell a rewritten value from an untouched one.
    StagedVisit()
    {
        QVXFVCEffort pre;
        pre.SetEffortTypeID(QVXPFEffort::KindPre);
        pre.SetVariable(F::FVC, 5.0);
        pre.SetVariable(F::FIVC, 4.8);
        visit.GetFVCEfforts().Append(pre);
        effort = EffortOf(Sample(NormalExpiration(), 100.0), Sample(NormalInspiration(), 100.0));
        effort.Calculate(nullptr);
        effort.ComputeFlowsAtVolumes(true, nullptr);
        effort.GetProtocolStage().SetIndex(2);
    }

    QVXVisit visit;
    QVXFVCEffort effort;
};
} // namespace

TEST(QVXFVCEffortCalculate, FlowsAtVolumesOfLaterStagesFollowThePreEffortWhenAsked)
{
    const std::vector<TracePoint> samples = Sample(NormalExpiration(), 100.0);
    const ExpirationOnPaper out(NormalExpiration(), samples);
    {
        SCOPED_TRACE("not forced, option off: nothing changes");
        StagedVisit staged;
        // A value of 1.0 is far from the real flow of about 7.05 L/s, so any recalculation would
        // show. The second call below has the option on but stage 0, and must leave it alone too.
        staged.effort.SetVariable(F::FEF25, 1.0);
        staged.effort.ComputeFlowsAtVolumes(false, &staged.visit);
        EXPECT_EQ(staged.effort.GetVariable(F::FEF25), 1.0);
        staged.effort.GetProtocolStage().SetIndex(0);
        FVCOptions options(false, false, true, true);
        staged.effort.ComputeFlowsAtVolumes(false, &staged.visit);
        EXPECT_EQ(staged.effort.GetVariable(F::FEF25), 1.0);
    }
    {
        SCOPED_TRACE("option on, stage 2: the Pre effort's 5.0 L is the reference");
        FVCOptions options(false, false, true, true);
        StagedVisit staged;
        staged.effort.ComputeFlowsAtVolumes(false, &staged.visit);
        // A quarter of 5.0 L is 1.25 L, where the flow is (4.7025 - 1.25) / 0.5 = 6.905 L/s. The
        // effort's own FVC would give 7.054, well outside the tolerance, so the check proves which
        // reference was used.
        EXPECT_NEAR(staged.effort.GetVariable(F::FEF25), out.FlowAtFraction(0.25, 5.0), 1e-7);
        EXPECT_NEAR(staged.effort.GetVariable(F::FEF90), out.FlowAtFraction(0.9, 5.0), 1e-7);
        double time25 = 0.0;
        double time75 = 0.0;
        out.FlowAtFraction(0.25, 5.0, time25);
        out.FlowAtFraction(0.75, 5.0, time75);
        EXPECT_NEAR(staged.effort.GetVariable(F::FET2575), time75 - time25, TOLERANCE);
        // 85 % (4.25 L) is reached, so FEF7585 has both its times.
        EXPECT_GT(staged.effort.GetVariable(F::FEF7585), 0.0);
        EXPECT_GT(staged.effort.GetVariable(F::FIF75), 0.0);
        // Forcing does not change the reference while the option holds.
        staged.effort.ComputeFlowsAtVolumes(true, &staged.visit);
        EXPECT_NEAR(staged.effort.GetVariable(F::FEF25), out.FlowAtFraction(0.25, 5.0), 1e-7);
    }
    {
        SCOPED_TRACE("option on, stage 2, no Pre effort: every flow 0.0");
        FVCOptions options(false, false, true, true);
        StagedVisit staged;
        // An empty visit in place of the staged one. The flows filled in by the constructor have
        // to be cleared: a missing reference neither keeps old values nor falls back to the
        // effort's own FVC.
        QVXVisit withoutPre;
        staged.effort.ComputeFlowsAtVolumes(false, &withoutPre);
        for (int id : {F::FEF10, F::FEF25, F::FEF40, F::FEF50, F::FEF60, F::FEF70, F::FEF75, F::FEF80,
                       F::FEF85, F::FEF90, F::FEF2575, F::FEF7585, F::FET2575, F::FIF25, F::FIF50, F::FIF75,
                       F::FIF2575, F::FEF50FIF50})
            EXPECT_EQ(staged.effort.GetVariable(id), 0.0) << id;
    }
}

// A reference beyond what the effort reaches at 75 % leaves no time for it:
// FEF2575 and FET2575 are 0.0 rather than a negative time.
TEST(QVXFVCEffortCalculate, UnreachedFractionsGiveNoNegativeTimes)
{
    FVCOptions options(false, false, true, true);
    StagedVisit staged;
    QVXFVCEffort& pre = *staged.visit.GetFVCEfforts().GetItemAs(0);
    // A quarter of 6.5 L is 1.625 L and is reached, but 75 % is 4.875 L, more than the 4.7025 L
    // breathed out. Subtracting the time at 25 %, about 3.29 s, from a missing 0.0 would give a
    // negative duration.
    pre.SetVariable(F::FVC, 6.5);
    staged.effort.ComputeFlowsAtVolumes(false, &staged.visit);
    EXPECT_GT(staged.effort.GetVariable(F::FEF25), 0.0);
    EXPECT_EQ(staged.effort.GetVariable(F::FEF75), 0.0);
    EXPECT_EQ(staged.effort.GetVariable(F::FEF2575), 0.0);
    EXPECT_EQ(staged.effort.GetVariable(F::FET2575), 0.0);
}

namespace
{
// The values are given as id and number pairs, since each type of effort has its own ids. The
// effort time set here is what a lookup compares with the time of the forced effort.
template <typename Effort>
Effort MatchingEffort(const QVXOleDateTime& time, std::initializer_list<std::pair<int, double>> values)
{
    Effort effort;
    effort.SetEffortTime(time);
    for (const auto& [id, value] : values)
        effort.SetVariable(id, value);
    return effort;
}
} // namespace

TEST(QVXFVCEffortCalculate, LookupTakesTheFirstTestWithATotalLungCapacity)
{
    const QVXOleDateTime time = testvisits::At(10, 5);
    // One effort serves all the blocks below, so each starts with the results of the one before.
    // An expected 0.0 therefore means that the lookup cleared an older value.
    QVXFVCEffort effort;
    effort.SetEffortTime(time);
    {
        SCOPED_TRACE("plethysmography without TLC, washout 6.1 and 1.9");
        QVXVisit visit;
        visit.GetSVCEfforts().Append(MatchingEffort<QVXSVCEffort>(time, {{52, 4.6}, {53, 3.1}}));
        // The plethysmography matches in time but has no TLC, so it is passed over as a whole: the
        // RV of 1.9 comes from the washout, along with its TLC, and not from the 1.2 given here.
        visit.GetPlethEfforts().Append(MatchingEffort<QVXPlethEffort>(time, {{77, 0.0}, {76, 1.2}}));
        visit.GetFRCEfforts().Append(MatchingEffort<QVXFRCEffort>(time, {{62, 6.1}, {61, 1.9}}));
        visit.GetDLCOEfforts().Append(MatchingEffort<QVXDLCOEffort>(time, {{112, 5.9}, {110, 1.7}}));
        effort.LookupCrossTestVariables(&visit);
        EXPECT_EQ(effort.GetVariable(F::VCSVC), 4.6);
        EXPECT_EQ(effort.GetVariable(F::ICSVC), 3.1);
        EXPECT_EQ(effort.GetVariable(F::TLC), 6.1);
        EXPECT_EQ(effort.GetVariable(F::RV), 1.9);
    }
    {
        SCOPED_TRACE("single-breath nitrogen only: RV is its TLC less its SVC");
        QVXVisit visit;
        visit.GetSBN2Efforts().Append(MatchingEffort<QVXSBN2Effort>(time, {{98, 6.0}, {99, 4.5}}));
        effort.LookupCrossTestVariables(&visit);
        EXPECT_EQ(effort.GetVariable(F::VCSVC), 0.0);
        EXPECT_EQ(effort.GetVariable(F::TLC), 6.0);
        // 6.0 - 4.5 = 1.5 L. The VCSVC above is 0.0 all the same, so the vital capacity of this
        // test does not stand in for a missing slow one.
        EXPECT_DOUBLE_EQ(effort.GetVariable(F::RV), 1.5);
    }
    {
        SCOPED_TRACE("nothing matches: all 0.0");
        QVXVisit visit;
        visit.GetPlethEfforts().Append(MatchingEffort<QVXPlethEffort>(testvisits::At(11, 0), {{77, 6.5}}));
        effort.LookupCrossTestVariables(&visit);
        EXPECT_EQ(effort.GetVariable(F::TLC), 0.0);
        EXPECT_EQ(effort.GetVariable(F::RV), 0.0);
    }
    {
        SCOPED_TRACE("a stage result of the same stage matches when no time does");
        QVXVisit visit;
        QVXPlethEffort stageResult =
            MatchingEffort<QVXPlethEffort>(testvisits::At(11, 0), {{77, 6.5}, {76, 1.6}});
        stageResult.SetEffortTypeID(QVXPFEffort::KindPre);
        visit.GetPlethEfforts().Append(stageResult);
        effort.LookupCrossTestVariables(&visit);
        EXPECT_EQ(effort.GetVariable(F::TLC), 6.5);
    }
    {
        SCOPED_TRACE("a manual effort takes only the slow vital capacity");
        QVXVisit visit;
        visit.GetSVCEfforts().Append(MatchingEffort<QVXSVCEffort>(time, {{52, 4.6}}));
        visit.GetFRCEfforts().Append(MatchingEffort<QVXFRCEffort>(time, {{62, 6.1}, {61, 1.9}}));
        // A copy is used, so that turning it manual does not alter the shared effort. The TLC of
        // 7.0 entered by hand must win over the matching washout's 6.1.
        QVXFVCEffort manual = effort;
        manual.SetEffortManual(true);
        manual.SetVariable(F::TLC, 7.0);
        manual.LookupCrossTestVariables(&visit);
        EXPECT_EQ(manual.GetVariable(F::VCSVC), 4.6);
        EXPECT_EQ(manual.GetVariable(F::TLC), 7.0);
    }
}

// Flows at 40, 30 and 20 % of TLC above the smallest volume: the samples
// nearest in volume, no interpolation, divided by TLC.
TEST(QVXFVCEffortCalculate, CrossTestValuesReadFlowsAtShareOfTotalLungCapacity)
{
    const QVXOleDateTime time = testvisits::At(10, 5);
    const ForcedExpiration shape = NormalExpiration();
    const std::vector<TracePoint> samples = Sample(shape, 100.0);
    const ExpirationOnPaper out(shape, samples);
    QVXFVCEffort effort = EffortOf(samples);
    effort.SetEffortTime(time);
    // Needed before the cross-test step, which divides this effort's own FEV1 by the slow vital
    // capacity.
    effort.Calculate(nullptr);
    QVXVisit visit;
    visit.GetSVCEfforts().Append(MatchingEffort<QVXSVCEffort>(time, {{52, 5.0}}));
    visit.GetPlethEfforts().Append(MatchingEffort<QVXPlethEffort>(time, {{77, 6.5}, {76, 1.6}}));
    effort.ComputeCrossTestVariables(&visit);
    // Id and fraction add up to 100 %: VMax60 is read with 40 % of TLC above the smallest volume.
    // For 6.5 L that is 2.6 L, where the flow is near 4.2 L/s, or about 0.65 per second after
    // dividing by TLC.
    for (const auto& [id, fraction] :
         {std::pair{F::VMax60, 0.4}, std::pair{F::VMax70, 0.3}, std::pair{F::VMax80, 0.2}})
    {
        const int nearest = out.NearestSampleInVolume(shape.startVolume + fraction * 6.5);
        EXPECT_NEAR(effort.GetVariable(id), out.F(nearest) / 6.5, TOLERANCE) << fraction;
    }
    EXPECT_NEAR(effort.GetVariable(F::FEV1SVC), out.FEV(1.0) / 5.0 * 100.0, 1e-7);
    EXPECT_TRUE(effort.IsModified());

    // Without TLC and VC the values become 0.0.
    QVXVisit empty;
    effort.ComputeCrossTestVariables(&empty);
    EXPECT_EQ(effort.GetVariable(F::VMax60), 0.0);
    EXPECT_EQ(effort.GetVariable(F::FEV1SVC), 0.0);
}

// The largest tidal breath is the one MP30 compares with, a later breath
// of the same size taking the place of an earlier one. The breaths are
// joined one after another; each is a raised cosine of its own period.
TEST(QVXFVCEffortCalculate, MP30ComparesWithTheLargestTidalBreath)
{
    const ForcedExpiration shape = NormalExpiration();
    const std::vector<TracePoint> samples = Sample(shape, 100.0);
    const ExpirationOnPaper out(shape, samples);
    // 70 % of about 4.7025 L is 3.29 L above the start. The forced flow there is the same for all
    // cases, so the results differ only by the tidal breath chosen.
    const double target = shape.startVolume + 0.7 * out.FVC();
    const double forcedFlow = out.F(out.NearestSampleInVolume(target));
    struct Breath
    {
        double period;
        double amplitude;
    };
    struct Case
    {
        const char* name;
        std::vector<Breath> breaths;
        int compared; // -1: none reaches 70 %
    };
    // Equal breaths get different periods on purpose. The same volume in 2 s instead of 3 s flows
    // 1.5 times as fast, so taking the earlier breath would give another MP30 and fail.
    const Case cases[] = {
        {"second of three", {{3.0, 0.5}, {3.0, 0.6}, {3.0, 0.55}}, 1},
        {"equal sizes: the later", {{3.0, 0.6}, {2.0, 0.6}}, 1},
        {"too shallow to reach 70 %", {{3.0, 0.3}, {3.0, 0.35}}, -1},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        std::vector<TracePoint> tidal;
        // Stays 0.0 unless the breath to compare has a sample at or above the target, which is
        // also the value expected when no breath is deep enough.
        double expected = 0.0;
        for (size_t index = 0; index < test.breaths.size(); ++index)
        {
            TidalBreathing breath = NormalTidalBreathing();
            breath.period = test.breaths[index].period;
            breath.amplitudes = {test.breaths[index].amplitude};
            std::vector<TracePoint> breathSamples = Sample(breath, 100.0);
            // Each breath starts where the one before ended.
            if (!tidal.empty())
                breathSamples.erase(breathSamples.begin());
            if (static_cast<int>(index) == test.compared)
            {
                for (const TracePoint& sample : breathSamples)
                {
                    if (sample.volume >= target)
                    {
                        expected = forcedFlow / sample.flow;
                        break;
                    }
                }
            }
            tidal.insert(tidal.end(), breathSamples.begin(), breathSamples.end());
        }
        QVXFVCEffort effort = EffortOf(samples, {}, tidal);
        effort.Calculate(nullptr);
        EXPECT_NEAR(effort.GetVariable(F::MP30), expected, 1e-9);
        // Guards the test itself: if a breath meant to be compared did not reach 70 %, both sides
        // above would be 0.0 and agree without testing anything.
        EXPECT_EQ(expected == 0.0, test.compared < 0);
    }
}
