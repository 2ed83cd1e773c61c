/*
 * Builds a grid with one row per loaded lung-function variable and six author columns, three age
 * bands for each sex. FillFromDomain drives it: it loads and trims the variables, loads authors
 * and stored selections, sizes the grid to the variables and fills it row by row. Each filled row
 * carries its variable id in a hidden column, and SaveSelections relies on that id to turn cell
 * texts back into selections. Cells are numbered 0 to 5 throughout, and small helpers convert that
 * number to sex, band and equation. Column widths come from the settings and return there on
 * destruction.
 */
#include "QVXSelectPFPredAuthorDlg.h"

#include "QVXAsciiCase.h"
#include "QVXColorRef.h"
#include "QVXDataStore.h"
#include "QVXPFTestType.h"
#include "QVXPredAuthorGrid.h"
#include "QVXStravoRegistry.h"

#include <QApplication>
#include <QPalette>
#include <QResizeEvent>

#include <algorithm>

#include <cstdlib>
#include <vector>

namespace
{
const QVXControlEntry CONTROLS[] = {
    {QVXSelectPFPredAuthorDlg::IDC_BACK, QVXControlKind::BackButton, 0, "Back", {2, 165, 30, 25}},
};
// In design units. The width is a minimum, as resizeEvent may widen the grid; the height is kept.
const QRect GRID_UNITS{4, 4, 248, 156};

// Definitions below this id are the tests' own; the collection's filter for
// them, with predicted values.
constexpr int VARIABLES_WITH_PREDICTEDS = 254;
// Test types whose variables take no author here.
constexpr int REMOVED_TEST_TYPES[] = {PF_TEST_TYPE_Blood,    PF_TEST_TYPE_DLCO,     PF_TEST_TYPE_FRC,
                                      PF_TEST_TYPE_MIPMEP,   PF_TEST_TYPE_SBN2,     PF_TEST_TYPE_Dynamic,
                                      PF_TEST_TYPE_Static,   PF_TEST_TYPE_P100,     PF_TEST_TYPE_DeltaCO2,
                                      PF_TEST_TYPE_StrapRaw, PF_TEST_TYPE_StrapTGV, PF_TEST_TYPE_Pleth,
                                      PF_TEST_TYPE_FOT};

// One label column, six author columns (2 to 7) and the hidden id column 8.
constexpr int COLUMN_COUNT = 8;
constexpr int FIRST_AUTHOR_COLUMN = 2;
constexpr int ROW_HEIGHT_TWIPS = 275;
constexpr int MALE = 1;
constexpr int BAND_COUNT = 3;

const char* const BAND_HEADERS[] = {"Pediatric", "Adolescent", "Adult"};

constexpr QVXColorRef WHITE = QVXRGB(255, 255, 255);
constexpr QVXColorRef MALE_HEADER = QVXRGB(0, 255, 0);
constexpr QVXColorRef MALE_BANDS = QVXRGB(0, 192, 0);
constexpr QVXColorRef FEMALE_HEADER = QVXRGB(0, 255, 255);
constexpr QVXColorRef FEMALE_BANDS = QVXRGB(0, 192, 192);

QVXColorRef ButtonFace()
{
    const QColor face = QApplication::palette().color(QPalette::Button);
    return QVXRGB(face.red(), face.green(), face.blue());
}

// The row prefix and tint of a test type; none for the types not shown.
bool TestLook(int testType, const char*& prefix, QVXColorRef& tint)
{
    switch (testType)
    {
    case PF_TEST_TYPE_FVC:
        prefix = "FVC";
        tint = QVXRGB(255, 218, 185);
        return true;
    case PF_TEST_TYPE_MVV:
        prefix = "MVV";
        tint = QVXRGB(255, 175, 175);
        return true;
    case PF_TEST_TYPE_SVC:
        prefix = "SVC";
        tint = QVXRGB(123, 104, 238);
        return true;
    default:
        // Prefix and tint are left untouched here, so a caller must test the result before using
        // them; FillGrid starts the prefix as null.
        return false;
    }
}

// A cell's sex (1, 2) and band (0 to 2) from its index (0 to 5).
int SexOf(int cell)
{
    // Cells 0 to 2 are male and 3 to 5 female. Cell 4 is sex 2 and, by 4 % 3 = 1, the adolescent
    // band; it stands in column 2 + 4 = 6.
    return cell < BAND_COUNT ? 1 : 2;
}
int BandOf(int cell)
{
    // FillRow does the reverse with (sex - 1) * BAND_COUNT + band, so the two formulas have to
    // change together.
    return cell % BAND_COUNT;
}

// The Caucasian equation of a cell.
const std::string& CaucasianEquation(const QVXPredVariable& variable, int cell)
{
    // Listed in cell order, male bands first, to agree with SexOf and BandOf. The cell is not
    // checked and must be 0 to 5.
    const std::string* equations[] = {
        &variable.GetCaucasianMalePediatric(),    &variable.GetCaucasianMaleAdolescent(),
        &variable.GetCaucasianMaleAdult(),        &variable.GetCaucasianFemalePediatric(),
        &variable.GetCaucasianFemaleAdolescent(), &variable.GetCaucasianFemaleAdult()};
    return *equations[cell];
}

// Works on its own copy of the name and searches again after each removal, so repeated marks go
// too: "TLC (Pleth)" becomes "TLC". The mark includes its leading blank, so none is left behind.
// The loop ends because each pass shortens the text.
std::string WithoutPlethMark(std::string name)
{
    const std::string mark = " (Pleth)";
    for (size_t found = name.find(mark); found != std::string::npos; found = name.find(mark))
        name.erase(found, mark.size());
    return name;
}
} // namespace

