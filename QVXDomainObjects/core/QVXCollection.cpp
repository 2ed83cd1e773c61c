/*
 * Keeps the count, current index and modified flag that lists share, and walks the items to
 * validate, query or mark them. Elements live in the derived class, which changes its own array
 * first and then calls the base operation here, so count and array stay equal.
 */
#include "QVXCollection.h"

QVXCollection::QVXCollection()
{
    // During construction this runs the base version, not an override, so a derived class must
    // clear its own part itself.
    Clear();
}

void QVXCollection::Clear()
{
    m_currentIndex = -1;
    m_count = 0;
    m_sort.Clear();
    m_filter.Clear();
    m_ownerKey.Clear();
    QVXDomainObject::Clear();
}

bool QVXCollection::Validate(QVXValidationError& error) const
{
    for (int index = 0; index < m_count; ++index)
    {
        const QVXDomainObject* item = GetItem(index);
        if (item != nullptr && !item->Validate(error))
        {
            error.itemIndex = index;
            return false;
        }
    }
    return ValidateCollection(error);
}

bool QVXCollection::IsModified() const
{
    if (QVXDomainObject::IsModified())
        return true;
    for (int index = 0; index < m_count; ++index)
    {
        const QVXDomainObject* item = GetItem(index);
        if (item != nullptr && item->IsModified())
            return true;
    }
    return false;
}

void QVXCollection::MarkAsNew()
{
    SetModified(true);
    for (int index = 0; index < m_count; ++index)
    {
        QVXDomainObject* item = GetItem(index);
        if (item != nullptr)
            item->MarkAsNew();
    }
}

void QVXCollection::Append(const QVXDomainObject&)
{
    ++m_count;
    SetModified(true);
}

void QVXCollection::Insert(const QVXDomainObject&)
{
    ++m_count;
    SetModified(true);
}

void QVXCollection::Remove()
{
    if (m_count <= 0)
        return;
    --m_count;
    SetModified(true);
    // Removing index 2 of 3 items leaves a count of 2 and moves the current index to 1.
    if (m_currentIndex >= m_count)
        m_currentIndex = m_count - 1;
}

bool QVXCollection::ValidateCollection(QVXValidationError&) const
{
    return false;
}

// The look-ups only read and report, so the read-only forms can share them.
const QVXDomainObject* QVXCollection::GetItem(int index) const
{
    // The cast selects the virtual overload; without it this function would call itself endlessly.
    return const_cast<QVXCollection*>(this)->GetItem(index);
}

const QVXDomainObject* QVXCollection::GetCurrentItem() const
{
    return const_cast<QVXCollection*>(this)->GetCurrentItem();
}
