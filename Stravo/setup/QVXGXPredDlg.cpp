/*
 * Shows a page of patient measurements and, below them, a grid of exercise predicted values with
 * the author and formula behind each. The fields are filled from the current visit, or left for
 * typing when there is no patient file or no visit. OnCompute is the centre: it refreshes BMI and
 * BSA, reads the fields into an input record, runs a new calculator and shows its results. In
 * quiet mode with a visit it also stores the results in that visit and closes the page. The fields
 * hold values in the units of the settings, so they are converted on the way in and again on the
 * way out.
 */
#include "QVXGXPredDlg.h"

#include "QVXBodySize.h"
#include "QVXColorRef.h"
#include "QVXDataStore.h"
#include "QVXExpectedFailure.h"
#include "QVXFormat.h"
#include "QVXFormulaRowSizer.h"
#include "QVXGlobalHelpers.h"
#include "QVXHeight.h"
#include "QVXPFEffortsCollection.h"
#include "QVXPatientFile.h"
#include "QVXPressure.h"
#include "QVXResComboBox.h"
#include "QVXStravoRegistry.h"
#include "QVXVTKSpreadSheet.h"
#include "QVXVisit.h"
#include "QVXWaitCursor.h"
#include "QVXWeight.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
using C = QVXGXPredDlg;
// Captions that no code looks up have id 0. Entries without text get theirs later, from
// LoadSettings or when the fields are filled.
const QVXControlEntry CONTROLS[] = {
    {0, QVXControlKind::Label, 0, "Age:", {2, 4, 18, 9}},
    {C::IDC_AGE, QVXControlKind::Edit, 0, nullptr, {20, 3, 22, 10}},
    {0, QVXControlKind::Label, 0, "Sex:", {46, 4, 16, 9}},
    {C::IDC_SEX, QVXControlKind::ComboBox, 0, nullptr, {62, 3, 40, 10}},
    {0, QVXControlKind::Label, 0, "Race:", {106, 4, 18, 9}},
    {C::IDC_RACE, QVXControlKind::ComboBox, 0, nullptr, {124, 3, 46, 10}},
    {C::IDC_COMPUTE, QVXControlKind::Button, 0, "Compute Predicteds", {174, 3, 44, 10}},
    {0, QVXControlKind::Label, 0, "Weight:", {2, 16, 24, 9}},
    {C::IDC_WEIGHT, QVXControlKind::Edit, 0, nullptr, {26, 15, 26, 10}},
    {C::IDC_WEIGHT_UNIT, QVXControlKind::Label, 0, nullptr, {54, 16, 14, 9}},
    {C::IDC_HEIGHT, QVXControlKind::Edit, 0, nullptr, {102, 15, 26, 10}},
    {C::IDC_HEIGHT_UNIT, QVXControlKind::Label, 0, nullptr, {130, 16, 12, 9}},
    {C::IDC_ARM_SPAN, QVXControlKind::Edit, 0, nullptr, {178, 15, 26, 10}},
    {C::IDC_ARM_SPAN_UNIT, QVXControlKind::Label, 0, nullptr, {206, 16, 14, 9}},
    {0, QVXControlKind::Label, 0, "Barometric Pressure:", {2, 28, 62, 9}},
    {C::IDC_PRESSURE, QVXControlKind::Edit, 0, nullptr, {64, 27, 34, 10}},
    {C::IDC_PRESSURE_UNIT, QVXControlKind::Label, 0, nullptr, {100, 28, 22, 9}},
    {0, QVXControlKind::Label, 0, "BSA:", {124, 28, 16, 9}},
    {C::IDC_BSA, QVXControlKind::Edit, 0, nullptr, {140, 27, 26, 10}},
    {0, QVXControlKind::Label, 0, "BMI:", {170, 28, 16, 9}},
    {C::IDC_BMI, QVXControlKind::Edit, 0, nullptr, {186, 27, 26, 10}},
    {0, QVXControlKind::Label, 0, "Pred. FEV1:", {2, 40, 30, 9}},
    {C::IDC_PREDICTED_FEV1, QVXControlKind::Edit, 0, nullptr, {32, 39, 22, 10}},
    {0, QVXControlKind::Label, 0, "Meas. FEV1:", {57, 40, 30, 9}},
    {C::IDC_MEASURED_FEV1, QVXControlKind::Edit, 0, nullptr, {87, 39, 22, 10}},
    {0, QVXControlKind::Label, 0, "Pred. MVV:", {112, 40, 30, 9}},
    {C::IDC_PREDICTED_MVV, QVXControlKind::Edit, 0, nullptr, {142, 39, 22, 10}},
    {0, QVXControlKind::Label, 0, "Meas. MVV:", {167, 40, 30, 9}},
    {C::IDC_MEASURED_MVV, QVXControlKind::Edit, 0, nullptr, {197, 39, 22, 10}},
    {C::IDC_CLOSE, QVXControlKind::BackButton, 0, "Close", {222, 2, 30, 25}},
};
// The two radio buttons are not in the table and stand in gaps it leaves. This one ends at 72 + 30
// = 102, where the height field begins; the next ends at 144 + 34 = 178, where the arm-span field
// begins.
const QRect HEIGHT_MODE_UNITS{72, 15, 30, 10};
const QRect ARM_SPAN_MODE_UNITS{144, 15, 34, 10};
// Name, value, author and formula, plus the column that holds each row's variable id.
constexpr int COLUMN_COUNT = 5;

