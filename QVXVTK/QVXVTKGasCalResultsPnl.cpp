/*
 * Stacks a coloured caption, a grid of results and a chart for one gas, on screen and on paper.
 * CreatePanel builds the three parts and has to come before the calls that fill the grid and the
 * chart. The chart draws three series from one data object: the target line, the measured curve
 * and the markers; the drawing methods change that data and then set Repaint. LayOut gives the
 * chart the height left under the grid, or shrinks the panel when the graph is hidden. Print keeps
 * the same order from top to bottom.
 */
#include "QVXVTKGasCalResultsPnl.h"

#include "QVXVTKCalResultsPnl.h"
#include "QVXVTKChartWnd.h"
#include "QVXPrintCanvas.h"
#include "QVXVTKStrings.h"

#include "QVXChartFont.h"

#include <QLabel>

#include <algorithm>

namespace
{
const int CAPTION_GAP = 2;
const int CAPTION_POINTS = 16;
const int TITLE_FONT_CODE = 11; // size class 3, bold
const int CAPTION_SPACING = 10; // 1/600 inch
const int RULE_WIDTH = 5;       // 1/600 inch
const int AFTER_RULE = 100;     // 1/600 inch
const size_t X_CAPTION_LIMIT = 49;
const double TARGET_MARGIN = 1.0;
// Leaves a target of 0 half a unit above the bottom of the chart instead of on its edge.
const double LOWEST_AXIS = -0.5;
const double HIGHEST_AXIS = 100.0;

const QVXChartStyle targetStyle{3, 1, 0, 1, 1, 0, 0};
const QVXChartStyle measuredStyle{2, 1, 0, 2, 1, 0, 0};
const QVXChartStyle markerStyle{1, 1, 0, 0, 13, 0, 7};
} // namespace

QVXVTKGasCalResultsPnl::QVXVTKGasCalResultsPnl(QWidget* parent) : QWidget(parent) {}

QVXVTKGasCalResultsPnl::~QVXVTKGasCalResultsPnl() = default;

void QVXVTKGasCalResultsPnl::CreatePanel(QWidget* parent)
{
    setParent(parent);
    m_caption = new QLabel(this);
    m_caption->setAutoFillBackground(true);
    QFont captionFont = QVXChartFont::FromDescription("Times New Roman");
    captionFont.setPointSize(CAPTION_POINTS);
    m_caption->setFont(captionFont);
    m_results = new QVXVTKCalResultsPnl;
    m_results->CreatePanel(this);

    // The chart receives this shared pointer below, so the drawing methods edit the data through
    // m_data without handing it over again.
    m_data = std::make_shared<QVXChartData>(QVXChartData::General, 3, 0);
    // Repaint stays off until the data, styles and titles are in place, and is switched on just
    // before the window is made.
    m_chart.SetValues({{QVX_CHART_Repaint, 0},
                       {QVX_CHART_Background, 0xFFFFFF},
                       {QVX_CHART_Foreground, 0},
                       {QVX_CHART_Data, QVariant::fromValue(m_data)},
                       {QVX_CHART_Font, QStringLiteral("Microsoft Sans Serif,9")},
                       {QVX_CHART_YTitleRotation, 2}});
    m_chart.SetDataStyle(1, TARGET_SERIES, targetStyle);
    m_chart.SetDataStyle(1, MEASURED_SERIES, measuredStyle);
    m_chart.SetDataStyle(1, MARKER_SERIES, markerStyle);
    std::string xCaption = QVXVTKLoadString(IDS_VTK_TIME_AXIS).substr(0, X_CAPTION_LIMIT);
    m_chart.SetValue(QVX_CHART_XTitle, QString::fromStdString(xCaption));
    m_chart.SetValue(QVX_CHART_Repaint, 1);
    m_chartWindow = new QVXVTKChartWnd(m_chart, this);

    // Needs the grid and the data made above, and gives the target series its first point.
    Clear();
    m_caption->hide();
    show();
    LayOut();
}

void QVXVTKGasCalResultsPnl::SetupSpread(int rows, int visibleRows)
{
    if (m_results == nullptr)
        return;
    m_results->Setup(rows, visibleRows);
    // The chart starts where the grid ends, so it has to be placed anew after the grid is set up.
    LayOut();
}

void QVXVTKGasCalResultsPnl::SetSpreadRowHdr(int row, const std::string& text)
{
    if (m_results != nullptr)
        m_results->SetRowHdr(row, text);
}

void QVXVTKGasCalResultsPnl::SetSpreadRowHdr(int row, int stringId)
{
    SetSpreadRowHdr(row, QVXVTKLoadString(stringId));
}

bool QVXVTKGasCalResultsPnl::SetSpreadRowVals(int row, double value, int decimals, double low, double high)
{
    // Without a grid the limits are still tested, so the caller gets a verdict although nothing is
    // displayed.
    if (m_results == nullptr)
        return QVXVTKCalResultsPnl::WithinLimits(value, low, high);
    return m_results->SetRowVals(row, value, decimals, low, high);
}

