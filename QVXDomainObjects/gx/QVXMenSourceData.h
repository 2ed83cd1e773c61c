#pragma once

#include "QVXBlobData.h"
#include "QVXDomainObject.h"
#include "QVXOleDateTime.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The readings of a gas-exchange test that were typed in or recorded as
// timed events: each event has a time and any number of (data id, value)
// pairs. The events are kept in time order, and their readings lie in one
// array, event after event, without gaps.
class QVXMenSourceData : public QVXDomainObject
{
public:
    QVXMenSourceData();
    // Both copy the record flags, the events and the readings.
    QVXMenSourceData(const QVXMenSourceData& other) = default;
    QVXMenSourceData& operator=(const QVXMenSourceData& other) = default;
    ~QVXMenSourceData() override = default;

    // No events, no readings, storage released.
    void Clear() override;

    int GetEventCount() const { return static_cast<int>(m_events.size()); }

    // A new event without readings after every event that is not later than
    // the time; returns its index.
    int AddEvent(const QVXOleDateTime& time);
    // Adds one reading to the event and returns the event's new reading
    // count minus 1, or -1 when nothing was added. Data ids outside the
    // stored 16-bit range, and readings beyond the 32767 an event can store,
    // are reported and refused.
    int AddEventData(int event, int dataId, double value);
    // Removes every reading of the event; the event stays.
    void RemoveEventData(int event);
    // Removes the event with its readings.
    void RemoveEvent(int event);
    // The event's time; false, and the time unchanged, for a bad index.
    bool GetEvent(int event, QVXOleDateTime& time) const;
    // 0 for a bad index.
    int GetEventDataCount(int event) const;
    // One reading of the event, by its position among the event's readings;
    // false, and the outputs unchanged, for a bad index.
    bool GetEventData(int event, int dataIndex, int& dataId, double& value) const;

    // Reads the stored form. An empty blob succeeds and changes nothing; a
    // version other than 0 fails and changes nothing; a blob that is shorter
    // or longer than its counts announce, or holds an impossible count or
    // time, fails and leaves the object cleared.
    bool FromBlob(const QVXBlobData& blob);
    // Writes the stored form; without events the blob is emptied. False,
    // and the blob unchanged, only when the data does not fit a blob.
    bool ToBlob(QVXBlobData& blob) const;

private:
    struct DataItem
    {
        int32_t dataId = 0;
        double value = 0.0;
    };
    struct Event
    {
        QVXOleDateTime time;
        int32_t dataCount = 0;
        int32_t firstDataIndex = 0;
    };

    bool IsEventIndex(int event) const;
    // Removes the event's readings and moves the later events down.
    void EraseEventData(size_t event);

    std::vector<DataItem> m_dataItems;
    std::vector<Event> m_events;
};
