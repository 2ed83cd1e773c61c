/*
 * Computes predicted values for a patient's visit, or for figures typed by hand, and lists them in
 * a grid with two rows per variable. FillFromDomain loads authors, corrections and variables,
 * builds the calculator on them and lays out the grid. OnCompute then refreshes BSA and BMI,
 * gathers the inputs, runs the calculator and has ShowRows display the outcome. In quiet mode with
 * both a patient and a visit, the results also go into the visit and the dialog closes itself.
 * Grid rows and calculator rows correspond by position, so both must follow the order of
 * m_variables.
 */
#include "QVXPredDlg.h"

#include "QVXBodySize.h"
#include "QVXColorRef.h"
#include "QVXDataStore.h"
#include "QVXExpectedFailure.h"
#include "QVXFormat.h"
#include "QVXFormulaRowSizer.h"
#include "QVXGlobalHelpers.h"
#include "QVXHeight.h"
#include "QVXPFTestType.h"
#include "QVXPatient.h"
#include "QVXResComboBox.h"
#include "QVXSplineRecord.h"
#include "QVXStravoRegistry.h"
#include "QVXUIHooks.h"
#include "QVXVTKSpreadSheet.h"
#include "QVXVisit.h"
#include "QVXWaitCursor.h"
#include "QVXWeight.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

namespace
{
// Entries with id 0 are fixed captions; the others are looked up again by their id.
const QVXControlEntry CONTROLS[] = {
    {0, QVXControlKind::Label, 0, "Age:", {4, 6, 20, 9}},
    {QVXPredDlg::IDC_AGE, QVXControlKind::Edit, 0, nullptr, {26, 4, 24, 12}},
    {0, QVXControlKind::Label, 0, "Sex:", {56, 6, 18, 9}},
    {QVXPredDlg::IDC_SEX, QVXControlKind::ComboBox, 0, nullptr, {74, 4, 44, 12}},
    {0, QVXControlKind::Label, 0, "Race:", {124, 6, 20, 9}},
    {QVXPredDlg::IDC_RACE, QVXControlKind::ComboBox, 0, nullptr, {146, 4, 60, 12}},
    {0, QVXControlKind::Label, 0, "Weight:", {4, 22, 22, 9}},
    {QVXPredDlg::IDC_WEIGHT, QVXControlKind::Edit, 0, nullptr, {26, 20, 30, 12}},
    {QVXPredDlg::IDC_WEIGHT_UNIT, QVXControlKind::Label, 0, nullptr, {58, 22, 14, 9}},
    {0, QVXControlKind::Label, 0, "Height:", {74, 22, 22, 9}},
    {QVXPredDlg::IDC_HEIGHT, QVXControlKind::Edit, 0, nullptr, {96, 20, 30, 12}},
    {QVXPredDlg::IDC_HEIGHT_UNIT, QVXControlKind::Label, 0, nullptr, {128, 22, 16, 9}},
    {0, QVXControlKind::Label, 0, "BSA:", {148, 22, 14, 9}},
    {QVXPredDlg::IDC_BSA, QVXControlKind::Edit, 0, nullptr, {162, 20, 22, 12}},
    {0, QVXControlKind::Label, 0, "BMI:", {188, 22, 12, 9}},
    {QVXPredDlg::IDC_BMI, QVXControlKind::Edit, 0, nullptr, {200, 20, 20, 12}},
    {QVXPredDlg::IDC_COMPUTE, QVXControlKind::Button, 0, "Compute Predicteds", {4, 36, 80, 14}},
    {QVXPredDlg::IDC_CLOSE, QVXControlKind::BackButton, 0, "Close", {222, 2, 30, 25}},
};
// Five captioned columns and the index column, which ties a row to its variable.
constexpr int COLUMN_COUNT = 6;
constexpr int ROWS_PER_VARIABLE = 2;
constexpr int SD_ROW_DECIMALS = 2;
// GLI's S is a fraction of the median, not an SD in the variable's units.
constexpr int LMS_S_DECIMALS = 4;
const char* const SD_ROW_SUFFIX = "SDV";
const char* const LMS_S_ROW_SUFFIX = " S (CV)";

constexpr int ASIAN = 4;
constexpr int CAUCASIAN = 1;
constexpr int UNSPECIFIED_RACE = 5;

// Days to years, in the single precision the stored ages were made with.
constexpr float YEARS_PER_DAY = float(1.0 / 365.25);
constexpr double SECONDS_PER_DAY = 86400.0;

struct ListEntry
{
    const char* text;
    int code;
};
const ListEntry RACES[] = {
    {"Caucasian", 1}, {"Black", 2}, {"Hispanic", 3}, {"Asian", ASIAN}, {"Unspecified", UNSPECIFIED_RACE}};

constexpr QVXColorRef WHITE = QVXRGB(255, 255, 255);

// The row label's test name and the tint of a test type's rows.
const char* TestName(int testType)
{
    switch (testType)
    {
    case PF_TEST_TYPE_FVC:
        return "FVC";
    case PF_TEST_TYPE_SVC:
        return "SVC";
    case PF_TEST_TYPE_MVV:
        return "MVV";
    case PF_TEST_TYPE_Pleth:
        return "Strap";
    default:
        return "";
    }
}

QVXColorRef GetTestColor(int testType)
{
    switch (testType)
    {
    case PF_TEST_TYPE_FVC:
        return QVXRGB(255, 218, 185);
    case PF_TEST_TYPE_MVV:
        return QVXRGB(255, 175, 175);
    case PF_TEST_TYPE_SVC:
        return QVXRGB(123, 104, 238);
    case PF_TEST_TYPE_Pleth:
        return QVXRGB(255, 182, 122);
    default:
        return WHITE;
    }
}

// A FVC variable with the user name FEV1 reads "FVC - FEV1". A test type that TestName does not
// know leaves the part before the dash empty.
std::string RowName(const QVXVariable& variable)
{
    return std::string(TestName(variable.GetTestType())) + " - " + variable.GetUserName();
}
} // namespace

