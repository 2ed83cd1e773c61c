/*
 * Keeps the ordered efforts of one pulmonary-function test: reference rows at the front, then runs
 * of efforts that share a protocol stage, each run closed by a best-of row where one was inserted.
 * The evaluation walks start at the first evaluated effort and reach the items through the virtual
 * GetItem, which a typed collection has to supply. Kind, selection and stage depend on each other:
 * giving an effort a kind also selects it and demotes its rivals, and moving efforts to other
 * stages applies kinds and selections again. Insertions and removals work at the collection's
 * current index, so it is set before each of them.
 */
#include "QVXPFEffortsCollection.h"

#include "QVXAssert.h"
#include "QVXVisit.h"

#include <algorithm>

namespace
{
// Day zero of the date-value scale: every logged time lies after it.
const QVXOleDateTime ZERO_DATE_VALUE(1899, 12, 30, 0, 0, 0);
// The early times that mark the rows that hold no measurement.
const QVXOleDateTime PREDICTED_ROW_TIME(1801, 1, 1, 0, 0, 0);
const QVXOleDateTime SD_ROW_TIME(1805, 1, 1, 0, 0, 0);
// Between the predicted and the SD row, so that a load keeps the order.
const QVXOleDateTime LMS_POWER_ROW_TIME(1803, 1, 1, 0, 0, 0);
// Day zero lies after this limit, so an effort that still has that time is not taken for a
// placeholder.
const QVXOleDateTime PLACEHOLDER_TIME_LIMIT(1850, 1, 1, 1, 1, 1);

constexpr int NO_EFFORT = -1;
// The stage index of a filter that chooses no Pre or Post stage.
constexpr int NO_FILTER_STAGE = -2;
// The answers for a stage without a selected effort. The minimum then lies above the maximum
// (99999 against -99999), which no pair taken from real values can do.
constexpr double NO_STAGE_MIN_VALUE = 99999.0;
constexpr double NO_STAGE_MAX_VALUE = -99999.0;

// Measured efforts are left out, unlike in QVXPFEffort::IsEvaluatedKind, so a search for the
// result of a stage does not settle on an ordinary manoeuvre.
bool IsStageResultKind(uint8_t kind)
{
    return kind == QVXPFEffort::KindPre || kind == QVXPFEffort::KindPost ||
           kind == QVXPFEffort::KindChallenge || kind == QVXPFEffort::KindStage;
}

// Keeps these rows out of the filter for all selected efforts, even when their selected flag is
// set.
bool IsReferenceRowKind(uint8_t kind)
{
    return kind == QVXPFEffort::KindPredicted || kind == QVXPFEffort::KindSD ||
           kind == QVXPFEffort::KindLMSPower || kind == QVXPFEffort::KindReference6 ||
           kind == QVXPFEffort::KindReference7;
}

// Only Pre, Post and Challenge rows qualify. The predicted, SD and power rows have early times as
// well and must survive when placeholders are removed.
bool IsPlaceholder(const QVXPFEffort& effort)
{
    const uint8_t kind = effort.GetEffortTypeID();
    if (kind != QVXPFEffort::KindPre && kind != QVXPFEffort::KindPost && kind != QVXPFEffort::KindChallenge)
        return false;
    // Only a real early date marks a placeholder; a missing time does not.
    const QVXOleDateTime& effortTime = effort.GetEffortTime();
    return effortTime.GetStatus() == QVXOleDateTime::Status::Valid && effortTime < PLACEHOLDER_TIME_LIMIT;
}

// Writes only kind, stage, time, dose and the artificial mark, so the effort has to be cleared
// beforehand. The time is one second after the last effort of the run, which makes the time order
// agree with the row's position: a last effort at 10:15:30 gives 10:15:31.
void PrepareArtificialEffort(QVXPFEffort& effort, const QVXPFProtocolStage& stage,
                             const QVXOleDateTime& lastTime, double CDUs)
{
    effort.SetEffortTypeID(QVXPFEffort::KindStage);
    effort.SetProtocolStage(stage);
    effort.SetEffortTime(lastTime.SecondsLater(1));
    effort.SetEffortCDUs(CDUs);
    effort.SetEffortArtificial(1);
}
} // namespace

QVXPFEffortsCollection::QVXPFEffortsCollection()
{
    // The qualified name shows which Clear runs: an override cannot be reached from this
    // constructor.
    QVXPFEffortsCollection::Clear();
}

