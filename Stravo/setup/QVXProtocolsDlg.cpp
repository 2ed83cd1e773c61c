/*
 * Lists the stored protocols of one kind, pulmonary or exercise, and lets the operator create,
 * open, copy or delete them. The kind given at construction picks which of two collections is
 * loaded and which editor runs; the other collection stays empty. Grid row n shows collection item
 * n - 1, and the handlers rely on that match to get from the selected row to a protocol. After an
 * editor closes or a delete is tried, the list is loaded again from the store, so the grid shows
 * stored data and not leftovers of an edit. Column widths come from the settings and go back there
 * when the page closes.
 */
#include "QVXProtocolsDlg.h"

#include "QVXExProtocolDlg.h"
#include "QVXProtocolDlg.h"
#include "QVXProtocolEditing.h"
#include "QVXStravoRegistry.h"

#include "QVXDataStore.h"
#include "QVXFormat.h"
#include "QVXUIHooks.h"
#include "QVXVTKSpreadSheet.h"

#include <QPushButton>

namespace
{
const QVXControlEntry CONTROLS[] = {
    {QVXProtocolsDlg::IDC_NEW, QVXControlKind::Button, 0, "&New", {200, 8, 50, 20}},
    {QVXProtocolsDlg::IDC_OPEN, QVXControlKind::Button, 0, "&Open", {200, 32, 50, 20}},
    {QVXProtocolsDlg::IDC_COPY, QVXControlKind::Button, 0, "&Copy", {200, 56, 50, 20}},
    {QVXProtocolsDlg::IDC_DELETE, QVXControlKind::Button, 0, "&Delete", {200, 80, 50, 20}},
    {QVXProtocolsDlg::IDC_BACK, QVXControlKind::BackButton, 0, "Back", {220, 162, 30, 25}},
};
const QRect GRID_UNITS{6, 8, 188, 178};

const char* const TEXT_NOT_SELECTED = "No protocol was selected!";
const char* const TEXT_CANT_TELL_REFERENCED = "Unable to determine if the protocol is locked or referenced.";
const char* const TEXT_CANT_LOAD = "Unable to load the protocol!";
const char* const TEXT_CANT_LOAD_LIST = "Unable to load protocol list!";
const char* const TEXT_REFERENCED =
    "The requested protocol is being used by one or more visits.  You will not be able to edit the protocol "
    "stage data.  Proceed anyway?";
const char* const TEXT_NOT_DELETABLE =
    "This protocol is referenced by one or more patient visits and so cannot be deleted.\n\nYou can prevent "
    "this protocol from appearing in the Protocol combo box by making it inactive.";
const char* const TEXT_SURE_DELETE = "Are you sure you want to delete the '%s' protocol?";

// A copy is stored as a new record with new stages, under a name the
// operator must give it.
template <typename Protocol> void ForgetStoredIdentity(Protocol& copy)
{
    copy.SetName("");
    copy.GetKey().Clear();
    copy.MarkAsNew();
    auto& stages = copy.GetStages();
    // Stages carry keys and a new-record mark of their own, so resetting the protocol alone would
    // leave the copy's stages with the identity of the source's stages.
    for (int index = 0; index < stages.GetCount(); ++index)
    {
        stages.GetItemAs(index)->GetKey().Clear();
        stages.GetItemAs(index)->MarkAsNew();
    }
    stages.MarkAsNew();
}

// Grid columns count from 1 here, and KEY_COLUMN is also the column count given to the sheet, so a
// column added after it needs that call changed too.
constexpr int NAME_COLUMN = 1;
constexpr int ACTIVE_COLUMN = 2;
constexpr int KEY_COLUMN = 3;
} // namespace

QVXProtocolsDlg::QVXProtocolsDlg(int kind, QVXDataStore& dataStore, QVXStravoRegistry& settings,
                                 QWidget* parent)
    : QVXTouchPage(parent), m_kind(kind), m_dataStore(dataStore), m_settings(settings)
{
    setWindowTitle(IsPulmonary() ? "Protocols" : "Exercise Protocols");
}

QVXProtocolsDlg::~QVXProtocolsDlg() = default;

