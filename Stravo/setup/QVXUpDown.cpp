/*
 * Stacks an up and a down arrow whose clicks, repeated while held, all go through Step, the one
 * place that emits PositionChanged; SetRange and SetPos move the position silently.
 */
#include "QVXUpDown.h"

#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

QVXUpDown::QVXUpDown(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_up = new QToolButton(this);
    m_up->setArrowType(Qt::UpArrow);
    m_down = new QToolButton(this);
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton* arrow : {m_up, m_down})
    {
        arrow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        arrow->setAutoRepeat(true);
        layout->addWidget(arrow);
    }
    connect(m_up, &QToolButton::clicked, this, &QVXUpDown::StepUp);
    connect(m_down, &QToolButton::clicked, this, &QVXUpDown::StepDown);
}

void QVXUpDown::SetRange(int minimum, int maximum)
{
    m_minimum = minimum;
    // std::clamp needs ordered bounds, so a maximum below the minimum is raised to it: 5 to 3
    // becomes 5 to 5.
    m_maximum = std::max(minimum, maximum);
    m_position = std::clamp(m_position, m_minimum, m_maximum);
}

void QVXUpDown::SetPos(int position)
{
    m_position = std::clamp(position, m_minimum, m_maximum);
}

void QVXUpDown::Step(int delta)
{
    int next = m_position + delta;
    if (next > m_maximum)
        next = m_wrapping ? m_minimum : m_maximum;
    else if (next < m_minimum)
        next = m_wrapping ? m_maximum : m_minimum;
    // At an end without wrapping the step lands where it began, and no signal goes out.
    if (next == m_position)
        return;
    m_position = next;
    emit PositionChanged(m_position);
}
