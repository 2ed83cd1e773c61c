/*
 * Makes the DL against DL/VA plot available as a registered control with stored properties. It
 * holds no plot logic of its own: a change goes into the model, BuildPlot turns it into chart
 * data, and update asks for a repaint.
 */
#include "QVXDLCODxCtrl.h"

#include "QVXGraphFactory.h"

namespace
{
// The registration is done by constructing this object at load time, so no function has to call
// it.
QVXGraphControlRegistrar dlcoDxRegistrar(QVXGraphControlClassOf<QVXDLCODxCtrl>(
    "QVXDLCODxCtrl", "LumaplotDLCODx", "QVXDLCODx.QVXDLCODxCtrl.1", QVXDLCODxCtrl::GraphTypeDLCODx));
} // namespace

const QVXPropertyTable& QVXDLCODxCtrl::Table()
{
    // Built on the first call and shared by all controls of the class afterwards.
    static const QVXPropertyTable table = []
    {
        using T = QVXPropertyType;
        using M = QVXDLCODxModel;
        using P = QVXDLCODxModel::Properties;
        QVXPropertyTable t(QStringLiteral("DLCODx"), Version);
        t.Add<M>(QStringLiteral("ShowTitle"), T::Bool, &QVXGraphModel::showTitle, true);
        t.AddOwn<M>("ShowLegend", T::Bool, &P::ShowLegend);
        t.AddOwn<M>("DLDataSelection", T::Short, &P::DLDataSelection);
        t.AddOwn<M>("PlotAs", T::Short, &P::PlotAs);
        t.AddOwn<M>("ShadeLimitRange", T::Bool, &P::ShadeLimitRange);
        return t;
    }();
    return table;
}

QVXDLCODxCtrl::QVXDLCODxCtrl(QWidget* parent) : QVXGraphControlOf(parent)
{
    InitializeProperties();
}

QVXDLCODxCtrl::~QVXDLCODxCtrl()
{
    DetachCalcObject();
}

void QVXDLCODxCtrl::SetDLDataSelection(short value)
{
    // Stored unchecked; BuildPlot reports a value other than 0 or 1 and plots uncorrected DL.
    m_model.properties.DLDataSelection = value;
    SetModifiedFlag();
    RebuildForProperty();
}

void QVXDLCODxCtrl::RebuildSample()
{
    m_model.BuildPlot();
}

bool QVXDLCODxCtrl::Draw()
{
    m_model.sampleMode = false;
    m_model.BuildPlot();
    update();
    return true;
}

void QVXDLCODxCtrl::ClearEfforts()
{
    m_model.ClearEfforts();
    update();
}

bool QVXDLCODxCtrl::LoadVisitData(IQVXExCalc& server)
{
    m_model.LoadFromServer(server);
    return true;
}
