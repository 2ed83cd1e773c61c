/*
 * Refreshes the best-of effort of a protocol stage from the selected efforts that precede it.
 * Unlike the two capacities beside it, the vital capacity is the largest value and not a mean, so
 * the three need not add up: efforts of 4.0 = 3.0 + 1.0 and 5.0 = 3.5 + 1.5 give 5.0, 3.25 and
 * 1.25.
 */
#include "QVXSVCEffortsCollection.h"

#include "QVXAssert.h"
#include "QVXStageMean.h"

#include <cfloat>

namespace
{
// Below any vital capacity that counts: the smallest normal float.
constexpr double NO_VITAL_CAPACITY = FLT_MIN;
} // namespace

void QVXSVCEffortsCollection::CalculateArtificialEffort(const QVXPFProtocolStage* stage, int& artificialIndex,
                                                        QVXVisit* visit)
{
    artificialIndex = -1;
    if (stage == nullptr)
    {
        QVX_REPORT("Stage not initialized.");
        return;
    }
    double bestVitalCapacity = NO_VITAL_CAPACITY;
    QVXStageMean inspiratoryCapacity;
    QVXStageMean expiratoryReserveVolume;
    const QVXSVCEffort* representative = nullptr;
    QVXSVCEffort* target = nullptr;

    // Only the efforts before the stage's best-of effort count.
    const int first = GetFirstEvaluatedEffortIndex();
    for (int index = first; first >= 0 && index < GetCount(); ++index)
    {
        QVXSVCEffort* effort = GetItemAs(index);
        if (!effort->GetProtocolStage().IsSameStage(*stage))
            continue;
        // Read before the selection test, so an unselected RpLp effort still supplies the trace.
        if (effort->GetEffortRpLp() != 0)
            representative = effort;
        if (effort->GetEffortArtificial() != 0)
        {
            target = effort;
            artificialIndex = index;
            // Efforts of the same stage behind the best-of effort are left out.
            break;
        }
        if (!effort->IsSelected(0))
            continue;
        const double vitalCapacity = effort->GetVariable(QVXSVCEffort::VCSVC);
        if (vitalCapacity != 0.0 && vitalCapacity > bestVitalCapacity)
            bestVitalCapacity = vitalCapacity;
        inspiratoryCapacity.Add(effort->GetVariable(QVXSVCEffort::ICSVC));
        expiratoryReserveVolume.Add(effort->GetVariable(QVXSVCEffort::ERVSVC));
    }
    if (target == nullptr)
        return;

    // A best value still at its starting limit means that no selected effort had a usable vital
    // capacity; 0.0 is stored then, not the limit.
    target->SetVariable(QVXSVCEffort::VCSVC, bestVitalCapacity > NO_VITAL_CAPACITY ? bestVitalCapacity : 0.0);
    target->SetVariable(QVXSVCEffort::ICSVC, inspiratoryCapacity.Mean());
    target->SetVariable(QVXSVCEffort::ERVSVC, expiratoryReserveVolume.Mean());
    if (representative != nullptr)
        target->GetSVCSourceData() = representative->GetSVCSourceData();
    else
        target->GetSVCSourceData().Clear();
    target->ComputeCrossTestVariables(visit);
    target->SetModified(true);
}
