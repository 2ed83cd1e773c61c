/*
 * Builds a fixed grid of exercise variables, one block of rows per sex and one column per group,
 * in which cells get a drop-down of authors. SetupGrid lays out headers, labels and widths, then
 * FillFromDomain loads authors and stored selections and FillRow merges the two into tab-separated
 * lists. OnBack reads the cell texts back, matches them to the loaded authors by name and stores
 * the result. The grid is thus the working copy of the choices between loading and saving, and
 * CreateControls has to run before anything that touches m_grid. Column widths travel separately,
 * through the settings.
 */
#include "QVXSelectGXPredAuthorDlg.h"

#include "QVXAsciiCase.h"
#include "QVXColorRef.h"
#include "QVXDataStore.h"
#include "QVXPredAuthorGrid.h"
#include "QVXStravoRegistry.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPalette>

#include <algorithm>

namespace
{
const QVXControlEntry CONTROLS[] = {
    {QVXSelectGXPredAuthorDlg::IDC_BACK, QVXControlKind::BackButton, 0, "Back", {2, 165, 30, 25}},
};
// In design units, not pixels; CreateControls converts it through Builder().Pixels.
const QRect GRID_UNITS{4, 4, 248, 156};

// Two blocks of two header rows and six variables with a separator between: 2 * (2 + 6) + 1 = 17.
// The male block takes rows 1 to 8, the female block rows 10 to 17.
constexpr int ROW_COUNT = 17;
constexpr int COLUMN_COUNT = 6;
// Hidden by SetupGrid. Rows are tied to variables by their position in VariableIds, so no id is
// read back from here.
constexpr int ID_COLUMN = 6;
constexpr int FIRST_GROUP_COLUMN = 2;
constexpr int SEPARATOR_ROW = 9;
constexpr int ROW_HEIGHT_TWIPS = 275;
// These are also the sex numbers kept in the stored selections, and SaveSelections uses them less
// 1 as an array index, so they must stay 1 and 2.
constexpr int MALE = 1;
constexpr int FEMALE = 2;

// Runs parallel to VariableIds in the header: label 0 names the row of id 15, label 5 that of id
// 26. Reordering one without the other would put choices under the wrong label.
const char* const VARIABLE_LABELS[] = {"REE kcal/day",  "REE kcal/m2/hr", "VO2 Bike",
                                       "VO2 Treadmill", "Work Rate Bike", "Work Rate Treadmill"};
// Indexed by group number, in the same order as the arrays in EquationOf.
const char* const GROUP_HEADERS[] = {"Pediatric", "Adult", "Senior", "Obese"};

constexpr QVXColorRef WHITE = QVXRGB(255, 255, 255);
constexpr QVXColorRef MALE_HEADER = QVXRGB(0, 255, 0);
constexpr QVXColorRef MALE_GROUPS = QVXRGB(0, 192, 0);
constexpr QVXColorRef FEMALE_HEADER = QVXRGB(0, 255, 255);
constexpr QVXColorRef FEMALE_GROUPS = QVXRGB(0, 192, 192);

QVXColorRef ButtonFace()
{
    const QColor face = QApplication::palette().color(QPalette::Button);
    return QVXRGB(face.red(), face.green(), face.blue());
}

// The equation of a sex (1, 2) and group (0 to 3).
const std::string& EquationOf(const QVXGXPredVariable& variable, int sex, int group)
{
    // A sex other than 1 is taken as female, and the group is not checked, so callers must keep it
    // within 0 to 3. The arrays hold addresses of what the getters return by reference, so no
    // equation text is copied.
    if (sex == MALE)
    {
        const std::string* male[] = {&variable.GetMalePediatric(), &variable.GetMaleAdult(),
                                     &variable.GetMaleSenior(), &variable.GetMaleObese()};
        return *male[group];
    }
    const std::string* female[] = {&variable.GetFemalePediatric(), &variable.GetFemaleAdult(),
                                   &variable.GetFemaleSenior(), &variable.GetFemaleObese()};
    return *female[group];
}

// The width (twips) a column needs to show its labels whole; stored widths
// below it would cut them.
int NeededWidthTwips(const QVXPredAuthorGrid& grid, int column)
{
    // Room for the cell's own margins on both sides.
    constexpr int CELL_PADDING_PIXELS = 12;
    // Cells draw in the grid model's own font.
    const QFontMetrics metrics(
        grid.model()->data(grid.model()->index(1, column), Qt::FontRole).value<QFont>());
    // Column 1 takes the widest of the variable labels, the others just their group header: column
    // 4 gives GROUP_HEADERS[2], "Senior". Author names are not measured. The column must be 1 to
    // 5, since 6 would index past the headers.
    int widest = 0;
    if (column == 1)
        for (const char* label : VARIABLE_LABELS)
            widest = std::max(widest, metrics.horizontalAdvance(QString::fromUtf8(label)));
    else
        widest = metrics.horizontalAdvance(QString::fromUtf8(GROUP_HEADERS[column - 2]));
    return (widest + CELL_PADDING_PIXELS) * QVXVTKSpreadModel::TWIPS_PER_PIXEL;
}

// Flattens sex and group into the index shared by m_listTexts and m_selectedNames: male groups
// take 0 to 3, female 4 to 7. Female seniors (2, 2) give 4 + 2 = 6.
int CellIndex(int sex, int group)
{
    return (sex == MALE ? 0 : QVXSelectGXPredAuthorDlg::GroupCount) + group;
}
} // namespace

