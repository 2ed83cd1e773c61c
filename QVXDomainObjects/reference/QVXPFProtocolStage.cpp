/*
 * Resets, validates and compares protocol stages. IsSameContent leaves the key out, so stages
 * stored under different keys can still match; IsSameStage adds the key to that test.
 */
#include "QVXPFProtocolStage.h"

QVXPFProtocolStage::QVXPFProtocolStage()
{
    Clear();
}

void QVXPFProtocolStage::Clear()
{
    m_label.clear();
    m_key.Clear();
    m_breaths = 0;
    m_dosage = 0.0;
    m_comment.clear();
    m_index = 0;
    QVXDomainObject::Clear();
}

bool QVXPFProtocolStage::Validate(QVXValidationError& error) const
{
    if (m_label.empty())
    {
        error.errorCode = LabelMissing;
        return false;
    }
    return true;
}

bool QVXPFProtocolStage::IsModified() const
{
    return false;
}

// Dosages get no tolerance: 0.1 + 0.2 differs from 0.3 in binary doubles. A new member that counts
// as content must be added here.
bool QVXPFProtocolStage::IsSameContent(const QVXPFProtocolStage& other) const
{
    return m_label == other.m_label && m_dosage == other.m_dosage && m_breaths == other.m_breaths &&
           m_index == other.m_index && m_comment == other.m_comment;
}

bool QVXPFProtocolStage::IsSameStage(const QVXPFProtocolStage& other) const
{
    return m_key == other.m_key && IsSameContent(other);
}
