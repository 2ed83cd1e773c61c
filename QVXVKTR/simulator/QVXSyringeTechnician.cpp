/*
 * Plans the syringe strokes: the constructor lays out a list of flows for the unit, AskedFlow
 * picks a signed flow from it by stroke number, and Stroke turns that into a scenario that begins
 * with a still period.
 */
#include "QVXSyringeTechnician.h"

#include "QVXAnalyzerSimCalibration.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
// The set-up bench's units with a direct-connect pneumotach; the others
// carry the Taquel.
bool IsDirectConnect(int hwType)
{
    return hwType == 32 || hwType == 65;
}

// The flow step's alignment flow and target flows for the pneumotach.
std::vector<double> FlowStepFlows(int hwType)
{
    if (IsDirectConnect(hwType))
        return {0.5, 0.1, 0.3, 0.5, 0.8, 3.0};
    return {2.0, 0.2, 0.7, 1.7, 3.1};
}
} // namespace

bool QVXSyringeTechnician::OnSetupBench(int hwType, bool onCart)
{
    // The pulmonary carts, whose flow step he knows.
    constexpr std::array<int, 5> BENCH_UNITS = {20, 30, 32, 49, 65};
    return !onCart && std::find(BENCH_UNITS.begin(), BENCH_UNITS.end(), hwType) != BENCH_UNITS.end();
}

QVXSyringeTechnician::QVXSyringeTechnician(int hwType, bool onCart)
{
    if (!OnSetupBench(hwType, onCart))
    {
        m_flows = {QVXAnalyzerScenario::SYRINGE_MEAN_FLOW};
        return;
    }
    // Puts three consecutive entries per flow in the list: five flows become 15 pairs, or 30
    // strokes, before it starts again.
    for (double flow : FlowStepFlows(hwType))
        m_flows.insert(m_flows.end(), EFFORTS, flow);
}

double QVXSyringeTechnician::AskedFlow(int stroke) const
{
    // Two strokes share an entry: strokes 6 and 7 both give pair 3, which on the bench is the
    // first entry of the second flow.
    const int pair = std::max(stroke, 0) / 2;
    const double flow = m_flows[size_t(pair) % m_flows.size()];
    return stroke % 2 == 0 ? -flow : flow;
}

QVXAnalyzerScenario QVXSyringeTechnician::Stroke(int stroke) const
{
    using Scenario = QVXAnalyzerScenario;
    const double asked = AskedFlow(stroke);
    // Judges the duration at nine tenths of the asked flow; without fabs a withdrawing flow, being
    // negative, would pass as under half a second.
    const double share = Scenario::SYRINGE_VOLUME / std::fabs(0.9 * asked) < 0.5 ? 1.0 : 0.9;
    return Scenario::SyringeStrokeAfter(STILL_SECONDS, share * asked);
}

void QVXSyringeTechnician::ApplyTo(QVXAnalyzerSimulator::Config& config, bool onCart)
{
    if (OnSetupBench(config.hwType, onCart))
        config.flow = QVXAnalyzerSimCalibration::ForFlowSetupStrokes(config.hwType,
                                                                     IsDirectConnect(config.hwType) ? 1 : 0);
}
