/*
 * Turns the samples of syringe strokes into flow calibration constants. EvaluateStroke reduces one
 * stroke to peaks, means and crossing times; the two alignment functions put those into
 * SolveSqrtLaw to get gains and offsets, and GenerateShapeTable fits a linearisation to one
 * withdrawal and one injection per target and samples it into a table. Strokes alternate, even
 * indexes being withdrawals with negative values and odd ones injections with positive values.
 * Nothing is kept between calls, so AlignFromTwoStrokes finds the high-range constants and the
 * earlier efforts' averages in the structures the caller passes in.
 */
#include "QVXFlowSetupCalc.h"

#include "QVXAssert.h"
#include "QVXDress1Dress24FlowVLin.h"
#include "QVXDressATFlowVLin.h"
#include "QVXFormat.h"
#include "QVXGlobalHelpers.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>

namespace
{
// High-range and flow volts below this are noise.
constexpr double VOLTS_NOISE = 0.005;
// With the mechanical lung the means take the plateau: values at least 35 %
// of the list's extreme.
constexpr double PLATEAU_SHARE = 0.65;
constexpr int ALIGNMENT_DECIMALS = 5;
constexpr int SHAPE_DECIMALS = 3;
// The three-stroke linearisation serves up to three target flows.
constexpr size_t AT_FIT_TARGETS = 3;

// Zero belongs to neither direction, so a zero sample counts for no stroke.
bool HasStrokeSign(double value, bool injection)
{
    return injection ? value > 0.0 : value < 0.0;
}

// A withdrawal's peak is its minimum and so keeps its negative sign. An empty list gives 0,
// because there is no element to dereference.
double Peak(const std::vector<double>& values, bool injection)
{
    if (values.empty())
        return 0.0;
    return injection ? *std::max_element(values.begin(), values.end())
                     : *std::min_element(values.begin(), values.end());
}

double Mean(const std::vector<double>& values, bool injection, bool plateau)
{
    double sum = 0.0;
    int count = 0;
    const double extreme = Peak(values, injection);
    // The bound is 35 % of the extreme and carries its sign: a peak of 2.0 gives 0.7 and drops
    // smaller values, a peak of -2.0 gives -0.7 and drops values above that.
    const double bound = extreme - PLATEAU_SHARE * extreme;
    for (double value : values)
    {
        if (plateau && (injection ? value < bound : value > bound))
            continue;
        sum += value;
        ++count;
    }
    return count > 0 ? sum / count : 0.0;
}

// The folder is put in front as it stands, so it must end with its separator. Stem "Stroke",
// stroke 1 and effort 2 give Stroke1_2.txt.
std::string DumpFile(const QVXFlowSetupCalc::StrokeDump& dump, const char* stem, int strokeIndex)
{
    return dump.folder + QVXFormat("%s%d_%d.txt", stem, strokeIndex, dump.effortCount);
}
} // namespace

// Sums every field, times included, so that DividedBy can turn the total into a mean. A new field
// has to be added here and in the list there.
STROKE_STATS& STROKE_STATS::operator+=(const STROKE_STATS& other)
{
    volume += other.volume;
    loPeak += other.loPeak;
    loAvg += other.loAvg;
    loTime50 += other.loTime50;
    loPeakTime += other.loPeakTime;
    hiPeak += other.hiPeak;
    hiAvg += other.hiAvg;
    hiTime50 += other.hiTime50;
    hiPeakTime += other.hiPeakTime;
    flowVoltsPeak += other.flowVoltsPeak;
    flowVoltsAvg += other.flowVoltsAvg;
    flowPeak += other.flowPeak;
    flowAvg += other.flowAvg;
    return *this;
}

// Works on a copy and leaves the sum unchanged. The count must not be 0.
STROKE_STATS STROKE_STATS::DividedBy(double count) const
{
    STROKE_STATS mean = *this;
    for (double* field : {&mean.volume, &mean.loPeak, &mean.loAvg, &mean.loTime50, &mean.loPeakTime,
                          &mean.hiPeak, &mean.hiAvg, &mean.hiTime50, &mean.hiPeakTime, &mean.flowVoltsPeak,
                          &mean.flowVoltsAvg, &mean.flowPeak, &mean.flowAvg})
        *field /= count;
    return mean;
}

