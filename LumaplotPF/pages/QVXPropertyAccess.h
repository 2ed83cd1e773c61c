#pragma once

#include <QMetaType>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <vector>

// One property a page can reach: its name as the control spells it, its type
// and its value after a reset (invalid when the control does not say).
struct QVXPageProperty
{
    QString name;
    QMetaType type;
    QVariant defaultValue;
};

// What a property page needs of the control it edits: its properties by
// name, looked up without regard to case.
class IQVXPropertyAccess
{
public:
    virtual ~IQVXPropertyAccess() = default;

    virtual bool HasProperty(const QString& name) const = 0;
    // Invalid when the control has no such property.
    virtual QVariant GetProperty(const QString& name) const = 0;
    // False when there is no such property or the value does not convert to
    // its type; the control's setter corrects values out of its range.
    virtual bool SetProperty(const QString& name, const QVariant& value) = 0;
    virtual std::vector<QVXPageProperty> Properties() const = 0;
};

// The properties of a Qt object (its Q_PROPERTY members) by name. The object
// may go away while a page is open; the access then finds nothing.
class QVXObjectPropertyAccess : public IQVXPropertyAccess
{
public:
    explicit QVXObjectPropertyAccess(QObject* control);

    bool HasProperty(const QString& name) const override;
    QVariant GetProperty(const QString& name) const override;
    bool SetProperty(const QString& name, const QVariant& value) override;
    std::vector<QVXPageProperty> Properties() const override;

private:
    // The index of the property of that name in any letter case, or -1.
    int IndexOf(const QString& name) const;

    QPointer<QObject> m_control;
};
