/*
 * Turns recorded analyzer samples into test figures and plans the table that holds them. The
 * window functions convert seconds to a row range, walk the rows that carry a value and answer 0
 * when none does. The oxygen functions derive the switching sequence, run length and buffer size
 * from the same phase durations, so a change to the phases concerns all three. SetupColumns only
 * makes a plan; ApplyLayout then shapes the table from it, and AppendBreathRows relies on the
 * channel order planned for the breath display. No state is kept here between calls.
 */
#include "KTRTesterCalculations.h"

#include "QVXFormat.h"
#include "QVXVKTRDefs.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{
constexpr double Missing = QVXTextTableColumn::MissingValue;
constexpr int MaximumPositions = 8;
constexpr CHANNEL_ID TimeChannel = CHANNEL_ID(1);

struct WindowRows
{
    int first;
    int count;
};

// The start is cut down to a whole row while the length is rounded to the nearest. At rate 50, a
// start of 1.99 s gives row 99 (from 99.5), and a length of 0.25 s gives 13 rows (12.5 + 0.5), so
// rows 99 to 111.
WindowRows RowsOf(int rate, double startSeconds, double lengthSeconds)
{
    return {int(std::trunc(startSeconds * rate)), int(std::trunc(lengthSeconds * rate + 0.5))};
}

// Walks the values of a row range that carry data.
template <typename Visit>
void ForEachValue(const QVXTextTable& table, int column, int first, int count, Visit visit)
{
    const QVXTextTableColumn* values = table.GetColumn(column);
    // A column past the table's count ends the walk without a visit, so callers see it as a window
    // without data.
    if (values == nullptr || column >= table.GetColumnCount())
        return;
    // A negative first row shortens the window instead of shifting it, because the end stays at
    // first + count: first -3 with count 10 visits rows 0 to 6.
    for (int row = std::max(first, 0); row < first + count; ++row)
    {
        const double value = values->GetValue(row);
        if (value != Missing)
            visit(value);
    }
}

double MeanOf(const QVXTextTable& table, int column, int first, int count)
{
    double sum = 0.0;
    int taken = 0;
    ForEachValue(table, column, first, count,
                 [&](double value)
                 {
                     sum += value;
                     ++taken;
                 });
    // Divides by the values actually taken, not by count, so gaps in the recording do not pull the
    // mean towards 0.
    return taken > 0 ? sum / taken : 0.0;
}

// Without a value it answers false and leaves the two start limits in smallest and largest, so
// callers must test the result before using them.
bool ExtremesOf(const QVXTextTable& table, int column, int first, int count, double& smallest,
                double& largest)
{
    smallest = std::numeric_limits<double>::max();
    largest = std::numeric_limits<double>::lowest();
    bool any = false;
    ForEachValue(table, column, first, count,
                 [&](double value)
                 {
                     smallest = std::min(smallest, value);
                     largest = std::max(largest, value);
                     any = true;
                 });
    return any;
}

KTRTesterCalculations::Column ChannelColumn(CHANNEL_ID channel, int pen)
{
    KTRTesterCalculations::Column column;
    column.channel = channel;
    column.pen = pen;
    column.name = GetChannelName(channel);
    return column;
}
} // namespace

// Slot 1 has an identifier of its own, and slots from 2 on count up from the second channel: slot
// 2 adds 0, slot 5 adds 3. The slot is not range-checked; the volume and oxygen channels follow
// the same scheme.
CHANNEL_ID KTRTesterCalculations::LowFlowChannel(int slot)
{
    return slot == 1 ? CHAN_LoFlowZeroV : CHANNEL_ID(CHAN_LoFlow2ZeroV + slot - 2);
}

CHANNEL_ID KTRTesterCalculations::VolumeChannel(int slot)
{
    return slot == 1 ? CHAN_Volume : CHANNEL_ID(CHAN_Volume2 + slot - 2);
}

CHANNEL_ID KTRTesterCalculations::OxygenChannel(int slot)
{
    return slot == 1 ? CHAN_O2V : CHANNEL_ID(CHAN_O2V2 + slot - 2);
}

double KTRTesterCalculations::WindowMean(const QVXTextTable& table, int column, int rate, double startSeconds,
                                         double lengthSeconds)
{
    const WindowRows rows = RowsOf(rate, startSeconds, lengthSeconds);
    return MeanOf(table, column, rows.first, rows.count);
}