void QVXProtocolsDlg::CreateControls()
{
    // The buttons must exist before the connect calls below look them up by id. The grid is not in
    // the table and is built by hand.
    BuildControls(CONTROLS);
    m_grid = new QVXVTKSpreadSheet(this);
    m_grid->setObjectName(QString::number(IDC_GRID));
    m_grid->setGeometry(Builder().Pixels(GRID_UNITS));
    // Whole rows are selected and cells can't be edited in place, so changes to a protocol go
    // through its editor.
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(Button(IDC_NEW), &QPushButton::clicked, this, &QVXProtocolsDlg::OnNew);
    connect(Button(IDC_OPEN), &QPushButton::clicked, this, &QVXProtocolsDlg::OnOpen);
    connect(Button(IDC_COPY), &QPushButton::clicked, this, &QVXProtocolsDlg::OnCopy);
    connect(Button(IDC_DELETE), &QPushButton::clicked, this, &QVXProtocolsDlg::OnDelete);
    connect(m_grid, &QVXVTKSpreadSheet::DblClick, this, [this](int, int) { OnOpen(); });
}

void QVXProtocolsDlg::FillFromDomain()
{
    QVXVTKSpreadModel& sheet = m_grid->Sheet();
    sheet.SetDisplayRowHeaders(false);
    // Set before the widths, which are then applied in this unit; SaveColumnWidths reads them back
    // from the same sheet.
    sheet.SetUnitType(QVXVTKSpreadModel::UNIT_TWIPS);
    sheet.SetMaxCols(KEY_COLUMN);
    sheet.SetColWidth(NAME_COLUMN, m_settings.ProtocolsDlg.nNameColWidth);
    sheet.SetColWidth(ACTIVE_COLUMN, m_settings.ProtocolsDlg.nActiveColWidth);
    sheet.SetCol(NAME_COLUMN);
    // Row 0 stays current for the second heading, so only the column changes before that text is
    // written.
    sheet.SetRow(0);
    sheet.SetText("Protocol");
    sheet.SetCol(ACTIVE_COLUMN);
    sheet.SetText("Active");
    // Hiding acts on the current column, so the key column has to be selected first. The key stays
    // in the grid without being shown.
    sheet.SetCol(KEY_COLUMN);
    sheet.SetColHidden(true);
    FillProtocolList();
}

int QVXProtocolsDlg::ItemCount() const
{
    return IsPulmonary() ? m_pfProtocols.GetCount() : m_exProtocols.GetCount();
}

// Rebuilds both the collection and the grid from the store. Item pointers and indexes taken before
// this call must not be used after it.
void QVXProtocolsDlg::FillProtocolList()
{
    m_pfProtocols.Clear();
    m_exProtocols.Clear();
    // The store keeps its last error text, which may stem from an earlier operation. Comparing
    // with this copy tells a new error from an old one.
    const std::string before = m_dataStore.GetLastError();
    const DS_LOAD_RETURN loaded =
        IsPulmonary() ? m_dataStore.Load(&m_pfProtocols) : m_dataStore.Load(&m_exProtocols);
    // An empty list is no failure; a store error is.
    if (loaded != DS_LOAD_SUCCESS && m_dataStore.GetLastError() != before &&
        !m_dataStore.GetLastError().empty())
    {
        QVXReportDataStoreFailure(m_dataStore, TEXT_CANT_LOAD_LIST);
        // Drops whatever was loaded before the error, so ItemCount() is 0 and the grid ends up
        // with no protocol rows.
        m_pfProtocols.Clear();
        m_exProtocols.Clear();
    }
    QVXVTKSpreadModel& sheet = m_grid->Sheet();
    sheet.SetMaxRows(ItemCount());
    for (int index = 0; index < ItemCount(); ++index)
    {
        const bool pulmonary = IsPulmonary();
        const std::string name =
            pulmonary ? m_pfProtocols.GetItemAs(index)->GetName() : m_exProtocols.GetItemAs(index)->GetName();
        const bool active = pulmonary ? m_pfProtocols.GetItemAs(index)->IsActive()
                                      : m_exProtocols.GetItemAs(index)->IsAvailable();
        const std::string key = pulmonary ? m_pfProtocols.GetItemAs(index)->GetKey().GetKey()
                                          : m_exProtocols.GetItemAs(index)->GetKey().GetKey();
        // Row 0 holds the headings, so item 0 goes to row 1, and a list of 3 fills rows 1 to 3.
        sheet.SetRow(index + 1);
        sheet.SetCol(NAME_COLUMN);
        sheet.SetText(name);
        sheet.SetCol(ACTIVE_COLUMN);
        sheet.SetText(active ? "1" : "0");
        sheet.SetCol(KEY_COLUMN);
        sheet.SetText(key);
    }
}

