// The tidal-breathing calibration of the strap gas-volume models.
#include "QVXStrapTGVEffort.h"

#include "QVXAssert.h"
#include "QVXCurveFit.h"
#include "QVXEoFit.h"
#include "QVXExpectedFailure.h"
#include "QVXFormat.h"
#include "QVXStrapDump.h"
#include "QVXTextTable.h"
#include "QVXUIHooks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace
{
constexpr double BREATH_TOLERANCE = 0.1;
// More tidal breaths than this are needed; the newest of them is dropped.
constexpr int FEWEST_TIDAL_BREATHS = 5;
// The limit counts the newest breath too: 9 breaths found give min(9, 7) - 1 = 6 used, and 6 found
// give 5.
constexpr int MOST_TIDAL_BREATHS = 7;
// The strap window of the last breath must cover this much of its volume
// breath.
constexpr double LEAST_STRAP_OVERLAP = 0.5;
constexpr double LEAST_FIT_R2 = 0.95;
constexpr double SECONDS_PER_MINUTE = 60.0;
// The fitting buffers hold the whole grid and no more.
constexpr size_t MOST_FIT_POINTS = 160;

struct CurveForm
{
    const char* equation;
    int parameterCount;
};

// The position in this table is the form number stored in FitForm, and FormatEquation and
// EvaluateForm switch on the same number. Moving, adding or removing a form here needs the same
// change in both switches.
constexpr std::array<CurveForm, 8> CURVE_FORMS{{
    {"y = b1 + b2 * x;", 2},
    {"y = b1 + b2 * exp(x);", 2},
    {"y = b1 + b2 * exp(-x);", 2},
    {"y = 1 / (b1 + b2 / x);", 2},
    {"y = b1 * x ^ b2;", 2},
    {"y = b1 * b2 ^ x;", 2},
    {"y = b1 + b2 * x ^ 2;", 2},
    {"y = b1 + b2 * x ^ 2 + b3 * x ^ 3;", 3},
}};

std::string FormatEquation(int form, double b1, double b2, double b3)
{
    switch (form)
    {
    case 0:
        return QVXFormat("y = %.4f + %.4f * x", b1, b2);
    case 1:
        return QVXFormat("y = %.4f + %.4f * exp(x)", b1, b2);
    case 2:
        return QVXFormat("y = %.4f + %.4f * exp(-x)", b1, b2);
    case 3:
        return QVXFormat("y = 1 / (%.4f + %.4f / x)", b1, b2);
    case 4:
        return QVXFormat("y = %.4f * x ^ %.4f", b1, b2);
    case 5:
        return QVXFormat("y = %.4f * %.4f ^ x", b1, b2);
    case 6:
        return QVXFormat("y = %.4f + %.4f * x ^ 2", b1, b2);
    default:
        return QVXFormat("y = %.4f + %.4f * x ^ 2 + %.4f * x ^ 3", b1, b2, b3);
    }
}

// Must compute the formula that CURVE_FORMS gives to the fitting library. Form 3 divides by x, so
// x must not be 0. For form 6, x = -0.5, b1 = 0.1 and b2 = 2 give 0.1 + 2 * 0.25 = 0.6.
double EvaluateForm(int form, double x, double b1, double b2, double b3)
{
    switch (form)
    {
    case 0:
        return b1 + b2 * x;
    case 1:
        return b1 + b2 * std::exp(x);
    case 2:
        return b1 + b2 * std::exp(-x);
    case 3:
        return 1.0 / (b1 + b2 / x);
    case 4:
        return b1 * std::pow(x, b2);
    case 5:
        return b1 * std::pow(b2, x);
    case 6:
        return b1 + b2 * x * x;
    default:
        return b1 + b2 * x * x + b3 * x * x * x;
    }
}

// The index whose value lies farthest from the mean, the first on ties.
int FarthestFromMean(const std::vector<double>& values)
{
    // The mean includes the outlier itself. For 1.0, 1.1, 1.5, 1.2 and 1.2 it is 1.2, and index 2
    // wins with a distance of 0.3; MeanWithout then gives (6.0 - 1.5) / 4 = 1.125. Empty input
    // skips the loop and answers 0.
    const double mean =
        std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
    int farthest = 0;
    for (size_t i = 1; i < values.size(); ++i)
    {
        if (std::fabs(values[i] - mean) > std::fabs(values[static_cast<size_t>(farthest)] - mean))
            farthest = static_cast<int>(i);
    }
    return farthest;
}

// The mean of the values without the one at index left out.
double MeanWithout(const std::vector<double>& values, int leftOut)
{
    if (values.size() < 2)
        return values.empty() ? 0.0 : values.front();
    const double sum =
        std::accumulate(values.begin(), values.end(), 0.0) - values[static_cast<size_t>(leftOut)];
    return sum / static_cast<double>(values.size() - 1);
}

// A breath whose strap changes are all 0 gives no constant; 0 keeps it
// from turning the mean into infinity.
double Ratio(double numerator, double denominator)
{
    return denominator != 0.0 ? numerator / denominator : 0.0;
}

// The breaths given, never more than every array holds.
size_t BreathCount(int count, const std::vector<double>& dVol, const std::vector<double>& dC,
                   const std::vector<double>& dA, const std::vector<double>& dV)
{
    // A negative count becomes 0 before the cast; as a size_t it would be a huge number and limit
    // nothing.
    return std::min({static_cast<size_t>(std::max(count, 0)), dVol.size(), dC.size(), dA.size(), dV.size()});
}

double Mean(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : std::accumulate(values.begin(), values.end(), 0.0) / values.size();
}

std::vector<double>& Deviations(const std::vector<double>& values, std::vector<double>& out)
{
    const double mean = Mean(values);
    out.clear();
    for (double value : values)
        out.push_back(std::fabs(value - mean));
    return out;
}
} // namespace

