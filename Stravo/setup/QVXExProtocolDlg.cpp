/*
 * Runs the edit page for one exercise protocol, either staged (a list of timed stages) or ramped,
 * on a bike or a treadmill. CreateControls builds the widgets, which FillFromDomain then loads
 * from m_protocol. While the page is open the grid holds the stages, with the exercise rows first
 * and the recovery rows after them, and m_exerciseCount and m_recoveryCount mark where one phase
 * ends and the other begins. The edits above the grid mirror the row in m_currentRow and go back
 * to it through WriteStageEdits. OnBack carries the result through DataExchange and Validate to
 * the data store. m_initializing mutes the change handlers while code, not the operator, alters
 * the widgets.
 */
#include "QVXExProtocolDlg.h"

#include "QVXProtocolEditing.h"
#include "QVXStravoStrings.h"
#include "QVXStravoRegistry.h"
#include "QVXUpDown.h"
#include "QVXWaitCursor.h"

#include "QVXAssert.h"
#include "QVXDataStore.h"
#include "QVXFormat.h"
#include "QVXGlobalHelpers.h"
#include "QVXUIHooks.h"
#include "QVXVTKKeyboardPnl.h"
#include "QVXVTKSpreadSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
// Entries with id 0 are fixed texts that no code looks up again. Captions whose text or visibility
// depends on the device carry an id so ConfigureForDevice can reach them.
const QVXControlEntry CONTROLS[] = {
    {0, QVXControlKind::Label, 0, "Name:", {4, 5, 24, 10}},
    {QVXExProtocolDlg::IDC_NAME, QVXControlKind::Edit, 0, nullptr, {30, 3, 96, 13}},
    {0, QVXControlKind::Label, 0, "Device:", {4, 21, 26, 10}},
    {QVXExProtocolDlg::IDC_DEVICE, QVXControlKind::ComboBox, 0, nullptr, {30, 19, 96, 13}},
    {0, QVXControlKind::Label, 0, "Exercise:", {4, 37, 30, 10}},
    {QVXExProtocolDlg::IDC_EXERCISE_COUNT, QVXControlKind::Edit, 0, nullptr, {36, 35, 20, 13}},
    {0, QVXControlKind::Label, 0, "Recovery:", {72, 37, 32, 10}},
    {QVXExProtocolDlg::IDC_RECOVERY_COUNT, QVXControlKind::Edit, 0, nullptr, {106, 35, 20, 13}},
    {QVXExProtocolDlg::IDC_RAMP_1_CAPTION, QVXControlKind::Label, 0, "Target:", {4, 53, 42, 10}},
    {QVXExProtocolDlg::IDC_RAMP_1, QVXControlKind::Edit, 0, nullptr, {48, 51, 30, 13}},
    {QVXExProtocolDlg::IDC_RAMP_2_CAPTION, QVXControlKind::Label, 0, "Max Speed:", {94, 53, 56, 10}},
    {QVXExProtocolDlg::IDC_RAMP_2, QVXControlKind::Edit, 0, nullptr, {152, 51, 30, 13}},
    {QVXExProtocolDlg::IDC_RAMP_3_CAPTION, QVXControlKind::Label, 0, "Ramp Time:", {4, 68, 42, 10}},
    {QVXExProtocolDlg::IDC_RAMP_3, QVXControlKind::Edit, 0, nullptr, {48, 66, 30, 13}},
    {0, QVXControlKind::Label, 0, "Time:", {4, 85, 24, 10}},
    {QVXExProtocolDlg::IDC_TIME, QVXControlKind::Edit, 0, nullptr, {30, 83, 40, 13}},
    {QVXExProtocolDlg::IDC_VALUE_CAPTION, QVXControlKind::Label, 0, "Speed:", {76, 85, 30, 10}},
    {QVXExProtocolDlg::IDC_VALUE, QVXControlKind::Edit, 0, nullptr, {108, 83, 30, 13}},
    {QVXExProtocolDlg::IDC_GRADE_CAPTION, QVXControlKind::Label, 0, "Grade:", {154, 85, 26, 10}},
    {QVXExProtocolDlg::IDC_GRADE, QVXControlKind::Edit, 0, nullptr, {182, 83, 30, 13}},
    {QVXExProtocolDlg::IDC_INSERT_STAGE, QVXControlKind::Button, 0, "&Insert Stage", {4, 99, 50, 15}},
    {QVXExProtocolDlg::IDC_DELETE_STAGE, QVXControlKind::Button, 0, "&Delete Stage", {58, 99, 50, 15}},
    {QVXExProtocolDlg::IDC_BACK, QVXControlKind::BackButton, 0, "Back", {222, 2, 30, 25}},
};
// Arrows are not part of the CONTROLS table. CreateControls makes them by hand and names each one
// by its id, which is how Arrows() finds them.
struct ArrowsPlace
{
    int id;
    QRect units;
};
// Each rectangle sits one unit to the right of the edit it serves: the exercise count edit starts
// at 36 and is 20 wide, so it ends at 56 and its arrows start at 57. Move both tables together.
const ArrowsPlace ARROWS[] = {
    {QVXExProtocolDlg::IDC_EXERCISE_ARROWS, {57, 35, 9, 13}},
    {QVXExProtocolDlg::IDC_RECOVERY_ARROWS, {127, 35, 9, 13}},
    {QVXExProtocolDlg::IDC_RAMP_1_ARROWS, {79, 51, 9, 13}},
    {QVXExProtocolDlg::IDC_RAMP_2_ARROWS, {183, 51, 9, 13}},
    {QVXExProtocolDlg::IDC_RAMP_3_ARROWS, {79, 66, 9, 13}},
    {QVXExProtocolDlg::IDC_VALUE_ARROWS, {139, 83, 9, 13}},
    {QVXExProtocolDlg::IDC_GRADE_ARROWS, {213, 83, 9, 13}},
};
const QRect ACTIVE_UNITS{132, 4, 50, 12};
const QRect GRID_UNITS{4, 118, 248, 70};
// Over the lower part of the grid while the operator types.
const QRect KEYBOARD_UNITS{3, 132, 250, 58};

struct DeviceChoice
{
    const char* text;
    int deviceType;
    bool ramp;
};
// The order matters. FillFromDomain computes an index into this table as 0 for bike or 2 for
// treadmill, plus 1 for a ramp, and the combo box stores the same index as item data.
const DeviceChoice CHOICES[] = {
    {"Bike Staged", QVXExProtocolDlg::BIKE, false},
    {"Bike Ramped", QVXExProtocolDlg::BIKE, true},
    {"Treadmill Staged", QVXExProtocolDlg::TREADMILL, false},
    {"Treadmill Ramped", QVXExProtocolDlg::TREADMILL, true},
};

// The low byte is red and the high byte blue, so 0xF0 at the end is the red part, 240.
constexpr QVXColorRef EXERCISE_COLOUR = 0x8080F0; // RGB 240,128,128
constexpr QVXColorRef RECOVERY_COLOUR = 0xFFFFE0; // RGB 224,255,255
// Used when a phase has no row yet whose values could be copied.
constexpr int DEFAULT_STAGE_SECONDS = 60;
// Freewheel and ramp times are stored in seconds but shown and typed in minutes.
constexpr int SECONDS_PER_MINUTE = 60;

