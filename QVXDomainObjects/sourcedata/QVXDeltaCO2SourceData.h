#pragma once

#include "QVXSourceData.h"

#include <array>
#include <cstdint>
#include <string>

// The traces of a delta-CO2 run: quiet breaths and a sigh, with volume, time
// and expired CO2. While points are added it keeps the running exhaled
// volume and finds the turning points of the breaths: expiratory peaks
// (volume maxima; expiration makes the volume rise) and inspiratory
// valleys, each confirmed once the volume has come back by 0.025.
//
// Its Clear declares the channels:
//   Volume x1000, stored, 16-bit
//   Time x100, stored, 16-bit
//   CO2% x100, stored, 16-bit
//   TotExpVolume, not stored: the sum of every rise of Volume so far
// The blob's 34-byte test-specific block holds the sigh, the first tidal
// breath and the phase marks of the five analysed breaths; the peak and
// valley tables are rebuilt as the blob reader adds the points again.
class QVXDeltaCO2SourceData : public QVXSourceData
{
public:
    static constexpr int16_t TEST_SPECIFIC_DATA_SIZE = 34;
    static constexpr int MAX_TURNING_POINTS = 25;
    // Four tidal breaths, then the sigh.
    static constexpr int ANALYSED_BREATHS = 5;
    static constexpr int TIDAL_BREATHS = 4;

    static constexpr int32_t BREATH_UNDETERMINED = 0;
    static constexpr int32_t BREATH_RISING = 1;
    static constexpr int32_t BREATH_FALLING = 2;

    // The results of the breath analysis.
    struct BreathValues
    {
        double respiratoryRate = 0.0;
        double tidalVolume = 0.0;
        double inspiratoryTime = 0.0;
        double expiratoryTime = 0.0;
        double totalTime = 0.0;
        double rawDeadSpace = 0.0;
        double phase3Slope = 0.0;
        double FRC = 0.0;
    };

    QVXDeltaCO2SourceData();

    // The base Clear, the channels declared again, the tables empty, no
    // sigh, the detector restarted.
    void Clear() override;
    // The base append, then the breath detector on the new point.
    int16_t AddTracePoint(const std::vector<double>& point) override;
    // Fills TotExpVolume.
    void CompleteTracePoint(std::vector<double>& point) override;

    bool ParseTestSpecificData(const uint8_t* block, int length) override;
    void WriteTestSpecificData(QVXByteWriter& block) const override;
    int16_t GetTestSpecificDataSize() const override;
    // The trace's text table, then the turning points, the phase marks of
    // the tidal breaths and the analysis settings.
    bool SaveTextTable(const std::string& path) const override;

    // Picks the sigh and four tidal breaths before it and analyses them:
    // breathing pattern, Fowler's dead space, the plateau slope and the FRC
    // from the dilution of CO2 by the sigh. All 0.0 with fewer than four
    // peaks or no breath to take as the sigh. Phase marks already held (read
    // from the block) are kept when every breath's marks are in order and
    // inside the trace; otherwise they are found.
    void CalculateBreathValues(double& respiratoryRate, double& tidalVolume, double& inspiratoryTime,
                               double& expiratoryTime, double& totalTime, double& rawDeadSpace,
                               double& phase3Slope, double& FRC);
    void ComputeBreathValues(double& respiratoryRate, double& tidalVolume, double& inspiratoryTime,
                             double& expiratoryTime, double& totalTime, double& rawDeadSpace,
                             double& phase3Slope, double& FRC)
    {
        CalculateBreathValues(respiratoryRate, tidalVolume, inspiratoryTime, expiratoryTime, totalTime,
                              rawDeadSpace, phase3Slope, FRC);
    }
    BreathValues CalculateBreathValues();

    int32_t GetPeakCount() const { return m_peakCount; }
    int32_t GetValleyCount() const { return m_valleyCount; }
    // Trace index of the row; -1 outside the rows in use.
    int GetPeakIndex(int row) const;
    int GetValleyIndex(int row) const;
    int16_t GetSighIndex() const { return m_sighIndex; }
    int16_t GetFirstTidalIndex() const { return m_firstTidalIndex; }
    const std::array<int16_t, ANALYSED_BREATHS>& GetPhase2Starts() const { return m_phase2Starts; }
    const std::array<int16_t, ANALYSED_BREATHS>& GetPhase3Starts() const { return m_phase3Starts; }
    const std::array<int16_t, ANALYSED_BREATHS>& GetPhase3Ends() const { return m_phase3Ends; }
    int32_t GetBreathState() const { return m_breathState; }
    // Marks moved by hand (the graph's phase drag), breath by breath its
    // phase-2 start, phase-3 start and phase-3 end; the next calculation
    // keeps them. Refused, nothing changed, unless every breath's marks are
    // in order and inside the trace.
    static constexpr int PHASE_MARK_COUNT = 3 * ANALYSED_BREATHS;
    bool SetPhaseMarks(const std::array<int16_t, PHASE_MARK_COUNT>& marks);

private:
    void DetectBreath(int index, double volume);
    // The breath that deviates most from the four before it; -1 when none.
    int ChooseSigh() const;
    void FindPhases(const std::array<int, ANALYSED_BREATHS>& valleys,
                    const std::array<int, ANALYSED_BREATHS>& peaks);
    double MovingDuration(int from, int to) const;
    // Mean CO2 fraction over a breath's plateau, percent.
    double MeanPlateauCO2(int row) const;

    int16_t m_volumeChannelIndex = -1;
    int16_t m_timeChannelIndex = -1;
    int16_t m_CO2ChannelIndex = -1;
    int16_t m_totExpVolumeChannelIndex = -1;
    int32_t m_peakCount = 0;
    int32_t m_valleyCount = 0;
    std::array<int32_t, MAX_TURNING_POINTS> m_peaks{};
    std::array<int32_t, MAX_TURNING_POINTS> m_valleys{};
    std::array<int16_t, ANALYSED_BREATHS> m_phase2Starts{};
    std::array<int16_t, ANALYSED_BREATHS> m_phase3Starts{};
    std::array<int16_t, ANALYSED_BREATHS> m_phase3Ends{};
    int16_t m_sighIndex = -1;
    int16_t m_firstTidalIndex = 0;

    // The detector and the running exhaled volume.
    double m_startVolume = 0.0;
    double m_previousVolume = 0.0;
    double m_peakCandidateVolume = 0.0;
    double m_valleyCandidateVolume = 0.0;
    double m_exhaledVolumeTotal = 0.0;
    double m_lastVolume = 0.0;
    int32_t m_peakCandidateIndex = 0;
    int32_t m_valleyCandidateIndex = 0;
    int32_t m_breathState = BREATH_UNDETERMINED;
};