// Variables the exercise formulas take from the visit's spirometry.
constexpr int FEV1 = 4;
constexpr int MVV = 48;
constexpr uint8_t PREDICTED_EFFORT = 1;
constexpr uint8_t MEASURED_EFFORT = 2;

// The code travels with the text as item data, and it is the code, not the position in the list,
// that reaches the calculator.
struct ListEntry
{
    const char* text;
    int code;
};
const ListEntry RACES[] = {{"Caucasian", 1}, {"Black", 2}, {"Hispanic", 3}, {"Asian", 4}};

// Relies on the pressure units being numbered without a gap from MmHg to InH2O.
bool KnownPressureUnit(int unit)
{
    return unit >= QVXPressure::MmHg && unit <= QVXPressure::InH2O;
}

// Pressures convert like weights and heights (see ConvertWeight).
constexpr int CONVERTED_DECIMALS = 6;

// With an unknown unit on either side the value comes back unchanged. The number passes through a
// float, so only about seven significant digits survive.
double ConvertPressure(double value, int from, int to)
{
    if (!KnownPressureUnit(from) || !KnownPressureUnit(to))
        return value;
    QVXPressure pressure;
    pressure.Set(float(value), from);
    pressure.ConvertTo(to);
    return RoundedToDecimals(pressure.value, CONVERTED_DECIMALS);
}

QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

// A variable of the predicted effort (kind 1) or of the first measured one
// (kind 2) of a test; 0 without it.
double EffortValue(const QVXPFEffortsCollection& efforts, uint8_t kind, int variableId)
{
    for (int index = 0; index < efforts.GetCount(); ++index)
    {
        const QVXPFEffort* effort = efforts.GetItem(index);
        if (effort == nullptr || effort->GetEffortTypeID() != kind)
            continue;
        const double value = effort->GetVariable(variableId);
        // The first effort of the kind decides: if its value is not finite the answer is 0, and
        // later efforts are not tried.
        return std::isfinite(value) ? value : 0.0;
    }
    return 0.0;
}
} // namespace

using namespace QVXPredUnits;

// The patient file is neither owned nor copied, so it has to outlive the page; null makes the page
// a plain calculator. A nonzero quiet makes it compute, store and close by itself.
QVXGXPredDlg::QVXGXPredDlg(QVXDataStore& dataStore, QVXStravoRegistry& settings, QVXPatientFile* patientFile,
                           int quiet, QWidget* parent)
    : QVXPredGridPage(dataStore, settings, quiet, parent), m_patientFile(patientFile)
{
    setWindowTitle("GX Predicteds");
}

QVXGXPredDlg::~QVXGXPredDlg()
{
    // The settings object is held by reference, so it must still exist when the page goes.
    StoreColumnWidths();
}

