#pragma once

#include "QVXCollection.h"
#include "QVXPFEffort.h"
#include "QVXPFProtocolStage.h"
#include "QVXVisitLogEntry.h"

#include <cstdint>
#include <functional>
#include <span>

class QVXVisit;

// Base of every per-test efforts collection of a visit: what all
// pulmonary-function tests share about their efforts. The kinds designate
// the predicted and SD rows at the front and the Pre, Post, challenge and
// stage results; runs of consecutive efforts of one protocol stage are each
// followed by one artificial (best-of) effort; selection and kind changes
// keep the designations unique; and an effort filter chooses the efforts a
// graph shows.
//
// A per-test collection holds its efforts through QVXCollectionOf with this
// class (or the typed base) as Base, so GetItem and GetCurrentItem answer
// QVXPFEffort*. It supplies the two empty rows and the best-of template
// through the ...From helpers, with a default effort of its own class.
class QVXPFEffortsCollection : public QVXCollection
{
public:
    ~QVXPFEffortsCollection() override = default;

    // No efforts, every filter flag 0, state byte 1.
    void Clear() override;

    // The per-test collection answers these; here they only report.
    QVXPFEffort* GetCurrentItem() override;
    QVXPFEffort* GetItem(int index) override;
    const QVXPFEffort* GetItem(int index) const;
    const QVXPFEffort* GetCurrentItem() const;

    // Efforts collections validate once every effort passed.
    bool ValidateCollection(QVXValidationError& error) const override;

    // Nothing here; a per-test collection inserts a default effort of its
    // class as the predicted row (position 0) or the SD row (position 1).
    virtual void InsertEmptyPredEffort();
    virtual void InsertEmptySDEffort();
    // Whether some run of efforts of one protocol stage holds no selected
    // effort; false without an evaluated effort.
    virtual bool HasUnselectedStage() const;
    // The artificial flag of the last effort; false when empty.
    virtual bool IsLastEffortArtificial() const;
    // The effort of this collection that matches an effort of another test
    // of the visit; changes nothing. Mode 0: the same effort time, else a
    // stage result (kind 2, 3, 4 or 8) of the same stage index. Mode 2: a
    // stage result of the same stage index, else of the nearest lower index
    // down to 1, else of a higher one. Any other mode: the stage, then the
    // time. Predicted rows match only by time.
    virtual QVXPFEffort* FindMatchingEffort(const QVXPFEffort* effort, int mode);
    QVXPFEffort* GetStageBestValues(const QVXPFEffort* effort, int mode)
    {
        return FindMatchingEffort(effort, mode);
    }
    // The first artificial effort of the stage; a missing stage is reported.
    virtual QVXPFEffort* GetStageEffort(const QVXPFProtocolStage* stage);
    // Selects or deselects the effort at the index with the flag index; an
    // effort of a nonzero kind is never deselected here. The typed base
    // writes the index of the best-of effort it recalculated to the second
    // argument.
    virtual void SetEffortSelected(int index, int& artificialIndex, bool select, QVXVisit* visit,
                                   int flagIndex);
    // Gives the effort at the index a kind: a kind other than 0 and 8 is
    // taken from the one other effort that held it, and every other effort
    // of the same stage loses its kind. Their indexes go to the two out
    // arguments (-1 when none). The effort is selected.
    virtual void SetEffortType(int index, uint8_t kind, int& first, int& second, QVXVisit* visit);
    virtual uint8_t GetStateFlag() const;
    // 1 when the collection is empty, has no evaluated effort, or has an
    // evaluated effort (from the first on) dated after 1850-01-01; 0 when
    // its evaluated efforts are all placeholders.
    void UpdateStateFlag();
    // Ties the efforts to the protocol stages named by the stage entries of
    // the visit log, with the cumulative dose reached by each entry, then
    // applies the kinds and selections again. Reports a stage entry whose
    // label no stage carries and answers false, keeping what was assigned.
    virtual bool AssignEffortsToStages(QVXVisit* visit, std::span<const QVXPFProtocolStage> protocolStages,
                                       std::span<const QVXVisitLogEntry> visitLog);
    // The same with the visit's protocol stages and log; false without a
    // visit.
    bool AssignEffortsToStages(QVXVisit* visit);
    // Removes every evaluated effort that is not selected.
    virtual void DeleteUnselectedEfforts();
    // Removes the Pre, Post and challenge placeholders, which carry a time
    // before 1850-01-01 01:01:01.
    virtual void RemovePlaceholderEfforts();
    // Clears the modified flag of every effort and of the collection;
    // answers the count.
    virtual int ClearModifiedFlags();
    // Removes the artificial efforts and the placeholders.
    virtual void RemoveArtificialEfforts();
    // The effort step of the same name for every evaluated effort; marks
    // the collection modified. Answers the count, 0 when empty, and the
    // negative first evaluated index when no effort is evaluated.
    virtual int ComputeCrossTestVariables(QVXVisit* visit);
    virtual int LookupCrossTestVariables(QVXVisit* visit);
    // The same for the flows at volumes of the measured efforts (kind 0).
    virtual int ComputeFlowsAtVolumes(bool force, QVXVisit* visit);
    // Inserts an artificial copy of the template after every run of efforts
    // of one protocol stage: kind 8, that stage, the run's last effort time
    // plus one second and its dose; each is then calculated.
    virtual void InsertArtificialEffortsFrom(QVXVisit* visit, QVXPFEffort& effortTemplate);

