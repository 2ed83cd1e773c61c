#pragma once

#include "QVXCollectionOf.h"
#include "QVXTypedEffortsCollection.h"
#include "QVXFVCEffort.h"

#include <span>

class QVXVisit;

// The forced-vital-capacity efforts of a visit. Besides the shape of the
// typed collections it builds each stage's best-of effort from the largest
// values of the selected efforts, lets a designated or RpLp effort be
// deselected, and judges the repeatability of a stage.
class QVXFVCEffortsCollection : public QVXCollectionOf<QVXFVCEffort, QVXTypedEffortsCollection>
{
public:
    // The answers of EvaluateReproducibility.
    static constexpr int RepeatabilityNotMet = 0;
    static constexpr int RepeatabilityMet = 1;

    QVXFVCEffortsCollection() : QVXCollectionOf("FVC efforts") {}

    void InsertEmptyPredEffort() override
    {
        QVXFVCEffort predictedRow;
        InsertEmptyPredEffortFrom(predictedRow);
    }
    void InsertEmptySDEffort() override
    {
        QVXFVCEffort sdRow;
        InsertEmptySDEffortFrom(sdRow);
    }
    // One best-of effort after every run of efforts of a protocol stage.
    void InsertArtificialEfforts(QVXVisit* visit)
    {
        QVXFVCEffort bestOf;
        InsertArtificialEffortsFrom(visit, bestOf);
    }

    // Sets the selected flag whatever the effort's kind or RpLp flag, then
    // recalculates the stage's best-of effort, whose index goes to
    // artificialIndex.
    void SetEffortSelected(int index, int& artificialIndex, bool select, QVXVisit* visit,
                           int flagIndex) override;
    using QVXTypedEffortsCollection::AssignEffortsToStages;
    // The measured efforts lose their designations first; the stage
    // assignment then gives them again where they still hold.
    bool AssignEffortsToStages(QVXVisit* visit, std::span<const QVXPFProtocolStage> protocolStages,
                               std::span<const QVXVisitLogEntry> visitLog) override;
    // An RpLp effort stays like a selected one; a best-of effort stays only
    // when an effort before it, since the previous best-of effort, stayed.
    void DeleteUnselectedEfforts() override;
    // The effort steps for the predicted row too, and for best-of efforts
    // instead of recalculating them. Answers as the base does.
    int ComputeCrossTestVariables(QVXVisit* visit) override;
    int LookupCrossTestVariables(QVXVisit* visit) override;
    // The typed RpLp assignment, after which the effort keeps the selection
    // it had.
    void SetEffortRpLp(int index, int& otherIndex, int& artificialIndex, int32_t value,
                       QVXVisit* visit) override;

    // RepeatabilityMet when the stage holds at least three efforts without
    // repeatability codes (best-of efforts aside, selected or not) whose
    // largest and second-largest FVC, and largest and second-largest FEV1,
    // are all above 0 and differ by at most 0.15 L (0.1 L when the largest
    // FVC is 1 L or less).
    int EvaluateReproducibility(const QVXPFProtocolStage* stage) const;

    // The quality grade of a stage's efforts, "a" to "d" or "f", as the
    // primary-care mode grades them: the measured efforts that are selected
    // and carry no code of the code set count; none gives "f", one "d";
    // from two on the two largest FEV1 within 0.1 L (and FEV6 within 0.1 L)
    // give "a", within 0.15 L "b", within 0.2 L "c", else "d".
    std::string GradeStage(const QVXPFProtocolStage& stage, bool newCodeSet) const;
    // Whether the stage holds a measured effort to grade.
    bool HasMeasuredEfforts(const QVXPFProtocolStage& stage) const;

protected:
    // The best-of effort takes everything of the selected effort with the
    // largest FVC + FEV1, then the largest FVC, FEV1 and peak flow of the
    // selected efforts, and the inspiration of the stage's RpLp effort. Its
    // code "z" says that the stage is repeatable by the selection. Without
    // a selected effort its FVC results are emptied.
    void CalculateArtificialEffort(const QVXPFProtocolStage* stage, int& artificialIndex,
                                   QVXVisit* visit) override;

    // The largest value of the variable over the stage's efforts, any kind,
    // selected or not; 0.0 when none is above 0.
    void GetBestVariable(const QVXPFProtocolStage* stage, int variableId, double& value) const;
};
