/*
 * Keeps frequency, coherence, R and X as four parallel columns and converts them to and from a
 * packed blob. The frequency column leads: the point count is taken from it, and storing a single
 * coherence, R or X value also extends it to that point. The columns may differ in length while a
 * table is being filled, so both the validity check and the writer compare lengths. Reading
 * collects the values in local columns and hands them over only once the last record has passed.
 */
#include "QVXFOTFilterData.h"

#include "QVXAssert.h"
#include "QVXBlobData.h"
#include "QVXByteReader.h"
#include "QVXByteWriter.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace
{
// FilterData record, little-endian IEEE doubles:
//   offset  0  frequency (Hz)
//   offset  8  coherence
//   offset 16  R
//   offset 24  X
constexpr size_t DoubleBytes = 8;
constexpr size_t RecordBytes = 4 * DoubleBytes;

int32_t CountOf(const std::vector<double>& column)
{
    return static_cast<int32_t>(column.size());
}
} // namespace

QVXFOTFilterData::QVXFOTFilterData()
{
    Clear();
}

void QVXFOTFilterData::Clear()
{
    m_coherence.clear();
    m_R.clear();
    m_X.clear();
    m_frequencies.clear();
    m_typeCode = 0;
    m_count = 0;
    m_firstFrequency = FirstPointHz;
    QVXDomainObject::Clear();
}

void QVXFOTFilterData::SetFrequencies(const std::vector<double>& frequencies)
{
    m_frequencies = frequencies;
    m_count = CountOf(m_frequencies);
    // Without frequencies the first one is that of point 0.
    m_firstFrequency = m_frequencies.empty() ? FirstPointHz : m_frequencies.front();
}

void QVXFOTFilterData::SetColumn2(const std::vector<double>& coherence)
{
    m_coherence = coherence;
}

void QVXFOTFilterData::SetColumn3(const std::vector<double>& R)
{
    m_R = R;
}

void QVXFOTFilterData::SetColumn4(const std::vector<double>& X)
{
    m_X = X;
}

void QVXFOTFilterData::SetCoherence(int i, double value)
{
    SetPointValue(m_coherence, i, value);
}

void QVXFOTFilterData::SetR(int i, double value)
{
    SetPointValue(m_R, i, value);
}

void QVXFOTFilterData::SetX(int i, double value)
{
    SetPointValue(m_X, i, value);
}

// A point that already has a frequency keeps it. With 4 and 6 Hz present, i = 4 grows the column
// to five entries: points 2 and 3 become 0 Hz and point 4 becomes 4 + 2 * 4 = 12 Hz.
void QVXFOTFilterData::EnsureFrequency(int i)
{
    if (!IsPointIndex(i))
        return;
    const size_t point = static_cast<size_t>(i);
    // An empty column grows like any other, so that the frequency stays at
    // the index of its point.
    if (point >= m_frequencies.size())
    {
        m_frequencies.resize(point + 1, 0.0);
        m_frequencies[point] = FirstPointHz + PointStepHz * i;
    }
    m_count = CountOf(m_frequencies);
}

bool QVXFOTFilterData::IsValid()
{
    m_count = CountOf(m_frequencies);
    if ((m_typeCode == MeasuredEffort || m_typeCode == MeasuredEffortAlso) && CountOf(m_coherence) != m_count)
        return false;
    if (m_count == 0)
        return false;
    // An empty X or R column passes as absent; one that holds values must reach every point.
    if (!m_X.empty() && CountOf(m_X) != m_count)
        return false;
    if (!m_R.empty() && CountOf(m_R) != m_count)
        return false;
    return true;
}

QVXFOTFilterData::BlobResult QVXFOTFilterData::ReadFilterData(const QVXBlobData& blob)
{
    Clear();
    // Only whole records are read; bytes after the last one are ignored.
    const size_t count = blob.GetLength() / RecordBytes;
    // A blob of 80 bytes gives 2 records, so the reader is limited to 64 bytes.
    const size_t length = count * RecordBytes;
    std::vector<double> frequencies(count);
    std::vector<double> coherence(count);
    std::vector<double> R(count);
    std::vector<double> X(count);
    QVXByteReader reader(blob.Lock(), length);
    for (size_t point = 0; point < count; ++point)
    {
        // The order of the pointers is the record layout and must stay the same as in
        // WriteFilterData.
        for (double* value : {&frequencies[point], &coherence[point], &R[point], &X[point]})
        {
            // A failed read gives the same result as a NaN or an infinity. The values so far are
            // only in the local columns, so the table stays cleared.
            if (!reader.ReadDouble(*value) || !std::isfinite(*value))
                return BlobResult::NotFinite;
        }
    }

    m_typeCode = BacterialFilter;
    SetFrequencies(frequencies);
    SetColumn2(coherence);
    SetColumn3(R);
    SetColumn4(X);
    return BlobResult::Done;
}

QVXFOTFilterData::BlobResult QVXFOTFilterData::WriteFilterData(QVXBlobData& blob) const
{
    // Freed before the checks, so that each early return leaves no old data behind.
    blob.Free();
    const size_t count = m_frequencies.size();
    if (m_coherence.size() != count || m_R.size() != count || m_X.size() != count)
        return BlobResult::ColumnsDiffer;
    // Keeps the byte count within 32 bits: up to 134217727 points of 32 bytes pass, and the cast
    // at SetData then loses nothing.
    if (count > std::numeric_limits<uint32_t>::max() / RecordBytes)
        return BlobResult::TooLarge;
    if (count == 0)
        return BlobResult::Done;

    std::vector<uint8_t> bytes(count * RecordBytes);
    QVXByteWriter writer(bytes.data(), bytes.size());
    for (size_t point = 0; point < count; ++point)
    {
        for (double value : {m_frequencies[point], m_coherence[point], m_R[point], m_X[point]})
        {
            // The blob is filled only after the loop, so a bad value drops the whole buffer and
            // not just its own record.
            if (!std::isfinite(value))
                return BlobResult::NotFinite;
            writer.WriteDouble(value);
        }
    }
    blob.SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return BlobResult::Done;
}

bool QVXFOTFilterData::IsPointIndex(int i) const
{
    if (i < 0)
    {
        QVX_REPORT("Invalid FOT point index: %d.", i);
        return false;
    }
    return true;
}

// On an empty table, storing R at point 2 makes the R column 0.0, 0.0, value and the frequency
// column 0, 0, 8 Hz.
void QVXFOTFilterData::SetPointValue(std::vector<double>& column, int i, double value)
{
    // Must come before the cast, which would turn a negative index into a huge column size.
    if (!IsPointIndex(i))
        return;
    const size_t point = static_cast<size_t>(i);
    if (point >= column.size())
        column.resize(point + 1, 0.0);
    column[point] = value;
    EnsureFrequency(i);
}
