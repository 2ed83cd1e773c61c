#pragma once

#include <array>
#include <map>
#include <string>

class QVXGXPredicteds;
class QVXGXPredSelectedAuthor;
class QVXGXPredSelectedAuthorsCollection;

// The settings the exercise predicted values are computed with (section
// Predicteds, and the common SI switch), with their defaults.
struct QVXGXPredictedOptions
{
    int GXPedLower = 0;
    int GXPedUpper = 15;
    int GXAdultLower = 16;
    int GXAdultUpper = 54;
    int GXSeniorLower = 55;
    int GXSeniorUpper = 99;
    int bDisableObesityThresholds = 0;
    double nMaleBMI = 27.80;
    double nFemaleBMI = 27.30;
    int nPredMaxVE = 0;
    double nFEV1ConversionFactor = 40.00;
    int bVCO2Factor = 1;
    double nVCO2Factor = 1.21;
    int bVO2Kg = 1;
    int bMETs = 1;
    int bO2Pulse = 1;
    int bComputeTrueO2CO2 = 1;
    int bVEVO2 = 1;
    int bVEVCO2 = 1;
    double nVERatioCorrection = 0.70;
    int SIUnit = 0;
};

// What the exercise predicted values are computed from, as read from the
// screen's fields.
struct QVXGXPredictedInputs
{
    double age = 0.0;
    int sex = -1; // 1 male, 2 female, -1 none selected
    int race = -1;
    double weightPounds = 0.0;
    double weightKg = 0.0;
    double heightInches = 0.0; // all three 0 in arm-span mode
    double heightCm = 0.0;
    double heightMeters = 0.0;
    double pressureMmHg = 0.0;
    double bsa = 0.0;
    double bmi = 0.0;
    double armSpan = 0.0; // display height unit, as the visit gave it
    double predictedFEV1 = 0.0;
    double measuredFEV1 = 0.0; // 0: the predicted value stands in
    double predictedMVV = 0.0;
    double measuredMVV = 0.0;
};

// The 26 exercise predicted values of a visit: six from the equations of
// the authors chosen per variable, sex and group, twenty from formulas built
// from the options. Each formula is turned into text with the patient's
// numbers and evaluated; later rows use the values of earlier ones.
class QVXGXPredictedCalculator
{
public:
    static constexpr int VariableCount = 26;

    // Age groups; an age outside every group has NoGroup.
    static constexpr int Pediatric = 0;
    static constexpr int Adult = 1;
    static constexpr int Senior = 2;
    static constexpr int Obese = 3;
    static constexpr int NoGroup = 4;

    // Variable ids.
    enum VariableId
    {
        HR = 1,
        BPSystolic = 2,
        RatePressureProduct = 3,
        VEBTPS = 4,
        VO2Bike = 5,
        VO2Treadmill = 6,
        VCO2Bike = 7,
        VCO2Treadmill = 8,
        METsBike = 9,
        METsTreadmill = 10,
        VO2KgBike = 11,
        VO2KgTreadmill = 12,
        VO2HRBike = 13,
        VO2HRTreadmill = 14,
        REEPerDay = 15,
        REEPerSquareMetreHour = 16,
        TrueO2Bike = 17,
        TrueO2Treadmill = 18,
        TrueCO2Bike = 19,
        TrueCO2Treadmill = 20,
        VEVO2Bike = 21,
        VEVO2Treadmill = 22,
        VEVCO2Bike = 23,
        VEVCO2Treadmill = 24,
        WorkBike = 25,
        WorkTreadmill = 26,
    };

    struct VariableRow
    {
        int id;
        const char* label;
        int decimals;
    };
    // The variables in evaluation order (METs after VO2 per kilogram, whose
    // values they use).
    static const std::array<VariableRow, VariableCount>& Rows();

    QVXGXPredictedCalculator(const QVXGXPredictedOptions& options,
                             const QVXGXPredSelectedAuthorsCollection& authors);

    // Takes the inputs and classifies the patient: age group, BMI-obese,
    // overweight against the predicted weight, and which sexes and variables
    // have an obese-group equation of the author "Wasserman".
    void SetInputs(const QVXGXPredictedInputs& inputs);

    int GetAgeGroup() const { return m_ageGroup; }
    bool IsBMIObese() const { return m_bmiObese; }
    bool IsMaleOverweight() const { return m_maleOverweight; }
    bool IsFemaleOverweightBike() const { return m_femaleOverweightBike; }
    bool IsFemaleOverweightTreadmill() const { return m_femaleOverweightTreadmill; }

    // The formula of a variable as shown (before its names are replaced):
    // the chosen author's equation or the built-in formula.
    std::string GetFormula(int id) const;
    // The chosen author's name; empty for the built-in formulas.
    std::string GetAuthorName(int id) const;

    // Every row in order: formula, substitution, evaluation, result.
    void ComputePredicteds();

    // The formula with every "=" removed and the names replaced by the
    // current texts, as it was last evaluated for a variable.
    const std::string& GetEvaluatedFormula(int id) const;
    // Results of the last computation; VE STPD has no row of its own.
    double GetResult(int id) const;
    double GetVESTPD() const { return m_VESTPD; }
    // Why a variable's formula gave no number (its result is then 0); empty
    // when it gave one or the formula was empty.
    const std::string& GetError(int id) const;
    // Whether a variable got a value other than 0. A built-in formula that
    // names a value of 0 (an author's VO2 that is not chosen, a predicted
    // FEV1 or a weight not given; an age of 0 counts as given) is not
    // computed, for no fault of its own: it is shown empty, with no reason,
    // and stored as 0 (none).
    bool IsComputed(int id) const;

    // Copies the results into the visit's exercise predicted values; blood
    // pressure and rate-pressure product go from the display units into the
    // stored ones.
    void StoreResults(QVXGXPredicteds& predicteds) const;

    // A height from the arm span (in the unit wanted) for the sex, race and
    // age; false when none can be given (no span, under 9, a woman under 12).
    static bool HeightFromArmSpan(double span, int sex, int race, double age, double& height);

private:
    const QVXGXPredSelectedAuthor* FindAuthor(int id) const;
    std::string BuiltInFormula(int id) const;
    std::string Substituted(const std::string& formula) const;
    bool NamesMissingValue(const std::string& formula) const;
    void MarkWassermanObeseEquations();

    QVXGXPredictedOptions m_options;
    const QVXGXPredSelectedAuthorsCollection& m_authors;
    QVXGXPredictedInputs m_inputs;
    int m_ageGroup = NoGroup;
    bool m_bmiObese = false;
    bool m_maleOverweight = false;
    bool m_femaleOverweightBike = false;
    bool m_femaleOverweightTreadmill = false;
    // Per sex (1, 2) and variable 5, 6, 25, 26.
    std::map<std::pair<int, int>, bool> m_wassermanObese;
    // The texts the names are replaced by, by name.
    std::map<std::string, std::string> m_texts;
    std::array<double, VariableCount + 1> m_results{};
    std::array<std::string, VariableCount + 1> m_evaluated;
    std::array<std::string, VariableCount + 1> m_errors;
    std::array<bool, VariableCount + 1> m_computed{};
    double m_VESTPD = 0.0;
};
