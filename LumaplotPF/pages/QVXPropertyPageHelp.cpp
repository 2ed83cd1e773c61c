/*
 * Finds the local HTML page for a help context and hands it to an opener, by default the system's
 * viewer. The overloads without a folder pass on this module's own folder. The current opener is
 * shared by the whole program and guarded by a mutex; a missing page and a failed opener each give
 * the user a message and return false.
 */
#include "QVXPropertyPageHelp.h"

#include "QVXPaths.h"
#include "QVXUIHooks.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include <mutex>

namespace
{
// The help of the graph controls' pages, one file per context id.
constexpr const char* HelpFolder = "help/lumaplot pf/";

bool OpenWithSystemViewer(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

std::mutex& OpenerMutex()
{
    static std::mutex mutex;
    return mutex;
}

QVXPropertyPageHelp::Opener& CurrentOpener()
{
    static QVXPropertyPageHelp::Opener opener = OpenWithSystemViewer;
    return opener;
}
} // namespace

QString QVXPropertyPageHelp::PageOf(int helpContext)
{
    return PageOf(helpContext, QString::fromLatin1(HelpFolder));
}

QString QVXPropertyPageHelp::PageOf(int helpContext, const QString& helpFolder)
{
    if (helpContext <= 0)
        return QString();
    // No separator is added, so helpFolder must end in a slash: context 28 becomes "help/lumaplot
    // pf/28.html" below the program's folder.
    const QString path =
        QString::fromStdString(QVXExecutableFolder()) + helpFolder + QString::number(helpContext) + ".html";
    const QFileInfo page(path);
    return page.isFile() && page.isReadable() ? page.absoluteFilePath() : QString();
}

bool QVXPropertyPageHelp::Show(int helpContext)
{
    return Show(helpContext, QString::fromLatin1(HelpFolder));
}

bool QVXPropertyPageHelp::Show(int helpContext, const QString& helpFolder)
{
    const QString page = PageOf(helpContext, helpFolder);
    if (page.isEmpty())
    {
        QVXMessageBox("No help is installed for this page.", QVX_MB_OK, QVX_MB_ICONINFORMATION);
        return false;
    }
    // The opener is copied under the lock and called outside it, so one that calls SetOpener
    // itself does not deadlock.
    Opener opener;
    {
        std::lock_guard<std::mutex> lock(OpenerMutex());
        opener = CurrentOpener();
    }
    if (opener && opener(page))
        return true;
    QVXMessageBox("The help page " + page.toStdString() + " could not be opened.", QVX_MB_OK,
                  QVX_MB_ICONEXCLAMATION);
    return false;
}

// An empty opener restores the system's viewer, so the stored one can be called.
QVXPropertyPageHelp::Opener QVXPropertyPageHelp::SetOpener(Opener opener)
{
    std::lock_guard<std::mutex> lock(OpenerMutex());
    Opener previous = CurrentOpener();
    CurrentOpener() = opener ? std::move(opener) : Opener(OpenWithSystemViewer);
    return previous;
}
