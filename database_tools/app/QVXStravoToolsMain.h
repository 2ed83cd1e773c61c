#pragma once

#include <QStringList>

// The database tools' whole run once the application object exists:
// message boxes and the wait cursor shown with Qt, the data home, the
// settings, the main dialog until Done, the settings stored. Its exit
// status. The program tests run this same path. The tools take no
// arguments.
int QVXStravoToolsMain(const QStringList& arguments);
