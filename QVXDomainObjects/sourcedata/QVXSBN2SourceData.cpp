/*
 * Keeps the phase marks of a single-breath nitrogen trace in two sets, together with a phase 3
 * intercept. The marks are either calculated from the trace, which fills both sets alike, or read
 * from the test-specific block, where the sets may differ. Blocks come in two layouts: the newer
 * holds point indices, the older holds volumes that FromBlob turns into indices once the trace is
 * loaded. Writing uses the newer layout only. The dead space is derived on request from the first
 * set.
 */
#include "QVXSBN2SourceData.h"

#include "QVXAssert.h"
#include "QVXByteReader.h"
#include "QVXByteWriter.h"
#include "QVXExpirogramPhases.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr double PHASE2_DELTA = 0.5;
constexpr double PHASE3_SLOPE_LIMIT = 5.0;
constexpr double PHASE3_END_TOLERANCE = 1.0;
constexpr double LITRES_PER_MILLILITRE = 0.001;
constexpr double HUNDREDTHS = 100.0;
constexpr int FIRST_AT_OR_ABOVE = 7;
// Keeps a whole number of hundredths (1.23 computed as 122.999...) from
// losing one on every store; 1.239 still truncates to 123.
constexpr double WORD_ROUNDING = 1e-6;

// Drops the fraction toward zero. NaN becomes 0 and values beyond 16 bits become the nearest
// limit, because converting them directly is undefined. The flag is only raised, never lowered, so
// one flag can collect the outcome of several calls.
int16_t ClampToWord(double value, bool& clamped)
{
    if (std::isnan(value))
    {
        clamped = true;
        return 0;
    }
    if (value > std::numeric_limits<int16_t>::max() || value < std::numeric_limits<int16_t>::min())
    {
        clamped = true;
        return value > 0.0 ? std::numeric_limits<int16_t>::max() : std::numeric_limits<int16_t>::min();
    }
    return static_cast<int16_t>(value);
}

const std::vector<double>& ChannelOrEmpty(const QVXSourceData& data, CHANNEL_ID channel)
{
    // Static, so that the returned reference stays valid after the call; a channel that is not
    // there then reads as one without points.
    static const std::vector<double> none;
    const std::vector<double>* values = data.GetChannelData(channel);
    return values != nullptr ? *values : none;
}
} // namespace

QVXSBN2SourceData::QVXSBN2SourceData()
{
    QVXSBN2SourceData::Clear();
}

void QVXSBN2SourceData::Clear()
{
    QVXSourceData::Clear();
    AddChannel(CHAN_Volume, 1000, true, SAMPLE_WIDTH_16);
    AddChannel(CHAN_N2Pct, 100, true, SAMPLE_WIDTH_16);
    m_blockVersion = BLOCK_VERSION_2;
    m_marks = PhaseMarks{};
    m_secondMarks = PhaseMarks{};
    m_phase3Intercept = 0.0;
}

void QVXSBN2SourceData::FromBlob(const QVXBlobData& blob)
{
    QVXSourceData::FromBlob(blob);
    // The conversion waits until the base has loaded the blob, because it searches the volume
    // channel. A stored 1500 becomes 1.5 litres and then the index of a trace point.
    if (m_blockVersion == BLOCK_VERSION_1)
    {
        // Millilitres of exhaled volume to the first point at or above them.
        for (int32_t* mark :
             {&m_marks.phase3Start, &m_marks.phase3End, &m_secondMarks.phase3Start, &m_secondMarks.phase3End})
            *mark = FindPoint(CHAN_Volume, *mark * LITRES_PER_MILLILITRE, FIRST_AT_OR_ABOVE);
        // The older layout has no phase 2 start, so it is found from the nitrogen values and
        // shared by both sets.
        const int32_t phase2Start = QVXExpirogramPhases::FindPhase2Start(ChannelOrEmpty(*this, CHAN_N2Pct), 0,
                                                                         GetTracePointCount(), PHASE2_DELTA);
        m_marks.phase2Start = phase2Start;
        m_secondMarks.phase2Start = phase2Start;
        // From here on the marks are indices; leaving the old version in place would make them
        // look like millilitres still.
        m_blockVersion = BLOCK_VERSION_2;
    }
    if (m_blockVersion != BLOCK_VERSION_2)
        QVX_REPORT("Invalid test specific data version: %d.", m_blockVersion);
}

