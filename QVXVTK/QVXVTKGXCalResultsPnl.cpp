/*
 * Shows oxygen and carbon dioxide calibration results in two child gas panels, and passes each
 * grid or graph call to the child its panel index selects. CreatePanel has to run first: until
 * then the child pointers are null and those calls do nothing. Captions and shown flags are
 * different, being stored here and applied when the children are created. LayOut splits the width
 * between the shown children and can shrink the whole widget to their height; Print sets them in
 * columns by the same flags.
 */
#include "QVXVTKGXCalResultsPnl.h"

#include "QVXVTKGasCalResultsPnl.h"
#include "QVXPrintCanvas.h"
#include "QVXVTKStrings.h"

#include "QVXAssert.h"

#include <algorithm>

namespace
{
const int PANEL_GAP = 4;
const QVXColorRef WHITE = 0xFFFFFF;
const int ALIGN_LEFT = 1;
} // namespace

QVXVTKGXCalResultsPnl::QVXVTKGXCalResultsPnl(QWidget* parent) : QWidget(parent)
{
    // Stores captions with just the gas names, so that CreatePanel has something to apply when no
    // serial number is set.
    SetSensorSerialNum(OXYGEN, std::string());
    SetSensorSerialNum(CARBON_DIOXIDE, std::string());
}

QVXVTKGXCalResultsPnl::~QVXVTKGXCalResultsPnl() = default;

// The public setters go through this check, so a wrong index is reported and never reaches the
// arrays. GasPanel and IsShown answer a wrong index silently, with null or false.
bool QVXVTKGXCalResultsPnl::CheckPanel(int panel) const
{
    if (panel == OXYGEN || panel == CARBON_DIOXIDE)
        return true;
    QVX_REPORT("Invalid GX Cal panel index: %d.", panel);
    return false;
}

QVXVTKGasCalResultsPnl* QVXVTKGXCalResultsPnl::GasPanel(int panel) const
{
    return panel == OXYGEN || panel == CARBON_DIOXIDE ? m_panels[size_t(panel)] : nullptr;
}

bool QVXVTKGXCalResultsPnl::IsShown(int panel) const
{
    return (panel == OXYGEN || panel == CARBON_DIOXIDE) && m_shown[size_t(panel)];
}

void QVXVTKGXCalResultsPnl::CreatePanel(QWidget* parent)
{
    setParent(parent);
    for (int panel = OXYGEN; panel <= CARBON_DIOXIDE; ++panel)
    {
        m_panels[size_t(panel)] = new QVXVTKGasCalResultsPnl;
        m_panels[size_t(panel)]->CreatePanel(this);
        // The child's CreatePanel ends by showing it, so a panel switched off earlier through
        // ShowPanel has to be hidden again here.
        m_panels[size_t(panel)]->setVisible(m_shown[size_t(panel)]);
    }
    // From here on resize events and SetSensorSerialNum act on the children. LayOut uses their
    // pointers without testing them, so the flag must not be set before both exist.
    m_laidOut = true;
    ApplyCaption(OXYGEN);
    ApplyCaption(CARBON_DIOXIDE);
    // setParent hides a widget, so it has to be shown again.
    show();
    LayOut();
}

void QVXVTKGXCalResultsPnl::SetupSpread(int panel, int rows, int visibleRows)
{
    if (CheckPanel(panel) && m_panels[size_t(panel)])
        m_panels[size_t(panel)]->SetupSpread(rows, visibleRows);
}

void QVXVTKGXCalResultsPnl::SetSpreadRowHdr(int panel, int row, const std::string& text)
{
    if (CheckPanel(panel) && m_panels[size_t(panel)])
        m_panels[size_t(panel)]->SetSpreadRowHdr(row, text);
}

void QVXVTKGXCalResultsPnl::SetSpreadRowHdr(int panel, int row, int stringId)
{
    SetSpreadRowHdr(panel, row, QVXVTKLoadString(stringId));
}

// Passes on the gas panel's verdict on the limits; a wrong index, or a call before CreatePanel,
// gives false.
bool QVXVTKGXCalResultsPnl::SetSpreadRowVals(int panel, int row, double value, int decimals, double low,
                                             double high)
{
    if (!CheckPanel(panel) || !m_panels[size_t(panel)])
        return false;
    return m_panels[size_t(panel)]->SetSpreadRowVals(row, value, decimals, low, high);
}

void QVXVTKGXCalResultsPnl::DrawTarget(int panel, double a, double b, double xEnd)
{
    // Oxygen gets its target line at the lower of a and b, carbon dioxide at the higher.
    if (CheckPanel(panel) && m_panels[size_t(panel)])
        m_panels[size_t(panel)]->DrawTarget(a, b, xEnd, panel == OXYGEN);
}

void QVXVTKGXCalResultsPnl::DrawMarkers(int panel, bool append, const std::vector<double>& xValues,
                                        const std::vector<double>& yValues)
{
    if (CheckPanel(panel) && m_panels[size_t(panel)])
        m_panels[size_t(panel)]->DrawMarkers(append, xValues, yValues);
}

