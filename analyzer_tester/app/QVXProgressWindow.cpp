/*
 * Shows progress as a bar and a rounded percentage. Init sets the range and the share of one step,
 * and each Step then moves both on. The bar follows the caller's units, while the percentage comes
 * from the count of steps.
 */
#include "QVXProgressWindow.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

QVXProgressWindow::QVXProgressWindow() : QDialog(nullptr)
{
    setObjectName("QVXProgressWindow");
    m_text = new QLabel(this);
    m_text->setObjectName("1080");
    m_text->setAlignment(Qt::AlignCenter);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName("1079");
    m_bar->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_bar);
    resize(360, 90);
}

void QVXProgressWindow::SetCaption(const QString& text)
{
    setWindowTitle(text);
}

void QVXProgressWindow::Init(int low, int high, int step)
{
    m_stepSize = step;
    // An empty range (a table without rows) is complete after one step.
    const double steps = step != 0 ? double(high - low) / step : 0.0;
    // A range of 0 to 300 in steps of 1 gives a third of a percent each: step 1 still shows 0%,
    // step 2 shows 1%.
    m_percentPerStep = steps > 0.0 ? 100.0 / steps : 100.0;
    m_bar->setRange(low, std::max(low, high));
    m_bar->setValue(low);
    m_stepCount = 0;
    // No percentage equals -1, so the 0% below is always drawn.
    m_lastPercent = -1;
    ShowPercent(0);
}

void QVXProgressWindow::Step()
{
    m_bar->setValue(std::min(m_bar->maximum(), m_bar->value() + m_stepSize));
    ++m_stepCount;
    ShowPercent(int(m_stepCount * m_percentPerStep + 0.5));
}

void QVXProgressWindow::ShowPercent(int percent)
{
    if (percent == m_lastPercent)
        return;
    m_lastPercent = percent;
    m_text->setText(QString::asprintf("%3d%%", percent));
    ++m_percentDraws;
    // repaint draws at once, without waiting for the event loop to run.
    if (isVisible())
        m_text->repaint();
}

QString QVXProgressWindow::PercentText() const
{
    return m_text->text();
}

int QVXProgressWindow::BarValue() const
{
    return m_bar->value();
}