using namespace QVXPredUnits;

QVXPredDlg::QVXPredDlg(QVXDataStore& dataStore, QVXStravoRegistry& settings, QVXPatient* patient,
                       QVXVisit* visit, int quiet, QWidget* parent)
    : QVXPredGridPage(dataStore, settings, quiet, parent), m_patient(patient), m_visit(visit)
{
    setWindowTitle("Predicteds");
}

QVXPredDlg::~QVXPredDlg()
{
    // Saving here covers whichever way the dialog is closed. It writes through m_settings, so the
    // settings object must outlive the dialog.
    StoreColumnWidths();
}

void QVXPredDlg::CreateControls()
{
    BuildControls(CONTROLS);
    CreateGrid();
    // BSA and BMI are derived from weight and height or taken from the visit, so the operator
    // cannot type them.
    Edit(IDC_BSA)->setReadOnly(true);
    Edit(IDC_BMI)->setReadOnly(true);
    AddSexes(IDC_SEX);
    for (const ListEntry& race : RACES)
        List(IDC_RACE)->AddItemAndData(race.text, race.code);
    connect(Button(IDC_COMPUTE), &QPushButton::clicked, this, &QVXPredDlg::OnCompute);
    const int typed[] = {IDC_AGE, IDC_WEIGHT, IDC_HEIGHT};
    AddTypedFields(typed);
}

void QVXPredDlg::LoadSettings()
{
    // The units are copied so that the labels, the figures on screen and the later conversions
    // agree with one another even if the settings change while the dialog is open.
    m_weightUnit = m_settings.WeightUnit;
    m_heightUnit = m_settings.HeightUnit;
    Label(IDC_WEIGHT_UNIT)->setText(WeightUnitLabel(m_weightUnit));
    Label(IDC_HEIGHT_UNIT)->setText(HeightUnitLabel(m_heightUnit));
}

