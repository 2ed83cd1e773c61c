#include "QVXVisitListDlg.h"

#include "CStravoApp.h"
#include "QVXFindPanel.h"
#include "QVXShellLayout.h"
#include "QVXStatusDlg.h"
#include "QVXStravoRegistry.h"
#include "QVXStravoStrings.h"
#include "QVXTimer.h"
#include "QVXToolsDlg.h"

#include "QVXClock.h"
#include "QVXDataStore.h"
#include "QVXFormat.h"
#include "QVXPFProtocol.h"
#include "QVXPatientFile.h"
#include "QVXPatientVisit.h"
#include "QVXPatientVisitCollection.h"
#include "QVXShownText.h"
#include "QVXSite.h"
#include "QVXUIHooks.h"
#include "QVXVKTRDefs.h"
#include "QVXVTKSpreadSheet.h"
#include "QVXVisit.h"
#include "QVXVisitLogEntry.h"
#include "QVXWaitCursor.h"

#include <QApplication>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QPixmap>
#include <QScrollBar>
#include <QStyle>
#include <QTimerEvent>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace
{
constexpr unsigned int SlideTimerId = 1;
// Scroll steps before the end of the rows read at which the next page is read.
constexpr int ScrollAheadSteps = 20;
constexpr int SlideIntervalMs = 1;
// The visit log's entry type for a protocol stage.
constexpr int VisitLogStageEntry = 1;

QVXOleDateTime LocalNow()
{
    const std::tm now = QVXGetWallClock().LocalNow();
    return QVXOleDateTime(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min,
                          now.tm_sec);
}

// The search key of the date column: year, month and day as eight digits.
std::string DateKey(const QVXOleDateTime& time)
{
    if (time.GetStatus() != QVXOleDateTime::Status::Valid)
        return std::string();
    return QVXFormat("%4d%02d%02d", time.GetYear(), time.GetMonth(), time.GetDay());
}

// Readings outside these limits come from a sensor that is missing or
// broken, not from a room anyone tests in.
namespace AmbientLimits
{
constexpr double MinTemperatureCelsius = 5.0;
constexpr double MaxTemperatureCelsius = 45.0;
constexpr double MinPressureMmHg = 350.0;
constexpr double MaxPressureMmHg = 1100.0;
// Exactly 0 % is a dead sensor; anything above it can be a dry room.
constexpr double MinHumidityPercent = 0.5;
constexpr double MaxHumidityPercent = 100.0;
} // namespace AmbientLimits

bool PlausibleReading(double value, double minimum, double maximum)
{
    return std::isfinite(value) && value >= minimum && value <= maximum;
}

// Which list criterion each sortable column loads by.
int32_t SortCriterion(int column)
{
    switch (column)
    {
    case QVXVisitListDlg::ColumnPatientID:
        return QVXPatientVisitCollection::SortByPatientIDNum;
    case QVXVisitListDlg::ColumnVisitDate:
        return QVXPatientVisitCollection::SortByVisitDateTime;
    default:
        return QVXPatientVisitCollection::SortByPatientLastName;
    }
}

// Shows the grid's heading row (row 0) as the view's fixed header, so the
// headings stay in sight, and clickable, while the visits scroll.
class HeadingRowModel : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::FontRole))
            return sourceModel()->data(sourceModel()->index(0, section), role);
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
};

QVXVisitListServices ApplicationServices(CStravoApp& app)
{
    QVXVisitListServices services;
    services.dataStore = &app.GetDataStore();
    services.settings = &app.GetSettings();
    services.patientFile = &app.GetPatientFile();
    services.patientVisits = &app.GetPatientVisitList();
    services.defaultProtocol = &app.GetDefaultProtocol();
    services.site = &app.GetSite();
    services.runTools = [&app](QWidget* parent)
    {
        QVXToolsDlg tools(app, parent);
        tools.exec();
    };
    services.readAmbientConditions =
        [&app](QWidget* parent, double& temperature, double& pressure, double& humidity)
    { app.ReadAmbientConditions(parent, temperature, pressure, humidity); };
    services.isPumpOn = [&app] { return app.GetHardware().GetSwitchState(IOSW_GXVacuum); };
    services.switchPumpOff = [&app] { app.GetHardware().SetSwitch(IOSW_GXVacuum, false); };
    services.storeSettings = [&app] { app.StoreSettings(); };
    services.powerOffComputer = [&app](QWidget* parent) { app.PowerOffComputer(parent); };
    return services;
}

