/*
 * Keeps the best-of effort of a protocol stage in step with the measured efforts before it, and
 * fills the predicted row from the SVC test. A changed selection flag goes through
 * SetEffortFlagSelected, which then runs CalculateArtificialEffort for that effort's stage. The
 * calculation makes one pass, gathering means and the RpLp effort until it meets the best-of
 * effort, and only then writes to it. Resistance and volume results are averaged apart because an
 * effort carries separate RAW and TGV flags.
 */
#include "QVXPlethEffortsCollection.h"

#include "QVXAssert.h"
#include "QVXStageMean.h"
#include "QVXVisit.h"

#include <array>

namespace
{
// The averaged variables, in the order they are set.
constexpr std::array<int, 7> RAW_GROUP = {
    QVXPlethEffort::Gaw,  QVXPlethEffort::Raw,  QVXPlethEffort::RawExpiratory, QVXPlethEffort::RawInspiratory,
    QVXPlethEffort::sGaw, QVXPlethEffort::sRaw, QVXPlethEffort::VPant};
constexpr std::array<int, 4> TGV_GROUP = {QVXPlethEffort::TGVPleth, QVXPlethEffort::RVPleth,
                                          QVXPlethEffort::TLCPleth, QVXPlethEffort::TrappGas};
constexpr int EITHER_GROUP = QVXPlethEffort::VPantFreq;
} // namespace

void QVXPlethEffortsCollection::CalculateArtificialEffort(const QVXPFProtocolStage* stage,
                                                          int& artificialIndex, QVXVisit* visit)
{
    artificialIndex = -1;
    if (stage == nullptr)
    {
        QVX_REPORT("Stage not initialized.");
        return;
    }
    // Position id in each array belongs to position id in the matching group, so the arrays take
    // their size from it.
    std::array<QVXStageMean, RAW_GROUP.size()> rawMeans;
    std::array<QVXStageMean, TGV_GROUP.size()> tgvMeans;
    QVXStageMean frequencyMean;
    const QVXPlethEffort* representative = nullptr;
    QVXPlethEffort* target = nullptr;

    // Only the efforts before the stage's best-of effort count.
    const int first = GetFirstEvaluatedEffortIndex();
    for (int index = first; first >= 0 && index < GetCount(); ++index)
    {
        QVXPlethEffort* effort = GetItemAs(index);
        if (!effort->GetProtocolStage().IsSameStage(*stage))
            continue;
        // The RpLp effort supplies lines and traces even when neither flag selects it; if several
        // carry the mark, the last one met is used.
        if (effort->GetEffortRpLp() != 0)
            representative = effort;
        if (effort->GetEffortArtificial() != 0)
        {
            target = effort;
            artificialIndex = index;
            break;
        }
        const bool rawSelected = effort->IsSelected(QVXPlethEffort::RAWFlag);
        const bool tgvSelected = effort->IsSelected(QVXPlethEffort::TGVFlag);
        double value = 0.0;
        for (size_t id = 0; rawSelected && id < RAW_GROUP.size(); ++id)
        {
            effort->GetVariable(RAW_GROUP[id], value);
            rawMeans[id].Add(value);
        }
        for (size_t id = 0; tgvSelected && id < TGV_GROUP.size(); ++id)
        {
            effort->GetVariable(TGV_GROUP[id], value);
            tgvMeans[id].Add(value);
        }
        // An effort with both flags counts once here. With one effort RAW-selected and another
        // TGV-selected, the frequency is the mean of the two, while sRaw comes from the first
        // alone.
        if (rawSelected || tgvSelected)
        {
            effort->GetVariable(EITHER_GROUP, value);
            frequencyMean.Add(value);
        }
    }
    // No effort has been changed so far, and artificialIndex is still -1, which tells the caller
    // that no best-of effort was found.
    if (target == nullptr)
        return;

    for (size_t id = 0; id < RAW_GROUP.size(); ++id)
        target->SetVariable(RAW_GROUP[id], rawMeans[id].Mean());
    for (size_t id = 0; id < TGV_GROUP.size(); ++id)
        target->SetVariable(TGV_GROUP[id], tgvMeans[id].Mean());
    target->SetVariable(EITHER_GROUP, frequencyMean.Mean());
    if (representative != nullptr)
        target->CopyFitsAndSourceData(*representative);
    else
        target->ClearFitsAndSourceData();
    // RV, TLC and trapped gas follow the averaged thoracic gas volume.
    target->ComputeCrossTestVariables(visit);
    target->SetEffortRpLp(0);
    target->SetSelected(false, QVXPlethEffort::RAWFlag);
    target->SetSelected(false, QVXPlethEffort::TGVFlag);
    target->SetModified(true);
}

int QVXPlethEffortsCollection::ComputeCrossTestVariables(QVXVisit* visit)
{
    const int result = QVXTypedEffortsCollection::ComputeCrossTestVariables(visit);
    QVXPFEffort* predictedRow = GetPredEffort();
    if (visit == nullptr || predictedRow == nullptr)
        return result;
    const QVXPFEffort* SVCPredictedRow = visit->GetSVCEfforts().GetPredEffort();
    if (SVCPredictedRow == nullptr)
        return result;
    // The same id reads the SVC row and writes the pleth row, so the numbers must mean the same in
    // both.
    for (int variableId : {QVXPlethEffort::VCSVC, QVXPlethEffort::ICSVC, QVXPlethEffort::ERVSVC})
        predictedRow->SetVariable(variableId, SVCPredictedRow->GetVariable(variableId));
    return result;
}

void QVXPlethEffortsCollection::SetEffortFlagSelected(int effortIndex, int& artificialIndex, bool value,
                                                      QVXVisit* visit, int flagIndex)
{
    QVXPlethEffort* effort = GetItemAs(effortIndex);
    // artificialIndex keeps the caller's value when there is no such effort.
    if (effort == nullptr)
        return;
    effort->SetSelected(value, flagIndex);
    effort->SetModified(true);
    const QVXPFProtocolStage stage = effort->GetProtocolStage();
    CalculateArtificialEffort(&stage, artificialIndex, visit);
}