bool QVXSBN2SourceData::ParseTestSpecificData(const uint8_t* block, int length)
{
    if ((length != TEST_SPECIFIC_DATA_SIZE && length != TEST_SPECIFIC_DATA_SIZE_V1) || block == nullptr)
    {
        QVX_REPORT("Invalid SBN2 source data size: %d.", length);
        return false;
    }
    QVXByteReader reader(block, static_cast<size_t>(length));
    auto read = [&reader]()
    {
        int16_t word = 0;
        reader.ReadInt16(word);
        return static_cast<int32_t>(word);
    };
    // The length alone tells the layouts apart, as the block holds no version word. Here the two
    // sets alternate, second set first, and the order must match WriteTestSpecificData.
    if (length == TEST_SPECIFIC_DATA_SIZE)
    {
        m_blockVersion = BLOCK_VERSION_2;
        m_secondMarks.phase2Start = read();
        m_marks.phase2Start = read();
        m_secondMarks.phase3Start = read();
        m_marks.phase3Start = read();
        m_secondMarks.phase3End = read();
        m_marks.phase3End = read();
    }
    else
    {
        m_blockVersion = BLOCK_VERSION_1;
        m_marks.phase2Start = 0;
        m_secondMarks.phase2Start = 0;
        // In this layout each set's words stand together, first set first. The values are still
        // millilitres until FromBlob converts them.
        m_marks.phase3Start = read();
        m_marks.phase3End = read();
        m_secondMarks.phase3Start = read();
        m_secondMarks.phase3End = read();
    }
    // The last word of both layouts, in hundredths: 123 reads as 1.23.
    m_phase3Intercept = read() / HUNDREDTHS;
    return true;
}

void QVXSBN2SourceData::WriteTestSpecificData(QVXByteWriter& block) const
{
    bool clamped = false;
    for (int32_t mark : {m_secondMarks.phase2Start, m_marks.phase2Start, m_secondMarks.phase3Start,
                         m_marks.phase3Start, m_secondMarks.phase3End, m_marks.phase3End})
        block.WriteInt16(ClampToWord(mark, clamped));
    const double hundredths = m_phase3Intercept * HUNDREDTHS;
    // The small nudge points away from zero, so negative intercepts behave like positive ones:
    // -1.239 is stored as -123.
    block.WriteInt16(
        ClampToWord(std::trunc(hundredths + (hundredths >= 0.0 ? WORD_ROUNDING : -WORD_ROUNDING)), clamped));
    // One report covers the whole block, however many words were clamped.
    if (clamped)
        QVX_REPORT("A SBN2 phase mark or intercept does not fit the source data and was stored clamped.");
}

int16_t QVXSBN2SourceData::GetTestSpecificDataSize() const
{
    return TEST_SPECIFIC_DATA_SIZE;
}

void QVXSBN2SourceData::CalculatePhases()
{
    const std::vector<double>& volume = ChannelOrEmpty(*this, CHAN_Volume);
    const std::vector<double>& nitrogen = ChannelOrEmpty(*this, CHAN_N2Pct);
    const int n = GetTracePointCount();
    // Only the phase 3 start is searched on the smoothed nitrogen; the phase 2 start and the phase
    // 3 end use the raw values.
    const std::vector<double> smoothed = QVXExpirogramPhases::TrailingMean(nitrogen);

    PhaseMarks marks;
    marks.phase2Start = QVXExpirogramPhases::FindPhase2Start(nitrogen, 0, n, PHASE2_DELTA);
    marks.phase3Start =
        QVXExpirogramPhases::FindPhase3Start(volume, smoothed, marks.phase2Start, n - 2, PHASE3_SLOPE_LIMIT);
    // Without points there is nothing to search, and phase 3 stays empty, with its end equal to
    // its start.
    marks.phase3End = marks.phase3Start;
    if (n > 0)
    {
        QVXExpirogramPhases::Phase3EndSearch search;
        search.phase3Start = marks.phase3Start;
        search.end = n;
        search.lastMaximum = n - 1;
        search.lastResidual = n - 2;
        search.fitFirst = 0;
        search.fitLast = n - 1;
        search.tolerance = PHASE3_END_TOLERANCE;
        search.reportAsSBN2 = true;
        marks.phase3End = QVXExpirogramPhases::FindPhase3End(volume, nitrogen, search);
    }
    // Both sets are overwritten, so marks that were loaded or set before are lost.
    m_marks = marks;
    m_secondMarks = marks;
}

double QVXSBN2SourceData::GetDeadSpaceVolume() const
{
    // Marks of a stored record may lie outside the trace.
    if (!QVXExpirogramPhases::MarksFitTrace(m_marks.phase2Start, m_marks.phase3Start, m_marks.phase3End,
                                            GetTracePointCount()))
        return 0.0;
    const std::vector<double>& volume = ChannelOrEmpty(*this, CHAN_Volume);
    const int index = QVXExpirogramPhases::FindEqualAreaPoint(volume, ChannelOrEmpty(*this, CHAN_N2Pct),
                                                              m_marks.phase2Start, m_marks.phase3Start);
    // A result of 0.0 covers both marks that do not fit the trace and a search that finds no
    // equal-area point.
    return index >= 0 ? volume[static_cast<size_t>(index)] : 0.0;
}
