#pragma once

#include "QVXDomainObject.h"
#include "QVXVKTRDefs.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QVXBlobData;
class QVXByteWriter;

// The sampled traces of one effort: a table of channels (volume, flow, time,
// a pressure ...), a run of trace points with one value per channel, and the
// sorted list of the trace points that an operator or a calculation marked.
// Efforts own their source data by value; the data store keeps it as a
// version-10 blob (ToBlob/FromBlob), which the graph controls read too.
//
// Channels are declared (AddChannel) before points are added, stored
// channels ahead of the others: the blob reader pairs the blob's channels
// with the object's channels by position. A subclass declares its channels
// in its own Clear, after the base Clear, and its constructor calls that
// Clear, so a new or cleared object is ready for AddTracePoint or FromBlob.
//
// Trace and selected indexes are 16-bit; -1 means "none".
class QVXSourceData : public QVXDomainObject
{
public:
    // One channel of the table.
    struct QVXChannelData
    {
        CHANNEL_ID channelId = CHAN_None;
        // Stored sample = value x multiplier. A read channel takes the
        // multiplier its samples were written with, so an older, coarser
        // trace reads and saves as it was stored.
        int16_t multiplier = -1;
        // Written to the blob.
        bool store = true;
        // Sample width in the blob: SAMPLE_WIDTH_16 or SAMPLE_WIDTH_32.
        int32_t width = 0;
        // One value per trace point.
        std::vector<double> values;
    };

    static constexpr int32_t SAMPLE_WIDTH_16 = 0;
    static constexpr int32_t SAMPLE_WIDTH_32 = 1;
    static constexpr int MAX_TRACE_POINTS = 32767;
    // The only blob version written or accepted.
    static constexpr int32_t BLOB_VERSION = 10;
    // What LookupPointValue answers for a channel the record does not hold.
    static constexpr double NO_POINT_VALUE = 3.4028234663852886e38;

    // The data state: what the object holds.
    static constexpr int DATA_STATE_EMPTY = 0;    // nothing (cleared, or an empty blob was read)
    static constexpr int DATA_STATE_LOADED = 1;   // data, acquired or read from a blob
    static constexpr int DATA_STATE_REJECTED = 3; // the last blob offered was refused

    QVXSourceData();
    // Copies by value: flags, counts, blob version, data state, selected
    // points and every channel with its values. The channel values are
    // shared with the copy until either changes them, so copying a long
    // trace costs nothing until then. A pointer from GetChannelData holds
    // while the object stays unchanged.
    QVXSourceData(const QVXSourceData& other) = default;
    QVXSourceData& operator=(const QVXSourceData& other) = default;
    ~QVXSourceData() override = default;

    // No channels, no points, nothing selected, data state 0, version 10.
    void Clear() override;

    virtual void RemoveAllSelectedPoints();
    // Appends one point (one value per channel, in channel order) after
    // CompleteTracePoint has filled its derived values; returns its index,
    // or -2 when the trace is full and -1 when the value count is wrong
    // (both reported, nothing changes).
    virtual int16_t AddTracePoint(const std::vector<double>& point);
    // Removes count points from start on; selected points inside the range
    // go, later ones move down with their points.
    virtual void RemoveTracePoints(int start, int count);
    // Lets a subclass fill derived channel values of a point before it is
    // stored. The base does nothing.
    virtual void CompleteTracePoint(std::vector<double>& point);

    // Rebuilds points, selected points and the test-specific data from a
    // version-10 blob; the outcome is the data state. An empty blob gives
    // state 0 and changes nothing. A blob that does not add up exactly
    // (version, sizes, counts, widths, a test-specific block the subclass
    // refuses) is reported and refused before anything is added: state 3,
    // the object otherwise as it was. Meant for a cleared object. Samples
    // are scaled by the multiplier written in the blob, which the channel
    // then keeps (and a 32-bit width likewise).
    virtual void FromBlob(const QVXBlobData& blob);
    // Writes the version-10 blob: the stored channels in channel order, the
    // selected points and the test-specific block. Returns false, leaving
    // the blob untouched, when the caller must not write it over the stored
    // one: the object holds a refused blob (data state 3), or it cannot be
    // written (a reported fault). A value that does not fit its sample width
    // is stored as the nearest value that does, and reported.
    bool ToBlob(QVXBlobData& blob) const;