const char* QVXGXPredDlg::PressureUnitLabel(int unit)
{
    // The labels follow the order of the units from CmH2O on, and the table starts one place later
    // than the units do: unit 2 reads labels[1], "kPa". Any number outside the table, MmHg
    // included, reads "mmHg".
    static const char* const labels[] = {"cmH2O", "kPa", "hPa", "torr", "inHg", "inH2O"};
    return unit >= QVXPressure::CmH2O && unit <= QVXPressure::InH2O ? labels[unit - 1] : "mmHg";
}

QRadioButton* QVXGXPredDlg::Radio(int id) const
{
    // Any other id gives null.
    return id == IDC_HEIGHT_MODE ? m_heightMode : id == IDC_ARM_SPAN_MODE ? m_armSpanMode : nullptr;
}

void QVXGXPredDlg::CreateControls()
{
    BuildControls(CONTROLS);
    // Both buttons have the page as parent, so Qt lets only one of them be checked at a time.
    m_heightMode = new QRadioButton("Height", this);
    m_heightMode->setObjectName(QString::number(IDC_HEIGHT_MODE));
    m_heightMode->setGeometry(Builder().Pixels(HEIGHT_MODE_UNITS));
    m_armSpanMode = new QRadioButton("Arm Span", this);
    m_armSpanMode->setObjectName(QString::number(IDC_ARM_SPAN_MODE));
    m_armSpanMode->setGeometry(Builder().Pixels(ARM_SPAN_MODE_UNITS));
    CreateGrid();
    AddSexes(IDC_SEX);
    for (const ListEntry& race : RACES)
        List(IDC_RACE)->AddItemAndData(race.text, race.code);
    // These two are worked out from height and weight by UpdateBMIAndBSA, so they are not for
    // typing.
    Edit(IDC_BSA)->setEnabled(false);
    Edit(IDC_BMI)->setEnabled(false);
    // clicked is sent for a user's click but not for setChecked(). Code that picks a mode itself
    // therefore has to call OnHeightMode or OnArmSpanMode as well.
    connect(m_heightMode, &QRadioButton::clicked, this, &QVXGXPredDlg::OnHeightMode);
    connect(m_armSpanMode, &QRadioButton::clicked, this, &QVXGXPredDlg::OnArmSpanMode);
    connect(Button(IDC_COMPUTE), &QPushButton::clicked, this, &QVXGXPredDlg::OnCompute);
    // editingFinished comes when Enter is pressed or the field loses focus, so half-typed numbers
    // are not used.
    for (int id : {IDC_HEIGHT, IDC_WEIGHT, IDC_ARM_SPAN})
        connect(Edit(id), &QLineEdit::editingFinished, this, &QVXGXPredDlg::UpdateBMIAndBSA);
    const int typed[] = {IDC_AGE,           IDC_WEIGHT,        IDC_HEIGHT,
                         IDC_ARM_SPAN,      IDC_PRESSURE,      IDC_PREDICTED_FEV1,
                         IDC_MEASURED_FEV1, IDC_PREDICTED_MVV, IDC_MEASURED_MVV};
    AddTypedFields(typed);
}

// Has to run before FillFromDomain, since LoadPatientData converts the visit's values into the
// units chosen here.
void QVXGXPredDlg::LoadSettings()
{
    m_weightUnit = m_settings.WeightUnit;
    m_heightUnit = m_settings.HeightUnit;
    m_pressureUnit = m_settings.PressureUnit;
    Label(IDC_WEIGHT_UNIT)->setText(WeightUnitLabel(m_weightUnit));
    Label(IDC_HEIGHT_UNIT)->setText(HeightUnitLabel(m_heightUnit));
    Label(IDC_ARM_SPAN_UNIT)->setText(HeightUnitLabel(m_heightUnit));
    Label(IDC_PRESSURE_UNIT)->setText(PressureUnitLabel(m_pressureUnit));
}

void QVXGXPredDlg::FillFromDomain()
{
    // A failed load leaves the authors empty: the author rows read 0.
    m_authors.Clear();
    m_dataStore.Load(&m_authors);
    // The rows must be in place before anything is computed, because ShowResults only fills cells
    // of existing rows.
    SetupGrid();
    if (m_patientFile != nullptr)
    {
        LoadPatientData();
        // Computed once the screen is up, also when the file had no visit.
        QTimer::singleShot(0, this, &QVXGXPredDlg::OnCompute);
    }
    else
    {
        List(IDC_SEX)->setCurrentIndex(0);
        List(IDC_RACE)->setCurrentIndex(0);
        m_heightMode->setChecked(true);
        OnHeightMode();
    }
    m_initialized = true;
}

