/*
 * Answers property calls for a control by first turning the asked name into its declared spelling
 * and then handing it to the base class. The property list comes from the control's table alone,
 * with each table type mapped to a Qt meta type.
 */
#include "QVXGraphControlPropertyAccess.h"

#include "QVXGraphControl.h"

namespace
{
QMetaType MetaTypeOf(QVXPropertyType type)
{
    switch (type)
    {
    case QVXPropertyType::Bool:
        return QMetaType::fromType<bool>();
    case QVXPropertyType::Short:
        return QMetaType::fromType<short>();
    // Colours travel as plain int, just as Long does.
    case QVXPropertyType::Long:
    case QVXPropertyType::Colour:
        return QMetaType::fromType<int>();
    case QVXPropertyType::Float:
        return QMetaType::fromType<float>();
    case QVXPropertyType::Double:
        return QMetaType::fromType<double>();
    case QVXPropertyType::String:
        return QMetaType::fromType<QString>();
    }
    // A type value outside the cases above gives an invalid meta type.
    return QMetaType();
}
} // namespace

QVXGraphControlPropertyAccess::QVXGraphControlPropertyAccess(QVXGraphControl* control)
    : QVXObjectPropertyAccess(control), m_control(control)
{
}

QString QVXGraphControlPropertyAccess::DeclaredName(const QString& name) const
{
    // The QPointer turns null once the control is destroyed; the base is then asked for an empty
    // name.
    if (m_control == nullptr)
        return QString();
    if (const QVXPropertyInfo* info = m_control->FindProperty(name))
        return info->name;
    // A name the table lacks passes unchanged, so the base can still look it up.
    return name;
}

bool QVXGraphControlPropertyAccess::HasProperty(const QString& name) const
{
    return QVXObjectPropertyAccess::HasProperty(DeclaredName(name));
}

QVariant QVXGraphControlPropertyAccess::GetProperty(const QString& name) const
{
    return QVXObjectPropertyAccess::GetProperty(DeclaredName(name));
}

bool QVXGraphControlPropertyAccess::SetProperty(const QString& name, const QVariant& value)
{
    return QVXObjectPropertyAccess::SetProperty(DeclaredName(name), value);
}

std::vector<QVXPageProperty> QVXGraphControlPropertyAccess::Properties() const
{
    std::vector<QVXPageProperty> properties;
    if (m_control == nullptr)
        return properties;
    // Properties outside the table are not listed here, though HasProperty may still find them.
    for (const QVXPropertyInfo& info : m_control->PropertyTable().Properties())
        properties.push_back({info.name, MetaTypeOf(info.type), info.defaultValue});
    return properties;
}
