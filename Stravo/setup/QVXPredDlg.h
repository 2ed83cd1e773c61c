#pragma once

#include "QVXPFPredictedCalculator.h"
#include "QVXPredSelectedAuthorsCollection.h"
#include "QVXRaceCorrectionsCollection.h"
#include "QVXPredGridPage.h"
#include "QVXVariablesCollection.h"

#include <memory>
#include <string>

class QVXDataStore;
class QVXPatient;
class QVXStravoRegistry;
class QVXVisit;

// The pulmonary predicted values of a visit: for every FVC, SVC, MVV and
// plethysmography variable, the equation of the author chosen for the
// patient's sex and age band is filled in with the patient's numbers and
// evaluated, for the predicted and for the SD row; ratios and lung volumes
// that no author serves are derived. The grid shows each row's value,
// author, equation and race factor. Quiet, the screen computes, writes the
// values into the visit and closes by itself; otherwise it is a calculator
// the operator may change the patient's numbers in, and it stores nothing.
class QVXPredDlg : public QVXPredGridPage
{
    Q_OBJECT

public:
    QVXPredDlg(QVXDataStore& dataStore, QVXStravoRegistry& settings, QVXPatient* patient, QVXVisit* visit,
               int quiet, QWidget* parent = nullptr);
    ~QVXPredDlg() override;

    enum ControlId
    {
        IDC_CLOSE = 2,
        IDC_RACE = 1018,
        IDC_AGE = 1053,
        IDC_COMPUTE = 1055,
        IDC_BSA = 1056,
        IDC_BMI = 1057,
        IDC_SEX = 1058,
        IDC_WEIGHT_UNIT = 1059,
        IDC_WEIGHT = 1060,
        IDC_HEIGHT = 1061,
        IDC_HEIGHT_UNIT = 1062,
    };

    // Beyond the shared name, value, author and formula columns.
    enum GridColumn
    {
        RaceColumn = 5,
        IndexColumn = 6, // hidden: the variable's index in the collection
    };

    // The Compute command: inputs from the fields, every row's formula
    // evaluated, the derived values filled in and, when quiet, the values
    // stored into the visit and the screen closed.
    void OnCompute();

    const QVXVariablesCollection& Variables() const { return m_variables; }
    // The variable's predicted row; 0 when it has none.
    int FindVariableRow(int variableId) const;

protected:
    void CreateControls() override;
    void LoadSettings() override;
    void FillFromDomain() override;

private:
    void SetupGrid();
    void LoadPatientData();
    void UpdateBMIAndBSA();
    QVXPFPredictedInputs ReadInputs(int sex) const;
    void ShowRows();
    void FitColumns();
    void StoreColumnWidths();

    QVXPatient* m_patient;
    QVXVisit* m_visit;
    QVXPredSelectedAuthorsCollection m_authors;
    QVXVariablesCollection m_variables;
    QVXRaceCorrectionsCollection m_corrections;
    // Kept for the screen's life: the spline row is read once.
    std::unique_ptr<QVXPFPredictedCalculator> m_calculator;
    // As computed at Compute, unrounded.
    double m_bsa = 0.0;
    double m_bmi = 0.0;
    // The patient's exact age and the whole years the age field shows for
    // it: while the field shows them, equations on the spline table take
    // the exact age.
    double m_exactAge = -1.0;
    std::string m_shownAge;
};