double KTRTesterCalculations::WindowSpan(const QVXTextTable& table, int column, int rate, double startSeconds,
                                         double lengthSeconds)
{
    const WindowRows rows = RowsOf(rate, startSeconds, lengthSeconds);
    double smallest = 0.0, largest = 0.0;
    if (!ExtremesOf(table, column, rows.first, rows.count, smallest, largest))
        return 0.0;
    return largest - smallest;
}

// Only the two extremes can be the farthest from the reference, so the rows between need no look.
// With reference 2.0 and values from 1.7 to 2.2, below is -0.3 and above is 0.2, and the answer is
// -0.3.
double KTRTesterCalculations::WindowDeviation(const QVXTextTable& table, int column, double reference,
                                              int rate, double startSeconds, double lengthSeconds)
{
    const WindowRows rows = RowsOf(rate, startSeconds, lengthSeconds);
    double smallest = 0.0, largest = 0.0;
    if (!ExtremesOf(table, column, rows.first, rows.count, smallest, largest))
        return 0.0;
    const double below = smallest - reference;
    const double above = largest - reference;
    return std::fabs(below) > std::fabs(above) ? below : above;
}

// Takes the mean of the window's first and last quarter second as its two levels, then searches
// from the window's first row for the first value at or past the threshold. Both levels are handed
// back even when the answer is 0. The answer includes startSeconds, so it counts from row 0 of the
// table.
double KTRTesterCalculations::ResponseTime(const QVXTextTable& table, int column, int rate, double percent,
                                           double startSeconds, double lengthSeconds, double& startLevel,
                                           double& endLevel)
{
    const WindowRows rows = RowsOf(rate, startSeconds, lengthSeconds);
    // Integer division: rate 50 averages 12 rows at each end. A rate below 4 leaves no rows, and
    // both levels become 0.
    const int quarter = rate / 4;
    startLevel = MeanOf(table, column, rows.first, quarter);
    endLevel = MeanOf(table, column, rows.first + rows.count - quarter, quarter);
    // With levels 1.0 and 3.0 and percent 90 the threshold is 2.8. A falling signal from 3.0 to
    // 1.0 gives 1.2, since the difference is then negative.
    const double threshold = startLevel + (endLevel - startLevel) * percent * 0.01;
    const QVXTextTableColumn* values = table.GetColumn(column);
    if (values == nullptr || rate <= 0)
        return 0.0;
    // The direction decides the comparison; equal levels count as falling.
    const bool rising = endLevel > startLevel;
    for (int index = 0; index < rows.count; ++index)
    {
        const double value = values->GetValue(rows.first + index);
        if (value == Missing)
            continue;
        // A first hit at index 25 with rate 50 and a window starting at 30 s answers 30.5.
        if (rising ? value >= threshold : value <= threshold)
            return startSeconds + double(index) / rate;
    }
    return 0.0;
}

// Each entry holds a sample offset, a 1 or 0, and the switch it concerns. With soak 30 s, flush 10
// s and rate 50, the steps after the start fall at samples 1500, 2000, 2500 and 3000. Entries are
// listed in order of time, and the last three share the offset at which the cool-down begins.
std::vector<IOAction> KTRTesterCalculations::OxygenActions(int soakSeconds, int flushSeconds, int rate)
{
    const int soak = soakSeconds * rate;
    const int flush = flushSeconds * rate;
    return {
        {0, 1, IOSW_O2Heater},
        {0, 1, IOSW_CPXSpanGas},
        {0, 1, IOSW_GXVacuum},
        {soak, 1, IOSW_CPXRefGas},
        {soak + flush, 1, IOSW_CPXCalGas},
        {soak + 2 * flush, 1, IOSW_CPXRefGas},
        {soak + 3 * flush, 0, IOSW_CPXRefGas},
        {soak + 3 * flush, 0, IOSW_GXVacuum},
        {soak + 3 * flush, 0, IOSW_O2Heater},
    };
}