void QVXPFEffortsCollection::Clear()
{
    m_predFilter = 0;
    m_preFilter = 0;
    m_chlgFilter = 0;
    m_postFilter = 0;
    m_stageFilter = 0;
    m_allSelectedFilter = 0;
    m_allEffortsFilter = 0;
    m_allSelectedPreFilter = 0;
    m_allSelectedPostFilter = 0;
    // The same flag that UpdateStateFlag gives a collection without evaluated efforts.
    m_stateFlag = 1;
    QVXCollection::Clear();
}

QVXPFEffort* QVXPFEffortsCollection::GetCurrentItem()
{
    QVX_REPORT("Should never get here.");
    return nullptr;
}

// The walks in this class dereference the answer for indexes from 0 to GetCount() - 1 without a
// null test, so a typed collection must override this and answer an effort for each of them.
QVXPFEffort* QVXPFEffortsCollection::GetItem(int)
{
    QVX_REPORT("Should never get here.");
    return nullptr;
}

// The look-ups only read and report, so the read-only forms can share them.
const QVXPFEffort* QVXPFEffortsCollection::GetItem(int index) const
{
    return const_cast<QVXPFEffortsCollection*>(this)->GetItem(index);
}

const QVXPFEffort* QVXPFEffortsCollection::GetCurrentItem() const
{
    return const_cast<QVXPFEffortsCollection*>(this)->GetCurrentItem();
}

bool QVXPFEffortsCollection::ValidateCollection(QVXValidationError&) const
{
    return true;
}

void QVXPFEffortsCollection::InsertEmptyPredEffort() {}

void QVXPFEffortsCollection::InsertEmptySDEffort() {}

// Judges runs of neighbouring efforts with the same stage and answers true as soon as a run closes
// without a selected effort. A stage that returns after another one is judged again: stage A
// selected, B selected, A unselected answers true. A collection without evaluated efforts answers
// false.
bool QVXPFEffortsCollection::HasUnselectedStage() const
{
    const int first = GetFirstEvaluatedEffortIndex();
    if (first < 0)
        return false;
    QVXPFProtocolStage runStage = GetItem(first)->GetProtocolStage();
    bool runHasSelected = false;
    for (int index = first; index < GetCount(); ++index)
    {
        const QVXPFEffort* effort = GetItem(index);
        if (!effort->GetProtocolStage().IsSameStage(runStage))
        {
            if (!runHasSelected)
                return true;
            runStage = effort->GetProtocolStage();
            runHasSelected = false;
        }
        if (effort->IsSelected(0))
            runHasSelected = true;
    }
    // No change of stage closes the last run, so it is judged here.
    return !runHasSelected;
}

bool QVXPFEffortsCollection::IsLastEffortArtificial() const
{
    // An empty list would otherwise be asked for the item at index -1.
    if (GetCount() == 0)
        return false;
    return GetItem(GetCount() - 1)->GetEffortArtificial() != 0;
}

// The mode sets the order of the searches. Mode 0 tries the same time, then the result of the same
// stage; mode 2 tries stage results only and widens to other stages; any other mode tries the
// stage result, then the time. A predicted row is not matched by stage, so it is found by its time
// or, in mode 2, not at all.
QVXPFEffort* QVXPFEffortsCollection::FindMatchingEffort(const QVXPFEffort* effort, int mode)
{
    if (effort == nullptr || GetCount() == 0)
        return nullptr;
    const bool predictedRow = effort->GetEffortTypeID() == QVXPFEffort::KindPredicted;
    const int stageIndex = effort->GetProtocolStage().GetIndex();
    if (mode == 0)
    {
        if (QVXPFEffort* found = FindSameTime(effort->GetEffortTime()))
            return found;
        return predictedRow ? nullptr : FindStageResult(stageIndex);
    }
    if (mode == 2)
    {
        if (predictedRow)
            return nullptr;
        if (QVXPFEffort* found = FindStageResult(stageIndex))
            return found;
        // Lower stages come before higher ones, the nearest first: for stage index 3 and a last
        // index of 5 the order is 3, 2, 1, 4, 5. Index 0 is tried only when it is the effort's
        // own.
        for (int lower = stageIndex - 1; lower >= 1; --lower)
            if (QVXPFEffort* found = FindStageResult(lower))
                return found;
        // Taking the last effort's stage as the upper bound relies on the efforts lying in stage
        // order.
        const int lastStageIndex = GetItem(GetCount() - 1)->GetProtocolStage().GetIndex();
        for (int higher = stageIndex + 1; higher <= lastStageIndex; ++higher)
            if (QVXPFEffort* found = FindStageResult(higher))
                return found;
        return nullptr;
    }
    if (!predictedRow)
        if (QVXPFEffort* found = FindStageResult(stageIndex))
            return found;
    return FindSameTime(effort->GetEffortTime());
}

