/*
 * Shows how far a long operation has come and notes the user's wish to stop it, without ending
 * anything itself. The caller sets a range and step, calls StepIt after a unit of work and polls
 * IsCancelled between units. Both run pending events, which lets a click through while the
 * caller's loop holds the thread. The owner stays disabled until destruction, so the dialog should
 * live just as long as the operation.
 */
#include "CProgressDlg.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

CProgressDlg::CProgressDlg(QWidget* owner, const QString& caption) : QDialog(nullptr), m_owner(owner)
{
    setWindowTitle(caption);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    m_status = new QLabel(this);
    m_status->setObjectName("status");
    m_bar = new QProgressBar(this);
    m_bar->setTextVisible(false);
    m_percent = new QLabel(" 0 %", this);
    m_percent->setAlignment(Qt::AlignCenter);
    m_cancel = new QPushButton(tr("Cancel"), this);
    layout->addWidget(m_status);
    layout->addWidget(m_bar);
    layout->addWidget(m_percent);
    layout->addWidget(m_cancel, 0, Qt::AlignHCenter);
    resize(420, 170);
    connect(m_cancel, &QPushButton::clicked, this, [this]() { m_cancelled = true; });
    SetRange(0, 100);
    // An owner that is already disabled is left so, and m_disabledOwner keeps the destructor from
    // enabling what this dialog did not disable.
    if (m_owner != nullptr && m_owner->isEnabled())
    {
        m_owner->setEnabled(false);
        m_disabledOwner = true;
    }
    // A window of its own: a child of the disabled owner could not take
    // the click on its cancel button.
    show();
    raise();
}

CProgressDlg::~CProgressDlg()
{
    if (m_disabledOwner && m_owner != nullptr)
        m_owner->setEnabled(true);
}

void CProgressDlg::reject()
{
    // Escape asks to cancel, as the button does; the window stays.
    m_cancelled = true;
}

void CProgressDlg::SetRange(int lower, int upper)
{
    m_lower = lower;
    m_upper = upper;
    m_position = lower;
    // QProgressBar shows a busy animation for 0 to 0, so an empty range gets an upper end one
    // higher; m_upper keeps the given value, and ShowPercent then gives 0.
    m_bar->setRange(lower, upper > lower ? upper : lower + 1);
    m_bar->setValue(lower);
    ShowPercent();
}

void CProgressDlg::SetStatusText(const QString& text)
{
    m_status->setText(text);
}

void CProgressDlg::ShowPercent()
{
    const int span = m_upper - m_lower;
    // Integer division rounds down: for 0 to 3 at position 2, 200 / 3 gives 66.
    const int percent = span > 0 ? (m_position - m_lower) * 100 / span : 0;
    const QString text = QString("%1%").arg(percent == 100 ? 100 : percent % 100);
    if (m_percent->text() != text)
        m_percent->setText(text);
}

void CProgressDlg::SetPosition(int position)
{
    m_position = position;
    m_bar->setValue(std::min(position, m_bar->maximum()));
    ShowPercent();
}

void CProgressDlg::StepIt()
{
    QCoreApplication::processEvents();
    SetPosition(m_position + m_step);
}

bool CProgressDlg::IsCancelled()
{
    QCoreApplication::processEvents();
    const bool cancelled = m_cancelled;
    m_cancelled = false;
    return cancelled;
}