// Entry i of the calculator's rows goes to sheet row i + 1. ShowResults counts the same way, so
// the two must stay in step.
void QVXGXPredDlg::SetupGrid()
{
    const auto& rows = QVXGXPredictedCalculator::Rows();
    BeginGrid(COLUMN_COUNT, int(rows.size()), IdColumn);
    QVXVTKSpreadModel& sheet = m_grid->Sheet();
    for (size_t index = 0; index < rows.size(); ++index)
    {
        sheet.SetRow(int(index) + 1);
        sheet.SetCol(NameColumn);
        sheet.SetText(rows[index].label);
        sheet.SetCol(IdColumn);
        sheet.SetText(QVXFormat("%d", rows[index].id));
    }
    // Headers and widths run in the same column order; a column added to one needs its place in
    // the other.
    const char* const headers[] = {"Variable", "Value", "Author", "Formula"};
    const auto& widths = m_settings.RunGXPredictedsDlg;
    const int columnWidths[] = {widths.nNameColWidth, widths.nValueColWidth, widths.nAuthorColWidth,
                                widths.nFormulaColWidth};
    LayOutGrid(headers, columnWidths);
    sheet.SetReDraw(true);
}

void QVXGXPredDlg::LoadPatientData()
{
    const QVXPatient& patient = m_patientFile->GetPatient();
    const int sex = patient.GetSexListID();
    const int race = patient.GetRaceListID();
    QVXVisitsCollection& visits = m_patientFile->GetVisits();
    // A negative index means that no visit is selected.
    m_visit = visits.GetCurrentIndex() >= 0 ? visits.GetCurrentItemAs() : nullptr;
    if (m_visit == nullptr)
    {
        // No visit to fill from or store into: a calculator from here on.
        m_patientFile = nullptr;
        // Nothing is selected here, unlike the calculator opened without a file, which starts at
        // the first entries. ReadInputs then passes -1 for both.
        List(IDC_SEX)->setCurrentIndex(-1);
        List(IDC_RACE)->setCurrentIndex(-1);
        m_heightMode->setChecked(true);
        OnHeightMode();
        return;
    }

    // The visit keeps pressure in mmHg and lengths in centimetres, whatever units are on screen.
    const double pressure = ConvertPressure(m_visit->GetBarPress(), QVXPressure::MmHg, m_pressureUnit);
    const double height = ConvertHeight(m_visit->GetHeight(), QVXHeight::Centimetre, m_heightUnit);
    const double armSpan = ConvertHeight(m_visit->GetArmSpan(), QVXHeight::Centimetre, m_heightUnit);
    // Arm span is used only when there is no height to go by. A visit with height 0 and span 180
    // opens in arm-span mode; one with 175 and 180 opens in height mode.
    const bool armSpanMode = armSpan != 0.0 && height == 0.0;
    (armSpanMode ? m_armSpanMode : m_heightMode)->setChecked(true);
    // Each handler writes 0 into the other mode's field, so it has to run before the fields are
    // filled. Run afterwards, it would wipe the arm span of a visit that has both.
    armSpanMode ? OnArmSpanMode() : OnHeightMode();

    const int heightDecimals = m_settings.nHeightDecimals;
    m_armSpan = RoundedToDecimals(armSpan, heightDecimals);
    Edit(IDC_AGE)->setText(Text(QVXFormat("%.0f", RoundedToDecimals(m_visit->GetAge(), 0))));
    Edit(IDC_PRESSURE)->setText(Text(QVXFormat("%f", pressure)));
    ShowWeightAndHeight(IDC_WEIGHT, m_visit->GetWeight(), IDC_HEIGHT, m_visit->GetHeight());
    Edit(IDC_ARM_SPAN)->setText(Text(QVXFormat("%.*f", heightDecimals, m_armSpan)));
    // The visit's stored figures show only until the first computation, which replaces them with
    // values worked out from the fields.
    Edit(IDC_BSA)->setText(Text(QVXFormat("%0.2f", m_visit->GetBSA())));
    Edit(IDC_BMI)->setText(Text(QVXFormat("%0.2f", m_visit->GetBMI())));
    const bool quiet = m_quiet != 0;
    for (int id : {IDC_AGE, IDC_PRESSURE, IDC_WEIGHT, IDC_HEIGHT, IDC_ARM_SPAN, IDC_BSA, IDC_BMI})
        Edit(id)->setReadOnly(quiet);

    // A code that is not in the list leaves the box empty instead of showing someone else's entry.
    if (List(IDC_SEX)->SelectItemByData(sex) < 0)
        List(IDC_SEX)->setCurrentIndex(-1);
    if (List(IDC_RACE)->SelectItemByData(race) < 0)
        List(IDC_RACE)->setCurrentIndex(-1);
    List(IDC_SEX)->setEnabled(!quiet);
    List(IDC_RACE)->setEnabled(!quiet);

    const QVXPFEffortsCollection& fvc = m_visit->GetFVCEfforts();
    const QVXPFEffortsCollection& mvv = m_visit->GetMVVEfforts();
    // An effort that the visit lacks gives 0, so these fields always hold a number.
    const struct
    {
        int id;
        double value;
    } spirometry[] = {
        {IDC_PREDICTED_FEV1, EffortValue(fvc, PREDICTED_EFFORT, FEV1)},
        {IDC_MEASURED_FEV1, EffortValue(fvc, MEASURED_EFFORT, FEV1)},
        {IDC_PREDICTED_MVV, EffortValue(mvv, PREDICTED_EFFORT, MVV)},
        {IDC_MEASURED_MVV, EffortValue(mvv, MEASURED_EFFORT, MVV)},
    };
    for (const auto& [id, value] : spirometry)
    {
        Edit(id)->setText(Text(QVXFormat("%f", value)));
        Edit(id)->setReadOnly(quiet);
    }
    // In quiet mode the computation starts by itself, from the timer set in FillFromDomain.
    Button(IDC_COMPUTE)->setEnabled(!quiet);
}

