// The closed-shutter analysis of the strap gas-volume models.
#include "QVXStrapTGVEffort.h"

#include "QVXArrayHelpers.h"
#include "QVXAssert.h"
#include "QVXCurveFit.h"
#include "QVXFormat.h"
#include "QVXStrapDump.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
// Points after the closure left out while the shutter settles.
constexpr int SETTLING_POINTS = 20;
// At most 150 points are analysed, which puts the last possible window end 170 points past the
// closure.
constexpr int MOST_WINDOW_POINTS = 150;
// The median takes short spikes out of each strap channel before the model is evaluated; the
// average then smooths the model's estimate.
constexpr int MEDIAN_WIDTH = 30;
constexpr int AVERAGE_WIDTH = 10;
// Candidate windows: 20 to 50 points in steps of 5.
constexpr int SHORTEST_CANDIDATE = 20;
constexpr int LONGEST_CANDIDATE = 50;
constexpr int CANDIDATE_STEP = 5;
// A kept candidate's score is the sum of two correlations, each above the limit, so it lies above
// 1.8 in the ranking and above 1.9 in the volume step, and 2 is the best.
constexpr double RANKING_CORRELATION = 0.9;
constexpr double TGV_CORRELATION = 0.95;
// Both loops over the strongest candidates stop one short of these limits, so at most 99 and 9 are
// read.
constexpr size_t MOST_RANKED = 100;
constexpr size_t MOST_TGV_CANDIDATES = 10;
constexpr int SLOPE_RUN = 35;
// Least movement of the estimate in the window, as a part of the span the
// model was calibrated over.
constexpr double LEAST_MOVEMENT = 0.125;
// Water-vapour pressure (mmHg) and mmHg to cmH2O: the dry barometric
// pressure in the mouth pressure's own unit, cmH2O (the pressure channel's
// calibration gain is in cmH2O/V), so Boyle's law needs no further factor.
constexpr double WATER_VAPOUR_MMHG = 47.07;
constexpr double CMH2O_PER_MMHG = 1.36;
// The search for the least and greatest estimate starts crossed, so an empty window leaves a
// movement of -1000 - 1000 = -2000, which fails the movement test and disqualifies the model.
constexpr double EST_START_MINIMUM = 1000.0;
constexpr double EST_START_MAXIMUM = -1000.0;

// Indexed by model number, so the order must stay that of Low, Med and High.
constexpr std::array<const char*, 3> MODEL_NAMES{"Low", "Med", "High"};

// A straight line of ys on xs over the first count points from start.
struct Line
{
    double slope = 0.0;
    double correlation = 0.0;
};

Line FitLine(const std::vector<double>& xs, const std::vector<double>& ys, int start, int count)
{
    QVXCurveFit fit;
    fit.SetFitType(QVXCurveFit::FIT_LINEAR);
    // A failed fit returns correlation 0, which is not above either limit, so candidates drop out
    // without a separate test. In the search for the steepest run it counts as slope 0.
    if (!fit.Fit(xs, ys, start, start + count - 1, true))
        return Line{};
    return Line{fit.GetSlope(), fit.GetCorrelation()};
}
} // namespace

// The end is exclusive for readers, who take ShutterWindowLength points from the start. With the
// closure at 180 the window starts at 200: a trace of 400 points gives end 350 and length 150, one
// of 300 points gives end 299 and length 99. A closure too near the trace's end gives length 0,
// and BuildShutterWindow then returns empty series.
void QVXStrapTGVEffort::SetShutterWindow()
{
    const int start = m_sourceData.GetClosedShutterStartIndex() + SETTLING_POINTS;
    const int remaining = m_sourceData.GetTracePointCount() - start;
    m_values.ShutterWindowStart = start;
    m_values.ShutterWindowEnd =
        remaining > MOST_WINDOW_POINTS ? start + MOST_WINDOW_POINTS : m_sourceData.GetTracePointCount() - 1;
    m_values.ShutterWindowLength = std::max(0, m_values.ShutterWindowEnd - m_values.ShutterWindowStart);
}

