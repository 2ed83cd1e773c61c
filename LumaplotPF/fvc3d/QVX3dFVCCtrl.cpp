/*
 * Connects the three-dimensional graph's model to the user: it publishes the model's settings as a
 * property table, turns left-button drags into rotation angles and hands out the points of a
 * chosen effort as text. The angles and efforts live in m_model, so setters and drags write there
 * and then call PropertyChanged. LoadVisitData fills the model with efforts, and Draw then builds
 * the curves from them. The control itself keeps just the index of the context effort and the
 * state of a drag.
 */
#include "QVX3dFVCCtrl.h"

#include "IQVXExCalc.h"
#include "QVXPointsText.h"
#include "QVXFVCProperties.h"
#include "QVXGraphFactory.h"

#include <QMouseEvent>

#include <cmath>

namespace
{
QVXGraphControlRegistrar fvc3dRegistrar(QVXGraphControlClassOf<QVX3dFVCCtrl>("QVX3dFVCCtrl", "Lumaplot3dFVC",
                                                                             "LUMAPLOTPF.Lumaplot3dFVCCtrl.1",
                                                                             QVX3dFVCCtrl::GraphTypeCode));

// An angle brought into -180 .. 180 degrees, as the rotation page shows it.
double Wrapped(double degrees)
{
    // A NaN or infinite angle becomes 0, since fmod would return NaN for it.
    if (!std::isfinite(degrees))
        return 0.0;
    double wrapped = std::fmod(degrees + 180.0, 360.0);
    // fmod keeps the sign of its first argument: -190 gives -10 here, is raised to 350 and comes
    // out as 170. The upper end is excluded, so 180 itself returns -180.
    if (wrapped < 0)
        wrapped += 360.0;
    return wrapped - 180.0;
}
} // namespace

const QVXPropertyTable& QVX3dFVCCtrl::Table()
{
    static const QVXPropertyTable table = []
    {
        using T = QVXPropertyType;
        QVXPropertyTable t(QStringLiteral("3dFVC"), Version);
        t.AddFilter(QStringLiteral("PreFilter"), &QVXEffortFilters::PreFilter);
        t.AddFilter(QStringLiteral("ChlgFilter"), &QVXEffortFilters::ChlgFilter);
        t.AddFilter(QStringLiteral("PostFilter"), &QVXEffortFilters::PostFilter);
        t.AddFilter(QStringLiteral("StageFilter"), &QVXEffortFilters::StageFilter);
        t.AddFilter(QStringLiteral("AllSelectedFilter"), &QVXEffortFilters::AllSelectedFilter);
        t.Add<QVX3dFVCModel>(QStringLiteral("XRotation"), T::Double, &QVX3dFVCModel::XRotation, 35.0);
        t.Add<QVX3dFVCModel>(QStringLiteral("YRotation"), T::Double, &QVX3dFVCModel::YRotation, 0.0);
        t.Add<QVX3dFVCModel>(QStringLiteral("ZRotation"), T::Double, &QVX3dFVCModel::ZRotation, -40.0);
        t.Add<QVX3dFVCModel>(QStringLiteral("SampleSubgraphCount"), T::Short,
                             &QVXGraphModel::sampleSubgraphCount, short(1));
        t.Add<QVX3dFVCModel>(QStringLiteral("TargetAspectRatio"), T::Float, &QVX3dFVCModel::TargetAspectRatio,
                             1.0f);
        return t;
    }();
    return table;
}

QVX3dFVCCtrl::QVX3dFVCCtrl(QWidget* parent) : QVXGraphControlOf(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    InitializeProperties();
}

QVX3dFVCCtrl::~QVX3dFVCCtrl()
{
    DetachCalcObject();
}

bool QVX3dFVCCtrl::Draw()
{
    bool built = m_model.Build();
    Refresh();
    return built;
}

bool QVX3dFVCCtrl::LoadVisitData(IQVXExCalc& server)
{
    // The index refers to the efforts held so far, so it is dropped before the load replaces them.
    m_contextEffort = -1;
    m_model.LoadFromServer(server);
    return true;
}

void QVX3dFVCCtrl::SetXRotation(double degrees)
{
    m_model.XRotation = degrees;
    PropertyChanged();
}

void QVX3dFVCCtrl::SetYRotation(double degrees)
{
    m_model.YRotation = degrees;
    PropertyChanged();
}

void QVX3dFVCCtrl::SetZRotation(double degrees)
{
    m_model.ZRotation = degrees;
    PropertyChanged();
}

void QVX3dFVCCtrl::SetTargetAspectRatio(float ratio)
{
    m_model.TargetAspectRatio = QVXFVCProperties::SanitizeTargetAspectRatio(ratio, 1.0f);
    PropertyChanged();
}

void QVX3dFVCCtrl::SetRotationEnabled(bool enabled)
{
    m_model.RotationEnabled = enabled;
    // Ends a drag in progress, so after rotation is switched off and on again a new press is
    // needed to turn the box.
    m_dragging = false;
    PropertyChanged();
}

const QVXFVCEffort* QVX3dFVCCtrl::ContextEffort() const
{
    return m_model.Effort(m_contextEffort);
}

bool QVX3dFVCCtrl::SelectContextSubgraph(int subgraph)
{
    m_contextEffort = m_model.Effort(subgraph) != nullptr ? subgraph : -1;
    return m_contextEffort >= 0;
}

QString QVX3dFVCCtrl::PointsText(int command) const
{
    const QVXFVCEffort* effort = ContextEffort();
    if (command != CopyPoints || effort == nullptr)
        return QString();
    // Reads the effort's trace, not the built curve, so the midpoints added by CurveOf are absent,
    // but after Draw the times and volumes are the shifted ones.
    return QString::fromStdString(QVXPointsText(effort->GetFVLExpiratorySourceData()));
}

void QVX3dFVCCtrl::mousePressEvent(QMouseEvent* event)
{
    QVXGraphControl::mousePressEvent(event);
    m_dragging = m_model.RotationEnabled && event->button() == Qt::LeftButton;
    m_dragFrom = event->position().toPoint();
}

void QVX3dFVCCtrl::mouseMoveEvent(QMouseEvent* event)
{
    QVXGraphControl::mouseMoveEvent(event);
    if (!m_dragging || !(event->buttons() & Qt::LeftButton))
        return;
    QPoint at = event->position().toPoint();
    QPoint moved = at - m_dragFrom;
    // Moving the start point along makes each event add just its own step: 10 pixels to the right
    // add 5 degrees to ZRotation, so 178 becomes -177.
    m_dragFrom = at;
    m_model.ZRotation = Wrapped(m_model.ZRotation + moved.x() * DegreesPerPixel);
    m_model.XRotation = Wrapped(m_model.XRotation + moved.y() * DegreesPerPixel);
    PropertyChanged();
}

void QVX3dFVCCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    QVXGraphControl::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
}