void QVXGXPredDlg::OnHeightMode()
{
    Edit(IDC_HEIGHT)->setEnabled(true);
    // The field is enabled first, because a disabled widget does not take the focus.
    Edit(IDC_HEIGHT)->setFocus();
    Edit(IDC_ARM_SPAN)->setEnabled(false);
    Edit(IDC_ARM_SPAN)->setText("0");
}

void QVXGXPredDlg::OnArmSpanMode()
{
    Edit(IDC_ARM_SPAN)->setEnabled(true);
    Edit(IDC_ARM_SPAN)->setFocus();
    Edit(IDC_HEIGHT)->setEnabled(false);
    // The zero is what switches the source: UpdateBMIAndBSA turns to the arm span only when the
    // height field is not above 0.
    Edit(IDC_HEIGHT)->setText("0");
}

// Estimates the height in metres from the arm span, sex, race and age now on screen. It gives 0
// when the calculator cannot make an estimate.
double QVXGXPredDlg::HeightMetersFromArmSpan() const
{
    const double span = ConvertHeight(LeadingNumber(Edit(IDC_ARM_SPAN)), m_heightUnit, QVXHeight::Metre);
    int sex = -1;
    // An empty box counts as -1, the same mark that ReadInputs uses.
    if (!List(IDC_SEX)->GetSelItemData(sex))
        sex = -1;
    int race = -1;
    if (!List(IDC_RACE)->GetSelItemData(race))
        race = -1;
    double height = 0.0;
    if (!QVXGXPredictedCalculator::HeightFromArmSpan(span, sex, race, LeadingNumber(Edit(IDC_AGE)), height))
        return 0.0;
    return height;
}

