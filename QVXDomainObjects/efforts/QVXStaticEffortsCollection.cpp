/*
 * Fills a stage's best-of static effort with means and one minimum over the selected efforts, each
 * group of variables using its own selection flag.
 */
#include "QVXStaticEffortsCollection.h"

#include "QVXAssert.h"

void QVXStaticEffortsCollection::CalculateArtificialEffort(const QVXPFProtocolStage* stage,
                                                           int& artificialIndex, QVXVisit*)
{
    using Effort = QVXStaticEffort;
    // Set before the check, so a missing stage hands back -1.
    artificialIndex = -1;
    if (stage == nullptr)
    {
        QVX_REPORT("Stage not initialized.");
        return;
    }
    int rpLpIndex = -1;
    // Specific compliances are averaged as ratios, not recomputed from the averaged compliance and
    // FRC.
    artificialIndex =
        SetStageMeanValues({Effort::CstI, Effort::SpCstI}, stage, rpLpIndex, Effort::InspiratoryFlag);
    artificialIndex =
        SetStageMeanValues({Effort::CstE, Effort::SpCstE}, stage, rpLpIndex, Effort::ExpiratoryFlag);
    // Recoil pressure grows downwards, so the smallest is the strongest: of -25 and -30, -30 is
    // kept.
    artificialIndex = SetStageMinValues({Effort::PtpMax}, stage, rpLpIndex, Effort::RecoilFlag);
    artificialIndex = SetStageMeanValues(
        {Effort::PtpMaxVol, Effort::Ptp90TLC, Effort::Ptp80TLC, Effort::Ptp70TLC, Effort::Ptp60TLC,
         Effort::Ptp50TLC, Effort::Ptp40TLC, Effort::Ptp30TLC, Effort::Ptp20TLC, Effort::PtpFRC,
         Effort::CoEffRetr, Effort::Ptp90PredTLC, Effort::Ptp80PredTLC, Effort::Ptp70PredTLC,
         Effort::Ptp60PredTLC, Effort::Ptp50PredTLC, Effort::Ptp40PredTLC, Effort::Ptp30PredTLC,
         Effort::Ptp20PredTLC},
        stage, rpLpIndex, Effort::RecoilFlag);
    // Index 0 takes efforts selected for whatever reason.
    artificialIndex = SetStageMeanValues({Effort::TLCSt, Effort::FRCN2, Effort::ICSt}, stage, rpLpIndex, 0);
    SetModified(true);
}