// Both references are kept for the page's whole life, and the settings are written again in the
// destructor, so both objects must outlive the page.
QVXSelectGXPredAuthorDlg::QVXSelectGXPredAuthorDlg(QVXDataStore& dataStore, QVXStravoRegistry& settings,
                                                   QWidget* parent)
    : QVXTouchPage(parent), m_dataStore(dataStore), m_settings(settings)
{
    setWindowTitle("Select GX Predicted Authors");
}

// Widths are kept however the page is left, unlike the choices. The grid still exists here,
// because Qt deletes child widgets in the base class destructor, after this body.
QVXSelectGXPredAuthorDlg::~QVXSelectGXPredAuthorDlg()
{
    StoreColumnWidths();
}

void QVXSelectGXPredAuthorDlg::CreateControls()
{
    BuildControls(CONTROLS);
    m_grid = new QVXPredAuthorGrid(this);
    m_grid->setObjectName(QString::number(IDC_GRID));
    m_grid->setGeometry(Builder().Pixels(GRID_UNITS));
}

// The layout does not depend on loaded data, as the variables and groups are fixed, so it can be
// made before the domain objects are read.
void QVXSelectGXPredAuthorDlg::LoadSettings()
{
    SetupGrid();
}

void QVXSelectGXPredAuthorDlg::FillFromDomain()
{
    // Load failures leave the collections empty: cells without lists.
    m_dataStore.Load(&m_authors, 1);
    // Both collections must be in place before FillGrid, which combines them for each cell.
    m_dataStore.Load(&m_selected);
    FillGrid();
}