// Store and settings are held by reference and must outlive the page; the destructor still writes
// to the settings.
QVXSelectPFPredAuthorDlg::QVXSelectPFPredAuthorDlg(QVXDataStore& dataStore, QVXStravoRegistry& settings,
                                                   QWidget* parent)
    : QVXTouchPage(parent), m_dataStore(dataStore), m_settings(settings)
{
    setWindowTitle("Select Authors");
}

// Runs however the page was closed, so widths are kept even when the choices are not. The grid, a
// child widget, is deleted later by the base class destructor.
QVXSelectPFPredAuthorDlg::~QVXSelectPFPredAuthorDlg()
{
    StoreColumnWidths();
}

void QVXSelectPFPredAuthorDlg::CreateControls()
{
    BuildControls(CONTROLS);
    m_grid = new QVXPredAuthorGrid(this);
    m_grid->setObjectName(QString::number(IDC_GRID));
    m_grid->setGeometry(Builder().Pixels(GRID_UNITS));
}

void QVXSelectPFPredAuthorDlg::FillFromDomain()
{
    // Load failures leave the collections empty: an empty grid.
    m_variables.Clear();
    // The filter has to be set before Load, which is handed this same collection.
    m_variables.SetTestType(VARIABLES_WITH_PREDICTEDS);
    m_dataStore.Load(&m_variables, 1);
    // Done before SetupGrid, which takes its row count from what remains in m_variables.
    for (int testType : REMOVED_TEST_TYPES)
        m_variables.RemoveTestTypeVariables(testType);
    m_dataStore.Load(&m_authors, 1);
    m_dataStore.Load(&m_selected);
    // The layout waits for the loads, since it needs the number of variables. FitColumns comes
    // last because it has to see the filled cells; it leaves out the hidden id column.
    SetupGrid();
    FillGrid();
    // A stored width never cuts a name, an author or a band.
    m_grid->FitColumns(1, COLUMN_COUNT - 1);
}

void QVXSelectPFPredAuthorDlg::resizeEvent(QResizeEvent* event)
{
    QVXTouchPage::resizeEvent(event);
    // Qt can deliver a resize before CreateControls has made the grid.
    if (m_grid == nullptr)
        return;
    // The grid takes the page's width, its margins kept.
    const QRect designed = Builder().Pixels(GRID_UNITS);
    // The left margin is repeated on the right. With a designed left of 8 and width of 496 pixels,
    // a page 600 wide gives max(496, 600 - 16) = 584, while a page of 400 keeps 496.
    m_grid->setGeometry(designed.left(), designed.top(),
                        std::max(designed.width(), width() - 2 * designed.left()), designed.height());
}

