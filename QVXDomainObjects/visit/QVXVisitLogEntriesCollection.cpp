/*
 * Keeps a visit's log in time order and rebuilds the exercise-test events in it. AddGXTestEntries
 * turns each event into an entry whose text is the decimal event code and hands it to
 * InsertInTimeOrder, which finds the place, moves the current index there and calls Insert. The
 * current index is thus shared working state, and a caller can't count on it staying put.
 */
#include "QVXVisitLogEntriesCollection.h"

#include "QVXFormat.h"
#include "QVXGXTest.h"

namespace
{
QVXVisitLogEntry GXTestEventEntry(int32_t eventCode, const QVXOleDateTime& time)
{
    QVXVisitLogEntry entry;
    entry.SetType(QVXVisitLogEntriesCollection::GXTestEvent);
    entry.SetText(QVXFormat("%d", eventCode));
    entry.SetTime(time);
    return entry;
}
} // namespace

QVXVisitLogEntriesCollection::QVXVisitLogEntriesCollection() : QVXCollectionOf("visit log entries") {}

void QVXVisitLogEntriesCollection::Insert(const QVXDomainObject& item)
{
    if (GetCurrentIndex() > GetCount())
        SetCurrentIndex(GetCount());
    QVXCollectionOf::Insert(item);
}

void QVXVisitLogEntriesCollection::InsertInTimeOrder(const QVXVisitLogEntry& entry)
{
    const std::vector<QVXVisitLogEntry>& entries = GetItems();
    for (size_t index = 0; index < entries.size(); ++index)
    {
        // The strict comparison puts a new entry behind those of equal time: 10:05 added to 10:00,
        // 10:05, 10:10 goes in at index 2.
        if (entries[index].GetTime() > entry.GetTime())
        {
            SetCurrentIndex(static_cast<int>(index));
            Insert(entry);
            return;
        }
    }
    Append(entry);
}

bool QVXVisitLogEntriesCollection::ValidateCollection(QVXValidationError& error) const
{
    const std::vector<QVXVisitLogEntry>& entries = GetItems();
    for (size_t index = 0; index < entries.size(); ++index)
    {
        // Whichever of the two types comes first decides the result; other types, exercise-test
        // events among them, are passed over, and an empty log is valid.
        if (entries[index].GetType() == QVXVisitLogEntry::ProtocolStageStarted)
            return true;
        if (entries[index].GetType() == QVXVisitLogEntry::TestEffortMade)
        {
            error.errorCode = EffortBeforeStage;
            error.itemIndex = static_cast<int32_t>(index);
            return false;
        }
    }
    return true;
}

void QVXVisitLogEntriesCollection::AddGXTestEntries(const QVXGXTest& GXTest)
{
    // Going backwards, a removal shifts only entries already examined, so none is skipped.
    for (int index = GetCount() - 1; index >= 0; --index)
    {
        if (GetItems()[static_cast<size_t>(index)].GetType() == GXTestEvent)
        {
            SetCurrentIndex(index);
            Remove();
        }
    }

    const QVXOleDateTime& startTime = GXTest.GetStartTime();
    if (startTime.GetStatus() != QVXOleDateTime::Status::Valid)
        return;
    InsertInTimeOrder(GXTestEventEntry(GXTestStarted, startTime));

    // Without a valid end only the start is logged, because the markers below need the end as
    // their bound.
    const QVXOleDateTime& endTime = GXTest.GetEndTime();
    if (endTime.GetStatus() != QVXOleDateTime::Status::Valid)
        return;
    InsertInTimeOrder(GXTestEventEntry(GXTestEnded, endTime));

    const struct
    {
        int32_t eventCode;
        int32_t secondsFromStart;
    } markers[] = {
        {ExerciseStarted, GXTest.GetStartExerciseTime()},
        {RecoveryStarted, GXTest.GetStartRecoveryTime()},
        {ATReached, GXTest.GetATElapsedTime()},
        {RCReached, GXTest.GetRCElapsedTime()},
    };
    for (const auto& marker : markers)
    {
        // Zero or negative seconds add no marker. With a start at 10:00:00, 180 gives 10:03:00,
        // logged only if the test ended later than that.
        if (marker.secondsFromStart <= 0)
            continue;
        // A time beyond the range of date-times gives no entry.
        const QVXOleDateTime time = startTime.SecondsLater(marker.secondsFromStart);
        if (time.GetStatus() == QVXOleDateTime::Status::Valid && time < endTime)
            InsertInTimeOrder(GXTestEventEntry(marker.eventCode, time));
    }
}