const char* const TEXT_NAME_REQUIRED = "A protocol name is required.";
const char* const TEXT_EXERCISE_REQUIRED = "At least 1 exercise stage is required.";
const char* const TEXT_WATTS_INVALID = "Watts is invalid.";
const char* const TEXT_METS_INVALID = "METs is invalid.";
const char* const TEXT_SPEED_INVALID = "Speed is invalid.";
const char* const TEXT_TIME_INVALID = "Time is invalid.";
const char* const TEXT_RAMP_DELETES = "Setting an exercise ramp will delete all exercise stages!";
const char* const TEXT_MAX_STAGES = "The maximum number of protocol stages has been reached.";

double Power10(int decimals)
{
    return std::pow(10.0, decimals);
}

// Locale decimal separator to '.', then read as a number (0 for none).
double ReadNumber(const std::string& text)
{
    // Both notations are accepted. With a comma as separator, "12,5" becomes "12.5", while text
    // that already has a point, as WriteStageEdits writes it, passes through unchanged.
    std::string plain = text;
    // Formatting zero with one decimal gives a text such as "0,0", whose second character is the
    // separator in use.
    const std::string separator = FormatLocaleDecimal(1, 0.0, false).substr(1, 1);
    if (separator != ".")
        std::replace(plain.begin(), plain.end(), separator[0], '.');
    return std::strtod(plain.c_str(), nullptr);
}

// 12.34 becomes 123.4, rounds to 123 and returns 12.3.
double RoundTo1(double value)
{
    return std::round(value * 10.0) / 10.0;
}
} // namespace

// Indexed by the FIELD_ constants, so the entries must stay in their order. The same edit can
// appear twice because its meaning changes with the device: the value edit has one decimal as a
// speed and none as watts.
const QVXExProtocolDlg::FieldInfo QVXExProtocolDlg::FIELDS[FIELD_COUNT] = {
    {IDC_RAMP_1, IDC_RAMP_1_ARROWS, 1}, {IDC_RAMP_2, IDC_RAMP_2_ARROWS, 1},
    {IDC_RAMP_3, IDC_RAMP_3_ARROWS, 0}, {IDC_RAMP_1, IDC_RAMP_1_ARROWS, 0},
    {IDC_RAMP_2, IDC_RAMP_2_ARROWS, 0}, {IDC_VALUE, IDC_VALUE_ARROWS, 1},
    {IDC_GRADE, IDC_GRADE_ARROWS, 1},   {IDC_VALUE, IDC_VALUE_ARROWS, 0},
};

// Makes no controls; the members that point to them are set in CreateControls, which has to run
// before FillFromDomain.
QVXExProtocolDlg::QVXExProtocolDlg(QVXExProtocol& protocol, bool referenced, bool copy,
                                   QVXDataStore& dataStore, QVXStravoRegistry& settings, QWidget* parent)
    : QVXTouchPage(parent), m_protocol(protocol), m_referenced(referenced), m_copy(copy),
      m_dataStore(dataStore), m_settings(settings)
{
    setWindowTitle("Exercise Protocol");
    // The variable is set first because the unit text is asked for that variable. The text is kept
    // for the column header, the ramp caption and the limit messages.
    m_speed.SetVariableId(QVXVariable::SpeedVariableId);
    m_speedUnit = m_speed.GetUnitsText();
}

QVXExProtocolDlg::~QVXExProtocolDlg() = default;

QLineEdit* QVXExProtocolDlg::Edit(int id) const
{
    return ControlAs<QLineEdit>(id);
}

// Looks the arrows up by object name, the id written as a decimal number, as assigned in
// CreateControls.
QVXUpDown* QVXExProtocolDlg::Arrows(int id) const
{
    return findChild<QVXUpDown*>(QString::number(id));
}

// Finds a control of either origin: first those built from CONTROLS, then children made by hand
// and named by id, such as the arrows. ConfigureForDevice relies on this to show or hide an edit,
// its arrows and its caption in one loop.
QWidget* QVXExProtocolDlg::Widget(int id) const
{
    QWidget* control = Control(id);
    return control != nullptr ? control : findChild<QWidget*>(QString::number(id));
}

QPushButton* QVXExProtocolDlg::Button(int id) const
{
    return ControlAs<QPushButton>(id);
}

QLabel* QVXExProtocolDlg::Caption(int id) const
{
    return ControlAs<QLabel>(id);
}

std::string QVXExProtocolDlg::CellText(int row, int column) const
{
    return QVXCellText(m_grid->Sheet(), row, column);
}

void QVXExProtocolDlg::SetCellText(int row, int column, const std::string& text)
{
    QVXSetCellText(m_grid->Sheet(), row, column, text);
}

// Connects the signals before any data is loaded, so the handlers that also react to changes made
// by code have to test m_initializing.
void QVXExProtocolDlg::CreateControls()
{
    BuildControls(CONTROLS);
    m_name = Edit(IDC_NAME);
    m_name->setMaxLength(30);
    m_device = ControlAs<QComboBox>(IDC_DEVICE);
    m_active = new QCheckBox("Active", this);
    m_active->setObjectName(QString::number(IDC_ACTIVE));
    m_active->setGeometry(Builder().Pixels(ACTIVE_UNITS));
    for (const ArrowsPlace& place : ARROWS)
    {
        auto* arrows = new QVXUpDown(this);
        arrows->setObjectName(QString::number(place.id));
        arrows->setGeometry(Builder().Pixels(place.units));
        // Copied into a local so the lambda keeps this pass's id; it outlives the loop.
        const int id = place.id;
        connect(arrows, &QVXUpDown::PositionChanged, this,
                [this, id](int position) { OnArrows(id, position); });
    }
    // The two count arrows are left out: wrapping there would turn one press at the end of the
    // range into adding or deleting a whole block of stages.
    for (int id :
         {IDC_RAMP_1_ARROWS, IDC_RAMP_2_ARROWS, IDC_RAMP_3_ARROWS, IDC_VALUE_ARROWS, IDC_GRADE_ARROWS})
        Arrows(id)->SetWrapping(true);
    // Counts change through their arrows, which lets the count handlers read this text back as a
    // number without checking typed input.
    Edit(IDC_EXERCISE_COUNT)->setReadOnly(true);
    Edit(IDC_RECOVERY_COUNT)->setReadOnly(true);
    m_grid = new QVXVTKSpreadSheet(this);
    m_grid->setObjectName(QString::number(IDC_GRID));
    m_grid->setGeometry(Builder().Pixels(GRID_UNITS));

    AttachKeyboard(KEYBOARD_UNITS);
    AddKeyboardField(m_device, QVXVTKKeyboardPnl::ListSelection);
    AddKeyboardField(m_name, QVXVTKKeyboardPnl::Text);
    AddKeyboardField(Edit(IDC_TIME), QVXVTKKeyboardPnl::WholeNumber);
    AddKeyboardField(Edit(IDC_GRADE), QVXVTKKeyboardPnl::DecimalNumber);
    AddKeyboardField(Edit(IDC_RAMP_3), QVXVTKKeyboardPnl::WholeNumber);
    // A first setting; ConfigureForDevice registers these three again with the keyboard that suits
    // the device.
    for (int id : {IDC_RAMP_1, IDC_RAMP_2, IDC_VALUE})
        AddKeyboardField(Edit(id), QVXVTKKeyboardPnl::WholeNumber);
    ShowKeyboardOnDemand(m_grid);

    connect(m_device, &QComboBox::currentIndexChanged, this, [this] { OnDeviceChanged(); });
    connect(Button(IDC_INSERT_STAGE), &QPushButton::clicked, this, &QVXExProtocolDlg::OnInsertStage);
    connect(Button(IDC_DELETE_STAGE), &QPushButton::clicked, this, &QVXExProtocolDlg::OnDeleteStage);
    connect(m_grid, &QVXVTKSpreadSheet::Click, this, &QVXExProtocolDlg::SelectRow);
    // Catches edits made directly in the grid. Inserting and deleting rows runs with
    // m_initializing set, so the callers of those methods set m_stagesChanged themselves.
    connect(&m_grid->Sheet(), &QAbstractItemModel::dataChanged, this,
            [this]
            {
                if (!m_initializing)
                    m_stagesChanged = true;
            });
    // textEdited fires for typing but not for setText, so loading the name needs no m_initializing
    // test here.
    connect(m_name, &QLineEdit::textEdited, this,
            [this]
            {
                m_headerChanged = true;
                // A copy's stages go with the new record under its new name.
                if (m_copy)
                    m_stagesChanged = true;
            });
    // Unlike textEdited, toggled also fires when code calls setChecked, hence the test.
    connect(m_active, &QCheckBox::toggled, this,
            [this]
            {
                if (!m_initializing)
                    m_headerChanged = true;
            });
    for (int id : {IDC_RAMP_1, IDC_RAMP_2, IDC_RAMP_3, IDC_VALUE, IDC_GRADE, IDC_TIME})
        connect(Edit(id), &QLineEdit::textEdited, this, [this, id] { OnFieldTyped(id); });
}

