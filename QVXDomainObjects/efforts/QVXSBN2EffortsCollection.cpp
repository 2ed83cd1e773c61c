/*
 * Refreshes a stage's best-of effort: MatchStageEfforts handles the listed results and gives back
 * the indexes of the best-of and RpLp efforts, between which both traces are then copied.
 */
#include "QVXSBN2EffortsCollection.h"

void QVXSBN2EffortsCollection::CalculateArtificialEffort(const QVXPFProtocolStage* stage,
                                                         int& artificialIndex, QVXVisit*)
{
    int rpLpIndex = -1;
    artificialIndex = MatchStageEfforts(
        {QVXSBN2Effort::CC, QVXSBN2Effort::CCFRC, QVXSBN2Effort::CCTLC, QVXSBN2Effort::CV,
         QVXSBN2Effort::CVVC, QVXSBN2Effort::DPhase3, QVXSBN2Effort::N27501250, QVXSBN2Effort::SVCSBN2,
         QVXSBN2Effort::TLCSBN2, QVXSBN2Effort::VDanSBN2, QVXSBN2Effort::ICSBN2},
        stage, rpLpIndex, 0);
    if (artificialIndex >= 0)
    {
        QVXSBN2Effort* target = GetItemAs(artificialIndex);
        if (rpLpIndex >= 0)
        {
            const QVXSBN2Effort* representative = GetItemAs(rpLpIndex);
            target->GetSBN2SourceData() = representative->GetSBN2SourceData();
            target->GetSVCSourceData() = representative->GetSVCSourceData();
        }
        else
        {
            // Without an RpLp effort, traces copied by an earlier calculation must not stay beside
            // the new means.
            target->GetSBN2SourceData().Clear();
            target->GetSVCSourceData().Clear();
        }
    }
    SetModified(true);
}
