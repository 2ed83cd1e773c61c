/*
 * Edits one challenge protocol and its stages, working directly on the caller's object. The grid
 * holds the stages as text, and the fields above it mirror the single row m_currentRow:
 * WriteStageEdits copies the fields into that row, SelectStage loads another. On leaving, the
 * fields go into the grid, ReadDialog rebuilds the protocol from the grid, and SameAsOpened
 * compares it with the copy taken at opening. Only a changed protocol is validated and stored;
 * giving up the changes puts the copy back. The agent's type decides which stage columns show.
 */
#include "QVXProtocolDlg.h"

#include "QVXProtocolEditing.h"
#include "QVXStravoRegistry.h"
#include "QVXStravoStrings.h"
#include "QVXWaitCursor.h"

#include "QVXDataStore.h"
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
#include <cstdlib>
#include <set>

namespace
{
const QVXControlEntry CONTROLS[] = {
    {0, QVXControlKind::Label, 0, "Name:", {4, 5, 24, 10}},
    {QVXProtocolDlg::IDC_NAME, QVXControlKind::Edit, 0, nullptr, {30, 3, 100, 13}},
    {0, QVXControlKind::Label, 0, "Agent:", {4, 21, 24, 10}},
    {QVXProtocolDlg::IDC_AGENT, QVXControlKind::ComboBox, 0, nullptr, {30, 19, 100, 13}},
    {0, QVXControlKind::Label, 0, "Label:", {4, 39, 40, 10}},
    {QVXProtocolDlg::IDC_LABEL, QVXControlKind::Edit, 0, nullptr, {46, 37, 60, 13}},
    {QVXProtocolDlg::IDC_DOSE_CAPTION, QVXControlKind::Label, 0, "Dosage:", {112, 39, 40, 10}},
    {QVXProtocolDlg::IDC_DOSE, QVXControlKind::Edit, 0, nullptr, {154, 37, 50, 13}},
    {QVXProtocolDlg::IDC_BREATHS_CAPTION, QVXControlKind::Label, 0, "Breaths:", {4, 55, 40, 10}},
    {QVXProtocolDlg::IDC_BREATHS, QVXControlKind::Edit, 0, nullptr, {46, 53, 30, 13}},
    {QVXProtocolDlg::IDC_COMMENT_CAPTION, QVXControlKind::Label, 0, "Stage Comment:", {82, 55, 54, 10}},
    {QVXProtocolDlg::IDC_COMMENT, QVXControlKind::Edit, 0, nullptr, {138, 53, 80, 13}},
    {QVXProtocolDlg::IDC_INSERT_STAGE, QVXControlKind::Button, 0, "&Insert Stage", {4, 71, 50, 15}},
    {QVXProtocolDlg::IDC_DELETE_STAGE, QVXControlKind::Button, 0, "&Delete Stage", {58, 71, 50, 15}},
    {QVXProtocolDlg::IDC_BACK, QVXControlKind::BackButton, 0, "Back", {222, 2, 30, 25}},
};
const QRect ACTIVE_UNITS{136, 4, 50, 12};
const QRect GRID_UNITS{4, 90, 248, 98};
// Over the lower part of the grid while the operator types.
const QRect KEYBOARD_UNITS{3, 118, 250, 72};

constexpr QVXColorRef OPENED_ROW_COLOUR = 0xC0C0C0;
// Agent types: no dose, a drug, breathing rate, CO2 %.
constexpr int AGENT_NONE = 0;
// A drug has no constant: any type other than these three shows the dose and the breaths.
constexpr int AGENT_RATE = 2;
constexpr int AGENT_CO2 = 3;

const char* const TEXT_NAME_REQUIRED = "A protocol name is required.";
const char* const TEXT_NO_DOSE = "Only drug challenges can have dosages > 0.";
const char* const TEXT_NO_BREATHS = "Only drug challenges can have breaths > 0.";
const char* const TEXT_RATE = "RR must be greater than zero.";
const char* const TEXT_CO2 = "CO2 % must be zero or greater.";
const char* const TEXT_LABEL_REQUIRED = "A stage label is required.";
const char* const TEXT_LABEL_TWICE = "Another stage already has this label.";
const char* const TEXT_CANT_LOAD_AGENTS = "Unable to load challenge agent list!";
// The limit is written out in the text and has to change together with MAX_STAGES; the breaths
// message below depends on MAX_BREATHS in the same way.
const char* const TEXT_TOO_MANY = "A protocol can have no more than 10 stages.";
const char* const TEXT_TOO_FEW = "A protocol must have at least 1 stage.";
const char* const TEXT_NO_AGENT = "A challenge agent is required.";
const char* const TEXT_BREATHS_RANGE = "Breaths must be a whole number from 0 to 255.";

// A stage's breath count is stored in one byte.
constexpr int MAX_BREATHS = 255;
// Outside 0 to 255, so it cannot be mistaken for a count that was read.
constexpr int UNREADABLE_BREATHS = -1;

// Formats zero and takes the second character: "0,0" gives a comma. This relies on a single digit
// standing before the separator.
std::string LocaleSeparator()
{
    return FormatLocaleDecimal(1, 0.0, false).substr(1, 1);
}

// An empty cell is a dose of zero. Where the locale writes a comma, "2,5" becomes "2.5" before
// strtod reads it; reading stops at the first character that is no part of a number, so "2.5 mg"
// is 2.5 and "abc" is 0.
double ReadDose(const std::string& text)
{
    std::string plain = text.empty() ? std::string("0.0") : text;
    const std::string separator = LocaleSeparator();
    if (separator != ".")
        std::replace(plain.begin(), plain.end(), separator[0], '.');
    return std::strtod(plain.c_str(), nullptr);
}

// The count a breaths cell holds (empty: none); false when the text is no
// whole number the store can keep.
bool ReadBreaths(const std::string& text, int& breaths)
{
    breaths = 0;
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return true;
    const size_t last = text.find_last_not_of(" \t");
    const std::string number = text.substr(first, last - first + 1);
    // The length is checked before atoi, so a long row of digits cannot overflow. " 12 " is read
    // as 12; "-1", "1.5" and "0012" are refused here, and "256" by the range check below.
    if (number.size() > 3 || number.find_first_not_of("0123456789") != std::string::npos)
        return false;
    breaths = std::atoi(number.c_str());
    return breaths <= MAX_BREATHS;
}

// Names both the grid's header and the caption of the dose field, so the two agree.
const char* DoseTitle(int agentType)
{
    return agentType == AGENT_RATE ? "RR" : agentType == AGENT_CO2 ? "CO2%" : "Dosage";
}
} // namespace