    // The test-specific block of the blob. The reader hands the whole block
    // to ParseTestSpecificData (false refuses the blob); the writer lets
    // WriteTestSpecificData fill GetTestSpecificDataSize bytes. The base has
    // no block and accepts any.
    virtual bool ParseTestSpecificData(const uint8_t* block, int length);
    virtual void WriteTestSpecificData(QVXByteWriter& block) const;
    virtual int16_t GetTestSpecificDataSize() const;

    // Shifts the channel so that its smallest value becomes 0 and returns
    // the shift; derived values follow through CompleteTracePoint. 0.0 for
    // an absent or unstored channel; -NO_POINT_VALUE for a trace without
    // points, which stays as it is.
    virtual double OffsetChannelByMinimum(CHANNEL_ID channel);

    // Writes the "SourceData" text table of every channel to the file at
    // path, created or truncated: a debug and export aid that only runs when
    // a caller asks. False when the file cannot be written.
    virtual bool SaveTextTable(const std::string& path) const;

    // Appends a channel entry without values (with 0.0 for points already
    // held) and returns its index.
    int16_t AddChannel(CHANNEL_ID channel, int16_t multiplier, bool store, int32_t width);
    // First entry with that id; -1 when there is none.
    int16_t GetChannelIndex(CHANNEL_ID channel) const;
    // The channel's values, one per trace point; null when absent.
    const std::vector<double>* GetChannelData(CHANNEL_ID channel) const;
    // Appends the ids of all channels in order.
    void GetChannelIDs(std::vector<CHANNEL_ID>& ids) const;
    // The value as the blob gives it back for the channel at the index (the
    // value itself for a channel that is not stored, or no channel).
    double AsStored(int16_t channelIndex, double value) const;
    // The largest value the channel keeps when stored (beyond it the sample
    // width would clamp it); infinity for a channel that is not stored, or
    // no channel.
    double GetLargestStoredValue(CHANNEL_ID channel) const;
    // The channel's value at the trace index; 0.0 when the channel is
    // absent, and 0.0 with a report for an index outside the trace.
    double GetValue(CHANNEL_ID channel, int index) const;
    // Sets the channel's value at the trace index, as a derived channel is
    // filled after the points were added; false when the channel is absent,
    // and false with a report for an index outside the trace.
    bool SetValue(CHANNEL_ID channel, int index, double value);

    // Selects (keeping the list sorted, no duplicates) or deselects a trace
    // point. Selecting a selected point answers false; deselecting answers
    // true also when the point was not selected.
    bool SetPointSelected(bool select, int16_t index);
    // The trace index at that position of the selected list; -1 (reported)
    // for a position outside the list.
    int16_t GetSelectedPoint(int selectedIndex) const;
    // Every channel's value at the selected point into values[0 .. channel
    // count - 1]; a shorter array is lengthened first.
    bool GetSelectedPointValues(int16_t selectedIndex, std::vector<double>& values) const;
    // Empties values and appends the channel's value at each selected point;
    // returns how many. An absent channel is reported and gives 0.
    int GetSelectedChannelValues(CHANNEL_ID channel, std::vector<double>& values) const;
    // The same, under the name some callers use.
    int GetChannel(CHANNEL_ID channel, std::vector<double>& values) const
    {
        return GetSelectedChannelValues(channel, values);
    }
    double GetValueAtSelectedPoint(CHANNEL_ID channel, int selectedIndex) const;

