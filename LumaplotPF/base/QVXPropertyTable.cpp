/*
 * Holds the ordered list of property descriptions for one kind of control, whose read and store
 * functions reach into a model passed at the call, so one table can serve many models.
 */
#include "QVXPropertyTable.h"

#include "QVXGraphModel.h"

QVXPropertyTable::QVXPropertyTable(QString controlKind, uint32_t version)
    : m_controlKind(std::move(controlKind)), m_version(version)
{
}

QVXPropertyInfo& QVXPropertyTable::Append(QVXPropertyInfo info)
{
    m_properties.push_back(std::move(info));
    // The reference lets the caller adjust the new entry, but the next Append may move the entries
    // and invalidate it.
    return m_properties.back();
}

QVXPropertyInfo& QVXPropertyTable::AddFilter(const QString& name, bool QVXEffortFilters::*filter)
{
    QVXPropertyInfo info;
    info.name = name;
    info.type = QVXPropertyType::Bool;
    info.defaultValue = QVariant::fromValue(false);
    info.read = [filter](const QVXGraphModel& model) { return QVariant::fromValue(model.filters.*filter); };
    info.store = [filter](QVXGraphModel& model, const QVariant& value)
    { model.filters.*filter = value.toBool(); };
    return Append(std::move(info));
}

const QVXPropertyInfo* QVXPropertyTable::Find(QStringView name) const
{
    for (const QVXPropertyInfo& info : m_properties)
        if (name.compare(info.name, Qt::CaseInsensitive) == 0)
            return &info;
    return nullptr;
}

void QVXPropertyTable::Reset(QVXGraphModel& model) const
{
    // Goes through store, so the setters' ranges and side effects do not apply.
    for (const QVXPropertyInfo& info : m_properties)
        if (info.persisted && info.store)
            info.store(model, info.defaultValue);
}