// Recognises the best-of row by its artificial mark and not by its kind, because SetEffortType can
// turn such a row back to kind measured. Answers null until a row has been inserted for the stage.
QVXPFEffort* QVXPFEffortsCollection::GetStageEffort(const QVXPFProtocolStage* stage)
{
    if (stage == nullptr)
    {
        QVX_REPORT("Stage not initialized.");
        return nullptr;
    }
    for (int index = 0; index < GetCount(); ++index)
    {
        QVXPFEffort* effort = GetItem(index);
        if (effort->GetEffortArtificial() != 0 && effort->GetProtocolStage().IsSameStage(*stage))
            return effort;
    }
    return nullptr;
}

// The base form changes one effort and leaves the artificial index as the caller set it. To
// deselect a designated effort, its kind has to be set back to measured first; until then the call
// returns without a change and without marking anything modified.
void QVXPFEffortsCollection::SetEffortSelected(int index, int&, bool select, QVXVisit*, int flagIndex)
{
    QVXPFEffort* effort = GetItem(index);
    if (effort == nullptr)
        return;
    // A designated effort stays selected.
    if (effort->GetEffortTypeID() != QVXPFEffort::KindMeasured && !select)
        return;
    effort->SetSelected(select, flagIndex);
    effort->SetModified(true);
}

// Hands the kind to one effort and reports in first and second the indexes of others that lost
// theirs, -1 standing for none. Suppose effort 3 of stage 1 is Post and effort 4 of stage 2 has
// kind 8: making effort 5 of stage 2 the Post effort demotes both, with first = 3 and second = 4.
void QVXPFEffortsCollection::SetEffortType(int index, uint8_t kind, int& first, int& second, QVXVisit* visit)
{
    first = NO_EFFORT;
    second = NO_EFFORT;
    QVXPFEffort* effort = GetItem(index);
    if (effort == nullptr)
        return;
    // Taking a designation away affects no other effort, and the effort keeps its selected flag.
    if (kind == QVXPFEffort::KindMeasured)
    {
        effort->SetEffortTypeID(kind);
        effort->SetModified(true);
        return;
    }
    const int firstEvaluated = GetFirstEvaluatedEffortIndex();
    const QVXPFProtocolStage stage = effort->GetProtocolStage();
    if (firstEvaluated >= 0)
    {
        // Stage results may share kind 8; every other kind belongs to one
        // effort only.
        if (kind != QVXPFEffort::KindStage)
        {
            for (int otherIndex = firstEvaluated; otherIndex < GetCount(); ++otherIndex)
            {
                QVXPFEffort* other = GetItem(otherIndex);
                if (otherIndex != index && other->GetEffortTypeID() == kind)
                {
                    other->SetEffortTypeID(QVXPFEffort::KindMeasured);
                    other->SetModified(true);
                    first = otherIndex;
                    // Stopping at the first holder relies on such a kind belonging to one effort
                    // at most before the call.
                    break;
                }
            }
        }
        // Within a stage only one effort carries a designation.
        for (int otherIndex = firstEvaluated; otherIndex < GetCount(); ++otherIndex)
        {
            QVXPFEffort* other = GetItem(otherIndex);
            if (otherIndex == index || other->GetEffortTypeID() == QVXPFEffort::KindMeasured ||
                !other->GetProtocolStage().IsSameStage(stage))
                continue;
            other->SetEffortTypeID(QVXPFEffort::KindMeasured);
            other->SetModified(true);
            if (first == NO_EFFORT)
                first = otherIndex;
            else
                second = otherIndex;
        }
    }
    int artificialIndex = NO_EFFORT;
    // Keeps the rule that a designated effort is selected. The call is virtual, so a collection's
    // own selection handling runs as well.
    SetEffortSelected(index, artificialIndex, true, visit, 0);
    // Fetched again because an override of the selection call may have worked on the items in the
    // meantime.
    effort = GetItem(index);
    effort->SetEffortTypeID(kind);
    effort->SetModified(true);
}

uint8_t QVXPFEffortsCollection::GetStateFlag() const
{
    return m_stateFlag;
}

