/*
 * Checks a time-ordered list of events, each holding (id, value) readings, and the byte form it is
 * saved in. ContentOf turns an object into plain values, so a test compares whole states instead
 * of single getters. TwoEvents and StoredTwoEvents describe the same content, once as an object
 * and once as bytes, which lets writing and reading be checked separately against fixed data.
 * BlobBuilder assembles the damaged or extreme blobs that the class itself would not write. Where
 * a call is meant to be refused, QVXCapturedReports collects the messages for comparison.
 */
#include "QVXMenSourceData.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Reading = std::pair<int, double>;

struct EventContent
{
    QVXOleDateTime time;
    std::vector<Reading> readings;
    // Compares the time and then the readings in order, with values matched exactly. A NaN value
    // would make an entry unequal even to itself.
    bool operator==(const EventContent&) const = default;
};

// Every event with its readings, read through the public operations.
std::vector<EventContent> ContentOf(const QVXMenSourceData& data)
{
    std::vector<EventContent> content;
    for (int event = 0; event < data.GetEventCount(); ++event)
    {
        EventContent entry;
        data.GetEvent(event, entry.time);
        for (int index = 0; index < data.GetEventDataCount(event); ++index)
        {
            // The pair starts as (0, 0.0). The result of GetEventData is not looked at, so a
            // refused read would show up as that pair in the comparison.
            Reading reading;
            data.GetEventData(event, index, reading.first, reading.second);
            entry.readings.push_back(reading);
        }
        content.push_back(entry);
    }
    return content;
}

const QVXOleDateTime Morning(2024, 1, 1, 9, 0, 0);
const QVXOleDateTime Noon(2024, 1, 1, 12, 0, 0);
const QVXOleDateTime Evening(2024, 1, 1, 18, 0, 0);
// Before day 0 (1899-12-30) the whole part of an OLE day count goes down while the fraction still
// runs forward through the day. Day -1 at 06:00 is therefore -1.25, not -0.75.
const QVXOleDateTime BeforeDayCountOrigin(1899, 12, 29, 6, 0, 0);

// Two events: 1899-12-29 06:00 (day count -1.25) without readings, then
// 2024-01-01 12:00 (45292.5) with (70, 1.5) and (12, -2.0).
const std::vector<uint8_t> StoredTwoEvents = {
    0x00, 0x00,                                     // version 0
    0x02, 0x00, 0x00, 0x00,                         // 2 events
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF4, 0xBF, // -1.25
    0x00, 0x00,                                     // no readings
    0x00, 0x00, 0x00, 0x00, 0x90, 0x1D, 0xE6, 0x40, // 45292.5
    0x02, 0x00,                                     // 2 readings
    0x46, 0x00,                                     // id 70
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F, // 1.5
    0x0C, 0x00,                                     // id 12
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, // -2.0
};

// Builds the content in a different order from the stored one, so the result depends on the
// sorting done by the class. The 1899 event is added last but comes first, and id 70 is added
// after 12 but ends up ahead of it.
QVXMenSourceData TwoEvents()
{
    QVXMenSourceData data;
    const int noon = data.AddEvent(Noon);
    data.AddEvent(BeforeDayCountOrigin);
    // The earlier event has just been inserted in front, so the index AddEvent returned for noon
    // (0) is out of date and noon is now 1.
    data.AddEventData(noon + 1, 12, -2.0);
    data.AddEventData(noon + 1, 70, 1.5);
    return data;
}

QVXBlobData BlobOf(const std::vector<uint8_t>& bytes)
{
    QVXBlobData blob;
    // data() of an empty vector may be null, so SetData is skipped and the blob stays as
    // constructed.
    if (!bytes.empty())
        blob.SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return blob;
}

std::vector<uint8_t> BytesOf(const QVXBlobData& blob)
{
    const uint8_t* first = blob.Lock();
    return first == nullptr ? std::vector<uint8_t>() : std::vector<uint8_t>(first, first + blob.GetLength());
}

// Little-endian fields for hand-made blobs.
struct BlobBuilder
{
    std::vector<uint8_t> bytes;
    BlobBuilder& Int16(int16_t value) { return Raw(static_cast<uint16_t>(value), 2); }
    BlobBuilder& Int32(int32_t value) { return Raw(static_cast<uint32_t>(value), 4); }
    // Stores the bit pattern, not a converted number: 1.0 is 0x3FF0000000000000 and becomes six
    // zero bytes, then F0 3F.
    BlobBuilder& Double(double value) { return Raw(std::bit_cast<uint64_t>(value), 8); }
    BlobBuilder& Raw(uint64_t value, int size)
    {
        // Shifting puts out the lowest byte first on any machine. Int16(-1) arrives as 0xFFFF and
        // gives FF FF; Int32(1) gives 01 00 00 00.
        for (int index = 0; index < size; ++index)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * index)));
        return *this;
    }
};
} // namespace

