#include "QVXChartAxis.h"

#include <algorithm>
#include <cmath>

namespace
{
const int MAXIMUM_INTERVALS = 5;
const int MAXIMUM_LABELS = 200;
const int MAXIMUM_DECIMALS = 9;

int DecimalsForStep(double step)
{
    if (!(step > 0.0) || step >= 1.0)
        return 0;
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
    if (!(rawStep > 0.0) || !std::isfinite(rawStep))
        return 1.0;
    double power = std::pow(10.0, std::floor(std::log10(rawStep)));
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
        if (!(low > 0.0) || !(high >= low))
        {
            low = 1.0;
            high = 10.0;
        }
        m_min = minIsManual && manualMin > 0.0 ? manualMin : std::pow(10.0, std::floor(std::log10(low)));
        m_max = maxIsManual && manualMax > 0.0 ? manualMax : std::pow(10.0, std::ceil(std::log10(high)));
        if (m_max <= m_min)
            m_max = m_min * 10.0;
        m_step = 10.0;
        m_decimals = DecimalsForStep(m_min);
        return;
    }

    double low = minIsManual ? manualMin : dataMin;
    double high = maxIsManual ? manualMax : dataMax;
    if (!std::isfinite(low) || !std::isfinite(high) || low > high)
    {
        low = minIsManual ? manualMin : (maxIsManual ? manualMax - 1.0 : 0.0);
        high = maxIsManual ? manualMax : low + 1.0;
    }
    if (low == high)
    {
        double widen = low == 0.0 ? 1.0 : std::fabs(low) / 10.0;
        if (!minIsManual)
            low -= widen;
        if (!maxIsManual)
            high += widen;
        if (low == high)
            high = low + widen;
    }
    double step = NiceStep((high - low) / MAXIMUM_INTERVALS);
    m_min = minIsManual ? low : std::floor(low / step + 1e-9) * step;
    m_max = maxIsManual ? high : std::ceil(high / step - 1e-9) * step;
    if (m_max <= m_min)
        m_max = m_min + step;
    m_step = labelSpacing > 0.0 ? labelSpacing : NiceStep((m_max - m_min) / MAXIMUM_INTERVALS);
    m_decimals = DecimalsForStep(m_step);
}

std::vector<double> QVXChartAxis::LabelValues() const
{
    std::vector<double> values;
    if (annotationMethod == ValueLabels)
    {
        for (const ValueLabel& label : valueLabels)
            if (label.value >= std::min(m_min, m_max) && label.value <= std::max(m_min, m_max))
                values.push_back(label.value);
        return values;
    }
    if (logarithmic)
    {
        for (double decade = m_min; decade <= m_max * (1 + 1e-9) && int(values.size()) < MAXIMUM_LABELS;
             decade *= 10.0)
            values.push_back(decade);
        return values;
    }
    if (!(m_step > 0.0))
        return values;
    double first = std::ceil(m_min / m_step - 1e-9) * m_step;
    for (int index = 0; int(values.size()) < MAXIMUM_LABELS; ++index)
    {
        double value = first + index * m_step;
        if (value > m_max + m_step * 1e-9)
            break;
        values.push_back(std::fabs(value) < m_step * 1e-9 ? 0.0 : value);
    }
    return values;
}

QString QVXChartAxis::LabelText(double value) const
{
    if (annotationMethod == ValueLabels)
    {
        for (const ValueLabel& label : valueLabels)
            if (label.value == value)
                return label.text;
        return QString();
    }
    if (annotationMethod == PointLabels)
    {
        int index = int(std::lround(value));
        return index >= 0 && index < int(pointLabels.size()) ? pointLabels[size_t(index)] : QString();
    }
    return QString::number(value, 'f', m_decimals);
}

double QVXChartAxis::ToFraction(double value) const
{
    double fraction = 0.0;
    if (logarithmic)
    {
        if (!(value > 0.0))
            return reversed ? 1.0 : 0.0;
        fraction = (std::log10(value) - std::log10(m_min)) / (std::log10(m_max) - std::log10(m_min));
    }
    else
        fraction = (value - m_min) / (m_max - m_min);
    return reversed ? 1.0 - fraction : fraction;
}

double QVXChartAxis::FromFraction(double fraction) const
{
    if (reversed)
        fraction = 1.0 - fraction;
    if (logarithmic)
        return std::pow(10.0, std::log10(m_min) + fraction * (std::log10(m_max) - std::log10(m_min)));
    return m_min + fraction * (m_max - m_min);
}
