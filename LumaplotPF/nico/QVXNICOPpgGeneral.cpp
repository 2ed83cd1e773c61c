/*
 * Sets up the titles page with its help context and folder.
 */
#include "QVXNICOPpgGeneral.h"

QVXNICOPpgGeneral::QVXNICOPpgGeneral(QWidget* parent)
    : QVXTitlesPpgGeneral(HelpContextId, DrawModeEdit, 110, 44, parent)
{
    SetHelpFolder(QString::fromLatin1(HelpFolder));
}
