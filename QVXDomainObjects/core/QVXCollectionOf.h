#pragma once

#include "QVXAssert.h"
#include "QVXCollection.h"
#include "QVXDomainObject.h"
#include "QVXValidationError.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// The array that every concrete collection keeps: copies of its elements,
// held by value, with the item operations of QVXCollection working on it.
// A concrete collection names its element, the item word of its index
// messages and its default sort order, and adds only what is its own:
//
//   class QVXSitesCollection : public QVXCollectionOf<QVXSite>
//   {
//   public:
//       QVXSitesCollection() : QVXCollectionOf("site", 11) {}
//   };
//
// Base is QVXCollection or a collection class between the two (such as the
// efforts-collection base); its Clear and assignment run as the base part.
// Copying a collection copies every element by value.
template <typename Element, typename Base = QVXCollection> class QVXCollectionOf : public Base
{
    static_assert(std::is_base_of_v<QVXDomainObject, Element>, "elements are domain records");
    static_assert(std::is_base_of_v<QVXCollection, Base>, "the base is a collection");

public:
    // No elements, then the base Clear, then the default sort order.
    void Clear() override
    {
        std::vector<Element>().swap(m_items);
        Base::Clear();
        this->GetSort().SetCriteria(m_defaultSortCriteria);
        this->GetSort().SetDescending(m_defaultSortDescending);
    }

    using Base::GetCurrentItem;
    using Base::GetItem;

    // What Base's look-ups answer: QVXDomainObject* in general, a narrower
    // base of the elements where Base declares one (the efforts collections
    // answer QVXPFEffort*).
    using ItemPointer = decltype(std::declval<Base&>().GetItem(0));
    static_assert(std::is_convertible_v<Element*, ItemPointer>, "elements are items of the base");

    ItemPointer GetCurrentItem() override { return GetCurrentItemAs(); }
    ItemPointer GetItem(int index) override { return GetItemAs(index); }

    // Reported and answered with null like GetItem and GetCurrentItem.
    Element* GetItemAs(int index) { return const_cast<Element*>(std::as_const(*this).GetItemAs(index)); }
    const Element* GetItemAs(int index) const
    {
        if (!IsItemIndex(index))
        {
            QVX_REPORT("Invalid %s index: %d.", m_itemWord.c_str(), index);
            return nullptr;
        }
        return &m_items[static_cast<size_t>(index)];
    }
    Element* GetCurrentItemAs() { return const_cast<Element*>(std::as_const(*this).GetCurrentItemAs()); }
    const Element* GetCurrentItemAs() const
    {
        const int index = this->GetCurrentIndex();
        if (!IsItemIndex(index))
        {
            QVX_REPORT("Invalid current %s index: %d.", m_currentItemWord.c_str(), index);
            return nullptr;
        }
        return &m_items[static_cast<size_t>(index)];
    }

    const std::vector<Element>& GetItems() const { return m_items; }

    QVXCollectionOf(const QVXCollectionOf&) = default;
    QVXCollectionOf(QVXCollectionOf&&) = default;
    QVXCollectionOf& operator=(QVXCollectionOf&&) = default;
    // The elements are copied afresh, never assigned over the old ones: an
    // element's assignment keeps its own flags, so the result would depend
    // on how many elements the target happened to hold.
    QVXCollectionOf& operator=(const QVXCollectionOf& other)
    {
        if (this == &other)
            return *this;
        Base::operator=(other);
        m_items = std::vector<Element>(other.m_items);
        m_itemWord = other.m_itemWord;
        m_currentItemWord = other.m_currentItemWord;
        m_defaultSortCriteria = other.m_defaultSortCriteria;
        m_defaultSortDescending = other.m_defaultSortDescending;
        return *this;
    }

    // A copy at the end; the current index stays.
    void Append(const QVXDomainObject& item) override
    {
        const Element* element = AsElement(item);
        if (element == nullptr)
            return;
        m_items.push_back(*element);
        Base::Append(item);
    }

    // A copy at the current index, which then designates it; a current index
    // equal to the count appends. Any other current index is reported and
    // nothing is inserted.
    void Insert(const QVXDomainObject& item) override
    {
        const int index = this->GetCurrentIndex();
        if (index < 0 || index > this->GetCount())
        {
            QVX_REPORT("Invalid current %s index: %d.", m_currentItemWord.c_str(), index);
            return;
        }
        const Element* element = AsElement(item);
        if (element == nullptr)
            return;
        m_items.insert(m_items.begin() + index, *element);
        Base::Insert(item);
    }

    // Removes the current item; later items move down by one. Without a
    // current item this is reported and nothing changes.
    void Remove() override
    {
        const int index = this->GetCurrentIndex();
        if (!IsItemIndex(index))
        {
            QVX_REPORT("Invalid current %s index: %d.", m_currentItemWord.c_str(), index);
            return;
        }
        m_items.erase(m_items.begin() + index);
        Base::Remove();
    }

protected:
    // The item word goes into the index messages "Invalid <word> index: %d."
    // and "Invalid current <word> index: %d."; a collection whose second
    // message names its items differently gives that word as well.
    explicit QVXCollectionOf(std::string itemWord, int32_t defaultSortCriteria = 0,
                             bool defaultSortDescending = false, std::string currentItemWord = {})
        : m_itemWord(std::move(itemWord)),
          m_currentItemWord(currentItemWord.empty() ? m_itemWord : std::move(currentItemWord)),
          m_defaultSortCriteria(defaultSortCriteria), m_defaultSortDescending(defaultSortDescending)
    {
        QVXCollectionOf::Clear();
    }

    // The validation of collections whose items must differ: the first item
    // that same() finds equal to an earlier one goes to the error, with the
    // code, and the answer is false.
    template <typename Same>
    bool RefuseFirstLaterDuplicate(QVXValidationError& error, int32_t code, Same same) const
    {
        for (size_t first = 0; first < m_items.size(); ++first)
        {
            for (size_t later = first + 1; later < m_items.size(); ++later)
            {
                if (same(m_items[first], m_items[later]))
                {
                    error.errorCode = code;
                    error.itemIndex = static_cast<int32_t>(later);
                    return false;
                }
            }
        }
        return true;
    }

private:
    bool IsItemIndex(int index) const { return index >= 0 && static_cast<size_t>(index) < m_items.size(); }

    // Elements of another class cannot be held here.
    const Element* AsElement(const QVXDomainObject& item) const
    {
        const Element* element = dynamic_cast<const Element*>(&item);
        if (element == nullptr)
            QVX_REPORT("Invalid %s item.", m_itemWord.c_str());
        return element;
    }

    std::vector<Element> m_items;
    std::string m_itemWord;
    std::string m_currentItemWord;
    int32_t m_defaultSortCriteria;
    bool m_defaultSortDescending;
};
