/*
 * Offers the lung-volume bars as a control registered with the graph factory. The property table
 * names the stored settings, LoadVisitData replaces the records held by the model, and Draw builds
 * the bars from them and repaints. Loading alone leaves the bars as they were.
 */
#include "QVXLungVolumesCtrl.h"

#include "QVXGraphFactory.h"

namespace
{
QVXGraphControlRegistrar lungVolumesRegistrar(QVXGraphControlClassOf<QVXLungVolumesCtrl>(
    "QVXLungVolumesCtrl", "LumaplotLungVolumes", "LUMAPLOTPF.QVXLungVolumesCtrl.1",
    QVXLungVolumesCtrl::GraphTypeLungVolumes));
} // namespace

const QVXPropertyTable& QVXLungVolumesCtrl::Table()
{
    static const QVXPropertyTable table = []
    {
        using T = QVXPropertyType;
        using M = QVXLungVolumesModel;
        using P = QVXLungVolumesModel::Properties;
        QVXPropertyTable t(QStringLiteral("LungVolumes"), Version);
        t.Add<M>(QStringLiteral("Enabled"), T::Bool, &QVXGraphModel::enabled, true);
        t.AddOwn<M>("VolumeGrid", T::Bool, &P::VolumeGrid);
        t.AddOwn<M>("VolumeLabelsEvery", T::Short, &P::VolumeLabelsEvery);
        t.AddOwn<M>("Show3D", T::Bool, &P::Show3D);
        t.Add<M>(QStringLiteral("ShowTitle"), T::Bool, &QVXGraphModel::showTitle, true);
        return t;
    }();
    return table;
}

QVXLungVolumesCtrl::QVXLungVolumesCtrl(QWidget* parent) : QVXGraphControlOf(parent)
{
    setCursor(Qt::ArrowCursor);
    InitializeProperties();
}

QVXLungVolumesCtrl::~QVXLungVolumesCtrl()
{
    DetachCalcObject();
}

bool QVXLungVolumesCtrl::Draw()
{
    // Cleared before the model draws, because the model chooses the footer text by this flag.
    m_model.sampleMode = false;
    const bool drawn = m_model.Draw();
    // Repaints even when nothing was drawn, so that the footer for missing efforts appears.
    Refresh();
    return drawn;
}

bool QVXLungVolumesCtrl::LoadVisitData(IQVXExCalc& server)
{
    m_model.LoadFromServer(server);
    return true;
}

void QVXLungVolumesCtrl::mouseDoubleClickEvent(QMouseEvent*)
{
    // The base handler is not called, so the signal is all that a double click causes here.
    emit DblClick();
}
