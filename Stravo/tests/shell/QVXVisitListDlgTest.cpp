/*
 * Drives the visit list dialog against a real data store, calling its handlers or clicking its
 * buttons, then reads the outcome from the grid, the patient file and the settings. A fixture
 * stores patients and visits, hands the dialog pointers to its own members, and replaces the visit
 * hub, the instrument readings and the power switch with callbacks that a test can steer or count.
 * The usual order is to store data, change any setting the dialog reads at start, open the list,
 * then act. The hub callback runs inside the button click, so a test checks there what the dialog
 * prepared and afterwards what it selected.
 */
#include "QVXFindPanel.h"
#include "QVXStravoRegistry.h"
#include "QVXStravoScreens.h"
#include "QVXVisitListDlg.h"

#include "QVXCapturedMessages.h"
#include "QVXCapturedReports.h"
#include "QVXDataStore.h"
#include "QVXDbConnection.h"
#include "QVXFixedLocale.h"
#include "QVXPFProtocol.h"
#include "QVXPatientFile.h"
#include "QVXPatientVisitCollection.h"
#include "QVXSite.h"
#include "QVXTestFolder.h"
#include "QVXVTKSpreadSheet.h"
#include "QVXVisit.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QValidator>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Each test gets a new instance, so stored patients, counters and captured messages do not carry
// over. Dialogs hold pointers into this object and are locals of the test bodies, which means they
// are gone before these members are.
class QVXVisitListDlgTest : public testing::Test
{
protected:
    // A database that fails to open is a fatal failure here, and GoogleTest then skips the test
    // body. The settings are loaded before the body runs, so a test may still change them before
    // it opens a list.
    void SetUp() override
    {
        QVXEnsureApplication();
        QVXSetLocale(std::make_shared<QVXFixedLocale>());
        ASSERT_EQ(m_dataStore.OpenPatientDatabase(), DS_OPEN_SUCCESS) << m_dataStore.GetLastError();
        m_settings.Load();
        QVXPFProtocolStage stage;
        // The one stage of the default protocol. Its label is what the New Patient test expects as
        // the first entry of a new visit's log.
        stage.SetLabel("Baseline");
        stage.SetIndex(0);
        m_protocol.GetStages().Append(stage);
        m_site.SetSiteName("North Clinic");
    }

    // Drops the fixed locale again. GoogleTest runs this even when SetUp failed, so the locale
    // does not leak into the next test.
    void TearDown() override { QVXSetLocale(nullptr); }