// Loads the page from m_protocol. The order counts: device and ramp state first, since the visible
// fields and columns depend on them, then the rows, then the first selection, and last the change
// flags.
void QVXExProtocolDlg::FillFromDomain()
{
    // Adding the first combo item and setting the index both emit currentIndexChanged, which would
    // otherwise run OnDeviceChanged on a half-filled page.
    m_initializing = true;
    QVXVTKSpreadModel& sheet = m_grid->Sheet();
    sheet.SetDisplayRowHeaders(false);
    sheet.SetEditable(true);
    sheet.SetUnitType(QVXVTKSpreadModel::UNIT_TWIPS);
    sheet.SetMaxCols(COLUMN_COUNT);
    const QVXStravoRegistry::ExProtocolDlgSettings& widths = m_settings.ExProtocolDlg;
    sheet.SetColWidth(COL_TYPE, widths.nTypeWidth);
    sheet.SetColWidth(COL_TIME, widths.nTimeWidth);
    sheet.SetColWidth(COL_SPEED, widths.nSpeedWidth);
    sheet.SetColWidth(COL_GRADE, widths.nGradeWidth);
    sheet.SetColWidth(COL_WATTS, widths.nWattsWidth);

    // A referenced protocol keeps its device and stage controls disabled, while name and Active
    // stay open. UpdateStageControls and ConfigureForDevice test the same flag so they do not
    // enable these again.
    if (m_referenced)
    {
        for (int id : {IDC_DEVICE, IDC_RAMP_1, IDC_RAMP_2, IDC_RAMP_3, IDC_TIME, IDC_VALUE, IDC_GRADE,
                       IDC_INSERT_STAGE, IDC_DELETE_STAGE})
            Control(id)->setEnabled(false);
        Arrows(IDC_EXERCISE_ARROWS)->setEnabled(false);
        Arrows(IDC_RECOVERY_ARROWS)->setEnabled(false);
    }

    for (int item = 0; item < int(std::size(CHOICES)); ++item)
        m_device->addItem(CHOICES[item].text, item);
    m_deviceType = m_protocol.GetDeviceType();
    m_ramp = m_protocol.IsRamp();
    // Index into CHOICES: a ramped treadmill gives 2 + 1 = 3. It is remembered as the choice to
    // return to if the operator cancels a later change.
    m_confirmedChoice = (m_deviceType == BIKE ? 0 : 2) + (m_ramp ? 1 : 0);
    m_device->setCurrentIndex(m_confirmedChoice);
    ConfigureForDevice();
    ShowDeviceColumns();

    m_name->setText(QString::fromStdString(m_protocol.GetName()));
    m_active->setChecked(m_protocol.IsAvailable());
    Arrows(IDC_EXERCISE_ARROWS)->SetRange(0, 60);
    Arrows(IDC_RECOVERY_ARROWS)->SetRange(0, 30);

    // Rows and counts start from zero together, because InsertStageRows checks each row against
    // the counts and raises them as it goes.
    sheet.SetMaxRows(0);
    m_exerciseCount = m_recoveryCount = 0;
    const QVXExProtocolStagesCollection& stages = m_protocol.GetStages();
    // Each stage goes to the end of its own phase, so the grid comes out with exercise first even
    // if the stored order is mixed. Exercise, recovery, exercise: the third stage goes to row 2
    // and pushes the recovery stage to row 3.
    for (int index = 0; index < stages.GetCount(); ++index)
    {
        const QVXExProtocolStage& stage = *stages.GetItemAs(index);
        const int row = stage.GetStageType() == RECOVERY_STAGE ? m_exerciseCount + m_recoveryCount + 1
                                                               : m_exerciseCount + 1;
        InsertStageRows(row, 1, stage);
    }
    ShowCounts();
    UpdateStageControls();
    // Row 0 is the header row, so stage rows count from 1.
    sheet.SetCol(COL_TYPE);
    sheet.SetRow(0);
    sheet.SetText("Type");
    SetCellText(0, COL_TIME, "Time");
    SetCellText(0, COL_SPEED, "Speed " + m_speedUnit);
    SetCellText(0, COL_GRADE, "Grade");
    SetCellText(0, COL_WATTS, "Watts");
    // No row is current yet, so the first SelectRow has no previous edits to write back.
    m_currentRow = 0;
    // Must come before SelectRow, which uses the same flag and leaves it false.
    m_initializing = false;
    if (sheet.GetMaxRows() > 0)
        SelectRow(1, 1);
    // Cleared last, so that nothing done while loading counts as an edit by the operator.
    m_headerChanged = m_stagesChanged = m_rowEditsChanged = false;
}

// ---- Fields ----

void QVXExProtocolDlg::ShowField(int field, double storedValue)
{
    // The bounds check guards the access to FIELDS below, as FieldOf can return -1.
    if (field < 0 || field >= FIELD_COUNT)
    {
        QVX_REPORT("Invalid treadmill variable: %d.", field);
        return;
    }
    // Only values that come straight from the protocol need converting: a freewheel time of 120
    // seconds shows as 2 minutes. FIELD_SPEED is passed on as it is, since the grid cell it comes
    // from is already in display units.
    double shown = storedValue;
    if (field == FIELD_RAMP_TIME || field == FIELD_FREEWHEEL)
        shown = storedValue / SECONDS_PER_MINUTE;
    else if (field == FIELD_MAX_SPEED)
        shown = m_speed.ToDisplayUnits(storedValue);
    const FieldInfo& info = FIELDS[field];
    // The old state is put back instead of false, because this also runs inside FillFromDomain,
    // where the flag has to stay set afterwards.
    const bool initializing = m_initializing;
    m_initializing = true;
    Edit(info.edit)->setText(QString::fromStdString(QVXFormat("%.*f", info.decimals, shown)));
    Arrows(info.arrows)->SetPos(int(int16_t(int(shown * Power10(info.decimals)))));
    m_initializing = initializing;
}

