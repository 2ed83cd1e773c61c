#include "QVXStrapRawEffort.h"

#include "QVXAssert.h"
#include "QVXFormat.h"
#include "QVXStrapDump.h"
#include "QVXVariable.h"

#include <algorithm>
#include <vector>

namespace
{
// Open-shutter breaths whose flow swings enter the mean.
constexpr int OPEN_BREATHS_EVALUATED = 4;
constexpr double SECONDS_PER_MINUTE = 60.0;
// Panting rates accepted, breaths a minute, both included.
constexpr double LOWEST_PANT_RATE = 60.0;
constexpr double HIGHEST_PANT_RATE = 120.0;
// Closed-shutter mouth swing over open-shutter flow swing to cmH2O/L/s.
constexpr double RESISTANCE_FACTOR = 0.18;
// The resistance converts to SI units as this variable does.
constexpr int RESISTANCE_UNIT_VARIABLE = 80;
} // namespace

QVXStrapRawEffort::QVXStrapRawEffort()
{
    SetTestType(PF_TEST_TYPE_StrapRaw);
    QVXStrapRawEffort::Clear();
}

void QVXStrapRawEffort::Clear()
{
    QVXPFEffort::Clear();
    m_values = Values{};
    m_sourceData.Clear();
    SetTestType(PF_TEST_TYPE_StrapRaw);
}

double QVXStrapRawEffort::Values::*QVXStrapRawEffort::VariableMember(int variableId)
{
    switch (variableId)
    {
    case 46:
        return &Values::Raw;
    case 47:
        return &Values::Gaw;
    case 51:
        return &Values::sRaw;
    case 88:
        return &Values::sGaw;
    case 297:
        return &Values::PantFreqRawStrap;
    default:
        return nullptr;
    }
}

double QVXStrapRawEffort::GetVariable(int variableId) const
{
    return ReadOwnVariable(FindValue(m_values, VariableMember(variableId)), "Invalid Strap variable: %d.",
                           variableId);
}

void QVXStrapRawEffort::SetVariable(int variableId, double value)
{
    WriteOwnVariable(FindValue(m_values, VariableMember(variableId)), "Invalid Strap variable: %d.",
                     variableId, value);
}

bool QVXStrapRawEffort::IsSelected() const
{
    return QVXPFEffort::IsSelected(0);
}

void QVXStrapRawEffort::SetSelected(bool selected)
{
    QVXPFEffort::SetSelected(selected, 0);
}

void QVXStrapRawEffort::Calculate(QVXVisit* /*visit*/)
{
    if (GetEffortManual())
    {
        QVX_REPORT("Manually entered Strap effort.");
        return;
    }
    const std::string prefix = QVXStrapDump::Prefix("StrapRaw", GetEffortTime());
    if (!prefix.empty())
        m_sourceData.SaveTextTable(prefix + "_SrcData.txt");
    const double resistance = CalculateResistance(prefix);
    m_values.Raw = resistance;
    m_values.Gaw = resistance != 0.0 ? 1.0 / resistance : 0.0;
    SetModified(true);
}

