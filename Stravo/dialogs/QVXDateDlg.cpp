/*
 * Lets the user pick a day with one click on a calendar; the date member carries the starting day
 * in and the chosen day out.
 */
#include "QVXDateDlg.h"

#include "QVXShellLayout.h"

#include <QCalendarWidget>

QVXDateDlg::QVXDateDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString());
}

QVXDateDlg::~QVXDateDlg() = default;

void QVXDateDlg::OnInitDialog()
{
    // Keeps a second call, such as the one from exec, from building another calendar.
    if (m_initialized)
        return;
    m_initialized = true;
    const QRect area = QVXDialogUnitsToPixels(0, 0, 210, 110, QVXDialogFont::Small);
    m_calendar = new QCalendarWidget(this);
    m_calendar->setGeometry(area);
    setFixedSize(area.size());
    if (date.GetStatus() == QVXOleDateTime::Status::Valid)
        m_calendar->setSelectedDate(QDate(date.GetYear(), date.GetMonth(), date.GetDay()));
    connect(m_calendar, &QCalendarWidget::clicked, this, &QVXDateDlg::OnClickCalendar);
}

int QVXDateDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void QVXDateDlg::OnClickCalendar()
{
    const QDate day = m_calendar->selectedDate();
    // The time becomes midnight; closing without a click leaves the date as it was.
    date = QVXOleDateTime(day.year(), day.month(), day.day(), 0, 0, 0);
    accept();
}
