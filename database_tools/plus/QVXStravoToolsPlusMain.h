#pragma once

#include <QStringList>

// The launcher's whole run once the application object exists: message
// boxes shown with Qt, the settings (the program folder the tools are
// started from), the launcher until Done. Its exit status. The program
// tests run this same path. The launcher takes no arguments.
int QVXStravoToolsPlusMain(const QStringList& arguments);
