/*
 * Ties the lung-age model and renderer to a control that the graph factory can create. The
 * registrar object enters the class during static initialisation, and the constructor sets up the
 * properties. LoadVisitData only fills the model, so new patient values reach the curves through a
 * later Draw, which computes first and repaints after.
 */
#include "QVXFEV1LungAgeCtrl.h"

#include "IQVXExCalc.h"
#include "QVXGraphFactory.h"

namespace
{
QVXGraphControlRegistrar
    lungAgeRegistrar(QVXGraphControlClassOf<QVXFEV1LungAgeCtrl>("QVXFEV1LungAgeCtrl", "LumaplotFEV1LungAge",
                                                                "QVXFEV1LungAge.QVXFEV1LungAgeCtrl.1",
                                                                QVXFEV1LungAgeCtrl::GraphTypeCode));
} // namespace

const QVXPropertyTable& QVXFEV1LungAgeCtrl::Table()
{
    static const QVXPropertyTable table = []
    {
        QVXPropertyTable t(QStringLiteral("FEV1LungAge"), Version);
        t.Add<QVXFEV1LungAgeModel>(QStringLiteral("Enabled"), QVXPropertyType::Bool, &QVXGraphModel::enabled,
                                   true);
        return t;
    }();
    return table;
}

QVXFEV1LungAgeCtrl::QVXFEV1LungAgeCtrl(QWidget* parent) : QVXGraphControlOf(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    InitializeProperties();
}

QVXFEV1LungAgeCtrl::~QVXFEV1LungAgeCtrl()
{
    // At this point virtual calls still reach this class's overrides; from a base destructor they
    // would not.
    DetachCalcObject();
}

bool QVXFEV1LungAgeCtrl::Draw()
{
    m_model.Compute();
    Refresh();
    return true;
}

bool QVXFEV1LungAgeCtrl::LoadVisitData(IQVXExCalc& server)
{
    m_model.LoadFromServer(server);
    return true;
}
