/*
 * Drives the set-up pages for predicted values through their widgets and checks what they leave in
 * the settings and the database. A test seeds its rows or settings first, builds a page on the
 * fixture's DataStore() and Settings(), and calls OnInitDialog() before it reads or changes a
 * widget. OnBack() or OnApply() then commits the choices, while reject() leaves a page without
 * storing. Stored results are read through freshly loaded collections, a second page or plain SQL,
 * so a value that lived on in the first page alone would not pass.
 */
#include "QVXGXPredOptionsDlg.h"
#include "QVXPredAuthorGrid.h"
#include "QVXPredSetupDlg.h"
#include "QVXSelectGXPredAuthorDlg.h"
#include "QVXSelectPFPredAuthorDlg.h"

#include "QVXPredSetupFixture.h"
#include "QVXPFPredictedSeed.h"
#include "QVXPFVariableSeed.h"

#include "QVXDataStore.h"
#include "QVXFixedLocale.h"
#include "QVXGXPredAuthor.h"
#include "QVXPredAuthor.h"
#include "QVXPredAuthorsCollection.h"
#include "QVXPredSelectedAuthorsCollection.h"
#include "QVXRecordset.h"
#include "QVXStravoRegistry.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace
{
using QVXPredSetupTest = QVXPredSetupFixture;

// The menu, with the pages it opens looked at instead of shown.
class RecordingPredSetupDlg : public QVXPredSetupDlg
{
public:
    using QVXPredSetupDlg::QVXPredSetupDlg;
    // Window titles in the order the pages were opened. The menu test compares the whole vector,
    // so an extra, missing or reordered page fails it.
    std::vector<std::string> opened;

protected:
    // Stands in for showing the page, since a real modal loop would wait for a user and block the
    // test. The page is rejected at the end, which is the way out that must store nothing.
    void RunModal(QVXTouchPage& page) override
    {
        // Comes before the title is read, so a title set during initialisation is recorded too.
        page.OnInitDialog();
        opened.push_back(page.windowTitle().toStdString());
        page.reject();
    }
};

TEST_F(QVXPredSetupTest, MenuShowsTheExerciseButtonsOnlyForGasExchangeHardware)
{
    // No simple threshold on the number satisfies this table: 13 shows the exercise buttons, 31
    // does not, and 32 does again.
    const struct
    {
        int hardwareType;
        bool exercise;
    } cases[] = {{32, true}, {13, true}, {49, true}, {1, false}, {31, false}};
    for (const auto& [hardwareType, exercise] : cases)
    {
        // Set before the menu is built, and each case gets a new menu, so no button state carries
        // over from the case before.
        Settings().nHardwareType = hardwareType;
        QVXPredSetupDlg menu(DataStore(), Settings());
        menu.OnInitDialog();
        // isHidden() is asked rather than isVisible(), because the menu is not shown here and a
        // child of an unshown window is never visible, whatever its own state. The streamed
        // hardware type names the failing case.
        EXPECT_FALSE(menu.Button(QVXPredSetupDlg::IDC_SELECT_AUTHORS)->isHidden()) << hardwareType;
        EXPECT_EQ(!menu.Button(QVXPredSetupDlg::IDC_GX_PRED_OPTIONS)->isHidden(), exercise) << hardwareType;
        EXPECT_EQ(!menu.Button(QVXPredSetupDlg::IDC_SELECT_GX_AUTHORS)->isHidden(), exercise) << hardwareType;
        EXPECT_FALSE(menu.Button(QVXPredSetupDlg::IDC_PULMONARY_PREDICTEDS)->isHidden()) << hardwareType;
        EXPECT_EQ(!menu.Button(QVXPredSetupDlg::IDC_GX_PREDICTEDS)->isHidden(), exercise) << hardwareType;
        if (hardwareType == 32)
            QVXSaveScreen(menu, "setup-predicteds-menu");
    }
}

TEST_F(QVXPredSetupTest, MenuOpensEachPageAndChangesNothingItself)
{
    // 32 is one of the types for which the test above finds all five buttons on the menu.
    Settings().nHardwareType = 32;
    // Taken from the settings rather than written as a number, so the later comparison holds
    // whatever the starting value is.
    const double maleThreshold = Settings().Predicteds.nMaleBMI;
    RecordingPredSetupDlg menu(DataStore(), Settings());
    menu.OnInitDialog();
    menu.Button(QVXPredSetupDlg::IDC_SELECT_AUTHORS)->click();
    menu.Button(QVXPredSetupDlg::IDC_GX_PRED_OPTIONS)->click();
    menu.Button(QVXPredSetupDlg::IDC_SELECT_GX_AUTHORS)->click();
    menu.Button(QVXPredSetupDlg::IDC_PULMONARY_PREDICTEDS)->click();
    menu.Button(QVXPredSetupDlg::IDC_GX_PREDICTEDS)->click();
    EXPECT_EQ(menu.opened,
              (std::vector<std::string>{"Select Authors", "GX Predicted Options",
                                        "Select GX Predicted Authors", "Predicteds", "GX Predicteds"}));
    // Leaving a page without its own way back stores nothing.
    EXPECT_EQ(Settings().Predicteds.nMaleBMI, maleThreshold);
    // Loaded afresh from the database, so a choice stored by any of the five pages would be
    // counted here.
    QVXGXPredSelectedAuthorsCollection selected;
    DataStore().Load(&selected);
    EXPECT_EQ(selected.GetCount(), 0);
}

TEST_F(QVXPredSetupTest, OptionsApplyTheChoiceAndThresholds)
{
    // A reference, not a copy: the checks after OnApply() must see what the page wrote into the
    // same settings object.
    auto& predicteds = Settings().Predicteds;
    predicteds.nPredMaxVE = 2;
    predicteds.bDisableObesityThresholds = 0;
    predicteds.nMaleBMI = 27.8;
    predicteds.nFemaleBMI = 27.3;
    QVXGXPredOptionsDlg options(Settings());
    options.OnInitDialog();
    // The button ids are the stored values themselves, so a stored 2 checks the button with id 2.
    // Thresholds are shown with two decimals, 27.8 as "27.80".
    EXPECT_EQ(options.VEChoice()->checkedId(), 2);
    EXPECT_EQ(options.MaleEdit()->text(), "27.80");
    EXPECT_EQ(options.FemaleEdit()->text(), "27.30");
    EXPECT_TRUE(options.MaleEdit()->isEnabled());
    QVXSaveScreen(options, "setup-gx-predicted-options");

    // Disabling the test greys the thresholds and keeps them.
    options.DisableBox()->setChecked(true);
    EXPECT_FALSE(options.MaleEdit()->isEnabled());
    EXPECT_FALSE(options.FemaleEdit()->isEnabled());
    options.VEChoice()->button(1)->setChecked(true);
    options.OnApply();
    EXPECT_EQ(predicteds.nPredMaxVE, 1);
    EXPECT_EQ(predicteds.bDisableObesityThresholds, 1);
    // The greyed edits are still applied: the text "27.80" has to come back as 27.8, not as zero.
    // EXPECT_DOUBLE_EQ allows for the tiny rounding a trip through text can bring.
    EXPECT_DOUBLE_EQ(predicteds.nMaleBMI, 27.8);
    EXPECT_DOUBLE_EQ(predicteds.nFemaleBMI, 27.3);
}

TEST_F(QVXPredSetupTest, OptionsReadThresholdsWithTheLocalesSeparator)
{
    // The comma locale has to be in force both when the page writes its edits and when OnApply()
    // reads them. No threshold is set in this test, so the expected "27,80" rests on the value
    // fresh settings start with.
    QVXFixedLocale::Settings comma;
    comma.decimalSeparator = ",";
    QVXSetLocale(std::make_shared<QVXFixedLocale>(comma));
    // A stored choice outside 0..3 checks no button, and Apply keeps none.
    Settings().Predicteds.nPredMaxVE = 7;
    QVXGXPredOptionsDlg options(Settings());
    options.OnInitDialog();
    EXPECT_EQ(options.MaleEdit()->text(), "27,80");
    options.MaleEdit()->setText("30,5");
    options.FemaleEdit()->setText("abc");
    options.OnApply();
    // Put back before the results are checked. The checks above are EXPECTs, which carry on after
    // a failure; an ASSERT there would return early and leave the comma locale set for the tests
    // that follow.
    QVXSetLocale(nullptr);
    EXPECT_DOUBLE_EQ(Settings().Predicteds.nMaleBMI, 30.5);
    EXPECT_DOUBLE_EQ(Settings().Predicteds.nFemaleBMI, 0.0); // not a number
    // QButtonGroup::checkedId() gives -1 when no button is checked, and that replaces the stored
    // 7.
    EXPECT_EQ(Settings().Predicteds.nPredMaxVE, -1);
}

// Builds an author with a single variable, not yet stored. Each flag adds one equation; with both
// false the variable has none. The other bands stay without an equation, which is what lets a test
// predict the cells that offer this author.
QVXGXPredAuthor GXAuthor(const std::string& name, int variableId, bool male, bool femaleObese)
{
    QVXGXPredAuthor author;
    author.SetName(name);
    QVXGXPredVariable variable;
    variable.SetGXVariableId(variableId);
    if (male)
        variable.SetMaleAdult("=10.2 * WeightKg + 879");
    if (femaleObese)
        variable.SetFemaleObese("=7.18 * WeightKg + 795");
    author.GetVariables().Append(variable);
    return author;
}

TEST_F(QVXPredSetupTest, GXAuthorsAreOfferedWhereTheyHaveEquationsAndStoredOnBack)
{
    // The two authors share variable 15 but no sex or band, so each should turn up in a cell where
    // the other is absent.
    QVXGXPredAuthor owen = GXAuthor("Owen", 15, true, false);
    QVXGXPredAuthor zeta = GXAuthor("Zeta", 15, false, true); // an obese equation for women only
    ASSERT_EQ(DataStore().Store(&owen), DS_STORE_SUCCESS);
    ASSERT_EQ(DataStore().Store(&zeta), DS_STORE_SUCCESS);

    {
        // The block ends the page's life before the database is read, so the checks after it rest
        // on what OnBack() stored.
        QVXSelectGXPredAuthorDlg page(DataStore(), Settings());
        page.OnInitDialog();
        QVXPredAuthorGrid& grid = *page.Grid();
        // REE per day is the first variable row of each sex; Adult is column
        // 3 and Obese column 5.
        const int maleRow = QVXSelectGXPredAuthorDlg::FirstMaleRow;
        const int femaleRow = QVXSelectGXPredAuthorDlg::FirstFemaleRow;
        // ASSERT rather than EXPECT, because the next lines dereference the pointer. A cell that
        // no author can fill has no drop-down and gives nullptr.
        ASSERT_NE(grid.DropDown(3, maleRow), nullptr);
        EXPECT_EQ(grid.DropDown(3, maleRow)->count(), 2); // the empty entry and Owen
        EXPECT_EQ(grid.DropDown(3, maleRow)->itemText(1), "Owen");
        ASSERT_NE(grid.DropDown(5, femaleRow), nullptr);
        EXPECT_EQ(grid.DropDown(5, femaleRow)->itemText(1), "Zeta");
        // The crossed cells: Owen has no obese equation and Zeta no adult one, so neither cell may
        // have a drop-down.
        EXPECT_EQ(grid.DropDown(5, maleRow), nullptr);
        EXPECT_EQ(grid.DropDown(3, femaleRow), nullptr);
        grid.DropDown(3, maleRow)->setCurrentIndex(1);
        grid.DropDown(5, femaleRow)->setCurrentIndex(1);
        QVXSaveScreen(page, "setup-select-gx-authors");
        page.OnBack();
    }

    QVXGXPredSelectedAuthorsCollection stored;
    ASSERT_EQ(DataStore().Load(&stored), DS_LOAD_SUCCESS);
    int chosen = 0;
    for (const QVXGXPredSelectedAuthor& item : stored.GetItems())
    {
        // An entry may be stored without an author; it is not a choice and is left out of the
        // count.
        if (item.GetAuthor().GetName().empty())
            continue;
        ++chosen;
        EXPECT_EQ(item.GetGXVariableId(), 15);
        // Sex 1 is the male rows and 2 the female ones. The group follows the column: Adult in
        // column 3 is stored as group 1, Obese in column 5 as group 3.
        const bool ownChoice =
            (item.GetSex() == 1 && item.GetGroup() == 1 && item.GetAuthor().GetName() == "Owen") ||
            (item.GetSex() == 2 && item.GetGroup() == 3 && item.GetAuthor().GetName() == "Zeta");
        EXPECT_TRUE(ownChoice) << item.GetSex() << " " << item.GetGroup();
    }
    // Needed beside the loop, which would pass without checking anything if no choice had been
    // stored.
    EXPECT_EQ(chosen, 2);

    // Reopened, the choice comes first; choosing the empty entry clears it.
    {
        QVXSelectGXPredAuthorDlg page(DataStore(), Settings());
        page.OnInitDialog();
        QComboBox* adult = page.Grid()->DropDown(3, QVXSelectGXPredAuthorDlg::FirstMaleRow);
        ASSERT_NE(adult, nullptr);
        EXPECT_EQ(adult->currentText(), "Owen");
        adult->setCurrentIndex(0);
        page.OnBack();
    }
    QVXGXPredSelectedAuthorsCollection cleared;
    ASSERT_EQ(DataStore().Load(&cleared), DS_LOAD_SUCCESS);
    // Looks at the men's entries alone. Zeta's choice for women was not cleared, so a named author
    // with sex 2 is no failure here.
    for (const QVXGXPredSelectedAuthor& item : cleared.GetItems())
        EXPECT_FALSE(item.GetSex() == 1 && !item.GetAuthor().GetName().empty());
}

// At the stored default widths every variable label and group heading of
// the exercise authors' grid shows whole.
TEST_F(QVXPredSetupTest, GXAuthorLabelsShowWholeAtTheDefaultWidths)
{
    QVXSelectGXPredAuthorDlg page(DataStore(), Settings());
    page.OnInitDialog();
    QVXPredAuthorGrid& grid = *page.Grid();
    // Mind the argument order: the model's index() takes row then column, while CellText() and
    // DropDown() take column then row. This one cell's font serves for measuring all labels and
    // headings below.
    const QFontMetrics metrics(grid.model()->data(grid.model()->index(3, 1), Qt::FontRole).value<QFont>());
    // Runs without a gap from the first male row to the sixth female row, so any rows between the
    // two blocks are measured as well.
    for (int row = QVXSelectGXPredAuthorDlg::FirstMaleRow;
         row <= QVXSelectGXPredAuthorDlg::FirstFemaleRow + 5; ++row)
    {
        const std::string label = grid.CellText(1, row);
        // The cell keeps a few pixels of margin on each side of its text.
        EXPECT_LT(metrics.horizontalAdvance(QString::fromStdString(label)) + 6, grid.columnWidth(1)) << label;
    }
    for (int column = 2; column <= 5; ++column)
    {
        // Row 2 holds the group headings of columns 2 to 5.
        const std::string heading = grid.CellText(column, 2);
        EXPECT_LT(metrics.horizontalAdvance(QString::fromStdString(heading)) + 6, grid.columnWidth(column))
            << heading;
    }
}

// Pulmonary authors: a definition per row, each cell offering the authors
// with a Caucasian equation for its sex and band.
class QVXSelectPFPredAuthorTest : public QVXPredSetupFixture
{
protected:
    // Stores a variable definition marked for predicted values. The one name serves as both field
    // name and user name, which is why the grid's label for it reads "FVC - FVC". A failed ASSERT
    // here returns from this helper alone; the calling test goes on.
    void Define(int id, const char* table, const char* name)
    {
        QVXVariable variable;
        variable.SetVariableId(id);
        variable.SetTableName(table);
        variable.SetFieldName(name);
        variable.SetUserName(name);
        variable.SetCalcPredicteds(true);
        ASSERT_EQ(DataStore().Store(&variable), DS_STORE_SUCCESS) << DataStore().GetLastError();
    }

    // An author with an FVC equation for men in the adult band, for the
    // race given (0 Caucasian, 1 Black).
    void StoreAuthor(const std::string& name, int race = 0)
    {
        QVXPredAuthor author;
        author.SetName(name);
        author.SetIgnoreRace(false);
        QVXPredVariable variable;
        // Must match the id given to Define(), since that id ties the author's equation to a row
        // of the grid.
        variable.SetVariableId(2);
        variable.SetVariableType(0);
        if (race == 0)
            variable.SetCaucasianMaleAdult("=0.05*HeightCm - 3");
        else
            variable.SetBlackMaleAdult("=0.045*HeightCm - 3");
        author.GetVariables().Append(variable);
        ASSERT_EQ(DataStore().Store(&author), DS_STORE_SUCCESS) << DataStore().GetLastError();
    }

    // Counts rows by SQL, past the collections. The clause is appended as it stands, so it must
    // begin with a space. A result without a row gives -1, which no expected count can equal.
    int CountSelectedRows(const std::string& where)
    {
        QVXRecordset rows(*DataStore().GetPatientDatabase());
        EXPECT_TRUE(rows.Open("SELECT COUNT(*) AS Found FROM PredSelectedAuthors" + where));
        return rows.IsEOF() ? -1 : rows.GetInt32("Found");
    }

    // Finds a variable's row by comparing the text of the id column, so tests need not know the
    // order of the rows. Returns 0 when the variable is not listed; callers must check for that
    // before using the row.
    int RowOf(QVXSelectPFPredAuthorDlg& page, int variableId)
    {
        QVXPredAuthorGrid& grid = *page.Grid();
        for (int row = QVXSelectPFPredAuthorDlg::FirstVariableRow; row <= grid.Sheet().GetMaxRows(); ++row)
            if (grid.CellText(QVXSelectPFPredAuthorDlg::IdColumn, row) == std::to_string(variableId))
                return row;
        return 0;
    }
};

TEST_F(QVXSelectPFPredAuthorTest, OffersCaucasianAuthorsInNameOrderAndStoresTheChoiceOnBack)
{
    Define(2, "[FVLData]", "FVC");
    Define(90, "[TransData]", "Transfer"); // a test type the grid does not show
    StoreAuthor("Zapletal");
    StoreAuthor("Crapo");
    StoreAuthor("Knudson");
    StoreAuthor("Hankinson", 1); // a Black equation only
    // Grid column of the men's adult band, the one band StoreAuthor() fills.
    constexpr int maleAdult = 4;
    {
        QVXSelectPFPredAuthorDlg page(DataStore(), Settings());
        page.OnInitDialog();
        QVXPredAuthorGrid& grid = *page.Grid();
        const int row = RowOf(page, 2);
        ASSERT_GT(row, 0);
        EXPECT_EQ(grid.CellText(1, row), "FVC - FVC");
        QComboBox* cell = grid.DropDown(maleAdult, row);
        ASSERT_NE(cell, nullptr);
        QStringList offered;
        for (int index = 0; index < cell->count(); ++index)
            offered << cell->itemText(index);
        // Stored as Zapletal, Crapo, Knudson, so this order comes from sorting by name. Hankinson
        // is missing because his equation is not a Caucasian one.
        EXPECT_EQ(offered, (QStringList{"", "Crapo", "Knudson", "Zapletal"}));
        // Bands without an equation are plain empty cells.
        EXPECT_EQ(grid.DropDown(maleAdult - 1, row), nullptr);
        EXPECT_EQ(grid.DropDown(maleAdult + 3, row), nullptr);
        // The other test type's row stays blank.
        const int blank = row == QVXSelectPFPredAuthorDlg::FirstVariableRow ? row + 1 : row - 1;
        // Two variables were defined, so the second one's place is next to the found row: below it
        // if FVC came first, otherwise above. The check thus holds for either order.
        EXPECT_EQ(grid.CellText(1, blank), "");
        EXPECT_EQ(grid.CellText(QVXSelectPFPredAuthorDlg::IdColumn, blank), "");
        // Entry 2 is Knudson, neither first nor last by name, so moving the choice to the front
        // shows clearly when the page is reopened.
        cell->setCurrentIndex(2);
        QVXSaveScreen(page, "setup-select-pulmonary-authors");
        page.OnBack();
    }
    QVXPredSelectedAuthorsCollection stored;
    ASSERT_EQ(DataStore().Load(&stored), DS_LOAD_SUCCESS);
    // Without this the loop below would pass on an empty collection.
    ASSERT_GT(stored.GetCount(), 0);
    for (const QVXPredSelectedAuthor& item : stored.GetItems())
    {
        EXPECT_EQ(item.GetVariableId(), 2);
        EXPECT_EQ(item.GetAuthor().GetName(), "Knudson");
        // Column 4 is stored as sex 1 and age band 2.
        EXPECT_EQ(item.GetSex(), 1);
        EXPECT_EQ(item.GetAgeBand(), 2);
    }

    // Reopened: the choice comes first, the others after it in name order;
    // the empty first entry clears it.
    {
        QVXSelectPFPredAuthorDlg page(DataStore(), Settings());
        page.OnInitDialog();
        QComboBox* cell = page.Grid()->DropDown(maleAdult, RowOf(page, 2));
        ASSERT_NE(cell, nullptr);
        QStringList offered;
        for (int index = 0; index < cell->count(); ++index)
            offered << cell->itemText(index);
        // By name alone Crapo would lead; Knudson stands before him as the stored choice, at index
        // 1 behind the empty entry.
        EXPECT_EQ(offered, (QStringList{"", "Knudson", "Crapo", "Zapletal"}));
        EXPECT_EQ(cell->currentIndex(), 1);
        cell->setCurrentIndex(0);
        page.OnBack();
    }
    QVXPredSelectedAuthorsCollection cleared;
    DataStore().Load(&cleared);
    EXPECT_EQ(cleared.GetCount(), 0);
}
// Back replaces the choices of the rows it shows; the stored choices of
// variables it does not show (plethysmography, a definition not marked for
// predicted values) stay, whatever their author holds.
TEST_F(QVXSelectPFPredAuthorTest, BackKeepsTheChoicesOfVariablesItDoesNotShow)
{
    Define(2, "[FVLData]", "FVC");
    // Defined and marked for predicted values like FVC, yet expected to have no row. Variable 77,
    // used below, gets no definition at all.
    Define(1077, "[PlethData]", "TLC (Pleth)");
    StoreAuthor("Crapo");
    // StoreAuthor() keeps its author to itself, so the stored one is loaded back for the choices
    // to refer to. The count of 1 guards the access to item 0.
    QVXPredAuthorsCollection authors;
    ASSERT_EQ(DataStore().Load(&authors, 0), DS_LOAD_SUCCESS);
    ASSERT_EQ(authors.GetCount(), 1);
    QVXPredSelectedAuthorsCollection chosen;
    // The three choices share author, sex and band and differ in the variable alone. Crapo has an
    // equation just for variable 2, so the other two choices name an author without one for them.
    for (int variableId : {2, 1077, 77})
    {
        QVXPredSelectedAuthor item;
        item.SetAuthor(*authors.GetItemAs(0));
        item.SetVariableId(variableId);
        item.SetSex(1);
        item.SetAgeBand(2);
        chosen.Append(item);
    }
    ASSERT_EQ(DataStore().Store(&chosen), DS_STORE_SUCCESS) << DataStore().GetLastError();
    {
        QVXSelectPFPredAuthorDlg page(DataStore(), Settings());
        page.OnInitDialog();
        ASSERT_GT(RowOf(page, 2), 0);
        EXPECT_EQ(RowOf(page, 1077), 0);
        // FVC's choice cleared.
        QComboBox* cell = page.Grid()->DropDown(4, RowOf(page, 2));
        ASSERT_NE(cell, nullptr);
        cell->setCurrentIndex(0);
        page.OnBack();
    }
    // A choice for men in the adult band sits in the MaleAdultGUID column. Testing that column for
    // NULL accepts either way of clearing it: the row removed, or the row kept with the column
    // emptied.
    EXPECT_EQ(CountSelectedRows(" WHERE ParamsDefID = 2 AND MaleAdultGUID IS NOT NULL"), 0);
    EXPECT_EQ(CountSelectedRows(" WHERE ParamsDefID = 1077 AND MaleAdultGUID IS NOT NULL"), 1);
    EXPECT_EQ(CountSelectedRows(" WHERE ParamsDefID = 77 AND MaleAdultGUID IS NOT NULL"), 1);
}
} // namespace