// Any number but Low and Med yields the high curve, so a caller holding an unchecked number must
// test its range first, as CalculateShutterTGV and CalibratedVolume do.
const std::vector<double>& QVXStrapTGVEffort::FitCurve(int model) const
{
    switch (model)
    {
    case Low:
        return m_curves.LowFitCurve;
    case Med:
        return m_curves.MedFitCurve;
    default:
        return m_curves.HighFitCurve;
    }
}

// Measured between the two ends of the curve, so a rising and a falling curve give the same span.
// An empty curve gives 0.0, and the upper bound in CollectCandidates then rejects every change
// other than 0.
double QVXStrapTGVEffort::CalibratedSpan(int model) const
{
    const std::vector<double>& curve = FitCurve(model);
    return curve.empty() ? 0.0 : std::fabs(curve.back() - curve.front());
}

// The series share one index, 0 being ShutterWindowStart, so a start and end found on the estimate
// can be used directly on the mouth pressure and the time. Only the straps are median filtered;
// the mouth pressure stays as recorded.
QVXStrapTGVEffort::ShutterWindow QVXStrapTGVEffort::BuildShutterWindow(int model) const
{
    ShutterWindow window;
    const int N = m_values.ShutterWindowLength;
    const int first = m_values.ShutterWindowStart;
    if (N <= 0)
        return window;
    const auto smoothed = [&](CHANNEL_ID channel)
    {
        std::vector<double> values;
        for (int i = 0; i < N; ++i)
            values.push_back(m_sourceData.GetValue(channel, first + i));
        std::vector<double> filtered;
        MovingMedianFilter(values, MEDIAN_WIDTH, filtered);
        return filtered;
    };
    // The loop below reads N values from each of these, so the filter must return as many points
    // as it is given.
    const std::vector<double> ab = smoothed(CHAN_AbStrapV);
    const std::vector<double> chest = smoothed(CHAN_ChestStrapV);
    const std::vector<double> vert = smoothed(CHAN_VertLStrapV);
    const double startTime = m_sourceData.GetValue(CHAN_Time, first);
    for (size_t i = 0; i < static_cast<size_t>(N); ++i)
    {
        const int index = first + static_cast<int>(i);
        window.time.push_back(m_sourceData.GetValue(CHAN_Time, index) - startTime);
        window.mouth.push_back(m_sourceData.GetValue(CHAN_MIPMEP, index));
        // Each strap enters as its change since the first filtered point, so a constant offset in
        // a channel drops out and the estimate describes movement since the window began.
        window.estimate.push_back(
            EvaluateModel(model, ab[i] - ab[0], chest[i] - chest[0], vert[i] - vert[0]));
    }
    MovingAverageFilter(window.estimate, AVERAGE_WIDTH, window.smoothedEstimate);
    return window;
}

// Tries each start with seven lengths and keeps the stretches where estimate and mouth pressure
// both run close to a straight line. The list is added to, not cleared: the ranking passes the
// same one for all models so that they compete, while the volume step starts with an empty one.
void QVXStrapTGVEffort::CollectCandidates(int model, const ShutterWindow& window, double limit,
                                          double maxEstimateSlope, double maxMouthSlope,
                                          std::vector<STRAP_SHUTTER_CANDIDATE>& candidates) const
{
    const std::vector<double>& estM = window.smoothedEstimate;
    const int N = static_cast<int>(estM.size());
    const double R = CalibratedSpan(model);
    // The ranking passes -1.0 for both slopes, which switches the scaling off. A caller that
    // passes a positive estimate slope must pass a positive mouth slope too, since both are
    // divisors below.
    const bool withSlopes = maxEstimateSlope > 0.0;
    // The bound keeps s + W inside the series for the longest window: with 150 points s ends at
    // 99, and 99 + 50 = 149 is the last index. A series of 50 points or fewer yields no candidate.
    for (int s = 0; s < N - LONGEST_CANDIDATE; ++s)
    {
        for (int W = SHORTEST_CANDIDATE; W <= LONGEST_CANDIDATE; W += CANDIDATE_STEP)
        {
            // The change runs to the point after the window, as the volume
            // step reads it.
            const double change = estM[static_cast<size_t>(s + W)] - estM[static_cast<size_t>(s)];
            const double dEst = std::fabs(change);
            // The change must be neither too small nor too large for the calibration: with a span
            // of 16, changes from 1 to 12 are kept.
            if (dEst < R / 16.0 || dEst > 3.0 * R / 4.0)
                continue;
            const Line estimateLine = FitLine(window.time, estM, s, W);
            const Line mouthLine = FitLine(window.time, window.mouth, s, W);
            // The estimate may run either way, but the mouth pressure has to fall. The negated
            // comparison also turns away a slope that is not a number.
            if (std::fabs(estimateLine.correlation) <= limit || std::fabs(mouthLine.correlation) <= limit ||
                !(mouthLine.slope < 0.0))
                continue;
            STRAP_SHUTTER_CANDIDATE candidate;
            candidate.model = model;
            candidate.start = s;
            candidate.length = W;
            candidate.cor = std::fabs(estimateLine.correlation) + std::fabs(mouthLine.correlation);
            if (withSlopes)
            {
                // Dividing by the steepest run makes the two slopes comparable, so they can be
                // added: 1.5 against a steepest 2.0 gives 0.75. A short window can be steeper than
                // the 35-point runs and exceed 1.
                candidate.estimateSlope = std::fabs(estimateLine.slope) / maxEstimateSlope;
                candidate.mouthSlope = std::fabs(mouthLine.slope) / maxMouthSlope;
                candidate.estimateChange = change;
            }
            else
                candidate.estimateChange = dEst;
            InsertCandidate(candidates, candidate);
        }
    }
}