// The command buttons in their row below the grid, and the grid.
const QVXControlEntry CONTROLS[] = {
    {QVXVisitListDlg::IDC_NEW_PATIENT,
     QVXControlKind::PictureButton,
     IDS_LIST_NEW_PATIENT,
     nullptr,
     {4, 160, 38, 29}},
    {QVXVisitListDlg::IDC_NEW_VISIT,
     QVXControlKind::PictureButton,
     IDS_LIST_NEW_VISIT,
     nullptr,
     {46, 160, 38, 29}},
    {QVXVisitListDlg::IDC_OPEN_VISIT,
     QVXControlKind::PictureButton,
     IDS_LIST_OPEN_VISIT,
     nullptr,
     {88, 160, 38, 29}},
    {QVXVisitListDlg::IDC_FIND_VISIT,
     QVXControlKind::PictureButton,
     IDS_LIST_FIND_VISIT,
     nullptr,
     {130, 160, 38, 29}},
    {QVXVisitListDlg::IDC_TOOLS, QVXControlKind::PictureButton, IDS_LIST_TOOLS, nullptr, {172, 160, 38, 29}},
    {QVXVisitListDlg::IDC_SHUTDOWN,
     QVXControlKind::PictureButton,
     IDS_LIST_SHUTDOWN,
     nullptr,
     {214, 160, 38, 29}},
};
constexpr QRect GRID_UNITS(4, 4, 248, 152);

// The buttons' pictures, in the order of the table.
const QStyle::StandardPixmap BUTTON_PICTURES[] = {
    QStyle::SP_FileDialogNewFolder,    QStyle::SP_FileIcon,    QStyle::SP_DialogOpenButton,
    QStyle::SP_FileDialogContentsView, QStyle::SP_DriveHDIcon, QStyle::SP_BrowserStop,
};

// The pictures' size on a page at its design size.
constexpr int ButtonIconSize = 40;

// The picture of each command button, drawn from the style's own icons;
// a style that has only a small picture of one is scaled up, so that every
// button shows its picture at the same size.
QIcon ButtonIcon(QStyle::StandardPixmap pixmap, int size)
{
    const QIcon icon = QApplication::style()->standardIcon(pixmap);
    const QPixmap picture = icon.pixmap(size, size);
    if (picture.isNull() || picture.width() >= size)
        return icon;
    return QIcon(picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
} // namespace

QVXVisitListDlg::QVXVisitListDlg(QVXVisitListServices services, QWidget* parent)
    : QVXTouchPage(parent), m_services(std::move(services))
{
    setWindowTitle("Stravo");
}

QVXVisitListDlg::QVXVisitListDlg(CStravoApp& app, QWidget* parent)
    : QVXVisitListDlg(ApplicationServices(app), parent)
{
}

QVXVisitListDlg::~QVXVisitListDlg()
{
    if (m_grid != nullptr && !m_layoutSaved)
        SaveGridLayout();
}

void QVXVisitListDlg::CreateControls()
{
    BuildControls(CONTROLS);
    const std::pair<int, void (QVXVisitListDlg::*)()> commands[ButtonCount] = {
        {IDC_NEW_PATIENT, &QVXVisitListDlg::OnNewPatient},
        {IDC_NEW_VISIT, &QVXVisitListDlg::OnNewVisit},
        {IDC_OPEN_VISIT, &QVXVisitListDlg::OnOpenVisit},
        {IDC_FIND_VISIT, &QVXVisitListDlg::OnFindVisit},
        {IDC_TOOLS, &QVXVisitListDlg::OnTools},
        {IDC_SHUTDOWN, &QVXVisitListDlg::OnShutdown},
    };
    const int iconSize = int(std::lround(ButtonIconSize * Scale()));
    for (int index = 0; index < ButtonCount; ++index)
    {
        const auto& [id, command] = commands[index];
        auto* button = ControlAs<QToolButton>(id);
        button->setIcon(ButtonIcon(BUTTON_PICTURES[index], iconSize));
        button->setIconSize(QSize(iconSize, iconSize));
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, command);
        m_buttons[size_t(index)] = button;
    }

    m_slideTimer = std::make_unique<QVXTimer>(this, SlideTimerId);

    m_grid = new QVXVTKSpreadSheet(this);
    m_grid->setGeometry(Builder().Pixels(GRID_UNITS));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The visit date and time take what the other columns leave; the stored
    // width stays the column's own.
    m_grid->horizontalHeader()->setStretchLastSection(true);
    auto* headings = new HeadingRowModel(m_grid);
    headings->setSourceModel(&m_grid->Sheet());
    m_grid->setModel(headings);
    m_grid->horizontalHeader()->show();
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { OnGridClick(column, 0); });
    connect(m_grid, &QVXVTKSpreadSheet::Click, this, &QVXVisitListDlg::OnGridClick);
    connect(m_grid, &QVXVTKSpreadSheet::DblClick, this, &QVXVisitListDlg::OnGridDblClick);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int newWidth) { OnColumnResized(column, newWidth); });
    // Near the end of what is read, or while the rows read do not fill the
    // grid, the next page follows; queued, so that the view has finished its
    // own layout before the rows change under it.
    QScrollBar* scrollBar = m_grid->verticalScrollBar();
    connect(scrollBar, &QScrollBar::valueChanged, this, &QVXVisitListDlg::ReadOnNearTheEnd,
            Qt::QueuedConnection);
    connect(scrollBar, &QScrollBar::rangeChanged, this, &QVXVisitListDlg::ReadOnNearTheEnd,
            Qt::QueuedConnection);
}

