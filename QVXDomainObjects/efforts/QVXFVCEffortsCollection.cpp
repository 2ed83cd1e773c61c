/*
 * Builds and judges the results of a protocol stage from its single efforts. A change of selection
 * or of the RpLp flag goes through SetEffortSelected, which ends in CalculateArtificialEffort:
 * that scans the stage up to its best-of effort, picks a base effort among the selected ones and
 * overwrites the copy with the largest values. This relies on the best-of effort standing after
 * the efforts it sums up. EvaluateReproducibility and GradeStage only read the efforts, each with
 * its own filter, so the same stage can be repeatable and still get a poor grade.
 */
#include "QVXFVCEffortsCollection.h"

#include "QVXAssert.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr int NO_EFFORT = -1;

// Repeatability: the largest two values of FVC and of FEV1 may differ by
// this much, in litres; less for small lungs.
constexpr double REPEATABILITY_TOLERANCE = 0.15;
// With FVCs of 0.90 and 0.78 L the difference of 0.12 fails this limit, though it would pass the
// normal one.
constexpr double SMALL_LUNG_REPEATABILITY_TOLERANCE = 0.1;
// The comparison is strict, so a largest FVC of exactly 1.0 L still gets the smaller tolerance.
constexpr double SMALL_LUNG_FVC = 1.0;
constexpr size_t MINIMUM_REPEATABILITY_CANDIDATES = 3;
// Differences of values given to two or three decimals are not exact in
// binary; a difference equal to the tolerance still meets it.
constexpr double VOLUME_COMPARISON_SLACK = 1e-9;

// The code a best-of effort carries when its stage was repeatable by the
// selection.
const std::string REPEATABLE_BY_SELECTION_CODE = "z";
constexpr int MINIMUM_STAGE_EFFORTS_FOR_CODE = 3;
constexpr int MINIMUM_SELECTED_EFFORTS_FOR_CODE = 2;

// Turns the peak flow in litres per second into PEF: 8.5 L/s becomes 510 L/min.
constexpr double SECONDS_PER_MINUTE = 60.0;
constexpr double PERCENT = 100.0;

// The quality grades: how far apart the two largest FEV1 (for "a" also
// FEV6) of a stage may lie, in litres.
constexpr double GRADE_A_TOLERANCE = 0.1;
constexpr double GRADE_B_TOLERANCE = 0.15;
constexpr double GRADE_C_TOLERANCE = 0.2;
// Below every volume an effort holds.
constexpr double NO_VOLUME = -9999.0;

// Wraps the output parameter so that callers can test the codes for emptiness inside a condition.
std::string RepeatabilityCodes(const QVXFVCEffort& effort)
{
    std::string codes;
    effort.GetATSRepeatabilityCodes(codes);
    return codes;
}

// The evaluated kinds alone would leave out the predicted row, which takes part in the cross-test
// steps as well.
bool IsCrossTestKind(uint8_t kind)
{
    return kind == QVXPFEffort::KindPredicted || QVXPFEffort::IsEvaluatedKind(kind);
}

// The two largest values, the largest first; 0.0 for a value that is missing.
struct LargestTwo
{
    double largest = 0.0;
    double second = 0.0;
};

// The values come in by copy, so sorting leaves the caller's order alone. Duplicates are kept:
// 4.1, 3.9, 4.1 gives 4.1 twice.
LargestTwo LargestTwoOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end(), std::greater<>());
    LargestTwo result;
    if (!values.empty())
        result.largest = values[0];
    if (values.size() > 1)
        result.second = values[1];
    return result;
}

// Both values must be above 0, or two missing ones would differ by 0 and pass. The slack matters
// at the limit: 4.15 - 4.00 comes out slightly above 0.15 in binary and would otherwise fail.
bool AreRepeatable(const LargestTwo& values, double tolerance)
{
    return values.largest > 0.0 && values.second > 0.0 &&
           values.largest - values.second <= tolerance + VOLUME_COMPARISON_SLACK;
}
} // namespace

