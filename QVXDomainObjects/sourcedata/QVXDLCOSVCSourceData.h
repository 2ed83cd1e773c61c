#pragma once

#include "QVXSVCSourceData.h"

#include <cstdint>

// The volume trace of a diffusion manoeuvre: the slow-vital-capacity trace
// with eight manoeuvre marks that the acquisition writes, and the
// inspiratory capacity that the effort's look-up takes from the SVC test.
//
// The blob's test-specific block holds the marks as 16-bit words (times and
// manoeuvre values in hundredths, volumes in thousandths). Three layouts are
// read; the object's own layout (0 unless set) is the one written:
//   0: 16 bytes, every mark
//   1: 12 bytes, without the volumes at marks 3 and 4
//   2:  8 bytes, marks 1 to 4 without their volumes
// A volume mark the block lacks is taken from the trace at its time.
class QVXDLCOSVCSourceData : public QVXSVCSourceData
{
public:
    static constexpr int32_t LAYOUT_CURRENT = 0;
    static constexpr int32_t LAYOUT_NO_MARK_VOLUMES = 1;
    static constexpr int32_t LAYOUT_TIMES_ONLY = 2;

    QVXDLCOSVCSourceData();
    // Copies take the marks and the inspiratory capacity, never the layout:
    // a copy writes the current layout unless told otherwise.
    QVXDLCOSVCSourceData(const QVXDLCOSVCSourceData& other);
    QVXDLCOSVCSourceData& operator=(const QVXDLCOSVCSourceData& other);
    ~QVXDLCOSVCSourceData() override = default;

    // The SVC source data's Clear, every mark 0.0, the current layout.
    void Clear() override;
    // Then the volume at mark 3 and mark 4 from the trace where the block
    // had none (0.0 when the mark lies beyond the trace).
    void FromBlob(const QVXBlobData& blob) override;

    // 16, 12 or 8 bytes; any other length is reported and refused.
    bool ParseTestSpecificData(const uint8_t* block, int length) override;
    // A mark outside its 16-bit word is stored as the nearest value that
    // fits, and reported.
    void WriteTestSpecificData(QVXByteWriter& block) const override;
    int16_t GetTestSpecificDataSize() const override;

    double GetMark1() const { return m_mark1; }
    void SetMark1(double value) { m_mark1 = value; }
    double GetMark2() const { return m_mark2; }
    void SetMark2(double value) { m_mark2 = value; }
    double GetMark3Time() const { return m_mark3Time; }
    void SetMark3Time(double seconds) { m_mark3Time = seconds; }
    double GetMark3Volume() const { return m_mark3Volume; }
    void SetMark3Volume(double litres) { m_mark3Volume = litres; }
    double GetMark4Time() const { return m_mark4Time; }
    void SetMark4Time(double seconds) { m_mark4Time = seconds; }
    double GetMark4Volume() const { return m_mark4Volume; }
    void SetMark4Volume(double litres) { m_mark4Volume = litres; }
    double GetMark5() const { return m_mark5; }
    void SetMark5(double value) { m_mark5 = value; }
    double GetMark5Volume() const { return m_mark5Volume; }
    void SetMark5Volume(double value) { m_mark5Volume = value; }
    int32_t GetLayout() const { return m_layout; }
    void SetLayout(int32_t layout) { m_layout = layout; }

    // Litres, from the SVC effort of the same time; not stored in the blob.
    double GetInspiratoryCapacity() const { return m_inspiratoryCapacity; }
    void SetInspiratoryCapacity(double litres) { m_inspiratoryCapacity = litres; }

private:
    // The volume of the first point at or after the time; 0.0 when none.
    double VolumeAtTime(double seconds) const;

    double m_mark1 = 0.0;
    double m_mark2 = 0.0;
    double m_mark3Time = 0.0;
    double m_mark3Volume = 0.0;
    double m_mark4Time = 0.0;
    double m_mark4Volume = 0.0;
    double m_mark5 = 0.0;
    double m_mark5Volume = 0.0;
    int32_t m_layout = LAYOUT_CURRENT;
    double m_inspiratoryCapacity = 0.0;
};
