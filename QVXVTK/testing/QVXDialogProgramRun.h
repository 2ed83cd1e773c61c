#pragma once

// A dialog program's whole run from a test: its real start
// (QVXVTKDialogProgramMain, as its main calls it once the application object
// exists) with the command line given, and a test driving its window as a
// user would once it shows.
#include "QVXVTKDialogProgram.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

// Handles each modal dialog of its kind the program opens, once, from the
// program's own event loops.
template <typename Dialog> class QVXWhenOpened
{
public:
    explicit QVXWhenOpened(std::function<void(Dialog&)> handle) : m_handle(std::move(handle))
    {
        QObject::connect(&m_poll, &QTimer::timeout,
                         [this]
                         {
                             auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
                             if (m_busy || dialog == nullptr || !dialog->isVisible() ||
                                 dialog->property("qvxHandled").toBool())
                                 return;
                             dialog->setProperty("qvxHandled", true);
                             m_busy = true;
                             ++m_handled;
                             m_handle(*dialog);
                             m_busy = false;
                         });
        m_poll.start(10);
    }
    int Handled() const { return m_handled; }

private:
    std::function<void(Dialog&)> m_handle;
    QTimer m_poll;
    bool m_busy = false;
    int m_handled = 0;
};

// Runs the program; once its window of type Dialog is the active modal
// window, drive runs on it inside the program's event loop. A window drive
// leaves open is closed as Escape closes it. The program's exit status.
template <class App, class Dialog>
int QVXRunDialogProgram(const std::vector<std::string>& arguments, const char* programName,
                        const std::function<void(Dialog&)>& drive)
{
    bool driven = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout,
                     [&]
                     {
                         auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
                         if (driven || dialog == nullptr || !dialog->isVisible())
                             return;
                         driven = true;
                         poll.stop();
                         drive(*dialog);
                         if (dialog->isVisible())
                             static_cast<QDialog*>(dialog)->reject();
                     });
    poll.start(10);
    return QVXVTKDialogProgramMain<App>(arguments, programName);
}
