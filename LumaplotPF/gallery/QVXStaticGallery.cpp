// Pictures of the static compliance graph from manoeuvres of an adult: an
// inspiration from FRC (3.0 L) to TLC (5.5 L) and a slow expiration held by
// four occlusions, the recoil from -30 cmH2O at TLC to -5 at FRC.

#include "LumaplotGallery.h"

#include "../tests/compliance/StaticSyntheticEfforts.h"
#include "QVXStaticCtrl.h"

namespace
{
// Before and after the bronchodilator: the stiffer lung of the first
// manoeuvre recoils harder.
void LoadVisit(QVXStaticCtrl& control)
{
    StaticSynthetic::Shape pre;
    pre.recoilAtTLC = -34.0;
    StaticSynthetic::Shape post;
    post.IC = 2.7;
    post.FRC = 2.9;
    QVXStaticEffort efforts[] = {
        StaticSynthetic::Effort(pre, 9, 5, QVXPFEffort::KindPre),
        StaticSynthetic::Effort(post, 9, 40, QVXPFEffort::KindPost),
    };
    for (QVXStaticEffort& effort : efforts)
        control.AddEffort2(&effort);
    control.SetBaselineIC(2.4);
    control.Draw();
}

bool DrawReview(const QString& folder)
{
    using Shot = LumaplotGalleryShot<QVXStaticCtrl>;
    bool written = LumaplotGallerySaveShots<QVXStaticCtrl>(
        folder, &LoadVisit,
        {
            Shot{"static-time-pressure-volume", QSize(1200, 500), false, [](QVXStaticCtrl&) {}},
            Shot{"static-time-pressure-flow", QSize(1200, 500), false,
                 [](QVXStaticCtrl& c) { c.SetGraphType(QVXStaticProperties::TimePressureFlow); }},
            Shot{"static-pressure-volume", QSize(1000, 500), false,
                 [](QVXStaticCtrl& c)
                 {
                     c.SetGraphType(QVXStaticProperties::PressureVolume);
                     c.SetPressureGrid(true);
                     c.SetVolumeGrid(true);
                 }},
            Shot{"static-pressure-percent-tlc-monochrome", QSize(1000, 500), true,
                 [](QVXStaticCtrl& c) { c.SetGraphType(QVXStaticProperties::PressurePercentTLC); }},
            Shot{"static-in-window", QSize(900, 500), false,
                 [](QVXStaticCtrl& c)
                 {
                     c.resize(900, 500);
                     c.SetDrawMode(QVXStaticCtrl::InWindowDrawMode);
                 }},
        });
    QVXStaticCtrl empty;
    empty.Draw();
    written &=
        LumaplotGallerySaveGraph(empty, QSize(500, 400), folder, QStringLiteral("static-empty"), false);
    return written;
}

// A manoeuvre fed sample by sample, with the end-tidal level.
bool DrawLive(const QString& folder)
{
    StaticSynthetic::Shape shape;
    QVXStaticEffort effort = StaticSynthetic::Effort(shape, 9, 0);
    QVXStaticCtrl control;
    control.resize(900, 500);
    control.SetDrawMode(QVX_DRAW_REALTIME);
    control.RTSetPrevSVC(4.5);
    control.RTClear();
    const QVXStaticSourceData& trace = effort.GetStaticSourceData();
    for (int k = 0; k < trace.GetTracePointCount(); ++k)
    {
        // The screens hand over volume inspired from the end-expiratory level.
        control.RTAddPoint(trace.GetValue(CHAN_Time, k), trace.GetValue(CHAN_Volume, k) - shape.IC,
                           trace.GetValue(CHAN_EsoPr, k), trace.GetValue(CHAN_Flow, k), 0.0);
        if (k == int(StaticSynthetic::QuietEnd() / StaticSynthetic::SAMPLE_SECONDS))
            control.RTSetExpEndTidal(0.0);
    }
    bool written =
        LumaplotGallerySavePng(control.LivePicture(), folder, QStringLiteral("static-live-cached"));
    written &=
        LumaplotGallerySaveGraph(control, QSize(900, 500), folder, QStringLiteral("static-live"), false);
    return written;
}

LumaplotGalleryRegistrar review(QStringLiteral("static-review"), &DrawReview);
LumaplotGalleryRegistrar live(QStringLiteral("static-live"), &DrawLive);
} // namespace