// Shared by all dialogs of the class and kept after one closes: the agent type for which
// OnAgentChanged last cleared cells, -1 before the first time.
int QVXProtocolDlg::s_agentType = -1;

// m_opened is a copy taken before anything is edited; SameAsOpened compares with it and reject
// restores from it. With referenced set, the agent and the stages are locked, while the name and
// the active mark can still be changed.
QVXProtocolDlg::QVXProtocolDlg(QVXPFProtocol& protocol, bool referenced, QVXDataStore& dataStore,
                               QVXStravoRegistry& settings, QWidget* parent)
    : QVXTouchPage(parent), m_protocol(protocol), m_opened(protocol), m_referenced(referenced),
      m_dataStore(dataStore), m_settings(settings)
{
    setWindowTitle("Protocol");
}

QVXProtocolDlg::~QVXProtocolDlg() = default;

QLineEdit* QVXProtocolDlg::Edit(int id) const
{
    return ControlAs<QLineEdit>(id);
}

QPushButton* QVXProtocolDlg::Button(int id) const
{
    return ControlAs<QPushButton>(id);
}

std::string QVXProtocolDlg::CellText(int row, int column) const
{
    return QVXCellText(m_grid->Sheet(), row, column);
}

void QVXProtocolDlg::SetCellText(int row, int column, const std::string& text)
{
    QVXSetCellText(m_grid->Sheet(), row, column, text);
}