// Turns strap changes into a volume change with the K1 and K2 stored by the Calibrate methods, so
// those must run first. The changes come in the order abdomen, chest, vertical, while the
// Calibrate methods take chest before abdomen.
double QVXStrapTGVEffort::EvaluateModel(int model, double abChange, double chestChange,
                                        double vertChange) const
{
    const STRAP_MODEL_RESULT& low = m_values.modelResults[Low];
    const STRAP_MODEL_RESULT& med = m_values.modelResults[Med];
    const STRAP_MODEL_RESULT& high = m_values.modelResults[High];
    switch (model)
    {
    case Low:
        return (vertChange + abChange + chestChange) * low.K1;
    case Med:
        // The product of two falling changes is positive, so the minus sign restores the direction
        // of the volume. A vertical change of -0.1, chest plus abdomen of -0.2 and K1 = 5 give
        // -(-0.1) * (-0.2) * 5 = -0.1.
        return -vertChange * (abChange + chestChange) * med.K1;
    case High:
        // K1 belongs to the chest and K2 to the abdomen, matching the slope and intercept that
        // CalibrateHighModel stores.
        return -vertChange * (abChange * high.K2 + chestChange * high.K1);
    default:
        QVX_REPORT("Invalid Model.");
        return 0.0;
    }
}

double QVXStrapTGVEffort::EvaluateModelAtPoints(int model, int a, int b) const
{
    const QVXStrapSourceData& data = m_sourceData;
    const auto change = [&](CHANNEL_ID channel)
    { return data.GetValue(channel, b) - data.GetValue(channel, a); };
    return EvaluateModel(model, change(CHAN_AbStrapV), change(CHAN_ChestStrapV), change(CHAN_VertLStrapV));
}

// Each breath gives the constant dVol / (dC + dA + dV), and K1 is their mean without the one
// farthest from it. A dVol of 0.6 with changes 0.2, 0.3 and 0.1 gives 1.0. The constants keep the
// breath left out, whose index is returned.
int QVXStrapTGVEffort::CalibrateLowModel(int count, const std::vector<double>& dVol,
                                         const std::vector<double>& dC, const std::vector<double>& dA,
                                         const std::vector<double>& dV, std::vector<double>& constants)
{
    constants.clear();
    for (size_t i = 0; i < BreathCount(count, dVol, dC, dA, dV); ++i)
        constants.push_back(Ratio(dVol[i], dC[i] + dA[i] + dV[i]));
    const int farthest = FarthestFromMean(constants);
    Result(Low).K1 = MeanWithout(constants, farthest);
    return farthest;
}