TEST(QVXMenSourceData, EventsStayInTimeOrderAndEqualTimesInOrderOfAdding)
{
    QVXMenSourceData data;
    EXPECT_EQ(data.AddEvent(Noon), 0);
    EXPECT_EQ(data.AddEvent(Evening), 1);
    // A returned index holds only until the next insertion: Morning moves Noon to 1 and Evening to
    // 2, and the second Noon then pushes Evening on to 3.
    EXPECT_EQ(data.AddEvent(Morning), 0);
    EXPECT_EQ(data.AddEvent(Noon), 2); // after the first noon event
    data.AddEventData(1, 1, 1.0);      // the first noon event
    data.AddEventData(2, 2, 2.0);      // the second one

    const std::vector<EventContent> expected = {
        {Morning, {}}, {Noon, {{1, 1.0}}}, {Noon, {{2, 2.0}}}, {Evening, {}}};
    EXPECT_EQ(ContentOf(data), expected);
}

TEST(QVXMenSourceData, LeadingReadingsGoFirstOthersLast)
{
    QVXMenSourceData data;
    data.AddEvent(Morning);
    data.AddEvent(Noon);
    data.AddEvent(Evening);
    // With readings on both sides, an insertion that slipped over the boundary of the middle event
    // would show in the Morning or Evening entry.
    EXPECT_EQ(data.AddEventData(0, 5, 0.5), 0);
    EXPECT_EQ(data.AddEventData(2, 9, 9.0), 0);
    // The event without readings starts right after the previous event's
    // readings, whatever the id.
    EXPECT_EQ(data.AddEventData(1, 70, 7.0), 0);
    EXPECT_EQ(data.AddEventData(1, 1, 1.0), 1);
    // The result is the number of readings the event had before, not the position taken. 73
    // returns 2 and 69 returns 3, yet both go to the front, the latest first, which gives 69, 73,
    // 70, 1, 2.
    EXPECT_EQ(data.AddEventData(1, 73, 3.0), 2);
    EXPECT_EQ(data.AddEventData(1, 69, 6.9), 3);
    EXPECT_EQ(data.AddEventData(1, 2, 2.0), 4);

    const std::vector<EventContent> expected = {
        {Morning, {{5, 0.5}}},
        {Noon, {{69, 6.9}, {73, 3.0}, {70, 7.0}, {1, 1.0}, {2, 2.0}}},
        {Evening, {{9, 9.0}}},
    };
    EXPECT_EQ(ContentOf(data), expected);
}

TEST(QVXMenSourceData, RemovingReadingsOrAnEventKeepsTheOthersInPlace)
{
    QVXMenSourceData data;
    for (const QVXOleDateTime& time : {Morning, Noon, Evening})
    {
        // The times come in ascending order, so the indexes are 0, 1, 2 and each event gets
        // readings that name it: event 2 holds (2, 20.0) and (102, 1.0).
        const int event = data.AddEvent(time);
        data.AddEventData(event, event, event * 10.0);
        data.AddEventData(event, event + 100, 1.0);
    }

    data.RemoveEventData(1);
    std::vector<EventContent> expected = {
        {Morning, {{0, 0.0}, {100, 1.0}}}, {Noon, {}}, {Evening, {{2, 20.0}, {102, 1.0}}}};
    EXPECT_EQ(ContentOf(data), expected);

    // Readings added again land between the neighbours' readings.
    data.AddEventData(1, 8, 8.0);
    data.AddEventData(1, 9, 9.0);
    data.RemoveEvent(1);
    expected = {{Morning, {{0, 0.0}, {100, 1.0}}}, {Evening, {{2, 20.0}, {102, 1.0}}}};
    EXPECT_EQ(ContentOf(data), expected);
    // Evening has moved from index 2 to 1 with the removal of Noon, so this reading must join
    // Evening's own two.
    data.AddEventData(1, 3, 3.0);
    EXPECT_EQ(ContentOf(data)[1].readings.back(), Reading(3, 3.0));

    data.RemoveEvent(0);
    // Index 0 again, because the removal before moved the last event down to it.
    data.RemoveEvent(0);
    EXPECT_EQ(data.GetEventCount(), 0);
}

