/*
 * Shows calibration results in two panels, with an optional grid of editable inputs above them,
 * and prints the same content. The setup methods only store data; OnInitDialog builds the grids
 * from it once, and both exec and PrintReport start it. Closing with OK or retry reads the input
 * grid back into m_inputs, and the result code tells how the dialog was closed. Rows and columns
 * count from 1 in the calls but are stored from 0, while panels are 0 and 1. SizeControls lays
 * everything out, with m_resizing set around the dialog's own resizes.
 */
#include "QVXVTKGXAutoCalDlg.h"

#include "QVXVTKCalResultsPnl.h"
#include "QVXVTKGXCalResultsPnl.h"
#include "QVXVTKGasCalResultsPnl.h"
#include "QVXVTKPrint.h"
#include "QVXVTKSpreadSheet.h"
#include "QVXVTKStrings.h"

#include "QVXAssert.h"
#include "QVXGlobalHelpers.h"
#include "QVXUIHooks.h"

#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace
{
const char* const CAPTION = "GX AutoCal";
const char* const DOCUMENT_NAME = "GXAutoCal Report";
const char* const PDF_SUFFIX = "_GXAutoCal";
const char* const REPORT_FACE = "Arial";
const int REPORT_PITCH_AND_FAMILY = 16;
const int REPORT_MARGIN = 150; // 1/600 inch
const short PORTRAIT = 1;
const int TITLE_FONT_CODE = 11;
const int CAPTION_SPACING = 10; // 1/600 inch
const int RULE_WIDTH = 5;       // 1/600 inch
const int BLOCK_SPACING = 100;  // 1/600 inch
const int EDGE = 5;
const int SHRINK_SLACK = 15;
const int BUTTON_WIDTH = 112;
const int BUTTON_HEIGHT = 26;
const int INPUT_COLUMN_TWIPS = 1200;
// Room beside a row heading's text, between the two gases' panels, and the
// least height of a gas's graph with its axes.
const int HEADING_PADDING = 12;
const int PANEL_GAP = 4;
const int LEAST_GRAPH_HEIGHT = 150;

QDateTime ToQDateTime(const QVXOleDateTime& time)
{
    // An invalid time has no usable fields, so it becomes a null QDateTime.
    if (time.GetStatus() != QVXOleDateTime::Status::Valid)
        return QDateTime();
    return QDateTime(QDate(time.GetYear(), time.GetMonth(), time.GetDay()),
                     QTime(time.GetHour(), time.GetMinute(), time.GetSecond()));
}
} // namespace

QVXVTKGXAutoCalDlg::QVXVTKGXAutoCalDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromLatin1(CAPTION));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_okButton = new QPushButton(QStringLiteral("Aceptar"), this);
    m_retryButton = new QPushButton(QStringLiteral("Reintentar"), this);
    m_printButton = new QPushButton(QStringLiteral("Imprimir"), this);
    for (QPushButton* button : {m_okButton, m_retryButton, m_printButton})
        button->resize(BUTTON_WIDTH, BUTTON_HEIGHT);
    // OnInitDialog chooses again once it knows whether a result failed.
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &QVXVTKGXAutoCalDlg::OnOK);
    connect(m_retryButton, &QPushButton::clicked, this, &QVXVTKGXAutoCalDlg::OnRetry);
    connect(m_printButton, &QPushButton::clicked, this, [this] { PrintReport(); });
    m_inputGrid = new QVXVTKSpreadSheet(this);
    m_inputGrid->setGeometry(16, 16, 280, 80);
    m_inputGrid->Sheet().SetEditable(true);
    // Stays hidden until OnInitDialog knows whether there are inputs to show.
    m_inputGrid->hide();
    resize(570, 330);
}

QVXVTKGXAutoCalDlg::~QVXVTKGXAutoCalDlg() = default;

bool QVXVTKGXAutoCalDlg::CheckPanel(int panel) const
{
    if (panel == 0 || panel == 1)
        return true;
    QVX_REPORT("Invalid GX Cal panel index: %d.", panel);
    return false;
}

