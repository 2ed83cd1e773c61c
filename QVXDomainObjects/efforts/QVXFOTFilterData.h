#pragma once

#include "QVXDomainObject.h"

#include <cstdint>
#include <vector>

class QVXBlobData;

// A frequency table of the forced-oscillation test: per oscillation
// frequency (Hz) a coherence, a resistance R and a reactance X. An FOT
// effort holds its measurement and its bacterial filter's response in two
// of these; a bacterial filter holds its response in one.
class QVXFOTFilterData : public QVXDomainObject
{
public:
    // Type codes.
    static constexpr int32_t MeasuredEffort = 1;
    // Read as a measured effort.
    static constexpr int32_t MeasuredEffortAlso = 2;
    static constexpr int32_t PredictedOrSDRow = 3;
    static constexpr int32_t BacterialFilter = 4;

    // The frequency that point 0 stands for, and the step between points.
    static constexpr double FirstPointHz = 4.0;
    static constexpr double PointStepHz = 2.0;

    // What reading or writing a FilterData blob came to.
    enum class BlobResult
    {
        Done,
        // A value is not a finite number.
        NotFinite,
        // The coherence, R or X column is not as long as the frequencies.
        ColumnsDiffer,
        // More points than a blob can hold.
        TooLarge
    };

    QVXFOTFilterData();
    // Both copy the record flags, the four columns, the type code, the
    // point count and the first frequency.
    QVXFOTFilterData(const QVXFOTFilterData& other) = default;
    QVXFOTFilterData& operator=(const QVXFOTFilterData& other) = default;
    ~QVXFOTFilterData() override = default;

    // Empty columns, type code 0, no point, first frequency 4 Hz.
    void Clear() override;

    // Replaces the frequency column; the point count and the first frequency
    // follow it.
    void SetFrequencies(const std::vector<double>& frequencies);
    // Replace the coherence, R and X column.
    void SetColumn2(const std::vector<double>& coherence);
    void SetColumn3(const std::vector<double>& R);
    void SetColumn4(const std::vector<double>& X);

    // Store one value of point i, growing its column with 0.0 as needed, and
    // make sure the frequency column reaches point i.
    void SetCoherence(int i, double value);
    void SetR(int i, double value);
    void SetX(int i, double value);
    // Points are set in increasing order from 0, so a point that extends the
    // frequency column gets 4 + 2 i Hz; points skipped over stay 0 Hz.
    void EnsureFrequency(int i);

    int32_t GetCount() const { return m_count; }
    // Takes the point count from the frequency column; false for a table
    // without points or with a value column of another length (a measured
    // table needs its coherence too).
    bool IsValid();

    const std::vector<double>& GetFrequencies() const { return m_frequencies; }
    const std::vector<double>& GetColumn2() const { return m_coherence; }
    const std::vector<double>& GetColumn3() const { return m_R; }
    const std::vector<double>& GetColumn4() const { return m_X; }
    int32_t GetTypeCode() const { return m_typeCode; }
    void SetTypeCode(int32_t typeCode) { m_typeCode = typeCode; }
    double GetFirstFrequency() const { return m_firstFrequency; }

    // The FilterData blob of a bacterial filter: one 32-byte record per
    // point, no header. Reading makes this a bacterial-filter table of the
    // whole records the blob holds (a remainder is ignored); a blob that is
    // refused leaves the table cleared.
    BlobResult ReadFilterData(const QVXBlobData& blob);
    // A refused table leaves the blob empty.
    BlobResult WriteFilterData(QVXBlobData& blob) const;

private:
    // False, reported, for a negative point index.
    bool IsPointIndex(int i) const;
    void SetPointValue(std::vector<double>& column, int i, double value);

    std::vector<double> m_coherence;
    std::vector<double> m_R;
    std::vector<double> m_X;
    std::vector<double> m_frequencies;
    int32_t m_typeCode = 0;
    int32_t m_count = 0;
    double m_firstFrequency = FirstPointHz;
};
