#include "QVXDynamicPpgAxis.h"

QVXDynamicPpgAxis::QVXDynamicPpgAxis(QWidget* parent) : QVXCompliancePpgAxis(HelpContextId, {}, parent) {}