bool QVXVTKGXAutoCalDlg::CheckPlace(int row, int column) const
{
    if (row >= 1 && row <= m_inputRows && column >= 1 && column <= m_inputColumns)
        return true;
    QVX_REPORT("Invalid row %d or column %d\n", row, column);
    return false;
}

// Must come before the input headers and values, as their setters check positions against the
// sizes stored here. The values lie row after row in one list: 2 rows of 3 columns take 6 entries.
void QVXVTKGXAutoCalDlg::SetupInputSpread(int rows, int columns)
{
    rows = std::max(0, rows);
    columns = std::max(0, columns);
    m_inputRows = rows;
    m_inputColumns = columns;
    // One positive size is enough to show the grid, even though it then has headings but no value
    // cells.
    m_hasInputs = rows > 0 || columns > 0;
    m_inputs.resize(size_t(rows) * size_t(columns));
    m_rowHeaders.resize(size_t(rows));
    m_columnHeaders.resize(size_t(columns));
}

void QVXVTKGXAutoCalDlg::SetInputColHdr(int column, const char* text)
{
    if (column < 1 || column > m_inputColumns)
    {
        QVX_REPORT("Invalid column %d\n", column);
        return;
    }
    // A null text is stored as empty, because a std::string must not be built from a null pointer.
    m_columnHeaders[size_t(column - 1)] = text == nullptr ? std::string() : text;
}

void QVXVTKGXAutoCalDlg::SetInputColHdr(int column, int stringId)
{
    // The loaded string is a temporary that lives until this call ends, by which time its text is
    // in m_columnHeaders.
    SetInputColHdr(column, QVXVTKLoadString(stringId).c_str());
}

void QVXVTKGXAutoCalDlg::SetInputRowHdr(int row, const char* text)
{
    if (row < 1 || row > m_inputRows)
    {
        QVX_REPORT("Invalid row %d\n", row);
        return;
    }
    m_rowHeaders[size_t(row - 1)] = text == nullptr ? std::string() : text;
}

void QVXVTKGXAutoCalDlg::SetInputRowHdr(int row, int stringId)
{
    SetInputRowHdr(row, QVXVTKLoadString(stringId).c_str());
}

void QVXVTKGXAutoCalDlg::SetInputVal(int row, int column, int decimals, double value)
{
    if (!CheckPlace(row, column))
        return;
    // In a grid of 3 columns, row 2 and column 3 give (2 - 1) * 3 + (3 - 1) = 5, the last entry of
    // the second row.
    m_inputs[size_t(row - 1) * size_t(m_inputColumns) + size_t(column - 1)] = {decimals, value};
}

double QVXVTKGXAutoCalDlg::GetInputVal(int row, int column) const
{
    if (!CheckPlace(row, column))
        return 0.0;
    return m_inputs[size_t(row - 1) * size_t(m_inputColumns) + size_t(column - 1)].value;
}

void QVXVTKGXAutoCalDlg::SetupPanel(int panel, const char* sensorSerialNumber, int gridRows, bool showGraph,
                                    bool showPanel)
{
    // A bad index is reported and the call ignored, leaving both panels as they were.
    if (!CheckPanel(panel))
        return;
    PanelSetup& setup = m_panels[size_t(panel)];
    setup.serialNumber = sensorSerialNumber == nullptr ? std::string() : sensorSerialNumber;
    setup.gridRows = gridRows;
    setup.showGraph = showGraph;
    setup.showPanel = showPanel;
}

void QVXVTKGXAutoCalDlg::SetSpreadRow(int panel, int row, const char* label, int decimals, double value,
                                      double low, double high)
{
    if (!CheckPanel(panel) || row < 1)
        return;
    std::vector<ResultRow>& rows = m_panels[size_t(panel)].rows;
    ResultRow entry{label == nullptr ? std::string() : label, decimals, value, low, high};
    // An existing row is pushed down rather than replaced: with rows A and B, setting row 1 to C
    // gives C, A, B. A row past the end lengthens the list instead, so setting row 5 of a list of
    // 2 also creates rows 3 and 4 with default contents.
    if (int(rows.size()) >= row)
        rows.insert(rows.begin() + (row - 1), entry);
    else
    {
        rows.resize(size_t(row));
        rows[size_t(row - 1)] = entry;
    }
}

