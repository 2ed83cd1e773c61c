/*
 * Keeps three things in step when efforts change: which are selected, which one of a stage carries
 * the RpLp flag, and the values of the stage's best-of (artificial) effort. Changes of selection
 * or flag end in CalculateArtificialEffort, which derived collections use to call
 * SetStageMeanValues or its minimum counterpart. Both rest on SetStageValues, which gathers a
 * stage's selected efforts and writes the summary into the first best-of effort it meets. The
 * best-of effort must therefore stand after the efforts it sums up.
 */
#include "QVXTypedEffortsCollection.h"

#include "QVXAssert.h"

#include <cfloat>

namespace
{
constexpr int NO_EFFORT = -1;
// The RpLp value that also takes the flag from the stage's other efforts.
constexpr int32_t MOVE_RPLP = 1;
} // namespace

void QVXTypedEffortsCollection::SetEffortSelected(int index, int& artificialIndex, bool select,
                                                  QVXVisit* visit, int flagIndex)
{
    QVXPFEffort* effort = GetItem(index);
    if (effort == nullptr)
        return;
    // The RpLp effort of a stage stays selected.
    if (effort->GetEffortRpLp() == MOVE_RPLP && !select)
        return;
    QVXPFEffortsCollection::SetEffortSelected(index, artificialIndex, select, visit, flagIndex);
    // Fetched again so that no pointer taken before the base call is used after it.
    effort = GetItem(index);
    effort->SetSelected(select, flagIndex);
    effort->SetModified(true);
    const QVXPFProtocolStage stage = effort->GetProtocolStage();
    // Runs last because the best-of values depend on the selection just stored.
    CalculateArtificialEffort(&stage, artificialIndex, visit);
}

// The base reports up to two changed efforts through first and second, and their kind is then set
// by whether they are best-of efforts. Both stay at -1 when the index names no effort.
void QVXTypedEffortsCollection::SetEffortType(int index, uint8_t kind, int& first, int& second,
                                              QVXVisit* visit)
{
    first = NO_EFFORT;
    second = NO_EFFORT;
    if (GetItem(index) == nullptr)
        return;
    QVXPFEffortsCollection::SetEffortType(index, kind, first, second, visit);
    for (int changedIndex : {first, second})
    {
        if (changedIndex == NO_EFFORT)
            continue;
        QVXPFEffort* changed = GetItem(changedIndex);
        changed->SetEffortTypeID(changed->GetEffortArtificial() != 0 ? QVXPFEffort::KindStage
                                                                     : QVXPFEffort::KindMeasured);
    }
    GetItem(index)->SetSelected(false, 0);
}

bool QVXTypedEffortsCollection::AssignEffortsToStages(QVXVisit* visit,
                                                      std::span<const QVXPFProtocolStage> protocolStages,
                                                      std::span<const QVXVisitLogEntry> visitLog)
{
    if (!QVXPFEffortsCollection::AssignEffortsToStages(visit, protocolStages, visitLog))
        return false;
    // Applies each RpLp flag again under the new stages, so that a stage ends with one. The first
    // flagged effort wins: if 4 and 6 now share a stage, handling 4 clears 6, which the loop then
    // passes over.
    const int first = GetFirstEvaluatedEffortIndex();
    for (int index = first; first >= 0 && index < GetCount(); ++index)
    {
        if (GetItem(index)->GetEffortRpLp() == 0)
            continue;
        int otherIndex = NO_EFFORT;
        int artificialIndex = NO_EFFORT;
        SetEffortRpLp(index, otherIndex, artificialIndex, MOVE_RPLP, visit);
    }
    return true;
}

// Efforts of other than evaluated kinds stay. A best-of effort stays only if a selected effort was
// kept since the previous best-of: selected, unselected, best-of, unselected, best-of leaves the
// first and the third.
void QVXTypedEffortsCollection::DeleteUnselectedEfforts()
{
    int selectedSinceBestOf = 0;
    bool keepBestOf = false;
    for (int index = 0; index < GetCount();)
    {
        const QVXPFEffort* effort = GetItem(index);
        bool stays = true;
        if (QVXPFEffort::IsEvaluatedKind(effort->GetEffortTypeID()))
        {
            if (effort->GetEffortArtificial() != 0)
            {
                keepBestOf = selectedSinceBestOf > 0;
                selectedSinceBestOf = 0;
                stays = keepBestOf;
            }
            else
            {
                stays = effort->IsSelected(0);
                if (stays)
                    ++selectedSinceBestOf;
            }
        }
        if (stays)
        {
            ++index;
            continue;
        }
        // The index is not advanced after a removal, because the next effort moves into this
        // place.
        SetCurrentIndex(index);
        Remove();
    }
}

// Returns 0 for an empty collection, the negative index when there is no evaluated effort, and
// otherwise the number of efforts. Going forward matters: the measured efforts are computed before
// the best-of effort that summarises them.
int QVXTypedEffortsCollection::ComputeCrossTestVariables(QVXVisit* visit)
{
    if (GetCount() == 0)
        return 0;
    const int first = GetFirstEvaluatedEffortIndex();
    if (first < 0)
        return first;
    SetModified(true);
    for (int index = 0; index < GetCount(); ++index)
    {
        QVXPFEffort* effort = GetItem(index);
        if (!QVXPFEffort::IsEvaluatedKind(effort->GetEffortTypeID()))
            continue;
        if (effort->GetEffortArtificial() != 0)
        {
            const QVXPFProtocolStage stage = effort->GetProtocolStage();
            int artificialIndex = NO_EFFORT;
            CalculateArtificialEffort(&stage, artificialIndex, visit);
        }
        else
        {
            effort->ComputeCrossTestVariables(visit);
        }
    }
    return GetCount();
}

