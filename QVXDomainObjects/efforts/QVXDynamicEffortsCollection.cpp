/*
 * Fills the best-of effort of a stage with means, a trace and a compliance ratio.
 * SetStageMeanValues must run first: it finds both efforts and stores the mean compliance from
 * which ComputeCrossTestVariables then takes the ratio, replacing the averaged one. A stage
 * without a best-of effort is left alone.
 */
#include "QVXDynamicEffortsCollection.h"

void QVXDynamicEffortsCollection::CalculateArtificialEffort(const QVXPFProtocolStage* stage,
                                                            int& artificialIndex, QVXVisit* visit)
{
    int rpLpIndex = -1;
    artificialIndex = SetStageMeanValues(
        {QVXDynamicEffort::RRDyn, QVXDynamicEffort::TVDyn, QVXDynamicEffort::Cdyn, QVXDynamicEffort::CdynCst,
         QVXDynamicEffort::RpIDyn, QVXDynamicEffort::RpEDyn, QVXDynamicEffort::RpDyn},
        stage, rpLpIndex, 0);
    if (artificialIndex < 0)
        return;
    QVXDynamicEffort* target = GetItemAs(artificialIndex);
    const QVXDynamicEffort* representative = rpLpIndex >= 0 ? GetItemAs(rpLpIndex) : nullptr;
    if (representative != nullptr)
        target->GetDynamicSourceData() = representative->GetDynamicSourceData();
    else
        target->GetDynamicSourceData().Clear();
    // Without a visit there is no static effort to relate the compliance
    // to; the ratio keeps its stage mean.
    if (visit != nullptr)
        target->ComputeCrossTestVariables(visit);
    target->SetModified(true);
}
