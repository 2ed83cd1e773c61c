#pragma once

#include "QVXTouchPage.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CStravoApp;
class QToolButton;
class QVXDataStore;
class QVXFindPanel;
class QVXPatient;
class QVXPatientFile;
class QVXPatientVisitCollection;
class QVXPFProtocol;
class QVXSite;
class QVXStravoRegistry;
class QVXTimer;
class QVXVisit;
class QVXVTKSpreadSheet;

// What the visit list needs of the program around it: the records it shares
// with every other screen and the screens it runs.
struct QVXVisitListServices
{
    QVXDataStore* dataStore = nullptr;
    QVXStravoRegistry* settings = nullptr;
    QVXPatientFile* patientFile = nullptr;
    QVXPatientVisitCollection* patientVisits = nullptr;
    const QVXPFProtocol* defaultProtocol = nullptr;
    const QVXSite* site = nullptr;

    // Runs the visit hub modally over the parent; true when it ended with OK.
    std::function<bool(QWidget* parent)> runVisitHub;
    // Runs the tools dialog modally over the parent.
    std::function<void(QWidget* parent)> runTools;
    // Temperature (degrees Celsius), barometric pressure (mmHg) and relative
    // humidity (percent) from the instruments; left as given when none
    // answers.
    std::function<void(QWidget* parent, double& temperature, double& pressure, double& humidity)>
        readAmbientConditions;
    // The gas-exchange pump (the instruments' "GXVacuum" output); without
    // them there is no pump question.
    std::function<bool()> isPumpOn;
    std::function<void()> switchPumpOff;
    // Writes every screen setting to the settings file.
    std::function<void()> storeSettings;
    // Asks the system for a normal power-off after the questions; says so
    // itself when the system does not allow it.
    std::function<void(QWidget* parent)> powerOffComputer;
};

// The program's main window: every visit of every patient, one grid row per
// visit, and the commands that open the visit hub for a new patient, a new
// visit or the selected visit, the find panel, the tools and the shutdown.
class QVXVisitListDlg : public QVXTouchPage
{
    Q_OBJECT

public:
    // Grid columns; 6 to 8 are hidden.
    enum Column
    {
        ColumnPatientID = 1,
        ColumnLastName = 2,
        ColumnFirstName = 3,
        ColumnMiddleName = 4,
        ColumnVisitDate = 5,
        ColumnPatientKey = 6,
        ColumnVisitID = 7,
        ColumnDateKey = 8,
        ColumnCount = 8
    };
    static constexpr int SortAscending = 1;
    static constexpr int SortDescending = 2;
    // The find panel moves this many pixels per timer tick.
    static constexpr int SlideStepPixels = 10;
    // Visits read first: the first page shows at once however many visits
    // the database holds; the next is read when the operator scrolls near
    // the end or a search or selection needs it.
    static constexpr int DefaultPageRows = 500;

    explicit QVXVisitListDlg(QVXVisitListServices services, QWidget* parent = nullptr);
    // On the application's records and services; the visit hub comes
    // through SetVisitHubRunner.
    explicit QVXVisitListDlg(CStravoApp& app, QWidget* parent = nullptr);
    ~QVXVisitListDlg() override;

    // Control ids of the command buttons.
    enum ControlId
    {
        IDC_NEW_PATIENT = 1012,
        IDC_NEW_VISIT = 1013,
        IDC_OPEN_VISIT = 1016,
        IDC_TOOLS = 1064,
        IDC_SHUTDOWN = 1065,
        IDC_FIND_VISIT = 1066,
    };

    void SetupGrid();
    // Reads the first page of the list in the current sort.
    void LoadVisitList();
    void FillGrid();
    // Reads the next page and adds its rows to the grid; false when every
    // visit is listed already (or the page cannot be read or shown).
    bool LoadNextPage();
    bool IsWholeListLoaded() const { return m_wholeListLoaded; }
    // Before OnInitDialog.
    void SetPageRows(int rows) { m_pageRows = rows > 0 ? rows : DefaultPageRows; }
    // Makes the active row's patient and visit the current patient file.
    void SelectRowPatient();
    void OnGridClick(int column, int row);
    void OnGridDblClick(int column, int row);
    void SortByColumn(int column);
    void SelectRowByVisitID(int32_t visitId);
    void PrepareNewVisit();

