#pragma once

#include "QVXP100SourceData.h"
#include "QVXPFEffort.h"

#include <cstdint>
#include <utility>

// One occlusion-pressure recording: quiet breathing with the airway briefly
// occluded at the start of an inspiration.
class QVXP100Effort : public QVXPFEffort
{
public:
    // Variable ids, named after their P100Data columns.
    enum VariableId : int32_t
    {
        RR = 276,
        Vt = 277,
        VE = 278,
        Pocc = 279,
        // The dosage of the effort's own protocol stage; no column of its own.
        StageDosage = 312,
    };

    QVXP100Effort();
    QVXP100Effort(const QVXP100Effort& other) = default;
    QVXP100Effort& operator=(const QVXP100Effort& other) = default;
    ~QVXP100Effort() override = default;

    // Mouth pressure below which the occluded inspiration has begun.
    static constexpr double ONSET_PRESSURE_SETTING = 2.5;
    static constexpr double ONSET_PRESSURE_THRESHOLD = ONSET_PRESSURE_SETTING * -0.1;
    // How long after the onset the occlusion pressure is read, in seconds.
    static constexpr double OCCLUSION_READ_DELAY = 0.1;
    // Breaths of the breathing pattern.
    static constexpr int PATTERN_BREATHS = 4;

    // The base, test type P100, the source data, the four values 0.0.
    void Clear() override;

    using QVXPFEffort::GetVariable;
    double GetVariable(int variableId) const override;
    void SetVariable(int variableId, double value) override;
    // The occlusion pressure 0.1 s after the onset of the occluded
    // inspiration, whose point is selected, and the breathing pattern of the
    // last four breaths. A manually entered effort is refused.
    void Calculate(QVXVisit* visit) override;

    QVXP100SourceData& GetP100SourceData() { return m_sourceData; }
    const QVXP100SourceData& GetP100SourceData() const { return m_sourceData; }

private:
    void ComputeOcclusionPressure();
    void ComputeBreathingPattern();

    // Null for an id the test does not have, and for the stage dosage,
    // which the stage holds.
    const double* FindVariable(int variableId) const;
    double* FindVariable(int variableId)
    {
        return const_cast<double*>(std::as_const(*this).FindVariable(variableId));
    }

    double m_respiratoryRate = 0.0;
    double m_tidalVolume = 0.0;
    double m_minuteVentilation = 0.0;
    double m_occlusionPressure = 0.0;
    QVXP100SourceData m_sourceData;
};
