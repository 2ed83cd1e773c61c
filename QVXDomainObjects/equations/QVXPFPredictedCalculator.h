#pragma once

#include "QVXPFPredictedFormula.h"

#include <string>
#include <vector>

class QVXPredSelectedAuthor;
class QVXPredSelectedAuthorsCollection;
class QVXRaceCorrectionsCollection;
class QVXVariable;
class QVXVariablesCollection;
class QVXVisit;

// The settings the pulmonary predicted values are computed with, with their
// defaults: the age bands (whole years, inclusive), whether VC takes the FVC
// equation, and whether values are shown in SI units.
struct QVXPFPredictedSettings
{
    int PedLower = 0;
    int PedUpper = 12;
    int AdoLower = 13;
    int AdoUpper = 16;
    int AdultLower = 17;
    int AdultUpper = 99;
    int bForceSVCSameAsFVC = 1;
    bool displaySI = false;
};

// The pulmonary-function predicted and SD values of a visit: for every
// variable, the equation of the author chosen for its sex and age band is
// prepared (names replaced, race and units factors applied) and evaluated,
// once for the predicted row and once for the SD row; then the ratios that
// no author serves and the lung-volume subdivisions are derived.
//
// A variable whose predicted equation is built on the spline table, or whose
// author gives a power equation (equation type 2), is an LMS equation: its
// predicted row is the median M, its SD row the coefficient of variation S
// (no units factor) and its power L comes from the power equation, or is 1
// when the author has none (normal limits with an SD of M x S).
class QVXPFPredictedCalculator
{
public:
    // Age bands; an age outside them has NoBand and gets no equation.
    static constexpr int Pediatric = 0;
    static constexpr int Adolescent = 1;
    static constexpr int Adult = 2;
    static constexpr int NoBand = 3;

    static constexpr int PredictedRow = 0;
    static constexpr int SDRow = 1;
    // The equation type of an LMS equation's power.
    static constexpr int PowerEquation = 2;
    // The first and the last age an author's equations cover; an author
    // that gives both gives no value outside them.
    static constexpr int FirstAgeEquation = 3;
    static constexpr int LastAgeEquation = 4;

    // One evaluated row: a variable's predicted or SD value.
    struct Row
    {
        int variableIndex = 0;
        int variableId = 0;
        int testType = 0;
        int rowType = PredictedRow;
        std::string author;
        std::string equation; // as stored
        std::string raceText;
        std::string formula; // as evaluated
        double value = 0.0;
        // Why an equation that was there gave no number (its value is then
        // 0); empty when it gave one or there was none.
        std::string error;
        // The LMS power of the variable (on both rows); 0 when its equation
        // is not built on the spline table.
        double lmsPower = 0.0;
        // Whether the variable's values are LMS values (its SD row is then
        // S), whether or not its power computed.
        bool isLMS = false;
    };

    QVXPFPredictedCalculator(const QVXPFPredictedSettings& settings, const QVXVariablesCollection& variables,
                             const QVXPredSelectedAuthorsCollection& authors,
                             const QVXRaceCorrectionsCollection& corrections, std::string splineTablePath,
                             QVXPFPredictedFormula::Complaint complain);

    // The band of an age (its whole years).
    static int AgeBand(const QVXPFPredictedSettings& settings, double age);

    // Inputs (sex included) and race code (1 to 4 take their own equations
    // and factors; any other none).
    void SetInputs(const QVXPFPredictedInputs& inputs, int race);
    int GetAgeBand() const { return m_ageBand; }

    // Both steps of a computation: the rows, then the derived values.
    void Compute();
    void ComputePredicteds();
    void ComputeDerivedPredicteds();

    const std::vector<Row>& GetRows() const { return m_rows; }
    // The predicted row's value of a variable; 0 without a row.
    double GetPredicted(int variableId) const;

    // Writes every variable's predicted and SD value into the visit,
    // converted into the stored units (an LMS equation's S and L have
    // none), with its LMS power. Plethysmography values go under the
    // strap tests, the SVC subdivisions also under FVC.
    void StoreResults(QVXVisit& visit) const;

private:
    const QVXPredSelectedAuthor* FindAuthor(int variableId) const;
    const QVXPredSelectedAuthor* FindEquation(int variableId, int rowType) const;
    std::string AuthorName(int variableId);
    std::string Formula(int variableId, int rowType) const;
    // The power of an LMS equation: its power equation's value, 1 without
    // one; 0 with the reason when the power equation gives no number.
    double LMSPower(int variableId, std::string& error);
    // Why the author's equations give the variable no value at the age:
    // in words when the age lies outside the first and the last age the
    // author gives, or why those could not be read; empty otherwise.
    std::string AgeRangeReason(const QVXVariable& variable, bool onSplines);
    double RaceCorrection(int variableId) const;
    bool HasAuthor(int variableId) const { return FindAuthor(variableId) != nullptr; }
    Row* FindPredictedRow(int variableId);
    void SetPredicted(int variableId, double value);
    void CompleteLungVolumes();

    QVXPFPredictedSettings m_settings;
    const QVXVariablesCollection& m_variables;
    const QVXPredSelectedAuthorsCollection& m_authors;
    const QVXRaceCorrectionsCollection& m_corrections;
    QVXPFPredictedFormula m_formula;
    int m_race = 0;
    int m_ageBand = NoBand;
    // The units of the author found last; kept when a variable has none.
    bool m_authorUnitsSI = false;
    std::vector<Row> m_rows;
};