// Takes a grid row, not a collection index: the first protocol is row 1.
void QVXProtocolsDlg::SelectRow(int row)
{
    m_grid->setCurrentIndex(m_grid->model()->index(row, NAME_COLUMN));
}

// Answers -1 when nothing is current. Callers reject it with the same row < 1 test that rejects
// the heading.
int QVXProtocolsDlg::SelectedRow() const
{
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Both kinds of editor pass through here. exec() returns only when the editor has closed, so
// callers can refill the list right after it.
void QVXProtocolsDlg::RunEditor(QVXTouchPage& editor)
{
    editor.exec();
}

// The editor keeps a reference to the protocol and changes it directly, so the protocol must live
// until this returns.
void QVXProtocolsDlg::RunEditorFor(QVXPFProtocol& protocol, bool referenced)
{
    QVXProtocolDlg editor(protocol, referenced, m_dataStore, m_settings);
    RunEditor(editor);
}

void QVXProtocolsDlg::RunEditorFor(QVXExProtocol& protocol, bool referenced, bool copy)
{
    QVXExProtocolDlg editor(protocol, referenced, copy, m_dataStore, m_settings);
    RunEditor(editor);
}

void QVXProtocolsDlg::OnNew()
{
    if (IsPulmonary())
    {
        // Lives only for this call: what the editor does not store is gone when the list is
        // refilled.
        QVXPFProtocol protocol;
        protocol.Clear();
        RunEditorFor(protocol, false);
    }
    else
    {
        QVXExProtocol protocol;
        protocol.Clear();
        RunEditorFor(protocol, false, false);
    }
    FillProtocolList();
}

// The result says whether the answer can be used, not whether the protocol is referenced. False
// means that the store failed and the operator has been told, so the caller just stops.
bool QVXProtocolsDlg::AskReferenced(int index, bool& referenced)
{
    // The store answers "referenced" when it cannot tell; a store error is
    // then said as well.
    const std::string before = m_dataStore.GetLastError();
    referenced = IsPulmonary() ? m_dataStore.IsReferenced(m_pfProtocols.GetItemAs(index))
                               : m_dataStore.IsReferenced(m_exProtocols.GetItemAs(index));
    if (referenced && m_dataStore.GetLastError() != before && !m_dataStore.GetLastError().empty())
    {
        QVXReportDataStoreFailure(m_dataStore, TEXT_CANT_TELL_REFERENCED);
        return false;
    }
    return true;
}

// Loads the item again into its place in the collection, so that an editor or a copy starts from
// what the store holds now and not from what it held when the list was filled.
bool QVXProtocolsDlg::ReloadItem(int index)
{
    const DS_LOAD_RETURN loaded = IsPulmonary() ? m_dataStore.Load(m_pfProtocols.GetItemAs(index))
                                                : m_dataStore.Load(m_exProtocols.GetItemAs(index));
    if (loaded == DS_LOAD_SUCCESS)
        return true;
    // The list is stale (another workstation deleted it): say so.
    QVXReportDataStoreFailure(m_dataStore, TEXT_CANT_LOAD);
    return false;
}

// Shared start of open and delete. False means stop: an empty list and a store error are reported,
// while a missing selection or the heading row ends quietly. Both outputs are for use only after
// true, since index is already set when the reference check fails.
bool QVXProtocolsDlg::SelectedProtocol(int& index, bool& referenced)
{
    if (ItemCount() == 0)
    {
        QVXMessageBox(TEXT_NOT_SELECTED, QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        return false;
    }
    const int row = SelectedRow();
    // Row 0 is the heading and names no protocol.
    if (row < 1 || row > ItemCount())
        return false;
    // Grid row 3 is collection item 2.
    index = row - 1;
    return AskReferenced(index, referenced);
}

void QVXProtocolsDlg::OnOpen()
{
    int index = -1;
    bool referenced = false;
    if (!SelectedProtocol(index, referenced))
        return;
    // A referenced protocol can still be opened once the operator agrees; the flag is then passed
    // on to the editor. Declining leaves before anything is reloaded.
    if (referenced &&
        QVXMessageBox(TEXT_REFERENCED, QVX_MB_OKCANCEL, QVX_MB_ICONEXCLAMATION, QVX_IDOK) != QVX_IDOK)
        return;
    if (!ReloadItem(index))
        return;
    // The editor works on the collection's own item, not on a copy. The refill below replaces that
    // item, so edits that were not stored don't linger in the list.
    if (IsPulmonary())
        RunEditorFor(*m_pfProtocols.GetItemAs(index), referenced);
    else
        RunEditorFor(*m_exProtocols.GetItemAs(index), referenced, false);
    FillProtocolList();
}

// Doesn't ask whether the protocol is referenced, because the source stays as it is and the new
// record has no visits yet; the editor therefore gets false. With no valid row it does nothing,
// even when the list is empty.
void QVXProtocolsDlg::OnCopy()
{
    const int row = SelectedRow();
    if (row < 1 || row > ItemCount())
        return;
    const int index = row - 1;
    if (!ReloadItem(index))
        return;
    if (IsPulmonary())
    {
        QVXPFProtocol copy = *m_pfProtocols.GetItemAs(index);
        // Has to happen before the editor runs, since storing with the old key and mark would
        // concern the source's record.
        ForgetStoredIdentity(copy);
        RunEditorFor(copy, false);
    }
    else
    {
        QVXExProtocol copy = *m_exProtocols.GetItemAs(index);
        ForgetStoredIdentity(copy);
        RunEditorFor(copy, false, true);
    }
    FillProtocolList();
}

void QVXProtocolsDlg::OnDelete()
{
    int index = -1;
    bool referenced = false;
    if (!SelectedProtocol(index, referenced))
        return;
    // Unlike opening, deleting offers no way past a reference; the message points to making the
    // protocol inactive instead.
    if (referenced)
    {
        QVXMessageBox(TEXT_NOT_DELETABLE, QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        return;
    }
    // Read from the collection, which still matches the grid because nothing has refilled it since
    // the row was chosen.
    const std::string name =
        IsPulmonary() ? m_pfProtocols.GetItemAs(index)->GetName() : m_exProtocols.GetItemAs(index)->GetName();
    if (QVXMessageBox(QVXFormat(TEXT_SURE_DELETE, name.c_str()), QVX_MB_YESNO, QVX_MB_ICONQUESTION,
                      QVX_IDNO) != QVX_IDYES)
        return;
    if (IsPulmonary())
        m_dataStore.DeletePFProtocol(m_pfProtocols.GetItemAs(index));
    else
        m_dataStore.DeleteExProtocol(m_exProtocols.GetItemAs(index));
    FillProtocolList();
}

void QVXProtocolsDlg::SaveColumnWidths()
{
    // With no grid there are no widths to read, and the settings keep their values.
    if (m_grid == nullptr)
        return;
    const QVXVTKSpreadModel& sheet = m_grid->Sheet();
    m_settings.ProtocolsDlg.nNameColWidth = int(sheet.GetColWidth(NAME_COLUMN));
    m_settings.ProtocolsDlg.nActiveColWidth = int(sheet.GetColWidth(ACTIVE_COLUMN));
}

// Saves the widths whatever the result, so a cancelled page keeps them too, and does so before the
// base class finishes the dialog.
void QVXProtocolsDlg::done(int result)
{
    SaveColumnWidths();
    QVXTouchPage::done(result);
}