// The flag is 0 only when there are evaluated efforts and none of them is later than the start of
// 1850. Rows dated 1810 alone give 0; one more effort dated 2020 gives 1.
void QVXPFEffortsCollection::UpdateStateFlag()
{
    const int first = GetFirstEvaluatedEffortIndex();
    if (first < 0)
    {
        m_stateFlag = 1;
        return;
    }
    const QVXOleDateTime placeholderLimit(1850, 1, 1, 0, 0, 0);
    m_stateFlag = 0;
    for (int index = first; index < GetCount(); ++index)
    {
        const QVXPFEffort* effort = GetItem(index);
        if (QVXPFEffort::IsEvaluatedKind(effort->GetEffortTypeID()) &&
            effort->GetEffortTime() > placeholderLimit)
            m_stateFlag = 1;
    }
}

// Replays the log in order. Each stage entry rewrites the stage and dose of all efforts after the
// reference time, so the last matching entry wins. With another entry at 9:00, stage A, another
// entry at 9:30 and stage B, an effort at 9:10 stays in A, while one at 9:40 first gets A and then
// B with the dose of both. A label the protocol lacks ends the work with false, and stages already
// given remain.
bool QVXPFEffortsCollection::AssignEffortsToStages(QVXVisit* visit,
                                                   std::span<const QVXPFProtocolStage> protocolStages,
                                                   std::span<const QVXVisitLogEntry> visitLog)
{
    const int first = GetFirstEvaluatedEffortIndex();
    if (first < 0)
        return true;
    SetModified(true);

    // Efforts later than the last other entry before a stage entry belong
    // to that stage.
    QVXOleDateTime referenceTime = ZERO_DATE_VALUE;
    double cumulativeDose = 0.0;
    for (const QVXVisitLogEntry& entry : visitLog)
    {
        if (entry.GetType() != QVXVisitLogEntry::ProtocolStageStarted)
        {
            // Only entries of other types move the limit. Two stage entries in a row share it, so
            // the second takes over the efforts the first was given.
            referenceTime = entry.GetTime();
            continue;
        }
        const auto stage = std::find_if(protocolStages.begin(), protocolStages.end(),
                                        [&entry](const QVXPFProtocolStage& candidate)
                                        { return candidate.GetLabel() == entry.GetText(); });
        if (stage == protocolStages.end())
        {
            QVX_REPORT("Could not find stage label %s.", entry.GetText().c_str());
            return false;
        }
        // The breath count is a byte wherever doses are summed.
        cumulativeDose += static_cast<uint8_t>(stage->GetBreaths()) * stage->GetDosage();
        for (int index = first; index < GetCount(); ++index)
        {
            QVXPFEffort* effort = GetItem(index);
            if (effort->GetEffortTime() > referenceTime)
            {
                effort->SetProtocolStage(*stage);
                effort->SetEffortCDUs(cumulativeDose);
            }
        }
    }

    // Stages changed, so the uniqueness of the kinds is applied again, and
    // the selections once more so that best-of efforts follow.
    for (int index = first; index < GetCount(); ++index)
    {
        const uint8_t kind = GetItem(index)->GetEffortTypeID();
        if (kind == QVXPFEffort::KindMeasured)
            continue;
        int firstChanged = NO_EFFORT;
        int secondChanged = NO_EFFORT;
        // Setting the kind an effort already has demotes the rivals that now share its stage. The
        // earlier of two designated efforts keeps its kind, since the later one is demoted before
        // the loop reaches it.
        SetEffortType(index, kind, firstChanged, secondChanged, visit);
    }
    for (int index = first; index < GetCount(); ++index)
    {
        int artificialIndex = NO_EFFORT;
        SetEffortSelected(index, artificialIndex, GetItem(index)->IsSelected(0), visit, 0);
    }
    return true;
}

bool QVXPFEffortsCollection::AssignEffortsToStages(QVXVisit* visit)
{
    // A null visit answers false before its protocol or log is read.
    return visit != nullptr && AssignEffortsToStages(visit, visit->GetProtocol().GetStages().GetItems(),
                                                     visit->GetVisitLog().GetItems());
}

// Reference rows stay although they may be unselected, because they are not of an evaluated kind.
// Best-of rows are, so an unselected one goes too.
void QVXPFEffortsCollection::DeleteUnselectedEfforts()
{
    RemoveEffortsWhere(
        [](const QVXPFEffort& effort)
        { return QVXPFEffort::IsEvaluatedKind(effort.GetEffortTypeID()) && !effort.IsSelected(0); });
}

void QVXPFEffortsCollection::RemovePlaceholderEfforts()
{
    RemoveEffortsWhere([](const QVXPFEffort& effort) { return IsPlaceholder(effort); });
}

// The answer is the number of efforts, not the number of flags that were set.
int QVXPFEffortsCollection::ClearModifiedFlags()
{
    for (int index = 0; index < GetCount(); ++index)
        GetItem(index)->SetModified(false);
    SetModified(false);
    return GetCount();
}