// Returns the number as shown, in display units or minutes; DataExchange converts it. Empty or
// unreadable text gives 0.
double QVXExProtocolDlg::ReadField(int field) const
{
    if (field < 0 || field >= FIELD_COUNT)
    {
        QVX_REPORT("Invalid variable: %d.", field);
        return 0.0;
    }
    return std::strtod(Edit(FIELDS[field].edit)->text().toStdString().c_str(), nullptr);
}

// Maps an edit or its arrows to the value it stands for under the current device, so m_deviceType
// must be up to date before the call. Controls without a field, such as the time edit, give -1.
int QVXExProtocolDlg::FieldOf(int control) const
{
    const bool bike = m_deviceType == BIKE;
    switch (control)
    {
    case IDC_RAMP_1:
    case IDC_RAMP_1_ARROWS:
        return bike ? FIELD_FREEWHEEL : FIELD_TARGET_METS;
    case IDC_RAMP_2:
    case IDC_RAMP_2_ARROWS:
        return bike ? FIELD_RAMP_RATE : FIELD_MAX_SPEED;
    case IDC_RAMP_3:
    case IDC_RAMP_3_ARROWS:
        return FIELD_RAMP_TIME;
    case IDC_VALUE:
    case IDC_VALUE_ARROWS:
        return bike ? FIELD_WATTS : FIELD_SPEED;
    case IDC_GRADE:
    case IDC_GRADE_ARROWS:
        return FIELD_GRADE;
    default:
        return -1;
    }
}

// The reverse of ShowField: the new position is divided by the field's scale and written to the
// edit, so 55 with one decimal reads 5.5.
void QVXExProtocolDlg::OnArrows(int arrowsId, int position)
{
    if (m_initializing)
        return;
    if (arrowsId == IDC_EXERCISE_ARROWS || arrowsId == IDC_RECOVERY_ARROWS)
    {
        // The count handlers read the wanted number from the edit, so the text has to be set
        // before they are called.
        Edit(arrowsId == IDC_EXERCISE_ARROWS ? IDC_EXERCISE_COUNT : IDC_RECOVERY_COUNT)
            ->setText(QString::number(position));
        if (arrowsId == IDC_EXERCISE_ARROWS)
            OnExerciseCountChanged();
        else
            OnRecoveryCountChanged();
        return;
    }
    const int field = FieldOf(arrowsId);
    if (field < 0)
        return;
    const FieldInfo& info = FIELDS[field];
    m_initializing = true;
    Edit(info.edit)->setText(
        QString::fromStdString(QVXFormat("%.*f", info.decimals, position / Power10(info.decimals))));
    m_initializing = false;
    // Value and grade belong to the selected row and wait in the edits until WriteStageEdits runs.
    // The other fields belong to the protocol as a whole.
    if (arrowsId == IDC_VALUE_ARROWS || arrowsId == IDC_GRADE_ARROWS)
        m_stagesChanged = m_rowEditsChanged = true;
    else
        m_headerChanged = true;
}

void QVXExProtocolDlg::OnFieldTyped(int editId)
{
    if (m_initializing)
        return;
    // The time edit has no arrows and gets -1. It skips the positioning but is still marked as a
    // stage change below.
    const int field = FieldOf(editId);
    if (field >= 0)
    {
        const FieldInfo& info = FIELDS[field];
        Arrows(info.arrows)->SetPos(int(ReadField(field) * Power10(info.decimals)));
    }
    if (editId == IDC_RAMP_1 || editId == IDC_RAMP_2 || editId == IDC_RAMP_3)
        m_headerChanged = true;
    else
        m_stagesChanged = m_rowEditsChanged = true;
}

// ---- Device ----

void QVXExProtocolDlg::ConfigureForDevice()
{
    const bool bike = m_deviceType == BIKE;
    // The speed arrows count tenths, so a display maximum of 20.0 would give positions 0 to 200.
    const int speedArrowsMax = int(std::lround(m_speed.ToDisplayUnits(STORED_MAX_SPEED) * 10.0));
    // Watts are whole; speeds and the treadmill's ramp values have decimals.
    for (int id : {IDC_RAMP_1, IDC_RAMP_2, IDC_VALUE})
        AddKeyboardField(Edit(id), bike ? QVXVTKKeyboardPnl::WholeNumber : QVXVTKKeyboardPnl::DecimalNumber);
    // A ramp has no exercise stages to count, so their arrows are off; recovery stages stay
    // available.
    if (!m_referenced)
        Arrows(IDC_EXERCISE_ARROWS)->setEnabled(!m_ramp);
    for (int id : {IDC_GRADE, IDC_GRADE_ARROWS, IDC_GRADE_CAPTION})
        Widget(id)->setVisible(!bike);
    Caption(IDC_VALUE_CAPTION)->setText(bike ? "Watts:" : "Speed:");
    Arrows(IDC_VALUE_ARROWS)->SetRange(0, bike ? 1000 : speedArrowsMax);
    Arrows(IDC_GRADE_ARROWS)->SetRange(0, 50);

    auto showGroup = [this](int edit, int arrows, int caption, bool shown)
    {
        for (int id : {edit, arrows, caption})
            Widget(id)->setVisible(shown);
    };
    if (!m_ramp)
    {
        showGroup(IDC_RAMP_1, IDC_RAMP_1_ARROWS, IDC_RAMP_1_CAPTION, false);
        showGroup(IDC_RAMP_2, IDC_RAMP_2_ARROWS, IDC_RAMP_2_CAPTION, false);
        showGroup(IDC_RAMP_3, IDC_RAMP_3_ARROWS, IDC_RAMP_3_CAPTION, false);
        return;
    }
    showGroup(IDC_RAMP_1, IDC_RAMP_1_ARROWS, IDC_RAMP_1_CAPTION, true);
    showGroup(IDC_RAMP_2, IDC_RAMP_2_ARROWS, IDC_RAMP_2_CAPTION, true);
    if (bike)
    {
        // Ranges are set before ShowField, so that the stored value is positioned within this
        // device's range and not the previous one's.
        Arrows(IDC_RAMP_1_ARROWS)->SetRange(0, 15);
        Arrows(IDC_RAMP_2_ARROWS)->SetRange(0, 100);
        Caption(IDC_RAMP_1_CAPTION)->setText("Freewheel:");
        Caption(IDC_RAMP_2_CAPTION)->setText("Rate:");
        ShowField(FIELD_FREEWHEEL, m_protocol.GetFreewheelTime());
        ShowField(FIELD_RAMP_RATE, m_protocol.GetRampWatts());
        showGroup(IDC_RAMP_3, IDC_RAMP_3_ARROWS, IDC_RAMP_3_CAPTION, false);
    }
    else
    {
        showGroup(IDC_RAMP_3, IDC_RAMP_3_ARROWS, IDC_RAMP_3_CAPTION, true);
        Arrows(IDC_RAMP_2_ARROWS)->SetRange(0, speedArrowsMax);
        // Target has one decimal, so 300 stands for 30.0. The ramp time below has none and runs to
        // 60 whole minutes.
        Arrows(IDC_RAMP_1_ARROWS)->SetRange(0, 300);
        Arrows(IDC_RAMP_3_ARROWS)->SetRange(0, 60);
        Caption(IDC_RAMP_2_CAPTION)->setText(QString::fromStdString("Max Speed " + m_speedUnit + ":"));
        Caption(IDC_RAMP_1_CAPTION)->setText("Target:");
        ShowField(FIELD_MAX_SPEED, m_protocol.GetRampSpeed());
        ShowField(FIELD_TARGET_METS, m_protocol.GetRampMETs());
        ShowField(FIELD_RAMP_TIME, m_protocol.GetRampTime());
    }
    UpdateStageControls();
}