void QVXVTKGXCalResultsPnl::GraphPoints(int panel, bool append, const std::vector<double>& values, int first,
                                        int count, double xStep)
{
    if (CheckPanel(panel) && m_panels[size_t(panel)])
        m_panels[size_t(panel)]->GraphPoints(append, values, first, count, xStep);
}

void QVXVTKGXCalResultsPnl::ShowGraph(int panel, bool show)
{
    if (CheckPanel(panel) && m_panels[size_t(panel)])
        m_panels[size_t(panel)]->ShowGraph(show, false);
}

void QVXVTKGXCalResultsPnl::ShowPanel(int panel, bool show)
{
    if (!CheckPanel(panel))
        return;
    // Kept even before the child exists. The width is not shared out again here; that takes a
    // LayOut call or the next resize.
    m_shown[size_t(panel)] = show;
    if (m_panels[size_t(panel)])
        m_panels[size_t(panel)]->setVisible(show);
}

void QVXVTKGXCalResultsPnl::SetSensorSerialNum(int panel, const std::string& serialNumber)
{
    if (!CheckPanel(panel))
        return;
    // Serial number 123 gives the gas name, a space and 123; an empty one gives the name alone.
    std::string caption = QVXVTKLoadString(panel == OXYGEN ? IDS_VTK_O2 : IDS_VTK_CO2);
    if (!serialNumber.empty())
        caption += " " + serialNumber;
    m_captions[size_t(panel)] = caption;
    if (m_laidOut)
        ApplyCaption(panel);
}

void QVXVTKGXCalResultsPnl::ApplyCaption(int panel)
{
    QVXVTKGasCalResultsPnl* gasPanel = m_panels[size_t(panel)];
    if (gasPanel == nullptr)
        return;
    QVXColorRef colour = panel == OXYGEN ? OXYGEN_COLOUR : CARBON_DIOXIDE_COLOUR;
    gasPanel->SetLbl(m_captions[size_t(panel)], WHITE, colour, ALIGN_LEFT);
    gasPanel->SetGraphLbl(QVXVTKLoadString(panel == OXYGEN ? IDS_VTK_O2 : IDS_VTK_CO2) + "%", colour);
}

void QVXVTKGXCalResultsPnl::Clear()
{
    for (QVXVTKGasCalResultsPnl* panel : m_panels)
        if (panel != nullptr)
            panel->Clear();
}

void QVXVTKGXCalResultsPnl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_laidOut && !m_resizing)
        LayOut();
}

int QVXVTKGXCalResultsPnl::ContentHeight() const
{
    // Hidden panels do not count. The result 0 means that nothing is shown or created, and LayOut
    // then leaves the height alone.
    int height = 0;
    for (int panel = OXYGEN; panel <= CARBON_DIOXIDE; ++panel)
        if (m_shown[size_t(panel)] && m_panels[size_t(panel)])
            height = std::max(height, m_panels[size_t(panel)]->ContentHeight());
    return height;
}

void QVXVTKGXCalResultsPnl::LayOut()
{
    if (!m_laidOut)
        return;
    QVXVTKGasCalResultsPnl* oxygen = m_panels[OXYGEN];
    QVXVTKGasCalResultsPnl* carbonDioxide = m_panels[CARBON_DIOXIDE];
    if (m_shown[OXYGEN] && m_shown[CARBON_DIOXIDE])
    {
        // A width of 801 gives 398 pixels on the left, a gap of 4 and 399 on the right.
        int half = width() / 2 - 2;
        oxygen->setGeometry(0, 0, half, height());
        carbonDioxide->setGeometry(half + PANEL_GAP, 0, width() - half - PANEL_GAP, height());
    }
    else if (m_shown[OXYGEN])
        oxygen->setGeometry(rect());
    else if (m_shown[CARBON_DIOXIDE])
        carbonDioxide->setGeometry(rect());
    int content = ContentHeight();
    // A child with its graph shown keeps the full height, so one such child is enough to prevent
    // the shrinking.
    if (content > 0 && content < height())
    {
        // The resize comes back through resizeEvent, where this flag keeps LayOut from being
        // entered again.
        m_resizing = true;
        resize(width(), content);
        m_resizing = false;
    }
}

void QVXVTKGXCalResultsPnl::Print(QVXPrintCanvas& print, QRect& rect)
{
    // A column is half the rectangle even when one gas is printed. With left at 100 and right at
    // 1100, the columns start at 100 and 601.
    int columnWidth = (rect.right() - rect.left()) / 2;
    int left = rect.left();
    for (int panel = OXYGEN; panel <= CARBON_DIOXIDE; ++panel)
    {
        if (!m_shown[size_t(panel)] || m_panels[size_t(panel)] == nullptr)
            continue;
        // Each gas gets its own rectangle, because the child's Print moves the top down and the
        // next column must start at the original top.
        QRect column;
        column.setCoords(left, rect.top(), left + columnWidth, rect.bottom());
        m_panels[size_t(panel)]->Print(print, column);
        left = left + columnWidth + 1;
    }
    // Tells the caller that the whole height is used up, however short the columns were.
    rect.setTop(rect.bottom());
}