void QVXFVCEffortsCollection::SetEffortSelected(int index, int& artificialIndex, bool select, QVXVisit* visit,
                                                int flagIndex)
{
    if (GetItemAs(index) == nullptr)
        return;
    // The base runs first and the flag is set after it, so the requested state holds whatever the
    // base decides. The best-of effort comes last because it reads the selected flags.
    QVXPFEffortsCollection::SetEffortSelected(index, artificialIndex, select, visit, flagIndex);
    QVXFVCEffort* effort = GetItemAs(index);
    effort->SetSelected(select, 0);
    effort->SetModified(true);
    const QVXPFProtocolStage stage = effort->GetProtocolStage();
    CalculateArtificialEffort(&stage, artificialIndex, visit);
}

bool QVXFVCEffortsCollection::AssignEffortsToStages(QVXVisit* visit,
                                                    std::span<const QVXPFProtocolStage> protocolStages,
                                                    std::span<const QVXVisitLogEntry> visitLog)
{
    // A negative index means that there is no evaluated effort; the loop condition then keeps the
    // body from running at all.
    const int first = GetFirstEvaluatedEffortIndex();
    for (int index = first; first >= 0 && index < GetCount(); ++index)
    {
        // This has to happen before the base call, since afterwards it would wipe the designations
        // just assigned. Best-of efforts keep their kind.
        QVXFVCEffort* effort = GetItemAs(index);
        if (effort->GetEffortArtificial() == 0 && effort->GetEffortTypeID() != QVXPFEffort::KindMeasured)
            effort->SetEffortTypeID(QVXPFEffort::KindMeasured);
    }
    return QVXTypedEffortsCollection::AssignEffortsToStages(visit, protocolStages, visitLog);
}

void QVXFVCEffortsCollection::DeleteUnselectedEfforts()
{
    // Counts the efforts kept in the current run. For selected, unselected, best-of, unselected,
    // best-of, the first run keeps its selected effort and its best-of effort, while the second
    // run loses both of its entries.
    int keptSinceBestOf = 0;
    for (int index = 0; index < GetCount();)
    {
        const QVXFVCEffort* effort = GetItemAs(index);
        // Rows of kinds that are not evaluated are never removed here.
        bool stays = true;
        if (QVXPFEffort::IsEvaluatedKind(effort->GetEffortTypeID()))
        {
            if (effort->GetEffortArtificial() != 0)
            {
                stays = keptSinceBestOf != 0;
                // The next run starts from zero, so its best-of effort cannot stay because of
                // efforts kept in this one.
                keptSinceBestOf = 0;
            }
            else
            {
                stays = effort->IsSelected(0) || effort->GetEffortRpLp() != 0;
                if (stays)
                    ++keptSinceBestOf;
            }
        }
        if (stays)
        {
            ++index;
            continue;
        }
        // Remove takes out the current item, so the current index is set first. The index is not
        // advanced, because the next item moves into the freed place.
        SetCurrentIndex(index);
        Remove();
    }
}

int QVXFVCEffortsCollection::ComputeCrossTestVariables(QVXVisit* visit)
{
    return ForEachEffortOfKind(IsCrossTestKind,
                               [&](QVXPFEffort& effort) { effort.ComputeCrossTestVariables(visit); });
}

int QVXFVCEffortsCollection::LookupCrossTestVariables(QVXVisit* visit)
{
    return ForEachEffortOfKind(IsCrossTestKind,
                               [&](QVXPFEffort& effort) { effort.LookupCrossTestVariables(visit); });
}