void QVXVTKGXAutoCalDlg::SetSpreadRow(int panel, int row, int labelId, int decimals, double value, double low,
                                      double high)
{
    SetSpreadRow(panel, row, QVXVTKLoadString(labelId).c_str(), decimals, value, low, high);
}

void QVXVTKGXAutoCalDlg::SetupGraph(int panel, double targetA, double targetB, double xEnd,
                                    const std::vector<double>& markerX, const std::vector<double>& markerY,
                                    const std::vector<double>& measured, int firstIndex, int count,
                                    double xStep)
{
    // The data is only stored; OnInitDialog draws it, and only when SetupPanel asked for a graph.
    if (!CheckPanel(panel))
        return;
    PanelSetup& setup = m_panels[size_t(panel)];
    setup.targetA = targetA;
    setup.targetB = targetB;
    setup.xEnd = xEnd;
    setup.markerX = markerX;
    setup.markerY = markerY;
    setup.measured = measured;
    setup.firstIndex = firstIndex;
    setup.count = count;
    setup.xStep = xStep;
}

std::string QVXVTKGXAutoCalDlg::GetSpreadStr(int row, int column) const
{
    QVXVTKSpreadModel& sheet = m_inputGrid->Sheet();
    sheet.SetCol(column);
    sheet.SetRow(row);
    std::string text = sheet.GetText();
    // SetSpreadVal writes numbers with the user's decimal separator, so the text is converted
    // before GetSpreadVal parses it.
    ConvertDecimalSeparator(text, true);
    return text;
}

double QVXVTKGXAutoCalDlg::GetSpreadVal(int row, int column) const
{
    std::string text = GetSpreadStr(row, column);
    // strtod stops at the first character that does not fit, so "12x" gives 12 and a text without
    // a number gives 0.
    return std::strtod(text.c_str(), nullptr);
}

void QVXVTKGXAutoCalDlg::SetSpreadStr(int row, int column, const std::string& text)
{
    QVXVTKSpreadModel& sheet = m_inputGrid->Sheet();
    sheet.SetCol(column);
    sheet.SetRow(row);
    sheet.SetText(text);
}

void QVXVTKGXAutoCalDlg::SetSpreadVal(int row, int column, double value, int decimals)
{
    SetSpreadStr(row, column, FormatLocaleDecimal(std::max(0, decimals), value, false));
}

void QVXVTKGXAutoCalDlg::ReadInputVals()
{
    // Only the value is replaced; each input keeps its decimals. The numbers come from the shown
    // text, so an untouched 1.2345 shown with 2 decimals comes back as 1.23.
    for (int row = 1; row <= m_inputRows; ++row)
        for (int column = 1; column <= m_inputColumns; ++column)
            m_inputs[size_t(row - 1) * size_t(m_inputColumns) + size_t(column - 1)].value =
                GetSpreadVal(row, column);
}

