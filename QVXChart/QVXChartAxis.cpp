/*
 * Turns a data range and the caller's settings into a shown range, a label step, label and tick
 * places, label texts and positions along the axis. ComputeRange stores the range, step and
 * decimals, and the const methods work from those stored results, so it has to run again after a
 * change to the manual ends, the logarithmic flag, the label spacing or the precision. LabelValues
 * gives the candidate labels, LabelValuesApart thins them by the room each one takes, and
 * MinorTickValuesApart wants that thinned list to fit its ticks between the labels really drawn.
 */
#include "QVXChartAxis.h"

#include <algorithm>
#include <cmath>

namespace
{
const int MAXIMUM_INTERVALS = 5;
// More labels than any screen or page has room for: a spacing that fine
// for its range is a mistake, and labelling each step would only cost time.
const int MAXIMUM_LABELS = 1000;
const int MAXIMUM_DECIMALS = 9;

// Counts the decimals from the power of ten: 0.05 gives ceil(1.30) = 2, and 5 is whole, so 2
// stays. For 0.25 the first count is 1, which leaves 2.5, so it becomes 2.
int DecimalsForStep(double step)
{
    if (!(step > 0.0) || step >= 1.0)
        return 0;
    // The small subtraction keeps rounding noise in the logarithm of an exact power such as 0.001
    // from lifting the count from 3 to 4.
    int decimals = int(std::ceil(-std::log10(step) - 1e-9));
    // A step such as 0.25 needs one place more than its power of ten.
    double scaled = step * std::pow(10.0, decimals);
    if (std::fabs(scaled - std::round(scaled)) > 1e-6)
        ++decimals;
    return std::clamp(decimals, 0, MAXIMUM_DECIMALS);
}
} // namespace

double QVXChartAxis::NiceStep(double rawStep)
{
    // The negated comparison also catches NaN, so callers get a usable step of 1 for a zero,
    // negative or undefined span.
    if (!(rawStep > 0.0) || !std::isfinite(rawStep))
        return 1.0;
    double power = std::pow(10.0, std::floor(std::log10(rawStep)));
    // Takes the first candidate that is not below the raw step: 18.8 has power 10, 10 is too small
    // and 20 is returned. The tolerance lets a raw step a hair above 20 still count as 20 instead
    // of jumping to 50.
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * power >= rawStep * (1.0 - 1e-9))
            return factor * power;
    return 10.0 * power;
}

void QVXChartAxis::ComputeRange(double dataMin, double dataMax)
{
    if (logarithmic)
    {
        double low = minIsManual && manualMin > 0.0 ? manualMin : dataMin;
        double high = maxIsManual && manualMax > 0.0 ? manualMax : dataMax;
        // No data, a NaN or a lower end at or below zero falls back to one decade. Manual ends
        // still win below: a manual minimum of 50 without data gives 50 and 10 first, and the
        // check on the maximum then makes it 50 to 500.
        if (!(low > 0.0) || !(high >= low))
        {
            low = 1.0;
            high = 10.0;
        }
        // Open ends go out to whole decades, so data from 3 to 450 is shown from 1 to 1000.
        m_min = minIsManual && manualMin > 0.0 ? manualMin : std::pow(10.0, std::floor(std::log10(low)));
        m_max = maxIsManual && manualMax > 0.0 ? manualMax : std::pow(10.0, std::ceil(std::log10(high)));
        if (m_max <= m_min)
            m_max = m_min * 10.0;
        m_step = 10.0;
        // Each decade label takes the decimals it needs itself (0.1, 1, 10).
        m_decimals = std::clamp(precision, 0, MAXIMUM_DECIMALS);
        return;
    }

    double low = minIsManual ? manualMin : dataMin;
    double high = maxIsManual ? manualMax : dataMax;
    // Reached without data, or when a manual end lies beyond the data. The open end is then placed
    // one unit from the manual one: a manual maximum of 8 without data gives 7 to 8.
    if (!std::isfinite(low) || !std::isfinite(high) || low > high)
    {
        low = minIsManual ? manualMin : (maxIsManual ? manualMax - 1.0 : 0.0);
        high = maxIsManual ? manualMax : low + 1.0;
    }
    if (low == high)
    {
        // A single value of 50 becomes 45 to 55. With both ends manual and equal neither may move
        // here, so the check below raises the upper one to keep the span above zero.
        double widen = low == 0.0 ? 1.0 : std::fabs(low) / 10.0;
        if (!minIsManual)
            low -= widen;
        if (!maxIsManual)
            high += widen;
        if (low == high)
            high = low + widen;
    }
    double step = NiceStep((high - low) / MAXIMUM_INTERVALS);
    // The tolerance absorbs division noise: 0.3 / 0.1 comes out just below 3, and a plain floor
    // would move the minimum down to 0.2.
    m_min = minIsManual ? low : std::floor(low / step + 1e-9) * step;
    m_max = maxIsManual ? high : std::ceil(high / step - 1e-9) * step;
    if (m_max <= m_min)
        m_max = m_min + step;
    // The step is chosen again because rounding outwards may have widened the range: 19 to 101 is
    // rounded with step 20 to 0 to 120, and a fifth of that, 24, calls for a label step of 50.
    m_step = labelSpacing > 0.0 ? labelSpacing : NiceStep((m_max - m_min) / MAXIMUM_INTERVALS);
    // The automatic precision of -1 never wins here, since the count for the step is at least 0.
    m_decimals = std::max(DecimalsForStep(m_step), std::min(precision, MAXIMUM_DECIMALS));
}

