#pragma once

#include "QVXGXPredSelectedAuthorsCollection.h"
#include "QVXGXPredictedCalculator.h"
#include "QVXTouchPage.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVXDataStore;
class QVXFormulaRowSizer;
class QVXPatientFile;
class QVXResComboBox;
class QVXStravoRegistry;
class QVXVisit;
class QVXVTKSpreadSheet;

// The 26 exercise predicted values of a visit: six from the equations of
// the authors chosen per variable, sex and group, twenty from formulas the
// options build. Quiet with a patient file that has a current visit, the
// screen computes, writes the values into the visit and closes by itself;
// otherwise it is a calculator that shows the values and stores nothing.
class QVXGXPredDlg : public QVXTouchPage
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
        IDC_GRID = 1054,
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

    enum GridColumn
    {
        NameColumn = 1,
        ValueColumn = 2,
        AuthorColumn = 3,
        FormulaColumn = 4,
        IdColumn = 5, // hidden: the GX variable id
    };

    static constexpr int RowHeightTwips = 275;

    // The Compute command: inputs read afresh, every row evaluated in order
    // and, quiet with a visit, the values stored and the screen closed.
    void OnCompute();
    void OnHeightMode();
    void OnArmSpanMode();
    // BSA and BMI from the weight and the height (or the arm span).
    void UpdateBMIAndBSA();

    QLineEdit* Edit(int id) const;
    QVXResComboBox* List(int id) const;
    QLabel* Label(int id) const;
    QPushButton* Button(int id) const;
    QRadioButton* Radio(int id) const;
    QVXVTKSpreadSheet* Grid() const { return m_grid; }
    QVXFormulaRowSizer* RowSizer() const { return m_rowSizer; }
    const QVXGXPredictedCalculator* Calculator() const { return m_calculator.get(); }
    // Whether the screen still works for a visit (it forgets a patient file
    // without a current visit).
    bool HasVisit() const { return m_visit != nullptr; }

    static const char* PressureUnitLabel(int unit);

protected:
    void CreateControls() override;
    void LoadSettings() override;
    void FillFromDomain() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetupGrid();
    void LoadPatientData();
    double HeightMetersFromArmSpan() const;
    QVXGXPredictedInputs ReadInputs() const;
    void ShowResults();
    void StoreResults();
    void StoreColumnWidths();

    QVXDataStore& m_dataStore;
    QVXStravoRegistry& m_settings;
    QVXPatientFile* m_patientFile;
    QVXVisit* m_visit = nullptr;
    int m_quiet;
    QVXGXPredSelectedAuthorsCollection m_authors;
    std::unique_ptr<QVXGXPredictedCalculator> m_calculator;
    QVXVTKSpreadSheet* m_grid = nullptr;
    QVXFormulaRowSizer* m_rowSizer = nullptr;
    QRadioButton* m_heightMode = nullptr;
    QRadioButton* m_armSpanMode = nullptr;
    int m_weightUnit = 0;
    int m_heightUnit = 0;
    int m_pressureUnit = 0;
    // The visit's arm span in the display height unit, as shown.
    double m_armSpan = 0.0;
    bool m_initialized = false;
};