// Runs after an edit of height, weight or arm span, and again at the start of each computation. A
// typed height wins over the arm span.
void QVXGXPredDlg::UpdateBMIAndBSA()
{
    const double typedHeight = LeadingNumber(Edit(IDC_HEIGHT));
    const double heightMeters = typedHeight > 0.0 ? ConvertHeight(typedHeight, m_heightUnit, QVXHeight::Metre)
                                                  : HeightMetersFromArmSpan();
    double weightKg = LeadingNumber(Edit(IDC_WEIGHT));
    if (weightKg > 0.0)
        weightKg = ConvertWeight(weightKg, m_weightUnit, QVXWeight::Kilogram);
    // Only two decimals are kept, and ReadInputs reads the figure back from the field. At 80 kg
    // and 1.80 m the BMI is 24.691, and the calculator gets 24.69.
    Edit(IDC_BMI)->setText(Text(QVXFormat("%.2f", QVXBodySize::BMI(heightMeters, weightKg))));
    Edit(IDC_BSA)->setText(Text(QVXFormat("%.2f", QVXBodySize::DuBoisBSA(heightMeters, weightKg))));
}

// Gathers all that the calculator needs from the screen and not from the visit, so typed
// corrections count. BMI and BSA must be up to date in their fields before this is called.
QVXGXPredictedInputs QVXGXPredDlg::ReadInputs() const
{
    QVXGXPredictedInputs inputs;
    if (!List(IDC_SEX)->GetSelItemData(inputs.sex))
        inputs.sex = -1;
    if (!List(IDC_RACE)->GetSelItemData(inputs.race))
        inputs.race = -1;
    const double weight = LeadingNumber(Edit(IDC_WEIGHT));
    // Weight is passed in two units and height in three, each converted from the typed number and
    // not from one another. A height of 70 in also goes in as 177.8 cm and 1.778 m.
    inputs.weightPounds = ConvertWeight(weight, m_weightUnit, QVXWeight::Pound);
    inputs.weightKg = ConvertWeight(weight, m_weightUnit, QVXWeight::Kilogram);
    inputs.age = LeadingNumber(Edit(IDC_AGE));
    // In arm-span mode the height field reads 0, and so do its three forms.
    const double height = LeadingNumber(Edit(IDC_HEIGHT));
    inputs.heightInches = ConvertHeight(height, m_heightUnit, QVXHeight::Inch);
    inputs.heightCm = ConvertHeight(height, m_heightUnit, QVXHeight::Centimetre);
    inputs.heightMeters = ConvertHeight(height, m_heightUnit, QVXHeight::Metre);
    inputs.pressureMmHg =
        ConvertPressure(LeadingNumber(Edit(IDC_PRESSURE)), m_pressureUnit, QVXPressure::MmHg);
    inputs.bsa = LeadingNumber(Edit(IDC_BSA));
    inputs.bmi = LeadingNumber(Edit(IDC_BMI));
    inputs.armSpan = m_armSpan;
    inputs.predictedFEV1 = LeadingNumber(Edit(IDC_PREDICTED_FEV1));
    inputs.measuredFEV1 = LeadingNumber(Edit(IDC_MEASURED_FEV1));
    inputs.predictedMVV = LeadingNumber(Edit(IDC_PREDICTED_MVV));
    inputs.measuredMVV = LeadingNumber(Edit(IDC_MEASURED_MVV));
    return inputs;
}

