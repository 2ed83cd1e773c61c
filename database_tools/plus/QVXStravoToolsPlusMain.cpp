/*
 * Prepares the process, then shows the launcher until it closes; the Qt message hooks go in before
 * the data folder is checked because that failure is told in a message box, and the exit status is
 * 2 for arguments, 1 for no data folder and 0 otherwise.
 */
#include "QVXStravoToolsPlusMain.h"

#include "CStravoToolsPlusDlg.h"
#include "QVXQtUIHooks.h"

#include "QVXPaths.h"
#include "QVXRegistry.h"
#include "QVXUIHooks.h"

#include <clocale>
#include <cstdio>
#include <string>

int QVXStravoToolsPlusMain(const QStringList& arguments)
{
    // Qt has set the process locale from the environment; numbers stay in "C".
    std::setlocale(LC_NUMERIC, "C");
    QVXSetUIThread();
    QVXInstallQtUIHooks();
    if (!arguments.isEmpty())
    {
        std::fprintf(stderr, "usage: StravoToolsPlus\n");
        return 2;
    }
    std::string error;
    if (!QVXEnsureDataHome(error))
    {
        QVXMessageBox(error, QVX_MB_OK, QVX_MB_ICONERROR);
        return 1;
    }
    QVXRegistry settings;
    settings.Load();
    CStravoToolsPlusDlg dialog(settings.ExecutablePath);
    dialog.exec();
    return 0;
}
