/*
 * Fills a stage's best-of P100 row: the stage means come first, then a trace taken over from the
 * stage's representative effort, then the cross-test step.
 */
#include "QVXP100EffortsCollection.h"

void QVXP100EffortsCollection::CalculateArtificialEffort(const QVXPFProtocolStage* stage,
                                                         int& artificialIndex, QVXVisit* visit)
{
    int rpLpIndex = -1;
    artificialIndex = SetStageMeanValues(
        {QVXP100Effort::RR, QVXP100Effort::Vt, QVXP100Effort::VE, QVXP100Effort::Pocc}, stage, rpLpIndex, 0);
    if (artificialIndex < 0)
        return;
    QVXP100Effort* target = GetItemAs(artificialIndex);
    const QVXP100Effort* representative = rpLpIndex >= 0 ? GetItemAs(rpLpIndex) : nullptr;
    // Without a representative the trace is emptied, so a row filled again cannot keep the trace
    // of an earlier one.
    if (representative != nullptr)
        target->GetP100SourceData() = representative->GetP100SourceData();
    else
        target->GetP100SourceData().Clear();
    target->ComputeCrossTestVariables(visit);
    target->SetModified(true);
}