void QVXGXPredDlg::OnCompute()
{
    QVXWaitCursor waiting;
    HideKeyboard();
    // Has to come before ReadInputs, which takes BMI and BSA from their fields.
    UpdateBMIAndBSA();
    // The options are read at each computation, so a change applies at once.
    const auto& settings = m_settings.Predicteds;
    QVXGXPredictedOptions options;
    options.GXPedLower = settings.GXPedLower;
    options.GXPedUpper = settings.GXPedUpper;
    options.GXAdultLower = settings.GXAdultLower;
    options.GXAdultUpper = settings.GXAdultUpper;
    options.GXSeniorLower = settings.GXSeniorLower;
    options.GXSeniorUpper = settings.GXSeniorUpper;
    options.bDisableObesityThresholds = settings.bDisableObesityThresholds;
    options.nMaleBMI = settings.nMaleBMI;
    options.nFemaleBMI = settings.nFemaleBMI;
    options.nPredMaxVE = settings.nPredMaxVE;
    options.nFEV1ConversionFactor = settings.nFEV1ConversionFactor;
    options.bVCO2Factor = settings.bVCO2Factor;
    options.nVCO2Factor = settings.nVCO2Factor;
    options.bVO2Kg = settings.bVO2Kg;
    options.bMETs = settings.bMETs;
    options.bO2Pulse = settings.bO2Pulse;
    options.bComputeTrueO2CO2 = settings.bComputeTrueO2CO2;
    options.bVEVO2 = settings.bVEVO2;
    options.bVEVCO2 = settings.bVEVCO2;
    options.nVERatioCorrection = settings.nVERatioCorrection;
    options.SIUnit = m_settings.SIUnit;
    // A new calculator for each run, so no result of an earlier one can linger. It is kept as a
    // member because ShowResults and StoreResults read from it.
    m_calculator = std::make_unique<QVXGXPredictedCalculator>(options, m_authors);
    m_calculator->SetInputs(ReadInputs());
    m_calculator->ComputePredicteds();
    ShowResults();
    // Only a quiet run with a visit goes on to store. What an operator computes on an open page is
    // shown and not written to the visit here.
    if (m_patientFile == nullptr || m_visit == nullptr || m_quiet == 0)
        return;
    StoreResults();
    // The page closes once control is back in the event loop. It closes by reject, so the dialog's
    // result is Rejected even though the values were stored.
    QTimer::singleShot(0, this, &QDialog::reject);
}

void QVXGXPredDlg::ShowResults()
{
    QVXVTKSpreadModel& sheet = m_grid->Sheet();
    // Redrawing is off until all rows are filled, so the grid is not painted once per cell.
    sheet.SetReDraw(false);
    const auto& rows = QVXGXPredictedCalculator::Rows();
    for (size_t index = 0; index < rows.size(); ++index)
    {
        const int id = rows[index].id;
        // Only an author's equation is worth a reason: a built-in formula
        // fails only for want of the values it divides by.
        const bool authorEquation = !m_calculator->GetAuthorName(id).empty();
        // One branch is a temporary, so the whole expression yields a new string, which the
        // reference keeps alive until the end of this pass.
        const std::string& error = authorEquation ? m_calculator->GetError(id) : std::string();
        // A value that could not be computed shows empty, not 0.
        ShowValue(int(index) + 1,
                  m_calculator->IsComputed(id)
                      ? QVXFormat("%.*f", rows[index].decimals, m_calculator->GetResult(id))
                      : std::string(),
                  error);
        sheet.SetRow(int(index) + 1);
        sheet.SetCol(AuthorColumn);
        sheet.SetText(m_calculator->GetAuthorName(id));
        sheet.SetCol(FormulaColumn);
        sheet.SetText(m_calculator->GetFormula(id));
    }
    sheet.SetReDraw(true);
}

// Called only from OnCompute, after its check that there is a visit. It logs the error of every
// row that has one, built-in formulas included, where ShowResults gives reasons for authors'
// equations only.
void QVXGXPredDlg::StoreResults()
{
    // Nothing on screen to read a failure from: the log keeps it.
    for (const QVXGXPredictedCalculator::VariableRow& row : QVXGXPredictedCalculator::Rows())
        if (!m_calculator->GetError(row.id).empty())
            QVX_LOG_ONLY("Exercise predicted value %s not computed: %s", row.label,
                         m_calculator->GetError(row.id).c_str());
    m_calculator->StoreResults(m_visit->GetGXPredicteds());
    // The visit is marked as changed even if some of the values could not be computed.
    m_visit->SetModified(true);
}

void QVXGXPredDlg::StoreColumnWidths()
{
    // There is no grid if the page goes before its controls were created; the saved widths then
    // stay as they were.
    if (m_grid == nullptr)
        return;
    const QVXVTKSpreadModel& sheet = m_grid->Sheet();
    auto& widths = m_settings.RunGXPredictedsDlg;
    // These are the settings that SetupGrid reads, so the next page opens with the widths the
    // operator left. A fraction of a unit is dropped.
    widths.nNameColWidth = int(sheet.GetColWidth(NameColumn));
    widths.nValueColWidth = int(sheet.GetColWidth(ValueColumn));
    widths.nAuthorColWidth = int(sheet.GetColWidth(AuthorColumn));
    widths.nFormulaColWidth = int(sheet.GetColWidth(FormulaColumn));
}