    // Searches and measurements. Options of FindInChannel (0..11):
    //   0 first equal, 1 nearest, 2 smallest, 3 largest,
    //   4 first <, 5 first <=, 6 first >, 7 first >=  (forward from first),
    //   8 last <, 9 last <=, 10 last >=, 11 last >    (backward from last).
    // Indexes outside the array are not searched.
    static int16_t FindInChannel(int16_t first, int16_t last, const std::vector<double>& values, double value,
                                 int option);
    int16_t FindPointInRange(int16_t first, int16_t last, CHANNEL_ID channel, double value, int option) const;
    int16_t FindPoint(CHANNEL_ID channel, double value, int option) const;
    // A position in the selected list, searched over the channel's values at
    // the selected points.
    int16_t FindSelectedPoint(CHANNEL_ID channel, double value, int option) const;
    // The value at FindPoint(channel, 0.0, option), whose index goes to index.
    double GetValueAtFoundPoint(CHANNEL_ID channel, int option, int& index) const;
    // Follows a rise (peak) or a fall (minimum) from start until the value
    // has come back by more than the tolerance; -1 for an absent channel or
    // a start outside the trace.
    int FindLocalPeak(CHANNEL_ID channel, int start, double tolerance, bool forward) const;
    int FindLocalMinimum(CHANNEL_ID channel, int start, double tolerance, bool forward) const;
    // Alternating peaks and valleys (or valleys and peaks) as index pairs;
    // returns the number of pairs.
    int FindPeaksAndValleys(CHANNEL_ID channel, int start, double tolerance, bool forward, bool peakFirst,
                            std::vector<int>& indexes) const;
    // Trapezoidal integral of y over x from start to end; -1.0 when a channel
    // is absent or the range is empty or outside the trace.
    double IntegrateChannel(CHANNEL_ID x, CHANNEL_ID y, int16_t start, int16_t end) const;
    // Least-squares line y = intercept + slope x over the points whose x lies
    // above from and below the first point at or above to; product is
    // -(slope x intercept). False, outputs 0.0, for a range of fewer than two
    // points or a degenerate one; false, outputs untouched, for an absent
    // channel.
    bool FitLine(CHANNEL_ID x, CHANNEL_ID y, double from, double to, double& slope, double& product,
                 double& intercept) const;
    // FitLine, under the name some callers use.
    bool LinearRegression(CHANNEL_ID x, CHANNEL_ID y, double from, double to, double& slope, double& product,
                          double& intercept) const
    {
        return FitLine(x, y, from, to, slope, product, intercept);
    }
    // The highest (lowest) level that the channel holds within the tolerance
    // for a whole window of seconds on channel "Time"; -1 when it cannot be
    // searched.
    int16_t FindSustainedMax(int16_t start, int16_t end, double window, CHANNEL_ID channel,
                             double tolerance) const;
    int16_t FindSustainedMin(int16_t start, int16_t end, double window, CHANNEL_ID channel,
                             double tolerance) const;
    // The value of the channel in one sample record (values and channel ids
    // side by side); NO_POINT_VALUE when the record does not hold it.
    static double LookupPointValue(CHANNEL_ID channel, const std::vector<double>& values,
                                   const std::vector<CHANNEL_ID>& ids);

    int16_t GetTracePointCount() const { return m_tracePointCount; }
    int16_t GetChannelCount() const { return static_cast<int16_t>(Channels().size()); }
    int16_t GetStoredChannelCount() const { return m_storedChannelCount; }
    int16_t GetSelectedPointCount() const { return static_cast<int16_t>(m_selectedPoints.size()); }
    int32_t GetBlobVersion() const { return m_blobVersion; }
    // The acquisition sets DATA_STATE_LOADED once it has added its points.
    int GetDataState() const { return m_dataState; }
    void SetDataState(int state) { m_dataState = state; }

protected:
    // The base text table followed by a kind's own lines.
    bool SaveTextTableWithTrailer(const std::string& path, const std::string& trailer) const;

private:
    struct BlobLayout;

    const std::vector<QVXChannelData>& Channels() const { return *m_channels; }
    // The channel table for a change; a table shared with a copy is copied
    // first.
    std::vector<QVXChannelData>& EditChannels();
    const QVXChannelData* FindChannel(CHANNEL_ID channel) const;
    // Checks that the blob adds up exactly; reports the first fault.
    bool ReadBlobLayout(const uint8_t* bytes, size_t length, BlobLayout& layout) const;
    int16_t FindSustainedLevel(int16_t start, int16_t end, double window, CHANNEL_ID channel,
                               double tolerance, bool highest) const;
    int FindLocalExtreme(CHANNEL_ID channel, int start, double tolerance, bool forward, bool peak) const;

    int m_dataState = DATA_STATE_EMPTY;
    int16_t m_tracePointCount = 0;
    int16_t m_storedChannelCount = 0;
    int32_t m_blobVersion = BLOB_VERSION;
    std::vector<int16_t> m_selectedPoints;
    std::shared_ptr<std::vector<QVXChannelData>> m_channels;
};
