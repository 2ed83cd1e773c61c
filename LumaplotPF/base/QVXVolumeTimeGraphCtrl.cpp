/*
 * Connects a volume-time graph widget to its axis settings, its live axes and its efforts model.
 * Setters pass their value through a sanitizing step before it reaches the settings, with the
 * start volume as the exception, while efforts and drawing are forwarded to the efforts model.
 * Copying points takes two steps: SelectContextSubgraph remembers an effort, and PointsText later
 * writes out its trace.
 */
#include "QVXVolumeTimeGraphCtrl.h"

#include "IQVXExCalc.h"
#include "QVXPointsText.h"

QVXVolumeTimeGraphCtrl::QVXVolumeTimeGraphCtrl(QWidget* parent) : QVXGraphControl(parent)
{
    // Qt does not clear the background before a paint event, so painting has to cover the whole
    // widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The graph grows its live axes itself; a point beyond a fixed one is clipped.
    SetLiveWindowFixed(true);
}

QVXVolumeTimeGraphCtrl::~QVXVolumeTimeGraphCtrl()
{
    DetachCalcObject();
}

void QVXVolumeTimeGraphCtrl::OnDrawModeChanged(short previousMode)
{
    QVXGraphControl::OnDrawModeChanged(previousMode);
    // Only real-time mode needs the live sets and the fixed title; other modes just repaint.
    if (GetDrawMode() != QVX_DRAW_REALTIME)
    {
        update();
        return;
    }
    PrepareLiveSets();
    SetShowTitle(false);
    SetShowSubtitle(false);
    SetMaintainDataAspectRatio(false);
    Model().title.SetColor(0x000000);
    Model().title.SetTitle(QStringLiteral("Testing"));
}

void QVXVolumeTimeGraphCtrl::SetTimeMax(short value)
{
    // Passes both the stored setting and the live axis fields, so the two are handled in one call.
    SetLiveAxisMax(Axes().TimeMax, Axes().SanitizeTimeMax(value), LiveAxes().timeAxisMax,
                   LiveAxes().automaticTimeAxisMax);
}

void QVXVolumeTimeGraphCtrl::SetVolumeMax(short value)
{
    SetLiveAxisMax(Axes().VolumeMax, QVXVolumeTimeProperties::SanitizeVolumeMax(value),
                   LiveAxes().volumeAxisMax, LiveAxes().savedVolumeAxisMax);
}

void QVXVolumeTimeGraphCtrl::SetVolumeLabelsEvery(short value)
{
    SetProperty(Axes().VolumeLabelsEvery, QVXVolumeTimeProperties::SanitizeVolumeLabelsEvery(value));
}

void QVXVolumeTimeGraphCtrl::SetTimeLabelsEvery(short value)
{
    SetProperty(Axes().TimeLabelsEvery, Axes().SanitizeTimeLabelsEvery(value));
}

void QVXVolumeTimeGraphCtrl::SetTargetAspectRatio(float value)
{
    SetProperty(Axes().TargetAspectRatio, QVXVolumeTimeProperties::SanitizeTargetAspectRatio(value));
}

void QVXVolumeTimeGraphCtrl::SetStartVolume(int millilitres)
{
    // Takes the value as given and marks the control modified even when it is unchanged.
    SetModifiedFlag();
    Axes().StartVolume = millilitres;
}

int32_t QVXVolumeTimeGraphCtrl::AddEffort(const QVXOleDateTime& time, int16_t testMode,
                                          const std::vector<uint8_t>& rawData)
{
    return EffortsModel().AddEffort(time, testMode, rawData);
}

bool QVXVolumeTimeGraphCtrl::Draw()
{
    bool drawn = EffortsModel().Draw();
    // Repaints even when the model reports that nothing was drawn.
    update();
    return drawn;
}

bool QVXVolumeTimeGraphCtrl::LoadVisitData(IQVXExCalc& server)
{
    EffortsModel().LoadFromServer(server);
    return true;
}

double QVXVolumeTimeGraphCtrl::LiveVolumeOffset() const
{
    return LiveAxes().VolumeOffset(Axes().StartVolume, Axes().VolumeMax);
}

bool QVXVolumeTimeGraphCtrl::SelectContextSubgraph(int subgraph)
{
    // Cleared first, so a refused index leaves no earlier selection behind.
    m_contextIndex = -1;
    if (subgraph < 0 || subgraph >= EffortsModel().CountEfforts())
        return false;
    m_contextIndex = subgraph;
    m_contextGeneration = EffortsModel().Generation();
    return true;
}

std::string QVXVolumeTimeGraphCtrl::ContextPointsText() const
{
    // A different generation means the efforts have changed since the selection, and the index
    // might now name another one; the text is then empty.
    if (m_contextIndex < 0 || m_contextGeneration != EffortsModel().Generation())
        return std::string();
    const QVXSourceData* trace = EffortsModel().EffortTrace(m_contextIndex);
    // No shift is passed, so volumes count from the trace's smallest.
    return trace != nullptr ? QVXPointsText(*trace) : std::string();
}

QString QVXVolumeTimeGraphCtrl::PointsText(int command) const
{
    // Other commands give an empty text.
    return command == QVX_CMD_COPY_POINTS_FIRST ? QString::fromStdString(ContextPointsText()) : QString();
}
