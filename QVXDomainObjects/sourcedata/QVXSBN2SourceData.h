#pragma once

#include "QVXSourceData.h"

#include <cstdint>

// The trace of a single-breath nitrogen manoeuvre: nitrogen against exhaled
// volume during one slow expiration after a breath of oxygen, with the
// phase marks found on it and the intercept of the plateau line that the
// effort fits. Its Clear declares the channels:
//   Volume x1000, stored, 16-bit
//   N2% x100, stored, 16-bit
// The blob's 14-byte test-specific block holds two sets of phase marks (the
// second set first, word by word) and the intercept in hundredths. Blocks of
// 10 bytes, from before the marks were indexes, hold the phase-3 marks as
// exhaled millilitres; reading converts them to indexes.
class QVXSBN2SourceData : public QVXSourceData
{
public:
    static constexpr int16_t TEST_SPECIFIC_DATA_SIZE = 14;
    static constexpr int16_t TEST_SPECIFIC_DATA_SIZE_V1 = 10;
    static constexpr int32_t BLOCK_VERSION_1 = 1;
    static constexpr int32_t BLOCK_VERSION_2 = 2;

    // Trace indexes of the phases: the nitrogen rise, the plateau and its
    // end (the onset of airway closure).
    struct PhaseMarks
    {
        int32_t phase2Start = 0;
        int32_t phase3Start = 0;
        int32_t phase3End = 0;
        friend bool operator==(const PhaseMarks&, const PhaseMarks&) = default;
    };

    QVXSBN2SourceData();

    // The base Clear, the channels declared again, the marks 0, the
    // intercept 0.0, block version 2.
    void Clear() override;
    // Then the marks of a 10-byte block become indexes.
    void FromBlob(const QVXBlobData& blob) override;

    bool ParseTestSpecificData(const uint8_t* block, int length) override;
    // A value outside its 16-bit word is stored as the nearest value that
    // fits, and reported.
    void WriteTestSpecificData(QVXByteWriter& block) const override;
    int16_t GetTestSpecificDataSize() const override;

    // Finds the phase marks on the trace; both sets get them.
    void CalculatePhases();
    void FindPhases() { CalculatePhases(); }
    // Fowler's anatomic dead space, litres of exhaled volume; 0.0 when the
    // phases give no split.
    double GetDeadSpaceVolume() const;
    double GetAnatomicDeadSpace() const { return GetDeadSpaceVolume(); }

    // The first set is the one the calculations read.
    const PhaseMarks& GetMarks() const { return m_marks; }
    void SetMarks(const PhaseMarks& marks) { m_marks = marks; }
    const PhaseMarks& GetSecondMarks() const { return m_secondMarks; }
    void SetSecondMarks(const PhaseMarks& marks) { m_secondMarks = marks; }
    // N2% at zero volume of the line the effort fits to phase 3.
    double GetPhase3Intercept() const { return m_phase3Intercept; }
    void SetPhase3Intercept(double percent) { m_phase3Intercept = percent; }
    int32_t GetBlockVersion() const { return m_blockVersion; }

private:
    int32_t m_blockVersion = BLOCK_VERSION_2;
    PhaseMarks m_marks;
    PhaseMarks m_secondMarks;
    double m_phase3Intercept = 0.0;
};
