/*
 * Does long work while a local event loop keeps the progress window alive, either as a function on
 * a worker thread or as a child program. Both run a timer on the calling thread that looks for a
 * cancel, and both return only when the work has ended. A cancelled function is merely asked to
 * stop, through the QVXJobControl it shares with this thread; a cancelled program is killed.
 */
#include "QVXToolsJob.h"

#include "CProgressDlg.h"

#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTimer>

#include <atomic>
#include <thread>

namespace
{
constexpr int pollMilliseconds = 50;
}

bool QVXRunToolsJob(QWidget* owner, const QString& caption,
                    const std::function<bool(QVXJobControl& control, std::string& error)>& work,
                    std::string& error)
{
    CProgressDlg progress(owner, caption);
    progress.SetStatusText(caption);
    QVXJobControl control;
    // Set last by the worker. The plain succeeded and workError are read only after the join, so
    // they need no lock.
    std::atomic<bool> finished{false};
    bool succeeded = false;
    std::string workError;
    QEventLoop loop;
    std::thread worker(
        [&]()
        {
            succeeded = work(control, workError);
            finished.store(true);
        });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop,
                     [&]()
                     {
                         // The window is touched on the calling thread alone; while it runs, the
                         // worker passes its state through atomics.
                         if (progress.IsCancelRequested())
                             control.cancelled.store(true);
                         progress.SetPosition(control.percent.load());
                         if (finished.load())
                             loop.quit();
                     });
    poll.start(pollMilliseconds);
    loop.exec();
    worker.join();
    if (!succeeded)
        error = workError;
    return succeeded;
}

bool QVXRunToolsProgram(QWidget* owner, const QString& caption, const std::vector<std::string>& arguments,
                        std::string& error)
{
    if (arguments.empty())
        return false;
    const QString program = QStandardPaths::findExecutable(QString::fromStdString(arguments[0]));
    if (program.isEmpty())
    {
        error = arguments[0] + " was not found.";
        return false;
    }
    QStringList programArguments;
    for (size_t index = 1; index < arguments.size(); ++index)
        programArguments << QString::fromStdString(arguments[index]);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("PGPASSWORD");

    CProgressDlg progress(owner, caption);
    progress.SetStatusText(caption);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProgram(program);
    child.setArguments(programArguments);
    // A program that asks for input meets the end of its input at once instead of waiting for an
    // answer.
    child.setStandardInputFile(QProcess::nullDevice());
    QEventLoop loop;
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    // No finished signal follows a failed start, so this one has to end the loop. A crash still
    // ends in finished.
    QObject::connect(&child, &QProcess::errorOccurred, &loop,
                     [&loop](QProcess::ProcessError problem)
                     {
                         if (problem == QProcess::FailedToStart)
                             loop.quit();
                     });
    bool cancelled = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop,
                     [&]()
                     {
                         if (!cancelled && progress.IsCancelRequested())
                         {
                             cancelled = true;
                             child.kill();
                         }
                     });
    poll.start(pollMilliseconds);
    child.start();
    // start() can report a failed start before the loop runs. That quit is lost, and exec() would
    // then wait for a signal that never comes.
    if (child.state() != QProcess::NotRunning || child.error() != QProcess::FailedToStart)
        loop.exec();
    if (child.state() != QProcess::NotRunning)
    {
        child.kill();
        child.waitForFinished();
    }
    if (child.error() == QProcess::FailedToStart)
    {
        error = arguments[0] + " could not be started.";
        return false;
    }
    // Asked before the exit status, because a killed program would otherwise be reported as a
    // failed one.
    if (cancelled)
    {
        error = "Cancelled.";
        return false;
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
    {
        error = QString::fromLocal8Bit(child.readAllStandardError()).trimmed().toStdString();
        if (error.empty())
            error = arguments[0] + " failed.";
        return false;
    }
    progress.SetPosition(100);
    return true;
}
