#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

class QVXGraphModel;
struct QVXEffortFilters;

// Kinds of property value, as they are kept in a property image.
enum class QVXPropertyType
{
    Bool,
    Short,
    Long,
    Float,
    Double,
    Colour,
    String,
};

// One property of a control: what the property pages, ResetState and the
// property image need to know of it. `read` and `store` reach the value in
// the control's model directly, without the setter's rules, as a reset or an
// image load must.
struct QVXPropertyInfo
{
    QString name;
    QVXPropertyType type = QVXPropertyType::Bool;
    QVariant defaultValue;
    // Kept in the property image (and reset by ResetState).
    bool persisted = true;
    // Inclusive range the setter keeps; invalid when the setter has no range.
    QVariant minimum;
    QVariant maximum;
    // First image version that holds the property; older images give it
    // `olderValue` (the default when that is invalid).
    uint32_t sinceVersion = 0;
    QVariant olderValue;
    std::function<QVariant(const QVXGraphModel&)> read;
    std::function<void(QVXGraphModel&, const QVariant&)> store;
};

// The persistent properties of one kind of control, in image order. The
// table drives the property pages' look-up by name (letter case ignored),
// ResetState and the property image.
class QVXPropertyTable
{
public:
    // Property-exchange version: major in the high word, minor in the low.
    static constexpr uint32_t MakeVersion(int major, int minor)
    {
        return (uint32_t(major) << 16) | uint32_t(minor);
    }

    QVXPropertyTable(QString controlKind, uint32_t version);

    // Adds a property kept in a member of the control's model (or of the
    // model base, for the shared properties):
    //   table.Add<QVXFVCModel>("TimeMax", QVXPropertyType::Short, &QVXFVCModel::m_timeMax, 0);
    template <class Model, class Owner, class Value>
    QVXPropertyInfo& Add(const QString& name, QVXPropertyType type, Value Owner::*member,
                         std::type_identity_t<Value> defaultValue)
    {
        static_assert(std::is_base_of_v<Owner, Model>);
        QVXPropertyInfo info;
        info.name = name;
        info.type = type;
        info.defaultValue = QVariant::fromValue(defaultValue);
        info.read = [member](const QVXGraphModel& model)
        { return QVariant::fromValue(static_cast<const Model&>(model).*member); };
        info.store = [member](QVXGraphModel& model, const QVariant& value)
        { static_cast<Model&>(model).*member = value.value<Value>(); };
        return Append(std::move(info));
    }
    // Adds a property kept in the control's own settings record, the
    // model's `properties` member; its default is that of a new record:
    //   table.AddOwn<QVXFVCModel>("TimeMax", QVXPropertyType::Short, &QVXFVCProperties::TimeMax);
    template <class Model, class Record, class Value>
    QVXPropertyInfo& AddOwn(const char* name, QVXPropertyType type, Value Record::*member)
    {
        using OwnRecord = std::remove_cvref_t<decltype(std::declval<Model&>().properties)>;
        static_assert(std::is_base_of_v<Record, OwnRecord>);
        QVXPropertyInfo info;
        info.name = QString::fromLatin1(name);
        info.type = type;
        info.defaultValue = QVariant::fromValue(OwnRecord().*member);
        info.read = [member](const QVXGraphModel& model)
        { return QVariant::fromValue(static_cast<const Model&>(model).properties.*member); };
        info.store = [member](QVXGraphModel& model, const QVariant& value)
        { static_cast<Model&>(model).properties.*member = value.value<Value>(); };
        return Append(std::move(info));
    }
    // Adds one of the effort filters every control keeps in its model.
    QVXPropertyInfo& AddFilter(const QString& name, bool QVXEffortFilters::*filter);
    QVXPropertyInfo& Append(QVXPropertyInfo info);

    const QString& ControlKind() const { return m_controlKind; }
    uint32_t Version() const { return m_version; }
    const std::vector<QVXPropertyInfo>& Properties() const { return m_properties; }

    // The property of that name, letter case ignored; null when none.
    const QVXPropertyInfo* Find(QStringView name) const;
    // Every persisted property back to its default.
    void Reset(QVXGraphModel& model) const;

private:
    QString m_controlKind;
    uint32_t m_version;
    std::vector<QVXPropertyInfo> m_properties;
};
