#pragma once

#include "QVXGXDlg.h"

class QVXVisitDlg;

// What the exercise screen opened from the visit hub works with: the
// program's patient file, visit, records, devices and the hub's store.
QVXGXScreenContext QVXGXScreenContextFor(QVXVisitDlg& hub);

// Installs the exercise screen on the visit hub's gas-exchange buttons.
void QVXInstallGXScreens(QVXVisitDlg& hub);
