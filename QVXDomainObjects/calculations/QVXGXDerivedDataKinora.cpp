// The Kinora metabolic results of QVXGXDerivedData: resting results,
// exercise indexes, body composition and lung.
#include "QVXGXDerivedData.h"

#include "QVXAssert.h"
#include "QVXGXTest.h"
#include "QVXGlobalHelpers.h"
#include "QVXPatient.h"
#include "QVXVisit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <vector>

namespace
{
// A constant written as a single-precision value, widened.
constexpr double Single(float value)
{
    // The float parameter rounds the literal before it widens: 0.82F comes back as about
    // 0.8199999928, not 0.82. Passing these constants as plain doubles would shift results in the
    // last digits.
    return value;
}

// Start values for the mid-range search. One that is still unchanged after the walk means no row
// supplied that end of the range.
constexpr double MIDRANGE_SMALLEST_START = 3.4028234663852886e38;
// A tiny positive number, so a row reading 0 or less does not raise the largest value.
constexpr double MIDRANGE_LARGEST_START = 1.1754943508222875e-38;
constexpr int MALE = 1;
constexpr int SCRIPT_TYPE_BIKE = 0;
constexpr int SCRIPT_TYPE_TREADMILL = 4;

// Result ids.
enum KinoraId
{
    // An id less KINORA_FIRST_ID is the index into m_kinoraResults and m_kinoraComputed, so
    // renumbering an entry moves its slot, and the ids must stay within the range the getters
    // check.
    BPResponseIndex = 313,
    ThresholdZoneHR = 314,
    BiologicalAge = 315,
    AgeIndex = 316,
    ExpiredCO2Index = 317,
    RestingRERIndex = 318,
    ThresholdVO2Index = 319,
    WeightAboveIdeal = 320,
    FatZoneVO2Index = 321,
    FatZoneHR = 322,
    ThresholdWorkIndex = 323,
    OxygenPulseIndex = 324,
    UpperIdealWeight = 325,
    LowerIdealWeight = 326,
    FVCPercentPredicted = 327,
    EarlyExerciseRERIndex = 328,
    RestingMetabolicIndex = 329,
    FatLossIntake = 330,
    LongevityIntake = 331,
    RestingHR = 332,
    RestingRR = 333
};

// A number at the start of a text, as C reads a decimal; 0 when none.
double TextNumber(const std::string& text)
{
    // strtod stops at the first character that does not fit a number, so trailing text is ignored
    // and an empty field reads as 0, which the callers treat as not entered.
    return std::strtod(text.c_str(), nullptr);
}

// The systolic value of a "systolic/diastolic" text.
double SystolicOf(const std::string& text)
{
    const size_t slash = text.find('/');
    // "120/80" gives 120 and a lone "120" gives 120. With the slash in first place the whole text
    // is parsed, which yields 0 and so counts as no reading.
    return TextNumber(slash != std::string::npos && slash > 0 ? text.substr(0, slash) : text);
}

// Goes up to the next multiple of 5: 121 * 0.2 = 24.2, raised to 25, gives 125. Zero stays 0.
double RoundUpTo5(double value)
{
    return std::ceil(value * 0.2) * 5.0;
}

// An empty list gives 0 instead of a division by zero, so callers test for emptiness themselves
// before they mark a result as computed.
double Mean(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : std::accumulate(values.begin(), values.end(), 0.0) / values.size();
}

// Adds a warning letter once per run.
void Warn(std::string& warnings, char letter)
{
    if (warnings.find(letter) == std::string::npos)
        warnings += letter;
}

// Drops the two highest and the two lowest of a sorted list.
void TrimTwoEachEnd(std::vector<double>& sorted)
{
    // Needs at least four entries, as pop_back and erase on an empty vector are undefined. A list
    // of six keeps its middle two.
    for (int pass = 0; pass < 2; ++pass)
    {
        sorted.pop_back();
        sorted.erase(sorted.begin());
    }
}
} // namespace

double QVXGXDerivedData::GetKinoraValue(int variableId) const
{
    if (variableId < KINORA_FIRST_ID || variableId > KINORA_LAST_ID)
    {
        QVX_REPORT("Invalid Kinora variable: %d.", variableId);
        return 0.0;
    }
    // A 0 here can be a real result or one that was not obtained; IsKinoraValueComputed tells the
    // two apart.
    return m_kinoraResults[static_cast<size_t>(variableId - KINORA_FIRST_ID)];
}