void QVXVTKGasCalResultsPnl::SetLbl(const std::string& text, QVXColorRef textColour, QVXColorRef background,
                                    int alignment)
{
    // Print draws from this copy and not from the label, so it is stored even before the label
    // exists.
    m_captionText = text;
    m_hasCaption = !text.empty();
    if (m_caption == nullptr)
        return;
    m_caption->setText(QString::fromStdString(text));
    // 2 is right and 3 is centred; other values, 1 included, fall back to left.
    Qt::Alignment align =
        alignment == 2 ? Qt::AlignRight : (alignment == 3 ? Qt::AlignHCenter : Qt::AlignLeft);
    m_caption->setAlignment(align | Qt::AlignVCenter);
    QPalette palette = m_caption->palette();
    palette.setColor(QPalette::WindowText, QVXToQColor(textColour));
    palette.setColor(QPalette::Window, QVXToQColor(background));
    m_caption->setPalette(palette);
    // The room for the caption is reserved by LayOut, which is not called here.
    m_caption->setVisible(m_hasCaption);
}

void QVXVTKGasCalResultsPnl::SetLbl(int stringId, QVXColorRef textColour, QVXColorRef background,
                                    int alignment)
{
    SetLbl(QVXVTKLoadString(stringId), textColour, background, alignment);
}

// Call it after CreatePanel, which sets the series styles again and would undo the colour.
void QVXVTKGasCalResultsPnl::SetGraphLbl(const std::string& text, QVXColorRef colour)
{
    m_chart.SetValues({{QVX_CHART_YTitle, QString::fromStdString(text)}, {QVX_CHART_YTitleRotation, 2}});
    // The styles are read back first so that just their colour changes. The markers keep their
    // own.
    QVXChartStyle target = m_chart.GetDataStyle(1, TARGET_SERIES);
    QVXChartStyle measured = m_chart.GetDataStyle(1, MEASURED_SERIES);
    target.colour = colour;
    measured.colour = colour;
    m_chart.SetDataStyle(1, TARGET_SERIES, target);
    m_chart.SetDataStyle(1, MEASURED_SERIES, measured);
}

void QVXVTKGasCalResultsPnl::SetGraphLbl(int stringId, QVXColorRef colour)
{
    SetGraphLbl(QVXVTKLoadString(stringId), colour);
}

// Hiding the graph shrinks the panel to its grid. Showing it again does not restore the height:
// the chart has the 2 pixels left under the grid until the owner resizes the panel.
void QVXVTKGasCalResultsPnl::ShowGraph(bool show, bool asWideAsGrid)
{
    m_showGraph = show;
    m_graphAsWideAsGrid = asWideAsGrid;
    if (m_chartWindow != nullptr)
        m_chartWindow->setVisible(show);
    LayOut();
}

void QVXVTKGasCalResultsPnl::Clear()
{
    if (m_results != nullptr)
        m_results->Clear();
    if (!m_data)
        return;
    m_data->Clear();
    // The target series keeps one point at the origin instead of staying empty. The axis ranges
    // are not touched and remain as the last DrawTarget set them.
    m_data->SetXData(TARGET_SERIES, {0.0});
    m_data->SetYData(TARGET_SERIES, {0.0});
    m_chart.SetValue(QVX_CHART_Repaint, 1);
    repaint();
}

void QVXVTKGasCalResultsPnl::DrawTarget(double a, double b, double xEnd, bool atLower)
{
    // The axis reaches 1 beyond both targets but stays within -0.5 and 100. Targets 16 and 21 give
    // 15 to 22, in either order; targets 0 and 5 give -0.5 to 6.
    double low = std::max(std::min(a, b) - TARGET_MARGIN, LOWEST_AXIS);
    double high = std::min(std::max(a, b) + TARGET_MARGIN, HIGHEST_AXIS);
    m_chart.SetValues({{QVX_CHART_Repaint, 0},
                       {QVX_CHART_YMin, low},
                       {QVX_CHART_YMax, high},
                       {QVX_CHART_XMin, 0.0},
                       {QVX_CHART_XMax, xEnd},
                       {QVX_CHART_XOrigin, 0.0},
                       {QVX_CHART_YOrigin, low}});
    // Of targets 16 and 21 the level line is drawn at 16 with atLower set, otherwise at 21.
    double y = atLower ? std::min(a, b) : std::max(a, b);
    if (m_data)
    {
        m_data->SetXData(TARGET_SERIES, {0.0, xEnd});
        m_data->SetYData(TARGET_SERIES, {y, y});
    }
    m_chart.SetValue(QVX_CHART_Repaint, 1);
}

void QVXVTKGasCalResultsPnl::DrawMarkers(bool append, const std::vector<double>& xValues,
                                         const std::vector<double>& yValues)
{
    if (!m_data)
        return;
    // Surplus values in the longer vector are dropped: 3 x values and 2 y values give 2 markers.
    size_t count = std::min(xValues.size(), yValues.size());
    std::vector<double> x = append ? *m_data->XData(MARKER_SERIES) : std::vector<double>();
    std::vector<double> y = append ? *m_data->YData(MARKER_SERIES) : std::vector<double>();
    x.insert(x.end(), xValues.begin(), xValues.begin() + long(count));
    y.insert(y.end(), yValues.begin(), yValues.begin() + long(count));
    m_data->SetXData(MARKER_SERIES, x);
    m_data->SetYData(MARKER_SERIES, y);
    m_chart.SetValue(QVX_CHART_Repaint, 1);
}