void QVXProtocolDlg::CreateControls()
{
    BuildControls(CONTROLS);
    m_name = Edit(IDC_NAME);
    m_name->setMaxLength(30);
    m_agent = ControlAs<QComboBox>(IDC_AGENT);
    m_active = new QCheckBox("Active", this);
    m_active->setObjectName(QString::number(IDC_ACTIVE));
    m_active->setGeometry(Builder().Pixels(ACTIVE_UNITS));
    m_grid = new QVXVTKSpreadSheet(this);
    m_grid->setObjectName(QString::number(IDC_GRID));
    m_grid->setGeometry(Builder().Pixels(GRID_UNITS));
    // The grid takes no typing, so the stage fields are the operator's way to change a cell.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_grid, &QVXVTKSpreadSheet::Click, this, &QVXProtocolDlg::SelectStage);
    connect(Button(IDC_INSERT_STAGE), &QPushButton::clicked, this, &QVXProtocolDlg::OnInsertStage);
    connect(Button(IDC_DELETE_STAGE), &QPushButton::clicked, this, &QVXProtocolDlg::OnDeleteStage);

    // Attached before the fields are registered with it, each with the kind of keys it takes.
    AttachKeyboard(KEYBOARD_UNITS);
    AddKeyboardField(m_name, QVXVTKKeyboardPnl::Text);
    AddKeyboardField(m_agent, QVXVTKKeyboardPnl::ListSelection);
    AddKeyboardField(Edit(IDC_LABEL), QVXVTKKeyboardPnl::Text);
    AddKeyboardField(Edit(IDC_DOSE), QVXVTKKeyboardPnl::DecimalNumber);
    AddKeyboardField(Edit(IDC_BREATHS), QVXVTKKeyboardPnl::WholeNumber);
    AddKeyboardField(Edit(IDC_COMMENT), QVXVTKKeyboardPnl::Text);
    ShowKeyboardOnDemand(m_grid);
}