// Works like CalibrateLowModel but divides by (dC + dA) * dV: 0.6 / ((0.2 + 0.3) * 0.1) = 12.
// EvaluateModel multiplies by the same product, so the two must change together.
int QVXStrapTGVEffort::CalibrateMedModel(int count, const std::vector<double>& dVol,
                                         const std::vector<double>& dC, const std::vector<double>& dA,
                                         const std::vector<double>& dV, std::vector<double>& constants)
{
    constants.clear();
    for (size_t i = 0; i < BreathCount(count, dVol, dC, dA, dV); ++i)
        constants.push_back(Ratio(dVol[i], (dC[i] + dA[i]) * dV[i]));
    const int farthest = FarthestFromMean(constants);
    Result(Med).K1 = MeanWithout(constants, farthest);
    return farthest;
}

// Gets two coefficients from one straight line. Dividing dVol = dV * (K1 * dC + K2 * dA) by dA *
// dV leaves y = K1 * x + K2 with x = dC / dA, so the slope is the chest coefficient and the
// intercept the abdomen one. All breaths are fitted first, the one with the largest residual is
// removed, and the rest are fitted again.
int QVXStrapTGVEffort::CalibrateHighModel(int count, const std::vector<double>& dVol,
                                          const std::vector<double>& dC, const std::vector<double>& dA,
                                          const std::vector<double>& dV, std::vector<double>& predictions,
                                          std::vector<double>& residuals)
{
    std::vector<double> x;
    std::vector<double> y;
    for (size_t i = 0; i < BreathCount(count, dVol, dC, dA, dV); ++i)
    {
        // With dC 0.2, dA 0.1, dV 0.1 and dVol 0.5 the denominator is 0.01, so x = 2 and y = 50.
        // K1 = 15 and K2 = 20 would put this breath exactly on the line.
        const double denominator = dA[i] * dV[i];
        x.push_back(Ratio(dC[i] * dV[i], denominator));
        y.push_back(Ratio(dVol[i], denominator));
    }
    QVXCurveFit fit;
    fit.SetFitType(QVXCurveFit::FIT_LINEAR);
    fit.Fit(x, y, 0, static_cast<int>(x.size()) - 1, true);
    predictions.clear();
    residuals.clear();
    int largest = 0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        // Predictions and residuals come from the first fit and keep the breath removed later,
        // because the dump prints them by breath index.
        predictions.push_back(fit.GetSlope() * x[i] + fit.GetIntercept());
        residuals.push_back(std::fabs(predictions.back() - y[i]));
        if (residuals[i] > residuals[static_cast<size_t>(largest)])
            largest = static_cast<int>(i);
    }
    // Both vectors must lose the same index, or the remaining pairs would mix breaths. Erasing
    // from an empty vector is undefined.
    if (!x.empty())
    {
        x.erase(x.begin() + largest);
        y.erase(y.begin() + largest);
    }
    fit.SetFitType(QVXCurveFit::FIT_LINEAR);
    fit.Fit(x, y, 0, static_cast<int>(x.size()) - 1, true);
    Result(High).K1 = fit.GetSlope();
    Result(High).K2 = fit.GetIntercept();
    return largest;
}

// An x outside the span takes the value of the nearer end, so nothing is extrapolated. For x =
// -0.15 between -0.1 and -0.2, with y from -0.08 to -0.18, the fraction is 0.5 and the result
// -0.13.
double QVXStrapTGVEffort::Interpolate(double x, double x1, double x2, double y1, double y2)
{
    if (x1 == x2)
        return y1;
    const double fraction = (x - x1) / (x2 - x1);
    if (fraction <= 0.0)
        return y1;
    if (fraction >= 1.0)
        return y2;
    return y1 + fraction * (y2 - y1);
}