void QVXVisitListDlg::LoadSettings()
{
    SetupGrid();
}

void QVXVisitListDlg::FillFromDomain()
{
    LoadVisitList();
    FillGrid();
    ShowSortIndicator();

    m_dialogHeight = height();
    m_halfHeight = m_dialogHeight / 2;
    m_findPanel = new QVXFindPanel(*this);
    m_findPanel->Create();
    m_findPanel->move(0, m_dialogHeight);
    m_findPanel->show();
    m_findPanel->UpdateSearchColumn();
    m_panelPosition = m_dialogHeight;

    SetActiveRow(1);
    SelectRowPatient();

    m_gridWidth = m_grid->width();
    m_gridHeight = m_grid->height();
}

void QVXVisitListDlg::SetupGrid()
{
    QVXVTKSpreadModel& sheet = m_grid->Sheet();
    sheet.SetDisplayRowHeaders(false);
    sheet.SetEditable(false);
    sheet.SetMaxCols(ColumnCount);
    sheet.SetMaxRows(0);
    sheet.SetUnitType(QVXVTKSpreadModel::UNIT_TWIPS);
    if (m_services.settings != nullptr)
    {
        const QVXStravoRegistry::VisitListDlgSettings& layout = m_services.settings->VisitListDlg;
        sheet.SetColWidth(ColumnPatientID, layout.nIDWidth);
        sheet.SetColWidth(ColumnLastName, layout.nLastNameWidth);
        sheet.SetColWidth(ColumnFirstName, layout.nFirstNameWidth);
        sheet.SetColWidth(ColumnMiddleName, layout.nMiddleNameWidth);
        sheet.SetColWidth(ColumnVisitDate, layout.nVisitDateWidth);
        m_sortColumn = layout.nSortCol;
        m_sortOrder = layout.nSortOrder;
    }
    for (int column : {ColumnPatientKey, ColumnVisitID, ColumnDateKey})
    {
        sheet.SetCol(column);
        sheet.SetColHidden(true);
    }
    const int headings[] = {IDS_LIST_PATIENT_ID, IDS_LIST_LAST_NAME, IDS_LIST_FIRST_NAME,
                            IDS_LIST_MIDDLE_NAME, IDS_LIST_VISIT_DATE};
    sheet.SetRow(0);
    sheet.SetRowHidden(true);
    for (int column = ColumnPatientID; column <= ColumnVisitDate; ++column)
    {
        sheet.SetCol(column);
        sheet.SetText(QVXStravoLoadString(headings[column - 1]));
        sheet.SetFontBold(true);
    }
}

