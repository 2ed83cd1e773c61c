/*
 * Reaches the properties of a QObject by name through Qt's meta-object system. Testing, reading
 * and writing share one lookup, which finds nothing once the guarded control pointer is null, so a
 * control that has gone away yields false or an invalid value. Writing converts the value to the
 * property's type before it calls the setter.
 */
#include "QVXPropertyAccess.h"

#include <QMetaProperty>

QVXObjectPropertyAccess::QVXObjectPropertyAccess(QObject* control) : m_control(control) {}

int QVXObjectPropertyAccess::IndexOf(const QString& name) const
{
    if (m_control == nullptr || name.isEmpty())
        return -1;
    const QMetaObject* meta = m_control->metaObject();
    // The count includes inherited properties, and those of base classes have the lower indexes.
    // If two names differ only in letter case, the lower index wins.
    for (int index = 0; index < meta->propertyCount(); ++index)
    {
        if (name.compare(QLatin1String(meta->property(index).name()), Qt::CaseInsensitive) == 0)
            return index;
    }
    return -1;
}

bool QVXObjectPropertyAccess::HasProperty(const QString& name) const
{
    return IndexOf(name) >= 0;
}

QVariant QVXObjectPropertyAccess::GetProperty(const QString& name) const
{
    const int index = IndexOf(name);
    if (index < 0)
        return QVariant();
    return m_control->metaObject()->property(index).read(m_control);
}

bool QVXObjectPropertyAccess::SetProperty(const QString& name, const QVariant& value)
{
    const int index = IndexOf(name);
    if (index < 0)
        return false;
    const QMetaProperty property = m_control->metaObject()->property(index);
    if (!property.isWritable())
        return false;
    // Convert first, so that a text that is no number is refused rather
    // than written as 0.
    QVariant converted = value;
    if (converted.metaType() != property.metaType())
    {
        if (converted.metaType() == QMetaType::fromType<QString>())
        {
            bool isNumber = true;
            const QString text = converted.toString().trimmed();
            // Text for these number types must parse as a whole: for an Int property \" 12 \"
            // passes after trimming, while \"abc\" and \"12.5\" are refused. Other types rely on
            // the conversion below alone.
            switch (property.metaType().id())
            {
            case QMetaType::Short:
            case QMetaType::Int:
            case QMetaType::Long:
            case QMetaType::LongLong:
                text.toLongLong(&isNumber);
                break;
            case QMetaType::Float:
            case QMetaType::Double:
                text.toDouble(&isNumber);
                break;
            default:
                break;
            }
            if (!isNumber)
                return false;
            converted = text;
        }
        if (!converted.convert(property.metaType()))
            return false;
    }
    return property.write(m_control, converted);
}

std::vector<QVXPageProperty> QVXObjectPropertyAccess::Properties() const
{
    std::vector<QVXPageProperty> properties;
    if (m_control == nullptr)
        return properties;
    // The control's own classes declare its properties; those of Qt's
    // widget classes (geometry, enabled ...) are none of the pages' business.
    const auto isQtClass = [](const QMetaObject* meta)
    {
        const QByteArray name(meta->className());
        return name.startsWith('Q') && !name.startsWith("QVX");
    };
    // Goes from the most derived class upwards and stops at the first Qt class. Starting at
    // propertyOffset takes only what each class declares itself, so no property is listed twice
    // through inheritance.
    for (const QMetaObject* meta = m_control->metaObject(); meta != nullptr && !isQtClass(meta);
         meta = meta->superClass())
    {
        for (int index = meta->propertyOffset(); index < meta->propertyCount(); ++index)
        {
            const QMetaProperty property = meta->property(index);
            // The default value stays invalid, because the meta-object does not tell what a reset
            // would give.
            properties.push_back({QString::fromLatin1(property.name()), property.metaType(), QVariant()});
        }
    }
    return properties;
}