void QVXPredDlg::FillFromDomain()
{
    // Load results are not checked: what did not load is simply absent.
    m_authors.Clear();
    m_dataStore.Load(&m_authors);
    m_corrections.Clear();
    m_dataStore.Load(&m_corrections);
    m_variables.Clear();
    // Cleared once before the loop, because the four test types are gathered into one collection.
    // The resulting order decides both the grid rows and the numbers in the index column.
    for (int testType : {PF_TEST_TYPE_FVC, PF_TEST_TYPE_SVC, PF_TEST_TYPE_MVV, PF_TEST_TYPE_Pleth})
    {
        m_variables.SetTestType(testType);
        m_dataStore.Load(&m_variables, 1);
    }

    const auto& bands = m_settings.Predicteds;
    QVXPFPredictedSettings settings;
    settings.PedLower = bands.PedLower;
    settings.PedUpper = bands.PedUpper;
    settings.AdoLower = bands.AdoLower;
    settings.AdoUpper = bands.AdoUpper;
    settings.AdultLower = bands.AdultLower;
    settings.AdultUpper = bands.AdultUpper;
    settings.bForceSVCSameAsFVC = bands.bForceSVCSameAsFVC;
    settings.displaySI = m_settings.SIUnit == 1;
    // Built after the loads, since it works on the collections they fill. Reasons passed to the
    // callback appear as message boxes, while the failure of a single row is carried in that row's
    // error text.
    m_calculator = std::make_unique<QVXPFPredictedCalculator>(
        settings, m_variables, m_authors, m_corrections,
        QVXSplineRecord::PathIn(m_settings.GetConfigurationFolder()),
        [](const std::string& reason) { QVXMessageBox(reason, QVX_MB_OK, QVX_MB_ICONEXCLAMATION); });

    SetupGrid();
    // Both pointers are needed: the patient supplies sex, race and birthday, the visit supplies
    // weight, height and its date. With either one absent the dialog starts as a calculator on the
    // first sex and race.
    if (m_patient != nullptr && m_visit != nullptr)
    {
        LoadPatientData();
        // Computed once the screen is up, as if the operator pressed Compute.
        QTimer::singleShot(0, this, &QVXPredDlg::OnCompute);
    }
    else
    {
        List(IDC_SEX)->setCurrentIndex(0);
        List(IDC_RACE)->setCurrentIndex(0);
    }
    m_initialized = true;
}

void QVXPredDlg::SetupGrid()
{
    BeginGrid(COLUMN_COUNT, ROWS_PER_VARIABLE * m_variables.GetCount(), IndexColumn);
    QVXVTKSpreadModel& sheet = m_grid->Sheet();
    const auto write = [&sheet](int column, int row, const std::string& text, QVXColorRef background)
    {
        sheet.SetCol(column);
        sheet.SetRow(row);
        sheet.SetText(text);
        sheet.SetBackColor(background);
    };
    for (int index = 0; index < m_variables.GetCount(); ++index)
    {
        const QVXVariable* variable = m_variables.GetItemAs(index);
        // The two rows of an absent variable stay blank instead of being closed up, so later
        // variables keep the rows computed from their index.
        if (variable == nullptr)
            continue;
        // Grid rows for variables start at 1: index 0 takes rows 1 and 2, index 3 takes rows 7 and
        // 8. The first of the pair is for the predicted value, the second for its spread.
        const int row = ROWS_PER_VARIABLE * index + 1;
        const std::string name = RowName(*variable);
        const QVXColorRef tint = GetTestColor(variable->GetTestType());
        // Tints the whole pair first with empty text; the names and indexes written afterwards
        // replace the blanks in their columns.
        for (int column = NameColumn; column <= IndexColumn; ++column)
        {
            write(column, row, "", tint);
            write(column, row + 1, "", tint);
        }
        write(NameColumn, row, name, tint);
        write(NameColumn, row + 1, name + SD_ROW_SUFFIX, tint);
        // Both rows carry the same index, so either one leads back to its variable.
        write(IndexColumn, row, QVXFormat("%d", index), tint);
        write(IndexColumn, row + 1, QVXFormat("%d", index), tint);
    }
    const char* const headers[] = {"Variable", "Value", "Author", "Formula", "Race Correction"};
    const auto& widths = m_settings.RunPredictedsDlg;
    // Must stay in the order of the headers above and of the targets in StoreColumnWidths, or a
    // saved width would return to a different column.
    const int columnWidths[] = {widths.nNameColWidth, widths.nValueColWidth, widths.nAuthorColWidth,
                                widths.nFormulaColWidth, widths.nRaceCorrectionColWidth};
    LayOutGrid(headers, columnWidths);
    FitColumns();
    sheet.SetReDraw(true);
}