// Loads settings, protocol and agents into the controls. The order matters: OnAgentChanged needs
// the widths, the agent list and the stage rows in place, and the first stage is selected only
// after it.
void QVXProtocolDlg::FillFromDomain()
{
    QVXVTKSpreadModel& sheet = m_grid->Sheet();
    sheet.SetDisplayRowHeaders(false);
    sheet.SetUnitType(QVXVTKSpreadModel::UNIT_TWIPS);
    sheet.SetMaxCols(COLUMN_COUNT);
    const QVXStravoRegistry::ProtocolDlgSettings& widths = m_settings.ProtocolDlg;
    // The stored widths go in before OnAgentChanged runs, because it first copies the widths of
    // the visible columns back into the settings and would otherwise overwrite the stored ones.
    sheet.SetColWidth(COL_LABEL, widths.nLabelWidth);
    sheet.SetColWidth(COL_DOSE, widths.nDosageWidth);
    sheet.SetColWidth(COL_BREATHS, widths.nBreathsWidth);
    sheet.SetColWidth(COL_COMMENT, widths.nCommentWidth);

    if (m_referenced)
        for (int id : {IDC_AGENT, IDC_LABEL, IDC_DOSE, IDC_BREATHS, IDC_COMMENT})
            Control(id)->setEnabled(false);
    m_name->setText(QString::fromStdString(m_protocol.GetName()));
    m_active->setChecked(m_protocol.IsActive());

    const std::string before = m_dataStore.GetLastError();
    // A result other than success is reported only when the store also left a new error text;
    // without one the dialog goes on with no message.
    if (m_dataStore.Load(&m_agents) != DS_LOAD_SUCCESS && m_dataStore.GetLastError() != before &&
        !m_dataStore.GetLastError().empty())
    {
        QVXReportDataStoreFailure(m_dataStore, TEXT_CANT_LOAD_AGENTS);
        m_agents.Clear();
    }
    // Adding the first item and choosing the agent both change the current index; blocked, they
    // raise no change signals while the list is half filled.
    const bool blocked = m_agent->blockSignals(true);
    int selected = 0;
    // Each item carries its index in m_agents as data, which SelectedAgentType and ReadDialog use
    // to find the agent.
    for (int index = 0; index < m_agents.GetCount(); ++index)
        m_agent->addItem(QString::fromStdString(m_agents.GetItemAs(index)->GetName()), index);
    for (int index = 0; index < m_agents.GetCount(); ++index)
        if (m_agents.GetItemAs(index)->GetIdentifier() == m_protocol.GetChallengeAgent().GetIdentifier())
        {
            selected = index;
            break;
        }
    // An agent that is not in the list leaves the first one selected; an empty list leaves none.
    m_agent->setCurrentIndex(m_agents.GetCount() > 0 ? selected : -1);
    m_agent->blockSignals(blocked);

    const QVXPFProtocolStagesCollection& stages = m_protocol.GetStages();
    sheet.SetMaxRows(stages.GetCount());
    const std::string separator = LocaleSeparator();
    for (int index = 0; index < stages.GetCount(); ++index)
    {
        const QVXPFProtocolStage& stage = *stages.GetItemAs(index);
        const int row = index + 1;
        SetCellText(row, COL_LABEL, stage.GetLabel());
        SetCellText(row, COL_DOSE, FormatLocaleDecimal(5, stage.GetDosage(), false));
        SetCellText(row, COL_BREATHS, std::to_string(stage.GetBreaths()));
        SetCellText(row, COL_COMMENT, stage.GetComment());
        for (int column = 0; column <= COLUMN_COUNT; ++column)
        {
            sheet.SetCol(column);
            sheet.SetBackColor(OPENED_ROW_COLOUR);
        }
    }
    SetCellText(0, COL_LABEL, "Label");
    SetCellText(0, COL_BREATHS, "Breaths");
    SetCellText(0, COL_COMMENT, "Comment");
    // Called directly, since its signal is connected only on the next line. It also writes the
    // header of the dose column, which the lines above leave out.
    OnAgentChanged();
    connect(m_agent, &QComboBox::currentIndexChanged, this, [this] { OnAgentChanged(); });
    // Row 0 means that the fields belong to no stage, so selecting the first stage does not write
    // the fields into a row.
    m_currentRow = 0;
    if (stages.GetCount() > 0)
        SelectStage(COL_LABEL, 1);
}

// No selection, or an index outside the list, counts as no agent, so the caller gets a type in
// either case.
int QVXProtocolDlg::SelectedAgentType() const
{
    const int index = m_agent->currentData().isValid() ? m_agent->currentData().toInt() : -1;
    return index >= 0 && index < m_agents.GetCount() ? m_agents.GetItemAs(index)->GetType() : AGENT_NONE;
}

