#include "QVXVisitLogEntriesCollection.h"

#include "QVXFormat.h"
#include "QVXGXTest.h"

#include <chrono>
#include <optional>

namespace
{
// The time a number of seconds after a valid time; none when the result
// leaves the range of date-times.
std::optional<QVXOleDateTime> SecondsAfter(const QVXOleDateTime& time, int32_t seconds)
{
    using namespace std::chrono;
    const year_month_day date{year{time.GetYear()}, month{unsigned(time.GetMonth())},
                              day{unsigned(time.GetDay())}};
    const sys_seconds moment = sys_days{date} + hours{time.GetHour()} + minutes{time.GetMinute()} +
                               std::chrono::seconds{time.GetSecond()} + std::chrono::seconds{seconds};
    const sys_days dayOfMoment = floor<days>(moment);
    const year_month_day newDate{dayOfMoment};
    const hh_mm_ss<std::chrono::seconds> clock{moment - dayOfMoment};
    const QVXOleDateTime result(int(newDate.year()), int(unsigned(newDate.month())),
                                int(unsigned(newDate.day())), int(clock.hours().count()),
                                int(clock.minutes().count()), int(clock.seconds().count()));
    if (result.GetStatus() != QVXOleDateTime::Status::Valid)
        return std::nullopt;
    return result;
}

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
        if (marker.secondsFromStart <= 0)
            continue;
        const std::optional<QVXOleDateTime> time = SecondsAfter(startTime, marker.secondsFromStart);
        if (time && *time < endTime)
            InsertInTimeOrder(GXTestEventEntry(marker.eventCode, *time));
    }
}