TEST(QVXMenSourceData, BadIndexesAreReportedAndChangeNothing)
{
    QVXMenSourceData data = TwoEvents();
    const std::vector<EventContent> before = ContentOf(data);
    // Start values that no stored event or reading has, so a refused getter that still wrote to
    // its output arguments would be noticed.
    QVXOleDateTime time = Morning;
    int dataId = -7;
    double value = -7.0;

    QVXCapturedReports reports;
    EXPECT_EQ(data.AddEventData(2, 1, 1.0), -1);
    EXPECT_EQ(data.GetEventDataCount(-1), 0);
    EXPECT_FALSE(data.GetEvent(2, time));
    data.RemoveEventData(5);
    data.RemoveEvent(-2);
    EXPECT_FALSE(data.GetEventData(3, 0, dataId, value));
    // Event 0 has no readings, so even data index 0 is past its end. The event index is checked
    // first: the call with event 3 above reports the event, not the data index.
    EXPECT_FALSE(data.GetEventData(0, 0, dataId, value));
    EXPECT_FALSE(data.GetEventData(1, 2, dataId, value));
    EXPECT_FALSE(data.GetEventData(1, -1, dataId, value));
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{
                  "Invalid event index: 2.", "Invalid event index: -1.", "Invalid event index: 2.",
                  "Invalid event index: 5.", "Invalid event index: -2.", "Invalid event index: 3.",
                  "Invalid data index: 0.", "Invalid data index: 2.", "Invalid data index: -1."}));
    EXPECT_EQ(time, Morning);
    EXPECT_EQ(dataId, -7);
    EXPECT_EQ(value, -7.0);
    EXPECT_EQ(ContentOf(data), before);
}

TEST(QVXMenSourceData, ReadingsThatCannotBeStoredAreRefused)
{
    QVXMenSourceData data;
    data.AddEvent(Noon);
    QVXCapturedReports reports;
    // Ids are stored in 16 signed bits, so -32768 and 32767 are the last ones accepted. The
    // reading count has the same upper limit of 32767.
    EXPECT_EQ(data.AddEventData(0, 32768, 1.0), -1);
    EXPECT_EQ(data.AddEventData(0, -32769, 1.0), -1);
    EXPECT_EQ(data.AddEventData(0, -32768, 1.0), 0);
    EXPECT_EQ(data.AddEventData(0, 32767, 1.0), 1);
    // Two readings are already in, so counting from 2 adds 32765 more and fills the event exactly.
    for (int reading = 2; reading < 32767; ++reading)
        data.AddEventData(0, 1, 0.0);
    EXPECT_EQ(data.GetEventDataCount(0), 32767);
    EXPECT_EQ(data.AddEventData(0, 1, 0.0), -1);
    EXPECT_EQ(data.GetEventDataCount(0), 32767);
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid data id: 32768.", "Invalid data id: -32769.",
                                        "Too many data items in event 0."}));

    // The fullest event still makes a blob that reads back.
    QVXBlobData blob;
    ASSERT_TRUE(data.ToBlob(blob));
    // 6 bytes for version and event count, 10 for the event's time and reading count, and 10 for
    // each reading (2 for the id, 8 for the value): 327686 in all.
    EXPECT_EQ(blob.GetLength(), 6u + 10u + 10u * 32767u);
    QVXMenSourceData read;
    ASSERT_TRUE(read.FromBlob(blob));
    EXPECT_EQ(ContentOf(read), ContentOf(data));
}

TEST(QVXMenSourceData, WritesTheStoredFormByteForByte)
{
    QVXBlobData blob;
    ASSERT_TRUE(TwoEvents().ToBlob(blob));
    EXPECT_EQ(BytesOf(blob), StoredTwoEvents);
}

TEST(QVXMenSourceData, ReadsTheStoredFormByteForByte)
{
    QVXMenSourceData data;
    // Content from before the read must be replaced, not merged with what the blob holds.
    data.AddEvent(Evening);
    data.AddEventData(0, 4, 4.0);
    ASSERT_TRUE(data.FromBlob(BlobOf(StoredTwoEvents)));
    EXPECT_EQ(ContentOf(data), ContentOf(TwoEvents()));

    // Seconds survive the day count in both directions.
    QVXMenSourceData timed;
    // A second is 1/86400 of a day, which a binary fraction cannot hold exactly, so these times
    // must come back equal in spite of rounding. They cover both ends of the date range, a
    // negative day count and day 0 itself.
    timed.AddEvent(QVXOleDateTime(2024, 2, 29, 13, 14, 15));
    timed.AddEvent(QVXOleDateTime(100, 1, 1, 0, 0, 1));
    timed.AddEvent(QVXOleDateTime(9999, 12, 31, 23, 59, 59));
    timed.AddEvent(QVXOleDateTime(1899, 12, 30, 0, 0, 0));
    QVXBlobData blob;
    ASSERT_TRUE(timed.ToBlob(blob));
    QVXMenSourceData back;
    ASSERT_TRUE(back.FromBlob(blob));
    EXPECT_EQ(ContentOf(back), ContentOf(timed));
}