// Has to run before best-of rows are inserted again: the insertion does not look for existing ones
// and would add another row to a run that already has its own.
void QVXPFEffortsCollection::RemoveArtificialEfforts()
{
    RemoveEffortsWhere([](const QVXPFEffort& effort)
                       { return effort.GetEffortArtificial() != 0 || IsPlaceholder(effort); });
}

// The kind test passes measured efforts and stage results, best-of rows included, and skips the
// reference rows.
int QVXPFEffortsCollection::ComputeCrossTestVariables(QVXVisit* visit)
{
    return ForEachEffortOfKind(QVXPFEffort::IsEvaluatedKind,
                               [&](QVXPFEffort& effort) { effort.ComputeCrossTestVariables(visit); });
}

int QVXPFEffortsCollection::LookupCrossTestVariables(QVXVisit* visit)
{
    return ForEachEffortOfKind(QVXPFEffort::IsEvaluatedKind,
                               [&](QVXPFEffort& effort) { effort.LookupCrossTestVariables(visit); });
}

int QVXPFEffortsCollection::ComputeFlowsAtVolumes(bool force, QVXVisit* visit)
{
    // Kind 0 alone is visited here, so efforts designated Pre, Post or Challenge are left out,
    // unlike in the two walks above.
    return ForEachEffortOfKind([](uint8_t kind) { return kind == QVXPFEffort::KindMeasured; },
                               [&](QVXPFEffort& effort) { effort.ComputeFlowsAtVolumes(force, visit); });
}

void QVXPFEffortsCollection::CalculateArtificialEffort(const QVXPFProtocolStage*, int&, QVXVisit*) {}

// Puts a best-of row behind each run of efforts with the same stage: A A B becomes A A a B b.
// Efforts of a stage have to be neighbours, since a stage that returns later gets a further row.
// The template is scratch space that is cleared and filled anew for each row, so what the caller
// stored in it is lost.
void QVXPFEffortsCollection::InsertArtificialEffortsFrom(QVXVisit* visit, QVXPFEffort& effortTemplate)
{
    const int first = GetFirstEvaluatedEffortIndex();
    if (first < 0)
        return;
    QVXPFProtocolStage previousStage = GetItem(first)->GetProtocolStage();
    QVXOleDateTime previousTime;
    double previousCDUs = 0.0;
    for (int index = first; index < GetCount(); ++index)
    {
        effortTemplate.Clear();
        if (index > first && !GetItem(index)->GetProtocolStage().IsSameStage(previousStage))
        {
            PrepareArtificialEffort(effortTemplate, previousStage, previousTime, previousCDUs);
            // The insertion point is the first effort of the next run, which places the new row at
            // the end of the run before it.
            SetCurrentIndex(index);
            const int countBefore = GetCount();
            Insert(effortTemplate);
            // A template of another effort class was reported and not taken.
            if (GetCount() == countBefore)
                return;
            // The calculation gets a copy because it may overwrite the index, even with a negative
            // value, while the loop has to keep its own place.
            int artificialIndex = index;
            CalculateArtificialEffort(&previousStage, artificialIndex, visit);
            // Go on with the effort that now follows the inserted one.
            ++index;
        }
        // Remembers the latest effort of the run, whose time and dose go into the run's best-of
        // row.
        const QVXPFEffort* effort = GetItem(index);
        previousStage = effort->GetProtocolStage();
        previousTime = effort->GetEffortTime();
        previousCDUs = effort->GetEffortCDUs();
    }
    // No later effort triggers the row of the last run, so it is appended after the loop.
    effortTemplate.Clear();
    PrepareArtificialEffort(effortTemplate, previousStage, previousTime, previousCDUs);
    const int countBefore = GetCount();
    Append(effortTemplate);
    if (GetCount() == countBefore)
        return;
    int artificialIndex = GetCount() - 1;
    CalculateArtificialEffort(&previousStage, artificialIndex, visit);
}

// With the reference rows in front, this is where they end. The answer is -1 when there is no
// evaluated effort, so a caller has to test it before using it as an index.
int QVXPFEffortsCollection::GetFirstEvaluatedEffortIndex() const
{
    for (int index = 0; index < GetCount(); ++index)
        if (QVXPFEffort::IsEvaluatedKind(GetItem(index)->GetEffortTypeID()))
            return index;
    return NO_EFFORT;
}

QVXPFEffort* QVXPFEffortsCollection::GetPredEffort()
{
    // The search is shared with the read-only look-ups; the cast only gives back the write access
    // that this non-const call already has.
    return const_cast<QVXPFEffort*>(FindFirstOfKind(QVXPFEffort::KindPredicted, 0));
}

