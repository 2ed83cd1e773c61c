#pragma once

#include <QStringList>

// The workstation program's whole run once its application object exists:
// message boxes and the wait cursor shown with Qt, the command line, the
// data home, start-up, the main window and shut-down. Its exit status.
// The program tests run this same path.
//
//   Stravo [--simulated-analyzer <device path> [--simulated-analyzer-type <type>]
//           [--simulated-gas-cal-unit <device path>]]
int QVXStravoMain(const QStringList& arguments);