// Three flushes match the three gas steps after the soak in OxygenActions. With 30, 10 and 30 s at
// rate 50 this is 4500 samples, 1500 of them after the last action at 3000.
int KTRTesterCalculations::OxygenTotalSamples(int soakSeconds, int flushSeconds, int coolDownSeconds,
                                              int rate)
{
    return rate * (soakSeconds + 3 * flushSeconds + coolDownSeconds);
}

int KTRTesterCalculations::OxygenBufferMinutes(int soakSeconds, int flushSeconds, int coolDownSeconds)
{
    // Adding 59 rounds each phase up to whole minutes, and the three flushes count as one phase.
    // Soak 30, flush 25 and cool-down 30 s give 1, 2 and 1, so the answer is 2.
    return std::max({(soakSeconds + 59) / 60, (3 * flushSeconds + 59) / 60, (coolDownSeconds + 59) / 60});
}

KTRTesterCalculations::Layout KTRTesterCalculations::SetupColumns(int mode, int displayType, int testStep,
                                                                  const std::vector<std::string>& serials,
                                                                  const KTRTesterRegistry& settings)
{
    Layout layout;
    layout.channels.push_back(TimeChannel);
    Column time;
    time.channel = TimeChannel;
    time.pen = 0;
    time.format = 't';
    time.name = "Tempo";
    layout.columns.push_back(time);

    const int positions = std::min<int>(MaximumPositions, int(serials.size()));
    if (mode == 1)
    {
        int filled = 0;
        for (int slot = 1; slot <= positions; ++slot)
            filled += serials[size_t(slot - 1)].empty() ? 0 : 1;
        // With at most half the positions filled there are enough pens for flow and volume
        // together. With 8 positions, 4 filled ones still qualify and 5 do not.
        const bool fewPositions = filled <= positions / 2;
        int used = 0;
        for (int slot = 1; slot <= positions; ++slot)
        {
            if (serials[size_t(slot - 1)].empty())
                continue;
            ++used;
            int flowPen = -1, volumePen = -1;
            // Pens go by the order of filled slots here, not by slot number. With 8 positions and
            // slots 2 and 5 filled, flow gets pens 1 and 2, and in step 3 volume gets pens 5 and
            // 6. Otherwise each slot uses its own number, for volume in step 3 and for flow in the
            // other steps.
            if (fewPositions)
            {
                flowPen = used;
                if (testStep == 3)
                    volumePen = positions / 2 + used;
            }
            else if (testStep == 3)
                volumePen = slot;
            else
                flowPen = slot;
            // Both channels are recorded in any case; the pen of -1 does not take a column out of
            // the table.
            layout.channels.push_back(LowFlowChannel(slot));
            layout.channels.push_back(VolumeChannel(slot));
            layout.columns.push_back(ChannelColumn(LowFlowChannel(slot), flowPen));
            layout.columns.push_back(ChannelColumn(VolumeChannel(slot), volumePen));
        }
    }
    else if (mode == 2)
    {
        for (int slot = 1; slot <= positions; ++slot)
        {
            if (serials[size_t(slot - 1)].empty())
                continue;
            layout.channels.push_back(OxygenChannel(slot));
            layout.columns.push_back(ChannelColumn(OxygenChannel(slot), slot));
        }
    }
    else if (displayType == 1)
    {
        // The breath state is recorded but gets no table column, so from here on the channel list
        // runs one ahead of the columns. AppendBreathRows depends on the state being second.
        layout.channels.push_back(CHAN_BrState);
        for (size_t position = 0; position < settings.BxBChanSettings.size(); ++position)
        {
            const CHANNEL_ID channel = CHANNEL_ID(settings.BxBChanSettings[position]);
            if (channel == 0)
                continue;
            layout.channels.push_back(channel);
            // Pens follow the position in the settings, so skipping an unset channel does not
            // renumber the later ones.
            layout.columns.push_back(ChannelColumn(channel, int(position) + 1));
        }
    }
    else
    {
        const std::vector<KTRTesterRegistry::INPUT_CHAN_SETTINGS>* lists[2] = {&settings.InputChanSettings,
                                                                               &settings.Input2ChanSettings};
        for (int list = 0; list < 2; ++list)
            for (int slot = 0; slot < KTRTesterRegistry::PensPerAxis && slot < int(lists[list]->size());
                 ++slot)
            {
                const CHANNEL_ID channel = CHANNEL_ID((*lists[list])[size_t(slot)].channel);
                if (channel == 0)
                    continue;
                layout.channels.push_back(channel);
                // The second list's pens continue after the first's: its slot 0 gets PensPerAxis +
                // 1. Unset slots leave their pen number unused.
                layout.columns.push_back(
                    ChannelColumn(channel, list * KTRTesterRegistry::PensPerAxis + slot + 1));
            }
    }
    return layout;
}