QVXPFEffort* QVXPFEffortsCollection::GetSDEffort()
{
    return const_cast<QVXPFEffort*>(FindFirstOfKind(QVXPFEffort::KindSD, 0));
}

QVXPFEffort* QVXPFEffortsCollection::GetLMSPowerEffort()
{
    return const_cast<QVXPFEffort*>(FindFirstOfKind(QVXPFEffort::KindLMSPower, 0));
}

const QVXPFEffort* QVXPFEffortsCollection::GetLMSPowerEffort() const
{
    return FindFirstOfKind(QVXPFEffort::KindLMSPower, 0);
}

void QVXPFEffortsCollection::InsertEmptyLMSPowerEffort()
{
    // The SD row has to exist first. The insertion below then pushes it from position 1 to 2,
    // leaving the order predicted, power, SD that the row times also follow.
    if (GetSDEffort() == nullptr)
        InsertEmptySDEffort();
    // The collection's own SD row insertion gives an empty effort of its
    // class at position 1, which becomes the power row.
    const int count = GetCount();
    InsertEmptySDEffort();
    // When the SD insertion added no row, as with the empty base version, item 1 is some other
    // effort or none and must not be relabelled.
    if (GetCount() != count + 1)
        return;
    QVXPFEffort* row = GetItem(1);
    row->SetEffortTypeID(QVXPFEffort::KindLMSPower);
    row->SetEffortTime(LMS_POWER_ROW_TIME);
}

QVXPFEffort* QVXPFEffortsCollection::GetKind6Effort()
{
    return const_cast<QVXPFEffort*>(FindFirstOfKind(QVXPFEffort::KindReference6, 0));
}

QVXPFEffort* QVXPFEffortsCollection::GetKind7Effort()
{
    return const_cast<QVXPFEffort*>(FindFirstOfKind(QVXPFEffort::KindReference7, 0));
}

QVXPFEffort* QVXPFEffortsCollection::GetKind2Effort()
{
    // Searching from the first evaluated effort passes over the reference rows in front; without
    // such an effort the start is -1 and the answer null.
    return const_cast<QVXPFEffort*>(FindFirstOfKind(QVXPFEffort::KindPre, GetFirstEvaluatedEffortIndex()));
}

QVXPFEffort* QVXPFEffortsCollection::GetKind3Effort()
{
    return const_cast<QVXPFEffort*>(FindFirstOfKind(QVXPFEffort::KindPost, GetFirstEvaluatedEffortIndex()));
}

QVXPFEffort* QVXPFEffortsCollection::GetKind4Effort()
{
    return const_cast<QVXPFEffort*>(
        FindFirstOfKind(QVXPFEffort::KindChallenge, GetFirstEvaluatedEffortIndex()));
}

// Finds the largest value above 0.0 in the stage, selected or not, and keeps the earlier effort on
// a tie: values 0.0, 3.1 and 3.1 at indexes 2, 3 and 4 give 3. The answer is 0 as well when there
// is no stage, no evaluated effort or no value above 0.0, so 0 alone does not prove a match.
int QVXPFEffortsCollection::GetBestEffortIndexForStage(const QVXPFProtocolStage* stage, int variableId) const
{
    if (stage == nullptr)
    {
        QVX_REPORT("Stage not initialized.");
        return 0;
    }
    double bestValue = 0.0;
    int bestIndex = 0;
    const int first = GetFirstEvaluatedEffortIndex();
    for (int index = first; first >= 0 && index < GetCount(); ++index)
    {
        const QVXPFEffort* effort = GetItem(index);
        if (!effort->GetProtocolStage().IsSameStage(*stage))
            continue;
        const double value = effort->GetVariable(variableId);
        if (value > bestValue)
        {
            bestValue = value;
            bestIndex = index;
        }
    }
    return bestIndex;
}

double QVXPFEffortsCollection::GetStageMinValue(const QVXPFProtocolStage* stage, int variableId) const
{
    return GetStageExtremeValue(stage, variableId, true);
}

double QVXPFEffortsCollection::GetStageMaxValue(const QVXPFProtocolStage* stage, int variableId) const
{
    return GetStageExtremeValue(stage, variableId, false);
}