void QVXSelectPFPredAuthorDlg::SetupGrid()
{
    QVXVTKSpreadModel& sheet = m_grid->Sheet();
    sheet.SetReDraw(false);
    sheet.SetUnitType(QVXVTKSpreadModel::UNIT_TWIPS);
    // Row numbers say nothing here; their room goes to the authors.
    sheet.SetDisplayRowHeaders(false);
    sheet.SetMaxCols(COLUMN_COUNT);
    // Two header rows come before the variables: 5 variables give 7 rows, the variables in rows 3
    // to 7. With none loaded just the headers remain.
    const int rows = m_variables.GetCount() + 2;
    sheet.SetMaxRows(rows);
    // The ids have to be in the grid for SaveSelections but mean nothing to the operator.
    sheet.SetCol(IdColumn);
    sheet.SetColHidden(true);
    for (int row = 0; row <= rows; ++row)
        sheet.SetRowHeight(row, ROW_HEIGHT_TWIPS);
    const auto& widths = m_settings.SelectPFPredAuthor;
    // Listed by column, 1 to 7. StoreColumnWidths repeats this order, and a difference between the
    // two would swap widths at the next opening.
    const int columnWidths[] = {widths.nVariableColWidth,   widths.nMalePedColWidth,
                                widths.nMaleAdolColWidth,   widths.nMaleAdultColWidth,
                                widths.nFemalePedColWidth,  widths.nFemaleAdolColWidth,
                                widths.nFemaleAdultColWidth};
    for (int column = 1; column <= 7; ++column)
        sheet.SetColWidth(column, columnWidths[column - 1]);

    const QVXColorRef face = ButtonFace();
    m_grid->SetCell(1, 1, "", face);
    m_grid->SetCell(1, 2, "", face);
    for (int cell = 0; cell < CellCount; ++cell)
    {
        const bool male = SexOf(cell) == MALE;
        const int column = FIRST_AUTHOR_COLUMN + cell;
        // The sex is written over the middle band of its three columns; the cells on either side
        // get the colour alone.
        m_grid->SetCell(column, 1, BandOf(cell) == 1 ? (male ? "Male" : "Female") : "",
                        male ? MALE_HEADER : FEMALE_HEADER);
        m_grid->SetCell(column, 2, BAND_HEADERS[BandOf(cell)], male ? MALE_BANDS : FEMALE_BANDS);
        // Blanks the author cells of the variable rows in white; FillGrid then tints the rows it
        // fills.
        for (int row = FirstVariableRow; row <= rows; ++row)
            m_grid->SetCell(column, row, "", WHITE);
    }
    sheet.SetReDraw(true);
}

void QVXSelectPFPredAuthorDlg::FillGrid()
{
    for (int index = 0; index < m_variables.GetCount(); ++index)
    {
        const QVXVariable* variable = m_variables.GetItemAs(index);
        const char* prefix = nullptr;
        QVXColorRef tint = WHITE;
        // Another test type that the filter left keeps its row blank.
        if (variable == nullptr || !TestLook(variable->GetTestType(), prefix, tint))
            continue;
        // The row follows the variable's place in the collection, so a skipped variable leaves a
        // gap and does not move the later ones up.
        const int row = FirstVariableRow + index;
        m_grid->SetCell(1, row, std::string(prefix) + " - " + WithoutPlethMark(variable->GetUserName()),
                        tint);
        for (int column = FIRST_AUTHOR_COLUMN; column <= COLUMN_COUNT; ++column)
            m_grid->SetCell(column, row, "", tint);
        // Written as decimal text, which SaveSelections turns back into a number with atoi.
        m_grid->SetCell(IdColumn, row, std::to_string(variable->GetVariableId()), tint);
        FillRow(variable->GetVariableId(), row);
    }
}