// Keeps the list in ascending order of correlation, which lets the callers read the strongest from
// the back. An equal score goes behind those already held, so of two equals the later one is read
// first.
void QVXStrapTGVEffort::InsertCandidate(std::vector<STRAP_SHUTTER_CANDIDATE>& candidates,
                                        const STRAP_SHUTTER_CANDIDATE& candidate)
{
    const auto place =
        std::upper_bound(candidates.begin(), candidates.end(), candidate.cor,
                         [](double cor, const STRAP_SHUTTER_CANDIDATE& held) { return cor < held.cor; });
    candidates.insert(place, candidate);
}

// The largest count wins. High wins a tie for first place that it shares with one other model, and
// Low wins over Med: 5, 2, 5 gives High and 5, 5, 2 gives Low. Three equal counts, such as all 0,
// keep the current choice.
int32_t QVXStrapTGVEffort::ChooseModel(int low, int med, int high, int32_t current)
{
    if (low > med && low > high)
        return Low;
    if (med > low && med > high)
        return Med;
    if (high > low && high > med)
        return High;
    if (low == high && low > med)
        return High;
    if (low == med && low > high)
        return Low;
    if (med == high && med > low)
        return High;
    return current;
}

// Lets the models compete in one list and selects the one with most entries among the strongest. A
// model that already carries an error is not evaluated, so errors left from an earlier call must
// be cleared before ranking again.
void QVXStrapTGVEffort::RankShutterCandidates(const std::string& dumpPrefix)
{
    QVXStrapDump dump(dumpPrefix, "_Rank.txt", "Tidal Breathing Calculations\n");
    std::vector<STRAP_SHUTTER_CANDIDATE> candidates;
    for (int model = Low; model <= High; ++model)
    {
        STRAP_MODEL_RESULT& result = Result(model);
        if (!result.Errors.empty())
            continue;
        const ShutterWindow window = BuildShutterWindow(model);
        double minimum = EST_START_MINIMUM;
        double maximum = EST_START_MAXIMUM;
        for (double value : window.estimate)
        {
            minimum = std::min(minimum, value);
            maximum = std::max(maximum, value);
        }
        // The raw estimate, not the smoothed one, has to move by at least an eighth of the
        // calibrated span: a span of 8 needs a movement of 1.0.
        if (CalibratedSpan(model) * LEAST_MOVEMENT > maximum - minimum)
        {
            result.Errors += "6";
            continue;
        }
        CollectCandidates(model, window, RANKING_CORRELATION, -1.0, -1.0, candidates);
    }

    // The strongest candidates count for their model; the weakest of the
    // best taken is left out, so a single candidate never counts.
    std::array<int, ModelCount> counts{};
    const size_t take = std::min(candidates.size(), MOST_RANKED);
    // With 250 candidates, visits 1 to 99 read entries 249 down to 151.
    for (size_t visited = 1; visited < take; ++visited)
    {
        const STRAP_SHUTTER_CANDIDATE& candidate = candidates[candidates.size() - visited];
        if (candidate.model < Low || candidate.model > High)
        {
            QVX_REPORT("Invalid model type.");
            continue;
        }
        ++counts[static_cast<size_t>(candidate.model)];
        dump.Write(QVXFormat("cor: %.3f, model: %d, start: %d, length: %d, sum: %.6f\n", candidate.cor,
                             candidate.model, candidate.start, candidate.length, candidate.estimateChange));
    }
    static constexpr std::array<const char*, ModelCount> COMPLEXITY{"Low", "Medium", "High"};
    for (int model = Low; model <= High; ++model)
    {
        STRAP_MODEL_RESULT& result = Result(model);
        result.CandidateCount = counts[static_cast<size_t>(model)];
        const char* name = COMPLEXITY[static_cast<size_t>(model)];
        // Written before code 5 is added below, so a model that merely found no candidate is
        // listed with 0 rather than as disqualified.
        dump.Write(result.Errors.empty()
                       ? QVXFormat("%s Complexity Candidates: %d\n", name, result.CandidateCount)
                       : QVXFormat("%s Complexity Model Disqualified", name));
    }
    bool allFailed = true;
    for (STRAP_MODEL_RESULT& result : m_values.modelResults)
    {
        // The codes accumulate: a model stopped for too little movement ends with "65". A model
        // with usable candidates also gets 5 if none of them ranks among the strongest.
        if (result.CandidateCount == 0)
            result.Errors += "5";
        allFailed = allFailed && !result.Errors.empty();
    }
    if (allFailed)
        m_values.Errors += "4";
    m_values.SelectedModel = ChooseModel(counts[Low], counts[Med], counts[High], m_values.SelectedModel);
}

