#include "QVXFEV1LungAgeCtrl.h"

#include "IQVXExCalc.h"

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

QVXFEV1LungAgeCtrl::QVXFEV1LungAgeCtrl(QWidget* parent) : QVXGraphControl(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    InitializeProperties();
}

QVXFEV1LungAgeCtrl::~QVXFEV1LungAgeCtrl()
{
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

QList<QVXMenuItem> QVXFEV1LungAgeCtrl::OwnMenu() const
{
    return {{QVX_CMD_PROPERTIES, tr("&Properties ...")},
            {QVX_CMD_SEPARATOR, QString()},
            {QVX_CMD_COPY_IMAGE, tr("Copy Image")}};
}

int QVXFEV1LungAgeCtrl::DoubleClickSubgraph(const QPoint&) const
{
    return 0;
}
