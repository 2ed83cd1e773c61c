#pragma once

#include "QVXPFEffortsCollection.h"

#include <span>
#include <vector>

class QVXVisit;

// The efforts-collection base of the staged tests: it keeps every stage's
// best-of (artificial) effort in step with each selection, kind and RpLp
// change, keeps one RpLp effort per stage, and offers the stage mean and
// stage minimum with which a test fills its best-of effort in its
// CalculateArtificialEffort.
//
// A per-test collection repeats one shape (E its effort class):
//
//   class QVXSVCEffortsCollection : public QVXCollectionOf<E, QVXTypedEffortsCollection>
//   {
//   public:
//       QVXSVCEffortsCollection() : QVXCollectionOf("SVC effort") {}
//       void InsertEmptyPredEffort() override { E row; InsertEmptyPredEffortFrom(row); }
//       void InsertEmptySDEffort() override { E row; InsertEmptySDEffortFrom(row); }
//       void InsertArtificialEfforts(QVXVisit* visit) { E best; InsertArtificialEffortsFrom(visit, best); }
//   protected:
//       // artificialIndex = SetStageMeanValues(ids, stage, rpLpIndex, 0), then what the test adds.
//       void CalculateArtificialEffort(const QVXPFProtocolStage* stage, int& artificialIndex,
//                                      QVXVisit* visit) override;
//   };
class QVXTypedEffortsCollection : public QVXPFEffortsCollection
{
public:
    ~QVXTypedEffortsCollection() override = default;

    // Also deselects an effort of any kind, except the stage's RpLp effort,
    // which stays selected; then recalculates the stage's best-of effort.
    void SetEffortSelected(int index, int& artificialIndex, bool select, QVXVisit* visit,
                           int flagIndex) override;
    // The efforts that lost their kind go back to 8 when artificial and to
    // 0 otherwise; the effort that took the kind is deselected.
    void SetEffortType(int index, uint8_t kind, int& first, int& second, QVXVisit* visit) override;
    using QVXPFEffortsCollection::AssignEffortsToStages;
    // Then renews every RpLp effort, so each stage keeps only one.
    bool AssignEffortsToStages(QVXVisit* visit, std::span<const QVXPFProtocolStage> protocolStages,
                               std::span<const QVXVisitLogEntry> visitLog) override;
    // A best-of effort stays only when a selected effort lies between it
    // and the previous best-of effort.
    void DeleteUnselectedEfforts() override;
    // Best-of efforts are recalculated instead.
    int ComputeCrossTestVariables(QVXVisit* visit) override;
    // Then every selection is applied again, which renews the best-of
    // efforts.
    int ComputeFlowsAtVolumes(bool force, QVXVisit* visit) override;
    // Sets (value 1: moves) the RpLp flag of the effort at the index. A
    // nonzero value selects the effort; value 1 takes the flag from every
    // other effort of the stage, the last of them going to otherIndex (-1
    // when none). The stage's best-of effort is recalculated. An artificial
    // effort only loses the flag.
    virtual void SetEffortRpLp(int index, int& otherIndex, int& artificialIndex, int32_t value,
                               QVXVisit* visit);

    // Fills the stage's best-of effort with, per listed variable, the mean
    // (or the minimum) of the values other than exactly 0.0 over the efforts
    // before it that are selected with the flag index; 0.0 when there is
    // none. Answers the best-of effort's index, -1 when the stage has none
    // or no variable is listed; rpLpIndex receives the stage's RpLp effort
    // seen on the way (-1 when none).
    int SetStageMeanValues(const std::vector<int>& variableIds, const QVXPFProtocolStage* stage,
                           int& rpLpIndex, int flagIndex);
    int SetStageMinValues(const std::vector<int>& variableIds, const QVXPFProtocolStage* stage,
                          int& rpLpIndex, int flagIndex);
    int MatchStageEfforts(const std::vector<int>& variableIds, const QVXPFProtocolStage* stage,
                          int& rpLpIndex, int flagIndex)
    {
        return SetStageMeanValues(variableIds, stage, rpLpIndex, flagIndex);
    }

protected:
    QVXTypedEffortsCollection() = default;
    QVXTypedEffortsCollection(const QVXTypedEffortsCollection& other) = default;
    QVXTypedEffortsCollection& operator=(const QVXTypedEffortsCollection& other) = default;

private:
    enum class StageSummary
    {
        Mean,
        Minimum
    };
    int SetStageValues(StageSummary summary, const std::vector<int>& variableIds,
                       const QVXPFProtocolStage* stage, int& rpLpIndex, int flagIndex);
};
