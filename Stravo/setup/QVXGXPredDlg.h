#pragma once

#include "QVXGXPredSelectedAuthorsCollection.h"
#include "QVXGXPredictedCalculator.h"
#include "QVXPredGridPage.h"

#include <memory>

class QRadioButton;
class QVXDataStore;
class QVXPatientFile;
class QVXStravoRegistry;
class QVXVisit;

// The 26 exercise predicted values of a visit: six from the equations of
// the authors chosen per variable, sex and group, twenty from formulas the
// options build. Quiet with a patient file that has a current visit, the
// screen computes, writes the values into the visit and closes by itself;
// otherwise it is a calculator that shows the values and stores nothing.
class QVXGXPredDlg : public QVXPredGridPage
{
    Q_OBJECT

public:
    QVXGXPredDlg(QVXDataStore& dataStore, QVXStravoRegistry& settings, QVXPatientFile* patientFile, int quiet,
                 QWidget* parent = nullptr);
    ~QVXGXPredDlg() override;

    enum ControlId
    {
        IDC_CLOSE = 2,
        IDC_WEIGHT_UNIT = 1020,
        IDC_HEIGHT_UNIT = 1021,
        IDC_ARM_SPAN_UNIT = 1022,
        IDC_PRESSURE_UNIT = 1030,
        IDC_RACE = 1036,
        IDC_SEX = 1037,
        IDC_WEIGHT = 1038,
        IDC_HEIGHT = 1039,
        IDC_PRESSURE = 1041,
        IDC_COMPUTE = 1055,
        IDC_BSA = 1313,
        IDC_BMI = 1314,
        IDC_ARM_SPAN_MODE = 1323,
        IDC_AGE = 1412,
        IDC_ARM_SPAN = 1417,
        IDC_HEIGHT_MODE = 1440,
        IDC_PREDICTED_FEV1 = 1782,
        IDC_PREDICTED_MVV = 1783,
        IDC_MEASURED_FEV1 = 1784,
        IDC_MEASURED_MVV = 1785,
    };

    // Beyond the shared name, value, author and formula columns.
    enum GridColumn
    {
        IdColumn = 5, // hidden: the GX variable id
    };

    // The Compute command: inputs read afresh, every row evaluated in order
    // and, quiet with a visit, the values stored and the screen closed.
    void OnCompute();
    void OnHeightMode();
    void OnArmSpanMode();
    // BSA and BMI from the weight and the height (or the arm span).
    void UpdateBMIAndBSA();

    QRadioButton* Radio(int id) const;
    const QVXGXPredictedCalculator* Calculator() const { return m_calculator.get(); }
    // Whether the screen still works for a visit (it forgets a patient file
    // without a current visit).
    bool HasVisit() const { return m_visit != nullptr; }

    static const char* PressureUnitLabel(int unit);

protected:
    void CreateControls() override;
    void LoadSettings() override;
    void FillFromDomain() override;

private:
    void SetupGrid();
    void LoadPatientData();
    double HeightMetersFromArmSpan() const;
    QVXGXPredictedInputs ReadInputs() const;
    void ShowResults();
    void StoreResults();
    void StoreColumnWidths();

    QVXPatientFile* m_patientFile;
    QVXVisit* m_visit = nullptr;
    QVXGXPredSelectedAuthorsCollection m_authors;
    std::unique_ptr<QVXGXPredictedCalculator> m_calculator;
    QRadioButton* m_heightMode = nullptr;
    QRadioButton* m_armSpanMode = nullptr;
    int m_pressureUnit = 0;
    // The visit's arm span in the display height unit, as shown.
    double m_armSpan = 0.0;
};
