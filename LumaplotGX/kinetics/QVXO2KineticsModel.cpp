/*
 * Turns a test's breaths and four marker times into the figures and curves of both phases.
 * SetBreaths stores the breaths, rejects a test that is too short and fills in unset markers.
 * Compute then averages the rest and end-of-exercise windows, picks the breaths at B and D, and
 * fits each phase that is long enough. The fits build on those averages and window ends, so
 * Compute has to run again after a marker moves. The remaining public methods read this state and
 * change nothing.
 */
#include "QVXO2KineticsModel.h"

#include "QVXChartAxis.h"
#include "QVXFormat.h"
#include "QVXGlobalHelpers.h"

#include <algorithm>
#include <cmath>

namespace
{
// Candidate time constants run in steps of a tenth of a second, so a window
// of w minutes has w * 600 of them.
constexpr double candidatesPerMinute = 600.0;
// Tied to the constant above: 600 steps of 0.1 s make one minute, so change both together.
constexpr double candidateStepSeconds = 0.1;

// The rounded maximum of an axis that starts at 0, as the chart would show it.
double AxisMaximum(const std::vector<double>& values)
{
    QVXChartAxis axis;
    axis.minIsManual = true;
    axis.manualMin = 0.0;
    if (values.empty())
        axis.ComputeRange(1.0, 0.0);
    else
        axis.ComputeRange(0.0, *std::max_element(values.begin(), values.end()));
    return axis.Max();
}

// R squared of a model over the window's breaths; 0 for an empty window or
// one without spread.
template <class Model>
double Determination(const std::vector<double>& minutes, const std::vector<double>& vo2, int first, int last,
                     const Model& model)
{
    // Both indexes are inclusive. last must already lie inside the lists, since the loops index
    // them unchecked.
    if (first < 0 || last < first)
        return 0.0;
    double mean = 0.0;
    for (int i = first; i <= last; ++i)
        mean += vo2[size_t(i)];
    mean /= double(last - first + 1);
    double sse = 0.0;
    double sst = 0.0;
    for (int i = first; i <= last; ++i)
    {
        const double v = vo2[size_t(i)];
        const double residual = v - model(minutes[size_t(i)]);
        sse += residual * residual;
        sst += (v - mean) * (v - mean);
    }
    // 1 is a perfect fit, and a model worse than the plain mean goes below 0: with sst 1.0, sse
    // 0.2 gives 0.8 and sse 1.5 gives -0.5.
    return sst == 0.0 ? 0.0 : 1.0 - sse / sst;
}

// The grid search: the candidate whose R squared lies nearest 1; on a tie
// the shorter time constant stays. False when there is no candidate.
template <class ModelFor>
bool SearchTimeConstant(double windowMinutes, const std::vector<double>& minutes,
                        const std::vector<double>& vo2, int first, int last, const ModelFor& modelFor,
                        double& bestTau, double& bestR2)
{
    // A 6 minute window gives 3600, and the loop stops one short, so 0.1 to 359.9 s are tried. k
    // starts at 1 because the models divide by tau.
    const int candidates = int(std::floor(windowMinutes * candidatesPerMinute));
    bool found = false;
    double bestDistance = 0.0;
    for (int k = 1; k < candidates; ++k)
    {
        const double tau = candidateStepSeconds * k;
        const double r2 = Determination(minutes, vo2, first, last, modelFor(tau));
        // For a window with spread this equals sse / sst, and sst is the same for every candidate,
        // so the smallest distance is the least-squares fit.
        const double distance = std::fabs(1.0 - r2);
        if (!found || distance < bestDistance)
        {
            found = true;
            bestDistance = distance;
            bestTau = tau;
            bestR2 = r2;
        }
    }
    return found;
}

double Rounded(double value, int decimals = 3)
{
    return RoundedToDecimals(value, decimals);
}

QString Line(const char* format, double value)
{
    return QString::fromStdString(QVXFormat(format, value));
}
} // namespace

