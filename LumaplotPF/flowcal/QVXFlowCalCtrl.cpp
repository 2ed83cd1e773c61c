#include "QVXFlowCalCtrl.h"

#include "IQVXExCalc.h"
#include "QVXVisit.h"

const QVXPropertyTable& QVXFlowCalCtrl::Table()
{
    static const QVXPropertyTable table = []
    {
        using T = QVXPropertyType;
        using P = QVXFlowCalProperties;
        QVXPropertyTable t(QStringLiteral("FlowCal"), Version);
        t.AddOwn<QVXFlowCalModel>("TimeMax", T::Short, &P::TimeMax);
        t.AddOwn<QVXFlowCalModel>("TimeGrid", T::Bool, &P::TimeGrid);
        t.AddOwn<QVXFlowCalModel>("TimeLabelsEvery", T::Short, &P::TimeLabelsEvery);
        t.AddOwn<QVXFlowCalModel>("VolumeMax", T::Short, &P::VolumeMax);
        t.AddOwn<QVXFlowCalModel>("VolumeGrid", T::Bool, &P::VolumeGrid);
        t.AddOwn<QVXFlowCalModel>("VolumeLabelsEvery", T::Short, &P::VolumeLabelsEvery);
        t.Add<QVXFlowCalModel>(QStringLiteral("ShowTitle"), T::Bool, &QVXGraphModel::showTitle, false);
        t.Add<QVXFlowCalModel>(QStringLiteral("ShowSubtitle"), T::Bool, &QVXGraphModel::showSubtitle, true);
        t.AddOwn<QVXFlowCalModel>("ShowAxisTitles", T::Bool, &P::ShowAxisTitles);
        t.Add<QVXFlowCalModel>(QStringLiteral("Enabled"), T::Bool, &QVXGraphModel::enabled, true);
        t.AddOwn<QVXFlowCalModel>("TimeMin", T::Short, &P::TimeMin);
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