// A bike shows watts, a treadmill shows speed and grade. The cells of hidden columns keep their
// contents.
void QVXExProtocolDlg::ShowDeviceColumns()
{
    QVXVTKSpreadModel& sheet = m_grid->Sheet();
    const bool bike = m_deviceType == BIKE;
    for (int column : {int(COL_SPEED), int(COL_GRADE), int(COL_WATTS)})
    {
        // SetColHidden takes no column number and acts on the one chosen here.
        sheet.SetCol(column);
        sheet.SetColHidden(column == COL_WATTS ? !bike : bike);
    }
}

// Columns hidden for the current device are skipped, so their stored widths stay as they were when
// last visible.
void QVXExProtocolDlg::SaveColumnWidths()
{
    const QVXVTKSpreadModel& sheet = m_grid->Sheet();
    QVXStravoRegistry::ExProtocolDlgSettings& widths = m_settings.ExProtocolDlg;
    widths.nTypeWidth = int(sheet.GetColWidth(COL_TYPE));
    widths.nTimeWidth = int(sheet.GetColWidth(COL_TIME));
    if (!sheet.IsColumnHidden(COL_SPEED))
        widths.nSpeedWidth = int(sheet.GetColWidth(COL_SPEED));
    if (!sheet.IsColumnHidden(COL_GRADE))
        widths.nGradeWidth = int(sheet.GetColWidth(COL_GRADE));
    if (!sheet.IsColumnHidden(COL_WATTS))
        widths.nWattsWidth = int(sheet.GetColWidth(COL_WATTS));
}

void QVXExProtocolDlg::OnDeviceChanged()
{
    if (m_initializing)
        return;
    // Kept so that a cancelled change can be undone.
    const int previousType = m_deviceType;
    const bool previousRamp = m_ramp;
    const int item = m_device->currentData().toInt();
    if (item < 0 || item >= int(std::size(CHOICES)))
    {
        QVX_REPORT("Invalid device type: %d.", item);
        return;
    }
    m_deviceType = CHOICES[item].deviceType;
    m_ramp = CHOICES[item].ramp;
    // A ramp replaces the exercise stages, so the operator has to agree before they are deleted.
    // Recovery stages stay.
    if (m_ramp && m_exerciseCount > 0)
    {
        if (QVXMessageBox(TEXT_RAMP_DELETES, QVX_MB_OKCANCEL, QVX_MB_ICONEXCLAMATION, QVX_IDCANCEL) !=
            QVX_IDOK)
        {
            m_deviceType = previousType;
            m_ramp = previousRamp;
            // Setting the combo box back emits the same signal again; the flag keeps this handler
            // from running a second time.
            m_initializing = true;
            m_device->setCurrentIndex(m_confirmedChoice);
            m_initializing = false;
            return;
        }
        DeleteStageRows(1, m_exerciseCount);
        m_stagesChanged = true;
    }
    m_confirmedChoice = item;
    ConfigureForDevice();
    // Must run before ShowDeviceColumns: the columns of the previous device are still visible
    // here, and their widths would be skipped once hidden.
    SaveColumnWidths();
    ShowDeviceColumns();
    // Speed or load shown in the stage edits follow the device.
    if (m_currentRow > 0)
    {
        const int row = m_currentRow;
        // With no current row, SelectRow refills the edits from the grid without writing back what
        // they hold, which still belongs to the previous device.
        m_currentRow = 0;
        SelectRow(COL_TIME, row);
    }
    m_headerChanged = true;
}

// ---- Stages ----

std::string QVXExProtocolDlg::FormatStageTime(int seconds)
{
    const unsigned total = unsigned(std::max(0, seconds));
    return QVXFormat("%.2u:%.2u:%.2u", (total / 3600) % 100, (total / 60) % 60, total % 60);
}

// Accepts mm:ss and hh:mm:ss: "1:30" gives 90 and "01:02:05" gives 3600 + 120 + 5 = 3725. Minutes
// may exceed 59, so "90:00" is 5400. Other text, a bare number included, gives 0, which Validate
// refuses as too short.
int QVXExProtocolDlg::ReadStageTime(const std::string& text)
{
    const long separators = std::count(text.begin(), text.end(), ':');
    unsigned hours = 0, minutes = 0, seconds = 0;
    if (separators == 1 && std::sscanf(text.c_str(), "%u:%u", &minutes, &seconds) == 2)
        return int(minutes * 60 + seconds);
    if (separators == 2 && std::sscanf(text.c_str(), "%u:%u:%u", &hours, &minutes, &seconds) == 3)
        return int(hours * 3600 + minutes * 60 + seconds);
    return 0;
}

void QVXExProtocolDlg::SetRowColour(int row, int stageType)
{
    QVXVTKSpreadModel& sheet = m_grid->Sheet();
    for (int column = 0; column <= COLUMN_COUNT; ++column)
    {
        sheet.SetCol(column);
        sheet.SetRow(row);
        sheet.SetBackColor(stageType == RECOVERY_STAGE ? RECOVERY_COLOUR : EXERCISE_COLOUR);
    }
}

// Fills the value columns for both devices, visible or not. The Type column is left to
// InsertStageRows and DeleteStageRows, since its label depends on the row's place in the phase.
void QVXExProtocolDlg::WriteStage(int row, const QVXExProtocolStage& stage)
{
    SetCellText(row, COL_TIME, FormatStageTime(stage.GetDuration()));
    SetCellText(row, COL_SPEED,
                FormatLocaleDecimal(1, RoundTo1(m_speed.ToDisplayUnits(stage.GetSpeed())), false));
    SetCellText(row, COL_GRADE, FormatLocaleDecimal(1, stage.GetGrade(), false));
    // Watts keep six decimals, so a fractional load survives in the grid even though the edit
    // shows whole watts. The point is then replaced by the locale's separator, as in the other
    // columns.
    std::string watts = QVXFormat("%f", stage.GetWatts());
    const std::string separator = FormatLocaleDecimal(1, 0.0, false).substr(1, 1);
    std::replace(watts.begin(), watts.end(), '.', separator[0]);
    SetCellText(row, COL_WATTS, watts);
}

