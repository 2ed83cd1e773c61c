#pragma once

#include "QVXTouchPage.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QVXStravoRegistry;

// The exercise predicted options an operator may change: how predicted
// maximal ventilation is derived, and the BMI thresholds above which a
// patient counts as obese, with a switch that turns the test off. Apply
// changes the program's settings at once; any other way out changes none.
class QVXGXPredOptionsDlg : public QVXTouchPage
{
    Q_OBJECT

public:
    explicit QVXGXPredOptionsDlg(QVXStravoRegistry& settings, QWidget* parent = nullptr);
    ~QVXGXPredOptionsDlg() override;

    enum ControlId
    {
        IDC_PRED_FEV1 = 1782,
        IDC_PRED_MVV = 1783,
        IDC_MEASURED_FEV1 = 1784,
        IDC_MEASURED_MVV = 1785,
        IDC_DISABLE = 2672,
        IDC_MALE_BMI = 2200,
        IDC_FEMALE_BMI = 2205,
        IDC_APPLY = 1161,
        IDC_KEYBOARD_PLACE = 1185,
    };

    void OnApply();
    void OnDisableChanged();
    // Apply is the page's way back.
    void OnBack() override { OnApply(); }

    QButtonGroup* VEChoice() const { return m_veChoice; }
    QCheckBox* DisableBox() const { return m_disable; }
    QLineEdit* MaleEdit() const { return m_male; }
    QLineEdit* FemaleEdit() const { return m_female; }

protected:
    void CreateControls() override;
    void LoadSettings() override;

private:
    QVXStravoRegistry& m_settings;
    QButtonGroup* m_veChoice = nullptr;
    QCheckBox* m_disable = nullptr;
    QLineEdit* m_male = nullptr;
    QLineEdit* m_female = nullptr;
};