bool QVXO2KineticsModel::SetBreaths(std::vector<double> breathMinutes, std::vector<double> breathVO2,
                                    int start, int recoveryStart)
{
    const size_t count = std::min(breathMinutes.size(), breathVO2.size());
    breathMinutes.resize(count);
    breathVO2.resize(count);
    auto timeOf = [&](int breath)
    { return breath >= 0 && size_t(breath) < count ? breathMinutes[size_t(breath)] : 0.0; };
    // Both times are read before the lists are moved away below, since timeOf looks into
    // breathMinutes. An index outside the list reads as time 0, so a missing recovery start fails
    // the length check when the start is at 0 or later.
    const double startAt = timeOf(start);
    const double recoveryAt = timeOf(recoveryStart);
    if (recoveryAt - startAt < minimumPhaseMinutes)
    {
        enoughData = false;
        return false;
    }
    enoughData = true;
    startBreath = start;
    startTime = startAt;
    recoveryBreath = recoveryStart;
    recoveryTime = recoveryAt;
    minutes = std::move(breathMinutes);
    vo2 = std::move(breathVO2);
    // Breaths must come in ascending time order: the last one marks the end of the test, and
    // lower_bound searches them below.
    lastTime = minutes.empty() ? 0.0 : minutes.back();
    recoveryLongEnough = lastTime - recoveryTime >= minimumPhaseMinutes;
    xAxisMax = AxisMaximum(minutes);
    yAxisMax = AxisMaximum(vo2);

    // Markers already set are kept. B builds on A, so the order matters: a start at 2 min gives A
    // = 5 and B = 8, which the length check above keeps at or before the recovery start.
    if (markers[O2K_MARKER_A] == 0.0)
        markers[O2K_MARKER_A] = startTime + 3.0;
    if (markers[O2K_MARKER_B] == 0.0)
        markers[O2K_MARKER_B] = markers[O2K_MARKER_A] + 3.0;
    if (markers[O2K_MARKER_C] == 0.0)
        markers[O2K_MARKER_C] = recoveryTime + 1.0;
    if (markers[O2K_MARKER_D] == 0.0)
        markers[O2K_MARKER_D] = lastTime;
    auto firstAtOrAfter = [this](double time)
    {
        const auto found = std::lower_bound(minutes.begin(), minutes.end(), time);
        return found == minutes.end() ? int(minutes.size()) - 1 : int(found - minutes.begin());
    };
    // Starting values, replaced by Compute once a breath lies inside the window. With B = 8.0 and
    // breaths at 7.98 and 8.03, this picks 8.03, while Compute takes the last breath up to B,
    // 7.98.
    onsetWindowEnd = firstAtOrAfter(markers[O2K_MARKER_B]);
    recoveryWindowEnd = firstAtOrAfter(markers[O2K_MARKER_D]);
    return true;
}

void QVXO2KineticsModel::Compute()
{
    // Cleared first, so that a phase left unfitted shows zeros and an empty curve instead of an
    // earlier run's results. The window ends keep their values as a fallback.
    onset = {};
    recovery = {};
    modelled = {};
    recoveryMinutes = 0.0;
    vo2AtB = 0.0;
    vo2AtD = 0.0;
    restAverage = 0.0;
    endExerciseAverage = 0.0;

    const double S = startTime;
    const double R = recoveryTime;
    const double A = markers[O2K_MARKER_A];
    const double B = markers[O2K_MARKER_B];
    const double C = markers[O2K_MARKER_C];
    const double D = markers[O2K_MARKER_D];
    double restSum = 0.0;
    int restCount = 0;
    double endSum = 0.0;
    int endCount = 0;
    for (size_t i = 0; i < minutes.size(); ++i)
    {
        const double t = minutes[i];
        const double v = vo2[i];
        // Half open, ending just before the start: S = 3.0 and 30 s take 2.5 <= t < 3.0.
        if (S - RestAvgSeconds / 60.0 <= t && t < S)
        {
            restSum += v;
            ++restCount;
        }
        else if (S <= t && t <= A)
        {
        }
        else if (A < t && t <= B)
        {
            // Each breath in the range overwrites the one before, so the last up to B remains, a
            // single breath and not an average.
            vo2AtB = v;
            onsetWindowEnd = int(i);
        }
        else if (B < t && t <= R)
        {
        }
        else if (R < t && t <= C)
        {
        }
        else if (C < t && t <= D)
        {
            vo2AtD = v;
            recoveryWindowEnd = int(i);
        }
        // Tested apart from the chain, because the seconds before the recovery also fall into the
        // ranges above.
        if (R - RecoveryAvgSeconds / 60.0 <= t && t < R)
        {
            endSum += v;
            ++endCount;
        }
    }
    if (restCount > 0)
        restAverage = restSum / restCount;
    if (endCount > 0)
        endExerciseAverage = endSum / endCount;

    if (enoughData)
        FitOnset();
    if (recoveryLongEnough)
        FitRecovery();
}

