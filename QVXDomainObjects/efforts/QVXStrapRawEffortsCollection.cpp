/*
 * Fills a protocol stage's best-of effort through SetStageMeanValues and refreshes its cross-test
 * values.
 */
#include "QVXStrapRawEffortsCollection.h"

void QVXStrapRawEffortsCollection::CalculateArtificialEffort(const QVXPFProtocolStage* stage,
                                                             int& artificialIndex, QVXVisit* visit)
{
    int rpLpIndex = -1;
    artificialIndex = SetStageMeanValues({46, 47, 51, 88, 297}, stage, rpLpIndex, 0);
    // A negative index names no effort, so GetItemAs must not receive it.
    if (artificialIndex < 0)
        return;
    QVXStrapRawEffort* target = GetItemAs(artificialIndex);
    target->ComputeCrossTestVariables(visit);
    target->SetEffortRpLp(0);
    target->SetSelected(false);
    target->SetModified(true);
}