// Adapts columns, captions and fields to the agent's type: type 0 shows the comment only, 2 and 3
// the dose only, and any other type the dose and the breaths.
void QVXProtocolDlg::OnAgentChanged()
{
    const int type = SelectedAgentType();
    QVXVTKSpreadModel& sheet = m_grid->Sheet();
    QVXStravoRegistry::ProtocolDlgSettings& widths = m_settings.ProtocolDlg;
    // The width of each visible column is saved before it may be hidden, and all three are set
    // again afterwards, so a column comes back as wide as the operator left it.
    if (!sheet.IsColumnHidden(COL_DOSE))
        widths.nDosageWidth = int(sheet.GetColWidth(COL_DOSE));
    if (!sheet.IsColumnHidden(COL_BREATHS))
        widths.nBreathsWidth = int(sheet.GetColWidth(COL_BREATHS));
    if (!sheet.IsColumnHidden(COL_COMMENT))
        widths.nCommentWidth = int(sheet.GetColWidth(COL_COMMENT));

    const bool doseShown = type != AGENT_NONE;
    const bool breathsShown = type != AGENT_NONE && type != AGENT_RATE && type != AGENT_CO2;
    const bool commentShown = type == AGENT_NONE;
    const std::pair<int, bool> columns[] = {
        {COL_DOSE, doseShown}, {COL_BREATHS, breathsShown}, {COL_COMMENT, commentShown}};
    for (const auto& [column, shown] : columns)
    {
        sheet.SetCol(column);
        sheet.SetColHidden(!shown);
    }
    SetCellText(0, COL_DOSE, DoseTitle(type));
    ControlAs<QLabel>(IDC_DOSE_CAPTION)->setText(QString(DoseTitle(type)) + ":");
    sheet.SetColWidth(COL_DOSE, widths.nDosageWidth);
    sheet.SetColWidth(COL_BREATHS, widths.nBreathsWidth);
    sheet.SetColWidth(COL_COMMENT, widths.nCommentWidth);
    // Repeats the lock for a referenced protocol, as enabling by type alone would open the fields
    // again.
    Control(IDC_DOSE)->setEnabled(doseShown && !m_referenced);
    Control(IDC_BREATHS)->setEnabled(breathsShown && !m_referenced);
    Control(IDC_COMMENT)->setEnabled(commentShown && !m_referenced);

    if (type != s_agentType)
    {
        // Values belonging to hidden columns are cleared: Validate refuses any dose or breaths
        // without an agent, and the operator could not see which cell was at fault. With an agent
        // it is the comment that goes.
        for (int row = 1; row <= sheet.GetMaxRows(); ++row)
        {
            if (type == AGENT_NONE)
            {
                SetCellText(row, COL_DOSE, "0.0");
                SetCellText(row, COL_BREATHS, "0");
            }
            else
                SetCellText(row, COL_COMMENT, "");
        }
        s_agentType = type;
    }
    // The edits show the row's cells as they are now.
    if (m_currentRow > 0)
    {
        Edit(IDC_DOSE)->setText(QString::fromStdString(CellText(m_currentRow, COL_DOSE)));
        Edit(IDC_BREATHS)->setText(QString::fromStdString(CellText(m_currentRow, COL_BREATHS)));
        Edit(IDC_COMMENT)->setText(QString::fromStdString(CellText(m_currentRow, COL_COMMENT)));
    }
}

// Does nothing while m_currentRow is 0 or past the last row. All four fields are written, the
// hidden ones too, so each must hold its cell's text from SelectStage or OnAgentChanged.
void QVXProtocolDlg::WriteStageEdits()
{
    if (m_currentRow < 1 || m_currentRow > m_grid->Sheet().GetMaxRows())
        return;
    SetCellText(m_currentRow, COL_LABEL, Edit(IDC_LABEL)->text().toStdString());
    SetCellText(m_currentRow, COL_DOSE, Edit(IDC_DOSE)->text().toStdString());
    SetCellText(m_currentRow, COL_BREATHS, Edit(IDC_BREATHS)->text().toStdString());
    SetCellText(m_currentRow, COL_COMMENT, Edit(IDC_COMMENT)->text().toStdString());
}

void QVXProtocolDlg::SelectStage(int column, int row)
{
    (void)column;
    // The header, row 0, cannot be selected as a stage.
    if (row < 1 || row > m_grid->Sheet().GetMaxRows())
        return;
    // The fields of the row being left are saved first, because the next lines overwrite them.
    if (row != m_currentRow)
        WriteStageEdits();
    Edit(IDC_LABEL)->setText(QString::fromStdString(CellText(row, COL_LABEL)));
    Edit(IDC_DOSE)->setText(QString::fromStdString(CellText(row, COL_DOSE)));
    Edit(IDC_BREATHS)->setText(QString::fromStdString(CellText(row, COL_BREATHS)));
    Edit(IDC_COMMENT)->setText(QString::fromStdString(CellText(row, COL_COMMENT)));
    m_currentRow = row;
    Edit(IDC_LABEL)->setFocus();
}

