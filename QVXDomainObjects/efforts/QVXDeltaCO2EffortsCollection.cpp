/*
 * Fills the best-of effort of a stage: SetStageMeanValues stores the means and yields the indices
 * of the best-of and RpLp efforts, then the trace is copied. Without an RpLp effort the trace is
 * cleared, so none from an earlier run remains.
 */
#include "QVXDeltaCO2EffortsCollection.h"

void QVXDeltaCO2EffortsCollection::CalculateArtificialEffort(const QVXPFProtocolStage* stage,
                                                             int& artificialIndex, QVXVisit*)
{
    int rpLpIndex = -1;
    artificialIndex = SetStageMeanValues(
        {QVXDeltaCO2Effort::Vt, QVXDeltaCO2Effort::FRC, QVXDeltaCO2Effort::RR, QVXDeltaCO2Effort::Ti,
         QVXDeltaCO2Effort::Te, QVXDeltaCO2Effort::DPhase3, QVXDeltaCO2Effort::Ttot, QVXDeltaCO2Effort::Vd},
        stage, rpLpIndex, 0);
    if (artificialIndex >= 0)
    {
        QVXDeltaCO2Effort* target = GetItemAs(artificialIndex);
        if (rpLpIndex >= 0)
            target->GetSourceData() = GetItemAs(rpLpIndex)->GetSourceData();
        else
            target->GetSourceData().Clear();
    }
    SetModified(true);
}