void QVXFVCEffortsCollection::SetEffortRpLp(int index, int& otherIndex, int& artificialIndex, int32_t value,
                                            QVXVisit* visit)
{
    otherIndex = NO_EFFORT;
    const QVXFVCEffort* effort = GetItemAs(index);
    if (effort == nullptr)
        return;
    // Read before the base assignment, which may change the selection. SetEffortSelected then
    // restores it and rebuilds the best-of effort, which by then sees the new RpLp flag.
    const bool wasSelected = effort->IsSelected(0);
    QVXTypedEffortsCollection::SetEffortRpLp(index, otherIndex, artificialIndex, value, visit);
    SetEffortSelected(index, artificialIndex, wasSelected, visit, 0);
}

int QVXFVCEffortsCollection::EvaluateReproducibility(const QVXPFProtocolStage* stage) const
{
    if (stage == nullptr)
    {
        QVX_REPORT("Stage not initialized.");
        return RepeatabilityNotMet;
    }
    std::vector<double> FVCs;
    std::vector<double> FEV1s;
    const int first = GetFirstEvaluatedEffortIndex();
    // The scan goes on past best-of efforts to the end of the collection, so efforts of the stage
    // count wherever they stand.
    for (int index = first; first >= 0 && index < GetCount(); ++index)
    {
        const QVXFVCEffort* effort = GetItemAs(index);
        if (!effort->GetProtocolStage().IsSameStage(*stage) || effort->GetEffortArtificial() != 0 ||
            !RepeatabilityCodes(*effort).empty())
            continue;
        FVCs.push_back(effort->GetVariable(QVXFVCEffort::FVC));
        FEV1s.push_back(effort->GetVariable(QVXFVCEffort::FEV1));
    }
    if (FVCs.size() < MINIMUM_REPEATABILITY_CANDIDATES)
        return RepeatabilityNotMet;

    // Equal largest values are the best pair there is: they differ by 0.
    const LargestTwo FVC = LargestTwoOf(FVCs);
    // FVC and FEV1 are ranked separately, so the two pairs may come from different efforts. FVCs
    // of 4.10, 4.00 and 3.60 with FEV1s of 3.20, 3.00 and 2.70 fail, because the FEV1 pair differs
    // by 0.20.
    const LargestTwo FEV1 = LargestTwoOf(FEV1s);
    const double tolerance =
        FVC.largest > SMALL_LUNG_FVC ? REPEATABILITY_TOLERANCE : SMALL_LUNG_REPEATABILITY_TOLERANCE;
    return AreRepeatable(FVC, tolerance) && AreRepeatable(FEV1, tolerance) ? RepeatabilityMet
                                                                           : RepeatabilityNotMet;
}