void QVXProtocolDlg::OnInsertStage()
{
    if (m_referenced)
        return;
    // Saved before the insertion, while m_currentRow still names the right stage; afterwards the
    // rows below have moved down.
    WriteStageEdits();
    QVXVTKSpreadModel& sheet = m_grid->Sheet();
    if (sheet.GetMaxRows() >= MAX_STAGES)
    {
        QVXMessageBox(TEXT_TOO_MANY, QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        return;
    }
    const QModelIndex active = m_grid->currentIndex();
    // The new stage goes in at the grid's current row, or at the end when no stage is current:
    // with three stages and none current, it becomes row 4.
    int row = active.isValid() && active.row() >= 1 ? active.row() : sheet.GetMaxRows() + 1;
    row = std::min(row, sheet.GetMaxRows() + 1);
    QVXInsertGridRow(sheet, row);
    // The fields still show the stage edited before; with row 0, SelectStage does not write them
    // into the new row.
    m_currentRow = 0;
    m_grid->setFocus();
    m_grid->setCurrentIndex(m_grid->model()->index(row, COL_LABEL));
    SelectStage(COL_LABEL, row);
}

void QVXProtocolDlg::OnDeleteStage()
{
    if (m_referenced)
        return;
    QVXVTKSpreadModel& sheet = m_grid->Sheet();
    // The last stage cannot be removed, so a protocol that has stages keeps at least one.
    if (sheet.GetMaxRows() == 1)
    {
        QVXMessageBox(TEXT_TOO_FEW, QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        return;
    }
    // Nothing to delete in an empty grid.
    if (sheet.GetMaxRows() < 1)
        return;
    const QModelIndex active = m_grid->currentIndex();
    // Without a current row in the grid, the stage shown in the fields is the one deleted.
    const int row = active.isValid() && active.row() >= 1 ? active.row() : m_currentRow;
    if (row < 1 || row > sheet.GetMaxRows())
        return;
    QVXDeleteGridRow(sheet, row);
    // The deleted row's edits go with it.
    m_currentRow = 0;
    // The stage that moves up is selected, or the new last one: of three stages, deleting row 2
    // selects row 2 again, and deleting row 3 selects row 2.
    const int next = std::min(row, sheet.GetMaxRows());
    m_grid->setCurrentIndex(m_grid->model()->index(next, COL_LABEL));
    SelectStage(COL_LABEL, next);
}

// Writes into the caller's protocol before anything is validated, which is why reject has to
// restore it. WriteStageEdits must run first, or the last typed stage is missing.
void QVXProtocolDlg::ReadDialog()
{
    // Trimming makes a name of blanks empty, which Validate then refuses.
    m_protocol.SetName(m_name->text().trimmed().toStdString());
    m_protocol.SetActive(m_active->isChecked());
    const int agentIndex = m_agent->currentData().isValid() ? m_agent->currentData().toInt() : -1;
    if (agentIndex >= 0 && agentIndex < m_agents.GetCount())
        m_protocol.SetChallengeAgent(*m_agents.GetItemAs(agentIndex));
    QVXPFProtocolStagesCollection& stages = m_protocol.GetStages();
    stages.Clear();
    const bool breathsShown = !m_grid->Sheet().IsColumnHidden(COL_BREATHS);
    for (int row = 1; row <= m_grid->Sheet().GetMaxRows(); ++row)
    {
        // Each stage is built anew from its row, so a property added to stages survives only if it
        // is also kept in the grid and read here.
        QVXPFProtocolStage stage;
        stage.SetLabel(CellText(row, COL_LABEL));
        stage.SetDosage(ReadDose(CellText(row, COL_DOSE)));
        // A count the store cannot keep is refused by Validate while its
        // column shows (and counts as a change until then); a hidden one is
        // kept within the stored range.
        const std::string breathsText = CellText(row, COL_BREATHS);
        int breaths = 0;
        // With its column showing, "300" becomes -1 and Validate reports it; with the column
        // hidden, the same text becomes 255.
        if (!ReadBreaths(breathsText, breaths))
            breaths = breathsShown ? UNREADABLE_BREATHS
                                   : std::clamp(std::atoi(breathsText.c_str()), 0, MAX_BREATHS);
        stage.SetBreaths(breaths);
        stage.SetComment(CellText(row, COL_COMMENT));
        // Stages are numbered from 1 by their row, so inserting or deleting one renumbers those
        // after it.
        stage.SetIndex(uint8_t(row));
        stages.Append(stage);
    }
}

// A property missing from this comparison would be lost without a question: OnBack would take the
// protocol as unchanged and close without storing it.
bool QVXProtocolDlg::SameAsOpened() const
{
    const QVXChallengeAgent& agent = m_protocol.GetChallengeAgent();
    const QVXChallengeAgent& openedAgent = m_opened.GetChallengeAgent();
    if (m_protocol.GetName() != m_opened.GetName() || m_protocol.IsActive() != m_opened.IsActive() ||
        agent.GetType() != openedAgent.GetType() || agent.GetIdentifier() != openedAgent.GetIdentifier() ||
        agent.GetName() != openedAgent.GetName())
        return false;
    const QVXPFProtocolStagesCollection& stages = m_protocol.GetStages();
    const QVXPFProtocolStagesCollection& opened = m_opened.GetStages();
    // Checked before the loop, which uses the same index in both collections.
    if (stages.GetCount() != opened.GetCount())
        return false;
    for (int index = 0; index < stages.GetCount(); ++index)
    {
        const QVXPFProtocolStage& one = *stages.GetItemAs(index);
        const QVXPFProtocolStage& other = *opened.GetItemAs(index);
        if (one.GetLabel() != other.GetLabel() || one.GetDosage() != other.GetDosage() ||
            one.GetBreaths() != other.GetBreaths() || one.GetIndex() != other.GetIndex() ||
            one.GetComment() != other.GetComment())
            return false;
    }
    return true;
}

// Brings the operator to the faulty stage after the message: the cell becomes the grid's current
// one and the stage is loaded into the fields.
void QVXProtocolDlg::ReportStage(const char* message, int row, int column)
{
    QVXMessageBox(message, QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
    m_grid->setFocus();
    m_grid->setCurrentIndex(m_grid->model()->index(row, column));
    // Makes SelectStage load the row without first writing the fields back into the grid.
    m_currentRow = 0;
    SelectStage(column, row);
}

// Judges the protocol as ReadDialog left it, so that has to run first. It stops at the first
// failure; the labels are checked in a second pass, after the doses and breaths of all stages are
// in order.
bool QVXProtocolDlg::Validate()
{
    if (m_protocol.GetName().empty())
    {
        QVXMessageBox(TEXT_NAME_REQUIRED, QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        m_name->setFocus();
        return false;
    }
    if (m_agents.GetCount() == 0)
    {
        QVXMessageBox(TEXT_NO_AGENT, QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        return false;
    }
    const int type = m_protocol.GetChallengeAgent().GetType();
    const QVXPFProtocolStagesCollection& stages = m_protocol.GetStages();
    for (int index = 0; index < stages.GetCount(); ++index)
    {
        const QVXPFProtocolStage& stage = *stages.GetItemAs(index);
        const int row = index + 1;
        const char* failure = nullptr;
        // Most of the failures below concern the dose; those about breaths move the column.
        int column = COL_DOSE;
        int breaths = 0;
        // The limits follow the type: without an agent dose and breaths must be zero, a rate must
        // be above zero, and a CO2 percentage may be zero but not negative. The breaths text is
        // read again from the cell, because the stage holds only the mark for an unreadable count.
        if (type == AGENT_NONE && stage.GetDosage() != 0.0)
            failure = TEXT_NO_DOSE;
        else if (type == AGENT_NONE && stage.GetBreaths() != 0)
        {
            failure = TEXT_NO_BREATHS;
            column = COL_BREATHS;
        }
        else if (type == AGENT_RATE && stage.GetDosage() <= 0.0)
            failure = TEXT_RATE;
        else if (type == AGENT_CO2 && stage.GetDosage() < 0.0)
            failure = TEXT_CO2;
        else if (!m_grid->Sheet().IsColumnHidden(COL_BREATHS) &&
                 !ReadBreaths(CellText(row, COL_BREATHS), breaths))
        {
            failure = TEXT_BREATHS_RANGE;
            column = COL_BREATHS;
        }
        if (failure != nullptr)
        {
            ReportStage(failure, row, column);
            return false;
        }
    }
    std::set<std::string> labels;
    for (int index = 0; index < stages.GetCount(); ++index)
    {
        const std::string& label = stages.GetItemAs(index)->GetLabel();
        if (label.empty())
        {
            ReportStage(TEXT_LABEL_REQUIRED, index + 1, COL_LABEL);
            return false;
        }
        // insert reports false for a label already in the set, so the later of two equal stages is
        // the one shown: with "A", "B", "A" it is row 3. Labels are compared exactly, so "A" and
        // "a" are different.
        if (!labels.insert(label).second)
        {
            ReportStage(TEXT_LABEL_TWICE, index + 1, COL_LABEL);
            return false;
        }
    }
    return true;
}

void QVXProtocolDlg::OnBack()
{
    WriteStageEdits();
    ReadDialog();
    // Unchanged entries are not validated: reject finds the same and closes without a question.
    if (SameAsOpened())
    {
        reject();
        return;
    }
    m_protocol.SetModified(true);
    QVXWaitCursor waiting;
    // After a refused check or a failed store the dialog stays open with the entries in place, and
    // m_opened still holds what reject would restore.
    if (!Validate())
        return;
    if (QVXStoreEditedProtocol(m_dataStore, m_protocol))
        accept();
}

// Reads the controls again itself, because it can run without OnBack before it. Any answer but yes
// keeps the dialog open with the entries.
void QVXProtocolDlg::reject()
{
    WriteStageEdits();
    ReadDialog();
    if (!SameAsOpened())
    {
        if (QVXMessageBox(QVXStravoLoadString(IDS_HUB_UNSTORED_ENTRIES), QVX_MB_YESNO, QVX_MB_ICONQUESTION,
                          QVX_IDNO) != QVX_IDYES)
            return;
        // The caller's protocol gets back what it held.
        m_protocol = m_opened;
    }
    QVXTouchPage::reject();
}

// A hidden column is passed over, so the settings keep the width OnAgentChanged saved while it was
// visible.
void QVXProtocolDlg::SaveColumnWidths()
{
    const QVXVTKSpreadModel& sheet = m_grid->Sheet();
    QVXStravoRegistry::ProtocolDlgSettings& widths = m_settings.ProtocolDlg;
    widths.nLabelWidth = int(sheet.GetColWidth(COL_LABEL));
    if (!sheet.IsColumnHidden(COL_DOSE))
        widths.nDosageWidth = int(sheet.GetColWidth(COL_DOSE));
    if (!sheet.IsColumnHidden(COL_BREATHS))
        widths.nBreathsWidth = int(sheet.GetColWidth(COL_BREATHS));
    if (!sheet.IsColumnHidden(COL_COMMENT))
        widths.nCommentWidth = int(sheet.GetColWidth(COL_COMMENT));
}

// Accepting and rejecting both end here, so the widths are kept even when the changes to the
// protocol are given up.
void QVXProtocolDlg::done(int result)
{
    SaveColumnWidths();
    QVXTouchPage::done(result);
}