    void OnNewPatient();
    void OnNewVisit();
    void OnOpenVisit();
    void OnTools();
    void OnFindVisit();
    void OnCloseFindPanel();
    // One step of the find panel's slide.
    void OnTimer();
    void OnShutdown();
    // Keeps the column widths and the sort in the screen settings.
    void SaveGridLayout();

    void SetVisitHubRunner(std::function<bool(QWidget* parent)> runVisitHub)
    {
        m_services.runVisitHub = std::move(runVisitHub);
    }

    int GetSortColumn() const { return m_sortColumn; }
    int GetSortOrder() const { return m_sortOrder; }
    // The grid row that the commands work on; 0 when none is.
    int ActiveRow() const;
    void SetActiveRow(int row);

    QVXVTKSpreadSheet* Grid() const { return m_grid; }
    QVXFindPanel* FindPanel() const { return m_findPanel; }
    QToolButton* NewPatientButton() const { return m_buttons[ButtonNewPatient]; }
    QToolButton* NewVisitButton() const { return m_buttons[ButtonNewVisit]; }
    QToolButton* OpenVisitButton() const { return m_buttons[ButtonOpenVisit]; }
    QToolButton* FindVisitButton() const { return m_buttons[ButtonFindVisit]; }
    QToolButton* ToolsButton() const { return m_buttons[ButtonTools]; }
    QToolButton* ShutdownButton() const { return m_buttons[ButtonShutdown]; }
    bool IsPanelSlidingUp() const { return m_panelSlidingUp; }
    bool IsSliding() const;
    int PanelPosition() const { return m_panelPosition; }
    int DialogHeight() const { return m_dialogHeight; }
    int HalfHeight() const { return m_halfHeight; }

protected:
    void CreateControls() override;
    // The grid's columns and sort from the screen settings.
    void LoadSettings() override;
    // The list, the find panel below the page and the first row's patient.
    void FillFromDomain() override;
    void timerEvent(QTimerEvent* event) override;
    void done(int result) override;

private:
    enum Button
    {
        ButtonNewPatient,
        ButtonNewVisit,
        ButtonOpenVisit,
        ButtonFindVisit,
        ButtonTools,
        ButtonShutdown,
        ButtonCount
    };

    QVXPatient& Patient() const;
    QVXVisit* CurrentVisit() const;
    // Loads the selected patient for New Visit and Open Visit; false, after
    // the message, when it cannot be loaded.
    bool LoadSelectedPatient();
    // The instruments' temperature, pressure and humidity into a new visit;
    // an implausible reading is refused with a message and the visit keeps
    // its own value.
    void TakeAmbientConditions(QVXVisit& visit);
    // After the visit hub: with OK the list again, on the hub's visit;
    // otherwise the selected row's patient file again.
    void AfterVisitHub(bool accepted);
    // Appends the collection's entries from the first one not yet in the
    // grid; false when the grid cannot hold them.
    bool FillRows(int firstEntry);
    // Reads the page starting at the collection's end.
    bool ReadPage();
    // Keeps a column the operator resized, so that it neither snaps back
    // when the list is read again nor is lost at the next store.
    void OnColumnResized(int column, int newWidth);
    void ShowSortIndicator();
    void ReadOnNearTheEnd();
    void EnableButtons(bool enable);
    QString CellText(int column, int row) const;

    QVXVisitListServices m_services;
    int m_sortColumn = ColumnPatientID;
    int m_sortOrder = SortAscending;
    std::array<QToolButton*, ButtonCount> m_buttons{};
    QVXVTKSpreadSheet* m_grid = nullptr;
    QVXFindPanel* m_findPanel = nullptr;
    std::unique_ptr<QVXTimer> m_slideTimer;
    bool m_panelSlidingUp = false;
    int m_panelPosition = 0;
    int m_dialogHeight = 0;
    int m_halfHeight = 0;
    int m_gridWidth = 0;
    int m_gridHeight = 0;
    // The row whose patient and visit the patient file holds.
    int m_selectedRow = 0;
    bool m_layoutSaved = false;
    int m_pageRows = DefaultPageRows;
    bool m_wholeListLoaded = true;
    bool m_gridFullReported = false;
};