// Builds a stage from the grid text. Only the columns of the current device are read, so the other
// device's values stay at the new stage's defaults.
QVXExProtocolStage QVXExProtocolDlg::ReadStage(int row) const
{
    QVXExProtocolStage stage;
    // The phase comes from the row's position, not from its label: with three exercise stages, row
    // 3 is exercise and row 4 recovery. The counts must therefore match the grid whenever this is
    // called.
    stage.SetStageType(row <= m_exerciseCount ? EXERCISE_STAGE : RECOVERY_STAGE);
    stage.SetDuration(ReadStageTime(CellText(row, COL_TIME)));
    if (m_deviceType == TREADMILL)
    {
        // Rounded again after conversion to the stored unit. If the display is in miles per hour,
        // 5.0 becomes 8.047 km/h and is kept as 8.0, which shows as 5.0 again.
        stage.SetSpeed(RoundTo1(m_speed.FromDisplayUnits(ReadNumber(CellText(row, COL_SPEED)))));
        stage.SetGrade(ReadNumber(CellText(row, COL_GRADE)));
    }
    else if (m_deviceType == BIKE)
        stage.SetWatts(ReadNumber(CellText(row, COL_WATTS)));
    else
        QVX_REPORT("Invalid device type: %d.", m_deviceType);
    stage.SetStageIndex(row);
    return stage;
}

