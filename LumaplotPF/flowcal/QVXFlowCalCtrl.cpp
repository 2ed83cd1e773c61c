/*
 * Joins the flow calibration model to a widget: it registers the control class, describes its
 * persistent properties and brings in calibrations. A host's strokes and a visit's record both end
 * in the model's SetCalibration. SetCalibrationData then draws at once, while LoadVisitData only
 * fills or clears the model and leaves plotting to a later Draw.
 */
#include "QVXFlowCalCtrl.h"

#include "IQVXExCalc.h"
#include "QVXGraphFactory.h"
#include "QVXVisit.h"

namespace
{
// No graph-type code: the flow calibration is never chosen from the graph-type menu.
QVXGraphControlRegistrar
    flowCalRegistrar(QVXGraphControlClassOf<QVXFlowCalCtrl>("QVXFlowCalCtrl", "LumaplotFlowCal",
                                                            "LUMAPLOTPF.LumaplotFlowCalCtrl.1"));
} // namespace

const QVXPropertyTable& QVXFlowCalCtrl::Table()
{
    // Built once, on the first call, and shared by all controls of this class.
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
        // Entries added with Add are members of the shared graph model and state their default
        // here, title off and sub-title on; the AddOwn entries point into QVXFlowCalProperties.
        t.Add<QVXFlowCalModel>(QStringLiteral("ShowTitle"), T::Bool, &QVXGraphModel::showTitle, false);
        t.Add<QVXFlowCalModel>(QStringLiteral("ShowSubtitle"), T::Bool, &QVXGraphModel::showSubtitle, true);
        t.AddOwn<QVXFlowCalModel>("ShowAxisTitles", T::Bool, &P::ShowAxisTitles);
        t.Add<QVXFlowCalModel>(QStringLiteral("Enabled"), T::Bool, &QVXGraphModel::enabled, true);
        t.AddOwn<QVXFlowCalModel>("TimeMin", T::Short, &P::TimeMin);
        return t;
    }();
    return table;
}

QVXFlowCalCtrl::QVXFlowCalCtrl(QWidget* parent) : QVXGraphControlOf(parent)
{
    // Qt no longer erases the background, so painting has to cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::ArrowCursor);
    InitializeProperties();
}

QVXFlowCalCtrl::~QVXFlowCalCtrl()
{
    // Detaching happens while this class is still whole; after this body, virtual calls no longer
    // reach its overrides.
    DetachCalcObject();
}

void QVXFlowCalCtrl::SetCalibrationData(const QVXFlowCalSourceData& source,
                                        const QVXOleDateTime& pneumotachCalTime)
{
    m_model.SetCalibration(source, pneumotachCalTime);
    Draw();
}

bool QVXFlowCalCtrl::Draw()
{
    // Without a calibration there is no refresh either.
    if (!m_model.Build())
        return false;
    Refresh();
    return true;
}

bool QVXFlowCalCtrl::LoadVisitData(IQVXExCalc& server)
{
    QVXVisit* visit = nullptr;
    // The order matters: the visit is asked for only once its calibration data has loaded, and a
    // successful call that yields no visit also counts as no calibration.
    if (FAILED(server.LoadVisitCalData()) || FAILED(server.GetCurrentVisit(&visit)) || visit == nullptr)
        m_model.ClearCalibration();
    else
    {
        const QVXCalibrationRecord& record = visit->GetCalibrationRecord();
        m_model.SetCalibration(record.GetFlowCalSourceData(), record.GetPneumotachCalTime());
    }
    return true;
}

short QVXFlowCalCtrl::GetDataMaxTime() const
{
    // DataMax has already rounded up, 7.2 s giving 8, so the cast drops no fraction.
    return static_cast<short>(m_model.DataMax(QVXFlowCalModel::TimeAxis));
}
