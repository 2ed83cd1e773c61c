/*
 * Brings an interpretation to its empty state, without text or key.
 */
#include "QVXGXECGInterp.h"

QVXGXECGInterp::QVXGXECGInterp()
{
    Clear();
}

void QVXGXECGInterp::Clear()
{
    m_description.clear();
    m_key.Clear();
    QVXDomainObject::Clear();
}