// Walks once from start towards end. For each grid step it finds the point where the volume has
// changed by that much since start, and interpolates every model between that point and the one
// before. Entry i of an output belongs to grid[i], but the outputs may be shorter than the grid,
// because the first step not reached ends the walk.
void QVXStrapTGVEffort::EstimateModelVolumes(const std::vector<double>& grid, int start, int end,
                                             std::vector<double>& low, std::vector<double>& med,
                                             std::vector<double>& high) const
{
    low.clear();
    med.clear();
    high.clear();
    if (grid.size() < 2)
        return;
    const double base = m_sourceData.GetValue(CHAN_Volume, start);
    // At or below the target on a falling grid, at or above on a rising one.
    const int option = grid[0] >= grid[1] ? 5 : 7;
    std::array<std::vector<double>*, ModelCount> outputs{&low, &med, &high};
    int from = start + 1;
    for (double step : grid)
    {
        const double target = base + step;
        const int found = m_sourceData.FindPointInRange(static_cast<int16_t>(from), static_cast<int16_t>(end),
                                                        CHAN_Volume, target, option);
        if (found < 1)
            break;
        const int before = found - 1;
        for (int model = Low; model <= High; ++model)
        {
            outputs[static_cast<size_t>(model)]->push_back(Interpolate(
                target, m_sourceData.GetValue(CHAN_Volume, before), m_sourceData.GetValue(CHAN_Volume, found),
                EvaluateModelAtPoints(model, start, before), EvaluateModelAtPoints(model, start, found)));
        }
        // The search resumes at the found point itself, because a fast breath can pass several
        // grid steps between two samples.
        from = found;
    }
}

// A form that cannot fit the data (a power of negative steps) is expected
// on every calculation: it goes to the log, not to a box at the patient's
// side, and the other forms are tried.
void QVXStrapTGVEffort::ReportFitError(int handle)
{
    if (EoFitErrNo(handle) == 0)
        return;
    char text[256] = {};
    EoFitErrStr(handle, text, sizeof text);
    QVX_LOG_ONLY("%s", text);
}

void QVXStrapTGVEffort::FitModelCurve(const std::vector<double>& x, const std::vector<double>& y,
                                      std::vector<double>& curve, double& r2, std::string& equation,
                                      int& form, double& b1, double& b2, double& b3)
{
    // The estimates can be shorter than the grid, so just the leading pairs are used; x[i] and
    // y[i] still belong to the same step.
    const size_t n = std::min({x.size(), y.size(), MOST_FIT_POINTS});
    double mean = 0.0;
    for (size_t i = 0; i < n; ++i)
        mean += y[i];
    mean = n > 0 ? mean / static_cast<double>(n) : 0.0;
    double SST = 0.0;
    for (size_t i = 0; i < n; ++i)
        SST += (y[i] - mean) * (y[i] - mean);

    // These values stand when no form gets above an R2 of 0: the curve is then all zeros and the
    // fit fails LEAST_FIT_R2.
    form = 0;
    r2 = 0.0;
    b1 = b2 = b3 = 0.0;
    // Without spread in y no form can qualify: the fits are not even tried,
    // so an empty calibration shows no fitting errors.
    for (size_t k = 0; SST > 0.0 && k < CURVE_FORMS.size(); ++k)
    {
        const int handle = EoFitEqCreate(CURVE_FORMS[k].equation, x.data(), y.data(), static_cast<int>(n));
        ReportFitError(handle);
        std::array<double, 3> parameters{};
        static constexpr std::array<const char*, 3> NAMES{"b1", "b2", "b3"};
        for (int p = 0; p < CURVE_FORMS[k].parameterCount; ++p)
            EoFitEqSetInitialValue(handle, NAMES[static_cast<size_t>(p)], 1.0);
        if (EoFitOptimize(handle) == 0)
            ReportFitError(handle);
        // Starting at 0 makes a form for which nothing is written fail the SSR test below.
        double SSR = 0.0;
        EoFitGetResidualSumOfSquares(handle, &SSR);
        for (int p = 0; p < CURVE_FORMS[k].parameterCount; ++p)
            EoFitEqGetParam(handle, NAMES[static_cast<size_t>(p)], &parameters[static_cast<size_t>(p)]);
        // A form that failed reads NaN and is never kept.
        if (SSR > 0.0 && SST > 0.0)
        {
            // The share of the spread in y that the form explains: SST 0.2 and SSR 0.004 give 1 -
            // 0.02 = 0.98. The strict comparison keeps the earlier form on a tie.
            const double formR2 = 1.0 - SSR / SST;
            if (formR2 > r2)
            {
                r2 = formR2;
                form = static_cast<int>(k);
                b1 = parameters[0];
                b2 = parameters[1];
                b3 = parameters[2];
            }
        }
        EoFitClose(handle);
    }
    curve.clear();
    for (size_t i = 0; i < n; ++i)
        curve.push_back(EvaluateForm(form, x[i], b1, b2, b3));
    equation = FormatEquation(form, b1, b2, b3);
}

