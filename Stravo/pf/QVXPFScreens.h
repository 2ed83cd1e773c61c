#pragma once

#include "QVXTestDlg.h"

class QVXVisitDlg;

// What a test screen opened from the visit hub works with: the program's
// patient, visit and records, and the hub's store.
QVXTestScreenContext QVXPFScreenContext(QVXVisitDlg& hub);

// Installs the pulmonary-function test screens this version has on the
// visit hub's buttons.
void QVXInstallPFScreens(QVXVisitDlg& hub);
