/*
 * Keeps timed events and their readings in two arrays: a time-sorted event list and one flat
 * reading array, in which each event owns the slice of dataCount entries starting at
 * firstDataIndex. A reading added or removed therefore shifts the slices of the later events,
 * which AddEventData and EraseEventData take care of. Callers address events by index, so adding
 * or removing an event changes the indexes of those behind it. ToBlob writes the events with their
 * slices in order; FromBlob rebuilds both arrays aside and swaps them in only after the whole blob
 * has been read.
 */
#include "QVXMenSourceData.h"

#include "QVXAssert.h"
#include "QVXByteReader.h"
#include "QVXByteWriter.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

namespace
{
// Stored form, little-endian, no padding:
//   offset 0  int16   version (0)
//          2  int32   event count N
//   N events, each:
//          +0 double  time as a day count (status not stored)
//          +8 int16   reading count M
//          +10 M readings, each: int16 data id, then double value
constexpr int16_t StoredVersion = 0;
constexpr size_t HeaderSize = 6;
constexpr size_t EventHeaderSize = 10;
constexpr size_t ReadingSize = 10;
constexpr int MaxStoredReadings = std::numeric_limits<int16_t>::max();

// Readings that lead their event's list, ahead of those already there.
bool LeadsEventReadings(int dataId)
{
    return dataId == 69 || dataId == 70 || dataId == 73;
}

// Day counts start at midnight of 1899-12-30; the fraction is the time of
// day, counted away from zero also before that date (-1.25 is 1899-12-29
// 06:00).
constexpr std::chrono::sys_days DayCountOrigin{std::chrono::year(1899) / 12 / 30};
constexpr int SecondsPerDay = 86400;

double DayCountOf(const QVXOleDateTime& time)
{
    // A time without a valid value has no day count of its own.
    if (time.GetStatus() != QVXOleDateTime::Status::Valid)
        return 0.0;
    const std::chrono::year_month_day date{std::chrono::year(time.GetYear()),
                                           std::chrono::month(static_cast<unsigned>(time.GetMonth())),
                                           std::chrono::day(static_cast<unsigned>(time.GetDay()))};
    const double days = static_cast<double>((std::chrono::sys_days(date) - DayCountOrigin).count());
    const double fraction =
        (time.GetHour() * 3600 + time.GetMinute() * 60 + time.GetSecond()) / double(SecondsPerDay);
    // Noon of 1899-12-28 is day -2 with fraction 0.5 and has to become -2.5; adding the fraction
    // would give -1.5, which is noon of the 29th.
    return days < 0 ? days - fraction : days + fraction;
}

// False for a day count that is no date-time of the years 100 to 9999.
bool DateTimeOfDayCount(double dayCount, QVXOleDateTime& time)
{
    // A little beyond the range, so the casts below cannot overflow.
    if (!std::isfinite(dayCount) || dayCount < -700000.0 || dayCount > 3000000.0)
        return false;
    // Truncation goes toward zero and so undoes DayCountOf on both sides of the origin: -1.25
    // splits into day -1 and 0.25, which is 21600 seconds or 06:00.
    const double whole = std::trunc(dayCount);
    long long days = static_cast<long long>(whole);
    long long seconds = std::llround(std::fabs(dayCount - whole) * SecondsPerDay);
    // Rounding to whole seconds can fill up the day: -1.999999 gives day -1 and 86400 seconds,
    // which the carry turns into day 0 at 00:00. Without it the hour would be 24.
    if (seconds >= SecondsPerDay)
    {
        seconds -= SecondsPerDay;
        ++days;
    }
    const std::chrono::year_month_day date{DayCountOrigin + std::chrono::days(days)};
    const QVXOleDateTime parsed(
        static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
        static_cast<int>(static_cast<unsigned>(date.day())), static_cast<int>(seconds / 3600),
        static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    if (parsed.GetStatus() != QVXOleDateTime::Status::Valid)
        return false;
    time = parsed;
    return true;
}

} // namespace

QVXMenSourceData::QVXMenSourceData()
{
    // A virtual call in a constructor runs this class's own version, also while a derived object
    // is being built.
    Clear();
}

void QVXMenSourceData::Clear()
{
    QVXDomainObject::Clear();
    // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
    std::vector<DataItem>().swap(m_dataItems);
    std::vector<Event>().swap(m_events);
}

bool QVXMenSourceData::IsEventIndex(int event) const
{
    if (event < 0 || event >= GetEventCount())
    {
        QVX_REPORT("Invalid event index: %d.", event);
        return false;
    }
    return true;
}

int QVXMenSourceData::AddEvent(const QVXOleDateTime& time)
{
    // The search starts at the end, so adding in time order takes a single comparison. The strict
    // comparison keeps events of equal time in the order they were added: with 10:00 and 10:05
    // present, another 10:00 gets index 1.
    size_t position = m_events.size();
    while (position > 0 && m_events[position - 1].time > time)
        --position;
    Event added;
    added.time = time;
    // Even an empty event needs its place in the reading array, right behind the previous slice.
    // As it holds no readings yet, the later events keep their start.
    added.firstDataIndex =
        position > 0 ? m_events[position - 1].firstDataIndex + m_events[position - 1].dataCount : 0;
    m_events.insert(m_events.begin() + static_cast<std::ptrdiff_t>(position), added);
    return static_cast<int>(position);
}

int QVXMenSourceData::AddEventData(int event, int dataId, double value)
{
    if (!IsEventIndex(event))
        return -1;
    if (dataId < std::numeric_limits<int16_t>::min() || dataId > std::numeric_limits<int16_t>::max())
    {
        QVX_REPORT("Invalid data id: %d.", dataId);
        return -1;
    }
    Event& target = m_events[static_cast<size_t>(event)];
    if (target.dataCount >= MaxStoredReadings)
    {
        QVX_REPORT("Too many data items in event %d.", event);
        return -1;
    }

    int32_t position = 0;
    if (target.dataCount > 0)
    {
        // Leading readings go to the front one by one, so among themselves they end up in reverse
        // order: adding ids 69, 5 and 70 gives 70, 69, 5. The last call returns 2 although its
        // reading is at position 0, so the return value is no index for a leading reading.
        position =
            LeadsEventReadings(dataId) ? target.firstDataIndex : target.firstDataIndex + target.dataCount;
    }
    else
    {
        if (event > 0)
        {
            const Event& previous = m_events[static_cast<size_t>(event) - 1];
            position = previous.firstDataIndex + previous.dataCount;
        }
        target.firstDataIndex = position;
    }
    m_dataItems.insert(m_dataItems.begin() + position, DataItem{dataId, value});
    ++target.dataCount;
    // The new entry pushed the later slices up by one. Empty events are shifted too, since their
    // start must stay at the end of the slice before them.
    for (size_t later = static_cast<size_t>(event) + 1; later < m_events.size(); ++later)
        ++m_events[later].firstDataIndex;
    return target.dataCount - 1;
}

void QVXMenSourceData::EraseEventData(size_t event)
{
    // The index must be valid here; both callers check it first.
    Event& target = m_events[event];
    const int32_t removed = target.dataCount;
    const auto first = m_dataItems.begin() + target.firstDataIndex;
    m_dataItems.erase(first, first + removed);
    target.dataCount = 0;
    for (size_t later = event + 1; later < m_events.size(); ++later)
        m_events[later].firstDataIndex -= removed;
}

void QVXMenSourceData::RemoveEventData(int event)
{
    if (!IsEventIndex(event))
        return;
    EraseEventData(static_cast<size_t>(event));
}

void QVXMenSourceData::RemoveEvent(int event)
{
    if (!IsEventIndex(event))
        return;
    // The readings go first, while the event still knows its slice. Erasing the event alone would
    // leave its readings in the array as a gap between the neighbouring slices.
    EraseEventData(static_cast<size_t>(event));
    m_events.erase(m_events.begin() + event);
}

bool QVXMenSourceData::GetEvent(int event, QVXOleDateTime& time) const
{
    if (!IsEventIndex(event))
        return false;
    time = m_events[static_cast<size_t>(event)].time;
    return true;
}

int QVXMenSourceData::GetEventDataCount(int event) const
{
    if (!IsEventIndex(event))
        return 0;
    return m_events[static_cast<size_t>(event)].dataCount;
}

bool QVXMenSourceData::GetEventData(int event, int dataIndex, int& dataId, double& value) const
{
    if (!IsEventIndex(event))
        return false;
    const Event& source = m_events[static_cast<size_t>(event)];
    if (dataIndex < 0 || dataIndex >= source.dataCount)
    {
        QVX_REPORT("Invalid data index: %d.", dataIndex);
        return false;
    }
    // The index counts within the slice: with firstDataIndex 4, dataIndex 2 reads array entry 6.
    const DataItem& item = m_dataItems[static_cast<size_t>(source.firstDataIndex + dataIndex)];
    dataId = item.dataId;
    value = item.value;
    return true;
}

bool QVXMenSourceData::FromBlob(const QVXBlobData& blob)
{
    if (blob.GetLength() == 0)
        return true;

    QVXByteReader reader(blob.Lock(), blob.GetLength());
    int16_t version = 0;
    if (!reader.ReadInt16(version))
    {
        Clear();
        return false;
    }
    if (version != StoredVersion)
        return false;

    // Read into fresh arrays so that a bad blob leaves nothing half read.
    std::vector<Event> events;
    std::vector<DataItem> dataItems;
    int32_t eventCount = 0;
    // An event takes at least 10 bytes, so the count is held against the bytes left before the
    // loop relies on it: a blob of 26 bytes has 20 behind the header and can announce two events
    // at most.
    bool sound = reader.ReadInt32(eventCount) && eventCount >= 0 &&
                 static_cast<size_t>(eventCount) <= reader.Remaining() / EventHeaderSize;
    for (int32_t index = 0; sound && index < eventCount; ++index)
    {
        double dayCount = 0.0;
        int16_t readingCount = 0;
        Event event;
        // Evaluation stops at the first failure, so the reading count is tested only once it has
        // been read. The division keeps the size test free of a product that could overflow.
        sound = reader.ReadDouble(dayCount) && reader.ReadInt16(readingCount) && readingCount >= 0 &&
                static_cast<size_t>(readingCount) <= reader.Remaining() / ReadingSize &&
                DateTimeOfDayCount(dayCount, event.time);
        if (!sound)
            break;
        event.dataCount = readingCount;
        event.firstDataIndex = static_cast<int32_t>(dataItems.size());
        for (int16_t reading = 0; sound && reading < readingCount; ++reading)
        {
            int16_t dataId = 0;
            DataItem item;
            sound = reader.ReadInt16(dataId) && reader.ReadDouble(item.value);
            item.dataId = dataId;
            dataItems.push_back(item);
        }
        events.push_back(event);
    }
    if (!sound || reader.Failed() || reader.Remaining() != 0)
    {
        Clear();
        return false;
    }
    // The former contents go away with the local arrays. The base class part is left as it is on
    // this path, whereas the failures that call Clear reset it too.
    m_events.swap(events);
    m_dataItems.swap(dataItems);
    return true;
}

bool QVXMenSourceData::ToBlob(QVXBlobData& blob) const
{
    if (m_events.empty())
    {
        blob.Free();
        return true;
    }
    // Two events with three readings altogether take 6 + 20 + 30 = 56 bytes.
    const uint64_t size = HeaderSize + EventHeaderSize * m_events.size() + ReadingSize * m_dataItems.size();
    if (size > std::numeric_limits<uint32_t>::max())
        return false;

    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    QVXByteWriter writer(bytes.data(), bytes.size());
    writer.WriteInt16(StoredVersion);
    // The cast cannot overflow: at 10 bytes per event, the size limit above lets fewer than 430
    // million events through.
    writer.WriteInt32(static_cast<int32_t>(m_events.size()));
    for (const Event& event : m_events)
    {
        // An event without a valid time is written as 0.0 and comes back as a valid 1899-12-30
        // 00:00.
        writer.WriteDouble(DayCountOf(event.time));
        // AddEventData keeps counts and ids within 16 bits.
        writer.WriteInt16(static_cast<int16_t>(event.dataCount));
        for (int32_t reading = 0; reading < event.dataCount; ++reading)
        {
            const DataItem& item = m_dataItems[static_cast<size_t>(event.firstDataIndex + reading)];
            writer.WriteInt16(static_cast<int16_t>(item.dataId));
            writer.WriteDouble(item.value);
        }
    }
    // Unwritten bytes would mean that the event counts do not add up to the length of the reading
    // array, from which the buffer was sized.
    if (writer.Failed() || writer.Remaining() != 0)
        return false;
    return blob.SetData(bytes.data(), static_cast<uint32_t>(size));
}
