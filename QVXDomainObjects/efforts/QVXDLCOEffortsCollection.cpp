/*
 * Fills the best-of effort of one protocol stage from the efforts that precede it. One pass over
 * the collection gathers the means, the inputs of the first selected effort and the RpLp effort,
 * and stops at the best-of effort. Writing starts only after that pass, so a stage without a
 * best-of effort changes nothing. The averaged results are stored first because RV/TLC is derived
 * from them.
 */
#include "QVXDLCOEffortsCollection.h"

#include "QVXAssert.h"
#include "QVXStageMean.h"

#include <array>
#include <cstddef>

namespace
{
// Averaged over the selected efforts, zeros left out.
constexpr std::array<int, 13> AVERAGED = {
    QVXDLCOEffort::DLCOcor, QVXDLCOEffort::DLCOunc, QVXDLCOEffort::DLVA,  QVXDLCOEffort::Dm,
    QVXDLCOEffort::ERVSB,   QVXDLCOEffort::FRCSB,   QVXDLCOEffort::Kco,   QVXDLCOEffort::RVSB,
    QVXDLCOEffort::SVCSB,   QVXDLCOEffort::TAU,     QVXDLCOEffort::TLCSB, QVXDLCOEffort::VA,
    QVXDLCOEffort::IVC};
// Inputs of one manoeuvre; carried over only from a single selected effort.
constexpr std::array<int, 7> SINGLE_EFFORT_INPUTS = {
    QVXDLCOEffort::FiNe,          QVXDLCOEffort::FeNe, QVXDLCOEffort::FiCO,
    QVXDLCOEffort::FeCO,          QVXDLCOEffort::BHT,  QVXDLCOEffort::StartCollectVol,
    QVXDLCOEffort::StopCollectVol};
constexpr int32_t NO_COLLECTION_PROTOCOL = -1;
} // namespace

void QVXDLCOEffortsCollection::CalculateArtificialEffort(const QVXPFProtocolStage* stage,
                                                         int& artificialIndex, QVXVisit* visit)
{
    // Stays -1 for a null stage or when no best-of effort is found, which tells the caller that
    // nothing was written.
    artificialIndex = -1;
    if (stage == nullptr)
    {
        QVX_REPORT("Stage not initialized.");
        return;
    }
    std::array<QVXStageMean, AVERAGED.size()> means{};
    std::array<double, SINGLE_EFFORT_INPUTS.size()> inputs{};
    int32_t collectionProtocol = NO_COLLECTION_PROTOCOL;
    int selected = 0;
    const QVXDLCOEffort* representative = nullptr;
    QVXDLCOEffort* target = nullptr;

    const int first = GetFirstEvaluatedEffortIndex();
    for (int index = first; first >= 0 && index < GetCount(); ++index)
    {
        QVXDLCOEffort* effort = GetItemAs(index);
        if (!effort->GetProtocolStage().IsSameStage(*stage))
            continue;
        // Checked before the selection, so an RpLp effort supplies the traces even when it is not
        // selected; the last one flagged wins.
        if (effort->GetEffortRpLp() != 0)
            representative = effort;
        if (effort->GetEffortArtificial() != 0)
        {
            target = effort;
            artificialIndex = index;
            break;
        }
        if (!effort->IsSelected(0))
            continue;
        // The inputs are kept from the first selected effort, but a second one makes them void
        // further down.
        if (++selected == 1)
        {
            for (size_t i = 0; i < inputs.size(); ++i)
                inputs[i] = effort->GetVariable(SINGLE_EFFORT_INPUTS[i]);
            collectionProtocol = effort->GetCollectionProtocol();
        }
        for (size_t i = 0; i < means.size(); ++i)
            means[i].Add(effort->GetVariable(AVERAGED[i]));
    }
    if (target == nullptr)
        return;

    for (size_t i = 0; i < means.size(); ++i)
        target->SetVariable(AVERAGED[i], means[i].Mean());
    const bool single = selected == 1;
    for (size_t i = 0; i < inputs.size(); ++i)
        target->SetVariable(SINGLE_EFFORT_INPUTS[i], single ? inputs[i] : 0.0);
    target->SetCollectionProtocol(single ? collectionProtocol : NO_COLLECTION_PROTOCOL);
    // The ratio of the means, not the mean of the ratios: RV 1 and 3 L with TLC 4 and 6 L give 2 /
    // 5 = 40 %, where averaging 25 % and 50 % would give 37.5 %.
    const double TLC = target->GetVariable(QVXDLCOEffort::TLCSB);
    target->SetVariable(QVXDLCOEffort::RVTLCSB,
                        TLC > 0.0 ? target->GetVariable(QVXDLCOEffort::RVSB) / TLC * 100.0 : 0.0);
    if (representative != nullptr)
    {
        target->GetSVCSourceData() = representative->GetSVCSourceData();
        target->GetGasSourceData() = representative->GetGasSourceData();
    }
    else
    {
        target->GetSVCSourceData().Clear();
        target->GetGasSourceData().Clear();
    }
    if (selected > 0)
        target->ComputeCrossTestVariables(visit);
    target->SetModified(true);
}