// On the first start's set-up, at the screen's default size and the stored
// default widths: every variable name, band heading and chosen author shows
// whole (measured in the font each cell draws with, against the width the
// cell or its drop-down's text field has on screen), and the grid needs no
// scrolling sideways.
TEST_F(QVXSelectPFPredAuthorTest, NamesAuthorsAndBandsShowWholeAtTheDefaultSizes)
{
    // The fixture deleted the definitions and authors the application started with, so both seeds
    // are stored again to give the grid its rows and chosen authors.
    ASSERT_TRUE(QVXPFVariableSeed::StoreMissing(DataStore()));
    ASSERT_TRUE(QVXPFPredictedSeed::StoreMissing(DataStore()));
    QVXSelectPFPredAuthorDlg page(DataStore(), Settings());
    page.OnInitDialog();
    // Shown, and its events processed, before anything is measured: cell rectangles and drop-down
    // sizes are settled by the layout that showing brings.
    page.show();
    QCoreApplication::processEvents();
    QVXPredAuthorGrid& grid = *page.Grid();
    // The row headers, when shown, take their room too.
    int shownWidth = grid.isColumnHidden(0) ? 0 : grid.columnWidth(0);
    int chosen = 0;
    // Stops before the id column, which is neither measured nor added to the width.
    for (int column = 1; column < QVXSelectPFPredAuthorDlg::IdColumn; ++column)
    {
        shownWidth += grid.columnWidth(column);
        // Starts at row 1, so the heading rows are measured along with the variables.
        for (int row = 1; row <= grid.Sheet().GetMaxRows(); ++row)
        {
            const QRect cell = grid.visualRect(grid.model()->index(row, column));
            if (const QComboBox* dropDown = grid.DropDown(column, row))
            {
                QStyleOptionComboBox option;
                option.initFrom(dropDown);
                option.rect = dropDown->rect();
                // Asks the style for the part of the drop-down left for text beside its arrow and
                // frame; the full width would let a cut-off name pass.
                const QRect field = dropDown->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                                      QStyle::SC_ComboBoxEditField, dropDown);
                const QString text = dropDown->currentText();
                chosen += text.isEmpty() ? 0 : 1;
                EXPECT_LE(QFontMetrics(dropDown->font()).horizontalAdvance(text), field.width())
                    << text.toStdString() << " at " << column << "," << row;
                // A drop-down wider than its cell could have room for its text and still be cut
                // off or cover its neighbour.
                EXPECT_LE(dropDown->width(), cell.width());
                continue;
            }
            const QString text = QString::fromStdString(grid.CellText(column, row));
            const QFont font =
                grid.model()->data(grid.model()->index(row, column), Qt::FontRole).value<QFont>();
            // The cell keeps a few pixels of margin on each side of its text.
            EXPECT_LE(QFontMetrics(font).horizontalAdvance(text) + 6, cell.width())
                << text.toStdString() << " at " << column << "," << row;
        }
    }
    // Shows that author names were really measured; empty drop-downs fit any width.
    EXPECT_GT(chosen, 0);
    // The viewport is the area left for cells inside the frame and beside a vertical scroll bar,
    // so columns that fit it need no sideways scrolling.
    EXPECT_LE(shownWidth, grid.viewport()->width());
    QVXSaveScreen(page, "setup-select-pulmonary-authors-first-start");
    page.reject();
}