double QVXStrapRawEffort::CalculateResistance(const std::string& dumpPrefix)
{
    QVXStrapDump dump(dumpPrefix, "_CSCalc.txt", "Open Shutter Calculations\n");
    const QVXStrapSourceData& data = m_sourceData;
    const int closure = data.GetClosedShutterStartIndex();

    std::vector<int> open;
    const int openPairs = data.FindPeaksAndValleys(CHAN_Volume, closure, 0.1, false, true, open);
    if (openPairs == 0)
        return 0.0;

    dump.Write("\nPeak, Valley flow values:\n");
    // Each breath's period runs to the next older peak, so a breath counts
    // only when that peak was found too.
    const int evaluated = std::min(OPEN_BREATHS_EVALUATED, openPairs - 1);
    double flowPeak = 0.0;
    double flowValley = 0.0;
    double rateSum = 0.0;
    double flowSum = 0.0;
    int counted = 0;
    for (int i = 0; i < evaluated; ++i)
    {
        const int peak = open[static_cast<size_t>(2 * i)];
        const int olderPeak = open[static_cast<size_t>(2 * i + 2)];
        const int flowPeakIndex = data.FindLocalPeak(CHAN_Flow, peak, 0.5, false);
        if (flowPeakIndex > 0)
            flowPeak = data.GetValue(CHAN_Flow, flowPeakIndex);
        const int flowValleyIndex = data.FindLocalMinimum(CHAN_Flow, flowPeakIndex, 0.5, false);
        if (flowValleyIndex > 0)
            flowValley = data.GetValue(CHAN_Flow, flowValleyIndex);
        dump.Write(QVXFormat(" %f, %f\n", flowPeak, flowValley));
        if (flowPeak == 0.0 || flowValley == 0.0)
            continue;
        const double period = data.GetValue(CHAN_Time, peak) - data.GetValue(CHAN_Time, olderPeak);
        if (period <= 0.0)
            continue;
        ++counted;
        rateSum += SECONDS_PER_MINUTE / period;
        flowSum += flowPeak - flowValley;
    }
    double meanFlowSwing = 0.0;
    if (counted > 0)
    {
        m_values.PantFreqRawStrap = rateSum / counted;
        meanFlowSwing = flowSum / counted;
    }
    if (m_values.PantFreqRawStrap < LOWEST_PANT_RATE || m_values.PantFreqRawStrap > HIGHEST_PANT_RATE)
        m_values.ErrorCodes += "0";
    dump.Write(QVXFormat("Avg Peak to Peak Flow: %f\n\n", meanFlowSwing));
    dump.Write(QVXFormat("Avg Open Sphincter RR: %f\n", m_values.PantFreqRawStrap));

    std::vector<int> closed;
    const int closedPairs = data.FindPeaksAndValleys(CHAN_MIPMEP, closure, 3.0, true, true, closed);
    if (closedPairs == 0)
        return 0.0;

    dump.Write("\nPeak, Valley mouth values:\n");
    double pressureSum = 0.0;
    int pressureCount = 0;
    double closedRateSum = 0.0;
    int closedRateCount = 0;
    for (int j = 0; j < closedPairs; ++j)
    {
        const int peak = closed[static_cast<size_t>(2 * j)];
        const double P1 = data.GetValue(CHAN_MIPMEP, peak);
        const double P2 = data.GetValue(CHAN_MIPMEP, closed[static_cast<size_t>(2 * j + 1)]);
        dump.Write(QVXFormat(" %f, %f\n", P1, P2));
        if (P1 == 0.0 || P2 == 0.0)
            continue;
        pressureSum += P1 - P2;
        ++pressureCount;
        if (j + 1 < closedPairs)
        {
            const double period = data.GetValue(CHAN_Time, closed[static_cast<size_t>(2 * j + 2)]) -
                                  data.GetValue(CHAN_Time, peak);
            if (period > 0.0)
            {
                closedRateSum += SECONDS_PER_MINUTE / period;
                ++closedRateCount;
            }
        }
    }
    double meanPressureSwing = 0.0;
    double closedRate = 0.0;
    if (pressureCount > 0)
    {
        meanPressureSwing = pressureSum / pressureCount;
        if (closedRateCount > 0)
            closedRate = closedRateSum / closedRateCount;
    }
    if (closedRateCount == 0 || pressureCount == 0 || closedRate < LOWEST_PANT_RATE ||
        closedRate > HIGHEST_PANT_RATE)
        m_values.ErrorCodes += "1";
    dump.Write(QVXFormat("Avg Peak to Peak Mouth: %f\n\n", meanPressureSwing));
    dump.Write(QVXFormat("Avg Closed Sphincter RR: %f\n", closedRate));

    const double englishRaw =
        meanFlowSwing > 0.0 ? meanPressureSwing / meanFlowSwing * RESISTANCE_FACTOR : 0.0;
    dump.Write(QVXFormat("English Raw: %f\n", englishRaw));
    QVXVariable definition;
    definition.SetVariableId(RESISTANCE_UNIT_VARIABLE);
    const double SIRaw = definition.ConvertUnits(englishRaw, QVXVariable::Conventional, QVXVariable::SI);
    dump.Write(QVXFormat("SI Raw: %f\n", SIRaw));
    return SIRaw;
}
