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

    // One closed-shutter window considered by the ranking or the gas-volume
    // step; lives only during one call.
    struct STRAP_SHUTTER_CANDIDATE
    {
        int32_t model = Low;
        // First point, as an index into the analysis window.
        int32_t start = 0;
        int32_t length = 0;
        // Sum of the absolute correlations of the estimate and mouth lines;
        // the sort key.
        double cor = 0.0;
        // The lines' absolute slopes over the steepest in the window.
        double estimateSlope = 0.0;
        double mouthSlope = 0.0;
        double estimateChange = 0.0;
    };

    // The grid of expired volumes at which the models are calibrated.
    static constexpr double GRID_STEP = -0.005;
    static constexpr double GRID_END = -0.8;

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

    // The gas volume of each model from the trace; a manually entered
    // effort is refused and keeps its values. A stage that fails leaves its
    // codes and the later stages are skipped, so the variables keep their
    // earlier values.
    void Calculate(QVXVisit* visit) override;
    // VC, IC and ERV from the visit's matching SVC effort, 0 without one.
    void ComputeCrossTestVariables(QVXVisit* visit) override;
    void LookupCrossTestVariables(QVXVisit* visit) override;

    // The model formulas on changes of the abdomen, chest and vertical
    // straps; an unknown model is reported and gives 0.0.
    double EvaluateModel(int model, double abChange, double chestChange, double vertChange) const;
    // The same on the unfiltered strap changes from trace index a to b.
    double EvaluateModelAtPoints(int model, int a, int b) const;

    // Tidal breathing before the closure: the model coefficients, the
    // switch-in error, the tidal frequency, each model's estimates over the
    // volume grid and the curve fitted through them. Codes "3", "1", "2".
    void CalibrateTidalBreathing(const std::string& dumpPrefix);
    // Per breath the volume over the strap sum (Low) or over chest plus
    // abdomen times vertical (Med) into constants; the model coefficient is
    // their mean without the breath farthest from it, whose index is
    // returned.
    int CalibrateLowModel(int count, const std::vector<double>& dVol, const std::vector<double>& dC,
                          const std::vector<double>& dA, const std::vector<double>& dV,
                          std::vector<double>& constants);
    int CalibrateMedModel(int count, const std::vector<double>& dVol, const std::vector<double>& dC,
                          const std::vector<double>& dA, const std::vector<double>& dV,
                          std::vector<double>& constants);
    // A line through (chest/abdomen, volume/(abdomen x vertical)) per
    // breath, fitted again without the breath of the largest residual: its
    // slope is the chest, its intercept the abdomen coefficient.
    int CalibrateHighModel(int count, const std::vector<double>& dVol, const std::vector<double>& dC,
                           const std::vector<double>& dA, const std::vector<double>& dV,
                           std::vector<double>& predictions, std::vector<double>& residuals);
    // Each model's estimate from start at every grid volume expired by end.
    void EstimateModelVolumes(const std::vector<double>& grid, int start, int end, std::vector<double>& low,
                              std::vector<double>& med, std::vector<double>& high) const;
    // Linear interpolation of y at x between (x1, y1) and (x2, y2), held at
    // the end value beyond either end.
    static double Interpolate(double x, double x1, double x2, double y1, double y2);
    // The best by r2 of the eight curve forms through (x, y), evaluated at x.
    // A form the fitting cannot handle is shown to the user and skipped;
    // with no form of r2 > 0 the curve is all 0 (form 0).
    static void FitModelCurve(const std::vector<double>& x, const std::vector<double>& y,
                              std::vector<double>& curve, double& r2, std::string& equation, int& form,
                              double& b1, double& b2, double& b3);
    // Shows the fitting library's reason for the last failure on the handle.
    static void ReportFitError(int handle);

    // The analysis window after the closure.
    void SetShutterWindow();
    // Counts per model the closed-shutter windows where estimate and mouth
    // pressure change steadily together, and chooses a model. Codes "6",
    // "5", "4".
    void RankShutterCandidates(const std::string& dumpPrefix);
    // Boyle's law over the model's best window, less the switch-in error.
    double CalculateShutterTGV(int model, const std::string& dumpPrefix, double barometricPressure);
    // The volume change (litres, negative) the model's fitted curve gives
    // for an estimate change; 0 when it cannot be read off the curve.
    double CalibratedVolume(int model, double estimateChange) const;
    static double CalibratedVolume(const std::vector<double>& curve, const std::vector<double>& grid,
                                   double estimateChange);
    // Keeps the list in ascending order of cor.
    static void InsertCandidate(std::vector<STRAP_SHUTTER_CANDIDATE>& candidates,
                                const STRAP_SHUTTER_CANDIDATE& candidate);
    // The model with the most candidates; ties as the ranking resolves them,
    // the current choice when all three counts are equal.
    static int32_t ChooseModel(int low, int med, int high, int32_t current);

    int32_t GetShutterWindowStart() const { return m_values.ShutterWindowStart; }
    int32_t GetShutterWindowEnd() const { return m_values.ShutterWindowEnd; }
    int32_t GetShutterWindowLength() const { return m_values.ShutterWindowLength; }
    int32_t GetLastBreathStart() const { return m_values.LastBreathStart; }
    int32_t GetLastBreathEnd() const { return m_values.LastBreathEnd; }
    const std::vector<double>& GetVolumeGrid() const { return m_curves.VolumeGrid; }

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

    // The closed-shutter window of one model, smoothed as both the ranking
    // and the gas-volume step read it.
    struct ShutterWindow
    {
        std::vector<double> time;
        std::vector<double> mouth;
        std::vector<double> estimate;
        std::vector<double> smoothedEstimate;
    };
    ShutterWindow BuildShutterWindow(int model) const;
    // Candidates of one model over the window with both correlations above
    // the limit; with steepest slopes given, the records carry their slopes
    // relative to them.
    void CollectCandidates(int model, const ShutterWindow& window, double limit, double maxEstimateSlope,
                           double maxMouthSlope, std::vector<STRAP_SHUTTER_CANDIDATE>& candidates) const;
    // |last - first| of the model's fitted curve.
    double CalibratedSpan(int model) const;
    const std::vector<double>& FitCurve(int model) const;
    STRAP_MODEL_RESULT& Result(int model) { return m_values.modelResults[static_cast<size_t>(model)]; }

    // The value that holds a variable; null for an id this test lacks.
    static double Values::*VariableMember(int variableId);

    QVXStrapSourceData m_sourceData;
    Values m_values;
    Curves m_curves;
};