TEST(QVXMenSourceData, NoEventsGiveAnEmptyBlob)
{
    // The blob starts filled, so ToBlob has to empty it. No events means no bytes at all, not even
    // version and count.
    QVXBlobData blob = BlobOf(StoredTwoEvents);
    ASSERT_TRUE(QVXMenSourceData().ToBlob(blob));
    EXPECT_EQ(blob.GetLength(), 0u);
}

TEST(QVXMenSourceData, EmptyBlobAndOtherVersionsLeaveTheDataAsItWas)
{
    const QVXMenSourceData original = TwoEvents();
    QVXMenSourceData data = original;
    // An empty blob counts as success but does not clear, so saving an object without events and
    // reading it into a filled one leaves the old events there.
    EXPECT_TRUE(data.FromBlob(QVXBlobData()));
    EXPECT_EQ(ContentOf(data), ContentOf(original));

    std::vector<uint8_t> otherVersion = StoredTwoEvents;
    // The low byte of the version. Another version is refused with the data kept, whereas a cut or
    // damaged blob is refused with the data cleared.
    otherVersion[0] = 1;
    EXPECT_FALSE(data.FromBlob(BlobOf(otherVersion)));
    EXPECT_EQ(ContentOf(data), ContentOf(original));
}

TEST(QVXMenSourceData, ShortAndForgedBlobsAreRefusedAndLeaveTheDataCleared)
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> cases;
    // Starts at 1 because an empty blob is accepted. Cuts at a field boundary must fail too: 16
    // bytes hold the whole first event, but the count still promises two.
    for (size_t length = 1; length < StoredTwoEvents.size(); ++length)
        cases.emplace_back("cut at " + std::to_string(length),
                           std::vector<uint8_t>(StoredTwoEvents.begin(), StoredTwoEvents.begin() + length));
    std::vector<uint8_t> longer = StoredTwoEvents;
    // The content must use up the blob exactly, so a single spare byte is an error.
    longer.push_back(0);
    cases.emplace_back("one byte too many", longer);
    cases.emplace_back("negative event count", BlobBuilder().Int16(0).Int32(-1).bytes);
    cases.emplace_back("huge event count",
                       BlobBuilder().Int16(0).Int32(0x7FFFFFFF).Double(1.0).Int16(0).bytes);
    cases.emplace_back("negative reading count", BlobBuilder().Int16(0).Int32(1).Double(1.0).Int16(-1).bytes);
    cases.emplace_back("reading count past the end",
                       BlobBuilder().Int16(0).Int32(1).Double(1.0).Int16(2).Int16(5).Double(5.0).bytes);
    // The valid day counts run from -657434 to 2958465, so the two plain numbers lie one day
    // outside. NaN compares false with everything, so a check that only looks for "too small" or
    // "too large" would let it through.
    const double notDates[] = {std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(), -657435.0, 2958466.0, 1e300};
    for (double notDate : notDates)
        cases.emplace_back("time " + std::to_string(notDate),
                           BlobBuilder().Int16(0).Int32(1).Double(notDate).Int16(0).bytes);

    for (const auto& [what, bytes] : cases)
    {
        // Each case starts with two events, otherwise a count of 0 afterwards would not prove that
        // the failed read cleared them.
        QVXMenSourceData data = TwoEvents();
        EXPECT_FALSE(data.FromBlob(BlobOf(bytes))) << what;
        EXPECT_EQ(data.GetEventCount(), 0) << what;
    }

    // The ends of the date range themselves are read.
    QVXMenSourceData data;
    EXPECT_TRUE(data.FromBlob(
        BlobOf(BlobBuilder().Int16(0).Int32(2).Double(-657434.0).Int16(0).Double(2958465.0).Int16(0).bytes)));
    std::vector<EventContent> expected = {{QVXOleDateTime(100, 1, 1, 0, 0, 0), {}},
                                          {QVXOleDateTime(9999, 12, 31, 0, 0, 0), {}}};
    EXPECT_EQ(ContentOf(data), expected);
}

TEST(QVXMenSourceData, CopiesAndClearing)
{
    QVXMenSourceData data = TwoEvents();
    data.SetExists(true);
    QVXMenSourceData copy;
    copy = data;
    // Takes noon and its readings out of the source only; the copy must keep both events, and it
    // also carries the exists flag.
    data.RemoveEvent(1);
    EXPECT_EQ(ContentOf(copy), ContentOf(TwoEvents()));
    EXPECT_TRUE(copy.Exists());

    copy.Clear();
    EXPECT_EQ(copy.GetEventCount(), 0);
    EXPECT_FALSE(copy.Exists());
    QVXValidationError error;
    EXPECT_TRUE(copy.Validate(error));
    // A cleared object can be filled again, with indexes starting at 0.
    EXPECT_EQ(copy.AddEvent(Noon), 0);
}
