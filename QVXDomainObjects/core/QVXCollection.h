#pragma once

#include "QVXCollectionFilter.h"
#include "QVXCollectionSort.h"
#include "QVXDomainObject.h"
#include "QVXStoreKey.h"

#include <cstdint>

// Base of every list of domain records. It keeps what all lists share (the
// current index, the count, the key of the owning record, the sort order
// and the load filter); a concrete collection adds the array of element
// copies, usually through QVXCollectionOf, and keeps exactly count elements.
class QVXCollection : public QVXDomainObject
{
public:
    ~QVXCollection() override = default;

    // No current item, no items, sort and filter 0, owner key cleared, then
    // the record flags.
    void Clear() override;
    // Every item in index order; the first that fails sets the error's item
    // index to its position. When all pass, the collection's own check.
    bool Validate(QVXValidationError& error) const override;
    // The own flag, else whether any item is modified.
    bool IsModified() const override;
    // The own modified flag (the exists flag stays) and every item.
    void MarkAsNew() override;

    // Null, reported, when the current index designates no item.
    virtual QVXDomainObject* GetCurrentItem() = 0;
    // Null, reported, for an index outside 0 .. count - 1.
    virtual QVXDomainObject* GetItem(int index) = 0;
    // The base part of both: one more item, and modified. A concrete
    // collection appends a copy at the end, respectively inserts one at the
    // current index, and then calls this.
    virtual void Append(const QVXDomainObject& item);
    virtual void Insert(const QVXDomainObject& item);
    // The base part of removing the current item: one item fewer, modified,
    // and a current index past the end moves to the new last item (-1 when
    // the collection became empty).
    virtual void Remove();
    // The check of the collection as a whole, after every item passed. The
    // base answers false: a collection that is validated as a whole supplies
    // its own check.
    virtual bool ValidateCollection(QVXValidationError& error) const;

    // Read-only forms of the item look-ups, with the same reports.
    const QVXDomainObject* GetItem(int index) const;
    const QVXDomainObject* GetCurrentItem() const;

    int GetCount() const { return m_count; }
    int GetCurrentIndex() const { return m_currentIndex; }
    // Any value is taken; the operations that need a current item check it.
    void SetCurrentIndex(int index) { m_currentIndex = index; }

    // The record whose items these are; the data store loads by it.
    QVXStoreKey& GetOwnerKey() { return m_ownerKey; }
    const QVXStoreKey& GetOwnerKey() const { return m_ownerKey; }
    void SetOwnerKey(const QVXStoreKey& ownerKey) { m_ownerKey = ownerKey; }

    QVXCollectionSort& GetSort() { return m_sort; }
    const QVXCollectionSort& GetSort() const { return m_sort; }
    QVXCollectionFilter& GetFilter() { return m_filter; }
    const QVXCollectionFilter& GetFilter() const { return m_filter; }

protected:
    QVXCollection();
    QVXCollection(const QVXCollection& other) = default;
    // The record flags, owner key, count, current index, sort and filter; a
    // concrete collection then copies its elements.
    QVXCollection& operator=(const QVXCollection& other) = default;

private:
    int32_t m_currentIndex = -1;
    int32_t m_count = 0;
    QVXCollectionSort m_sort;
    QVXCollectionFilter m_filter;
    QVXStoreKey m_ownerKey;
};