bool QVXGXDerivedData::IsKinoraValueComputed(int variableId) const
{
    if (variableId < KINORA_FIRST_ID || variableId > KINORA_LAST_ID)
    {
        QVX_REPORT("Invalid Kinora variable: %d.", variableId);
        return false;
    }
    return m_kinoraComputed[static_cast<size_t>(variableId - KINORA_FIRST_ID)];
}

// Fills the four reference values from the visit, the patient and the stored constants, without
// touching any breath row. The three compute methods call it afresh, so a change here moves
// resting, exercise and lung results together.
void QVXGXDerivedData::GetKinoraPredictedValues(double& restingEnergy, double& predictedFVC,
                                                double& predictedVO2Max, double& predictedMaxWork) const
{
    const double weight = m_visit->GetWeight();
    const double height = m_visit->GetHeight();
    const double age = m_visit->GetAge();
    // Without a patient the female formulas apply.
    const bool male = m_patient != nullptr && m_patient->GetSexListID() == MALE;
    const double bodyFat = TextNumber(m_visit->GetBodyFatPct());
    // Scales weight by the lean share relative to a reference share. A man with 18 % body fat gets
    // 0.82 / 0.82 = 1; a blank body fat reads as 0 and gives about 1.22.
    const double lean = (1.0 - 0.01 * bodyFat) / (male ? Single(0.82F) : Single(0.78F));
    if (age > 40.0)
    {
        // 9.536, not the often printed 9.5634, as the reports have always used.
        restingEnergy = male ? 13.7516 * weight + 5.0033 * height + 66.473 - 270.2
                             : 9.536 * weight + 1.8496 * height + 655.095 - 187.024;
        predictedFVC = male ? 0.0844 * height - 1.192 - 8.7818 : 0.0444 * height - 0.676 - 3.1947;
        predictedVO2Max = male ? weight * lean * Single(35.84F) : (weight * lean + 43.0) * Single(15.98F);
    }
    else
    {
        // EMPTY marks a value that is not there. Turning it into 0 keeps a huge number out of the
        // resting windows that ComputeKinora derives from it.
        const double stored = m_visit->GetGXPredicteds().REE_KCalDay;
        restingEnergy = stored >= EMPTY ? 0.0 : stored;
        predictedFVC = m_constants.predictedFVC;
        // The age line meets the fixed factor of the older branch at 40: 50.72 - 0.372 * 40 =
        // 35.84 for men and 22.78 - 0.17 * 40 = 15.98 for women. Change both branches together or
        // a step appears at that age.
        predictedVO2Max = male ? (Single(50.72F) - Single(0.372F) * age) * weight * lean
                               : (Single(22.78F) - Single(0.17F) * age) * (weight * lean + 43.0);
    }
    // Can come out at zero or below for a small predicted uptake, which is why
    // ComputeKinoraIndexes tests maxWork before dividing by it.
    predictedMaxWork = (predictedVO2Max - weight * lean * 5.8 - 151.0) / Single(10.1F);
}