// Keeps the sign of the volts, so -4 gives -2 where a plain square root would give NaN.
double QVXFlowSetupCalc::SignedSqrt(double x)
{
    return x >= 0.0 ? std::sqrt(std::fabs(x)) : -std::sqrt(std::fabs(x));
}

// Solves c = gain x (g - offset) and d = gain x (h - offset), with g and h the signed roots of a
// and b. Volts 1 and 9 at flows 1 and 5 give roots 1 and 3, offset (3 - 5) / (1 - 5) = 0.5 and
// gain 5 / 2.5 = 2. Equal flows leave the offset 0.
void QVXFlowSetupCalc::SolveSqrtLaw(double a, double b, double c, double d, double& gain, double& offset)
{
    gain = 1.0;
    offset = 0.0;
    const double g = SignedSqrt(a);
    const double h = SignedSqrt(b);
    if (c != d)
        offset = (h * c - d * g) / (c - d);
    // A root equal to the offset would divide by zero; the gain then stays 1.
    if (h != offset)
        gain = d / (h - offset);
}

// Compares magnitudes, so one test serves both directions. A reference value of 0 is met by the
// first sample and gives one interval, not 0.
void QVXFlowSetupCalc::FindCrossingTimes(const std::vector<FLOW_CAL_PNT>& points, double aValue,
                                         double bValue, double percent, double sampleInterval, double& aTime,
                                         double& bTime)
{
    const double aThreshold = std::fabs(percent * 0.01 * aValue);
    const double bThreshold = std::fabs(percent * 0.01 * bValue);
    aTime = 0.0;
    bTime = 0.0;
    // Counting from 1 keeps a found time above 0, which lets 0 stand for "not found yet". At an
    // interval of 0.01 s the third sample gives 0.03 s. The loop ends early once both times are
    // set.
    for (size_t j = 1; j <= points.size() && !(aTime > 0.0 && bTime > 0.0); ++j)
    {
        const FLOW_CAL_PNT& point = points[j - 1];
        if (!(aTime > 0.0) && std::fabs(point.loVolts) >= aThreshold)
            aTime = double(j) * sampleInterval;
        if (!(bTime > 0.0) && std::fabs(point.hiVolts) >= bThreshold)
            bTime = double(j) * sampleInterval;
    }
}

