/*
 * Drives the date dialog's calendar in two ways: through its click handler, and through key events
 * sent to its day table. Each case sets date first, calls OnInitDialog to carry it into the
 * calendar, moves the selection, then checks the dialog's result and date. Accepting stores the
 * chosen day at midnight; rejecting leaves date, time of day included, as it was.
 */
#include "QVXDateDlg.h"

#include "QVXQtTestRegistry.h"
#include "QVXStravoScreens.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTableView>
#include <QTest>

namespace
{
// A key on the calendar's day table, which has the keyboard.
bool Press(QVXDateDlg& dialog, int key)
{
    QWidget* days = dialog.Calendar()->findChild<QTableView*>();
    if (days == nullptr)
        return false;
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so a caller can check the dialog on its next
    // line.
    QCoreApplication::sendEvent(days, &event);
    return true;
}
} // namespace

class QVXDateDlgTest : public QObject
{
    Q_OBJECT

private slots:
    void TheDateDialogReturnsTheClickedDayAtMidnight()
    {
        QVXDateDlg dialog;
        dialog.date = QVXOleDateTime(2013, 3, 15, 10, 20, 30);
        dialog.OnInitDialog();
        QCOMPARE(dialog.Calendar()->selectedDate(), QDate(2013, 3, 15));
        QVXSaveScreen(dialog, "QVXDateDlg");
        dialog.Calendar()->setSelectedDate(QDate(2013, 4, 2));
        dialog.OnClickCalendar();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(dialog.date == QVXOleDateTime(2013, 4, 2, 0, 0, 0));
    }

    void TheDateDialogTakesTheDayReachedByKeysOnEnterAndNothingOnEscape()
    {
        {
            QVXDateDlg dialog;
            dialog.date = QVXOleDateTime(2013, 3, 15, 10, 20, 30);
            dialog.OnInitDialog();
            dialog.show();
            // Right moves from the 15th to the 16th and Down adds a week, so Return accepts the
            // 23rd.
            QVERIFY(Press(dialog, Qt::Key_Right));
            QVERIFY(Press(dialog, Qt::Key_Down));
            QVERIFY(Press(dialog, Qt::Key_Return));
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QVERIFY(!dialog.isVisible());
            QVERIFY(dialog.date == QVXOleDateTime(2013, 3, 23, 0, 0, 0));
        }
        QVXDateDlg dialog;
        dialog.date = QVXOleDateTime(2013, 3, 15, 10, 20, 30);
        dialog.OnInitDialog();
        dialog.show();
        // The selection has moved to the 14th before Escape, so an unchanged date proves the move
        // was dropped.
        QVERIFY(Press(dialog, Qt::Key_Left));
        QVERIFY(Press(dialog, Qt::Key_Escape));
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
        QVERIFY(dialog.date == QVXOleDateTime(2013, 3, 15, 10, 20, 30));
    }
};

QVX_REGISTER_QTEST(QVXDateDlgTest);
#include "QVXDateDlgTest.moc"