int QVXTypedEffortsCollection::ComputeFlowsAtVolumes(bool force, QVXVisit* visit)
{
    if (GetCount() == 0)
        return 0;
    const int first = GetFirstEvaluatedEffortIndex();
    if (first < 0)
        return first;
    const int result = QVXPFEffortsCollection::ComputeFlowsAtVolumes(force, visit);
    for (int index = first; index < GetCount(); ++index)
    {
        int artificialIndex = NO_EFFORT;
        // Passes each effort its present selection again; the purpose is the last step of
        // SetEffortSelected, which recalculates the best-of effort after the flows have changed.
        SetEffortSelected(index, artificialIndex, GetItem(index)->IsSelected(0), visit, 0);
    }
    return result;
}

// A value of 1 moves the flag within the stage, 0 clears it, and another value is stored without
// touching the other efforts. otherIndex returns the last effort that lost the flag, or -1.
void QVXTypedEffortsCollection::SetEffortRpLp(int index, int& otherIndex, int& artificialIndex, int32_t value,
                                              QVXVisit* visit)
{
    otherIndex = NO_EFFORT;
    QVXPFEffort* effort = GetItem(index);
    if (effort == nullptr)
        return;
    // A best-of effort can never carry the flag.
    if (effort->GetEffortArtificial() != 0)
    {
        effort->SetEffortRpLp(0);
        return;
    }
    if (value != 0)
    {
        int selectedArtificialIndex = NO_EFFORT;
        // Selected before it is flagged, because the RpLp effort of a stage must be a selected
        // one.
        SetEffortSelected(index, selectedArtificialIndex, true, visit, 0);
    }
    const QVXPFProtocolStage stage = GetItem(index)->GetProtocolStage();
    if (value == MOVE_RPLP)
    {
        for (int candidateIndex = 0; candidateIndex < GetCount(); ++candidateIndex)
        {
            QVXPFEffort* candidate = GetItem(candidateIndex);
            if (candidateIndex == index || candidate->GetEffortRpLp() == 0 ||
                !candidate->GetProtocolStage().IsSameStage(stage))
                continue;
            candidate->SetEffortRpLp(0);
            candidate->SetModified(true);
            otherIndex = candidateIndex;
        }
    }
    effort = GetItem(index);
    effort->SetEffortRpLp(value);
    // The selection step above already ran this, but with the old flags; SetStageValues reports
    // the RpLp effort from the flags, so it has to run again.
    CalculateArtificialEffort(&stage, artificialIndex, visit);
    GetItem(index)->SetModified(true);
}

int QVXTypedEffortsCollection::SetStageMeanValues(const std::vector<int>& variableIds,
                                                  const QVXPFProtocolStage* stage, int& rpLpIndex,
                                                  int flagIndex)
{
    return SetStageValues(StageSummary::Mean, variableIds, stage, rpLpIndex, flagIndex);
}

int QVXTypedEffortsCollection::SetStageMinValues(const std::vector<int>& variableIds,
                                                 const QVXPFProtocolStage* stage, int& rpLpIndex,
                                                 int flagIndex)
{
    return SetStageValues(StageSummary::Minimum, variableIds, stage, rpLpIndex, flagIndex);
}

// Makes one pass that collects values until the stage's best-of effort turns up, then writes them
// there and returns its index. Selected values 3.0, 0.0 and 3.4 give a mean of 6.4 / 2 = 3.2 and a
// minimum of 3.0. Without a best-of effort nothing is written and -1 is returned.
int QVXTypedEffortsCollection::SetStageValues(StageSummary summary, const std::vector<int>& variableIds,
                                              const QVXPFProtocolStage* stage, int& rpLpIndex, int flagIndex)
{
    rpLpIndex = NO_EFFORT;
    if (variableIds.empty())
        return NO_EFFORT;
    if (stage == nullptr)
    {
        QVX_REPORT("Stage not initialized.");
        return NO_EFFORT;
    }
    // 0.0 means "not measured" and never enters a best-of value.
    std::vector<double> sums(variableIds.size(), 0.0);
    std::vector<int> counts(variableIds.size(), 0);
    std::vector<double> minimums(variableIds.size(), DBL_MAX);
    const int first = GetFirstEvaluatedEffortIndex();
    // The test of first keeps the loop from starting at a negative index when there is no
    // evaluated effort.
    for (int index = first; first >= 0 && index < GetCount(); ++index)
    {
        QVXPFEffort* effort = GetItem(index);
        if (!effort->GetProtocolStage().IsSameStage(*stage))
            continue;
        // Stands before the selection test, so the flagged effort is reported whatever its
        // selection under flagIndex.
        if (effort->GetEffortRpLp() != 0)
            rpLpIndex = index;
        if (effort->GetEffortArtificial() != 0)
        {
            for (size_t id = 0; id < variableIds.size(); ++id)
            {
                double value = 0.0;
                if (summary == StageSummary::Mean && counts[id] != 0 && sums[id] != 0.0)
                    value = sums[id] / counts[id];
                else if (summary == StageSummary::Minimum && minimums[id] < DBL_MAX)
                    value = minimums[id];
                // A variable for which no value was gathered is set to 0.0, which replaces a
                // figure left from an earlier selection.
                effort->SetVariable(variableIds[id], value);
            }
            effort->SetModified(true);
            return index;
        }
        if (!effort->IsSelected(flagIndex))
            continue;
        for (size_t id = 0; id < variableIds.size(); ++id)
        {
            const double value = effort->GetVariable(variableIds[id]);
            if (value == 0.0)
                continue;
            sums[id] += value;
            ++counts[id];
            if (value < minimums[id])
                minimums[id] = value;
        }
    }
    return NO_EFFORT;
}