// Filters the samples by direction and noise into lists, then takes peaks and means from the
// lists. The crossing times are searched in the unfiltered points, because the position in the
// full stroke gives the time.
STROKE_STATS QVXFlowSetupCalc::EvaluateStroke(const std::vector<FLOW_CAL_PNT>& points, int strokeIndex,
                                              double loNoiseThreshold, bool usingMechLung, int sampleRate,
                                              const StrokeDump& dump)
{
    STROKE_STATS stats;
    const bool dumping = !dump.folder.empty();
    std::ofstream samplesFile;
    if (dumping)
    {
        samplesFile.open(DumpFile(dump, "Stroke", strokeIndex), std::ios::trunc);
        if (samplesFile.is_open())
            samplesFile << "LoFloV, HiFloV, FloV, Flow\n";
    }
    // A stroke without samples returns all zeros; back() below needs at least one point.
    if (points.empty())
        return stats;
    // The volume runs from the stroke's start, so the last sample holds the total; a withdrawal's
    // sign is dropped.
    stats.volume = std::fabs(points.back().volume);

    const bool injection = strokeIndex % 2 != 0;
    std::vector<double> lowRange;
    std::vector<double> highRange;
    std::vector<double> flowVolts;
    std::vector<double> flows;
    for (const FLOW_CAL_PNT& point : points)
    {
        if (HasStrokeSign(point.loVolts, injection) && std::fabs(point.loVolts) > loNoiseThreshold)
            lowRange.push_back(point.loVolts);
        if (HasStrokeSign(point.hiVolts, injection) && std::fabs(point.hiVolts) > VOLTS_NOISE)
            highRange.push_back(point.hiVolts);
        // The flow is kept or dropped by its volts, not by its own sign, so both lists cover the
        // same samples.
        if (HasStrokeSign(point.flowVolts, injection) && std::fabs(point.flowVolts) > VOLTS_NOISE)
        {
            flowVolts.push_back(point.flowVolts);
            flows.push_back(point.flow);
        }
        // Written for each sample, including those the filters above leave out.
        if (samplesFile.is_open())
            samplesFile << QVXFormat("%.3f, %.3f, %.3f, %.3f\n", point.loVolts, point.hiVolts,
                                     point.flowVolts, point.flow);
    }
    stats.loPeak = Peak(lowRange, injection);
    stats.hiPeak = Peak(highRange, injection);
    stats.flowVoltsPeak = Peak(flowVolts, injection);
    stats.flowPeak = Peak(flows, injection);
    stats.loAvg = Mean(lowRange, injection, usingMechLung);
    stats.hiAvg = Mean(highRange, injection, usingMechLung);
    stats.flowVoltsAvg = Mean(flowVolts, injection, usingMechLung);
    stats.flowAvg = Mean(flows, injection, usingMechLung);
    if (sampleRate > 0)
    {
        const double interval = 1.0 / sampleRate;
        // The half-way times refer to the means: a mean of 0.4 V is crossed at 0.2 V. The peak
        // times below use 100 percent of the peaks.
        FindCrossingTimes(points, stats.loAvg, stats.hiAvg, 50.0, interval, stats.loTime50, stats.hiTime50);
        FindCrossingTimes(points, stats.loPeak, stats.hiPeak, 100.0, interval, stats.loPeakTime,
                          stats.hiPeakTime);
    }
    if (dumping)
    {
        std::ofstream lowFile(DumpFile(dump, "StrokeLoFloV", strokeIndex), std::ios::trunc);
        for (double value : lowRange)
            if (lowFile.is_open())
                lowFile << QVXFormat("%.3f\n", value);
        std::ofstream statsFile(DumpFile(dump, "StrokeStats", strokeIndex), std::ios::trunc);
        if (statsFile.is_open())
            statsFile << QVXFormat("LoFloV Peak=%.3f, Avg=%.3f\n", stats.loPeak, stats.loAvg)
                      << QVXFormat("HiFloV Peak=%.3f, Avg=%.3f\n", stats.hiPeak, stats.hiAvg)
                      << QVXFormat("FloV Peak=%.3f, Avg=%.3f\n", stats.flowVoltsPeak, stats.flowVoltsAvg)
                      << QVXFormat("Flow Peak=%.3f, Avg=%.3f\n", stats.flowPeak, stats.flowAvg);
    }
    return stats;
}

