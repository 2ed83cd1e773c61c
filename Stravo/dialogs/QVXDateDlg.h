#pragma once

// moc cannot parse the C++20 library headers this one includes.
#ifndef Q_MOC_RUN
#include "QVXOleDateTime.h"
#endif

#include <QDialog>

class QCalendarWidget;

// Picks a calendar date: the caller sets the date, runs the dialog and
// takes the date back (unchanged after a cancel).
class QVXDateDlg : public QDialog
{
    Q_OBJECT

public:
    explicit QVXDateDlg(QWidget* parent = nullptr);
    ~QVXDateDlg() override;

    void OnInitDialog();
    int exec() override;
    // A click on a day: that day at midnight, and the dialog closes with OK.
    void OnClickCalendar();

    QCalendarWidget* Calendar() const { return m_calendar; }

    QVXOleDateTime date{1899, 12, 30, 0, 0, 0};

private:
    QCalendarWidget* m_calendar = nullptr;
    bool m_initialized = false;
};
