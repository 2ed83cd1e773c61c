// The database tools' launcher.
#include "CStravoToolsPlusDlg.h"
#include "QVXQtUIHooks.h"

#include "QVXRegistry.h"
#include "QVXUIHooks.h"

#include <QApplication>

#include <clocale>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QVXSetUIThread();
    QVXInstallQtUIHooks();
    QVXRegistry settings;
    settings.Load();
    CStravoToolsPlusDlg dialog(settings.ExecutablePath);
    dialog.exec();
    return 0;
}
