#pragma once

#include "QVXChanModel.h"

#include <cfloat>
#include <string>
#include <vector>

// One signal of the hardware layer, from a raw input volt to a derived
// engineering value. Update runs an input through the calibration chain:
// offset, channel model, gain, post-offset, limits, moving average, delay.
// Derived channel kinds obtain their input in UpdateFromSources.
//
// Devices embed arrays of channels and link them by pointer, so a channel is
// default-constructible and never copied.
class QVXChannel
{
public:
    QVXChannel() = default;
    QVXChannel(const QVXChannel&) = delete;
    QVXChannel& operator=(const QVXChannel&) = delete;
    virtual ~QVXChannel();

    virtual std::string GetCalString() const;
    virtual std::string FormatValue() const;
    // Sizes the averaging and delay rings for the frequency; Update then
    // allocates nothing.
    virtual void SetSampleFrequency(int hz);
    // Clears the state, the tables, the rings and the model; keeps the
    // active flag, limits, frequency, seconds, source and format settings.
    virtual void Reset();
    // False while the source has not been updated for this sample.
    virtual bool UpdateFromSources();

    void Update(double input);

    // Step tables [V1, B1, V2, B2, ..., Vn]: the first value whose following
    // bound is at least x, else the last value read.
    double GetOffset(double x) const;
    double GetGain(double x) const;
    double GetPostOffset(double x) const;

    void SetOffsets(const std::vector<double>& offsets) { m_offsets = offsets; }
    void SetGains(const std::vector<double>& gains) { m_gains = gains; }
    void SetPostOffsets(const std::vector<double>& postOffsets) { m_postOffsets = postOffsets; }
    // A one-value table applies to every input.
    void SetOffset(double offset);
    void SetGain(double gain);
    void SetPostOffset(double postOffset);
    const std::vector<double>& GetOffsets() const { return m_offsets; }
    const std::vector<double>& GetGains() const { return m_gains; }
    const std::vector<double>& GetPostOffsets() const { return m_postOffsets; }

    bool IsActive() const { return m_active; }
    void SetActive(bool active) { m_active = active; }
    bool IsUpdated() const { return m_updated; }
    void SetUpdated(bool updated) { m_updated = updated; }
    int GetUpdateCount() const { return m_updateCount; }
    int GetSampleFrequency() const { return m_sampleFrequency; }
    double GetValue() const { return m_value; }

    double GetMinLimit() const { return m_minLimit; }
    void SetMinLimit(double minLimit) { m_minLimit = minLimit; }
    double GetMaxLimit() const { return m_maxLimit; }
    void SetMaxLimit(double maxLimit) { m_maxLimit = maxLimit; }
    double GetObservedMin() const { return m_observedMin; }
    double GetObservedMax() const { return m_observedMax; }

    // The seconds take effect at the next SetSampleFrequency.
    double GetAverageSeconds() const { return m_averageSeconds; }
    void SetAverageSeconds(double seconds) { m_averageSeconds = seconds; }
    double GetAverageSum() const { return m_averageSum; }
    int GetAverageCount() const { return m_averageCount; }
    int GetAveragePos() const { return m_averagePos; }
    const std::vector<double>& GetAverageRing() const { return m_averageRing; }
    double GetDelaySeconds() const { return m_delaySeconds; }
    void SetDelaySeconds(double seconds) { m_delaySeconds = seconds; }
    int GetDelayPos() const { return m_delayPos; }
    const std::vector<double>& GetDelayRing() const { return m_delayRing; }

    // Not owned: the source belongs to the same device.
    QVXChannel* GetSource() const { return m_source; }
    void SetSource(QVXChannel* source) { m_source = source; }

    int GetFormatWidth() const { return m_formatWidth; }
    void SetFormatWidth(int width) { m_formatWidth = width; }
    int GetFormatPrecision() const { return m_formatPrecision; }
    void SetFormatPrecision(int precision) { m_formatPrecision = precision; }

    const QVXChanModel& GetModel() const { return m_model; }
    QVXChanModel& GetModel() { return m_model; }
    void SetModel(const QVXChanModel& model) { m_model = model; }

protected:
    // For kinds whose value is a state rather than a calibrated input.
    void SetValue(double value) { m_value = value; }

private:
    bool m_active = false;
    bool m_updated = false;
    std::vector<double> m_offsets;
    std::vector<double> m_gains;
    std::vector<double> m_postOffsets;
    int m_updateCount = 0;
    int m_sampleFrequency = 100;
    double m_value = 0.0;
    double m_minLimit = -DBL_MAX;
    double m_maxLimit = DBL_MAX;
    double m_observedMin = DBL_MAX;
    double m_observedMax = -DBL_MAX;
    double m_averageSeconds = 0.0;
    double m_averageSum = 0.0;
    int m_averageCount = 0;
    int m_averagePos = 0;
    std::vector<double> m_averageRing;
    double m_delaySeconds = 0.0;
    int m_delayPos = 0;
    std::vector<double> m_delayRing;
    QVXChannel* m_source = nullptr;
    int m_formatWidth = 10;
    int m_formatPrecision = 3;
    QVXChanModel m_model;
};
