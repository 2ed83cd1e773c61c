#include "QVXStravoToolsMain.h"

#include "CStravoToolsApp.h"
#include "CStravoToolsDlg.h"
#include "QVXQtUIHooks.h"
#include "QVXOlderPatientFiles.h"
#include "QVXSafeFiles.h"

#include "QVXPaths.h"
#include "QVXUIHooks.h"

#include <clocale>
#include <cstdio>
#include <string>

int QVXStravoToolsMain(const QStringList& arguments)
{
    // Qt has set the process locale from the environment; numbers stay in "C".
    std::setlocale(LC_NUMERIC, "C");
    QVXSetUIThread();
    QVXInstallQtUIHooks();
    if (!arguments.isEmpty())
    {
        std::fprintf(stderr, "usage: StravoTools\n");
        return 2;
    }
    std::string error;
    if (!QVXEnsureDataHome(error))
    {
        QVXMessageBox(error, QVX_MB_OK, QVX_MB_ICONERROR);
        return 1;
    }
    CStravoToolsApp app;
    app.InitInstance();
    // A run that was killed left its unfinished files behind.
    for (const std::string& folder :
         {app.GetSettings().strBackupPath, app.GetSettings().strRestorePath, app.GetSettings().strExportPath})
        QVXRemoveLeftoverFiles(folder);
    // Files holding patient data made before every new one was its owner's
    // alone.
    QVXSayOlderPatientFilesReport(QVXKeepOlderPatientFilesToTheirOwner());
    {
        CStravoToolsDlg dialog(app);
        dialog.exec();
    }
    app.ExitInstance();
    return 0;
}