// Finds the steepest of the best-correlated stretches, turns its estimate change into a volume
// through the calibration curve and applies Boyle's law with the mouth pressure change. It returns
// 0.0 when no stretch qualifies, and the stored model result then stays as it was.
// SetShutterWindow must have run before, as the window is built from its values.
double QVXStrapTGVEffort::CalculateShutterTGV(int model, const std::string& dumpPrefix,
                                              double barometricPressure)
{
    if (model < Low || model > High)
    {
        QVX_REPORT("Invalid model type.");
        return 0.0;
    }
    const std::string suffix = std::string("_") + MODEL_NAMES[static_cast<size_t>(model)] + "_CSCalc.txt";
    QVXStrapDump dump(dumpPrefix, suffix.c_str(), "Closed Shutter Calculations\n");
    const ShutterWindow window = BuildShutterWindow(model);
    const std::vector<double>& estM = window.smoothedEstimate;
    const std::vector<double>& mouth = window.mouth;
    const int N = static_cast<int>(estM.size());
    // For 760 mmHg this is (760 - 47.07) * 1.36, about 969.6 cmH2O.
    const double PB = std::fabs((barometricPressure - WATER_VAPOUR_MMHG) * CMH2O_PER_MMHG);
    const double switchInError = m_values.SwitchInError;
    // With a pressure of 969.6, a volume change of 0.06 and a mouth change of 20 the quotient is
    // about 2.91, from which the switch-in error is taken. Callers must rule out a mouth change of
    // 0 first.
    const auto gasVolume = [&](double volumeChange, double mouthChange)
    { return PB * std::fabs(volumeChange) / std::fabs(mouthChange) - switchInError; };

    // A table for the dump alone, with no effect on the result: 150 points give 105 pairs, hence
    // the test for an open dump before any of it is computed.
    if (dump.IsOpen())
    {
        for (int s = 0; s < N; s += 10)
        {
            for (int e = s + 10; e < N; e += 10)
            {
                const double dEst = estM[static_cast<size_t>(e)] - estM[static_cast<size_t>(s)];
                const double dMouth = mouth[static_cast<size_t>(e)] - mouth[static_cast<size_t>(s)];
                const double V = CalibratedVolume(model, dEst);
                if (dMouth != 0.0 && V != 0.0)
                    dump.Write(
                        QVXFormat("Start: %d, End: %d, Delta Sum: %0.3f, Delta Mouth: %0.3f, TGV: %0.3f\n", s,
                                  e, dEst, dMouth, gasVolume(V, dMouth)));
            }
        }
    }

    double maxEstimateSlope = -1.0;
    double maxMouthSlope = -1.0;
    // With 35 points or fewer no run is fitted, both maxima stay at -1.0 and no candidates are
    // collected.
    for (int i = 0; i < N - SLOPE_RUN; ++i)
    {
        maxEstimateSlope =
            std::max(maxEstimateSlope, std::fabs(FitLine(window.time, estM, i, SLOPE_RUN).slope));
        maxMouthSlope = std::max(maxMouthSlope, std::fabs(FitLine(window.time, mouth, i, SLOPE_RUN).slope));
    }
    std::vector<STRAP_SHUTTER_CANDIDATE> candidates;
    if (maxEstimateSlope > 0.0 && maxMouthSlope > 0.0)
        CollectCandidates(model, window, TGV_CORRELATION, maxEstimateSlope, maxMouthSlope, candidates);

    // The steepest of the strongest candidates; the weakest of the best
    // taken is left out, as in the ranking.
    const size_t take = std::min(candidates.size(), MOST_TGV_CANDIDATES);
    // Points into the candidates list, which must not be changed while this is in use.
    const STRAP_SHUTTER_CANDIDATE* chosen = nullptr;
    double steepest = 0.0;
    double tgv = 0.0;
    for (size_t visited = 1; visited < take; ++visited)
    {
        const STRAP_SHUTTER_CANDIDATE& candidate = candidates[candidates.size() - visited];
        const double slope = candidate.estimateSlope + candidate.mouthSlope;
        // The strict comparison keeps the better-correlated candidate when two are equally steep,
        // since the strongest is visited first.
        if (chosen == nullptr || slope > steepest)
        {
            chosen = &candidate;
            steepest = slope;
        }
        const int end = candidate.start + candidate.length;
        const double V = CalibratedVolume(
            model, std::fabs(estM[static_cast<size_t>(end)] - estM[static_cast<size_t>(candidate.start)]));
        const double dMouth = mouth[static_cast<size_t>(end)] - mouth[static_cast<size_t>(candidate.start)];
        // This figure goes to the dump only; the returned volume is worked out again from the
        // chosen candidate.
        if (V != 0.0 && dMouth != 0.0)
            tgv = gasVolume(V, dMouth);
        dump.Write(
            QVXFormat("Index: %d, cor: %.3f, slope: %.3f, start: %d, length: %d, sum: %.6f, vol: %.3f, "
                      "mouth: %.6f, tgv: %.3f\n",
                      static_cast<int>(visited), candidate.cor, slope, candidate.start, candidate.length,
                      candidate.estimateChange, V, dMouth, tgv));
    }

    double TGV = 0.0;
    if (chosen != nullptr)
    {
        STRAP_MODEL_RESULT& result = Result(model);
        const int start = chosen->start;
        const int end = start + chosen->length;
        result.DeltaSum = std::fabs(estM[static_cast<size_t>(end)] - estM[static_cast<size_t>(start)]);
        result.DeltaVol = CalibratedVolume(model, result.DeltaSum);
        result.DeltaMouth = mouth[static_cast<size_t>(end)] - mouth[static_cast<size_t>(start)];
        double ratio = 0.0;
        // With either change at 0 the volume stays 0.0 and the switch-in error is not subtracted.
        if (result.DeltaMouth != 0.0 && result.DeltaVol != 0.0)
        {
            ratio = std::fabs(result.DeltaVol) / std::fabs(result.DeltaMouth);
            TGV = PB * ratio - switchInError;
        }
        result.TGV = TGV;
        result.CandidateStart = start;
        result.CandidateEnd = end;
        // The factors of the model just used are handed to the source data. The high model has
        // two, one for the chest and one for the abdomen, and the range test at the top leaves
        // only High for the default case.
        switch (model)
        {
        case Low:
            m_sourceData.SetLowModelK(result.K1);
            dump.Write(QVXFormat("\nKcal: %.6f\n", result.K1));
            break;
        case Med:
            m_sourceData.SetMedModelK(result.K1);
            dump.Write(QVXFormat("\nKcal: %.6f\n", result.K1));
            break;
        default:
            m_sourceData.SetHighModelChestK(result.K1);
            m_sourceData.SetHighModelAbK(result.K2);
            dump.Write(QVXFormat("\nK13: %.6f, K23: %.6f\n", result.K1, result.K2));
            break;
        }
        dump.Write(QVXFormat("\nStart: %d\n", start));
        dump.Write(QVXFormat("\nEnd: %d\n", end));
        dump.Write(QVXFormat("\nDeltaSum: %.6f\n", result.DeltaSum));
        dump.Write(QVXFormat("\nDeltaVol: %.3f\n", result.DeltaVol));
        dump.Write(QVXFormat("\nRatio: %.6f\n", ratio));
        dump.Write(QVXFormat("\nSwitchInErr = %.3f\n", switchInError));
        dump.Write(QVXFormat("\nBaro: %.3f mmHg\n", barometricPressure));
        dump.Write(QVXFormat("\nTGV: %.3f\n", TGV));
    }
    return TGV;
}