// Collects the breaths before exercise, trims outliers and averages what is left into the resting
// results. It must run before ComputeKinoraIndexes, which reads m_kinoraRestingVO2 and two of the
// indexes set here.
void QVXGXDerivedData::ComputeKinora(std::string& warnings)
{
    // Clears just the results this method fills, so those of the other two survive a rerun, while
    // an early return below leaves no stale value from a previous run.
    for (int id :
         {BPResponseIndex, ExpiredCO2Index, RestingRERIndex, RestingMetabolicIndex, RestingHR, RestingRR})
    {
        m_kinoraResults[id - KINORA_FIRST_ID] = 0.0;
        m_kinoraComputed[id - KINORA_FIRST_ID] = false;
    }
    m_kinoraRestingVO2 = 0.0;
    warnings.clear();
    double restingEnergy = 0.0, predictedFVC = 0.0, predictedVO2Max = 0.0, predictedMaxWork = 0.0;
    GetKinoraPredictedValues(restingEnergy, predictedFVC, predictedVO2Max, predictedMaxWork);
    auto cell = [this](int row, int calc) { return static_cast<double>(GetCellValue(row, calc, false)); };
    auto result = [this](int id) -> double& { return m_kinoraResults[id - KINORA_FIRST_ID]; };
    auto computed = [this](int id) { m_kinoraComputed[id - KINORA_FIRST_ID] = true; };

    // Plausible band for a resting uptake, 1/11 to 2/11 of the resting energy. With 1650 that is
    // 150 to 300, and the wide limit is 412.5.
    const double low = 0.09090909090909091 * restingEnergy;
    const double high = 0.18181818181818182 * restingEnergy;
    const double wide = 0.25 * restingEnergy;
    const int exerciseStart = GetExerciseStartBreath();
    if (exerciseStart <= 0)
    {
        Warn(warnings, 'C');
        return;
    }
    struct Resting
    {
        int row = 0;
        double VO2 = 0.0;
    };
    std::vector<Resting> resting;
    std::vector<int> restingRows;
    std::vector<double> rates, expiredCO2, heartRates;
    auto collect = [&](double upper, bool withLists)
    {
        // The walk includes the exercise start row itself, and the row count guards against a
        // start beyond the last row.
        for (int row = 1; row <= exerciseStart && row < GetRowCount(); ++row)
        {
            // Rows within the first 60 seconds of the recording and rows without an uptake do not
            // count as rest.
            if (SkipsEmptyWindow(row) || !(cell(row, 22) > 60.0 && cell(row, 190) > 0.0))
                continue;
            const double VO2 = cell(row, 190) * 1000.0;
            if (low <= VO2 && VO2 <= upper)
            {
                resting.push_back({row, VO2});
                restingRows.push_back(row);
            }
            // The second, wider pass stops here. The rates, CO2 and heart rates do not depend on
            // the uptake band, so collecting them again would enter them twice.
            if (!withLists)
                continue;
            rates.push_back(cell(row, 196));
            expiredCO2.push_back(cell(row, 45));
            if (cell(row, 68) > 0.0)
                heartRates.push_back(cell(row, 68));
        }
    };
    collect(high, true);
    if (rates.empty())
    {
        Warn(warnings, 'C');
        return;
    }
    if (resting.size() < 5)
    {
        // The wider band contains the narrow one, so the rows already found must go first or they
        // would be listed twice.
        resting.clear();
        restingRows.clear();
        collect(wide, false);
    }
    // Sorts by uptake, lowest first. Equal uptakes may change places, so another sort could trim a
    // different row of a tie and alter which rows feed the RER mean.
    for (size_t first = 0; first < resting.size(); ++first)
        for (size_t later = first + 1; later < resting.size(); ++later)
            if (resting[first].VO2 > resting[later].VO2)
                std::swap(resting[first], resting[later]);
    // Drops the two lowest and two highest uptakes. Six entries leave two, the fewest the next
    // step accepts; five or fewer are left whole.
    if (resting.size() > 5)
        for (int pass = 0; pass < 2; ++pass)
        {
            resting.pop_back();
            resting.erase(resting.begin());
        }

    if (resting.size() < 2)
        Warn(warnings, 'E');
    else
    {
        // Leans towards the lowest uptake, as it counts twice: 240 and 300 give (300 + 480) / 3 =
        // 260.
        m_kinoraRestingVO2 = (resting.back().VO2 + 2.0 * resting.front().VO2) / 3.0;
        if (restingEnergy > 0.0)
        {
            // Percentage of the predicted resting energy: an uptake of 260 against 1650 gives 260
            // * 6.95 / 1650 * 100, about 109.5.
            result(RestingMetabolicIndex) = m_kinoraRestingVO2 * Single(6.95F) / restingEnergy * 100.0;
            computed(RestingMetabolicIndex);
        }

        // restingRows still holds the rows from before the trimming, so membership in the trimmed
        // list has to be looked up by row number.
        auto inRestingSet = [&](int row) {
            return std::any_of(resting.begin(), resting.end(),
                               [row](const Resting& r) { return r.row == row; });
        };
        auto keepRows = [&](bool upperBound)
        {
            std::vector<int> rows;
            for (int row : restingRows)
            {
                const double RER = cell(row, 60);
                if (RER < 0.72 || (upperBound && RER > 0.95) || !inRestingSet(row))
                    continue;
                rows.push_back(row);
            }
            return rows;
        };
        std::vector<int> RERRows = keepRows(true);
        // Too few rows with an RER from 0.72 to 0.95: the upper limit is dropped, the lower one
        // stays.
        if (RERRows.size() < 5)
            RERRows = keepRows(false);
        // Stands in when no row qualifies, giving an index of 283.52 - 235.29 * 0.95, about 60.
        double meanRER = 0.95;
        if (!RERRows.empty())
        {
            double sum = 0.0;
            for (int row : RERRows)
                sum += cell(row, 60);
            meanRER = sum / RERRows.size();
        }
        // A lower RER scores higher: a mean of 0.85 gives about 84. From roughly 1.0 upwards the
        // floor of 50 takes over.
        result(RestingRERIndex) = std::max(50, RoundToInt(Single(283.52F) - Single(235.29F) * meanRER));
        computed(RestingRERIndex);
    }

    std::sort(rates.begin(), rates.end());
    std::sort(expiredCO2.begin(), expiredCO2.end());
    std::sort(heartRates.begin(), heartRates.end());
    // rates and expiredCO2 are filled in pairs and so have the same length; one size test covers
    // both. Twelve entries leave the middle two.
    if (rates.size() > 11)
        for (int pass = 0; pass < 5; ++pass)
        {
            rates.pop_back();
            rates.erase(rates.begin());
            expiredCO2.pop_back();
            expiredCO2.erase(expiredCO2.begin());
        }
    // Rows without a heart rate were not collected, so this list can be shorter and needs its own
    // test.
    if (heartRates.size() > 11)
        for (int pass = 0; pass < 5; ++pass)
        {
            heartRates.pop_back();
            heartRates.erase(heartRates.begin());
        }
    result(RestingRR) = Mean(rates);
    computed(RestingRR);
    const double meanCO2 = Mean(expiredCO2);
    result(RestingHR) = Mean(heartRates);
    if (!heartRates.empty())
        computed(RestingHR);

    const double supine = SystolicOf(m_visit->GetSupineBP());
    const double standing = SystolicOf(m_visit->GetStandingBP());
    // The metabolic index is still 0 when too few resting rows were found, so warning F can mean
    // that as well as a missing blood pressure.
    if (supine > 0.0 && standing > 0.0 && result(RestingMetabolicIndex) > 0.0)
    {
        const double ratio = standing / supine * 100.0;
        // With equal standing and supine pressure the ratio is 100; at a metabolic index of 100
        // the bracket is (105 + 400) * 0.2 = 101 and the result 100 + 1 * 3.2 = 103.2.
        result(BPResponseIndex) =
            100.0 - (100.0 - (1.05 * result(RestingMetabolicIndex) + 4.0 * ratio) * 0.2) * 3.2;
        computed(BPResponseIndex);
    }
    else
        Warn(warnings, 'F');
    // Expired CO2 that was never measured reads 0: no breathing factor.
    if (!IsMissingInput(meanCO2))
    {
        result(ExpiredCO2Index) = meanCO2 * Single(22.22F);
        computed(ExpiredCO2Index);
    }
}