void KTRTesterCalculations::ApplyLayout(const Layout& layout, QVXTextTable& table)
{
    table.SetColumnCount(int(layout.columns.size()));
    // The bound is checked against the table as well, in case it holds fewer columns than were
    // asked for.
    for (size_t index = 0; index < layout.columns.size() && int(index) < table.GetColumnCount(); ++index)
    {
        const Column& column = layout.columns[index];
        table.SetColumn(int(index), column.pen, 12, column.decimals, column.format);
        table.SetColumnName(int(index), column.name);
    }
    table.ClearColumn(-1);
}

// The caller keeps lastState between calls, so a breath whose 2 ends one block and whose 3 opens
// the next is still found. For states 2, 2, 3, 3 just the third sample makes a row.
int KTRTesterCalculations::AppendBreathRows(const std::vector<double>& values, size_t channels,
                                            int& lastState, QVXTextTable& table)
{
    constexpr int Inspiring = 2;
    constexpr int Ended = 3;
    // Time and state must both be present, because cells[1] is read for each sample.
    if (channels < 2)
        return 0;
    int added = 0;
    // Stops before an incomplete sample at the end of values, which would otherwise be read past
    // its end.
    for (size_t sample = 0; sample + channels <= values.size(); sample += channels)
    {
        const double* cells = &values[sample];
        const int state = int(cells[1]);
        if (lastState == Inspiring && state == Ended)
        {
            table.SetColumnValues(0, true, {cells[0]});
            // Channel 2 goes to column 1, and so on, because the state in cell 1 has no column.
            for (size_t channel = 2; channel < channels && int(channel) - 1 < table.GetColumnCount();
                 ++channel)
                table.SetColumnValues(int(channel) - 1, true, {cells[channel]});
            ++added;
        }
        lastState = state;
    }
    return added;
}

// The fields must stay in the order of OxygenResultsHeader: gas percentages, phase seconds,
// voltages, then the two response times. The widths are minimums, so 21 prints as " 21.00" and a
// wider value pushes the rest to the right.
std::string KTRTesterCalculations::FormatOxygenResultLine(const KTRTesterRegistry::O2_TEST_SETTINGS& settings,
                                                          const OxygenResult& result)
{
    return result.startTime +
           QVXFormat(",%6.2f,%6.2f,%6.2f", settings.SoakO2Pct, settings.RefO2Pct, settings.CalO2Pct) +
           QVXFormat(",  %4d,    %3d,    %4d", settings.SoakSeconds, settings.RespFlushSeconds,
                     settings.CoolDownSeconds) +
           QVXFormat(",%7.3f,%7.3f,%7.3f,%7.3f", result.soakValue, result.refV, result.calV, result.refV2) +
           QVXFormat(",  %5.3f,   %5.3f\n", result.resp1, result.resp2);
}

bool KTRTesterCalculations::AppendOxygenResult(const std::string& path,
                                               const KTRTesterRegistry::O2_TEST_SETTINGS& settings,
                                               const OxygenResult& result, std::string* error)
{
    const auto fail = [error](int code)
    {
        if (error != nullptr)
            *error = std::strerror(code);
        return false;
    };
    std::FILE* file = std::fopen(path.c_str(), "a");
    if (file == nullptr)
        return fail(errno);
    // Append mode does not promise a position at the end before the first write, so the seek is
    // needed for ftell to tell the file's size.
    std::fseek(file, 0, SEEK_END);
    const bool empty = std::ftell(file) == 0;
    std::string text =
        (empty ? std::string(OxygenResultsHeader) : std::string()) + FormatOxygenResultLine(settings, result);
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Saved before fclose, which may change errno.
    const int writeError = errno;
    // Buffered text may not reach the file until the close, so a failing close counts as a failed
    // write.
    if (std::fclose(file) != 0)
        return fail(errno);
    return written || fail(writeError);
}