void QVXVisitListDlg::LoadVisitList()
{
    QVXPatientVisitCollection* list = m_services.patientVisits;
    m_wholeListLoaded = true;
    if (list == nullptr || m_services.dataStore == nullptr)
        return;
    QVXWaitCursor waiting;
    QVXStatusDlg status(this);
    status.SetText(IDS_LIST_LOADING, QVXStatusDlg::AlignCenter);
    list->Clear();
    list->GetSort().SetCriteria(SortCriterion(m_sortColumn));
    list->GetSort().SetDescending(m_sortOrder == SortDescending);
    m_wholeListLoaded = false;
    if (!ReadPage())
        status.hide();
}

bool QVXVisitListDlg::ReadPage()
{
    QVXPatientVisitCollection* list = m_services.patientVisits;
    const int countBefore = list->GetCount();
    // An empty page also answers failure; only a database error changes the
    // error text or leaves entries read before it.
    const std::string errorBefore = m_services.dataStore->GetLastError();
    // Each page is as long as what is listed already, so that reading on to
    // the end (a search for the last name) reads the list a few times over
    // at most, not once per page.
    const int pageRows = std::max(m_pageRows, countBefore);
    const DS_LOAD_RETURN result = m_services.dataStore->Load(list, countBefore, pageRows);
    const int read = list->GetCount() - countBefore;
    if (result == DS_LOAD_SUCCESS)
    {
        m_wholeListLoaded = read < pageRows;
        return true;
    }
    m_wholeListLoaded = true;
    const std::string& error = m_services.dataStore->GetLastError();
    if (read == 0 && error == errorBefore)
        return true;
    // The rows read before the bad one stay listed.
    QVXMessageBox(QVXStravoLoadString(IDS_LIST_CANT_LOAD_LIST) + "\n\n" + error, QVX_MB_OK,
                  QVX_MB_ICONEXCLAMATION);
    return false;
}

void QVXVisitListDlg::FillGrid()
{
    QVXWaitCursor waiting;
    m_grid->Sheet().SetMaxRows(0);
    FillRows(0);
}

bool QVXVisitListDlg::FillRows(int firstEntry)
{
    const QVXPatientVisitCollection* list = m_services.patientVisits;
    const int count = list == nullptr ? 0 : list->GetCount();
    QVXVTKSpreadModel& sheet = m_grid->Sheet();
    sheet.SetReDraw(false);
    sheet.SetMaxRows(count);
    if (sheet.GetMaxRows() != count)
    {
        // The grid holds so many cells and no more; the rows shown stay.
        m_wholeListLoaded = true;
        sheet.SetReDraw(true);
        if (!m_gridFullReported)
        {
            m_gridFullReported = true;
            QVXMessageBox(
                QVXStravoFormatString(IDS_LIST_FIRST_VISITS_ONLY, {std::to_string(sheet.GetMaxRows())}),
                QVX_MB_OK, QVX_MB_ICONINFORMATION);
        }
        return false;
    }
    for (int index = firstEntry; index < count; ++index)
    {
        const QVXPatientVisit* entry = list->GetItemAs(index);
        if (entry == nullptr)
            continue;
        // What another tool wrote shows on one short line.
        const std::string texts[ColumnCount] = {
            QVXShownText(entry->GetPatientIDNum()),
            QVXShownText(entry->GetPatientLastName()),
            QVXShownText(entry->GetPatientFirstName()),
            QVXShownText(entry->GetPatientMidName()),
            QVXVisitTimeText(entry->GetVisitDateTime()),
            entry->GetPatientGUID().GetKey(),
            std::to_string(entry->GetPatVisitID().GetLongKey()),
            DateKey(entry->GetVisitDateTime()),
        };
        sheet.SetRow(index + 1);
        for (int column = ColumnPatientID; column <= ColumnCount; ++column)
        {
            sheet.SetCol(column);
            sheet.SetText(texts[column - 1]);
        }
    }
    sheet.SetReDraw(true);
    // Rows that do not fill the grid give no scroll bar to move: look again
    // once the grid has taken them in.
    if (!m_wholeListLoaded)
        QMetaObject::invokeMethod(this, &QVXVisitListDlg::ReadOnNearTheEnd, Qt::QueuedConnection);
    return true;
}

