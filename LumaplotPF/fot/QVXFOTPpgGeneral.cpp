/*
 * Passes the page's two ids on to the base class constructor.
 */
#include "QVXFOTPpgGeneral.h"

QVXFOTPpgGeneral::QVXFOTPpgGeneral(QWidget* parent)
    : QVXTitlesPpgGeneral(HelpContextId, DrawModeEdit, 150, 45, parent)
{
}