// No target flow is passed in: the high-range law supplies the reference flow, so hiGain and
// hiOffset must be set before the call. They are read here and left unchanged.
bool QVXFlowSetupCalc::AlignFromTwoStrokes(const std::vector<STROKE_STATS>& strokes, int effortCount,
                                           FLOW_ALIGNMENT& inspiratory, FLOW_ALIGNMENT& expiratory)
{
    if (strokes.size() < 2)
    {
        QVX_REPORT("Invalid number of strokes: %d for flow alignment!", int(strokes.size()));
        return false;
    }
    const STROKE_STATS& withdrawal = strokes[0];
    const STROKE_STATS& injection = strokes[1];
    // The flows the high-range law gives at the two strokes' high-range peaks.
    const double inspiratoryFlow =
        -((std::sqrt(std::fabs(withdrawal.hiPeak)) - inspiratory.hiOffset) * inspiratory.hiGain);
    // An injection peak from EvaluateStroke is never negative, so it needs no fabs, unlike the
    // withdrawal's above.
    const double expiratoryFlow = (std::sqrt(injection.hiPeak) - expiratory.hiOffset) * expiratory.hiGain;
    double inspiratoryGain = 0.0;
    double inspiratoryOffset = 0.0;
    double expiratoryGain = 0.0;
    double expiratoryOffset = 0.0;
    // Zero volts at zero flow as the first point forces the offset to 0 and the gain to flow /
    // root. A low peak of -0.25 V at -2 L/s gives -2 / -0.5 = 4.
    SolveSqrtLaw(0.0, withdrawal.loPeak, 0.0, inspiratoryFlow, inspiratoryGain, inspiratoryOffset);
    SolveSqrtLaw(0.0, injection.loPeak, 0.0, expiratoryFlow, expiratoryGain, expiratoryOffset);
    // A running mean over the efforts so far; the first effort takes its own
    // values.
    const int n = effortCount;
    // The count includes the present effort: with n = 3, a previous mean of 2.0 and a latest value
    // of 2.6 give (2 x 2.0 + 2.6) / 3 = 2.2.
    auto runningMean = [n](double previous, double latest)
    { return n > 0 ? ((n - 1) * previous + latest) / n : latest; };
    inspiratory.loGain = runningMean(inspiratory.loGain, inspiratoryGain);
    expiratory.loGain = runningMean(expiratory.loGain, expiratoryGain);
    inspiratory.loOffset = runningMean(inspiratory.loOffset, inspiratoryOffset);
    expiratory.loOffset = runningMean(expiratory.loOffset, expiratoryOffset);
    for (double* value :
         {&inspiratory.loGain, &expiratory.loGain, &inspiratory.loOffset, &expiratory.loOffset})
        RoundToDecimals(*value, ALIGNMENT_DECIMALS);
    // Unlike the gains and offsets, the phase difference is not averaged with the previous one.
    inspiratory.phaseDiff = withdrawal.loPeakTime - withdrawal.hiPeakTime;
    expiratory.phaseDiff = injection.loPeakTime - injection.hiPeakTime;
    return true;
}

// Strokes 0 and 1 are made at the first target, 2 and 3 at the second. The flows are known here,
// so the law is solved from the means against the targets. Each low range gets a line through zero
// from one stroke, each high range a gain and an offset from two.
bool QVXFlowSetupCalc::AlignFromFourStrokes(const std::vector<STROKE_STATS>& strokes, double firstTarget,
                                            double secondTarget, FLOW_ALIGNMENT& inspiratory,
                                            FLOW_ALIGNMENT& expiratory)
{
    inspiratory = FLOW_ALIGNMENT();
    expiratory = FLOW_ALIGNMENT();
    if (strokes.size() < 4)
    {
        QVX_REPORT("Invalid number of strokes: %d for flow alignment!", int(strokes.size()));
        return false;
    }
    const double t0 = firstTarget;
    const double t1 = secondTarget;
    SolveSqrtLaw(0.0, strokes[0].loAvg, 0.0, -t0, inspiratory.loGain, inspiratory.loOffset);
    SolveSqrtLaw(0.0, strokes[1].loAvg, 0.0, t0, expiratory.loGain, expiratory.loOffset);
    // Withdrawals take the targets with a minus sign to match their negative volts; otherwise the
    // gain would come out with the wrong sign.
    SolveSqrtLaw(strokes[0].hiAvg, strokes[2].hiAvg, -t0, -t1, inspiratory.hiGain, inspiratory.hiOffset);
    SolveSqrtLaw(strokes[1].hiAvg, strokes[3].hiAvg, t0, t1, expiratory.hiGain, expiratory.hiOffset);
    for (FLOW_ALIGNMENT* direction : {&inspiratory, &expiratory})
        for (double* value :
             {&direction->loGain, &direction->loOffset, &direction->hiGain, &direction->hiOffset})
            RoundToDecimals(*value, ALIGNMENT_DECIMALS);
    // Positive when the low range reaches half its mean after the high range: 0.05 s against 0.03
    // s gives 0.02 s.
    inspiratory.phaseDiff = strokes[0].loTime50 - strokes[0].hiTime50;
    expiratory.phaseDiff = strokes[1].loTime50 - strokes[1].hiTime50;
    return true;
}