std::vector<double> QVXChartAxis::LabelValues() const
{
    std::vector<double> values;
    if (annotationMethod == ValueLabels)
    {
        // The labels keep the caller's order and are not sorted.
        for (const ValueLabel& label : valueLabels)
            if (label.value >= std::min(m_min, m_max) && label.value <= std::max(m_min, m_max))
                values.push_back(label.value);
        return values;
    }
    if (logarithmic)
    {
        // Counting from a minimum of 0.011 labels 0.011, 0.11, 1.1 and so on; with
        // powerOfTenLabels the first label is 0.1.
        double first = m_min;
        if (powerOfTenLabels && m_min > 0.0)
            first = std::pow(10.0, std::ceil(std::log10(m_min) - 1e-9));
        for (double decade = first; decade <= m_max * (1 + 1e-9) && int(values.size()) < MAXIMUM_LABELS;
             decade *= 10.0)
            values.push_back(decade);
        return values;
    }
    if (!(m_step > 0.0))
        return values;
    // Past the most labels an axis takes, every 2nd, 5th, 10th ... step is
    // labelled, so the labels still reach the end evenly.
    double step = m_step;
    const double steps = (m_max - m_min) / m_step;
    // With 5000 steps the factor is NiceStep(5) = 5, which leaves 1000 intervals.
    if (steps > MAXIMUM_LABELS)
        step *= NiceStep(steps / MAXIMUM_LABELS);
    double first = std::ceil(m_min / step - 1e-9) * step;
    // Each value is computed from the index, not by repeated adding, so rounding errors do not
    // pile up. The limit is inclusive because 1000 intervals have 1001 labels.
    for (int index = 0; int(values.size()) <= MAXIMUM_LABELS; ++index)
    {
        double value = first + index * step;
        if (value > m_max + step * 1e-9)
            break;
        // A sum that should be zero may come out as a tiny negative number, which would be printed
        // with a minus sign.
        values.push_back(std::fabs(value) < step * 1e-9 ? 0.0 : value);
    }
    if (annotationMethod != Values || !labelEnds)
        return values;
    // The range ends are labelled even off the step.
    const double giveWay = 0.4 * step;
    // With step 20 and a minimum of 15, the label at 20 is only 5 away, less than 8, and is
    // replaced by 15; with a minimum of 3 both 3 and 20 stay. The list may be empty when no
    // multiple lies in the range, but holds at least one value after this block.
    if (values.empty() || values.front() - m_min > step * 1e-6)
    {
        if (!values.empty() && values.front() - m_min < giveWay)
            values.erase(values.begin());
        values.insert(values.begin(), m_min);
    }
    if (m_max - values.back() > step * 1e-6)
    {
        // The size check protects the label of the minimum: a range of 12 to 18 with step 20 has
        // no multiple inside and ends up with just 12 and 18.
        if (values.size() > 1 && m_max - values.back() < giveWay)
            values.pop_back();
        values.push_back(m_max);
    }
    return values;
}

