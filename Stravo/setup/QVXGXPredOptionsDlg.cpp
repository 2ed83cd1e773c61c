/*
 * Shows the choice for predicted maximal ventilation and the two BMI thresholds, filling them from
 * the settings' Predicteds block and writing them back on Apply. The radio buttons use their table
 * index as group id, so a position in VE_CHOICES, a button id and the stored choice are the same
 * number. CreateControls has to run before the other methods, which use the widget pointers it
 * sets.
 */
#include "QVXGXPredOptionsDlg.h"

#include "QVXGlobalHelpers.h"
#include "QVXStravoRegistry.h"
#include "QVXVTKKeyboardPnl.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include <cstdlib>

namespace
{
const QVXControlEntry CONTROLS[] = {
    {0, QVXControlKind::GroupBox, 0, "Pred. Max VE Calculation", {6, 4, 116, 66}},
    {0, QVXControlKind::GroupBox, 0, "Obesity Thresholds (BMI)", {128, 4, 122, 66}},
    {0, QVXControlKind::Label, 0, "Male:", {136, 32, 40, 9}},
    {0, QVXControlKind::Label, 0, "Female:", {136, 48, 40, 9}},
    // The edits are three quarters of their template height.
    {QVXGXPredOptionsDlg::IDC_MALE_BMI, QVXControlKind::Edit, 0, nullptr, {180, 32, 60, 9}},
    {QVXGXPredOptionsDlg::IDC_FEMALE_BMI, QVXControlKind::Edit, 0, nullptr, {180, 48, 60, 9}},
    {QVXGXPredOptionsDlg::IDC_APPLY, QVXControlKind::BackButton, 0, "Apply", {2, 165, 30, 25}},
};

struct RadioEntry
{
    int id;
    const char* caption;
    QRect units;
};
// In the order of the setting's values 0 to 3.
const RadioEntry VE_CHOICES[] = {
    {QVXGXPredOptionsDlg::IDC_PRED_FEV1, "Predicted FEV1", {14, 16, 100, 10}},
    {QVXGXPredOptionsDlg::IDC_PRED_MVV, "Predicted MVV", {14, 29, 100, 10}},
    {QVXGXPredOptionsDlg::IDC_MEASURED_FEV1, "Measured FEV1", {14, 42, 100, 10}},
    {QVXGXPredOptionsDlg::IDC_MEASURED_MVV, "Measured MVV", {14, 55, 100, 10}},
};
const QRect DISABLE_UNITS{136, 16, 100, 10};
const QRect KEYBOARD_UNITS{6, 76, 244, 84};

constexpr int THRESHOLD_DECIMALS = 2;

// The separator is converted before atof, which stops at the first character it cannot read: with
// a point expected, "27,5" would come out as 27. Empty or non-numeric text yields 0.0.
double ThresholdFrom(const QLineEdit& edit)
{
    std::string text = edit.text().toStdString();
    ConvertDecimalSeparator(text, true);
    return std::atof(text.c_str());
}
} // namespace

QVXGXPredOptionsDlg::QVXGXPredOptionsDlg(QVXStravoRegistry& settings, QWidget* parent)
    : QVXTouchPage(parent), m_settings(settings)
{
    setWindowTitle("GX Predicted Options");
}

QVXGXPredOptionsDlg::~QVXGXPredOptionsDlg() = default;

void QVXGXPredOptionsDlg::CreateControls()
{
    BuildControls(CONTROLS);
    m_veChoice = new QButtonGroup(this);
    for (size_t index = 0; index < std::size(VE_CHOICES); ++index)
    {
        auto* radio = new QRadioButton(VE_CHOICES[index].caption, this);
        radio->setObjectName(QString::number(VE_CHOICES[index].id));
        radio->setGeometry(Builder().Pixels(VE_CHOICES[index].units));
        // The index given here is what checkedId() later returns, so with Measured FEV1 checked
        // OnApply stores 2. Reordering VE_CHOICES would change the meaning of settings already
        // stored.
        m_veChoice->addButton(radio, int(index));
    }
    m_disable = new QCheckBox("Disable", this);
    m_disable->setObjectName(QString::number(IDC_DISABLE));
    m_disable->setGeometry(Builder().Pixels(DISABLE_UNITS));
    connect(m_disable, &QCheckBox::toggled, this, &QVXGXPredOptionsDlg::OnDisableChanged);
    // Both edits come out of the CONTROLS table, so they can be looked up only after BuildControls
    // has made them.
    m_male = ControlAs<QLineEdit>(IDC_MALE_BMI);
    m_female = ControlAs<QLineEdit>(IDC_FEMALE_BMI);
    AttachKeyboard(KEYBOARD_UNITS);
    AddKeyboardField(m_male, QVXVTKKeyboardPnl::DecimalNumber);
    AddKeyboardField(m_female, QVXVTKKeyboardPnl::DecimalNumber);
}

void QVXGXPredOptionsDlg::LoadSettings()
{
    const auto& predicteds = m_settings.Predicteds;
    // A stored choice outside 0..3 checks no button.
    if (QAbstractButton* choice = m_veChoice->button(predicteds.nPredMaxVE))
        choice->setChecked(true);
    m_disable->setChecked(predicteds.bDisableObesityThresholds != 0);
    m_female->setText(
        QString::fromStdString(FormatLocaleDecimal(THRESHOLD_DECIMALS, predicteds.nFemaleBMI, false)));
    m_male->setText(
        QString::fromStdString(FormatLocaleDecimal(THRESHOLD_DECIMALS, predicteds.nMaleBMI, false)));
    // setChecked emits toggled only when the state changes. A stored 0 leaves the new box
    // unchecked and silent, so the edits are brought in line by a direct call.
    OnDisableChanged();
    RetargetKeyboard(m_male);
    m_male->selectAll();
}

void QVXGXPredOptionsDlg::OnDisableChanged()
{
    const bool enabled = !m_disable->isChecked();
    m_male->setEnabled(enabled);
    m_female->setEnabled(enabled);
}

void QVXGXPredOptionsDlg::OnApply()
{
    auto& predicteds = m_settings.Predicteds;
    // No button checked: -1, which leaves the ventilation formula empty.
    predicteds.nPredMaxVE = m_veChoice->checkedId();
    predicteds.bDisableObesityThresholds = m_disable->isChecked() ? 1 : 0;
    // The thresholds are stored even while Disable is checked, so they are still there when the
    // test is switched on again.
    predicteds.nMaleBMI = ThresholdFrom(*m_male);
    predicteds.nFemaleBMI = ThresholdFrom(*m_female);
    reject();
}