void QVXVTKGasCalResultsPnl::GraphPoints(bool append, const std::vector<double>& values, int first, int count,
                                         double xStep)
{
    if (!m_data)
        return;
    first = std::max(0, first);
    // Clips the run to the end of the data. With 10 values, first 8 and count 5 leave 2 points,
    // and first 12 leaves none.
    if (first + count > int(values.size()))
        count = std::max(0, int(values.size()) - first);
    std::vector<double> x = append ? *m_data->XData(MEASURED_SERIES) : std::vector<double>();
    std::vector<double> y = append ? *m_data->YData(MEASURED_SERIES) : std::vector<double>();
    // With no points to add, no hole is written either.
    if (append && count > 0)
    {
        // A hole keeps the new run apart from the old one.
        x.push_back(m_data->GetHole());
        y.push_back(m_data->GetHole());
    }
    for (int index = first; index < first + count; ++index)
    {
        // The x value follows the position in values, not in the run: with an xStep of 0.1, index
        // 50 lies at 5 even if it is the first point drawn.
        x.push_back(xStep * index);
        y.push_back(values[size_t(index)]);
    }
    m_data->SetXData(MEASURED_SERIES, x);
    m_data->SetYData(MEASURED_SERIES, y);
    m_chart.SetValue(QVX_CHART_Repaint, 1);
}

int QVXVTKGasCalResultsPnl::ContentHeight() const
{
    // With the graph hidden LayOut has already shrunk the panel, so this is the height of its
    // content; with the graph shown it is the height the owner gave.
    return height();
}

void QVXVTKGasCalResultsPnl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_resizing)
        LayOut();
}

void QVXVTKGasCalResultsPnl::LayOut()
{
    if (m_chartWindow == nullptr || m_results == nullptr)
        return;
    int clientWidth = width();
    int captionHeight = m_caption->sizeHint().height();
    m_caption->setGeometry(0, 0, clientWidth - 1, captionHeight);
    // A caption 25 high puts the grid at 27. With a grid 100 high the results end at 127, and a
    // panel without its graph becomes 129 high.
    int top = m_hasCaption ? captionHeight + CAPTION_GAP : 0;
    m_results->setGeometry(0, top, clientWidth - 1, m_results->height());
    int resultsBottom = top + m_results->height();
    if (m_showGraph)
    {
        int gridWidth = 0, gridHeight = 0;
        m_results->GetSpreadDimensions(gridWidth, gridHeight);
        int chartWidth = m_graphAsWideAsGrid ? gridWidth : clientWidth - 1;
        // Stays at 0 when the grid is taller than the panel.
        int chartHeight = std::max(0, height() - resultsBottom);
        m_chartWindow->setGeometry(0, resultsBottom, chartWidth, chartHeight);
        // The chart keeps the window's size, so a print-out keeps its proportions.
        m_chart.SetValues({{QVX_CHART_Width, chartWidth}, {QVX_CHART_Height, chartHeight}});
    }
    else
    {
        // The resize leads back to resizeEvent, which would otherwise start LayOut again from
        // within itself.
        m_resizing = true;
        resize(width(), resultsBottom + CAPTION_GAP);
        m_resizing = false;
    }
    update();
}

// The caption moves the top of rect down, so the caller's rectangle changes and the grid starts
// below the rule.
void QVXVTKGasCalResultsPnl::Print(QVXPrintCanvas& print, QRect& rect)
{
    if (m_hasCaption)
    {
        // Paper gets black text without the background colour of the label. The returned size
        // tells how far down the rule has to go.
        QSize size = print.DrawTextA(QString::fromStdString(m_captionText), rect.left(), rect.top(),
                                     QVXPrintCanvas::TA_LEFT | QVXPrintCanvas::TA_TOP, TITLE_FONT_CODE,
                                     QVXPrintCanvas::BLACK);
        rect.setTop(rect.top() + size.height() + print.AdjustForPrintQuality(CAPTION_SPACING));
        print.DrawHorzLine(rect.left(), rect.right(), rect.top(), QVXPrintCanvas::BLACK,
                           print.AdjustForPrintQuality(RULE_WIDTH));
        rect.setTop(rect.top() + print.AdjustForPrintQuality(AFTER_RULE));
        // A caption that uses up the rectangle leaves no room, so the grid and the chart are
        // skipped.
        if (rect.top() >= rect.bottom())
            return;
    }
    if (m_results != nullptr)
        m_results->Print(print, rect);
    // The chart takes what is left of the rectangle after the grid, and is left out when no height
    // remains.
    if (m_showGraph && rect.top() < rect.bottom())
        print.DrawChart(m_chart, rect);
}