// Merges stored choices and loaded authors into one list per cell. Both arrays are members reused
// for each row, so they are cleared first or the previous variable's authors would carry over.
void QVXSelectPFPredAuthorDlg::FillRow(int variableId, int row)
{
    m_listTexts.fill("");
    m_selectedNames.fill("");
    for (int index = 0; index < m_selected.GetCount(); ++index)
    {
        const QVXPredSelectedAuthor* item = m_selected.GetItemAs(index);
        // The range checks keep the index computed below within 0 to 5: sex 2 and band 2 give 1 *
        // 3 + 2 = 5. Later items for the same cell replace earlier ones.
        if (item == nullptr || item->GetVariableId() != variableId || item->GetSex() < 1 ||
            item->GetSex() > 2 || item->GetAgeBand() < 0 || item->GetAgeBand() >= BAND_COUNT)
            continue;
        const int cell = (item->GetSex() - 1) * BAND_COUNT + item->GetAgeBand();
        m_listTexts[cell] = "\t" + item->GetAuthor().GetName();
        m_selectedNames[cell] = item->GetAuthor().GetName();
    }
    for (int authorIndex = 0; authorIndex < m_authors.GetCount(); ++authorIndex)
    {
        const QVXPredAuthor* author = m_authors.GetItemAs(authorIndex);
        if (author == nullptr)
            continue;
        const QVXPredVariablesCollection& variables = author->GetVariables();
        for (int variableIndex = 0; variableIndex < variables.GetCount(); ++variableIndex)
        {
            const QVXPredVariable* variable = variables.GetItemAs(variableIndex);
            // Besides the id, the variable type must be 0 for an author's equation to count.
            if (variable == nullptr || variable->GetVariableId() != variableId ||
                variable->GetVariableType() != 0)
                continue;
            for (int cell = 0; cell < CellCount; ++cell)
                if (!CaucasianEquation(*variable, cell).empty() &&
                    !QVXAsciiEqualIgnoringCase(m_selectedNames[cell], author->GetName()))
                    m_listTexts[cell] += "\t" + author->GetName();
        }
    }
    for (int cell = 0; cell < CellCount; ++cell)
        if (!m_listTexts[cell].empty())
            m_grid->SetDropDown(FIRST_AUTHOR_COLUMN + cell, row, m_listTexts[cell],
                                m_selectedNames[cell].empty() ? 0 : 1);
}

// Saving comes first, so the store has been attempted by the time the page reports acceptance.
void QVXSelectPFPredAuthorDlg::OnBack()
{
    SaveSelections();
    accept();
}

void QVXSelectPFPredAuthorDlg::SaveSelections()
{
    // Also drops the loaded choices of variables that have no row, so after this call Selections()
    // holds just what the grid shows.
    m_selected.Clear();
    // Only the variables the grid shows are replaced: the choices of every
    // other variable (plethysmography, other tests) stay as stored.
    std::vector<int32_t> shown;
    const int lastRow = m_grid->Sheet().GetMaxRows();
    for (int row = FirstVariableRow; row <= lastRow; ++row)
    {
        // A blank row has id 0 and no cell text.
        const int variableId = std::atoi(m_grid->CellText(IdColumn, row).c_str());
        // The id is noted even if the row's cells are all blank. That way a variable whose choices
        // were cleared is still among those to replace, with no items to take their place.
        if (variableId != 0)
            shown.push_back(variableId);
        for (int cell = 0; cell < CellCount; ++cell)
        {
            // The drop-down yields a name, not an author, so the author is looked up again among
            // those loaded. A blank cell adds no item.
            const std::string name = m_grid->CellText(FIRST_AUTHOR_COLUMN + cell, row);
            if (name.empty())
                continue;
            for (int authorIndex = 0; authorIndex < m_authors.GetCount(); ++authorIndex)
            {
                const QVXPredAuthor* author = m_authors.GetItemAs(authorIndex);
                if (author == nullptr || !QVXAsciiEqualIgnoringCase(author->GetName(), name))
                    continue;
                QVXPredSelectedAuthor item;
                item.SetAuthor(*author);
                item.SetVariableId(variableId);
                item.SetSex(SexOf(cell));
                item.SetAgeBand(BandOf(cell));
                m_selected.Append(item);
            }
        }
    }
    // A refused store keeps the stored choices; the next opening shows them.
    m_dataStore.Store(&m_selected, shown);
}

void QVXSelectPFPredAuthorDlg::StoreColumnWidths()
{
    // Null when the page goes away before its controls were made; the settings then keep their
    // values.
    if (m_grid == nullptr)
        return;
    const QVXVTKSpreadModel& sheet = m_grid->Sheet();
    auto& widths = m_settings.SelectPFPredAuthor;
    // Pointers let one loop write all seven settings, in the column order SetupGrid reads them.
    // What is written is the width at closing, including any change FitColumns made.
    int* targets[] = {&widths.nVariableColWidth,   &widths.nMalePedColWidth,   &widths.nMaleAdolColWidth,
                      &widths.nMaleAdultColWidth,  &widths.nFemalePedColWidth, &widths.nFemaleAdolColWidth,
                      &widths.nFemaleAdultColWidth};
    for (int column = 1; column <= 7; ++column)
        *targets[column - 1] = int(sheet.GetColWidth(column));
}