// Serves both the minimum and the maximum. Only selected efforts count, unlike in
// GetBestEffortIndexForStage, and zero or negative values take part like any other.
double QVXPFEffortsCollection::GetStageExtremeValue(const QVXPFProtocolStage* stage, int variableId,
                                                    bool smallest) const
{
    const double noValue = smallest ? NO_STAGE_MIN_VALUE : NO_STAGE_MAX_VALUE;
    if (stage == nullptr)
    {
        QVX_REPORT("Stage not initialized.");
        return noValue;
    }
    double extreme = noValue;
    bool found = false;
    const int first = GetFirstEvaluatedEffortIndex();
    for (int index = first; first >= 0 && index < GetCount(); ++index)
    {
        const QVXPFEffort* effort = GetItem(index);
        if (!effort->IsSelected(0) || !effort->GetProtocolStage().IsSameStage(*stage))
            continue;
        const double value = effort->GetVariable(variableId);
        // The first value replaces the starting value without a comparison, so one beyond it still
        // comes through: a lone 100000 is a valid minimum although it exceeds 99999.
        if (!found)
            extreme = value;
        else
            extreme = smallest ? std::min(extreme, value) : std::max(extreme, value);
        found = true;
    }
    return extreme;
}

// The display slot is not stored, so no effort is marked modified.
void QVXPFEffortsCollection::ResetStageIndexes()
{
    for (int index = 0; index < GetCount(); ++index)
        GetItem(index)->SetDisplaySlot(QVXPFEffort::NoDisplaySlot);
}

// Replaces the whole filter; nothing of the earlier one is kept. A nonzero argument switches its
// filter on. All nine have the same type, so the compiler does not notice two that are swapped.
void QVXPFEffortsCollection::SetEffortFilter(int32_t predFilter, int32_t preFilter, int32_t chlgFilter,
                                             int32_t postFilter, int32_t stageFilter,
                                             int32_t allSelectedFilter, int32_t allEffortsFilter,
                                             int32_t allSelectedPreFilter, int32_t allSelectedPostFilter)
{
    m_predFilter = predFilter;
    m_preFilter = preFilter;
    m_chlgFilter = chlgFilter;
    m_postFilter = postFilter;
    m_stageFilter = stageFilter;
    m_allSelectedFilter = allSelectedFilter;
    m_allEffortsFilter = allEffortsFilter;
    m_allSelectedPreFilter = allSelectedPreFilter;
    m_allSelectedPostFilter = allSelectedPostFilter;
}

// Applies the same test as GetFilteredEffort, so the filtered indexes 0 to count - 1 each find an
// effort while filter and efforts stay unchanged.
int QVXPFEffortsCollection::GetFilteredEffortCount() const
{
    int preStageIndex = NO_FILTER_STAGE;
    int postStageIndex = NO_FILTER_STAGE;
    GetFilterStageIndexes(preStageIndex, postStageIndex);
    int count = 0;
    for (int index = 0; index < GetCount(); ++index)
        if (PassesEffortFilter(*GetItem(index), preStageIndex, postStageIndex))
            ++count;
    return count;
}

// The index counts only efforts that pass the filter: if efforts 0, 2 and 5 pass, filtered index 1
// is effort 2. A negative index or one past the last match answers null.
QVXPFEffort* QVXPFEffortsCollection::GetFilteredEffort(int filteredIndex)
{
    int preStageIndex = NO_FILTER_STAGE;
    int postStageIndex = NO_FILTER_STAGE;
    GetFilterStageIndexes(preStageIndex, postStageIndex);
    int passed = 0;
    for (int index = 0; index < GetCount(); ++index)
    {
        QVXPFEffort* effort = GetItem(index);
        if (!PassesEffortFilter(*effort, preStageIndex, postStageIndex))
            continue;
        if (passed == filteredIndex)
            return effort;
        ++passed;
    }
    return nullptr;
}

// Borrows the current index to place the row at the front, then sets its old number again. No
// existing predicted row is looked for, so the caller has to know that there is none.
void QVXPFEffortsCollection::InsertEmptyPredEffortFrom(QVXPFEffort& emptyEffort)
{
    emptyEffort.SetEffortTime(PREDICTED_ROW_TIME);
    emptyEffort.SetEffortTypeID(QVXPFEffort::KindPredicted);
    const int currentIndex = GetCurrentIndex();
    SetCurrentIndex(0);
    Insert(emptyEffort);
    SetCurrentIndex(currentIndex);
}

void QVXPFEffortsCollection::InsertEmptySDEffortFrom(QVXPFEffort& emptyEffort)
{
    emptyEffort.SetEffortTime(SD_ROW_TIME);
    emptyEffort.SetEffortTypeID(QVXPFEffort::KindSD);
    // The SD row belongs at position 1, directly behind the predicted row, so a missing predicted
    // row is created first.
    if (GetPredEffort() == nullptr)
        InsertEmptyPredEffort();
    const int currentIndex = GetCurrentIndex();
    SetCurrentIndex(1);
    Insert(emptyEffort);
    SetCurrentIndex(currentIndex);
}

