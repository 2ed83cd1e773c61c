/*
 * Builds the washout test's best-of effort for a protocol stage and completes the predicted row
 * with other tests' predicted values. The best-of effort gets means first, then the source data of
 * one representative effort, and last its cross-test values, which depend on the mean FRC. The
 * predicted row is filled only after the base class has done its own cross-test step.
 */
#include "QVXFRCEffortsCollection.h"

#include "QVXVisit.h"

#include <vector>

namespace
{
// Copies the variables, in order, from one predicted row to another.
void CopyPredictedValues(const QVXPFEffort* from, QVXPFEffort& to, const std::vector<int>& variableIds)
{
    if (from == nullptr)
        return;
    for (int variableId : variableIds)
        to.SetVariable(variableId, from->GetVariable(variableId));
}
} // namespace

void QVXFRCEffortsCollection::CalculateArtificialEffort(const QVXPFProtocolStage* stage, int& artificialIndex,
                                                        QVXVisit* visit)
{
    int rpLpIndex = -1;
    // TLC, RV and their ratio are not averaged; the cross-test step below derives them.
    artificialIndex =
        SetStageMeanValues({QVXFRCEffort::FRCN2, QVXFRCEffort::VDanN2, QVXFRCEffort::WashTime,
                            QVXFRCEffort::FinalN2, QVXFRCEffort::ClearIndex, QVXFRCEffort::SwitchInError},
                           stage, rpLpIndex, 0);
    if (artificialIndex < 0)
        return;
    QVXFRCEffort* target = GetItemAs(artificialIndex);
    if (rpLpIndex >= 0)
    {
        const QVXFRCEffort* representative = GetItemAs(rpLpIndex);
        target->GetFRCSourceData() = representative->GetFRCSourceData();
        target->GetSVCSourceData() = representative->GetSVCSourceData();
    }
    else
    {
        // With no representative effort, the target must not keep source data from an earlier
        // calculation.
        target->GetFRCSourceData().Clear();
        target->GetSVCSourceData().Clear();
    }
    target->ComputeCrossTestVariables(visit);
}

int QVXFRCEffortsCollection::ComputeCrossTestVariables(QVXVisit* visit)
{
    const int result = QVXTypedEffortsCollection::ComputeCrossTestVariables(visit);
    QVXPFEffort* predictedRow = GetPredEffort();
    // The base result is returned unchanged whether or not there is a predicted row to fill.
    if (visit == nullptr || predictedRow == nullptr)
        return result;
    CopyPredictedValues(visit->GetSVCEfforts().GetPredEffort(), *predictedRow,
                        {QVXFRCEffort::VCSVC, QVXFRCEffort::ICSVC, QVXFRCEffort::ERVSVC});
    CopyPredictedValues(visit->GetPlethEfforts().GetPredEffort(), *predictedRow, {QVXFRCEffort::TrappGas});
    return result;
}