// Finds a fat zone and a threshold zone by walking the RER back from recovery, turns each into a
// heart-rate band, and reads uptake and work from the rows within that band. An early return keeps
// the results set so far and leaves the rest at 0 and not computed.
void QVXGXDerivedData::ComputeKinoraIndexes(std::string& warnings)
{
    for (int id :
         {ThresholdZoneHR, BiologicalAge, AgeIndex, ThresholdVO2Index, FatZoneVO2Index, FatZoneHR,
          ThresholdWorkIndex, OxygenPulseIndex, EarlyExerciseRERIndex, FatLossIntake, LongevityIntake})
    {
        m_kinoraResults[id - KINORA_FIRST_ID] = 0.0;
        m_kinoraComputed[id - KINORA_FIRST_ID] = false;
    }
    // Letters from an earlier method are lost if the caller passes the same string on without
    // saving it.
    warnings.clear();
    double restingEnergy = 0.0, predictedFVC = 0.0, VO2Max = 0.0, maxWork = 0.0;
    GetKinoraPredictedValues(restingEnergy, predictedFVC, VO2Max, maxWork);
    auto cell = [this](int row, int calc) { return static_cast<double>(GetCellValue(row, calc, false)); };
    auto result = [this](int id) -> double& { return m_kinoraResults[id - KINORA_FIRST_ID]; };
    auto computed = [this](int id) { m_kinoraComputed[id - KINORA_FIRST_ID] = true; };
    auto HR = [&](int row) { return cell(row, 68); };
    auto RER = [&](int row) { return cell(row, 60); };
    auto VO2 = [&](int row) { return cell(row, 190) * 1000.0; };
    auto timeOf = [&](int row) { return cell(row, 22); };
    // Every walk, range and list passes over a window without a breath: it
    // keeps its time, but its RER, heart rate, uptake and work read 0, which
    // is no measurement.
    auto measured = [this](int row) { return !SkipsEmptyWindow(row); };

    // Mid-range of a value over rows first .. last.
    auto midRange = [&](int first, int last, auto value, bool positiveMinimum) -> std::optional<double>
    {
        double smallest = MIDRANGE_SMALLEST_START;
        double largest = MIDRANGE_LARGEST_START;
        for (int row = first; row <= last; ++row)
        {
            if (!measured(row))
                continue;
            const double v = value(row);
            // positiveMinimum keeps a heart rate or uptake of 0 from becoming the low end.
            if ((!positiveMinimum || v > 0.0) && v < smallest)
                smallest = v;
            if (v > largest)
                largest = v;
        }
        // n counts the ends that were found. Values from 110 to 130 give 240 / 2 = 120. If every
        // measured row reads 0, the result is 0 without positiveMinimum and no value with it.
        int n = 2;
        if (smallest == MIDRANGE_SMALLEST_START)
        {
            smallest = 0.0;
            n = 1;
        }
        if (largest == MIDRANGE_LARGEST_START)
        {
            largest = 0.0;
            --n;
        }
        if (n == 0)
            return std::nullopt;
        return (smallest + largest) / n;
    };

    const int exerciseStart = GetExerciseStartBreath();
    const int recoveryStart = GetRecoveryStartBreath();
    if (exerciseStart > recoveryStart || recoveryStart <= 0)
    {
        Warn(warnings, 'N');
        return;
    }
    const double startTime = timeOf(exerciseStart);
    // First row more than 60 seconds into exercise. Empty windows may serve here, since they keep
    // their time.
    int firstMinute = -1;
    for (int row = exerciseStart; row <= recoveryStart; ++row)
        if (timeOf(row) - startTime > 60.0)
        {
            firstMinute = row;
            break;
        }
    if (firstMinute < 0)
    {
        Warn(warnings, 'N');
        return;
    }
    const int j = firstMinute;
    const int r = recoveryStart;

    // Two rows at or below an RER walking down from recovery start, while
    // above the floor (the first minute of exercise).
    auto secondAtOrBelow = [&](double limit, int ceiling, int floor = -1)
    {
        // Returns the earlier of the two matching rows, or -1 when fewer than two exist. The floor
        // row is not examined, and rows after the ceiling are passed over.
        int found = 0;
        for (int row = r; row > (floor < 0 ? j : floor); --row)
            if (measured(row) && RER(row) <= limit && row <= ceiling && ++found == 2)
                return row;
        return -1;
    };

    int upper = -1;
    {
        int found = 0;
        for (int row = r; row > j && found < 2; --row)
            if (measured(row) && RER(row) <= 0.88)
            {
                // Of the last two rows at or below 0.88, the one with the lower RER wins and a tie
                // keeps the later one. Testing the count first avoids reading RER for row -1.
                if (++found == 1 || RER(row) < RER(upper))
                    upper = row;
            }
    }
    // Two matches at or before upper are needed, so lower lies before upper and the range below
    // runs forwards.
    const int lower = upper < 0 ? -1 : secondAtOrBelow(0.82, upper);

    double fatZoneVO2 = 0.0;
    // The fat-zone uptake as measured; without it the values built on it are none.
    bool fatZoneVO2Found = false;
    bool fatZoneRange = true;
    double fatRate = 0.0;
    if (lower >= 0 && upper >= 0)
    {
        const std::optional<double> range = midRange(lower, upper, HR, true);
        if (!range)
            Warn(warnings, 'D');
        fatRate = range.value_or(0.0);
    }
    else
    {
        // Without an RER range the fat-zone rate is the mean of up to five heart rates from the
        // first minute's end on.
        std::vector<double> first;
        for (int row = j; row < r && first.size() < 5; ++row)
            if (measured(row) && HR(row) > 0.0)
                first.push_back(HR(row));
        fatRate = Mean(first);
        if (fatRate == 0.0)
        {
            Warn(warnings, 'I');
            fatZoneRange = false;
        }
    }
    // The rounding is for the reported value; the band below is built on the unrounded rate.
    result(FatZoneHR) = RoundUpTo5(fatRate);
    if (fatRate > 0.0)
        computed(FatZoneHR);
    if (fatZoneRange)
    {
        int a = -1, b = -1;
        // For a rate of 121, a is the first row at 119 or more and b the last row at 123 or less.
        for (int row = j; row <= r; ++row)
            if (measured(row) && HR(row) >= fatRate - 2.0 && HR(row) > 0.0)
            {
                a = row;
                break;
            }
        for (int row = r; row > j; --row)
            if (measured(row) && HR(row) <= fatRate + 2.0 && HR(row) > 0.0)
            {
                b = row;
                break;
            }
        // When the heart rate jumps over the band, say from 115 to 128, b lands before a. The swap
        // makes the rows either side of the jump the range.
        if (a >= 0 && b >= 0 && b < a)
            std::swap(a, b);
        if (a < 0 || b < 0 || a > b)
            Warn(warnings, 'H');
        else if (const std::optional<double> range = midRange(a, b, VO2, false))
        {
            fatZoneVO2 = *range;
            fatZoneVO2Found = true;
        }
    }

    int thresholdUpper = secondAtOrBelow(1.02, r);
    // The ceiling keeps the lower crossing before the upper one. A missing upper row gives -1 here
    // too, so the next test covers both.
    const int thresholdLower = thresholdUpper < 0 ? -1 : secondAtOrBelow(0.98, thresholdUpper);
    if (thresholdLower < 0)
    {
        // An RER that does cross 1.0, only too early for the rows after the
        // exercise's first minute, is a test too short for the ATR sample
        // range, not invalid RER data.
        const int upperFromStart = secondAtOrBelow(1.02, r, exerciseStart);
        const bool spanFromStart =
            upperFromStart >= 0 && secondAtOrBelow(0.98, upperFromStart, exerciseStart) >= 0;
        // spanFromStart is tested first in the loop, so a start row of -1 is not read.
        bool passesOne = false;
        for (int row = upperFromStart; spanFromStart && row <= r && !passesOne; ++row)
            passesOne = measured(row) && RER(row) > 1.0;
        Warn(warnings, spanFromStart && passesOne ? 'Q' : 'M');
        return;
    }
    const std::optional<double> thresholdRange = midRange(thresholdLower, thresholdUpper, HR, true);
    if (!thresholdRange)
    {
        // No heart rate at the crossing: every value below stands on its
        // heart-rate band, and a band round 0 bpm would take every row.
        Warn(warnings, 'G');
        return;
    }
    const double thresholdRate = *thresholdRange;
    result(ThresholdZoneHR) = RoundUpTo5(thresholdRate);
    computed(ThresholdZoneHR);

    int a = -1;
    for (int row = j + 1; row <= r; ++row)
        if (measured(row) && HR(row) >= thresholdRate - 2.0)
        {
            a = row;
            break;
        }
    if (a < 0)
    {
        Warn(warnings, 'L');
        return;
    }
    int b = -1;
    // Requiring row >= a means b cannot precede a here, unlike in the fat zone.
    for (int row = r; row > j; --row)
        if (measured(row) && HR(row) <= thresholdRate + 2.0 && HR(row) > 0.0 && row >= a)
        {
            b = row;
            break;
        }
    if (b < 0)
    {
        // No row from a on is in the band. When windows without a breath lie
        // just before a, the band's heart rates fell into them: the rows
        // either side of the gap bound the range, as they do in the fat
        // zone, instead of every row up to recovery.
        const int before = PreviousRowWithBreaths(a);
        // With a = 40 and empty windows at 36 to 39, before is 35 and the range becomes 35 to 40
        // after the swap. If 39 has breaths there is no gap, and the range runs to recovery start.
        b = before > j && before < a - 1 ? before : r;
    }
    if (a > b)
        std::swap(a, b);

    const int scriptType = m_GXTest->GetScriptType();
    auto work = [&](int row)
    {
        if (scriptType == SCRIPT_TYPE_TREADMILL)
            return cell(row, 71);
        if (scriptType == SCRIPT_TYPE_BIKE)
            return cell(row, 73);
        return 0.0;
    };
    const double workRange = midRange(a, b, work, false).value_or(0.0);
    // Only a bike or a treadmill measures work, and only when it was read:
    // work never measured is no work range, not 0 W.
    bool workMeasured = false;
    for (int row = a; row <= b && !workMeasured; ++row)
        workMeasured =
            measured(row) && GetCellValue(row, scriptType == SCRIPT_TYPE_TREADMILL ? 71 : 73, true) != EMPTY;
    // The loop above checks column 73 for any script that is not a treadmill, so the script type
    // must be tested here as well.
    const bool workFound =
        (scriptType == SCRIPT_TYPE_TREADMILL || scriptType == SCRIPT_TYPE_BIKE) && workMeasured;
    const std::optional<double> thresholdUptake = midRange(a, b, VO2, true);
    const double thresholdVO2 = thresholdUptake.value_or(0.0);
    const bool thresholdVO2Found = thresholdUptake.has_value();

    // Sets how far the early phase reaches: 30 % of the mean elapsed time of a and b plus 60
    // seconds, at 15 seconds a row. With 300 and 420 seconds that is 108 + 60 = 168, or 11.2 rows
    // before rounding.
    double rows = ((timeOf(b) - startTime) + (timeOf(a) - startTime)) * 0.5 * 0.3 + 60.0;
    rows *= 0.06666666666666667;
    RoundToDecimals(rows, 0);
    std::vector<double> earlyRER;
    for (int row = j; row <= exerciseStart + rows && row < GetRowCount(); ++row)
        if (measured(row))
            earlyRER.push_back(RER(row));
    std::sort(earlyRER.begin(), earlyRER.end());
    if (earlyRER.size() > 5)
        TrimTwoEachEnd(earlyRER);
    // A mean RER of 0.8 gives 62.5 and 0.9 or more gives 0. An empty list would give 562.5, so the
    // computed flag and not the number tells whether the index is usable.
    result(EarlyExerciseRERIndex) = std::max(0.0, 562.5 - 625.0 * Mean(earlyRER));
    if (!earlyRER.empty())
        computed(EarlyExerciseRERIndex);

    if (VO2Max > 0.0)
    {
        // A threshold uptake at 60 % of the predicted maximum scores about 100.
        result(ThresholdVO2Index) = thresholdVO2 / VO2Max * 166.66;
        if (thresholdVO2Found)
            computed(ThresholdVO2Index);
    }
    if (maxWork > 0.0)
    {
        // Work at 80 % of the predicted maximum scores 100.
        result(ThresholdWorkIndex) = workRange / maxWork * 125.0;
        if (workFound)
            computed(ThresholdWorkIndex);
    }
    const double predictedPulse = m_visit->GetGXPredicteds().GetVO2HR();
    if (predictedPulse > 0.0 && predictedPulse < EMPTY && thresholdRate > 0.0)
    {
        // Compares uptake per beat with the prediction, scaled by 118: an uptake of 1500 at 125
        // beats is 12 a beat, and against a predicted 12 that gives 118.
        result(OxygenPulseIndex) = thresholdVO2 * 118.0 / (predictedPulse * thresholdRate);
        if (thresholdVO2Found)
            computed(OxygenPulseIndex);
    }
    else
        Warn(warnings, 'J');
    // Set by ComputeKinora; it is 0, leading to warning O, when that method found fewer than two
    // resting rows or has not run.
    const double restingVO2 = m_kinoraRestingVO2;
    if (restingVO2 > 0.0)
    {
        // With 260 at rest, 1000 in the fat zone and 1500 at threshold, activity is 2960 + 1240 =
        // 4200 and basal about 1807. That gives a fat-loss intake of about 1683 and a longevity
        // intake of about 1696.
        const double activity = (fatZoneVO2 - restingVO2) * 4.0 + (thresholdVO2 - restingVO2);
        const double basal = restingVO2 * Single(6.95F);
        result(FatLossIntake) = activity * Single(0.03F) + basal - 250.0;
        result(LongevityIntake) = (activity * Single(0.015F) + basal + 250.0) * Single(0.8F);
        if (fatZoneVO2Found && thresholdVO2Found)
        {
            computed(FatLossIntake);
            computed(LongevityIntake);
        }
    }
    else
        Warn(warnings, 'O');
    if (VO2Max > 0.0)
    {
        // A fat-zone uptake at 42 % of the predicted maximum scores about 100.
        result(FatZoneVO2Index) = fatZoneVO2 / VO2Max * 238.0;
        if (fatZoneVO2Found)
            computed(FatZoneVO2Index);
    }
    else
        Warn(warnings, 'K');

    // Both indexes come from ComputeKinora. This check sits near the end so that their absence
    // costs no more than the two age results.
    if (result(RestingRERIndex) == 0.0 || result(RestingMetabolicIndex) == 0.0)
    {
        Warn(warnings, 'P');
        return;
    }
    // The age weighs the threshold uptake and four indexes; with one of them
    // missing (a 0 in their sum) it would be an age of another test.
    if (!thresholdVO2Found || !m_kinoraComputed[FatZoneVO2Index - KINORA_FIRST_ID] ||
        !m_kinoraComputed[ThresholdWorkIndex - KINORA_FIRST_ID])
        return;
    // Caps the share an index can have in the sum; the stored result keeps its full value.
    auto capped = [&](int id) { return std::min(100.0, result(id)); };
    const bool male = m_patient != nullptr && m_patient->GetSexListID() == MALE;
    const double weight = m_visit->GetWeight();
    const double bodyFat = TextNumber(m_visit->GetBodyFatPct());
    const double lean = (1.0 - 0.01 * bodyFat) / (male ? Single(0.82F) : Single(0.78F));
    const double uptake = thresholdVO2 * Single(1.66F);
    const double weightTerm = male ? weight * lean * Single(0.372F) : (weight * lean + 43.0) * Single(0.17F);
    // Four indexes at 100 or more give 200 * 0.0016 + 200 * 0.0033 = 0.98, the largest possible
    // sum. A smaller sum raises the estimated age.
    const double sum = (capped(FatZoneVO2Index) + capped(RestingRERIndex)) * Single(0.0016F) +
                       (capped(ThresholdWorkIndex) + capped(RestingMetabolicIndex)) * Single(0.0033F);
    // Without a weight or an index sum there is no age to estimate.
    if (weightTerm == 0.0 || sum == 0.0)
        return;
    // Solves the age line of GetKinoraPredictedValues for age: 50.72 / 0.372 is about 136 and
    // 22.78 / 0.17 is 134. A man with a weight of 80, a lean factor of 1 and a threshold uptake of
    // 1500 gets 136 - 2490 / 29.76, about 52.3.
    const double fitness = (male ? 136.0 : 134.0) - uptake / weightTerm;
    // Continuing that example with a sum of 0.98: (52.3 + 104.7 / 0.98) * 0.33 is about 52.5
    // before the limits.
    const double age = LimitBiologicalAge((fitness + 2.0 * fitness / sum) * Single(0.33F), m_visit->GetAge());
    const double actualAge = m_visit->GetAge();
    result(BiologicalAge) = age;
    computed(BiologicalAge);
    if (age > 0.0)
    {
        // Below 40 the index compares with the actual age: 35 with an estimate of 40 gives 95.
        // From 40 on it depends on the estimate alone: 52.5 gives 77.5.
        result(AgeIndex) = actualAge < 40.0 ? actualAge + 100.0 - age : 130.0 - age;
        computed(AgeIndex);
    }
}

