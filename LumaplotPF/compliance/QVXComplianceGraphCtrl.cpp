/*
 * Passes the parent widget on to the volume-time base and adds nothing.
 */
#include "QVXComplianceGraphCtrl.h"

QVXComplianceGraphCtrl::QVXComplianceGraphCtrl(QWidget* parent) : QVXVolumeTimeGraphCtrl(parent) {}
