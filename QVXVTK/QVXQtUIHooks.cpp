/*
 * Provides the Qt side of two hooks, one for message boxes and one for the wait cursor, and
 * installs them as one set. A message request becomes a modal box, and the button pressed is
 * mapped back to the caller's answer code. The install must run before code that counts on these
 * hooks.
 */
#include "QVXQtUIHooks.h"

#include "QVXUIHooks.h"

#include <QApplication>
#include <QMessageBox>

namespace
{
QMessageBox::Icon IconOf(QVX_MB_ICON icon)
{
    switch (icon)
    {
    case QVX_MB_ICONERROR:
        return QMessageBox::Critical;
    case QVX_MB_ICONQUESTION:
        return QMessageBox::Question;
    case QVX_MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case QVX_MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

QVX_MB_ANSWER ShowBox(const QVXMessageRequest& request)
{
    QMessageBox box(IconOf(request.icon), QString::fromStdString(request.caption),
                    QString::fromStdString(request.text), QMessageBox::NoButton,
                    QApplication::activeWindow());
    switch (request.buttons)
    {
    case QVX_MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Any default answer other than No selects Yes; the OK and Cancel box below likewise falls
        // back to OK.
        box.setDefaultButton(request.defaultAnswer == QVX_IDNO ? QMessageBox::No : QMessageBox::Yes);
        break;
    case QVX_MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(request.defaultAnswer == QVX_IDCANCEL ? QMessageBox::Cancel : QMessageBox::Ok);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    // Escape counts as No or Cancel where the box has that button, and as OK when OK is the only
    // one.
    switch (box.exec())
    {
    case QMessageBox::Yes:
        return QVX_IDYES;
    case QMessageBox::No:
        return QVX_IDNO;
    case QMessageBox::Cancel:
        return QVX_IDCANCEL;
    default:
        return QVX_IDOK;
    }
}

void ShowWaitCursor(bool show)
{
    // Qt keeps override cursors on a stack, so each show needs its own hide: after two shows, one
    // hide still leaves the wait cursor.
    if (show)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}
} // namespace

void QVXInstallQtUIHooks()
{
    QVXUIHooks hooks;
    hooks.messageBox = ShowBox;
    hooks.waitCursor = ShowWaitCursor;
    QVXSetUIHooks(hooks);
}