void QVXPredDlg::LoadPatientData()
{
    int sex = m_patient->GetSexListID();
    int race = m_patient->GetRaceListID();
    // An Asian patient is shown, and computed, as Caucasian here.
    if (race == ASIAN)
        race = CAUCASIAN;

    // The visit's stored age is only the fallback; it is replaced when both the birthday and the
    // visit time are valid.
    double age = m_visit->GetAge();
    const QVXOleDateTime& birthday = m_patient->GetBirthday();
    const QVXOleDateTime& visitTime = m_visit->GetVisitDateTime();
    if (birthday.GetStatus() == QVXOleDateTime::Status::Valid &&
        visitTime.GetStatus() == QVXOleDateTime::Status::Valid)
    {
        // The difference is taken in seconds, so the time of day contributes a fraction of a day.
        // For example, 10957.5 days come to about 30 years.
        const double days =
            double((visitTime.ToSysSeconds() - birthday.ToSysSeconds()).count()) / SECONDS_PER_DAY;
        age = days * YEARS_PER_DAY;
    }

    ShowWeightAndHeight(IDC_WEIGHT, m_visit->GetWeight(), IDC_HEIGHT, m_visit->GetHeight());
    // The unrounded age is kept next to the text shown for it, so ReadInputs can tell whether the
    // operator has changed the field.
    m_exactAge = age;
    // Rounding happens twice, first to two decimals and then to a whole number: 45.496 becomes
    // 45.5 and shows as 46, where formatting it directly would give 45.
    m_shownAge = QVXFormat("%.0f", RoundedToDecimals(age, 2));
    Edit(IDC_AGE)->setText(QString::fromStdString(m_shownAge));
    // These are the visit's stored figures; the computation queued by FillFromDomain replaces them
    // with values worked out from weight and height.
    Edit(IDC_BSA)->setText(QString::fromStdString(QVXFormat("%.2f", m_visit->GetBSA())));
    Edit(IDC_BMI)->setText(QString::fromStdString(QVXFormat("%.2f", m_visit->GetBMI())));

    const bool quiet = m_quiet != 0;
    // In quiet mode the dialog computes and closes without the operator, so the inputs and the
    // Compute button are locked.
    for (int id : {IDC_AGE, IDC_WEIGHT, IDC_HEIGHT})
        Edit(id)->setReadOnly(quiet);
    List(IDC_SEX)->setEnabled(!quiet);
    List(IDC_RACE)->setEnabled(!quiet);
    Button(IDC_COMPUTE)->setEnabled(!quiet);
    // A code no item carries leaves the list without a selection.
    if (List(IDC_SEX)->SelectItemByData(sex) < 0)
        List(IDC_SEX)->setCurrentIndex(-1);
    if (List(IDC_RACE)->SelectItemByData(race) < 0)
        List(IDC_RACE)->setCurrentIndex(-1);
}

// Has to run before ReadInputs, which takes BSA and BMI from the members set here. The members
// keep full precision while the edits show two decimals. An unknown height unit counts as a height
// of 0, and a weight that is not positive is passed on unconverted.
void QVXPredDlg::UpdateBMIAndBSA()
{
    const double heightMeters = KnownHeightUnit(m_heightUnit) ? ConvertHeight(LeadingNumber(Edit(IDC_HEIGHT)),
                                                                              m_heightUnit, QVXHeight::Metre)
                                                              : 0.0;
    double weightKg = LeadingNumber(Edit(IDC_WEIGHT));
    if (weightKg > 0.0)
        weightKg = ConvertWeight(weightKg, m_weightUnit, QVXWeight::Kilogram);
    m_bmi = QVXBodySize::BMI(heightMeters, weightKg);
    m_bsa = QVXBodySize::DuBoisBSA(heightMeters, weightKg);
    Edit(IDC_BSA)->setText(QString::fromStdString(QVXFormat("%.2f", m_bsa)));
    Edit(IDC_BMI)->setText(QString::fromStdString(QVXFormat("%.2f", m_bmi)));
}