void QVXFVCEffortsCollection::CalculateArtificialEffort(const QVXPFProtocolStage* stage, int& artificialIndex,
                                                        QVXVisit* visit)
{
    artificialIndex = NO_EFFORT;
    if (stage == nullptr)
    {
        QVX_REPORT("Stage not initialized.");
        return;
    }
    // The maxima start below zero so that a selected effort whose values are all 0.0 can still
    // become the best one.
    double largestFVC = -1.0;
    double largestFEV1 = -1.0;
    double largestFEFMax = -1.0;
    double largestSum = -1.0;
    int bestIndex = NO_EFFORT;
    int rpLpIndex = NO_EFFORT;
    bool anySelected = false;
    bool noSelectedHasCodes = true;
    int stageEfforts = 0;
    int selectedWithoutCodes = 0;

    const int first = GetFirstEvaluatedEffortIndex();
    for (int index = first; first >= 0 && index < GetCount(); ++index)
    {
        const QVXFVCEffort* effort = GetItemAs(index);
        if (!effort->GetProtocolStage().IsSameStage(*stage))
            continue;
        ++stageEfforts;
        // The RpLp effort counts even when it is not selected; if several carry the flag, the last
        // one is used.
        if (effort->GetEffortRpLp() != 0)
            rpLpIndex = index;
        if (effort->GetEffortArtificial() != 0)
        {
            artificialIndex = index;
            // The best-of effort closes the run; efforts of the same stage behind it have no
            // influence on it.
            break;
        }
        const bool selected = effort->IsSelected(0);
        const bool hasCodes = !RepeatabilityCodes(*effort).empty();
        if (selected && hasCodes)
            noSelectedHasCodes = false;
        if (selected && !hasCodes)
            ++selectedWithoutCodes;
        if (!selected)
            continue;
        anySelected = true;
        const double FVC = effort->GetVariable(QVXFVCEffort::FVC);
        const double FEV1 = effort->GetVariable(QVXFVCEffort::FEV1);
        // A NaN value leaves the maximum as it was, because std::max keeps its first argument when
        // the comparison is false.
        largestFVC = std::max(largestFVC, FVC);
        largestFEV1 = std::max(largestFEV1, FEV1);
        largestFEFMax = std::max(largestFEFMax, effort->GetVariable(QVXFVCEffort::FEFMax));
        // The first of equal sums stays the best.
        if (FVC + FEV1 > largestSum)
        {
            // The sum only chooses the base effort. With 4.0 + 3.2 against 4.2 + 2.9 the first is
            // copied (7.2 over 7.1), yet the best-of effort ends with FVC 4.2, FEV1 3.2 and a
            // ratio of about 76.2 percent.
            largestSum = FVC + FEV1;
            bestIndex = index;
        }
    }
    if (artificialIndex == NO_EFFORT)
        return;

    QVXFVCEffort* bestOf = GetItemAs(artificialIndex);
    // Selected efforts whose values are all missing (NaN read back, or
    // negative) give no best effort: the stage has nothing to show.
    if (!anySelected || bestIndex == NO_EFFORT)
    {
        bestOf->Copy(QVXFVCEffort());
        bestOf->SetModified(true);
        return;
    }

    // The copy has to come before the single values, which it would otherwise overwrite.
    bestOf->Copy(*GetItemAs(bestIndex));
    bestOf->SetVariable(QVXFVCEffort::FVC, largestFVC);
    bestOf->SetVariable(QVXFVCEffort::FEV1, largestFEV1);
    bestOf->SetVariable(QVXFVCEffort::FEFMax, largestFEFMax);
    bestOf->SetVariable(QVXFVCEffort::PEF, largestFEFMax * SECONDS_PER_MINUTE);
    // The largest values may come from different efforts; a missing FVC
    // leaves the ratio not measured.
    bestOf->SetVariable(QVXFVCEffort::FEV1FVC, largestFVC != 0.0 ? largestFEV1 / largestFVC * PERCENT : 0.0);
    if (rpLpIndex != NO_EFFORT)
    {
        // Trace and inspiratory values are taken over together so that they still belong to one
        // manoeuvre.
        const QVXFVCEffort& rpLp = *GetItemAs(rpLpIndex);
        bestOf->SetFVLInspiratorySourceData(rpLp.GetFVLInspiratorySourceData());
        for (int inspiratoryId :
             {QVXFVCEffort::FIF25, QVXFVCEffort::FIF2575, QVXFVCEffort::FIF50, QVXFVCEffort::FIF75,
              QVXFVCEffort::FIFMax, QVXFVCEffort::FIV1, QVXFVCEffort::FIV1FIVC, QVXFVCEffort::FIVC})
            bestOf->SetVariable(inspiratoryId, rpLp.GetVariable(inspiratoryId));
        // The ratio now mixes two efforts and is formed anew: FEF50 of 4.0 from the best effort
        // over FIF50 of 5.0 from the RpLp effort gives 80 percent.
        const double FIF50 = rpLp.GetVariable(QVXFVCEffort::FIF50);
        bestOf->SetVariable(QVXFVCEffort::FEF50FIF50,
                            FIF50 != 0.0 ? bestOf->GetVariable(QVXFVCEffort::FEF50) / FIF50 * PERCENT : 0.0);
    }
    const bool repeatableBySelection = noSelectedHasCodes && stageEfforts >= MINIMUM_STAGE_EFFORTS_FOR_CODE &&
                                       selectedWithoutCodes >= MINIMUM_SELECTED_EFFORTS_FOR_CODE;
    // Replaces the codes that came with the copied effort, also when the result is empty. One
    // selected effort with codes is enough to withhold the code.
    bestOf->SetFVLATSCodes(repeatableBySelection ? REPEATABLE_BY_SELECTION_CODE : std::string());
    // Runs after all replacements, so that what it derives rests on the final values of the
    // best-of effort.
    bestOf->ComputeCrossTestVariables(visit);
    bestOf->SetModified(true);
}

