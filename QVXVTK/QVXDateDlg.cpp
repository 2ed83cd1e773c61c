/*
 * Shows one calendar and hands the picked day back through the public date member. The calendar
 * has to be built before the date is filled in, since filling uses it directly. A pick writes the
 * date and closes the dialog.
 */
#include "QVXDateDlg.h"

#include <QCalendarWidget>

namespace
{
constexpr QSize DIALOG_UNITS(210, 110);

const QVXControlEntry CONTROLS[] = {
    {QVXDateDlg::IDC_CALENDAR, QVXControlKind::Calendar, 0, nullptr, {0, 0, 210, 110}},
};
} // namespace

QVXDateDlg::QVXDateDlg(QWidget* parent) : QVXTouchPage(parent)
{
    // A small dialog with a caption, unlike the full touch pages.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QString());
    SetDesignUnits(DIALOG_UNITS, QVXDialogFont::Small);
}

QVXDateDlg::~QVXDateDlg() = default;

void QVXDateDlg::CreateControls()
{
    BuildControls(CONTROLS);
    m_calendar = ControlAs<QCalendarWidget>(IDC_CALENDAR);
    connect(m_calendar, &QCalendarWidget::clicked, this, &QVXDateDlg::OnClickCalendar);
    connect(m_calendar, &QCalendarWidget::activated, this, &QVXDateDlg::OnClickCalendar);
}

void QVXDateDlg::FillFromDomain()
{
    // A date that is not valid leaves the calendar's own starting selection, and is itself kept
    // until a day is picked.
    if (date.GetStatus() == QVXOleDateTime::Status::Valid)
        m_calendar->setSelectedDate(QDate(date.GetYear(), date.GetMonth(), date.GetDay()));
    m_calendar->setFocus();
}

void QVXDateDlg::OnClickCalendar()
{
    const QDate day = m_calendar->selectedDate();
    // Stored before accept, so the date is already in place when the caller sees the dialog
    // finish.
    date = QVXOleDateTime(day.year(), day.month(), day.day(), 0, 0, 0);
    accept();
}
