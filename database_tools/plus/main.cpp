// The database tools' launcher.
#include "QVXStravoToolsPlusMain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // mid(1) drops the program's own name, so a plain start passes an empty list.
    return QVXStravoToolsPlusMain(QApplication::arguments().mid(1));
}
