/*
 * Fills the best-of effort of a protocol stage from the efforts that precede it. A single pass
 * gathers the extreme pressures and copies of the selected trace points, and ends at the stage's
 * artificial effort. The results are then written there, after which its cross-test values are
 * computed anew.
 */
#include "QVXMIPMEPEffortsCollection.h"

#include "QVXAssert.h"

#include <vector>

namespace
{
// Time, Volume, MIPMEP and TLC: the channels a best-of trace is made of.
constexpr size_t BEST_OF_CHANNELS = 4;
} // namespace

void QVXMIPMEPEffortsCollection::CalculateArtificialEffort(const QVXPFProtocolStage* stage,
                                                           int& artificialIndex, QVXVisit* visit)
{
    // Stays -1 when the stage is null or has no artificial effort.
    artificialIndex = -1;
    if (stage == nullptr)
    {
        QVX_REPORT("Stage not initialized.");
        return;
    }
    double bestInspiratory = 0.0;
    double bestExpiratory = 0.0;
    std::vector<std::vector<double>> points;
    QVXMIPMEPEffort* target = nullptr;

    // Only the efforts before the stage's best-of effort count.
    const int first = GetFirstEvaluatedEffortIndex();
    for (int index = first; first >= 0 && index < GetCount(); ++index)
    {
        QVXMIPMEPEffort* effort = GetItemAs(index);
        if (!effort->GetProtocolStage().IsSameStage(*stage))
            continue;
        // Tested before the selection, so the best-of effort is found whether selected or not.
        if (effort->GetEffortArtificial() != 0)
        {
            target = effort;
            artificialIndex = index;
            break;
        }
        if (!effort->IsSelected(0))
            continue;
        const double inspiratory = effort->GetVariable(QVXMIPMEPEffort::MIP);
        const double expiratory = effort->GetVariable(QVXMIPMEPEffort::MEP);
        // MIP and MEP may come from different efforts: pairs of -80/0, 0/120 and -95/0 give -95
        // and 120. Without a selected effort both stay 0.0.
        if (inspiratory < bestInspiratory)
            bestInspiratory = inspiratory;
        if (expiratory > bestExpiratory)
            bestExpiratory = expiratory;
        const QVXMIPMEPSourceData& trace = effort->GetMIPMEPSourceData();
        for (int16_t selected = 0; selected < trace.GetSelectedPointCount(); ++selected)
        {
            std::vector<double> values;
            if (!trace.GetSelectedPointValues(selected, values))
                continue;
            // Pads a short point with zeros and cuts a longer one to the best-of channels.
            values.resize(BEST_OF_CHANNELS, 0.0);
            points.push_back(values);
        }
    }
    if (target == nullptr)
        return;

    target->SetVariable(QVXMIPMEPEffort::MIP, bestInspiratory);
    target->SetVariable(QVXMIPMEPEffort::MEP, bestExpiratory);
    target->SetVariable(QVXMIPMEPEffort::PercentTLC, 0.0);
    QVXMIPMEPSourceData& trace = target->GetMIPMEPSourceData();
    trace.Clear();
    for (const std::vector<double>& point : points)
    {
        const int16_t added = trace.AddTracePoint(point);
        if (added >= 0)
            trace.SetPointSelected(true, added);
    }
    trace.SetEndExpiratoryLevel(0.0);
    // Loaded, so that the store writes the new trace.
    trace.SetDataState(QVXSourceData::DATA_STATE_LOADED);
    // Runs after the pressures are set, because the percentage depends on them.
    target->ComputeCrossTestVariables(visit);
    target->SetModified(true);
}