// Puts count copies of one stage in front of the given row and keeps labels, counts and
// m_currentRow in step. Changes are not flagged here, because loading uses this too; callers
// acting for the operator set m_stagesChanged.
void QVXExProtocolDlg::InsertStageRows(int row, int count, const QVXExProtocolStage& stage)
{
    const int rows = m_grid->Sheet().GetMaxRows();
    // Inserts what still fits: with three places left and five wanted, three go in. With none left
    // the count is 0 and the grid stays as it is.
    if (count + rows > MAX_STAGES)
    {
        QVXMessageBox(TEXT_MAX_STAGES, QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        count = MAX_STAGES - rows;
    }
    // Exercise rows may go in up to one past the last exercise row, recovery rows from there to
    // one past the end. With three exercise and two recovery stages that is 1 to 4 and 4 to 6. Row
    // 4 suits both, so the type decides which phase grows.
    const int type = stage.GetStageType();
    if (type != EXERCISE_STAGE && type != RECOVERY_STAGE)
        QVX_REPORT("Invalid stage type: %d.", type);
    else if ((type == EXERCISE_STAGE && (row < 1 || row > m_exerciseCount + 1)) ||
             (type == RECOVERY_STAGE &&
              (row < m_exerciseCount + 1 || row > m_exerciseCount + m_recoveryCount + 1)))
        QVX_REPORT("Invalid stage row: %d.", row);
    const bool initializing = m_initializing;
    m_initializing = true;
    // Each copy goes in at the same row and pushes the earlier ones down. As the copies are equal,
    // their order does not matter.
    for (int copy = 0; copy < count; ++copy)
    {
        QVXInsertGridRow(m_grid->Sheet(), row);
        SetRowColour(row, type);
        WriteStage(row, stage);
    }
    if (count > 0)
    {
        // The counts are still the old ones here, and the label tests need them so. If recovery
        // starts at row 4 and two rows go in there, the old first row is now row 6 and loses its
        // label, and row 4 gets it.
        if (type == RECOVERY_STAGE)
        {
            // The first recovery row carries the label.
            if (row == m_exerciseCount + 1 && m_recoveryCount > 0)
                SetCellText(row + count, COL_TYPE, "");
            if (row == m_exerciseCount + 1)
                SetCellText(row, COL_TYPE, "Recovery");
            m_recoveryCount += count;
        }
        else
        {
            if (row == 1 && m_exerciseCount > 0)
                SetCellText(1 + count, COL_TYPE, "");
            if (row == 1)
                SetCellText(1, COL_TYPE, "Exercise");
            m_exerciseCount += count;
        }
        // Keeps the selection on the same stage: with row 5 current, two rows inserted at row 4
        // make it row 7.
        if (m_currentRow >= row)
            m_currentRow += count;
    }
    m_initializing = initializing;
    UpdateStageControls();
    // Also sets the count edit and arrows back to the real number when fewer rows went in than
    // were asked for.
    ShowCounts();
}

// Removes up to count rows starting at firstRow, which may run from the exercise phase into
// recovery. As in InsertStageRows, the caller sets m_stagesChanged.
void QVXExProtocolDlg::DeleteStageRows(int firstRow, int count)
{
    const int rows = m_grid->Sheet().GetMaxRows();
    if (firstRow < 1 || firstRow > rows)
        return;
    count = std::min(count, rows - firstRow + 1);
    const bool initializing = m_initializing;
    m_initializing = true;
    // The rows below move up, so each pass deletes at firstRow and decides the phase anew from the
    // reduced counts. With two exercise and three recovery stages, deleting two from row 2 takes
    // one of each.
    for (int deleted = 0; deleted < count; ++deleted)
    {
        // The label is written to the following row before the deletion, which then moves that row
        // up to become the first of its phase.
        if (firstRow <= m_exerciseCount)
        {
            if (firstRow == 1 && m_exerciseCount > 1)
                SetCellText(2, COL_TYPE, "Exercise");
            --m_exerciseCount;
        }
        else
        {
            if (firstRow == m_exerciseCount + 1 && m_recoveryCount >= 2)
                SetCellText(firstRow + 1, COL_TYPE, "Recovery");
            --m_recoveryCount;
        }
        QVXDeleteGridRow(m_grid->Sheet(), firstRow);
    }
    // A current row below the deleted range moves up, and one inside it is dropped. Deleting rows
    // 2 and 3 turns current row 5 into 3, and current row 3 into 0, meaning none.
    if (m_currentRow >= firstRow)
        m_currentRow = m_currentRow >= firstRow + count ? m_currentRow - count : 0;
    m_initializing = initializing;
    UpdateStageControls();
    ShowCounts();
}

void QVXExProtocolDlg::UpdateStageControls()
{
    const int rows = m_grid->Sheet().GetMaxRows();
    // Leaves the controls disabled by FillFromDomain as they are.
    if (m_referenced)
        return;
    Button(IDC_DELETE_STAGE)->setEnabled(rows > 0);
    Button(IDC_INSERT_STAGE)->setEnabled(rows < MAX_STAGES);
    // A ramp's exercise phase has no stage values; its recovery does.
    const bool stageValues = m_ramp ? m_recoveryCount > 0 : rows > 0;
    for (int id : {IDC_TIME, IDC_VALUE, IDC_GRADE})
        Control(id)->setEnabled(stageValues);
    Arrows(IDC_VALUE_ARROWS)->setEnabled(stageValues);
    Arrows(IDC_GRADE_ARROWS)->setEnabled(stageValues);
}

// Edits are set before the arrows. Should moving the arrows lead back to the count handlers, the
// wanted number already equals the count, and no rows are added or removed.
void QVXExProtocolDlg::ShowCounts()
{
    Edit(IDC_EXERCISE_COUNT)->setText(QString::number(m_exerciseCount));
    Edit(IDC_RECOVERY_COUNT)->setText(QString::number(m_recoveryCount));
    Arrows(IDC_EXERCISE_ARROWS)->SetPos(m_exerciseCount);
    Arrows(IDC_RECOVERY_ARROWS)->SetPos(m_recoveryCount);
}

// Makes the grid match the wanted number of exercise stages, adding or removing at the end of that
// phase.
void QVXExProtocolDlg::OnExerciseCountChanged()
{
    if (m_initializing)
        return;
    const int wanted = Edit(IDC_EXERCISE_COUNT)->text().toInt();
    if (wanted > m_exerciseCount)
    {
        QVXExProtocolStage stage;
        // New stages repeat the last one: going from 3 to 5 copies row 3 into rows 4 and 5, ahead
        // of any recovery rows.
        if (m_exerciseCount > 0)
            stage = ReadStage(m_exerciseCount);
        else
        {
            stage.SetStageType(EXERCISE_STAGE);
            stage.SetDuration(DEFAULT_STAGE_SECONDS);
        }
        InsertStageRows(m_exerciseCount + 1, wanted - m_exerciseCount, stage);
    }
    else if (wanted < m_exerciseCount)
        DeleteStageRows(wanted + 1, m_exerciseCount - wanted);
    m_stagesChanged = true;
}

void QVXExProtocolDlg::OnRecoveryCountChanged()
{
    if (m_initializing)
        return;
    const int wanted = Edit(IDC_RECOVERY_COUNT)->text().toInt();
    // Recovery rows follow the exercise rows, so the last recovery row is also the last row of the
    // grid.
    const int last = m_exerciseCount + m_recoveryCount;
    if (wanted > m_recoveryCount)
    {
        QVXExProtocolStage stage;
        if (m_recoveryCount > 0)
            stage = ReadStage(last);
        else
            stage.SetDuration(DEFAULT_STAGE_SECONDS);
        // Set for both cases, because a stage made from the defaults has not been given a phase
        // yet.
        stage.SetStageType(RECOVERY_STAGE);
        InsertStageRows(last + 1, wanted - m_recoveryCount, stage);
    }
    else if (wanted < m_recoveryCount)
        DeleteStageRows(m_exerciseCount + wanted + 1, m_recoveryCount - wanted);
    m_stagesChanged = true;
}

// With a stage row active, duplicates it in place; otherwise appends a default stage to the end of
// a phase.
void QVXExProtocolDlg::OnInsertStage()
{
    const QModelIndex active = m_grid->currentIndex();
    const int activeRow = active.isValid() ? active.row() : 0;
    int row = 0;
    if (activeRow >= 1 && activeRow <= m_grid->Sheet().GetMaxRows())
    {
        // Writes pending edits to the grid first, so that the copy taken from it has the values
        // just typed.
        WriteStageEdits();
        row = activeRow;
        // The copy keeps the phase of its source, and the source moves down by one row.
        InsertStageRows(row, 1, ReadStage(activeRow));
    }
    else
    {
        QVXExProtocolStage stage;
        stage.SetDuration(DEFAULT_STAGE_SECONDS);
        // Exercise stages stay ahead of the recovery ones.
        stage.SetStageType(m_ramp ? RECOVERY_STAGE : EXERCISE_STAGE);
        row = m_ramp ? m_exerciseCount + m_recoveryCount + 1 : m_exerciseCount + 1;
        InsertStageRows(row, 1, stage);
    }
    m_stagesChanged = true;
    m_grid->setFocus();
    m_grid->setCurrentIndex(m_grid->model()->index(row, COL_TIME));
}

// Deletes the grid's active row, or the row shown in the edits if the grid has no active cell.
void QVXExProtocolDlg::OnDeleteStage()
{
    const QModelIndex active = m_grid->currentIndex();
    const int row = active.isValid() ? active.row() : m_currentRow;
    if (row < 1 || row > m_grid->Sheet().GetMaxRows())
        return;
    m_rowEditsChanged = false;
    DeleteStageRows(row, 1);
    m_currentRow = 0;
    const int rows = m_grid->Sheet().GetMaxRows();
    // Selects the stage that moved into the gap, or the new last one: after deleting row 5 of 5,
    // row 4 is selected.
    if (rows > 0)
        SelectRow(COL_TIME, std::min(row, rows));
    m_stagesChanged = true;
}

// Copies the stage edits into the current row. Without an edit nothing is written, because the
// edits show fewer digits than the cells hold: a load of 150.7 W shows as 151 and would be rounded
// merely by selecting the row.
void QVXExProtocolDlg::WriteStageEdits()
{
    if (m_currentRow < 1 || !m_rowEditsChanged)
        return;
    // These writes go through the model with m_initializing clear, so the dataChanged handler can
    // record them as a stage change.
    SetCellText(m_currentRow, COL_TIME, Edit(IDC_TIME)->text().trimmed().toStdString());
    if (m_deviceType == BIKE)
        SetCellText(m_currentRow, COL_WATTS, QVXFormat("%.*f", 0, ReadField(FIELD_WATTS)));
    else
        SetCellText(m_currentRow, COL_SPEED, QVXFormat("%.*f", 1, ReadField(FIELD_SPEED)));
    SetCellText(m_currentRow, COL_GRADE, QVXFormat("%.*f", 1, ReadField(FIELD_GRADE)));
    m_rowEditsChanged = false;
}

// Makes a row current and loads it into the edits. Clicks on the header row arrive as row 0 and
// are ignored. Ends with m_initializing false, so it must not be called while that flag has to
// stay set.
void QVXExProtocolDlg::SelectRow(int column, int row)
{
    (void)column;
    if (row < 1 || row > m_grid->Sheet().GetMaxRows())
        return;
    // Must happen before m_currentRow changes, or the values typed for the old row would land in
    // the new one.
    if (row != m_currentRow)
        WriteStageEdits();
    m_initializing = true;
    Edit(IDC_TIME)->setText(QString::fromStdString(CellText(row, COL_TIME)));
    m_initializing = false;
    if (m_deviceType == BIKE)
        ShowField(FIELD_WATTS, ReadNumber(CellText(row, COL_WATTS)));
    else
        ShowField(FIELD_SPEED, ReadNumber(CellText(row, COL_SPEED)));
    ShowField(FIELD_GRADE, ReadNumber(CellText(row, COL_GRADE)));
    m_currentRow = row;
    m_rowEditsChanged = false;
    Edit(IDC_TIME)->setFocus();
}

// ---- Storing ----

void QVXExProtocolDlg::DataExchange()
{
    if (m_headerChanged)
    {
        m_protocol.SetName(m_name->text().trimmed().toStdString());
        m_protocol.SetAvailable(m_active->isChecked());
        m_protocol.SetDeviceType(m_deviceType);
        m_protocol.SetRamp(m_ramp);
        m_protocol.SetModified(true);
        m_headerChanged = false;
    }
    // Ramp values are taken over on each call, whether or not a change was flagged. Minutes become
    // seconds: 2 is stored as 120.
    if (m_ramp)
    {
        if (m_deviceType == BIKE)
        {
            m_protocol.SetFreewheelTime(int32_t(ReadField(FIELD_FREEWHEEL) * SECONDS_PER_MINUTE));
            m_protocol.SetRampWatts(ReadField(FIELD_RAMP_RATE));
        }
        else if (m_deviceType == TREADMILL)
        {
            m_protocol.SetRampMETs(ReadField(FIELD_TARGET_METS));
            m_protocol.SetRampSpeed(m_speed.FromDisplayUnits(ReadField(FIELD_MAX_SPEED)));
            m_protocol.SetRampTime(int32_t(ReadField(FIELD_RAMP_TIME) * SECONDS_PER_MINUTE));
        }
        else
            QVX_REPORT("Invalid ramp device type: %d.", m_deviceType);
        m_protocol.SetModified(true);
    }
    if (m_stagesChanged)
    {
        QVXExProtocolStagesCollection& stages = m_protocol.GetStages();
        // The collection is rebuilt from the grid as a whole, so inserted, deleted and moved rows
        // need no tracking of their own. Row 0 holds the headers and is skipped.
        stages.Clear();
        for (int row = 1; row <= m_grid->Sheet().GetMaxRows(); ++row)
            stages.Append(ReadStage(row));
        stages.SetModified(true);
        m_stagesChanged = false;
    }
}

// Shows the message and then takes the operator to the offending cell. A row below 1 means there
// is no cell to show.
void QVXExProtocolDlg::ReportAt(const char* message, int row, int column)
{
    QVXMessageBox(message, QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
    if (row < 1)
        return;
    m_grid->setFocus();
    m_grid->setCurrentIndex(m_grid->model()->index(row, column));
    // The sheet has its own current cell besides the view's, so both are moved.
    m_grid->Sheet().SetCol(column);
    m_grid->Sheet().SetRow(row);
}

// Checks m_protocol, not the widgets, so DataExchange must have run. Stops at the first problem,
// tells the operator, moves the focus to the place concerned and returns false.
bool QVXExProtocolDlg::Validate()
{
    // Returns false so that a check can report and leave in one statement.
    auto refuse = [this](const char* message, QWidget* focus)
    {
        QVXMessageBox(message, QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        if (focus != nullptr)
            focus->setFocus();
        return false;
    };
    const QVXExProtocol& protocol = m_protocol;
    const QVXExProtocolStagesCollection& stages = protocol.GetStages();
    if (protocol.GetName().empty())
        return refuse(TEXT_NAME_REQUIRED, m_name);
    // Looking at the first stage is enough, because exercise rows come before recovery rows in the
    // grid.
    if (!protocol.IsRamp() &&
        (stages.GetCount() == 0 || stages.GetItemAs(0)->GetStageType() != EXERCISE_STAGE))
    {
        ReportAt(TEXT_EXERCISE_REQUIRED, 1, COL_TYPE);
        return false;
    }
    if (protocol.IsRamp())
    {
        if (protocol.GetDeviceType() == BIKE && protocol.GetRampWatts() <= 0.0)
            return refuse(TEXT_WATTS_INVALID, Edit(IDC_RAMP_2));
        if (protocol.GetDeviceType() == TREADMILL)
        {
            // A target of 0 is accepted and only a negative one refused, while the ramp speed must
            // be above 0.
            if (protocol.GetRampMETs() < 0.0)
                return refuse(TEXT_METS_INVALID, Edit(IDC_RAMP_1));
            if (protocol.GetRampSpeed() <= 0.0)
                return refuse(TEXT_SPEED_INVALID, Edit(IDC_RAMP_2));
            // The small tolerance keeps a speed equal to the limit from being refused over a
            // rounding difference. The formatted text is a temporary that lasts until refuse
            // returns, which is long enough for the message box.
            if (protocol.GetRampSpeed() > m_limits.maximumSpeedKph + 1e-9)
                return refuse(QVXFormat("The maximum speed is above the device's limit of %.1f %s.",
                                        m_speed.ToDisplayUnits(m_limits.maximumSpeedKph), m_speedUnit.c_str())
                                  .c_str(),
                              Edit(IDC_RAMP_2));
            if (protocol.GetRampTime() <= 0)
                return refuse(TEXT_TIME_INVALID, Edit(IDC_RAMP_3));
        }
        if (protocol.GetDeviceType() != BIKE && protocol.GetDeviceType() != TREADMILL)
            QVX_REPORT("Invalid ramp device type: %d.", protocol.GetDeviceType());
    }
    // Ramped protocols pass through here as well, for their recovery stages.
    for (int index = 0; index < stages.GetCount(); ++index)
    {
        const QVXExProtocolStage& stage = *stages.GetItemAs(index);
        // The collection counts from 0, the grid's stage rows from 1.
        const int row = index + 1;
        // Also catches time text that ReadStageTime could not read, as that comes back as 0.
        if (stage.GetDuration() < 1)
        {
            ReportAt(TEXT_TIME_INVALID, row, COL_TIME);
            return false;
        }
        if (stage.GetSpeed() < 0.0)
        {
            ReportAt(TEXT_SPEED_INVALID, row, COL_SPEED);
            return false;
        }
        if (stage.GetWatts() < 0.0)
        {
            ReportAt(TEXT_WATTS_INVALID, row, COL_WATTS);
            return false;
        }
        // What the ergometer would clamp is refused here, so the protocol
        // runs as it reads.
        if (protocol.GetDeviceType() == TREADMILL && stage.GetSpeed() > m_limits.maximumSpeedKph + 1e-9)
        {
            ReportAt(QVXFormat("Stage %d: the speed is above the device's limit of %.1f %s.", row,
                               m_speed.ToDisplayUnits(m_limits.maximumSpeedKph), m_speedUnit.c_str())
                         .c_str(),
                     row, COL_SPEED);
            return false;
        }
        if (protocol.GetDeviceType() == TREADMILL && stage.GetGrade() > m_limits.maximumGrade + 1e-9)
        {
            ReportAt(QVXFormat("Stage %d: the grade is above the device's limit of %.1f %%.", row,
                               m_limits.maximumGrade)
                         .c_str(),
                     row, COL_GRADE);
            return false;
        }
        if (stage.GetGrade() < 0.0)
        {
            ReportAt(QVXFormat("Stage %d: the grade is below 0 %%.", row).c_str(), row, COL_GRADE);
            return false;
        }
        if (protocol.GetDeviceType() == BIKE && stage.GetWatts() > m_limits.maximumWatts + 1e-9)
        {
            ReportAt(QVXFormat("Stage %d: the load is above the device's limit of %.0f W.", row,
                               m_limits.maximumWatts)
                         .c_str(),
                     row, COL_WATTS);
            return false;
        }
    }
    return true;
}

// Leaves the page, storing first if anything changed. If validation or storing fails, the page
// stays open.
void QVXExProtocolDlg::OnBack()
{
    // Comes before the test below, since writing the last row's pending edits is what can flag a
    // stage change.
    WriteStageEdits();
    if (!m_headerChanged && !m_stagesChanged)
    {
        reject();
        return;
    }
    m_protocol.SetModified(true);
    // Validate and the store both work on m_protocol, so the page's values must be there first.
    DataExchange();
    QVXWaitCursor waiting;
    if (!Validate())
        return;
    if (QVXStoreEditedProtocol(m_dataStore, m_protocol))
        accept();
}

// Asks before dropping unsaved changes. OnBack calls this with both flags clear, so in that case
// the page closes without a question.
void QVXExProtocolDlg::reject()
{
    if ((m_headerChanged || m_stagesChanged) &&
        QVXMessageBox(QVXStravoLoadString(IDS_HUB_UNSTORED_ENTRIES), QVX_MB_YESNO, QVX_MB_ICONQUESTION,
                      QVX_IDNO) != QVX_IDYES)
        return;
    QVXTouchPage::reject();
}

// Column widths are a display setting and not part of the protocol, so they are kept whatever the
// result, even when the edits are dropped.
void QVXExProtocolDlg::done(int result)
{
    SaveColumnWidths();
    QVXTouchPage::done(result);
}