void QVXO2KineticsModel::FitOnset()
{
    const double S = startTime;
    const double B = markers[O2K_MARKER_B];
    const double rest = restAverage;
    const double delta = vo2AtB - rest;
    // Rises from the rest average at S towards the breath value at B. The 60 turns minutes into
    // seconds to match tau: one minute after S with tau = 60, 1 - exp(-1) = 0.632 of the rise is
    // reached. The inner lambda copies its values because it outlives the call that received tau.
    auto modelFor = [&](double tau)
    { return [=](double t) { return rest + delta * (1.0 - std::exp(-60.0 * (t - S) / tau)); }; };
    double tau = 0.0;
    double r2 = 0.0;
    if (!SearchTimeConstant(B - S, minutes, vo2, startBreath, onsetWindowEnd, modelFor, tau, r2))
        return;
    const auto model = modelFor(tau);
    for (int i = startBreath; i >= 0 && i <= onsetWindowEnd && size_t(i) < minutes.size(); ++i)
    {
        onset.curveMinutes.push_back(minutes[size_t(i)]);
        onset.curveVO2.push_back(model(minutes[size_t(i)]));
    }
    modelled[O2K_MARKER_A] = model(markers[O2K_MARKER_A]);
    modelled[O2K_MARKER_B] = model(B);
    onset.timeConstantSeconds = tau;
    onset.determination = r2;
    // Rise times time constant, with tau / 60 in minutes: 1.2 L/min at 30 s gives 0.6 L.
    onset.oxygenLitres = (modelled[O2K_MARKER_B] - rest) * tau / 60.0;
    // The rectangle between rest and the level at B, less the deficit: over 6 min with 1.5 at B
    // and 0.3 at rest, 9.0 - 1.8 - 0.6 = 6.6 L.
    onset.cumulativeLitres = (B - S) * modelled[O2K_MARKER_B] - (B - S) * rest - onset.oxygenLitres;
}

void QVXO2KineticsModel::FitRecovery()
{
    const double R = recoveryTime;
    const double D = markers[O2K_MARKER_D];
    const double finalLevel = vo2AtD;
    const double delta = endExerciseAverage - vo2AtD;
    // Mirrors the onset: at R the exponential is 1 and the model gives the end-of-exercise
    // average, then it decays towards the breath value at D.
    auto modelFor = [&](double tau)
    { return [=](double t) { return finalLevel + delta * std::exp(-60.0 * (t - R) / tau); }; };
    double tau = 0.0;
    double r2 = 0.0;
    if (!SearchTimeConstant(D - R, minutes, vo2, recoveryBreath, recoveryWindowEnd, modelFor, tau, r2))
        return;
    const auto model = modelFor(tau);
    for (int i = recoveryBreath; i >= 0 && i <= recoveryWindowEnd && size_t(i) < minutes.size(); ++i)
    {
        recovery.curveMinutes.push_back(minutes[size_t(i)]);
        recovery.curveVO2.push_back(model(minutes[size_t(i)]));
    }
    modelled[O2K_MARKER_C] = model(markers[O2K_MARKER_C]);
    modelled[O2K_MARKER_D] = model(D);
    recoveryMinutes = D - R;
    recovery.timeConstantSeconds = tau;
    recovery.determination = r2;
    // A fall from 2.0 to 0.5 L/min with tau = 60 gives 1.5 L; over 6 min the cumulative figure is
    // then 12.0 - 3.0 - 1.5 = 7.5 L.
    recovery.oxygenLitres = (endExerciseAverage - modelled[O2K_MARKER_D]) * tau / 60.0;
    recovery.cumulativeLitres =
        (D - R) * endExerciseAverage - (D - R) * modelled[O2K_MARKER_D] - recovery.oxygenLitres;
}