void QVXVTKGXAutoCalDlg::OnInitDialog()
{
    // PrintReport may come here before or after exec does. Data stored by the setup methods after
    // the first run no longer reaches the grids.
    if (m_initialised)
        return;
    m_initialised = true;

    QVXVTKSpreadModel& sheet = m_inputGrid->Sheet();
    sheet.SetMaxCols(m_inputColumns);
    sheet.SetMaxRows(m_inputRows);
    sheet.SetUnitType(QVXVTKSpreadModel::UNIT_TWIPS);
    for (int column = 0; column <= m_inputColumns; ++column)
        sheet.SetColWidth(column, INPUT_COLUMN_TWIPS);
    sheet.SetUnitType(QVXVTKSpreadModel::UNIT_PIXELS);
    for (int column = 1; column <= m_inputColumns; ++column)
        SetSpreadStr(0, column, m_columnHeaders[size_t(column - 1)]);
    for (int row = 1; row <= m_inputRows; ++row)
    {
        SetSpreadStr(row, 0, m_rowHeaders[size_t(row - 1)]);
        for (int column = 1; column <= m_inputColumns; ++column)
        {
            const InputValue& input = m_inputs[size_t(row - 1) * size_t(m_inputColumns) + size_t(column - 1)];
            SetSpreadVal(row, column, input.value, input.decimals);
            // Acts on the cell SetSpreadVal has just made current, so it must follow the write.
            sheet.SetTypeHAlign(QVXVTKSpreadModel::HALIGN_RIGHT);
        }
    }
    // Done after the headings are in place, since the width is taken from their texts.
    m_inputGrid->FitColumnToText(0, HEADING_PADDING);
    m_inputGrid->setVisible(m_hasInputs);
    if (m_hasInputs)
        m_inputGrid->resize(width(), m_inputGrid->ContentSize().height());

    m_resultsPanel = new QVXVTKGXCalResultsPnl;
    m_resultsPanel->resize(width(), 400);
    m_resultsPanel->CreatePanel(this);
    // Starts as passed; one result outside its limits is enough to fail the whole calibration.
    m_failed = false;
    for (int panel = 0; panel <= 1; ++panel)
    {
        const PanelSetup& setup = m_panels[size_t(panel)];
        m_resultsPanel->SetSensorSerialNum(panel, setup.serialNumber);
        m_resultsPanel->SetupSpread(panel, setup.gridRows, setup.gridRows);
        m_resultsPanel->ShowGraph(panel, setup.showGraph);
        for (size_t row = 0; row < setup.rows.size(); ++row)
        {
            const ResultRow& result = setup.rows[row];
            m_resultsPanel->SetSpreadRowHdr(panel, int(row) + 1, result.label);
            // The loop goes on after a failure so that the remaining rows are filled too. Rows of
            // a panel that is not shown are judged like the others.
            if (!m_resultsPanel->SetSpreadRowVals(panel, int(row) + 1, result.value, result.decimals,
                                                  result.low, result.high))
                m_failed = true;
        }
        if (setup.showGraph)
        {
            m_resultsPanel->DrawTarget(panel, setup.targetA, setup.targetB, setup.xEnd);
            m_resultsPanel->DrawMarkers(panel, false, setup.markerX, setup.markerY);
            m_resultsPanel->GraphPoints(panel, false, setup.measured, setup.firstIndex, setup.count,
                                        setup.xStep);
        }
        m_resultsPanel->ShowPanel(panel, setup.showPanel);
    }
    m_resultsPanel->show();
    GrowToContent();
    // Enter must not accept results out of their limits: it retries them.
    QPushButton* defaultButton = m_failed ? m_retryButton : m_okButton;
    defaultButton->setDefault(true);
    defaultButton->setFocus();
    // Through exec this runs before QDialog::exec, so the message appears ahead of the dialog
    // itself.
    if (m_failed)
        QVXMessageBox(QVXVTKLoadString(IDS_VTK_CAL_FAILED) + "\n" +
                      QVXVTKLoadString(IDS_VTK_CHANGE_SAMPLE_LINE));
    // GrowToContent has made room for the grids and graphs; this pass lays the controls out at
    // that size and takes off height the content leaves unused.
    SizeControls(true);
}

int QVXVTKGXAutoCalDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void QVXVTKGXAutoCalDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The dialog's own resizes set the flag, which keeps the layout from starting again inside
    // itself.
    if (!m_resizing)
        SizeControls(false);
}

