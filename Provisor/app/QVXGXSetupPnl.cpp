/*
 * Stacks three result panels in the same area above a tab bar and shows the one whose tab is
 * chosen. The constructor fills in the tabs and row headings, and both clicks on the bar and calls
 * from code go through SelectTab, which keeps bar and panels in step. The measured values are
 * written by users of the panels, which the accessors hand out.
 */
#include "QVXGXSetupPnl.h"

#include "QVXProvisorStrings.h"
#include "QVXVTKCalResultsPnl.h"
#include "QVXVTKGasCalResultsPnl.h"

#include <QResizeEvent>
#include <QTabBar>

namespace
{
using Texts = QVXGXSetupPnl;
constexpr int EDGE = 2;
constexpr int ROWS = 4;
constexpr int PRESSURE_ROWS = 2;
constexpr int TEXT_PRESSURE = 10030;
constexpr int TEXT_O2 = 10053;
constexpr int TEXT_CO2 = 10087;

// Gives both gas panels the same four rows in the same order, so that a row number means the same
// on either; only row 2 differs, the offset for O2 and the calibration volts for CO2. Rows count
// from 1, hence row + 1.
void SetupGas(QVXVTKGasCalResultsPnl& panel, QWidget* parent, int secondRowText)
{
    panel.CreatePanel(parent);
    panel.SetupSpread(ROWS, ROWS);
    const int rows[ROWS] = {Texts::TEXT_GAIN, secondRowText, Texts::TEXT_PHASE_DELAY,
                            Texts::TEXT_RESPONSE_TIME};
    for (int row = 0; row < ROWS; ++row)
        panel.SetSpreadRowHdr(row + 1, ProvisorString(rows[row]));
    panel.ShowGraph(true, false);
}
} // namespace

QVXGXSetupPnl::QVXGXSetupPnl(QWidget* parent)
    : QWidget(parent), m_tabs(new QTabBar(this)), m_pressure(new QVXVTKCalResultsPnl(this)),
      m_o2(new QVXVTKGasCalResultsPnl(this)), m_co2(new QVXVTKGasCalResultsPnl(this))
{
    // The order must match the Tab enum, since SelectTab compares the bar's index with its values.
    for (int text : {TEXT_PRESSURE, TEXT_O2, TEXT_CO2})
        m_tabs->addTab(QString::fromStdString(ProvisorString(text)));
    m_pressure->CreatePanel(this);
    m_pressure->Setup(PRESSURE_ROWS, PRESSURE_ROWS);
    m_pressure->SetRowHdr(1, ProvisorString(Texts::TEXT_BAROMETER));
    m_pressure->SetRowHdr(2, ProvisorString(Texts::TEXT_SAMPLE_PRESSURE));
    SetupGas(*m_o2, this, Texts::TEXT_OFFSET);
    SetupGas(*m_co2, this, Texts::TEXT_CAL_VOLTS);
    // Connected only after the tabs are added, because adding the first one already changes the
    // current index. The direct call below then hides the two panels that are not current.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) { SelectTab(tab); });
    SelectTab(PressureTab);
}

void QVXGXSetupPnl::SelectTab(int tab)
{
    // Changing the index emits currentChanged, which calls SelectTab again; that inner call finds
    // the index equal and goes no deeper.
    if (m_tabs->currentIndex() != tab)
        m_tabs->setCurrentIndex(tab);
    m_pressure->setVisible(tab == PressureTab);
    m_o2->setVisible(tab == O2Tab);
    m_co2->setVisible(tab == CO2Tab);
}

int QVXGXSetupPnl::SelectedTab() const
{
    return m_tabs->currentIndex();
}

void QVXGXSetupPnl::ClearResults()
{
    m_pressure->Clear();
    m_o2->Clear();
    m_co2->Clear();
}

void QVXGXSetupPnl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QSize size = event->size();
    const int tabHeight = m_tabs->sizeHint().height();
    m_tabs->setGeometry(EDGE, size.height() - tabHeight - EDGE, size.width() - 2 * EDGE, tabHeight);
    // Three edges are taken off: above the panel, between panel and bar, and below the bar. With a
    // height of 300 and a bar of 24, the panel covers 2 to 272 and the bar starts at 274.
    const QRect area(EDGE, EDGE, size.width() - 2 * EDGE, size.height() - tabHeight - 3 * EDGE);
    for (QWidget* panel :
         {static_cast<QWidget*>(m_pressure), static_cast<QWidget*>(m_o2), static_cast<QWidget*>(m_co2)})
        panel->setGeometry(area);
}
