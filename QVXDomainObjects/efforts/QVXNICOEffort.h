#pragma once

#include "QVXNICOSourceData.h"
#include "QVXPFEffort.h"

// One CO2-rebreathing manoeuvre during an exercise test: the equilibrium
// CO2, cardiac output and stroke volume with their indices, the oxygen
// contents and delivery, and the gas exchange and blood values of the
// moment of the manoeuvre that those results use.
class QVXNICOEffort : public QVXPFEffort
{
public:
    QVXNICOEffort();
    QVXNICOEffort(const QVXNICOEffort& other) = default;
    QVXNICOEffort& operator=(const QVXNICOEffort& other) = default;
    ~QVXNICOEffort() override = default;

    // The source data cleared, every value 0, test type NICO.
    void Clear() override;

    using QVXPFEffort::GetVariable;
    // Only the NICO ids; any other is reported, reads 0.0 and is not stored.
    double GetVariable(int variableId) const override;
    void SetVariable(int variableId, double value) override;

    // Rebuilds the breath table with the rebreathing breaths selected (the
    // curve-fit method) and the breathing rate of the manoeuvre with its
    // standard deviation; both are 0 with fewer than four breaths.
    void Calculate(QVXVisit* visit) override;
    // FeqCO2 by the method flag: the log curve through the selected breaths
    // read 20 s after the first (with its correlation), or the middle of the
    // flattest 2-s window of the trace (plateau).
    void ComputeVariables(QVXVisit* visit) override;

    // The equilibrium CO2 pressure, then the gas-exchange and blood values of
    // the moment of the manoeuvre, then cardiac output by the CO2 Fick
    // method (the oxygen Fick method as fallback) and what follows from it.
    void ComputeCrossTestVariables(QVXVisit* visit) override;
    // The gas-exchange values at the time of the manoeuvre and the blood
    // values of the matching blood effort.
    void LookupCrossTestVariables(QVXVisit* visit) override;

    // The rebreathing trace with its breath table and method flag (column
    // NICOSourceData).
    QVXNICOSourceData& GetNICOSourceData() { return m_sourceData; }
    const QVXNICOSourceData& GetNICOSourceData() const { return m_sourceData; }
    void SetNICOSourceData(const QVXNICOSourceData& sourceData) { m_sourceData = sourceData; }

private:
    // Everything Clear resets, in the order the effort holds it. The values
    // without a variable id are inputs from the gas-exchange and blood
    // tests; they travel with copies of the effort.
    struct Values
    {
        double Qt = 0.0;
        double SV = 0.0;
        double QtIndex = 0.0;
        double SVIndex = 0.0;
        double FeqCO2 = 0.0;
        double PeqCO2 = 0.0;
        double PredQT = 0.0;
        double Correlation = 0.0;
        double MeanRR = 0.0;
        double SdRR = 0.0;
        double VO2 = 0.0;
        double VCO2 = 0.0;
        double HR = 0.0;
        double Vt = 0.0;
        double SaO2 = 0.0;
        double HgB = 0.0;
        double HgbGmL = 0.0;
        double Watts = 0.0;
        double NICO = 0.0;
        double CvaCO2 = 0.0;
        double CaO2 = 0.0;
        double CvO2 = 0.0;
        double CavO2 = 0.0;
        double DO2 = 0.0;
        double PetCO2 = 0.0;
        double PvCO2 = 0.0;
        double bloodPaO2 = 0.0;
        double PaCO2_est = 0.0;
        double bloodPvCO2 = 0.0;
        double venousSaturation = 0.0;
        double bloodPvO2 = 0.0;
        double gasExchangeCavO2 = 0.0;
        double bloodCavO2 = 0.0;
        double bloodCaO2 = 0.0;
        double bloodCvO2 = 0.0;
        double VO2DO2 = 0.0;
        double VO2PkVO2 = 0.0;
        double WorkPkWork = 0.0;
        double VO2ExtrapPkVO2 = 0.0;
        double ElapsedTime = 0.0;
        double Corrections = 0.0;
        double gasExchangeQt = 0.0;
    };

    // The value that holds a variable; null for an id this test lacks.
    static double Values::*VariableMember(int variableId);

    QVXNICOSourceData m_sourceData;
    Values m_values;
};
