#pragma once

#include "QVXPFEffort.h"

#include <string>

// One blood sample of a visit: the blood gases, haemoglobin and the other
// values the operator enters, and the values derived from them. A blood
// effort is always entered by hand; eight derived values carry a manual
// flag of their own, and while it is set the value is taken as entered.
class QVXBloodEffort : public QVXPFEffort
{
public:
    // O2 capacity of haemoglobin, mL O2 per g, of a new sample.
    static constexpr double DefaultHgbFX = 1.34;

    QVXBloodEffort();
    QVXBloodEffort(const QVXBloodEffort& other) = default;
    QVXBloodEffort& operator=(const QVXBloodEffort& other) = default;
    ~QVXBloodEffort() override = default;

    // Manually entered, every value 0 but HgbFX, no device, no manual flag,
    // test type Blood.
    void Clear() override;

    using QVXPFEffort::GetVariable;
    // Only the blood ids; any other is reported, reads 0.0 and is not stored.
    double GetVariable(int variableId) const override;
    void SetVariable(int variableId, double value) override;

    // The derived values from the entered ones: haemoglobin in both units,
    // alveolar PO2, bicarbonate and base excess, the saturations by Kelman's
    // equation, the O2 contents and differences, and the shunt fraction. A
    // value whose manual flag is set, or whose inputs lie outside their
    // guarded ranges, keeps what it holds. Needs the visit for its
    // barometric pressure; marks the effort modified.
    void ComputeVariables(QVXVisit* visit) override;
    // Kelman's O2 saturation, as a fraction, at a virtual PO2 in mmHg.
    static double KelmanSaturation(double virtualPO2);

    // The manual flag of QspQt, CvO2, PAO2Alv, BaseExcess, HCO3, SaO2, SvO2
    // or CaO2. Every other value is always entered by hand: clearing its
    // flag is reported and changes nothing.
    void SetVariableManual(int variableId, bool manual);
    // True for every value without a flag of its own.
    bool IsVariableManual(int variableId) const;

    const std::string& GetSupO2Device() const { return m_values.SupO2Device; }
    void SetSupO2Device(const std::string& device) { m_values.SupO2Device = device; }

private:
    // Everything Clear resets, in the order the effort holds it.
    struct Values
    {
        double FIO2 = 0.0;
        double PaO2 = 0.0;
        double PaCO2 = 0.0;
        double pH = 0.0;
        double Hgb = 0.0;
        double BaseExcess = 0.0;
        double SvO2 = 0.0;
        double CvO2 = 0.0;
        double PAaO2 = 0.0;
        double MetHb = 0.0;
        double COHb = 0.0;
        double Temperature = 0.0;
        double SaO2 = 0.0;
        double QspQt = 0.0;
        double HCO3 = 0.0;
        double PAO2Alv = 0.0;
        double HCT = 0.0;
        double CvaCO2 = 0.0;
        double HgbFX = DefaultHgbFX;
        double CavO2 = 0.0;
        double PavO2 = 0.0;
        double PvO2 = 0.0;
        double vpH = 0.0;
        double CvP = 0.0;
        double Lactate = 0.0;
        double PvCO2 = 0.0;
        double CaO2 = 0.0;
        double HgbGmL = 0.0;
        std::string SupO2Device;
        bool QspQtManual = false;
        bool CvO2Manual = false;
        bool PAO2AlvManual = false;
        bool BaseExcessManual = false;
        bool HCO3Manual = false;
        bool SaO2Manual = false;
        bool SvO2Manual = false;
        bool CaO2Manual = false;
    };

    // The shunt fraction, pressures in mmHg.
    void ComputeShunt(double barometricPressure, double PaO2, double PaCO2);

    // The value that holds a variable; null for an id this test lacks.
    static double Values::*VariableMember(int variableId);
    // The manual flag of a value; null for a value without one.
    static bool Values::*ManualFlag(int variableId);

    Values m_values;
};