QVXPFPredictedInputs QVXPredDlg::ReadInputs(int sex) const
{
    QVXPFPredictedInputs inputs;
    inputs.sex = sex;
    // This is the age as shown, while splineAge receives the exact one as long as the text is
    // untouched. A loaded patient of 45.68 years gives age 46 and splineAge 45.68; after typing
    // 50, age is 50 and splineAge keeps its default.
    inputs.age = LeadingNumber(Edit(IDC_AGE));
    // An age the operator typed counts for every equation.
    if (m_exactAge >= 0.0 && Edit(IDC_AGE)->text().toStdString() == m_shownAge)
        inputs.splineAge = m_exactAge;
    const double weight = LeadingNumber(Edit(IDC_WEIGHT));
    const double height = LeadingNumber(Edit(IDC_HEIGHT));
    // With an unknown unit the figures cannot be converted, so the weight fields keep the defaults
    // of the inputs structure. Height is handled the same way below.
    if (KnownWeightUnit(m_weightUnit))
    {
        inputs.weightPounds = ConvertWeight(weight, m_weightUnit, QVXWeight::Pound);
        inputs.weightKg = ConvertWeight(weight, m_weightUnit, QVXWeight::Kilogram);
    }
    if (KnownHeightUnit(m_heightUnit))
    {
        inputs.heightInches = ConvertHeight(height, m_heightUnit, QVXHeight::Inch);
        inputs.heightCm = ConvertHeight(height, m_heightUnit, QVXHeight::Centimetre);
        inputs.heightMeters = ConvertHeight(height, m_heightUnit, QVXHeight::Metre);
    }
    inputs.bsa = m_bsa;
    inputs.bmi = m_bmi;
    // Smoking history has no field on this screen, so without a visit those inputs keep their
    // defaults.
    if (m_visit != nullptr)
    {
        inputs.yearsOfSmoking = m_visit->GetYearsSmoke();
        inputs.smokeType = m_visit->GetTobaccoID();
    }
    return inputs;
}

void QVXPredDlg::OnCompute()
{
    // The calculator exists only once FillFromDomain has run.
    if (!m_calculator)
        return;
    QVXWaitCursor waiting;
    HideKeyboard();
    UpdateBMIAndBSA();
    int sex = -1;
    // -1 stands for no selection and is passed on as the sex; the race below is treated alike.
    if (!List(IDC_SEX)->GetSelItemData(sex))
        sex = -1;
    int race = -1;
    if (!List(IDC_RACE)->GetSelItemData(race))
        race = -1;
    // Unspecified is computed as Caucasian.
    if (race == UNSPECIFIED_RACE)
        race = CAUCASIAN;
    m_calculator->SetInputs(ReadInputs(sex), race);
    m_calculator->Compute();
    // The rows are filled in quiet mode as well, before anything is stored.
    ShowRows();

    // The same condition under which FillFromDomain loaded the patient, with quiet added.
    // Otherwise the dialog stays open and the visit is left unchanged.
    if (m_quiet == 0 || m_patient == nullptr || m_visit == nullptr)
        return;
    // Nothing on screen to read the reason from: the log keeps it.
    for (const QVXPFPredictedCalculator::Row& row : m_calculator->GetRows())
        if (!row.error.empty())
            QVX_LOG_ONLY("Predicted value of variable %d not computed: %s", row.variableId,
                         row.error.c_str());
    // A failed row is logged but does not stop the others: storing goes ahead whatever errors were
    // found.
    m_calculator->StoreResults(*m_visit);
    // Closing waits for the event loop, so OnCompute has returned before the dialog goes away.
    QTimer::singleShot(0, this, &QDialog::reject);
}