const QVXPFEffort* QVXPFEffortsCollection::FindFirstOfKind(uint8_t kind, int startIndex) const
{
    // Lets callers pass the first evaluated index on without testing it for -1.
    if (startIndex < 0)
        return nullptr;
    for (int index = startIndex; index < GetCount(); ++index)
    {
        const QVXPFEffort* effort = GetItem(index);
        if (effort->GetEffortTypeID() == kind)
            return effort;
    }
    return nullptr;
}

// Compares the stage index alone, and the first match in list order wins. A reference row with the
// same index is passed over because of its kind.
QVXPFEffort* QVXPFEffortsCollection::FindStageResult(int stageIndex)
{
    for (int index = 0; index < GetCount(); ++index)
    {
        QVXPFEffort* effort = GetItem(index);
        if (effort->GetProtocolStage().GetIndex() == stageIndex &&
            IsStageResultKind(effort->GetEffortTypeID()))
            return effort;
    }
    return nullptr;
}

// Includes the reference rows, so a predicted row can find its counterpart through the fixed time
// such rows are given.
QVXPFEffort* QVXPFEffortsCollection::FindSameTime(const QVXOleDateTime& effortTime)
{
    for (int index = 0; index < GetCount(); ++index)
    {
        QVXPFEffort* effort = GetItem(index);
        if (effort->GetEffortTime() == effortTime)
            return effort;
    }
    return nullptr;
}

// Turns the two filters for selected Pre and Post efforts into stage indexes: the stage of the
// first Pre or Post effort, or -2 when the filter is off or there is no such effort. Callers do
// this once per query instead of once per effort.
void QVXPFEffortsCollection::GetFilterStageIndexes(int& preStageIndex, int& postStageIndex) const
{
    const int first = GetFirstEvaluatedEffortIndex();
    const QVXPFEffort* preEffort = FindFirstOfKind(QVXPFEffort::KindPre, first);
    const QVXPFEffort* postEffort = FindFirstOfKind(QVXPFEffort::KindPost, first);
    preStageIndex = m_allSelectedPreFilter != 0 && preEffort != nullptr
                        ? preEffort->GetProtocolStage().GetIndex()
                        : NO_FILTER_STAGE;
    postStageIndex = m_allSelectedPostFilter != 0 && postEffort != nullptr
                         ? postEffort->GetProtocolStage().GetIndex()
                         : NO_FILTER_STAGE;
}

// The filter for all efforts decides first, then the selection filters, then the kind. An
// unselected measured effort therefore passes only with the filter for all efforts, since its kind
// has no filter of its own.
bool QVXPFEffortsCollection::PassesEffortFilter(const QVXPFEffort& effort, int preStageIndex,
                                                int postStageIndex) const
{
    if (m_allEffortsFilter != 0)
        return true;
    const uint8_t kind = effort.GetEffortTypeID();
    if (effort.IsSelected(0))
    {
        if (m_allSelectedFilter != 0 && !IsReferenceRowKind(kind))
            return true;
        const int stageIndex = effort.GetProtocolStage().GetIndex();
        if ((stageIndex == preStageIndex && m_allSelectedPreFilter != 0) ||
            (stageIndex == postStageIndex && m_allSelectedPostFilter != 0))
            return true;
    }
    // A selected effort that no selection filter took still passes by its kind.
    switch (kind)
    {
    case QVXPFEffort::KindPredicted:
        return m_predFilter != 0;
    case QVXPFEffort::KindPre:
        return m_preFilter != 0;
    case QVXPFEffort::KindPost:
        return m_postFilter != 0;
    case QVXPFEffort::KindChallenge:
        return m_chlgFilter != 0;
    case QVXPFEffort::KindStage:
        return m_stageFilter != 0;
    default:
        return false;
    }
}

// After a removal the next effort moves into the same index, so the index advances only past an
// effort that is kept. If 1 and 2 of the efforts 0 to 3 must go, index 1 is tested three times:
// twice for a removal, then for the former effort 3. The current index is not set back afterwards.
void QVXPFEffortsCollection::RemoveEffortsWhere(const std::function<bool(const QVXPFEffort&)>& shouldRemove)
{
    for (int index = 0; index < GetCount();)
    {
        if (shouldRemove(*GetItem(index)))
        {
            SetCurrentIndex(index);
            Remove();
        }
        else
        {
            ++index;
        }
    }
}