double QVXO2KineticsModel::DropPosition(int marker, double x) const
{
    const double S = startTime;
    const double R = recoveryTime;
    // Neighbouring markers stay 1 min apart, though B may reach the recovery start and D the last
    // breath. With S = 3 and B = 9, A stays within 4 to 8. The lower limit is tested first, so it
    // wins when there is no room for both.
    switch (marker)
    {
    case O2K_MARKER_A:
        return x <= S + 1 ? S + 1 : (x > markers[O2K_MARKER_B] - 1 ? markers[O2K_MARKER_B] - 1 : x);
    case O2K_MARKER_B:
        return x <= markers[O2K_MARKER_A] + 1 ? markers[O2K_MARKER_A] + 1 : (x > R ? R : x);
    case O2K_MARKER_C:
        return x <= R + 1 ? R + 1 : (x > markers[O2K_MARKER_D] - 1 ? markers[O2K_MARKER_D] - 1 : x);
    case O2K_MARKER_D:
        return x <= markers[O2K_MARKER_C] + 1 ? markers[O2K_MARKER_C] + 1 : (x > lastTime ? lastTime : x);
    default:
        return x;
    }
}

int QVXO2KineticsModel::MarkerNear(double x) const
{
    // The first match wins, even if a later marker lies nearer to x.
    for (int marker = O2K_MARKER_A; marker <= O2K_MARKER_D; ++marker)
        if (MarkerActive(marker) && std::fabs(x - markers[size_t(marker)]) <= grabMinutes)
            return marker;
    return O2K_MARKER_NONE;
}

QString QVXO2KineticsModel::MinutesSecondsText(double minutesValue)
{
    // Rounded before the split, so that 2.9999999 reads as 3:00 and not 2:59. For 2.5, whole is 2
    // and 0.5 * 60 gives 30, hence 2:30.
    const double rounded = Rounded(minutesValue);
    const double whole = std::floor(rounded);
    const int seconds = int(std::floor((rounded - whole) * 60.0));
    const std::string secondsText = seconds > 9 ? QVXFormat("%d", seconds) : QVXFormat("0%d", seconds);
    return QString::fromStdString(QVXFormat("%d:%s", int(whole), secondsText.c_str()));
}

QStringList QVXO2KineticsModel::ExerciseResultLines() const
{
    // Rounded before subtracting, so that each printed difference agrees with the two printed
    // values it comes from.
    const double rest = Rounded(restAverage);
    const double atA = Rounded(modelled[O2K_MARKER_A]);
    const double atB = Rounded(modelled[O2K_MARKER_B]);
    return {
        Line("O2 Deficit:  %0.3f", Rounded(onset.oxygenLitres)),
        Line("VO2 (Rest):  %0.3f", rest),
        QStringLiteral("Time (A - Work):  ") + MinutesSecondsText(markers[O2K_MARKER_A] - startTime),
        Line("VO2 (A):  %0.3f", atA),
        Line("VO2 (A - Rest):  %0.3f", atA - rest),
        QStringLiteral("Time (B - Work):  ") + MinutesSecondsText(markers[O2K_MARKER_B] - startTime),
        Line("VO2 (B):  %0.3f", atB),
        Line("VO2 (B - Rest):  %0.3f", atB - rest),
        Line("VO2 (B - A):  %0.3f", atB - atA),
        Line("MRT (sec):  %0.1f", Rounded(onset.timeConstantSeconds, 2)),
        Line("Correlation:  %0.3f", Rounded(onset.determination)),
        Line("CumSum VO2: %0.3f", Rounded(onset.cumulativeLitres)),
    };
}

QStringList QVXO2KineticsModel::RecoveryResultLines() const
{
    const double end = Rounded(endExerciseAverage);
    const double atC = Rounded(modelled[O2K_MARKER_C]);
    const double atD = Rounded(modelled[O2K_MARKER_D]);
    return {
        Line("O2 Debt:  %0.3f", Rounded(recovery.oxygenLitres)),
        Line("VO2 (Rec):  %0.3f", end),
        QStringLiteral("Time (C - Rec):  ") + MinutesSecondsText(markers[O2K_MARKER_C] - recoveryTime),
        Line("VO2 (C):  %0.3f", atC),
        Line("VO2 (C - Rec):  %0.3f", atC - end),
        QStringLiteral("Time (D - Rec):  ") + MinutesSecondsText(markers[O2K_MARKER_D] - recoveryTime),
        Line("VO2 (D):  %0.3f", atD),
        Line("VO2 (D - Rec):  %0.3f", atD - end),
        Line("VO2 (D - C):  %0.3f", atD - atC),
        Line("MRT (sec):  %0.1f", Rounded(recovery.timeConstantSeconds, 2)),
        Line("Correlation:  %0.3f", Rounded(recovery.determination)),
        Line("CumSum VO2: %0.3f", Rounded(recovery.cumulativeLitres)),
    };
}
