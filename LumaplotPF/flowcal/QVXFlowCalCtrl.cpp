#include "QVXFlowCalCtrl.h"

#include "IQVXExCalc.h"
#include "QVXVisit.h"

namespace
{
template <class Value>
QVXPropertyInfo& AddOwn(QVXPropertyTable& table, const char* name, QVXPropertyType type,
                        Value QVXFlowCalProperties::*member)
{
    QVXPropertyInfo info;
    info.name = QString::fromLatin1(name);
    info.type = type;
    info.defaultValue = QVariant::fromValue(QVXFlowCalProperties().*member);
    info.read = [member](const QVXGraphModel& model)
    { return QVariant::fromValue(static_cast<const QVXFlowCalModel&>(model).properties.*member); };
    info.store = [member](QVXGraphModel& model, const QVariant& value)
    { static_cast<QVXFlowCalModel&>(model).properties.*member = value.value<Value>(); };
    return table.Append(std::move(info));
}
} // namespace

const QVXPropertyTable& QVXFlowCalCtrl::Table()
{
    static const QVXPropertyTable table = []
    {
        using T = QVXPropertyType;
        using P = QVXFlowCalProperties;
        QVXPropertyTable t(QStringLiteral("FlowCal"), Version);
        AddOwn(t, "TimeMax", T::Short, &P::TimeMax);
        AddOwn(t, "TimeGrid", T::Bool, &P::TimeGrid);
        AddOwn(t, "TimeLabelsEvery", T::Short, &P::TimeLabelsEvery);
        AddOwn(t, "VolumeMax", T::Short, &P::VolumeMax);
        AddOwn(t, "VolumeGrid", T::Bool, &P::VolumeGrid);
        AddOwn(t, "VolumeLabelsEvery", T::Short, &P::VolumeLabelsEvery);
        t.Add<QVXFlowCalModel>(QStringLiteral("ShowTitle"), T::Bool, &QVXGraphModel::showTitle, false);
        t.Add<QVXFlowCalModel>(QStringLiteral("ShowSubtitle"), T::Bool, &QVXGraphModel::showSubtitle, true);
        AddOwn(t, "ShowAxisTitles", T::Bool, &P::ShowAxisTitles);
        t.Add<QVXFlowCalModel>(QStringLiteral("Enabled"), T::Bool, &QVXGraphModel::enabled, true);
        AddOwn(t, "TimeMin", T::Short, &P::TimeMin);
        return t;
    }();
    return table;
}

QVXFlowCalCtrl::QVXFlowCalCtrl(QWidget* parent) : QVXGraphControl(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::ArrowCursor);
    InitializeProperties();
}

QVXFlowCalCtrl::~QVXFlowCalCtrl()
{
    DetachCalcObject();
}

void QVXFlowCalCtrl::Changed()
{
    SetModifiedFlag();
    Refresh();
}

void QVXFlowCalCtrl::SetCalibrationData(const QVXFlowCalSourceData& source,
                                        const QVXOleDateTime& pneumotachCalTime)
{
    m_model.SetCalibration(source, pneumotachCalTime);
    Draw();
}

bool QVXFlowCalCtrl::Draw()
{
    if (!m_model.Build())
        return false;
    Refresh();
    return true;
}

void QVXFlowCalCtrl::OnVisitChange()
{
    IQVXExCalc* server = CalcObject();
    if (server == nullptr)
        return;
    QVXVisit* visit = nullptr;
    if (FAILED(server->LoadVisitCalData()) || FAILED(server->GetCurrentVisit(&visit)) || visit == nullptr)
        m_model.ClearCalibration();
    else
    {
        const QVXCalibrationRecord& record = visit->GetCalibrationRecord();
        m_model.SetCalibration(record.GetFlowCalSourceData(), record.GetPneumotachCalTime());
    }
    Draw();
    SetDataLoaded(true);
}

short QVXFlowCalCtrl::GetDataMaxTime() const
{
    return static_cast<short>(m_model.DataMax(QVXFlowCalModel::TimeAxis));
}

void QVXFlowCalCtrl::SetTimeMax(short value)
{
    m_model.properties.TimeMax = QVXFlowCalProperties::SanitizeTimeMax(value);
    Changed();
}

void QVXFlowCalCtrl::SetVolumeMax(short value)
{
    m_model.properties.VolumeMax = QVXFlowCalProperties::SanitizeVolumeMax(value);
    Changed();
}

void QVXFlowCalCtrl::SetTimeLabelsEvery(short value)
{
    m_model.properties.TimeLabelsEvery = QVXFlowCalProperties::SanitizeTimeLabelsEvery(value);
    Changed();
}

void QVXFlowCalCtrl::SetVolumeLabelsEvery(short value)
{
    m_model.properties.VolumeLabelsEvery = QVXFlowCalProperties::SanitizeVolumeLabelsEvery(value);
    Changed();
}

void QVXFlowCalCtrl::SetTimeGrid(bool value)
{
    m_model.properties.TimeGrid = value;
    Changed();
}

void QVXFlowCalCtrl::SetVolumeGrid(bool value)
{
    m_model.properties.VolumeGrid = value;
    Changed();
}

void QVXFlowCalCtrl::SetShowAxisTitles(bool value)
{
    m_model.properties.ShowAxisTitles = value;
    Changed();
}

void QVXFlowCalCtrl::SetTimeMin(short value)
{
    m_model.properties.TimeMin = value;
    Changed();
}

QList<QVXMenuItem> QVXFlowCalCtrl::OwnMenu() const
{
    // No efforts, so nothing to copy as points.
    return {{QVX_CMD_PROPERTIES, tr("&Properties ...")},
            {QVX_CMD_SEPARATOR, QString()},
            {QVX_CMD_COPY_IMAGE, tr("Copy Image")}};
}

int QVXFlowCalCtrl::DoubleClickSubgraph(const QPoint&) const
{
    return 0;
}
