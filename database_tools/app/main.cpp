// The database tools: compact and check, back up and restore the patient
// database, export, import and delete patient visits.
#include "QVXStravoToolsMain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    return QVXStravoToolsMain(QApplication::arguments().mid(1));
}
