// Pictures of the dynamic compliance graph from quiet breathing of an
// adult with an oesophageal catheter: 0.6 L at 15 a minute, compliance
// 0.15 L/cmH2O.

#include "LumaplotGallery.h"

#include "../tests/compliance/DynamicSyntheticEfforts.h"
#include "QVXDynamicCtrl.h"

namespace
{
// Before and after the bronchodilator: the loop narrows as the airway
// resistance falls.
void LoadVisit(QVXDynamicCtrl& control)
{
    // The phase falls from 0.6 to 0.3, which narrows the loop. The post shape keeps the default
    // compliance instead of 0.12, so the two loops differ in slope as well as in width.
    DynamicSynthetic::Shape pre;
    pre.resistivePhase = 0.6;
    pre.compliance = 0.12;
    DynamicSynthetic::Shape post;
    post.resistivePhase = 0.3;
    QVXDynamicEffort efforts[] = {
        DynamicSynthetic::Effort(pre, 9, 5, QVXPFEffort::KindPre),
        DynamicSynthetic::Effort(post, 9, 40, QVXPFEffort::KindPost),
    };
    for (QVXDynamicEffort& effort : efforts)
        control.AddEffort2(&effort);
    control.Draw();
}

bool DrawReview(const QString& folder)
{
    using Shot = LumaplotGalleryShot<QVXDynamicCtrl>;
    // The control type is spelled out because the compiler cannot deduce it from a function
    // pointer passed for a std::function parameter.
    bool written = LumaplotGallerySaveShots<QVXDynamicCtrl>(
        folder, &LoadVisit,
        {
            Shot{"dynamic-time-pressure-volume", QSize(1200, 500), false, [](QVXDynamicCtrl&) {}},
            Shot{"dynamic-time-pressure-flow", QSize(1200, 500), false,
                 [](QVXDynamicCtrl& c) { c.SetGraphType(QVXDynamicCtrl::TimePressureFlow); }},
            Shot{"dynamic-loop-grid", QSize(1000, 500), false,
                 [](QVXDynamicCtrl& c)
                 {
                     // The type is set first here, and the two grids are those of its axes,
                     // pressure and volume.
                     c.SetGraphType(QVXDynamicCtrl::PressureVolume);
                     c.SetPressureGrid(true);
                     c.SetVolumeGrid(true);
                 }},
            Shot{"dynamic-loop-monochrome", QSize(1000, 500), true,
                 [](QVXDynamicCtrl& c) { c.SetGraphType(QVXDynamicCtrl::PressureVolume); }},
        });
    QVXDynamicCtrl empty;
    empty.Draw();
    written &=
        LumaplotGallerySaveGraph(empty, QSize(500, 400), folder, QStringLiteral("dynamic-empty"), false);
    return written;
}

bool DrawLive(const QString& folder)
{
    // Serves as a source of samples and is not added to the control: what appears comes from the
    // points fed in below.
    QVXDynamicEffort effort = DynamicSynthetic::Effort(DynamicSynthetic::Shape(), 9, 0);
    QVXDynamicCtrl control;
    control.resize(900, 500);
    // Real-time mode, the previous SVC and the clearing precede the first point, as a live run
    // would have them.
    control.SetDrawMode(QVX_DRAW_REALTIME);
    control.RTSetPrevSVC(4.0);
    control.RTClear();
    const QVXDynamicSourceData& trace = effort.GetDynamicSourceData();
    // The points go in as time, volume, oesophageal pressure and flow. That order must be kept,
    // since four plain numbers could be swapped without a compile error.
    for (int k = 0; k < trace.GetTracePointCount(); ++k)
        control.RTAddPoint(trace.GetValue(CHAN_Time, k), trace.GetValue(CHAN_Volume, k),
                           trace.GetValue(CHAN_EsoPr, k), trace.GetValue(CHAN_Flow, k));
    // The picture built up point by point is saved first. The same control is then drawn afresh
    // through its renderer at the same 900 x 500, so the two files can be laid side by side.
    bool written =
        LumaplotGallerySavePng(control.LivePicture(), folder, QStringLiteral("dynamic-live-cached"));
    written &=
        LumaplotGallerySaveGraph(control, QSize(900, 500), folder, QStringLiteral("dynamic-live"), false);
    return written;
}

LumaplotGalleryRegistrar review(QStringLiteral("dynamic-review"), &DrawReview);
LumaplotGalleryRegistrar live(QStringLiteral("dynamic-live"), &DrawLive);
} // namespace