void QVXVTKGXAutoCalDlg::GrowToContent()
{
    // The template's sizes were made for narrower fonts than the screen's:
    // the dialog grows until the grids show whole and each gas's graph has
    // room for its axes.
    SizeControls(false);
    int shownPanels = 0;
    int widestGrid = 0;
    int missingHeight = 0;
    for (int panel = 0; panel <= 1; ++panel)
    {
        QVXVTKGasCalResultsPnl* gas = m_resultsPanel->GasPanel(panel);
        // A panel that is not shown must not add to the size. The layout has to be done before its
        // heights are read below.
        if (gas == nullptr || gas->Results() == nullptr || !m_panels[size_t(panel)].showPanel)
            continue;
        gas->LayOut();
        ++shownPanels;
        widestGrid = std::max(widestGrid, gas->Results()->Grid()->ContentSize().width() + 2);
        // The graph has what is left under the results. In a panel 300 high whose results end at
        // 200 that is 100, so 50 is missing to reach 150. The larger shortage of the two panels
        // counts.
        if (m_panels[size_t(panel)].showGraph)
            missingHeight = std::max(
                missingHeight, LEAST_GRAPH_HEIGHT - (gas->height() - gas->Results()->geometry().bottom()));
    }
    // Each panel gets the width of the widest grid: two at 290 need 2 * 290 + 4 = 584. With no
    // panel shown the sum is -4 and the present width stands.
    int wantedWidth = std::max(width(), shownPanels * widestGrid + (shownPanels - 1) * PANEL_GAP);
    if (m_hasInputs)
        wantedWidth = std::max(wantedWidth, m_inputGrid->ContentSize().width());
    const int wantedHeight = height() + std::max(0, missingHeight);
    if (wantedWidth == width() && wantedHeight == height())
        return;
    // The resize event needs no layout here, because OnInitDialog calls SizeControls right
    // afterwards.
    m_resizing = true;
    resize(wantedWidth, wantedHeight);
    m_resizing = false;
}

void QVXVTKGXAutoCalDlg::SizeControls(bool shrinkToContent)
{
    // A resize can come before OnInitDialog has made the results panel.
    if (m_resultsPanel == nullptr)
        return;
    int clientWidth = width(), clientHeight = height();
    int buttonTop = clientHeight - EDGE - m_okButton->height();
    // The buttons are centred at one, two and three quarters of the width. In a dialog 600 wide,
    // buttons of 112 start at 94, 244 and 394.
    int quarter = clientWidth / 4;
    int okLeft = quarter - m_okButton->width() / 2;
    m_okButton->move(okLeft, buttonTop);
    m_retryButton->move(okLeft + quarter, buttonTop);
    m_printButton->move(okLeft + 2 * quarter, buttonTop);

    int gridHeight = 0;
    int resultsTop = EDGE;
    if (m_hasInputs)
    {
        gridHeight = m_inputGrid->height();
        m_inputGrid->setGeometry(0, 0, clientWidth, gridHeight);
        resultsTop = gridHeight;
    }
    // The panel takes the space between the inputs and the buttons; the lower bound of 0 covers a
    // dialog too low to hold it.
    m_resultsPanel->setGeometry(0, resultsTop, clientWidth, std::max(0, buttonTop - EDGE - resultsTop));
    // A hidden panel takes its resize event only when shown: its content
    // height is read below.
    m_resultsPanel->LayOut();

    if (shrinkToContent)
    {
        // The height between the content and the buttons, less some slack. With the buttons at
        // 400, no inputs and content 300 high, 85 is spare: the buttons go to 315 and the dialog
        // ends at 315 + 26 + 5 = 346.
        int spare = buttonTop - gridHeight - m_resultsPanel->ContentHeight() - SHRINK_SLACK;
        if (spare > 0)
        {
            m_resizing = true;
            resize(clientWidth, buttonTop - spare + m_okButton->height() + EDGE);
            m_resizing = false;
            int movedTop = buttonTop - spare;
            // The guarded resize above ran no layout, so the buttons are moved up here.
            for (QPushButton* button : {m_okButton, m_retryButton, m_printButton})
                button->move(button->x(), movedTop);
        }
    }
    update();
}

void QVXVTKGXAutoCalDlg::OnRetry()
{
    // Read before closing, so that the caller gets the edited inputs from GetInputVal for the next
    // attempt.
    ReadInputVals();
    done(RESULT_RETRY);
}