std::vector<double> QVXChartAxis::LabelValuesApart(const LabelExtent& extent) const
{
    std::vector<double> values = LabelValues();
    if (!labelsKeptApart || values.size() < 2)
        return values;
    // Two extents are clear when the later start is at or past the earlier end, so touching labels
    // pass. The ends are sorted first because an extent may run in either direction.
    auto clear = [&](double one, double other)
    {
        auto [oneFrom, oneTo] = extent(one);
        auto [otherFrom, otherTo] = extent(other);
        return std::max(std::min(oneFrom, oneTo), std::min(otherFrom, otherTo)) >=
               std::min(std::max(oneFrom, oneTo), std::max(otherFrom, otherTo));
    };
    auto allClear = [&](const std::vector<double>& kept)
    {
        for (size_t i = 1; i < kept.size(); ++i)
            if (!clear(kept[i - 1], kept[i]))
                return false;
        return true;
    };
    if (allClear(values))
        return values;
    if (logarithmic || annotationMethod != Values || !(m_step > 0.0))
    {
        // No regular step to thin by: each label that has room after the last one kept.
        std::vector<double> kept{values.front()};
        for (size_t i = 1; i < values.size(); ++i)
            if (clear(kept.back(), values[i]))
                kept.push_back(values[i]);
        return kept;
    }
    // Every 2nd, 5th, 10th, 20th ... label of the step.
    for (double decade = 1.0; decade <= double(values.size()); decade *= 10.0)
        for (double every : {2.0, 5.0, 10.0})
        {
            const double step = m_step * decade * every;
            std::vector<double> kept;
            // Multiples are counted from zero, not from the first label, so labels 10, 20, 30, 40
            // thin to 20 and 40, and the 10 comes back below only if it has room.
            for (double value : values)
                if (std::fabs(value / step - std::round(value / step)) < 1e-6)
                    kept.push_back(value);
            if (kept.empty())
                continue;
            if (kept.front() != values.front() && clear(values.front(), kept.front()))
                kept.insert(kept.begin(), values.front());
            if (kept.back() != values.back() && clear(kept.back(), values.back()))
                kept.push_back(values.back());
            if (allClear(kept))
                return kept;
        }
    // Even the coarsest thinning collides, so a single label is left.
    return {values.front()};
}

QString QVXChartAxis::LabelText(double value) const
{
    if (annotationMethod == ValueLabels)
    {
        // The exact comparison works for values that come from LabelValues, which passes these
        // numbers on unchanged.
        for (const ValueLabel& label : valueLabels)
            if (label.value == value)
                return label.text;
        return QString();
    }
    if (annotationMethod == PointLabels)
    {
        // The value is rounded to a zero-based index; places outside the list get an empty text.
        int index = int(std::lround(value));
        return index >= 0 && index < int(pointLabels.size()) ? pointLabels[size_t(index)] : QString();
    }
    if (logarithmic)
        return QString::number(value, 'f', std::max(m_decimals, DecimalsForStep(value)));
    // A range end off the step may need more decimals than the step.
    int decimals = m_decimals;
    // With step 5 and no decimals, an end at 12.5 is tried as 12.5, then as 125, which is whole,
    // and is printed with one decimal. The search stops at three decimals.
    double scaled = value * std::pow(10.0, decimals);
    while (decimals < 3 && std::fabs(scaled - std::round(scaled)) > 1e-6 * std::max(1.0, std::fabs(scaled)))
    {
        ++decimals;
        scaled *= 10.0;
    }
    return QString::number(value, 'f', decimals);
}