    // Stores a patient with visits at the given times; the visits' ids come
    // back in the same order.
    std::vector<int32_t> AddPatient(const std::string& idNumber, const std::string& lastName,
                                    const std::string& firstName,
                                    const std::vector<QVXOleDateTime>& visitTimes)
    {
        // The patient is stored before its visits because each visit refers to it and its key is
        // read back for m_patientKeys. That map is indexed by ID number, so a second patient with
        // the same number would replace the first one's entry.
        QVXPatient patient;
        patient.SetIDNumber(idNumber);
        patient.SetLastName(lastName);
        patient.SetFirstName(firstName);
        patient.SetMiddleName("Q");
        EXPECT_EQ(m_dataStore.Store(&patient), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
        m_patientKeys[idNumber] = patient.GetKey().GetKey();
        std::vector<int32_t> ids;
        for (const QVXOleDateTime& time : visitTimes)
        {
            // A new object for each time, so that each Store call adds a visit of its own instead
            // of meeting the key of the one before.
            QVXVisit visit;
            visit.SetPatient(&patient);
            visit.SetVisitDateTime(time);
            EXPECT_EQ(m_dataStore.Store(&visit), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
            ids.push_back(visit.GetKey().GetLongKey());
        }
        return ids;
    }

    // Four patients, five visits, names in mixed letter case.
    void AddClinic()
    {
        // m_smithVisits[0] is the January visit and m_smithVisits[1] the February one. The default
        // list puts the newest first, so they appear in the opposite order: [1] in row 2 and [0]
        // in row 3.
        m_smithVisits =
            AddPatient("100", "SMITH", "Anna",
                       {QVXOleDateTime(2003, 1, 2, 9, 0, 0), QVXOleDateTime(2003, 2, 10, 9, 0, 0)});
        AddPatient("200", "adams", "Bob", {QVXOleDateTime(2002, 12, 24, 10, 30, 0)});
        AddPatient("300", "Smythe", "Carl", {QVXOleDateTime(2003, 1, 5, 8, 15, 0)});
        // Stored last although "050" is the lowest ID number, so a list in mere storing order
        // would not pass for a sorted one.
        AddPatient("050", "Jones", "Dana", {QVXOleDateTime(2003, 3, 1, 11, 0, 0)});
    }

    // The callbacks capture this fixture and read its members when they are called, not when the
    // list opens. A test can therefore change m_visitHub or m_ambient on an open list. The pump
    // callbacks stay unset here; the pump test adds them to its own copy.
    QVXVisitListServices Services()
    {
        QVXVisitListServices services;
        services.dataStore = &m_dataStore;
        services.settings = &m_settings;
        services.patientFile = &m_patientFile;
        services.patientVisits = &m_patientVisits;
        services.defaultProtocol = &m_protocol;
        services.site = &m_site;
        services.runVisitHub = [this](QWidget*)
        {
            // Counted before the test's hub runs, so m_hubRuns also counts runs for which no
            // m_visitHub is set. Those return false, which stands for a cancelled hub.
            ++m_hubRuns;
            return m_visitHub ? m_visitHub() : false;
        };
        services.readAmbientConditions =
            [this](QWidget*, double& temperature, double& pressure, double& humidity)
        {
            temperature = m_ambient.temperature;
            pressure = m_ambient.pressure;
            humidity = m_ambient.humidity;
        };
        services.storeSettings = [this] { ++m_settingsStores; };
        services.powerOffComputer = [this](QWidget*) { ++m_powerOffs; };
        return services;
    }

    // The page size has to be set before OnInitDialog, which reads the first page. The dialog is
    // not shown, so tests that depend on layout or painting call show() themselves.
    std::unique_ptr<QVXVisitListDlg> OpenList(int pageRows = QVXVisitListDlg::DefaultPageRows)
    {
        auto list = std::make_unique<QVXVisitListDlg>(Services());
        list->SetPageRows(pageRows);
        list->OnInitDialog();
        return list;
    }

    // Takes the column first and then the row, with the headings in row 0. A cell that does not
    // exist gives the same empty text as a blank one.
    static std::string Cell(const QVXVisitListDlg& list, int column, int row)
    {
        const QVXVTKSpreadModel::Cell* cell = list.Grid()->Sheet().CellAt(column, row);
        return cell == nullptr ? std::string() : cell->text;
    }

    // Starts at row 1 to skip the headings and covers just the rows read so far: with pages of two
    // rows, five visits give two texts at first.
    static std::vector<std::string> ColumnTexts(const QVXVisitListDlg& list, int column)
    {
        std::vector<std::string> texts;
        for (int row = 1; row <= list.Grid()->Sheet().GetMaxRows(); ++row)
            texts.push_back(Cell(list, column, row));
        return texts;
    }

    // Returns -1 when the patient file has no current visit. The range check comes first because
    // GetItemAs is dereferenced without a null test.
    int32_t CurrentVisitId()
    {
        QVXVisitsCollection& visits = m_patientFile.GetVisits();
        const int index = visits.GetCurrentIndex();
        if (index < 0 || index >= visits.GetCount())
            return -1;
        return visits.GetItemAs(index)->GetKey().GetLongKey();
    }

    // Clicks a heading, as the grid reports it.
    static void ClickHeading(QVXVisitListDlg& list, int column) { list.OnGridClick(column, 0); }

    // Sets the active row and then reports the click itself, since no mouse event passes through
    // the grid. Row 0 would be taken as a heading click.
    static void SelectRow(QVXVisitListDlg& list, int row)
    {
        list.SetActiveRow(row);
        list.OnGridClick(QVXVisitListDlg::ColumnPatientID, row);
    }

    // Calls the timer handler by hand, so a slide needs no event loop. The limit of 1000 ticks
    // turns a slide that does not end into a failed expectation instead of a hang.
    static void RunSlide(QVXVisitListDlg& list)
    {
        for (int tick = 0; tick < 1000 && list.IsSliding(); ++tick)
            list.OnTimer();
    }

    // Members are built in this order and destroyed in reverse, so the settings helper and the two
    // captures exist before the data store and the settings object and outlast them.
    QVXFreshSettings m_freshSettings;
    QVXCapturedMessages m_messages;
    QVXCapturedReports m_reports;
    QVXDataStore m_dataStore;
    QVXStravoRegistry m_settings;
    QVXPatientFile m_patientFile;
    QVXPatientVisitCollection m_patientVisits;
    QVXPFProtocol m_protocol;
    QVXSite m_site;
    // Maps an ID number such as "100" to the key the store gave that patient, which is also the
    // text of hidden column 6.
    std::map<std::string, std::string> m_patientKeys;
    std::vector<int32_t> m_smithVisits;
    // Tests fill this by position in braces, so the order of temperature, pressure and humidity
    // must stay.
    struct AmbientReading
    {
        double temperature;
        double pressure;
        double humidity;
    };
    AmbientReading m_ambient{24.5, 752, 41};
    std::function<bool()> m_visitHub;
    int m_hubRuns = 0;
    int m_settingsStores = 0;
    int m_powerOffs = 0;
};
} // namespace

TEST_F(QVXVisitListDlgTest, TheListShowsOneRowPerVisitInTheStoredSort)
{
    AddClinic();
    auto list = OpenList();
    const QVXVTKSpreadModel& sheet = list->Grid()->Sheet();
    ASSERT_EQ(sheet.GetMaxRows(), 5);
    EXPECT_EQ(Cell(*list, 1, 0), "Patient ID");
    EXPECT_EQ(Cell(*list, 5, 0), "Visit Date");
    // The headings stay in sight above the rows.
    EXPECT_TRUE(list->Grid()->isRowHidden(0));
    // Header sections carry the same numbers as sheet columns, so section 2 is column 2. Other
    // tests rely on this when they address the header directly.
    EXPECT_EQ(list->Grid()->model()->headerData(2, Qt::Horizontal).toString(), "Last Name");
    // The hidden columns hold the patient key, the visit id and the visit date as year, month and
    // day digits. Tests read them to tell rows apart that look alike.
    for (int column : {6, 7, 8})
        EXPECT_TRUE(sheet.IsColumnHidden(column)) << column;
    // Patient id ascending; one patient's visits newest first.
    EXPECT_EQ(ColumnTexts(*list, 1), (std::vector<std::string>{"050", "100", "100", "200", "300"}));
    // Row 2 is the newer of SMITH's two visits, 10 February, because row 1 belongs to "050".
    EXPECT_EQ(Cell(*list, 2, 2), "SMITH");
    EXPECT_EQ(Cell(*list, 3, 2), "Anna");
    EXPECT_EQ(Cell(*list, 4, 2), "Q");
    EXPECT_EQ(Cell(*list, 5, 2), "02/10/2003  09:00:00 AM");
    EXPECT_EQ(Cell(*list, 6, 2), m_patientKeys["100"]);
    EXPECT_EQ(Cell(*list, 7, 2), std::to_string(m_smithVisits[1]));
    // With the year first, comparing these digits as text gives date order, which the displayed
    // month-first form would not.
    EXPECT_EQ(Cell(*list, 8, 2), "20030210");

    // Row 1 is selected at start and its patient is the current file.
    EXPECT_EQ(list->ActiveRow(), 1);
    EXPECT_EQ(m_patientFile.GetPatient().GetKey().GetKey(), m_patientKeys["050"]);
    EXPECT_TRUE(m_messages.BoxTexts().empty());
    list->show();
    QVXSaveScreen(*list, "QVXVisitListDlg");
}

TEST_F(QVXVisitListDlgTest, SelectingARowMakesItsVisitTheCurrentOne)
{
    AddClinic();
    auto list = OpenList();
    SelectRow(*list, 3); // SMITH's older visit
    EXPECT_EQ(m_patientFile.GetPatient().GetKey().GetKey(), m_patientKeys["100"]);
    // Both visits of the patient are in the file although one row was selected; the current index
    // tells which one is meant.
    EXPECT_EQ(m_patientFile.GetVisits().GetCount(), 2);
    EXPECT_EQ(CurrentVisitId(), m_smithVisits[0]);
    // The patient record itself is loaded by the commands.
    EXPECT_TRUE(m_patientFile.GetPatient().GetLastName().empty());
}

TEST_F(QVXVisitListDlgTest, HeadingClicksSortOnlyTheSortableColumnsAndKeepTheVisit)
{
    AddClinic();
    auto list = OpenList();
    SelectRow(*list, 3);
    // Visit ids identify rows uniquely, while patient ids repeat. Equal id lists therefore prove
    // that no row moved, not even within one patient.
    const std::vector<std::string> before = ColumnTexts(*list, 7);

    for (int column : {3, 4})
    {
        ClickHeading(*list, column);
        EXPECT_EQ(list->GetSortColumn(), QVXVisitListDlg::ColumnPatientID);
        EXPECT_EQ(ColumnTexts(*list, 7), before);
        EXPECT_EQ(list->ActiveRow(), 3);
        EXPECT_EQ(CurrentVisitId(), m_smithVisits[0]);
    }

    // The first click on a new sort column sorts ascending and a second one reverses it. The
    // selection follows the visit, not the row number: SMITH's older visit goes from row 3 to row
    // 2 here and to row 4 when reversed.
    ClickHeading(*list, QVXVisitListDlg::ColumnVisitDate);
    EXPECT_EQ(list->GetSortOrder(), QVXVisitListDlg::SortAscending);
    EXPECT_EQ(ColumnTexts(*list, 8),
              (std::vector<std::string>{"20021224", "20030102", "20030105", "20030210", "20030301"}));
    EXPECT_EQ(Cell(*list, 7, list->ActiveRow()), std::to_string(m_smithVisits[0]));
    EXPECT_EQ(list->FindPanel()->Label()->text(), "Find Visit Date:");

    ClickHeading(*list, QVXVisitListDlg::ColumnVisitDate);
    EXPECT_EQ(list->GetSortOrder(), QVXVisitListDlg::SortDescending);
    EXPECT_EQ(ColumnTexts(*list, 8),
              (std::vector<std::string>{"20030301", "20030210", "20030105", "20030102", "20021224"}));
    EXPECT_EQ(Cell(*list, 7, list->ActiveRow()), std::to_string(m_smithVisits[0]));
    EXPECT_EQ(CurrentVisitId(), m_smithVisits[0]);

    // Another column starts ascending; names sort without regard to case.
    ClickHeading(*list, QVXVisitListDlg::ColumnLastName);
    EXPECT_EQ(list->GetSortOrder(), QVXVisitListDlg::SortAscending);
    // A plain byte comparison would put "adams" last, because capitals come before small letters.
    // Ignoring case, "SMITH" precedes "Smythe" since "i" comes before "y".
    EXPECT_EQ(ColumnTexts(*list, 2),
              (std::vector<std::string>{"adams", "Jones", "SMITH", "SMITH", "Smythe"}));

    // Closing the list keeps the sort for the next start.
    list->reject();
    EXPECT_EQ(m_settings.VisitListDlg.nSortCol, QVXVisitListDlg::ColumnLastName);
    EXPECT_EQ(m_settings.VisitListDlg.nSortOrder, QVXVisitListDlg::SortAscending);
    EXPECT_EQ(m_settings.VisitListDlg.nIDWidth, 1800);
}

TEST_F(QVXVisitListDlgTest, TheFindPanelSelectsTheFirstRowThatMatchesInTheSortColumn)
{
    AddClinic();
    // Must be set before the list opens, because the dialog takes its sort from the settings at
    // start.
    m_settings.VisitListDlg.nSortCol = QVXVisitListDlg::ColumnLastName;
    auto list = OpenList();
    QVXFindPanel& panel = *list->FindPanel();
    EXPECT_EQ(panel.Label()->text(), "Find Last Name:");
    EXPECT_EQ(panel.GetMask(), std::string(30, 'A'));
    // Rows by last name ascending: adams, Jones, SMITH, SMITH, Smythe.
    struct Case
    {
        // Plain column and order numbers: column 1 is the patient id, 2 the last name and 5 the
        // visit date; order 1 is ascending and 2 descending.
        int sortColumn;
        int sortOrder;
        const char* text;
        int expectedRow;
    };
    // The match is the first row that equals or lies past the typed text in sort direction,
    // comparing as many characters as were typed; if there is none, the last row is taken.
    // Descending, "SM" stops at Smythe in row 1, as both begin alike, but "SMI" passes Smythe and
    // stops at SMITH in row 2. Ascending, "25" passes "200" and stops at "300".
    const Case cases[] = {
        {2, 1, "SM", 3},       {2, 1, "sm", 3},     {2, 1, "smy", 5},
        {2, 1, "Sn", 5}, // past every name: last row
        {2, 1, "J", 2},        {2, 1, "", 1},       {2, 1, "zz", 5},
        {2, 2, "SM", 1}, // Smythe, SMITH, SMITH, Jones, adams
        {2, 2, "SMI", 2},      {2, 2, "b", 5},      {1, 1, "1", 2},
        {1, 1, "25", 5},       {5, 1, "1/5/03", 3}, // 2002-12-24, 2003-01-02, 2003-01-05, ...
        {5, 1, "1/3/2003", 3}, {5, 2, "1/4/03", 4}, // 2003-03-01, 2003-02-10, 2003-01-05, 2003-01-02, ...
        {5, 1, "3/1/2003", 5},
    };
    for (const Case& c : cases)
    {
        // A click on another column gives ascending and a click on the same column reverses it, so
        // this loop reaches either order. In the table's sequence no case needs more than one
        // click.
        while (list->GetSortColumn() != c.sortColumn || list->GetSortOrder() != c.sortOrder)
            ClickHeading(*list, c.sortColumn);
        // Starting from row 1 keeps the previous case's result from passing as this one's.
        SelectRow(*list, 1);
        // QLineEdit signals a change only when its text differs. Putting "x" in first makes
        // clear() a real change, so the case with empty text also triggers a search.
        panel.SearchEdit()->setText("x");
        panel.SearchEdit()->clear();
        panel.SearchEdit()->setText(c.text);
        EXPECT_EQ(list->ActiveRow(), c.expectedRow) << c.text << " column " << c.sortColumn;
        // The patient file must follow the search just as it follows a click: its key equals the
        // hidden key in the row found.
        EXPECT_EQ(m_patientFile.GetPatient().GetKey().GetKey(), Cell(*list, 6, c.expectedRow)) << c.text;
    }
}

TEST_F(QVXVisitListDlgTest, DatesTheFindPanelCannotReadLeaveTheSelection)
{
    AddClinic();
    m_settings.VisitListDlg.nSortCol = QVXVisitListDlg::ColumnVisitDate;
    auto list = OpenList();
    QVXFindPanel& panel = *list->FindPanel();
    EXPECT_EQ(panel.GetMask(), "##/##/####");
    // In order: no text, a date with something after it, a month and day out of range, and an
    // unfinished date. In a date sort empty text does not move the selection, whereas in a name
    // sort it selects row 1.
    for (const char* text : {"", "1/5/03 9", "13/45/2003", "1/"})
    {
        SelectRow(*list, 4);
        panel.SearchEdit()->setText(text);
        EXPECT_EQ(list->ActiveRow(), 4) << text;
    }
    // The field admits only what the mask's symbols admit.
    panel.SearchEdit()->clear();
    for (const char* typed : {"1/5/03", "1a/5"})
    {
        // validate() takes its text and position by reference and may alter them, so it needs
        // variables of its own. "1a/5" fails on the letter, while "1/5/03" is accepted although it
        // does not fill the mask.
        QString text = typed;
        int position = 0;
        const bool accepted =
            panel.SearchEdit()->validator()->validate(text, position) == QValidator::Acceptable;
        EXPECT_EQ(accepted, std::string(typed) == "1/5/03") << typed;
    }
    // Two-digit years are placed in a century: 03 and 00 become 2003 and 2000, but 45 becomes
    // 1945. Four digits are taken as they stand, so 1903 stays. 29 February 2000 exists and gives
    // a key; 30 February does not and gives empty text.
    EXPECT_EQ(QVXFindPanel::DateSearchKey("1/5/03"), "20030105");
    EXPECT_EQ(QVXFindPanel::DateSearchKey("1/5/45"), "19450105");
    EXPECT_EQ(QVXFindPanel::DateSearchKey("2/29/00"), "20000229");
    EXPECT_EQ(QVXFindPanel::DateSearchKey("1/5/1903"), "19030105");
    EXPECT_EQ(QVXFindPanel::DateSearchKey("2/30/2003"), "");
}

TEST_F(QVXVisitListDlgTest, TheFindPanelStopsExactlyAtHalfHeightAndAtTheBottomEdge)
{
    AddClinic();
    auto list = OpenList();
    list->show();
    // The positions below follow from this height: 600 puts the panel just under the bottom edge,
    // out of sight, and 300 is half way up.
    ASSERT_EQ(list->DialogHeight(), 600);
    const QSize gridSize = list->Grid()->size();
    EXPECT_EQ(list->FindPanel()->y(), 600);

    list->OnFindVisit();
    // The buttons are disabled as soon as the slide starts, before the first timer tick, so they
    // cannot be used while the panel is moving.
    EXPECT_FALSE(list->NewPatientButton()->isEnabled());
    EXPECT_FALSE(list->ShutdownButton()->isEnabled());
    RunSlide(*list);
    EXPECT_EQ(list->PanelPosition(), 300);
    EXPECT_EQ(list->FindPanel()->y(), 300);
    // The grid shrinks to end 10 pixels above the panel's top edge at 300.
    EXPECT_EQ(list->Grid()->height(), 290);
    EXPECT_FALSE(list->OpenVisitButton()->isEnabled());
    list->FindPanel()->SearchEdit()->setText("20");
    QVXSaveScreen(*list, "QVXFindPanel");

    list->FindPanel()->CloseKeyboardButton()->click();
    RunSlide(*list);
    EXPECT_EQ(list->PanelPosition(), 600);
    // The grid must return to exactly its former size; a last step not cut off at the edge would
    // show here or in the position.
    EXPECT_EQ(list->Grid()->size(), gridSize);
    EXPECT_TRUE(list->NewPatientButton()->isEnabled());
    EXPECT_TRUE(list->FindVisitButton()->isEnabled());
}

TEST_F(QVXVisitListDlgTest, TheListIsReadAPageAtATimeAsScrollingSearchingAndSelectingNeedIt)
{
    AddClinic();
    // Patient id ascending: 050, 100, 100, 200, 300.
    auto list = OpenList(2);
    // Opening reads one page: two of the five rows.
    EXPECT_EQ(ColumnTexts(*list, 1), (std::vector<std::string>{"050", "100"}));
    EXPECT_FALSE(list->IsWholeListLoaded());

    // A search beyond the rows read reads on until it is reached.
    list->FindPanel()->SearchEdit()->setText("3");
    EXPECT_EQ(Cell(*list, 1, list->ActiveRow()), "300");
    EXPECT_EQ(ColumnTexts(*list, 1), (std::vector<std::string>{"050", "100", "100", "200", "300"}));

    // The hub's new visit is selected wherever its page lies.
    auto second = OpenList(2);
    int32_t storedVisit = 0;
    m_visitHub = [&]
    {
        QVXPatient& patient = m_patientFile.GetPatient();
        patient.SetIDNumber("400");
        patient.SetLastName("Baker");
        EXPECT_EQ(m_dataStore.Store(&patient), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
        QVXVisit* visit = m_patientFile.GetVisits().GetItemAs(0);
        EXPECT_EQ(m_dataStore.Store(visit), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
        storedVisit = visit->GetKey().GetLongKey();
        return true;
    };
    second->NewPatientButton()->click();
    EXPECT_EQ(Cell(*second, 1, second->ActiveRow()), "400");
    EXPECT_EQ(CurrentVisitId(), storedVisit);

    // Shown, the grid reads on while the rows do not fill it.
    auto shown = OpenList(2);
    shown->show();
    // Further reading happens as events are processed. The limit of 20 rounds lets the test fail
    // rather than loop for good if the list never completes.
    for (int step = 0; step < 20 && !shown->IsWholeListLoaded(); ++step)
        QCoreApplication::processEvents();
    // The clinic's five visits and the one the hub stored above.
    EXPECT_EQ(shown->Grid()->Sheet().GetMaxRows(), 6);
    EXPECT_TRUE(m_messages.BoxTexts().empty());
}

TEST_F(QVXVisitListDlgTest, AColumnTheOperatorWidensKeepsItsWidthAndTheSortIsShown)
{
    AddClinic();
    // Declared outside the block because it is compared again after the first list is gone.
    int widenedPixels = 0;
    {
        auto list = OpenList();
        list->show();
        QHeaderView* header = list->Grid()->horizontalHeader();
        EXPECT_TRUE(header->isSortIndicatorShown());
        EXPECT_EQ(header->sortIndicatorSection(), int(QVXVisitListDlg::ColumnPatientID));
        EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);

        // Adding to the present width ensures that the new value differs from whatever width the
        // column started with.
        widenedPixels = header->sectionSize(QVXVisitListDlg::ColumnLastName) + 37;
        header->resizeSection(QVXVisitListDlg::ColumnLastName, widenedPixels);
        // Sorting reads the list again: the width stays.
        ClickHeading(*list, QVXVisitListDlg::ColumnLastName);
        ClickHeading(*list, QVXVisitListDlg::ColumnLastName);
        EXPECT_EQ(header->sectionSize(QVXVisitListDlg::ColumnLastName), widenedPixels);
        EXPECT_EQ(header->sortIndicatorSection(), int(QVXVisitListDlg::ColumnLastName));
        EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
        // A click on a heading that does not sort leaves the indicator.
        const QPoint firstName(header->sectionViewportPosition(QVXVisitListDlg::ColumnFirstName) + 5, 5);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        {
            QMouseEvent click(type, firstName, header->viewport()->mapToGlobal(firstName), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(header->viewport(), &click);
        }
        EXPECT_EQ(header->sortIndicatorSection(), int(QVXVisitListDlg::ColumnLastName));
        EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
        list->reject();
    }
    // Widths are stored in twips while the header works in pixels, hence the factor.
    EXPECT_EQ(m_settings.VisitListDlg.nLastNameWidth, widenedPixels * QVXVTKSpreadModel::TWIPS_PER_PIXEL);
    m_settings.Store();

    // Clears the width in memory, so the check below can only succeed if Load brings back what
    // Store wrote.
    m_settings.VisitListDlg.nLastNameWidth = 0;
    m_settings.Load();
    auto list = OpenList();
    EXPECT_EQ(list->Grid()->horizontalHeader()->sectionSize(QVXVisitListDlg::ColumnLastName), widenedPixels);
    EXPECT_EQ(list->Grid()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
}

TEST_F(QVXVisitListDlgTest, AnEmptyDatabaseShowsAnEmptyListAndOnlyNewPatientRuns)
{
    auto list = OpenList();
    EXPECT_EQ(list->Grid()->Sheet().GetMaxRows(), 0);
    // Row 0 means that nothing is selected, as data rows start at 1.
    EXPECT_EQ(list->ActiveRow(), 0);
    // Open Visit and New Visit need a selected row; without one they return before the hub is
    // called and without a message.
    list->OpenVisitButton()->click();
    list->NewVisitButton()->click();
    EXPECT_EQ(m_hubRuns, 0);
    // Typing into the find panel has no row to select and does not sort.
    list->FindPanel()->SearchEdit()->setText("A");
    EXPECT_EQ(list->GetSortOrder(), QVXVisitListDlg::SortAscending);
    list->NewPatientButton()->click();
    EXPECT_EQ(m_hubRuns, 1);
    EXPECT_TRUE(m_messages.BoxTexts().empty());
}

TEST_F(QVXVisitListDlgTest, NewPatientOpensTheHubOnANewVisitAndSelectsItsRowAfterwards)
{
    AddClinic();
    m_settings.VisitListDlg.nSortCol = QVXVisitListDlg::ColumnLastName;
    auto list = OpenList();
    int32_t storedVisit = 0;
    m_visitHub = [&]
    {
        // What the hub sees: a cleared, modified patient and a new visit.
        QVXPatient& patient = m_patientFile.GetPatient();
        // An empty key marks a patient not yet stored, although the fixture's patient file held
        // Jones from row 1 until the click.
        EXPECT_FALSE(patient.GetKey().GetKey().size() > 0);
        EXPECT_TRUE(patient.IsModified());
        QVXVisit* visit = m_patientFile.GetVisits().GetItemAs(0);
        EXPECT_EQ(m_patientFile.GetVisits().GetCurrentIndex(), 0);
        EXPECT_FALSE(visit->Exists());
        // The visit must point at the file's own patient object, so that storing that patient also
        // gives the visit its key.
        EXPECT_EQ(visit->GetPatient(), &patient);
        EXPECT_EQ(visit->GetSite().GetSiteName(), "North Clinic");
        EXPECT_EQ(visit->GetVisitLog().GetCount(), 1);
        EXPECT_EQ(visit->GetVisitLog().GetItemAs(0)->GetText(), "Baseline");
        // The readings come from m_ambient as doubles and are held by the visit as floats, hence
        // the float comparison.
        EXPECT_FLOAT_EQ(visit->GetBarPress(), 752.0f);
        EXPECT_FLOAT_EQ(visit->GetTemperature(), 24.5f);
        EXPECT_EQ(patient.GetLastTest(), visit->GetVisitDateTime());
        // Acts as the operator would in the hub. The patient is stored first because the visit
        // refers to it.
        patient.SetIDNumber("400");
        patient.SetLastName("Baker");
        EXPECT_EQ(m_dataStore.Store(&patient), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
        EXPECT_EQ(m_dataStore.Store(visit), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
        storedVisit = visit->GetKey().GetLongKey();
        return true;
    };
    list->NewPatientButton()->click();
    ASSERT_EQ(m_hubRuns, 1);
    ASSERT_EQ(list->Grid()->Sheet().GetMaxRows(), 6);
    EXPECT_EQ(Cell(*list, 2, list->ActiveRow()), "Baker");
    // By last name "Baker" falls between "adams" and "Jones", so the new row is the second and not
    // the last.
    EXPECT_EQ(list->ActiveRow(), 2);
    EXPECT_EQ(CurrentVisitId(), storedVisit);

    // OK without a stored visit: row 1.
    m_visitHub = [] { return true; };
    list->NewPatientButton()->click();
    EXPECT_EQ(list->ActiveRow(), 1);
}

TEST_F(QVXVisitListDlgTest, ImplausibleInstrumentReadingsAreRefusedAndTheVisitKeepsItsDefaults)
{
    // The visit's own defaults: 22 C, 740 mmHg, 30 %.
    const struct
    {
        AmbientReading reading;
        AmbientReading expected;
        const char* refusedText; // empty: no message
    } cases[] = {
        {{24.5, 752, 41}, {24.5, 752, 41}, ""},
        {{0, 0, 0}, {22, 740, 30}, "temperature 0.0 C\npressure 0 mmHg\nhumidity 0 %"},
        {{23, 0, 45}, {23, 740, 45}, "pressure 0 mmHg"},
        {{-40, 760, 101}, {22, 760, 30}, "temperature -40.0 C\nhumidity 101 %"},
    };
    // One list serves all cases, because the instrument is read anew at each New Patient click.
    auto list = OpenList();
    for (const auto& test : cases)
    {
        m_ambient = test.reading;
        float temperature = 0, pressure = 0, humidity = 0;
        // Replaced in each round, so the references to the previous round's variables are never
        // used again. Returning false cancels, so no patient is stored.
        m_visitHub = [&]
        {
            const QVXVisit* visit = m_patientFile.GetVisits().GetItemAs(0);
            temperature = visit->GetTemperature();
            pressure = visit->GetBarPress();
            humidity = visit->GetHumidity();
            return false;
        };
        // Captured messages add up over the rounds, so each round compares against the count
        // before its click.
        const size_t boxesBefore = m_messages.BoxTexts().size();
        list->NewPatientButton()->click();
        EXPECT_FLOAT_EQ(temperature, float(test.expected.temperature)) << test.reading.temperature;
        EXPECT_FLOAT_EQ(pressure, float(test.expected.pressure)) << test.reading.pressure;
        EXPECT_FLOAT_EQ(humidity, float(test.expected.humidity)) << test.reading.humidity;
        const std::vector<std::string> boxes = m_messages.BoxTexts();
        if (std::string(test.refusedText).empty())
        {
            EXPECT_EQ(boxes.size(), boxesBefore);
            continue;
        }
        ASSERT_EQ(boxes.size(), boxesBefore + 1);
        EXPECT_NE(boxes.back().find(test.refusedText), std::string::npos) << boxes.back();
    }
}

TEST_F(QVXVisitListDlgTest, NewVisitAndOpenVisitLoadTheSelectedPatient)
{
    AddClinic();
    auto list = OpenList();
    SelectRow(*list, 3);
    std::string hubPatient;
    // Differs from the -1 that CurrentVisitId returns for no current visit, so a hub that never
    // ran can be told from one that found nothing.
    int32_t hubVisit = -2;
    bool hubVisitExists = false;
    m_visitHub = [&]
    {
        hubPatient = m_patientFile.GetPatient().GetLastName();
        hubVisit = CurrentVisitId();
        hubVisitExists =
            m_patientFile.GetVisits().GetItemAs(m_patientFile.GetVisits().GetCurrentIndex())->Exists();
        return false;
    };
    list->OpenVisitButton()->click();
    EXPECT_EQ(hubPatient, "SMITH");
    EXPECT_EQ(hubVisit, m_smithVisits[0]);
    EXPECT_TRUE(hubVisitExists);

    // Same patient, but the current visit is a new one not yet in the database. The hub returns
    // false, so the visit is dropped afterwards.
    list->NewVisitButton()->click();
    EXPECT_EQ(hubPatient, "SMITH");
    EXPECT_FALSE(hubVisitExists);
    EXPECT_EQ(m_patientFile.GetVisits().GetCount(), 2); // the unstored visit is gone again
    // Cancelled: the selected row is what Open Visit opens.
    list->OpenVisitButton()->click();
    // The New Visit run overwrote hubVisit, so this match shows that the selection went back to
    // SMITH's older visit.
    EXPECT_EQ(hubVisit, m_smithVisits[0]);
    EXPECT_TRUE(m_messages.BoxTexts().empty());
}

// An older database may hold a visit time or a patient's date that no date
// reads as: the list shows every visit, the odd ones as "(no visit date)",
// and such a visit opens.
TEST_F(QVXVisitListDlgTest, AVisitWhoseTimeIsNoDateIsListedAndOpens)
{
    AddClinic();
    // The values are written by SQL straight into the tables, since the visit and patient objects
    // take proper dates. This has to happen before the list opens and reads them.
    QVXDbConnection& database = *m_dataStore.GetPatientDatabase();
    ASSERT_TRUE(database.Execute("UPDATE PatVisit SET VisitDateTime = 'next Tuesday' WHERE PatientGUID = ?",
                                 {QVXDbValue::Text(m_patientKeys["200"])}));
    // A blob in place of the time and a height beyond the range of a double; the hub below expects
    // an empty time and a height of 0 for them.
    ASSERT_TRUE(
        database.Execute("UPDATE PatVisit SET VisitDateTime = x'00FF', Height = 9e999 WHERE PatVisitID = ?",
                         {QVXDbValue::Int32(m_smithVisits[0])}));
    ASSERT_TRUE(
        database.Execute("UPDATE Patient SET Birthday = 'yesterday', LastTest = 5 WHERE PatientGUID = ?",
                         {QVXDbValue::Text(m_patientKeys["100"])}));
    auto list = OpenList();
    EXPECT_EQ(m_messages.BoxTexts(), std::vector<std::string>{});
    EXPECT_EQ(ColumnTexts(*list, 1), (std::vector<std::string>{"050", "100", "100", "200", "300"}));
    // Newest first as the database orders what it holds: here the blob
    // before the dates.
    EXPECT_EQ(ColumnTexts(*list, 5), (std::vector<std::string>{"03/01/2003  11:00:00 AM", "(no visit date)",
                                                               "02/10/2003  09:00:00 AM", "(no visit date)",
                                                               "01/05/2003  08:15:00 AM"}));

    int32_t hubVisit = -2;
    // Starts as a real date, and the height as -1, so the expected empty time and 0 can only come
    // from the visit the hub was given.
    QVXOleDateTime hubVisitTime(2000, 1, 1, 0, 0, 0);
    float hubHeight = -1;
    m_visitHub = [&]
    {
        const QVXVisit* visit =
            m_patientFile.GetVisits().GetItemAs(m_patientFile.GetVisits().GetCurrentIndex());
        hubVisit = CurrentVisitId();
        hubVisitTime = visit->GetVisitDateTime();
        hubHeight = visit->GetHeight();
        return false;
    };
    // SMITH's older visit is in row 2 here, not row 3, because its blob sorts ahead of the
    // February date.
    SelectRow(*list, 2);
    list->OpenVisitButton()->click();
    EXPECT_EQ(m_hubRuns, 1);
    EXPECT_EQ(hubVisit, m_smithVisits[0]);
    EXPECT_EQ(hubVisitTime, QVXOleDateTime());
    EXPECT_EQ(hubHeight, 0.0f);
    EXPECT_EQ(m_messages.BoxTexts(), std::vector<std::string>{});
}

// Names another tool wrote: each shows on one line, short, a byte of no
// character as "?", and the find panel finds what the row shows.
TEST_F(QVXVisitListDlgTest, NamesWithBytesOfNoCharacterOrLineBreaksShowOnOneShortLine)
{
    AddClinic();
    QVXDbConnection& database = *m_dataStore.GetPatientDatabase();
    // Byte ff never occurs in UTF-8 and shows as "?". The line feed 0a and the line separator e2
    // 80 a8 each show as one space, so "Sm?th Jr" and "A B" stay on one line.
    ASSERT_TRUE(
        database.Execute("UPDATE Patient SET PatientLastName = CAST(x'536dff74680a4a72' AS TEXT), "
                         "PatientFirstName = ?, PatientMidName = CAST(x'41e280a842' AS TEXT) "
                         "WHERE PatientGUID = ?",
                         {QVXDbValue::Text(std::string(100, 'a')), QVXDbValue::Text(m_patientKeys["200"])}));
    auto list = OpenList();
    // Patient "200" is the fourth row by patient id.
    EXPECT_EQ(Cell(*list, 2, 4), "Sm?th Jr");
    // Of 100 characters the first 40 are shown, followed by three dots.
    EXPECT_EQ(Cell(*list, 3, 4), std::string(40, 'a') + "...");
    EXPECT_EQ(Cell(*list, 4, 4), "A B");
    EXPECT_EQ(Cell(*list, 1, 4), "200");
}

TEST_F(QVXVisitListDlgTest, ShutdownAsksFirstAndStoresTheSettingsBeforeThePowerGoes)
{
    AddClinic();
    auto list = OpenList();
    // The answer must be queued before the click, because the question is asked and answered while
    // the click is handled. No pump callbacks are set, so this is the only question.
    m_messages.AnswerNext(QVX_IDNO);
    list->ShutdownButton()->click();
    EXPECT_EQ(m_settingsStores, 0);
    EXPECT_EQ(m_powerOffs, 0);

    // Changes the sort, so that the settings can show below that shutting down records the
    // dialog's state, as closing does.
    ClickHeading(*list, QVXVisitListDlg::ColumnVisitDate);
    m_messages.AnswerNext(QVX_IDYES);
    list->ShutdownButton()->click();
    EXPECT_EQ(m_settingsStores, 1);
    EXPECT_EQ(m_powerOffs, 1);
    EXPECT_EQ(m_settings.VisitListDlg.nSortCol, QVXVisitListDlg::ColumnVisitDate);
    const std::vector<std::string> boxes = m_messages.BoxTexts();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Are you sure you want to shut down the system?");
    EXPECT_EQ(boxes[1], "Are you sure you want to shut down the system?");
}

// The pump question comes before the shutdown question and takes effect at once: a pump switched
// off stays off even when the shutdown is then refused.
TEST_F(QVXVisitListDlgTest, TheShutdownQuestionLeavesThePumpAsChosen)
{
    bool pumpOn = true;
    QVXVisitListServices services = Services();
    // Both callbacks must be set before the dialog is built from this object. They refer to
    // pumpOn, which is declared before the dialog and so outlives it.
    services.isPumpOn = [&] { return pumpOn; };
    services.switchPumpOff = [&] { pumpOn = false; };
    QVXVisitListDlg list(services);
    list.OnInitDialog();

    struct Case
    {
        QVX_MB_ANSWER pumpAnswer;
        bool pumpOnAfter;
    };
    for (const Case& c : {Case{QVX_IDNO, true}, Case{QVX_IDYES, false}})
    {
        // Switched on again for each case, since the pump question is expected while it runs.
        pumpOn = true;
        // Answers are used in the order in which they are queued: the first goes to the pump
        // question, the second to the shutdown question.
        m_messages.AnswerNext(c.pumpAnswer);
        m_messages.AnswerNext(QVX_IDNO);
        list.ShutdownButton()->click();
        EXPECT_EQ(pumpOn, c.pumpOnAfter);
        // The shutdown question is the last box of each round, so the pump question is the one
        // before it.
        EXPECT_EQ(m_messages.BoxTexts().at(m_messages.BoxTexts().size() - 2),
                  "Would you like to turn the pump off?");
    }
    EXPECT_EQ(m_powerOffs, 0);
}