// Matches the breaths across the channels, computes the model constants from them, estimates
// volumes over the last kept breath with those constants, and fits a curve to each model's
// estimates; each stage needs the one before. Codes 3 (breaths) and 1 (overlap) go to
// m_values.Errors with an early return, which also keeps Calculate from going on.
void QVXStrapTGVEffort::CalibrateTidalBreathing(const std::string& dumpPrefix)
{
    QVXStrapDump dump(dumpPrefix, "_TBCalc.txt", "Tidal Breathing Calculations\n");
    QVXStrapSourceData& data = m_sourceData;
    const int closure = data.GetClosedShutterStartIndex();

    std::vector<int32_t> volume;
    const int breaths = data.FindBreaths(CHAN_Volume, closure, BREATH_TOLERANCE, false, false, volume);
    // Per breath (valley, peak) of each strap, in the order chest, abdomen,
    // vertical.
    std::array<std::vector<int32_t>, 3> straps;
    static constexpr std::array<CHANNEL_ID, 3> STRAP_CHANNELS{CHAN_ChestStrapV, CHAN_AbStrapV,
                                                              CHAN_VertLStrapV};
    static constexpr std::array<const char*, 3> MISMATCH{"Chest Peaks/Valleys != Vol Peaks/Valleys",
                                                         "Ab Peaks/Valleys != Vol Peaks/Valleys",
                                                         "Vert Peaks/Valleys != Vol Peaks/Valleys"};
    for (size_t c = 0; c < straps.size(); ++c)
    {
        // Breaths are paired by position, so a channel with one breath more or less would combine
        // changes of different breaths.
        if (data.FindChannelBreathExtremes(STRAP_CHANNELS[c], straps[c]) != breaths)
        {
            QVX_REPORT("%s", MISMATCH[c]);
            m_values.Errors += "3";
            return;
        }
    }
    if (breaths <= FEWEST_TIDAL_BREATHS)
    {
        m_values.Errors += "3";
        return;
    }
    // Reading volume[1] needs at least one breath, so this must stay after the count test.
    m_values.SwitchInError = data.GetValue(CHAN_Volume, closure) - data.GetValue(CHAN_Volume, volume[1]);
    // The newest breath is dropped; at most six older ones remain.
    const size_t kept = static_cast<size_t>(std::min(breaths, MOST_TIDAL_BREATHS) - 1);
    // The lists run from the newest breath to the oldest, two entries each. The offset skips the
    // newest pair, so kept breath 0 reads entries 2 and 3, and a higher number means an older
    // breath.
    const auto valleyOf = [](const std::vector<int32_t>& pairs, size_t breath)
    { return pairs[2 * breath + 2]; };
    const auto peakOf = [](const std::vector<int32_t>& pairs, size_t breath)
    { return pairs[2 * breath + 3]; };

    dump.Write("\nValley, Peak point indexes: Vol, Chest, Ab, Vert\n");
    std::vector<double> dVol, dC, dA, dV;
    std::array<std::vector<double>*, 3> strapChanges{&dC, &dA, &dV};
    for (size_t i = 0; i < kept; ++i)
    {
        dump.Write(QVXFormat(" %d, %d, %d, %d, %d, %d, %d, %d\n", valleyOf(volume, i), valleyOf(straps[0], i),
                             valleyOf(straps[1], i), valleyOf(straps[2], i), peakOf(volume, i),
                             peakOf(straps[0], i), peakOf(straps[1], i), peakOf(straps[2], i)));
        dVol.push_back(data.GetValue(CHAN_Volume, peakOf(volume, i)) -
                       data.GetValue(CHAN_Volume, valleyOf(volume, i)));
        for (size_t c = 0; c < straps.size(); ++c)
        {
            // Each strap uses its own extremes, which need not lie on the same samples as those of
            // the volume.
            strapChanges[c]->push_back(data.GetValue(STRAP_CHANNELS[c], peakOf(straps[c], i)) -
                                       data.GetValue(STRAP_CHANNELS[c], valleyOf(straps[c], i)));
        }
    }
    const int count = static_cast<int>(kept);
    std::vector<double> lowConstants, medConstants, predictions, residuals;
    const int lowOut = CalibrateLowModel(count, dVol, dC, dA, dV, lowConstants);
    dump.Write(QVXFormat("1: Br: %d, Kcal1: %0.3f, Kcal2: %0.3f\n", lowOut, Result(Low).K1, Result(Low).K2));
    const int medOut = CalibrateMedModel(count, dVol, dC, dA, dV, medConstants);
    dump.Write(QVXFormat("2: Br: %d, Kcal1: %0.3f, Kcal2: %0.3f\n", medOut, Result(Med).K1, Result(Med).K2));
    const int highOut = CalibrateHighModel(count, dVol, dC, dA, dV, predictions, residuals);
    dump.Write(
        QVXFormat("3: Br: %d, Kcal1: %0.3f, Kcal2: %0.3f\n", highOut, Result(High).K1, Result(High).K2));

    if (dump.IsOpen())
    {
        dump.Write("\nVol,\t\tChestV,\t\tAbV,\t\tVertV,\t\tKcal1,\t\tKcal2,\t\tYAvg3:\n");
        std::vector<double> devVol, devC, devA, devV, devLow, devMed;
        Deviations(dVol, devVol);
        Deviations(dC, devC);
        Deviations(dA, devA);
        Deviations(dV, devV);
        Deviations(lowConstants, devLow);
        Deviations(medConstants, devMed);
        for (size_t i = 0; i < kept; ++i)
        {
            dump.Write(
                QVXFormat("%.4f, %.4f, %.4f, %.4f, %.4f, %.4f, %.4f, %.4f, %.3f, %.2f, %.1f, %.1f, %.1f, "
                          "%.1f\n",
                          dVol[i], devVol[i], dC[i], devC[i], dA[i], devA[i], dV[i], devV[i], lowConstants[i],
                          devLow[i], medConstants[i], devMed[i], predictions[i], residuals[i]));
        }
    }

    // The newest kept breath: where its strap signals start to fall.
    std::array<int, 4> peaks{peakOf(volume, 0), peakOf(straps[0], 0), peakOf(straps[1], 0),
                             peakOf(straps[2], 0)};
    const std::array<int, 4> valleys{valleyOf(volume, 0), valleyOf(straps[0], 0), valleyOf(straps[1], 0),
                                     valleyOf(straps[2], 0)};
    // Entry 0 of peaks and valleys is the volume, so strap c sits at c + 1.
    for (size_t c = 0; c < straps.size(); ++c)
        data.FindSlopeChange(STRAP_CHANNELS[c], peaks[c + 1], valleys[c + 1], true);
    // The latest start and the earliest end leave the stretch shared by all four signals. Starts
    // 100, 110, 105, 120 and ends 200, 195, 190, 205 give 120 to 190, and an overlap of 70 / (200
    // - 100) = 0.7, which is enough.
    m_values.LastBreathStart = *std::max_element(peaks.begin(), peaks.end());
    m_values.LastBreathEnd = *std::min_element(valleys.begin(), valleys.end());

    const double overlap = static_cast<double>(m_values.LastBreathEnd - m_values.LastBreathStart) /
                           static_cast<double>(valleys[0] - peaks[0]);
    // The negated test also rejects the NaN of 0 / 0, which arises when the volume peak and valley
    // share one index.
    if (!(overlap >= LEAST_STRAP_OVERLAP))
    {
        m_values.Errors += "1";
        for (STRAP_MODEL_RESULT& result : m_values.modelResults)
            result.Errors += "1";
        return;
    }

    double rateSum = 0.0;
    int rates = 0;
    // Breath i is newer than breath i + 1, which makes the period positive. Valleys at 20, 16 and
    // 11 s give periods of 4 and 5 s, rates of 15 and 12, and a mean of 13.5 breaths per minute.
    for (size_t i = 0; i + 1 < kept; ++i)
    {
        const double period =
            data.GetValue(CHAN_Time, valleyOf(volume, i)) - data.GetValue(CHAN_Time, valleyOf(volume, i + 1));
        if (period > 0.0)
        {
            rateSum += SECONDS_PER_MINUTE / period;
            ++rates;
        }
    }
    m_values.PantFreqTGVStrap = rates > 0 ? rateSum / rates : 0.0;

    m_curves.VolumeGrid.clear();
    // GRID_STEP must be negative for this loop to end. Multiplying by k avoids the rounding error
    // that repeated adding builds up, and the 1e-9 keeps the last step when the product lands just
    // below GRID_END. Starting at 1 leaves out 0, by which form 3 would divide.
    for (int k = 1; GRID_STEP * k >= GRID_END - 1e-9; ++k)
        m_curves.VolumeGrid.push_back(GRID_STEP * k);
    EstimateModelVolumes(m_curves.VolumeGrid, m_values.LastBreathStart, m_values.LastBreathEnd,
                         m_curves.LowEstimates, m_curves.MedEstimates, m_curves.HighEstimates);
    Result(Low).EstimateCount = static_cast<int32_t>(m_curves.LowEstimates.size());
    Result(Med).EstimateCount = static_cast<int32_t>(m_curves.MedEstimates.size());
    Result(High).EstimateCount = static_cast<int32_t>(m_curves.HighEstimates.size());

    static constexpr std::array<const char*, ModelCount> MODEL_NAMES{"Low", "Med", "High"};
    const std::array<const std::vector<double>*, ModelCount> estimates{
        &m_curves.LowEstimates, &m_curves.MedEstimates, &m_curves.HighEstimates};
    const std::array<std::vector<double>*, ModelCount> curves{&m_curves.LowFitCurve, &m_curves.MedFitCurve,
                                                              &m_curves.HighFitCurve};
    // The model number indexes the names, estimates and curves, so all three arrays must keep the
    // order Low, Med, High.
    for (int model = Low; model <= High; ++model)
    {
        STRAP_MODEL_RESULT& result = Result(model);
        std::string equation;
        int form = 0;
        FitModelCurve(m_curves.VolumeGrid, *estimates[static_cast<size_t>(model)],
                      *curves[static_cast<size_t>(model)], result.FitR2, equation, form, result.B1, result.B2,
                      result.B3);
        result.FitForm = form;
        // Code 2 goes to this model and not to m_values.Errors, so a poor fit alone does not stop
        // Calculate.
        if (result.FitR2 < LEAST_FIT_R2)
            result.Errors += "2";
        dump.Write(QVXFormat("%s Complexity - Correlation: %.4f, %s\n",
                             MODEL_NAMES[static_cast<size_t>(model)], result.FitR2, equation.c_str()));
    }

    if (dump.IsOpen())
    {
        QVXTextTable table;
        table.SetTitle("SumVsVol");
        table.SetRowCount(static_cast<int>(m_curves.VolumeGrid.size()));
        static constexpr std::array<const char*, 7> COLUMNS{"Vol",    "Low",  "LowFit", "Med",
                                                            "MedFit", "High", "HighFit"};
        // Names and values are set by the same index, so this order must match COLUMNS.
        const std::array<const std::vector<double>*, 7> values{
            &m_curves.VolumeGrid,  &m_curves.LowEstimates,  &m_curves.LowFitCurve, &m_curves.MedEstimates,
            &m_curves.MedFitCurve, &m_curves.HighEstimates, &m_curves.HighFitCurve};
        table.SetColumnCount(static_cast<int>(COLUMNS.size()));
        for (size_t c = 0; c < COLUMNS.size(); ++c)
        {
            table.SetColumn(static_cast<int>(c), static_cast<int>(c), 12, 5, 'f');
            table.SetColumnName(static_cast<int>(c), COLUMNS[c]);
            table.SetColumnValues(static_cast<int>(c), false, *values[c]);
        }
        table.Write(dump.GetFile());
    }
}
