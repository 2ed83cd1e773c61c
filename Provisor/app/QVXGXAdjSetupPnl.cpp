/*
 * Shows a pressure given in mmHg on a slider and as text beside it, both in the unit chosen in the
 * settings, or unit 0 while no registry is set.
 */
#include "QVXGXAdjSetupPnl.h"

#include "QVXEnvSetupCalc.h"
#include "QVXFormat.h"
#include "QVXProvisorRegistry.h"
#include "QVXVTKSlider.h"

#include <QLabel>
#include <QResizeEvent>

namespace
{
constexpr int MARGIN = 5;
constexpr int BUDDY_WIDTH = 90;
constexpr int ROW_HEIGHT = 26;
constexpr QVXColorRef BUTTON_FACE = 0xF0F0F0;
constexpr QVXColorRef IN_RANGE_GREEN = 0x008000;
constexpr QVXColorRef OUT_OF_RANGE_RED = 0x0000FF;
} // namespace

QVXGXAdjSetupPnl::QVXGXAdjSetupPnl(QWidget* parent)
    : QWidget(parent), m_slider(new QVXVTKSlider(Qt::Horizontal, this)), m_buddy(new QLabel(this))
{
    m_buddy->setAutoFillBackground(true);
    m_slider->SetupRichBuddy(m_buddy, BUTTON_FACE, IN_RANGE_GREEN, OUT_OF_RANGE_RED);
}

void QVXGXAdjSetupPnl::ShowPressure(double mmHg)
{
    const int unit = m_registry != nullptr ? m_registry->PressureUnit : 0;
    const double shown = QVXEnvSetupCalc::FromMmHg(mmHg, unit);
    m_slider->DisplayVal(shown);
    // The decimals follow the converted value, not the mmHg, so the text suits the unit shown.
    m_buddy->setText(QString::fromStdString(QVXFormat("%.*f", QVXEnvSetupCalc::AutoDecimals(shown), shown)));
}

void QVXGXAdjSetupPnl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int width = event->size().width();
    // At a width of 400 the slider runs from 5 to 300 and the label from 305 to 395.
    m_slider->setGeometry(MARGIN, MARGIN, width - BUDDY_WIDTH - 3 * MARGIN, ROW_HEIGHT);
    m_buddy->setGeometry(width - BUDDY_WIDTH - MARGIN, MARGIN, BUDDY_WIDTH, ROW_HEIGHT);
}