// Sets the flag either way, so judging a factor again after its value or window changed clears an
// old mark.
void QVXFlowSetupCalc::JudgeFactor(STROKE_STF_DATA& factor)
{
    factor.outOfRange = factor.stf < factor.min || factor.stf > factor.max;
}

// Target i owns strokes 2i (withdrawal) and 2i + 1 (injection), so three targets need six strokes.
// A wrong count returns before any output is touched, whereas a factor outside its window still
// leaves a full table behind.
bool QVXFlowSetupCalc::GenerateShapeTable(const std::vector<double>& targets,
                                          const std::vector<STROKE_STATS>& strokes, double syringeVolume,
                                          int pneumoKind, STROKE_SHAPE& inspiratory, STROKE_SHAPE& expiratory,
                                          QVXChanModel& shapeTable)
{
    const size_t rateCount = targets.size();
    if (strokes.size() != 2 * rateCount)
    {
        QVX_REPORT("Invalid number of strokes: %d for shapetbl generation!", int(strokes.size()));
        return false;
    }
    for (STROKE_SHAPE* shape : {&inspiratory, &expiratory})
    {
        shape->volts.assign(rateCount, 0.0);
        shape->volumes.assign(rateCount, 0.0);
        shape->stf.assign(rateCount, STROKE_STF_DATA{false, STF_WINDOW_MIN, STF_WINDOW_MAX, 0.0});
    }
    for (size_t i = 0; i < rateCount; ++i)
    {
        // Withdrawal volts are negative and are stored as magnitudes, so both directions hand
        // positive volts to the fit.
        inspiratory.volts[i] = RoundedToDecimals(std::fabs(strokes[2 * i].flowVoltsAvg), SHAPE_DECIMALS);
        inspiratory.volumes[i] = RoundedToDecimals(strokes[2 * i].volume, SHAPE_DECIMALS);
        expiratory.volts[i] = RoundedToDecimals(strokes[2 * i + 1].flowVoltsAvg, SHAPE_DECIMALS);
        expiratory.volumes[i] = RoundedToDecimals(strokes[2 * i + 1].volume, SHAPE_DECIMALS);
    }
    // Whether the fit took is not asked: the chosen linearisation serves
    // either way.
    QVXDressATFlowVLin threeStroke;
    QVXDress1Dress24FlowVLin multiStroke;
    const QVXFlowVLin* linearisation = nullptr;
    // Up to three targets use the one fit, four or more the other. The pointer refers to a local
    // object and must not outlive this call.
    if (rateCount < 4)
    {
        threeStroke.Build(syringeVolume, inspiratory.volts, inspiratory.volumes, expiratory.volts,
                          expiratory.volumes);
        linearisation = &threeStroke;
    }
    else
    {
        multiStroke.Build(syringeVolume, 1, pneumoKind, targets, inspiratory.volts, inspiratory.volumes,
                          expiratory.volts, expiratory.volumes);
        linearisation = &multiStroke;
    }
    bool passed = true;
    for (size_t i = 0; i < rateCount; ++i)
    {
        for (STROKE_SHAPE* shape : {&inspiratory, &expiratory})
        {
            STROKE_STF_DATA& factor = shape->stf[i];
            factor.stf = linearisation->Linearize(shape->volts[i]);
            JudgeFactor(factor);
            // The loop goes on after a failure so that each factor gets its value and mark.
            if (factor.outOfRange)
                passed = false;
        }
    }
    shapeTable.RemoveAllPoints();
    for (int k = 0; k < SHAPE_TABLE_POINTS; ++k)
    {
        // Both ends are included: k = 0 gives -10 V, k = 2048 gives 0 V and k = 4096 gives +10 V.
        const double volts = k * SHAPE_TABLE_STEP_VOLTS + SHAPE_TABLE_MIN_VOLTS;
        shapeTable.AddPoint(linearisation->Linearize(volts), volts);
    }
    return passed;
}