void QVXVTKGXAutoCalDlg::OnOK()
{
    ReadInputVals();
    // Results accepted although out of limits have their own code, so the caller can tell them
    // from good ones.
    done(m_failed ? RESULT_OK_OUT_OF_LIMITS : RESULT_OK);
}

// QDialog's handling of the window's close button calls this too, so closing the window has the
// same result.
void QVXVTKGXAutoCalDlg::reject()
{
    // Escape keeps the stored values and says so with its own code.
    done(RESULT_CANCELLED);
}

std::string QVXVTKGXAutoCalDlg::PDFFileName(const QVXOleDateTime& time)
{
    std::tm value{};
    // std::tm counts years from 1900 and months from 0, so 5 March 2024 is stored as 124, 2 and 5.
    value.tm_year = time.GetYear() - 1900;
    value.tm_mon = time.GetMonth() - 1;
    value.tm_mday = time.GetDay();
    value.tm_hour = time.GetHour();
    value.tm_min = time.GetMinute();
    value.tm_sec = time.GetSecond();
    char text[64] = {};
    // In the "C" locale 5 March 2024 at 09:07:03 gives Mar_05_2024_09_07_03 before the suffix. An
    // invalid time, or a text too long for the buffer, leaves the suffix alone, without its
    // leading underscore.
    if (time.GetStatus() != QVXOleDateTime::Status::Valid ||
        std::strftime(text, sizeof text, "%b_%d_%Y_%H_%M_%S", &value) == 0)
        return std::string(PDF_SUFFIX + 1);
    return std::string(text) + PDF_SUFFIX;
}

bool QVXVTKGXAutoCalDlg::PrintReport()
{
    // A name that cannot be preset must not leave an older one in place.
    if (!SetPDFOutputFile(PDFFileName(m_calTime)))
        ResetPDFOutputFile();
    QVXVTKPrint print;
    QRect page;
    // A failed Init ends the job here, before anything is drawn and without Cleanup.
    if (!print.Init(false, DOCUMENT_NAME, REPORT_PITCH_AND_FAMILY, REPORT_FACE, REPORT_MARGIN, REPORT_MARGIN,
                    REPORT_MARGIN, REPORT_MARGIN, page, PORTRAIT))
        return false;
    PrintReport(print, page);
    print.Cleanup();
    return true;
}

// The page is a copy whose top moves down past each block, so the caller's rectangle stays as it
// was.
void QVXVTKGXAutoCalDlg::PrintReport(QVXPrintCanvas& print, QRect page)
{
    // The report is drawn from the grids, so they must exist even if the dialog has not been
    // shown.
    OnInitDialog();
    QSize caption = print.DrawTextA(windowTitle(), page.left(), page.top(), QVXPrintCanvas::TA_LEFT,
                                    TITLE_FONT_CODE, QVXPrintCanvas::BLACK);
    print.DrawTextA(QVXPrintCanvas::FormatUserDateTime(ToQDateTime(m_calTime)), page.right(), page.top(),
                    QVXPrintCanvas::TA_RIGHT, TITLE_FONT_CODE, QVXPrintCanvas::BLACK);
    // Spacings are kept in 1/600 inch and converted for the printer before they are added.
    page.setTop(page.top() + caption.height() + print.AdjustForPrintQuality(CAPTION_SPACING));
    print.DrawHorzLine(page.left(), page.right(), page.top(), QVXPrintCanvas::BLACK,
                       print.AdjustForPrintQuality(RULE_WIDTH));
    page.setTop(page.top() + print.AdjustForPrintQuality(BLOCK_SPACING));
    if (m_hasInputs)
    {
        int lastRow = m_inputGrid->Sheet().GetMaxRows();
        // The sheet itself is printed, so edits that ReadInputVals has not yet stored appear in
        // the report.
        print.DrawSpread(true, &page, &m_inputGrid->Sheet(), 0, lastRow, false, false);
        page.setTop(page.top() + print.AdjustForPrintQuality(BLOCK_SPACING));
    }
    // The results come last and get what is left of the page.
    m_resultsPanel->Print(print, page);
}
