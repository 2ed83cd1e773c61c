#pragma once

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

    // Every value 0, test type ExFVL.
    void Clear() override;

    using QVXPFEffort::GetVariable;
    // Only the ExFVL ids; any other is reported, reads 0.0 and is not
    // stored. The inspiratory capacity also reads under id 57, but is
    // written only under 53.
    double GetVariable(int variableId) const override;
    void SetVariable(int variableId, double value) override;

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

    Values m_values;
};