    // Index of the first effort of an evaluated kind, -1 when none.
    int GetFirstEvaluatedEffortIndex() const;
    // The first predicted row, SD row and rows of kinds 6 and 7, from
    // position 0; null when none.
    QVXPFEffort* GetPredEffort();
    QVXPFEffort* GetSDEffort();
    QVXPFEffort* GetKind6Effort();
    QVXPFEffort* GetKind7Effort();
    // The LMS power row (kind 9), after the predicted row; null when none.
    QVXPFEffort* GetLMSPowerEffort();
    const QVXPFEffort* GetLMSPowerEffort() const;
    // Inserts an empty LMS power row (position 1, an empty effort of the
    // collection's class), with the predicted and SD rows when missing.
    void InsertEmptyLMSPowerEffort();
    // The first Pre, Post and challenge effort; null when none.
    QVXPFEffort* GetKind2Effort();
    QVXPFEffort* GetKind3Effort();
    QVXPFEffort* GetKind4Effort();
    // The effort of the stage with the greatest value of the variable,
    // selected or not; the first of equal values, and 0 when no value
    // exceeds 0.0.
    int GetBestEffortIndexForStage(const QVXPFProtocolStage* stage, int variableId) const;
    // The smallest and greatest value over the selected efforts of the
    // stage; 99999.0 and -99999.0 when there is none.
    double GetStageMinValue(const QVXPFProtocolStage* stage, int variableId) const;
    double GetStageMaxValue(const QVXPFProtocolStage* stage, int variableId) const;
    // Takes every effort off the live graphs.
    void ResetStageIndexes();
    // The filter flags, in this order.
    void SetEffortFilter(int32_t predFilter, int32_t preFilter, int32_t chlgFilter, int32_t postFilter,
                         int32_t stageFilter, int32_t allSelectedFilter, int32_t allEffortsFilter,
                         int32_t allSelectedPreFilter, int32_t allSelectedPostFilter);
    // The efforts that pass the filter, counted and taken in collection
    // order; null past the last.
    int GetFilteredEffortCount() const;
    QVXPFEffort* GetFilteredEffort(int filteredIndex);

protected:
    // Runs one calculation step on every effort whose kind the filter takes.
    // Answers 0 for an empty collection, the negative first evaluated index
    // when no effort is evaluated, and otherwise the count, the collection
    // then being marked modified.
    template <typename KindFilter, typename Step> int ForEachEffortOfKind(KindFilter takesKind, Step step)
    {
        if (GetCount() == 0)
            return 0;
        const int first = GetFirstEvaluatedEffortIndex();
        if (first < 0)
            return first;
        SetModified(true);
        for (int index = 0; index < GetCount(); ++index)
        {
            QVXPFEffort* effort = GetItem(index);
            if (takesKind(effort->GetEffortTypeID()))
                step(*effort);
        }
        return GetCount();
    }

    // Runs one calculation step on every effort, whatever its kind, for the
    // collections of efforts recorded during an exercise test. Answers the
    // count; a collection with efforts is marked modified.
    template <typename Step> int ForEveryEffort(Step step)
    {
        if (GetCount() == 0)
            return 0;
        SetModified(true);
        for (int index = 0; index < GetCount(); ++index)
            step(*GetItem(index));
        return GetCount();
    }

    QVXPFEffortsCollection();
    QVXPFEffortsCollection(const QVXPFEffortsCollection& other) = default;
    // The collection part, the filter flags and the state byte.
    QVXPFEffortsCollection& operator=(const QVXPFEffortsCollection& other) = default;

    // Nothing here and the index stays; each test fills the stage's best-of
    // effort from the selected efforts before it.
    virtual void CalculateArtificialEffort(const QVXPFProtocolStage* stage, int& artificialIndex,
                                           QVXVisit* visit);

    // The two rows, made from a default effort of the collection's class:
    // the predicted row timed 1801-01-01 00:00:00 inserted at position 0,
    // the SD row timed 1805-01-01 00:00:00 at position 1 (after inserting a
    // predicted row when there is none). The current index stays.
    void InsertEmptyPredEffortFrom(QVXPFEffort& emptyEffort);
    void InsertEmptySDEffortFrom(QVXPFEffort& emptyEffort);

private:
    // The smallest or the greatest value over the selected efforts of the stage.
    double GetStageExtremeValue(const QVXPFProtocolStage* stage, int variableId, bool smallest) const;
    const QVXPFEffort* FindFirstOfKind(uint8_t kind, int startIndex) const;
    QVXPFEffort* FindStageResult(int stageIndex);
    QVXPFEffort* FindSameTime(const QVXOleDateTime& effortTime);
    bool PassesEffortFilter(const QVXPFEffort& effort, int preStageIndex, int postStageIndex) const;
    void GetFilterStageIndexes(int& preStageIndex, int& postStageIndex) const;
    // Removes through the current index; the walk stays at the position of
    // a removed effort.
    void RemoveEffortsWhere(const std::function<bool(const QVXPFEffort&)>& shouldRemove);

    int32_t m_predFilter = 0;
    int32_t m_preFilter = 0;
    int32_t m_chlgFilter = 0;
    int32_t m_postFilter = 0;
    int32_t m_stageFilter = 0;
    int32_t m_allSelectedFilter = 0;
    int32_t m_allEffortsFilter = 0;
    int32_t m_allSelectedPreFilter = 0;
    int32_t m_allSelectedPostFilter = 0;
    uint8_t m_stateFlag = 1;
};
