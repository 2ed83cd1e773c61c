#pragma once

#include "QVXFVLExpiratorySourceData.h"
#include "QVXFVLInspiratorySourceData.h"
#include "QVXPFEffort.h"

// One tidal flow-volume loop recorded during an exercise test: tidal volume,
// peak flows, the volume of the first second, the breath timing, and the
// tidal volume related to the inspiratory capacity and FEV1 of the visit,
// with the share of the breath that meets the maximal loop.
class QVXExFVLEffort : public QVXPFEffort
{
public:
    QVXExFVLEffort();
    QVXExFVLEffort(const QVXExFVLEffort& other) = default;
    QVXExFVLEffort& operator=(const QVXExFVLEffort& other) = default;
    ~QVXExFVLEffort() override = default;

    // Both traces cleared, every value 0, test type ExFVL.
    void Clear() override;

    using QVXPFEffort::GetVariable;
    // Only the ExFVL ids; any other is reported, reads 0.0 and is not
    // stored. The inspiratory capacity also reads under id 57, but is
    // written only under 53.
    double GetVariable(int variableId) const override;
    void SetVariable(int variableId, double value) override;

    // Tidal volume, peak flows, ExFEV1 and the breath timing from the two
    // halves of the loop. A loop of less than 0.25 L computes nothing
    // after its tidal volume.
    void Calculate(QVXVisit* visit) override;
    // VE = RR x Vt.
    void ComputeVariables(QVXVisit* visit) override;
    // The inspiratory capacity of the SVC effort that precedes the loop:
    // the newest measured SVC effort before this one, or the SVC test's Pre
    // effort when the newest before it predates the exercise test.
    void LookupCrossTestVariables(QVXVisit* visit) override;
    // The look-up, Vt against IC and against the Pre FVC effort's FEV1, and
    // the flow limitation; marks the effort modified.
    void ComputeCrossTestVariables(QVXVisit* visit) override;

    // |last - first| volume of a trace; 0.0 below three points.
    static double GetTraceVolume(const QVXSourceData& trace);
    // The expired volume at start + duration seconds of the expiratory trace:
    // the tidal volume when the trace ends first, 0.0 when no point reaches
    // it.
    double GetVolumeAtTime(double startTime, double duration) const;
    // The share of the tidal volume over which the exercise expiration meets
    // the maximal expiratory curve of the Pre FVC effort, placed so that the
    // exercise expiration ends at the inspiratory capacity.
    void ComputeFlowLimitation(QVXVisit* visit);

    QVXFVLInspiratorySourceData& GetExFVLInspiratorySourceData() { return m_inspiratory; }
    const QVXFVLInspiratorySourceData& GetExFVLInspiratorySourceData() const { return m_inspiratory; }
    void SetExFVLInspiratorySourceData(const QVXFVLInspiratorySourceData& trace) { m_inspiratory = trace; }
    QVXFVLExpiratorySourceData& GetExFVLExpiratorySourceData() { return m_expiratory; }
    const QVXFVLExpiratorySourceData& GetExFVLExpiratorySourceData() const { return m_expiratory; }
    void SetExFVLExpiratorySourceData(const QVXFVLExpiratorySourceData& trace) { m_expiratory = trace; }

private:
    // Everything Clear resets, in the order the effort holds it.
    struct Values
    {
        double ExFEV1 = 0.0;
        double ExFEV1FEV1 = 0.0;
        double Vt = 0.0;
        double FEFMax = 0.0;
        double PEF = 0.0;
        double FIFMax = 0.0;
        double VtIC = 0.0;
        double VtFEV1 = 0.0;
        double RR = 0.0;
        double VE = 0.0;
        double FlowLimitation = 0.0;
        double ElapsedTime = 0.0;
        double InsTime = 0.0;
        double ExpTime = 0.0;
        // From the visit's SVC test; not stored.
        double IC = 0.0;
    };

    // The value that holds a variable; null for an id this test lacks.
    static double Values::*VariableMember(int variableId);

    QVXFVLInspiratorySourceData m_inspiratory;
    QVXFVLExpiratorySourceData m_expiratory;
    Values m_values;
};