double QVXStrapTGVEffort::CalibratedVolume(int model, double estimateChange) const
{
    // Without this test FitCurve would answer an invalid number with the high curve.
    if (model < Low || model > High)
        return 0.0;
    return CalibratedVolume(FitCurve(model), m_curves.VolumeGrid, estimateChange);
}

// Walks the calibration curve until it has moved by the wanted change, then reads the grid volume
// between the same two points. Take a curve of 0 to 10 in steps of 1 over volumes 0 to 1.0 in
// steps of 0.1, and a change of 2.5: the walk starts at index 5 and stops at index 8, so 2.5 is
// placed between distances 2 and 3 and the volume between 0.2 and 0.3. A result of 0.0 tells
// callers that no volume could be read.
double QVXStrapTGVEffort::CalibratedVolume(const std::vector<double>& curve, const std::vector<double>& grid,
                                           double estimateChange)
{
    // The shorter of the two lengths bounds all indices, so curve and grid may differ in size.
    const int n = static_cast<int>(std::min(curve.size(), grid.size()));
    const auto at = [&curve](int k) { return curve[static_cast<size_t>(k)]; };
    // The first index from `from` whose distance from the value at `origin`
    // reaches the level; n when none does.
    const auto firstReaching = [&](int from, int origin, double level)
    {
        int k = from;
        while (k < n && !(std::fabs(at(k) - at(origin)) >= level))
            ++k;
        return k;
    };
    if (n == 0)
        return 0.0;
    // The usable part begins where the curve has first moved 0.05 from its start; a curve that
    // never does gives no volume.
    const int i0 = firstReaching(0, 0, 0.05);
    if (i0 >= n)
        return 0.0;
    const double a = std::fabs(estimateChange);
    const double span = std::fabs(at(n - 1) - at(i0));
    int g = 0;
    int h = 0;
    // A change as large as the usable part needs the flat beginning as well, so it is measured
    // from index 0. In the example the usable span is 9: a change of 9.5 stops at index 10, while
    // 10.5 is never reached and gives 0.0, as nothing is extrapolated.
    if (a >= span)
        h = firstReaching(0, 0, a);
    else
    {
        // A change smaller than the usable curve is read off its middle.
        g = firstReaching(0, 0, (at(i0) - at(0)) + (span - a) / 2.0);
        if (g >= n)
            return 0.0;
        h = firstReaching(g, g, a);
    }
    // The interpolation needs a point before h. h is 0 when the change and the usable span are
    // both 0, and n when the curve ends too early.
    if (h <= 0 || h >= n)
        return 0.0;
    const size_t gs = static_cast<size_t>(g);
    return Interpolate(a, std::fabs(at(h - 1) - at(g)), std::fabs(at(h) - at(g)),
                       grid[static_cast<size_t>(h - 1)] - grid[gs], grid[static_cast<size_t>(h)] - grid[gs]);
}