void QVXSelectGXPredAuthorDlg::SetupGrid()
{
    QVXVTKSpreadModel& sheet = m_grid->Sheet();
    sheet.SetReDraw(false);
    // Set before any size is given, as the row heights and column widths below are in twips.
    sheet.SetUnitType(QVXVTKSpreadModel::UNIT_TWIPS);
    sheet.SetMaxCols(COLUMN_COUNT);
    sheet.SetMaxRows(ROW_COUNT);
    sheet.SetCol(ID_COLUMN);
    sheet.SetColHidden(true);
    for (int row = 0; row <= ROW_COUNT; ++row)
        sheet.SetRowHeight(row, ROW_HEIGHT_TWIPS);
    // The setting names do not match the headers: nAdolColWidth belongs to column 3 (Adult) and
    // nAdultColWidth to column 4 (Senior). StoreColumnWidths uses the same pairing, and the two
    // must stay alike.
    const auto& widths = m_settings.SelectGXPredAuthor;
    const int columnWidths[] = {widths.nVariableColWidth, widths.nPedColWidth, widths.nAdolColWidth,
                                widths.nAdultColWidth, widths.nObeseColWidth};
    for (int column = 1; column <= 5; ++column)
        sheet.SetColWidth(column, std::max(columnWidths[column - 1], NeededWidthTwips(*m_grid, column)));

    const QVXColorRef face = ButtonFace();
    for (int sex : {MALE, FEMALE})
    {
        const int headerRow = sex == MALE ? 1 : 10;
        m_grid->SetCell(1, headerRow, "", face);
        m_grid->SetCell(1, headerRow + 1, "", face);
        for (int group = 0; group < GroupCount; ++group)
        {
            const int column = FIRST_GROUP_COLUMN + group;
            // The sex is written in one cell of the header band, column 3; the other three get the
            // colour and no text.
            m_grid->SetCell(column, headerRow, column == 3 ? (sex == MALE ? "Male" : "Female") : "",
                            sex == MALE ? MALE_HEADER : FEMALE_HEADER);
            m_grid->SetCell(column, headerRow + 1, GROUP_HEADERS[group],
                            sex == MALE ? MALE_GROUPS : FEMALE_GROUPS);
        }
        const int firstRow = sex == MALE ? FirstMaleRow : FirstFemaleRow;
        for (int index = 0; index < VariableRows; ++index)
        {
            m_grid->SetCell(1, firstRow + index, VARIABLE_LABELS[index], WHITE);
            // The Obese column keeps the grid's own background.
            for (int column = FIRST_GROUP_COLUMN; column < FIRST_GROUP_COLUMN + GroupCount - 1; ++column)
                m_grid->SetCell(column, firstRow + index, "", WHITE);
        }
    }
    for (int column = 1; column <= COLUMN_COUNT; ++column)
        m_grid->SetCell(column, SEPARATOR_ROW, "", face);
    sheet.SetReDraw(true);
}

void QVXSelectGXPredAuthorDlg::FillGrid()
{
    for (int index = 0; index < VariableRows; ++index)
    {
        FillRow(VariableIds[index], FirstMaleRow + index, MALE);
        FillRow(VariableIds[index], FirstFemaleRow + index, FEMALE);
    }
}

// Builds the lists for both sexes but places those of the given sex, so the two calls for a
// variable each start from cleared arrays.
void QVXSelectGXPredAuthorDlg::FillRow(int variableId, int row, int sex)
{
    m_listTexts.fill("");
    m_selectedNames.fill("");
    for (int index = 0; index < m_selected.GetCount(); ++index)
    {
        const QVXGXPredSelectedAuthor* item = m_selected.GetItemAs(index);
        // Items of another variable are passed over, and so are those with a sex or group out of
        // range, which would otherwise index outside the eight cells. Should two items name the
        // same cell, the later one wins.
        if (item == nullptr || item->GetGXVariableId() != variableId ||
            (item->GetSex() != MALE && item->GetSex() != FEMALE) || item->GetGroup() < 0 ||
            item->GetGroup() >= GroupCount)
            continue;
        const int cell = CellIndex(item->GetSex(), item->GetGroup());
        // The stored choice opens the list, so it stays on offer even when no loaded author
        // carries its name.
        m_listTexts[cell] = "\t" + item->GetAuthor().GetName();
        m_selectedNames[cell] = item->GetAuthor().GetName();
    }
    for (int authorIndex = 0; authorIndex < m_authors.GetCount(); ++authorIndex)
    {
        const QVXGXPredAuthor* author = m_authors.GetItemAs(authorIndex);
        if (author == nullptr)
            continue;
        const QVXGXPredVariablesCollection& variables = author->GetVariables();
        for (int variableIndex = 0; variableIndex < variables.GetCount(); ++variableIndex)
        {
            const QVXGXPredVariable* variable = variables.GetItemAs(variableIndex);
            if (variable == nullptr || variable->GetGXVariableId() != variableId)
                continue;
            for (int cellSex : {MALE, FEMALE})
                for (int group = 0; group < GroupCount; ++group)
                {
                    const int cell = CellIndex(cellSex, group);
                    // An author is offered where its equation is not empty. The name comparison
                    // keeps the chosen author, already at the head of the list, from appearing
                    // twice.
                    if (!EquationOf(*variable, cellSex, group).empty() &&
                        !QVXAsciiEqualIgnoringCase(m_selectedNames[cell], author->GetName()))
                        m_listTexts[cell] += "\t" + author->GetName();
                }
        }
    }
    for (int group = 0; group < GroupCount; ++group)
    {
        const int cell = CellIndex(sex, group);
        // With chosen author A and another author B the text is "\tA\tB" and the index passed is
        // 1; with no choice it is 0. A cell with neither keeps what SetupGrid put there.
        if (!m_listTexts[cell].empty())
            m_grid->SetDropDown(FIRST_GROUP_COLUMN + group, row, m_listTexts[cell],
                                m_selectedNames[cell].empty() ? 0 : 1);
    }
}

