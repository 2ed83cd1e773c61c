/*
 * Parses the control's variable lists, which arrive as parallel texts with items ended by '$',
 * into vectors that share one index per variable. It also works out how a variable's range divides
 * into whole steps, so that a range can be handled as integer positions and shown with suitable
 * decimals.
 */
#include "QVXGXVariableLists.h"

#include "QVXGlobalHelpers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Ranges and steps are compared after rounding to this many decimals, so
// that 0.1 steps over 3.0 count as whole.
constexpr int WholeCheckDecimals = 9;

// Rounding first absorbs floating-point error: 0.3 / 0.1 gives 2.9999999999999996, which rounds to
// 3 and counts as whole. NaN and infinity are never whole, which Of relies on for a step of zero
// or less.
bool IsWhole(double value)
{
    if (!std::isfinite(value))
        return false;
    const double rounded = RoundedToDecimals(value, WholeCheckDecimals);
    return rounded == std::floor(rounded);
}

// A list that is too short yields 0 for the missing items, as does an item that is not a number.
template <typename Value> Value ItemAt(const std::vector<QString>& items, std::size_t index)
{
    if (index >= items.size())
        return Value(0);
    const QString text = items[index].trimmed();
    if constexpr (std::is_integral_v<Value>)
        return static_cast<Value>(text.toLong());
    else
        return text.toDouble();
}
} // namespace

// Each '$' ends an item, so text after the last one is dropped: "VO2$HR$" gives two items and
// "VO2$HR" gives one. Empty items are kept, so later ones do not shift against the parallel lists.
std::vector<QString> QVXGXVariableLists::Items(const QString& text)
{
    std::vector<QString> items;
    qsizetype start = 0;
    for (qsizetype end = text.indexOf('$'); end >= 0; end = text.indexOf('$', start))
    {
        items.push_back(text.mid(start, end - start));
        start = end + 1;
    }
    return items;
}

// The names decide the length. Other lists are padded with 0 or cut to it, so all six vectors end
// up equally long.
QVXGXVariableLists QVXGXVariableLists::Parse(const Texts& texts)
{
    QVXGXVariableLists lists;
    lists.names = Items(texts.names);
    const std::vector<QString> numbers = Items(texts.numbers);
    const std::vector<QString> minimums = Items(texts.minimums);
    const std::vector<QString> maximums = Items(texts.maximums);
    const std::vector<QString> steps = Items(texts.steps);
    const std::vector<QString> decimals = Items(texts.decimals);
    for (std::size_t index = 0; index < lists.names.size(); ++index)
    {
        lists.numbers.push_back(ItemAt<long>(numbers, index));
        lists.minimums.push_back(ItemAt<double>(minimums, index));
        lists.maximums.push_back(ItemAt<double>(maximums, index));
        lists.steps.push_back(ItemAt<double>(steps, index));
        lists.decimals.push_back(ItemAt<long>(decimals, index));
    }
    return lists;
}

// Returns the first match if a number occurs twice, and -1 if it is not listed.
int QVXGXVariableLists::IndexOf(long number) const
{
    const auto found = std::find(numbers.begin(), numbers.end(), number);
    return found != numbers.end() ? static_cast<int>(found - numbers.begin()) : -1;
}

// All six vectors lose their first entry together, or the shared index would point at different
// variables. Checking names alone is enough because Parse makes them equally long.
void QVXGXVariableLists::RemoveFirst()
{
    if (names.empty())
        return;
    names.erase(names.begin());
    numbers.erase(numbers.begin());
    minimums.erase(minimums.begin());
    maximums.erase(maximums.begin());
    steps.erase(steps.begin());
    decimals.erase(decimals.begin());
}

QVXGXAxisSteps QVXGXAxisSteps::Of(double minimum, double maximum, double step)
{
    QVXGXAxisSteps steps;
    const double range = maximum - minimum;
    // NaN stands for an unusable step and avoids dividing by zero; it fails IsWhole and so leads
    // to the same fallback as an uneven step.
    double rangeSteps = step > 0.0 ? range / step : std::numeric_limits<double>::quiet_NaN();
    if (IsWhole(rangeSteps))
    {
        steps.step = step;
        rangeSteps = RoundedToDecimals(rangeSteps, WholeCheckDecimals);
    }
    else
    {
        steps.stepDividesRange = false;
        steps.step = 1.0;
        rangeSteps = std::isfinite(range) ? std::floor(range) : 1.0;
    }
    // A variable listed with its maximum at or below its minimum still gets
    // one step, so that the manual minimum stays below the maximum.
    steps.rangeSteps = static_cast<int>(std::clamp(rangeSteps, 1.0, double(std::numeric_limits<int>::max())));
    // Looks for the fewest decimals that show the step exactly: 0.25 and 2.5 are not whole but 25
    // is, so a step of 0.25 needs two. If none fits, the maximum set here stands.
    steps.stepDecimals = MaxStepDecimals;
    for (int decimals = 0; decimals <= MaxStepDecimals; ++decimals)
    {
        if (IsWhole(steps.step * std::pow(10.0, decimals)))
        {
            steps.stepDecimals = decimals;
            break;
        }
    }
    return steps;
}

QString QVXGXAxisSteps::TextOf(int position) const
{
    return QString::asprintf("%.*f", stepDecimals, position * step);
}
