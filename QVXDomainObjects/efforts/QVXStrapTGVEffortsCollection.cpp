/*
 * Fills a stage's best-of strap effort through the mean step of the base collection and carries
 * three variables over from the SVC predicted row.
 */
#include "QVXStrapTGVEffortsCollection.h"

#include "QVXVisit.h"

void QVXStrapTGVEffortsCollection::CalculateArtificialEffort(const QVXPFProtocolStage* stage,
                                                             int& artificialIndex, QVXVisit* visit)
{
    int rpLpIndex = -1;
    artificialIndex = SetStageMeanValues({89, 100, 101, 296}, stage, rpLpIndex, 0);
    // The mean step also locates the best-of effort; a negative index means the stage has none,
    // and nothing is changed.
    if (artificialIndex < 0)
        return;
    QVXStrapTGVEffort* target = GetItemAs(artificialIndex);
    target->ComputeCrossTestVariables(visit);
    target->SetEffortRpLp(0);
    target->SetSelected(false);
    target->SetModified(true);
}

int QVXStrapTGVEffortsCollection::LookupCrossTestVariables(QVXVisit* visit)
{
    const int result = QVXTypedEffortsCollection::LookupCrossTestVariables(visit);
    if (visit == nullptr)
        return result;
    const QVXPFEffort* svcRow = visit->GetSVCEfforts().GetPredEffort();
    QVXPFEffort* row = GetPredEffort();
    // The base result is returned whether or not the copy takes place.
    if (svcRow == nullptr || row == nullptr)
        return result;
    for (int variableId : {52, 53, 54})
        row->SetVariable(variableId, svcRow->GetVariable(variableId));
    return result;
}