// The choices are stored before accept(), so a caller that sees the page accepted finds the store
// already attempted.
void QVXSelectGXPredAuthorDlg::OnBack()
{
    SaveSelections();
    accept();
}

// Rebuilds m_selected from the grid texts alone. A blank cell also yields an item, with its author
// as Clear() left it, giving 6 * 2 * 4 = 48 items, and the regrouping below counts on that.
void QVXSelectGXPredAuthorDlg::SaveSelections()
{
    m_selected.Clear();
    QVXGXPredSelectedAuthorsCollection bySex[2];
    for (int sex : {MALE, FEMALE})
    {
        const int firstRow = sex == MALE ? FirstMaleRow : FirstFemaleRow;
        for (int index = 0; index < VariableRows; ++index)
            for (int group = 0; group < GroupCount; ++group)
            {
                QVXGXPredSelectedAuthor item;
                item.Clear();
                item.SetGXVariableId(VariableIds[index]);
                item.SetSex(sex);
                item.SetGroup(group);
                const std::string name = m_grid->CellText(FIRST_GROUP_COLUMN + group, firstRow + index);
                if (!name.empty())
                    for (int authorIndex = 0; authorIndex < m_authors.GetCount(); ++authorIndex)
                    {
                        // Of several authors with the name, the last counts.
                        const QVXGXPredAuthor* author = m_authors.GetItemAs(authorIndex);
                        if (author != nullptr && QVXAsciiEqualIgnoringCase(author->GetName(), name))
                        {
                            QVXGXPredAuthor chosen = *author;
                            // The selection takes the author without its equations; the copy is
                            // emptied, not the loaded author, which later cells still need.
                            chosen.SetVariables(QVXGXPredVariablesCollection());
                            item.SetAuthor(chosen);
                        }
                    }
                bySex[sex - 1].Append(item);
            }
    }
    // Variable by variable, so the items of one variable stay together.
    for (int index = 0; index < VariableRows; ++index)
        for (int sex = 0; sex < 2; ++sex)
            for (int group = 0; group < GroupCount; ++group)
                if (const QVXGXPredSelectedAuthor* item = bySex[sex].GetItemAs(index * GroupCount + group))
                    m_selected.Append(*item);
    // A refused store keeps the stored choices; the next opening shows them.
    m_dataStore.Store(&m_selected);
}

void QVXSelectGXPredAuthorDlg::StoreColumnWidths()
{
    // Still null if the page is destroyed before CreateControls ran; the stored widths then stay
    // as they are.
    if (m_grid == nullptr)
        return;
    const QVXVTKSpreadModel& sheet = m_grid->Sheet();
    auto& widths = m_settings.SelectGXPredAuthor;
    widths.nVariableColWidth = int(sheet.GetColWidth(1));
    widths.nPedColWidth = int(sheet.GetColWidth(2));
    widths.nAdolColWidth = int(sheet.GetColWidth(3));
    widths.nAdultColWidth = int(sheet.GetColWidth(4));
    widths.nObeseColWidth = int(sheet.GetColWidth(5));
}