std::vector<double> QVXChartAxis::MinorTickValues() const
{
    std::vector<double> values;
    double low = std::min(m_min, m_max);
    double high = std::max(m_min, m_max);
    if (logarithmic)
    {
        if (!(low > 0.0))
            return values;
        // Starts at the decade at or below the minimum, since some of its multiples may lie
        // inside: for 30 to 1000 the decade 10 still adds 40 to 90.
        for (double decade = std::pow(10.0, std::floor(std::log10(low) + 1e-9));
             decade <= high && values.size() < 1000; decade *= 10.0)
            for (int factor = 2; factor <= 9; ++factor)
            {
                double value = decade * factor;
                if (value > low * (1 + 1e-9) && value < high * (1 - 1e-9))
                    values.push_back(value);
            }
        return values;
    }
    if (!(m_step > 0.0) || annotationMethod != Values)
        return values;
    // The step without its power of ten: 0.2 gives 2, so four parts of 0.05, while 5 gives five
    // parts of 1.
    double mantissa = m_step / std::pow(10.0, std::floor(std::log10(m_step) + 1e-9));
    int divisions = std::fabs(mantissa - 2.0) < 1e-6 ? 4 : 5;
    double minor = m_step / divisions;
    double first = std::ceil(low / minor - 1e-9) * minor;
    for (int index = 0; values.size() < 1000; ++index)
    {
        double value = first + index * minor;
        if (value > high + minor * 1e-9)
            break;
        // Not where a label stands.
        double fromLabel = std::remainder(value, m_step);
        if (std::fabs(fromLabel) > minor * 1e-6)
            values.push_back(value);
    }
    return values;
}

std::vector<double> QVXChartAxis::MinorTickValuesApart(double length, double minimumSpacing,
                                                       const std::vector<double>& shown) const
{
    const double span = std::fabs(m_max - m_min);
    if (logarithmic || annotationMethod != Values || !(m_step > 0.0) || !(span > 0.0) || !(length > 0.0))
        return MinorTickValues();
    const double perUnit = length / span;
    auto divisionsOf = [](double step)
    {
        const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
        return std::fabs(mantissa - 2.0) < 1e-6 ? 4 : 5;
    };
    // The normal ticks are far enough apart. On an axis 0 to 100 with step 10 and length 200 they
    // lie 4 apart, so a minimum of 5 leads on to the coarser division below.
    if (m_step / divisionsOf(m_step) * perUnit >= minimumSpacing)
        return MinorTickValues();
    // The step of the labels drawn: the closest two on the label step.
    double labelStep = 0.0;
    double previous = 0.0;
    bool havePrevious = false;
    // Range ends off the step are passed over, because their odd gap would give a false label
    // step. The list must ascend for the gaps to count.
    for (double value : shown)
    {
        if (std::fabs(value / m_step - std::round(value / m_step)) > 1e-6)
            continue;
        if (havePrevious && value - previous > m_step * 1e-6)
            labelStep = labelStep > 0.0 ? std::min(labelStep, value - previous) : value - previous;
        previous = value;
        havePrevious = true;
    }
    std::vector<double> values;
    if (!(labelStep > 0.0))
        return values;
    const double low = std::min(m_min, m_max);
    const double high = std::max(m_min, m_max);
    // Tries the usual division first and then halves: labels 50 apart get ticks every 10, or every
    // 25 if those are too close. If halves are too close as well, there are no ticks.
    for (int divisions : {divisionsOf(labelStep), 2})
    {
        const double minor = labelStep / divisions;
        if (minor * perUnit < minimumSpacing)
            continue;
        const double first = std::ceil(low / minor - 1e-9) * minor;
        for (int index = 0; values.size() < 1000; ++index)
        {
            const double value = first + index * minor;
            if (value > high + minor * 1e-9)
                break;
            // Not where a drawn label stands.
            if (std::fabs(std::remainder(value, labelStep)) > minor * 1e-6)
                values.push_back(value);
        }
        return values;
    }
    return values;
}

// The result is not clamped, so values outside the range give fractions below 0 or above 1. On a
// logarithmic axis from 1 to 1000 the value 10 lies at one third.
double QVXChartAxis::ToFraction(double value) const
{
    double fraction = 0.0;
    if (logarithmic)
    {
        // Such a value has no logarithm and is put at the end of the minimum.
        if (!(value > 0.0))
            return reversed ? 1.0 : 0.0;
        fraction = (std::log10(value) - std::log10(m_min)) / (std::log10(m_max) - std::log10(m_min));
    }
    else
        fraction = (value - m_min) / (m_max - m_min);
    return reversed ? 1.0 - fraction : fraction;
}

// Inverse of ToFraction: the reversal has to be undone first, because there it is applied last.
double QVXChartAxis::FromFraction(double fraction) const
{
    if (reversed)
        fraction = 1.0 - fraction;
    if (logarithmic)
        return std::pow(10.0, std::log10(m_min) + fraction * (std::log10(m_max) - std::log10(m_min)));
    return m_min + fraction * (m_max - m_min);
}