bool QVXVisitListDlg::LoadNextPage()
{
    QVXPatientVisitCollection* list = m_services.patientVisits;
    if (m_wholeListLoaded || list == nullptr || m_services.dataStore == nullptr)
        return false;
    QVXWaitCursor waiting;
    const int countBefore = list->GetCount();
    // Keep the operator's row and place in the list while rows are added.
    const QModelIndex current = m_grid->currentIndex();
    const int scrolled = m_grid->verticalScrollBar()->value();
    if (!ReadPage() || list->GetCount() == countBefore)
        return false;
    const bool shown = FillRows(countBefore);
    if (current.isValid())
        m_grid->setCurrentIndex(m_grid->model()->index(current.row(), current.column()));
    m_grid->verticalScrollBar()->setValue(scrolled);
    return shown;
}

void QVXVisitListDlg::ReadOnNearTheEnd()
{
    QScrollBar* bar = m_grid->verticalScrollBar();
    if (!m_wholeListLoaded && m_grid->isVisible() && bar->value() >= bar->maximum() - ScrollAheadSteps)
        LoadNextPage();
}

void QVXVisitListDlg::OnColumnResized(int column, int newWidth)
{
    if (m_grid == nullptr || column < ColumnPatientID || column > ColumnVisitDate)
        return;
    // The visit date takes the room the others leave: what it shows is not
    // its own width.
    if (column == ColumnVisitDate && m_grid->horizontalHeader()->stretchLastSection())
        return;
    QVXVTKSpreadModel& sheet = m_grid->Sheet();
    if (sheet.ColumnWidthTwips(column) / QVXVTKSpreadModel::TWIPS_PER_PIXEL == newWidth)
        return;
    const int unit = sheet.GetUnitType();
    sheet.SetUnitType(QVXVTKSpreadModel::UNIT_PIXELS);
    sheet.SetColWidth(column, newWidth);
    sheet.SetUnitType(unit);
}

