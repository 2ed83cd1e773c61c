/*
 * Turns report rows into a grid of label, value and limits, and prints that grid to a PDF. The
 * constructor fills the sheet once and the destructor writes the column widths back, so the
 * settings passed in must outlive the panel. Print draws from the same sheet the screen shows; it
 * changes some text colours for the job and restores them before it returns.
 */
#include "QVXCalSpreadPnl.h"

#include "QVXCalLog.h"
#include "QVXProvisorStrings.h"
#include "QVXVTKPrint.h"
#include "QVXVTKSpreadModel.h"
#include "QVXVTKSpreadSheet.h"

#include <QPageSize>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace
{
constexpr int TEXT_TITLE = 10007;
constexpr int TEXT_VALUE = 10004;
constexpr int TEXT_MIN = 10054;
constexpr int TEXT_MAX = 10055;
// Colours are written blue, green, red from the high byte down, so red is 0x0000FF.
constexpr QVXColorRef WHITE = 0xFFFFFF;
constexpr QVXColorRef BLACK = 0x000000;
constexpr QVXColorRef RED = 0x0000FF;
constexpr int GRID_MARGIN = 5;
// The labels ("Humidity Offset (V)", a step's title and date) start this
// wide and widen to fit whole.
constexpr int LABEL_COLUMN_PIXELS = 190;
constexpr int LABEL_PADDING = 8;
// Print job: 1/600 inch margins, portrait.
constexpr int PRINT_MARGIN = 150;
constexpr int PRINT_FONT_BASE = 16;
constexpr short PORTRAIT = 1;
constexpr int HEADING_FONT = 6;
// Centred on the page's middle, its top at the page's top.
constexpr int HEADING_ALIGNMENT = QVXPrintCanvas::TA_CENTER + QVXPrintCanvas::TA_TOP;
constexpr int HEADING_GAP = 10;
constexpr int RULE_WIDTH = 5;
constexpr int RULE_GAP = 25;

// Grows the sheet first where the cell lies outside it, with columns capped at COLUMN_COUNT. The
// cell stays current afterwards, and FillGrid relies on that: colour and border calls that follow
// act on the cell just written.
void SetCell(QVXVTKSpreadModel& grid, int column, int row, const std::string& text)
{
    if (row > grid.GetMaxRows())
        grid.SetMaxRows(row);
    if (column > grid.GetMaxCols())
        grid.SetMaxCols(std::min(column, QVXCalSpreadPnl::COLUMN_COUNT));
    grid.SetCol(column);
    grid.SetRow(row);
    grid.SetText(text);
}
} // namespace

