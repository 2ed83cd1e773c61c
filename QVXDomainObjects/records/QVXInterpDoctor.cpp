#include "QVXInterpDoctor.h"

QVXInterpDoctor::QVXInterpDoctor()
{
    Clear();
}

void QVXInterpDoctor::Clear()
{
    // The record flags are left alone: a cleared doctor keeps whether it
    // changed and whether its row exists.
    m_key.Clear();
    m_name.clear();
    m_statementFileName.clear();
    m_limitFileName.clear();
    m_degreeFileName.clear();
    m_bdrFileName.clear();
    m_type = 0;
}
