/*
 * Holds a patient's visits and checks the current one, including that its account is not shared
 * with another visit. Validate reads the current index without moving it and stops at the first
 * failure, while MarkAsNew works on item 0 whatever the current index is.
 */
#include "QVXVisitsCollection.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace
{
bool EqualIgnoringCase(const std::string& first, const std::string& second)
{
    // The unsigned char parameters matter: tolower is undefined for negative values, which plain
    // char can hold for non-ASCII letters. Strings of different length are unequal.
    return std::equal(first.begin(), first.end(), second.begin(), second.end(),
                      [](unsigned char left, unsigned char right)
                      { return std::tolower(left) == std::tolower(right); });
}
} // namespace

QVXVisitsCollection::QVXVisitsCollection() : QVXCollectionOf("visit", SortByVisitDateTime, true)
{
    Clear();
}

void QVXVisitsCollection::Clear()
{
    QVXCollectionOf::Clear();
    m_patient = nullptr;
}

bool QVXVisitsCollection::Validate(QVXValidationError& error) const
{
    // Validation never reports, so a current index that designates no visit
    // counts as no current visit.
    const int currentIndex = GetCurrentIndex();
    if (currentIndex < 0 || currentIndex >= GetCount())
        return true;
    const auto& visits = GetItems();
    const QVXVisit& current = visits[static_cast<size_t>(currentIndex)];
    if (!current.Validate(error))
        return false;
    const std::string& account = current.GetAccount();
    if (account.empty())
        return true;
    for (size_t index = 0; index < visits.size(); ++index)
    {
        // The current visit is skipped, as it would always match its own account.
        if (static_cast<int>(index) != currentIndex && EqualIgnoringCase(account, visits[index].GetAccount()))
        {
            error.errorCode = DuplicateAccount;
            return false;
        }
    }
    return true;
}

void QVXVisitsCollection::MarkAsNew()
{
    SetModified(true);
    if (GetCount() > 0)
        GetItemAs(0)->MarkAsNew();
}

bool QVXVisitsCollection::ValidateCollection(QVXValidationError&) const
{
    return true;
}