QVXCalSpreadPnl::QVXCalSpreadPnl(CAL_SPREAD_SETTINGS* settings, const std::string& header,
                                 const std::vector<LOG_ENTRY>& rows, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_header(header), m_grid(new QVXVTKSpreadSheet(this))
{
    // Without settings the grid is built from a default set, and the destructor has nowhere to
    // keep the widths.
    FillGrid(m_grid->Sheet(), rows, m_settings != nullptr ? *m_settings : CAL_SPREAD_SETTINGS());
    // A stored width narrower than a step's heading would hide its date.
    m_grid->FitColumnToText(1, LABEL_PADDING);
}

QVXCalSpreadPnl::~QVXCalSpreadPnl()
{
    if (m_settings == nullptr)
        return;
    const QVXVTKSpreadModel& grid = m_grid->Sheet();
    // Column 0, the row header, is stored too, so an index in the list is the column number: four
    // columns give five widths. The sheet is a child widget and is deleted only after this body
    // has run.
    m_settings->colWidths.clear();
    for (int column = 0; column <= grid.GetMaxCols(); ++column)
        m_settings->colWidths.push_back(int(grid.GetColWidth(column)));
}

void QVXCalSpreadPnl::FillGrid(QVXVTKSpreadModel& grid, const std::vector<LOG_ENTRY>& rows,
                               const CAL_SPREAD_SETTINGS& settings)
{
    // Starts with a single row; SetCell adds the others as they are filled.
    grid.SetMaxRows(1);
    grid.SetMaxCols(COLUMN_COUNT);
    // The rows need no headers: an empty column would push the limits out;
    // a window made narrower than the grid scrolls to the columns it hides.
    grid.SetScrollBars(1);
    grid.SetDisplayRowHeaders(false);
    grid.SetRowHeight(0, grid.GetRowHeight(1));
    grid.SetColWidth(1, LABEL_COLUMN_PIXELS);
    SetCell(grid, 1, 0, " ");
    SetCell(grid, 2, 0, ProvisorString(TEXT_VALUE));
    SetCell(grid, 3, 0, ProvisorString(TEXT_MIN));
    SetCell(grid, 4, 0, ProvisorString(TEXT_MAX));
    // Holds the grid row of each entry under the entry's own index, so a report row's place in the
    // grid comes from here and not from its position in the list.
    const std::vector<int> gridRows = QVXCalLog::GridRows(rows);
    for (size_t index = 0; index < rows.size(); ++index)
    {
        const LOG_ENTRY& entry = rows[index];
        const int row = gridRows[index];
        SetCell(grid, 1, row, entry.label);
        if (entry.kind != LOG_ENTRY::Value)
        {
            // A heading has no value or limits, but its underline runs across all columns. SetCell
            // left only the label's cell current, so the loop selects each cell itself.
            for (int column = 1; column <= COLUMN_COUNT; ++column)
            {
                grid.SetCol(column);
                grid.SetRow(row);
                grid.SetCellBorderType(QVXVTKSpreadModel::BORDER_BOTTOM);
                grid.SetCellBorderColor(BLACK);
            }
            continue;
        }
        SetCell(grid, 2, row, QVXCalLog::ValueCellText(entry, settings.failureDrawMode));
        // The colours and borders from here to the end of the switch apply to the value cell. They
        // must come before the limits are written, because SetCell then makes another cell
        // current.
        grid.SetForeColor(BLACK);
        if (entry.failed)
        {
            switch (settings.failureDrawMode)
            {
            case QVXCalLog::FAILURE_MODE_FRAME:
                grid.SetCellBorderType(QVXVTKSpreadModel::BORDER_LEFT | QVXVTKSpreadModel::BORDER_RIGHT |
                                       QVXVTKSpreadModel::BORDER_TOP | QVXVTKSpreadModel::BORDER_BOTTOM);
                grid.SetCellBorderColor(RED);
                grid.SetForeColor(RED);
                grid.SetOutOfRange(true);
                break;
            case QVXCalLog::FAILURE_MODE_ASTERISK:
                // The asterisk is in the text already.
                grid.SetForeColor(RED);
                break;
            default:
                // Print looks for exactly this pair, white on red, to find the cells it has to
                // recolour.
                grid.SetBackColor(RED);
                grid.SetForeColor(WHITE);
                grid.SetOutOfRange(true);
                break;
            }
        }
        SetCell(grid, 3, row, entry.min);
        SetCell(grid, 4, row, entry.max);
    }
    // Converted to int before subtracting, so an empty list gives -1 and the loop does not run;
    // unsigned arithmetic would wrap to a huge index. Five stored widths give 4 and cover columns
    // 0 to 4. Applied last, stored widths override the label column's starting width.
    const int stored = int(settings.colWidths.size()) - 1;
    for (int column = 0; column <= std::min(grid.GetMaxCols(), stored); ++column)
        grid.SetColWidth(column, settings.colWidths[size_t(column)]);
}

std::string QVXCalSpreadPnl::Heading(const std::string& header)
{
    std::string heading = ProvisorString(TEXT_TITLE);
    if (!header.empty())
        heading += " [" + header + "]";
    heading += " Version ";
    heading += QVX_PRODUCT_VERSION;
    return heading;
}

int QVXCalSpreadPnl::Print(const std::string& pdfPath)
{
    QVXVTKPrint print;
    QRect page;
    const std::string title = ProvisorString(TEXT_TITLE);
    std::unique_ptr<QVXPrintTarget> target =
        QVXVTKPrint::PdfFileTarget(pdfPath, QPageSize(QPageSize::Letter));
    if (!target || !print.Init(std::move(target), title.c_str(), PRINT_FONT_BASE, "Arial", PRINT_MARGIN,
                               PRINT_MARGIN, PRINT_MARGIN, PRINT_MARGIN, page, PORTRAIT))
        return 0;
    const QSize headingSize = print.DrawTextA(QString::fromStdString(Heading(m_header)), page.center().x(),
                                              page.top(), HEADING_ALIGNMENT, HEADING_FONT, BLACK);
    // The heading and the rule each push the top of the page area down, so the grid begins below
    // them.
    page.setTop(page.top() + headingSize.height() + print.AdjustForPrintQuality(HEADING_GAP));
    print.DrawHorzLine(page.left(), page.right(), page.top(), BLACK, print.AdjustForPrintQuality(RULE_WIDTH));
    page.setTop(page.top() + print.AdjustForPrintQuality(RULE_GAP));
    QVXVTKSpreadModel& grid = m_grid->Sheet();
    // Paper shows no cell backgrounds: a failed value written white on its
    // red cell prints red (with the out-of-range mark) instead.
    std::vector<int> whiteOnRed;
    for (int row = 1; row <= grid.GetMaxRows(); ++row)
    {
        // Only the value column is checked, since FillGrid colours no other.
        grid.SetCol(2);
        grid.SetRow(row);
        if (grid.GetBackColor() == RED && grid.GetForeColor() == WHITE)
        {
            whiteOnRed.push_back(row);
            grid.SetForeColor(RED);
        }
    }
    int pages = 1;
    int firstRow = 1;
    for (;;)
    {
        // A fresh copy for each page: both draws take the area by address, and the page rectangle
        // itself has to stay as it was.
        QRect area = page;
        // First and last row are both 0 in this call, which repeats the column titles at the top
        // of each page.
        int headingRow = 0;
        print.DrawSpread(true, &area, &grid, 0, headingRow, false, true);
        int lastRow = grid.GetMaxRows();
        // A page that takes no row at all would never end the job.
        if (print.DrawSpread(true, &area, &grid, firstRow, lastRow, false, true) ||
            lastRow >= grid.GetMaxRows())
            break;
        // DrawSpread leaves in lastRow the last row it put on the page. If 45 of 60 rows fit, the
        // next page starts at row 46 and the loop ends once row 60 is drawn.
        firstRow = lastRow + 1;
        if (!print.NewPage(page))
            break;
        ++pages;
    }
    print.Cleanup();
    // The screen shares this sheet, so the white text has to return. The rows were noted
    // beforehand because red on red can no longer be told from the colours alone.
    for (int row : whiteOnRed)
    {
        grid.SetCol(2);
        grid.SetRow(row);
        grid.SetForeColor(WHITE);
    }
    return pages;
}

int QVXCalSpreadPnl::WidthShowingAll() const
{
    // Content 500 wide with a 17 pixel scroll bar needs 527, counting the margin on both sides.
    // The bar is included even when it is hidden.
    return m_grid->ContentSize().width() + m_grid->verticalScrollBar()->sizeHint().width() + 2 * GRID_MARGIN;
}

void QVXCalSpreadPnl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_grid->setGeometry(rect().adjusted(GRID_MARGIN, GRID_MARGIN, -GRID_MARGIN, -GRID_MARGIN));
}