void QVXVisitListDlg::ShowSortIndicator()
{
    QHeaderView* header = m_grid->horizontalHeader();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(m_sortColumn,
                             m_sortOrder == SortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

QVXPatient& QVXVisitListDlg::Patient() const
{
    return m_services.patientFile->GetPatient();
}

QVXVisit* QVXVisitListDlg::CurrentVisit() const
{
    if (m_services.patientFile == nullptr)
        return nullptr;
    QVXVisitsCollection& visits = m_services.patientFile->GetVisits();
    const int index = visits.GetCurrentIndex();
    if (index < 0 || index >= visits.GetCount())
        return nullptr;
    return visits.GetItemAs(index);
}

void QVXVisitListDlg::SelectRowPatient()
{
    if (m_services.patientFile == nullptr || m_services.dataStore == nullptr)
        return;
    QVXPatient& patient = Patient();
    patient.Clear();
    if (QVXVisit* visit = CurrentVisit())
        visit->Clear();
    const int row = ActiveRow();
    m_selectedRow = row;
    if (row < 1)
        return;

    QVXWaitCursor waiting;
    patient.GetKey().SetKey(CellText(ColumnPatientKey, row).toStdString());
    const int32_t wantedVisitId = CellText(ColumnVisitID, row).toInt();
    QVXVisitsCollection& visits = m_services.patientFile->GetVisits();
    visits.Clear();
    visits.SetOwnerKey(patient.GetKey());
    visits.SetPatient(&patient);
    m_services.dataStore->Load(&visits);
    // No visit is current until the row's own is found.
    visits.SetCurrentIndex(-1);
    bool visitFound = false;
    bool visitFailed = false;
    for (int index = 0; index < visits.GetCount(); ++index)
    {
        QVXVisit* visit = visits.GetItemAs(index);
        if (visit == nullptr)
            continue;
        if (m_services.dataStore->LoadFullVisit(visit, 1, 0) != DS_LOAD_SUCCESS)
            visitFailed = true;
        if (visit->GetKey().GetLongKey() == wantedVisitId)
        {
            visits.SetCurrentIndex(index);
            visitFound = true;
        }
    }
    // One message for the selection, however many of its visits failed; a
    // row whose visit is not among those read has failed too.
    if (visitFailed || !visitFound)
        QVXMessageBox(QVXStravoLoadString(IDS_LIST_CANT_LOAD_VISIT), QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
}

void QVXVisitListDlg::OnGridClick(int column, int row)
{
    if (row >= 1)
    {
        SelectRowPatient();
        return;
    }
    const QVXVisit* visit = CurrentVisit();
    const int32_t visitId = visit == nullptr ? 0 : visit->GetKey().GetLongKey();
    SortByColumn(column);
    // The header moves its indicator on any click; only a sort moves it.
    ShowSortIndicator();
    m_findPanel->UpdateSearchColumn();
    if (m_panelSlidingUp)
        m_findPanel->FocusSearchText();
    SelectRowByVisitID(visitId);
    SelectRowPatient();
}

void QVXVisitListDlg::OnGridDblClick(int, int row)
{
    if (row < 1)
        return;
    SelectRowPatient();
    OnOpenVisit();
    if (m_panelSlidingUp)
        m_findPanel->FocusSearchText();
}

void QVXVisitListDlg::SortByColumn(int column)
{
    if (column != ColumnPatientID && column != ColumnLastName && column != ColumnVisitDate)
        return;
    if (column == m_sortColumn)
    {
        m_sortOrder = m_sortOrder == SortAscending ? SortDescending : SortAscending;
    }
    else
    {
        m_sortColumn = column;
        m_sortOrder = SortAscending;
    }
    m_grid->Sheet().SetMaxRows(0);
    LoadVisitList();
    FillGrid();
}

void QVXVisitListDlg::SelectRowByVisitID(int32_t visitId)
{
    if (m_services.patientVisits == nullptr)
        return;
    const QVXPatientVisitCollection& list = *m_services.patientVisits;
    // The search answers the first row when the visit is not among the rows
    // read; it may lie beyond the pages read so far.
    const auto listed = [&list, visitId]
    {
        const QVXPatientVisit* entry = list.GetItemAs(list.FindIndexByID(visitId));
        return entry != nullptr && entry->GetPatVisitID().GetLongKey() == visitId;
    };
    while (visitId != 0 && !listed() && LoadNextPage())
    {
    }
    SetActiveRow(list.FindIndexByID(visitId) + 1);
}

int QVXVisitListDlg::ActiveRow() const
{
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() ? current.row() : 0;
}

void QVXVisitListDlg::SetActiveRow(int row)
{
    QVXVTKSpreadModel& sheet = m_grid->Sheet();
    if (row < 1 || row > sheet.GetMaxRows())
    {
        m_grid->clearSelection();
        m_grid->setCurrentIndex(QModelIndex());
        return;
    }
    const QModelIndex cell = m_grid->model()->index(row, ColumnPatientID);
    m_grid->setCurrentIndex(cell);
    m_grid->scrollTo(cell);
}

QString QVXVisitListDlg::CellText(int column, int row) const
{
    const QVXVTKSpreadModel::Cell* cell = m_grid->Sheet().CellAt(column, row);
    return cell == nullptr ? QString() : QString::fromStdString(cell->text);
}

void QVXVisitListDlg::PrepareNewVisit()
{
    if (m_services.patientFile == nullptr)
        return;
    QVXPatient& patient = Patient();
    QVXVisit visit;
    visit.Clear();
    visit.SetModified(true);
    visit.SetPatient(&patient);

    const QVXOleDateTime now = LocalNow();
    patient.SetLastTest(now);
    patient.SetModified(true);
    visit.SetVisitDateTime(now);

    if (m_services.defaultProtocol != nullptr)
        visit.SetProtocol(*m_services.defaultProtocol);
    if (m_services.site != nullptr)
        visit.SetSite(*m_services.site);

    // A protocol without stages (none could be loaded) starts no stage.
    const QVXPFProtocolStagesCollection& stages = visit.GetProtocol().GetStages();
    if (stages.GetCount() > 0)
    {
        const QVXPFProtocolStage* firstStage = stages.GetItemAs(0);
        QVXVisitLogEntry entry;
        entry.SetType(VisitLogStageEntry);
        entry.SetTime(now);
        entry.SetText(firstStage->GetLabel());
        visit.GetVisitLog().Append(entry);
        visit.SetLastPFProtocolStageIndex(firstStage->GetIndex());
    }

    TakeAmbientConditions(visit);

    QVXVisitsCollection& visits = m_services.patientFile->GetVisits();
    visits.SetCurrentIndex(0);
    visits.Insert(visit);
}

void QVXVisitListDlg::TakeAmbientConditions(QVXVisit& visit)
{
    // The cleared visit's conditions stay when no instrument answers.
    double temperature = visit.GetTemperature();
    double pressure = visit.GetBarPress();
    double humidity = visit.GetHumidity();
    if (!m_services.readAmbientConditions)
        return;
    m_services.readAmbientConditions(this, temperature, pressure, humidity);
    // A sensor that is missing or broken reads 0; such a value would
    // corrupt every volume corrected with it, so the visit keeps its own.
    std::string refused;
    if (PlausibleReading(temperature, AmbientLimits::MinTemperatureCelsius,
                         AmbientLimits::MaxTemperatureCelsius))
        visit.SetTemperature(static_cast<float>(temperature));
    else
        refused += QVXStravoFormatString(IDS_LIST_READING_TEMPERATURE, {QVXFormat("%.1f", temperature)});
    if (PlausibleReading(pressure, AmbientLimits::MinPressureMmHg, AmbientLimits::MaxPressureMmHg))
        visit.SetBarPress(static_cast<float>(pressure));
    else
        refused += QVXStravoFormatString(IDS_LIST_READING_PRESSURE, {QVXFormat("%.0f", pressure)});
    if (PlausibleReading(humidity, AmbientLimits::MinHumidityPercent, AmbientLimits::MaxHumidityPercent))
        visit.SetHumidity(static_cast<float>(humidity));
    else
        refused += QVXStravoFormatString(IDS_LIST_READING_HUMIDITY, {QVXFormat("%.0f", humidity)});
    if (!refused.empty())
        QVXMessageBox(QVXStravoFormatString(IDS_LIST_IMPLAUSIBLE_READING, {refused}), QVX_MB_OK,
                      QVX_MB_ICONEXCLAMATION);
}

void QVXVisitListDlg::AfterVisitHub(bool accepted)
{
    // Otherwise the file would still hold the unstored new visit, and Open
    // Visit would open that instead of the row that is shown selected.
    if (!accepted)
    {
        SelectRowPatient();
        return;
    }
    const QVXVisit* visit = CurrentVisit();
    const int32_t visitId = visit == nullptr ? 0 : visit->GetKey().GetLongKey();
    LoadVisitList();
    FillGrid();
    SelectRowByVisitID(visitId);
    SelectRowPatient();
}

void QVXVisitListDlg::OnNewPatient()
{
    if (m_services.patientFile == nullptr)
        return;
    QVXPatient& patient = Patient();
    patient.Clear();
    patient.SetModified(true);
    PrepareNewVisit();
    AfterVisitHub(m_services.runVisitHub && m_services.runVisitHub(nullptr));
}

bool QVXVisitListDlg::LoadSelectedPatient()
{
    // The active row can move without a click (arrow keys); the commands
    // work on the row that is shown selected.
    if (ActiveRow() != m_selectedRow)
        SelectRowPatient();
    if (m_services.dataStore->Load(&Patient(), 0) != DS_LOAD_SUCCESS)
    {
        QVXMessageBox(QVXStravoLoadString(IDS_LIST_CANT_LOAD_PATIENT), QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

void QVXVisitListDlg::OnNewVisit()
{
    if (m_services.patientVisits == nullptr || m_services.patientVisits->GetCount() == 0 ||
        m_services.patientFile == nullptr || !LoadSelectedPatient())
        return;
    PrepareNewVisit();
    AfterVisitHub(m_services.runVisitHub && m_services.runVisitHub(nullptr));
}

void QVXVisitListDlg::OnOpenVisit()
{
    if (m_services.patientVisits == nullptr || m_services.patientVisits->GetCount() == 0 ||
        m_services.patientFile == nullptr || !LoadSelectedPatient())
        return;
    QVXVisit* visit = CurrentVisit();
    // The row's visit could not be read: there is nothing to open.
    if (visit == nullptr || !visit->Exists())
    {
        QVXMessageBox(QVXStravoLoadString(IDS_LIST_CANT_LOAD_VISIT), QVX_MB_OK, QVX_MB_ICONEXCLAMATION);
        return;
    }
    visit->SetPatient(&Patient());
    AfterVisitHub(m_services.runVisitHub && m_services.runVisitHub(this));
}

void QVXVisitListDlg::OnTools()
{
    if (m_services.runTools)
        m_services.runTools(this);
    LoadVisitList();
    FillGrid();
}

void QVXVisitListDlg::EnableButtons(bool enable)
{
    for (QToolButton* button : m_buttons)
        button->setEnabled(enable);
}

bool QVXVisitListDlg::IsSliding() const
{
    return m_slideTimer != nullptr && m_slideTimer->GetHandle() != 0;
}

void QVXVisitListDlg::OnFindVisit()
{
    m_findPanel->FocusSearchText();
    m_panelSlidingUp = true;
    m_slideTimer->Start(SlideIntervalMs);
    EnableButtons(false);
}

void QVXVisitListDlg::OnCloseFindPanel()
{
    m_panelSlidingUp = false;
    m_slideTimer->Start(SlideIntervalMs);
}

void QVXVisitListDlg::timerEvent(QTimerEvent* event)
{
    if (m_slideTimer != nullptr && event->timerId() == m_slideTimer->GetHandle())
    {
        OnTimer();
        return;
    }
    QVXTouchPage::timerEvent(event);
}

void QVXVisitListDlg::OnTimer()
{
    if (m_panelSlidingUp)
    {
        m_panelPosition = std::max(m_panelPosition - SlideStepPixels, m_halfHeight);
        m_findPanel->move(0, m_panelPosition);
        if (m_panelPosition == m_halfHeight)
        {
            m_slideTimer->Stop(false);
            m_grid->resize(m_gridWidth, m_halfHeight - SlideStepPixels);
        }
        return;
    }
    m_panelPosition = std::min(m_panelPosition + SlideStepPixels, m_dialogHeight);
    m_findPanel->move(0, m_panelPosition);
    if (m_panelPosition == m_dialogHeight)
    {
        EnableButtons(true);
        m_slideTimer->Stop(false);
        m_grid->resize(m_gridWidth, m_gridHeight);
    }
}

void QVXVisitListDlg::OnShutdown()
{
    if (m_services.isPumpOn && m_services.isPumpOn() &&
        QVXMessageBox(QVXStravoLoadString(IDS_TOOLS_PUMP_OFF), QVX_MB_YESNO, QVX_MB_ICONQUESTION, QVX_IDNO) ==
            QVX_IDYES &&
        m_services.switchPumpOff)
        m_services.switchPumpOff();
    if (QVXMessageBox(QVXStravoLoadString(IDS_LIST_SHUTDOWN_QUESTION), QVX_MB_YESNO, QVX_MB_ICONQUESTION,
                      QVX_IDNO) != QVX_IDYES)
        return;
    // The program may not get to close its window before the power goes.
    SaveGridLayout();
    if (m_services.storeSettings)
        m_services.storeSettings();
    if (m_services.powerOffComputer)
        m_services.powerOffComputer(this);
}

void QVXVisitListDlg::SaveGridLayout()
{
    m_layoutSaved = true;
    if (m_services.settings == nullptr || m_grid == nullptr)
        return;
    const QVXVTKSpreadModel& sheet = m_grid->Sheet();
    QVXStravoRegistry::VisitListDlgSettings& layout = m_services.settings->VisitListDlg;
    layout.nIDWidth = static_cast<int>(sheet.GetColWidth(ColumnPatientID));
    layout.nLastNameWidth = static_cast<int>(sheet.GetColWidth(ColumnLastName));
    layout.nFirstNameWidth = static_cast<int>(sheet.GetColWidth(ColumnFirstName));
    layout.nMiddleNameWidth = static_cast<int>(sheet.GetColWidth(ColumnMiddleName));
    layout.nVisitDateWidth = static_cast<int>(sheet.GetColWidth(ColumnVisitDate));
    layout.nSortCol = m_sortColumn;
    layout.nSortOrder = m_sortOrder;
}

void QVXVisitListDlg::done(int result)
{
    if (m_slideTimer != nullptr)
        m_slideTimer->Stop(false);
    SaveGridLayout();
    QVXTouchPage::done(result);
}
