#pragma once

#include "QVXTouchPage.h"

// moc cannot parse the C++20 library headers this one includes.
#ifndef Q_MOC_RUN
#include "QVXOleDateTime.h"
#endif

class QCalendarWidget;

// Picks a calendar date: the caller sets the date, runs the dialog and
// takes the date back (unchanged after a cancel).
class QVXDateDlg : public QVXTouchPage
{
    Q_OBJECT

public:
    enum ControlId
    {
        IDC_CALENDAR = 1399,
    };

    explicit QVXDateDlg(QWidget* parent = nullptr);
    ~QVXDateDlg() override;

    // A click on a day, or Enter on the day the arrow keys reached: that
    // day at midnight, and the dialog closes with OK.
    void OnClickCalendar();

    QCalendarWidget* Calendar() const { return m_calendar; }

    QVXOleDateTime date{1899, 12, 30, 0, 0, 0};

protected:
    void CreateControls() override;
    void FillFromDomain() override;

private:
    QCalendarWidget* m_calendar = nullptr;
};