void QVXPredDlg::ShowRows()
{
    QVXVTKSpreadModel& sheet = m_grid->Sheet();
    sheet.SetReDraw(false);
    const auto& rows = m_calculator->GetRows();
    for (size_t index = 0; index < rows.size(); ++index)
    {
        const QVXPFPredictedCalculator::Row& row = rows[index];
        const QVXVariable* variable = m_variables.GetItemAs(row.variableIndex);
        const bool predictedRow = row.rowType == QVXPFPredictedCalculator::PredictedRow;
        const bool lmsS = !predictedRow && row.isLMS;
        // Predicted values use the variable's own decimals. An S such as 0.1234 needs four, as two
        // would show 0.12; other spread rows, and a predicted row whose variable is absent, get
        // two.
        const int decimals = predictedRow && variable != nullptr ? variable->GetDecimals()
                             : lmsS                              ? LMS_S_DECIMALS
                                                                 : SD_ROW_DECIMALS;
        // Calculator rows count from 0 and grid rows from 1, so rows[7] lands in grid row 8. This
        // relies on the calculator delivering its rows in the pairs SetupGrid laid out.
        const int gridRow = int(index) + 1;
        ShowValue(gridRow, QVXFormat("%.*f", decimals, row.value), row.error);
        sheet.SetRow(gridRow);
        // Whether the second row holds an S or an SD is known only after computing and may change
        // with the inputs, so its label is rewritten on each run.
        if (!predictedRow && variable != nullptr)
        {
            sheet.SetCol(NameColumn);
            sheet.SetText(RowName(*variable) + (lmsS ? LMS_S_ROW_SUFFIX : SD_ROW_SUFFIX));
        }
        sheet.SetCol(AuthorColumn);
        sheet.SetText(row.author);
        sheet.SetCol(FormulaColumn);
        sheet.SetText(row.equation);
        sheet.SetCol(RaceColumn);
        sheet.SetText(row.raceText);
    }
    // The labels may just have become longer, so the name column is fitted again before the
    // others.
    FitNameColumn();
    FitColumns();
    sheet.SetReDraw(true);
}

void QVXPredDlg::FitColumns()
{
    // Values, authors and race factors whole, the equations in the room left.
    FitColumn(ValueColumn);
    FitColumn(AuthorColumn);
    FitColumn(RaceColumn);
    FitFormulaColumn();
}

// Returns the first row of the variable's pair, the predicted one, because both rows carry the
// same index. 0 means not found, which is unambiguous as variables start at row 1.
int QVXPredDlg::FindVariableRow(int variableId) const
{
    const QVXVTKSpreadModel& sheet = m_grid->Sheet();
    for (int row = 1; row <= sheet.GetMaxRows(); ++row)
    {
        const QVXVTKSpreadModel::Cell* cell = sheet.CellAt(IndexColumn, row);
        if (cell == nullptr || cell->text.empty())
            continue;
        const QVXVariable* variable = m_variables.GetItemAs(std::atoi(cell->text.c_str()));
        if (variable != nullptr && variable->GetVariableId() == variableId)
            return row;
    }
    return 0;
}

void QVXPredDlg::StoreColumnWidths()
{
    // The destructor also runs for a dialog whose controls were not created; there is then no grid
    // to read.
    if (m_grid == nullptr)
        return;
    const QVXVTKSpreadModel& sheet = m_grid->Sheet();
    auto& widths = m_settings.RunPredictedsDlg;
    int* targets[] = {&widths.nNameColWidth, &widths.nValueColWidth, &widths.nAuthorColWidth,
                      &widths.nFormulaColWidth, &widths.nRaceCorrectionColWidth};
    // Columns count from 1 and targets from 0, so NameColumn goes to targets[0]. The index column
    // is left out, having no stored width.
    for (int column = NameColumn; column <= RaceColumn; ++column)
        *targets[column - 1] = int(sheet.GetColWidth(column));
}
