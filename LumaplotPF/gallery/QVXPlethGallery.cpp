// Pictures of the body-box graph from plethysmography runs of an adult:
// panting at 1.5 Hz, +-900 ml/sec through the open shutter, against the
// closed shutter +-135 mouth-pressure units per +-300 box units.

#include "LumaplotGallery.h"

#include "../tests/pleth/PlethSyntheticEfforts.h"
#include "QVXPlethCtrl.h"

namespace
{
// Before and after the bronchodilator and a challenge: the open loop
// opens and flattens as the airway resistance rises.
void LoadVisit(QVXPlethCtrl& control)
{
    // Across post, pre and challenge, loopPhase rises 0.15, 0.3, 0.55 while flowPerBox falls 16,
    // 12, 7. Keep the two moving in opposite directions when changing a value. Fields left unset,
    // such as mouthPerBox in pre, keep the defaults of Shape.
    PlethSynthetic::Shape pre;
    pre.loopPhase = 0.3;
    pre.flowPerBox = 12.0;
    PlethSynthetic::Shape challenge;
    challenge.loopPhase = 0.55;
    challenge.flowPerBox = 7.0;
    challenge.mouthPerBox = -0.55;
    PlethSynthetic::Shape post;
    post.loopPhase = 0.15;
    post.flowPerBox = 16.0;
    post.mouthPerBox = -0.4;
    QVXPlethEffort efforts[] = {
        PlethSynthetic::Effort(pre, 9, 5, QVXPFEffort::KindPre),
        PlethSynthetic::Effort(challenge, 9, 30, QVXPFEffort::KindChallenge),
        PlethSynthetic::Effort(post, 9, 55, QVXPFEffort::KindPost),
        PlethSynthetic::Effort(PlethSynthetic::Shape(), 10, 10),
    };
    for (QVXPlethEffort& effort : efforts)
        control.AddEffort2(&effort);
    control.SetShowMouthPressureAxis(true);
    control.SetShowFlowAxis(true);
    control.SetShowBoxPressureAxis(true);
    control.Draw();
}

bool DrawReview(const QString& folder)
{
    using Shot = LumaplotGalleryShot<QVXPlethCtrl>;
    // The result of each save is folded into written with &=, which does not short-circuit, so a
    // failed picture turns the result false but the later ones are still attempted.
    bool written = LumaplotGallerySaveShots<QVXPlethCtrl>(
        folder, &LoadVisit,
        {
            Shot{"pleth-montage", QSize(1200, 900), false, [](QVXPlethCtrl&) {}},
            Shot{"pleth-montage-monochrome", QSize(1200, 900), true, [](QVXPlethCtrl&) {}},
            Shot{"pleth-one-effort-legend", QSize(800, 700), false,
                 [](QVXPlethCtrl& c)
                 {
                     // Item 0 is looked up again on each pass because a removal changes the list,
                     // and the effort is named by its colour index, not by its position. The four
                     // efforts of LoadVisit take three removals.
                     while (c.CountEfforts() > 1)
                         c.RemoveEffort(c.Pleth().Efforts().GetItemAs(0)->GetGraphColorIndex());
                     c.Draw();
                     c.SetShowTitle(true);
                     c.SetShowLegend(true);
                 }},
            Shot{"pleth-open-scale-200-flow-axis-only", QSize(800, 700), false,
                 [](QVXPlethCtrl& c)
                 {
                     // Only the mouth pressure axis is turned off. LoadVisit switched on the flow
                     // and box pressure axes too, and this shot leaves them as they are.
                     c.SetShowMouthPressureAxis(false);
                     c.SetBoxPressureMaxForOpenData(200);
                 }},
            Shot{"pleth-line-adjustment", QSize(900, 600), false,
                 [](QVXPlethCtrl& c)
                 {
                     // The same size as the shot itself, so the line is adjusted at the size of
                     // the saved picture.
                     c.resize(900, 600);
                     c.SetDrawMode(QVXPlethCtrl::LineAdjustmentDrawMode);
                     c.AdjustClosedLine(0.0, -0.3);
                 }},
        });
    // The same three axes as in LoadVisit but no effort, to show the graph without data.
    QVXPlethCtrl empty;
    empty.SetShowMouthPressureAxis(true);
    empty.SetShowFlowAxis(true);
    empty.SetShowBoxPressureAxis(true);
    empty.Draw();
    written &= LumaplotGallerySaveGraph(empty, QSize(500, 450), folder, QStringLiteral("pleth-empty"), false);
    QVXPlethCtrl sample;
    sample.SetSampleSubgraphCount(2);
    written &=
        LumaplotGallerySaveGraph(sample, QSize(800, 400), folder, QStringLiteral("pleth-sample"), false);
    // A new control loading a kept layout with other closed-loop axis ends.
    written &= LumaplotGallerySaveKeptLayout<QVXPlethCtrl>(
        [](QVXPlethCtrl& axes)
        {
            // These ends are written straight into the properties, not through setters of the
            // control.
            axes.Pleth().properties.MouthPressureMax = 300;
            axes.Pleth().properties.BoxPressureMaxForClosedData = 2000;
        },
        QSize(800, 400), folder, QStringLiteral("pleth-sample-kept-axes"));
    return written;
}

// A run fed sample by sample: open panting, then panting against the
// closed shutter, and the final mark-up with the lines the test fitted.
bool DrawLive(const QString& folder)
{
    PlethSynthetic::Shape shape;
    shape.loopPhase = 0.25;
    // This one effort supplies both the samples replayed below and the fitted lines of the final
    // mark-up, so the lines belong to the points drawn.
    QVXPlethEffort effort = PlethSynthetic::Effort(shape, 9, 0);
    QVXPlethCtrl control;
    control.resize(900, 600);
    control.SetShowMouthPressureAxis(true);
    control.SetShowFlowAxis(true);
    control.SetShowBoxPressureAxis(true);
    // Real-time mode is set and the live picture cleared before the first point is added.
    control.SetDrawMode(QVX_DRAW_REALTIME);
    control.RTClear();
    control.ShowFlowMarkerLines(true);
    const QVXPlethOpenSourceData& open = effort.GetPlethOpenSourceData();
    // Box pressure is the first argument for open and closed points alike; the second is flow here
    // and mouth pressure in the closed loop below.
    for (int k = 0; k < open.GetTracePointCount(); ++k)
        control.RTAddOpenPoint(open.GetValue(CHAN_BoxPr, k), open.GetValue(CHAN_Flow, k));
    const QVXPlethClosedSourceData& closed = effort.GetPlethClosedSourceData();
    for (int k = 0; k < closed.GetTracePointCount(); ++k)
        control.RTAddClosedPoint(closed.GetValue(CHAN_BoxPr, k), closed.GetValue(CHAN_MouthPr, k));
    // Taken before RTFinalMarkup is called, so this picture holds the run without its final lines.
    // Moving it below that call would lose the difference between the two pictures.
    bool written = LumaplotGallerySavePng(control.LivePicture(), folder, QStringLiteral("pleth-live-cached"));
    using V = QVXPlethEffort::VariableId;
    // Slope comes before offset, and the open pair before the closed pair.
    control.RTFinalMarkup(effort.GetVariable(V::PlethOpenSlope), effort.GetVariable(V::PlethOpenOffset),
                          effort.GetVariable(V::PlethClosedSlope), effort.GetVariable(V::PlethClosedOffset),
                          3);
    written &= LumaplotGallerySaveGraph(control, QSize(900, 600), folder, QStringLiteral("pleth-live-markup"),
                                        false);
    return written;
}

// The registrars are built during static initialisation, and nothing else in this file refers to
// the two draw functions. The unnamed namespace lets other galleries reuse the names review and
// live.
LumaplotGalleryRegistrar review(QStringLiteral("pleth-review"), &DrawReview);
LumaplotGalleryRegistrar live(QStringLiteral("pleth-live"), &DrawLive);
} // namespace