// Keeps low estimates believable for the person's age and caps high ones at 100. An estimate of 25
// becomes 30 at age 45; 22 becomes 26 at age 26; 28 at age 26 stays 28.
double QVXGXDerivedData::LimitBiologicalAge(double estimate, double age)
{
    if (estimate < 30.0)
    {
        if (age >= 30.0)
            return 30.0;
        if (age > estimate)
            return age;
    }
    return std::min(estimate, 100.0);
}

// Computes the weight and lung results from visit data and stored constants, with no breath rows.
// It shares no result with the other two compute methods, so its place in the order of calls is
// free, but it too clears the warnings passed in.
void QVXGXDerivedData::PrepareKinora(std::string& warnings)
{
    for (int id : {WeightAboveIdeal, UpperIdealWeight, LowerIdealWeight, FVCPercentPredicted})
    {
        m_kinoraResults[id - KINORA_FIRST_ID] = 0.0;
        m_kinoraComputed[id - KINORA_FIRST_ID] = false;
    }
    warnings.clear();
    auto result = [this](int id) -> double& { return m_kinoraResults[id - KINORA_FIRST_ID]; };
    auto computed = [this](int id) { m_kinoraComputed[id - KINORA_FIRST_ID] = true; };
    double restingEnergy = 0.0, predictedFVC = 0.0, VO2Max = 0.0, maxWork = 0.0;
    GetKinoraPredictedValues(restingEnergy, predictedFVC, VO2Max, maxWork);
    const double bodyFat = TextNumber(m_visit->GetBodyFatPct());
    const double weight = m_visit->GetWeight();
    const bool male = m_patient != nullptr && m_patient->GetSexListID() == MALE;
    // A body fat of 0 means none was entered; going on would treat the whole weight as lean and
    // report false ideal weights.
    if (bodyFat <= 0.0)
        Warn(warnings, 'A');
    else
    {
        const double leanMass = weight * (1.0 - 0.01 * bodyFat);
        // The ideal range is the weight at which the present lean mass would be 82 to 88 % of the
        // total for men. A weight of 80 with 25 % fat has 60 lean, so the range is about 68.2 to
        // 73.2 and the excess about 6.8.
        result(LowerIdealWeight) = leanMass / (male ? 0.88 : 0.82);
        result(UpperIdealWeight) = leanMass / (male ? 0.82 : 0.78);
        // At or under the upper limit the excess is a true 0, and it is still marked as computed.
        result(WeightAboveIdeal) =
            weight > result(UpperIdealWeight) ? weight - result(UpperIdealWeight) : 0.0;
        for (int id : {LowerIdealWeight, UpperIdealWeight, WeightAboveIdeal})
            computed(id);
    }
    const double FVC = m_constants.FVC;
    if (predictedFVC > 0.0)
    {
        result(FVCPercentPredicted) = FVC / predictedFVC * 100.0;
        // A volume of 0 means no lung measurement, so the 0 % it produces is not marked as a
        // result.
        if (FVC > 0.0)
            computed(FVCPercentPredicted);
    }
    if (FVC <= 0.0)
        Warn(warnings, 'B');
}
