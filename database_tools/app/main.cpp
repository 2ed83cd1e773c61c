// The database tools: compact and check, back up and restore the patient
// database, export, import and delete patient visits.
#include "CStravoToolsApp.h"
#include "CStravoToolsDlg.h"
#include "QVXQtUIHooks.h"

#include "QVXPaths.h"
#include "QVXUIHooks.h"

#include <QApplication>

#include <clocale>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QVXSetUIThread();
    QVXInstallQtUIHooks();
    std::string error;
    if (!QVXEnsureDataHome(error))
    {
        QVXMessageBox(error, QVX_MB_OK, QVX_MB_ICONERROR);
        return 1;
    }
    CStravoToolsApp app;
    app.InitInstance();
    {
        CStravoToolsDlg dialog(app);
        dialog.exec();
    }
    app.ExitInstance();
    return 0;
}
