#pragma once

#include "QVXPFEffort.h"
#include "QVXStrapSourceData.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One effort of the strap thoracic-gas-volume test: the gas volume from
// each of three strap models, calibrated on tidal breathing and applied to
// panting against the closed shutter, with the lung volumes of the visit's
// SVC test and the result codes of the calculation.
class QVXStrapTGVEffort : public QVXPFEffort
{
public:
    enum STRAP_TGV_MODEL : int32_t
    {
        // One coefficient on the sum of the three strap changes.
        Low = 0,
        // One coefficient on the vertical change times chest plus abdomen.
        Med = 1,
        // Chest and abdomen coefficients times the vertical change.
        High = 2,
    };
    static constexpr int ModelCount = 3;

    // What the calculation found for one model.
    struct STRAP_MODEL_RESULT
    {
        double DeltaSum = 0.0;
        double DeltaVol = 0.0;
        double DeltaMouth = 0.0;
        double TGV = 0.0;
        double K1 = 0.0;
        double K2 = 0.0;
        // The curve form chosen for the model; -1 = none.
        int32_t FitForm = -1;
        double B1 = 0.0;
        double B2 = 0.0;
        double B3 = 0.0;
        double FitR2 = 0.0;
        int32_t EstimateCount = 0;
        // The chosen closed-shutter window; -1 = none.
        int32_t CandidateStart = -1;
        int32_t CandidateEnd = -1;
        // -1 = not ranked.
        int32_t CandidateCount = -1;
        std::string Errors;
    };

    QVXStrapTGVEffort();
    // Copies take the results, codes and variables; the estimate and curve
    // arrays stay those of the target (empty in a new copy).
    QVXStrapTGVEffort(const QVXStrapTGVEffort& other);
    QVXStrapTGVEffort& operator=(const QVXStrapTGVEffort& other);
    ~QVXStrapTGVEffort() override = default;

    // Every variable 0, no window, no results, test type StrapTGV. The
    // estimate and curve arrays stay as they are.
    void Clear() override;
    // Empties the model results, the codes and the model choice; the
    // variables and arrays stay.
    void ResetResults();

    using QVXPFEffort::GetVariable;
    // Only the strap TGV ids; any other is reported, reads 0.0 and is not
    // stored.
    double GetVariable(int variableId) const override;
    void SetVariable(int variableId, double value) override;

    // The strap screens select without a flag index.
    using QVXPFEffort::IsSelected;
    using QVXPFEffort::SetSelected;
    virtual bool IsSelected() const;
    virtual void SetSelected(bool selected);

    // A copy of one model's results; a model outside Low .. High answers a
    // result with nothing found.
    STRAP_MODEL_RESULT GetFitResults(int model) const;
    // Replace the output with a copy of the model's tidal estimates,
    // respectively its fitted curve; another model leaves it as it was.
    void GetTidalCandidates(std::vector<double>& candidates, int model) const;
    void GetShutterCandidates(std::vector<double>& candidates, int model) const;

    // The recorded trace with its shutter marks and model coefficients.
    QVXStrapSourceData& GetStrapSourceData() { return m_sourceData; }
    const QVXStrapSourceData& GetStrapSourceData() const { return m_sourceData; }

    // One character per finding of the whole calculation.
    const std::string& GetErrors() const { return m_values.Errors; }
    // The model the ranking chose; -1 = none.
    int32_t GetSelectedModel() const { return m_values.SelectedModel; }

private:
    // Everything a copy takes and Clear resets.
    struct Values
    {
        std::array<STRAP_MODEL_RESULT, ModelCount> modelResults{};
        std::string Errors;
        double TGV = 0.0;
        double RV = 0.0;
        double TLC = 0.0;
        double VC = 0.0;
        double ERV = 0.0;
        double IC = 0.0;
        double PantFreqTGVStrap = 0.0;
        double SwitchInError = 0.0;
        int32_t SelectedModel = -1;
        int32_t ShutterWindowStart = -1;
        int32_t ShutterWindowEnd = -1;
        int32_t LastBreathStart = -1;
        int32_t LastBreathEnd = -1;
        int32_t ShutterWindowLength = 0;
    };

    // The working arrays of the calculation, which copies leave behind.
    struct Curves
    {
        std::vector<double> VolumeGrid;
        std::vector<double> HighEstimates;
        std::vector<double> MedEstimates;
        std::vector<double> LowEstimates;
        std::vector<double> HighFitCurve;
        std::vector<double> MedFitCurve;
        std::vector<double> LowFitCurve;
    };

    // The value that holds a variable; null for an id this test lacks.
    static double Values::*VariableMember(int variableId);

    QVXStrapSourceData m_sourceData;
    Values m_values;
    Curves m_curves;
};