std::string QVXFVCEffortsCollection::GradeStage(const QVXPFProtocolStage& stage, bool newCodeSet) const
{
    int count = 0;
    double fev1[2] = {NO_VOLUME, NO_VOLUME};
    double fev6[2] = {NO_VOLUME, NO_VOLUME};
    // Keeps the two largest values in one pass: 3.10, 3.25, 3.20 ends as 3.25 and 3.20. A value
    // equal to the largest goes to the second place, which makes the difference 0.
    const auto track = [](double(&largest)[2], double value)
    {
        if (value > largest[0])
        {
            largest[1] = largest[0];
            largest[0] = value;
        }
        else if (value > largest[1])
            largest[1] = value;
    };
    for (const QVXFVCEffort& effort : GetItems())
    {
        if (!effort.GetProtocolStage().IsSameStage(stage) ||
            effort.GetEffortTypeID() != QVXPFEffort::KindMeasured ||
            !effort.GetATSAcceptabilityCodes(newCodeSet).empty() || !effort.IsSelected(0))
            continue;
        ++count;
        track(fev1, effort.GetVariable(QVXFVCEffort::FEV1));
        track(fev6, effort.GetVariable(QVXFVCEffort::FEV6));
    }
    if (count == 0)
        return "f";
    if (count == 1)
        return "d";
    const double fev1Difference = std::fabs(fev1[0] - fev1[1]);
    const double fev6Difference = std::fabs(fev6[0] - fev6[1]);
    // FEV6 can only cost the "a". With FEV1 0.05 L apart and FEV6 0.30 L apart the grade is "b",
    // because the later steps look at FEV1 alone.
    if (fev1Difference <= GRADE_A_TOLERANCE + VOLUME_COMPARISON_SLACK &&
        fev6Difference <= GRADE_A_TOLERANCE + VOLUME_COMPARISON_SLACK)
        return "a";
    if (fev1Difference <= GRADE_B_TOLERANCE + VOLUME_COMPARISON_SLACK)
        return "b";
    if (fev1Difference <= GRADE_C_TOLERANCE + VOLUME_COMPARISON_SLACK)
        return "c";
    return "d";
}

bool QVXFVCEffortsCollection::HasMeasuredEfforts(const QVXPFProtocolStage& stage) const
{
    // Neither selection nor codes matter here, so a stage that GradeStage answers with "f" can
    // still hold measured efforts.
    for (const QVXFVCEffort& effort : GetItems())
        if (effort.GetProtocolStage().IsSameStage(stage) &&
            effort.GetEffortTypeID() == QVXPFEffort::KindMeasured)
            return true;
    return false;
}

void QVXFVCEffortsCollection::GetBestVariable(const QVXPFProtocolStage* stage, int variableId,
                                              double& value) const
{
    // Set before the stage is checked, so the caller gets 0.0 for a null stage too. Negative and
    // NaN values never replace it.
    value = 0.0;
    if (stage == nullptr)
    {
        QVX_REPORT("Stage not initialized.");
        return;
    }
    for (const QVXFVCEffort& effort : GetItems())
        if (effort.GetProtocolStage().IsSameStage(*stage))
            value = std::max(value, effort.GetVariable(variableId));
}
