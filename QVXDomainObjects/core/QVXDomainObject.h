#pragma once

#include "QVXValidationError.h"

// Base of every persistent record of the domain model. The data store asks
// it whether it changed and whether its row exists, and marks it stored or
// new; the screens ask it to validate itself before it is stored.
//
// A record derives from it, builds its members and calls its own Clear in
// its constructor. Its Clear resets its own members and then calls the base
// Clear; its copy constructor and assignment copy the base (both flags) and
// every member.
class QVXDomainObject
{
public:
    virtual ~QVXDomainObject() = default;

    // Not modified and not existing.
    virtual void Clear();
    // True in the base; a record with rules fills the error and answers
    // false at the first rule that fails. Never reports.
    virtual bool Validate(QVXValidationError& error) const;
    // The modified flag; a composite also asks its members.
    virtual bool IsModified() const;
    virtual void SetModified(bool modified);
    // Whether the record's row exists in the database: the next store
    // updates that row when set and inserts a new one when not.
    virtual bool Exists() const;
    virtual void SetExists(bool exists);
    // Modified and not existing: the next store inserts a new row.
    virtual void MarkAsNew();

protected:
    QVXDomainObject();
    QVXDomainObject(const QVXDomainObject& other);
    QVXDomainObject& operator=(const QVXDomainObject& other);

private:
    bool m_modified = false;
    bool m_exists = false;
};
