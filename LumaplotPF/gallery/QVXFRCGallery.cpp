// Pictures of the nitrogen-washout graph from washouts with ideal mixing
// (78 % N2 at the start): a pre effort (FRC 2.6 L, 0.6 L a breath every
// 6 s) and a post effort of dry gas (FRC 3.1 L, 0.5 L every 5 s), with a
// predicted FRC of 2.8 L at 745 mmHg.

#include "LumaplotGallery.h"

#include "../tests/frc/FRCSyntheticEfforts.h"
#include "QVXFRCCtrl.h"

#include <functional>

namespace
{
FRCSynthetic::Shape PreShape()
{
    return {.FRC = 2.6, .tidalVolume = 0.6, .breaths = 30, .secondsPerBreath = 6};
}

void LoadVisit(QVXFRCCtrl& control)
{
    FRCSynthetic::Shape post{.FRC = 3.1, .tidalVolume = 0.5, .breaths = 40, .secondsPerBreath = 5};
    post.dryFraction = (745.0 - 47.0) / 745.0;
    QVXFRCEffort efforts[] = {
        FRCSynthetic::MakeEffort(QVXPFEffort::KindPre, 9, 10, PreShape()),
        FRCSynthetic::MakeEffort(QVXPFEffort::KindPost, 9, 40, post),
    };
    for (QVXFRCEffort& effort : efforts)
        control.AddEffort2(&effort);
    control.AddPredictedFRC(2.8);
    control.SetBarometricPressure(745.f);
    // As on a report: every axis named with its unit.
    control.SetShowAxisTitles(true);
    control.Draw();
}

bool DrawGraphTypes(const QString& folder)
{
    bool written = LumaplotGallerySaveShots<QVXFRCCtrl>(
        folder, LoadVisit,
        {
            {"frc-n2-time-montage", QSize(1100, 450), false, [](QVXFRCCtrl&) {}},
            {"frc-n2-volume-montage", QSize(1100, 450), false, [](QVXFRCCtrl& c) { c.SetGraphType(1); }},
            {"frc-n2-time-grid-titled", QSize(700, 500), false,
             [](QVXFRCCtrl& c)
             {
                 c.SetShowTitle(true);
                 c.SetTimeGrid(true);
                 c.SetTimeMax(4);
             }},
            {"frc-n2-volume-monochrome", QSize(1100, 450), true,
             [](QVXFRCCtrl& c)
             {
                 c.SetGraphType(1);
                 c.SetVolumeGrid(true);
             }},
        });
    QVXFRCCtrl sample;
    sample.SetSampleSubgraphCount(2);
    written &= LumaplotGallerySaveGraph(sample, QSize(900, 400), folder, QStringLiteral("frc-sample"), false);
    QVXFRCCtrl empty;
    empty.Draw();
    written &= LumaplotGallerySaveGraph(empty, QSize(500, 400), folder, QStringLiteral("frc-empty"), false);
    return written;
}

// A washout drawn breath by breath into the live picture, in both graph types.
bool DrawLiveFrames(const QString& folder)
{
    const FRCSynthetic::Shape shape = PreShape();
    const synthetic::Washout washout = synthetic::NitrogenWashout(shape.FRC, shape.tidalVolume, shape.breaths,
                                                                  78.0, shape.secondsPerBreath, 1.0);
    bool written = true;
    for (short graphType : {0, 1})
    {
        QVXFRCCtrl control;
        control.resize(800, 500);
        control.SetGraphType(graphType);
        control.SetShowAxisTitles(true);
        control.AddPredictedFRC(2.8);
        control.SetDrawMode(QVXFRCCtrl::RealTimeDrawMode);
        control.RTClear();
        for (size_t point = 0; point < washout.times.size(); ++point)
            control.RTAddPoint(washout.times[point], washout.volumes[point], washout.nitrogen[point]);
        written &= LumaplotGallerySavePng(control.LivePicture(), folder,
                                          graphType == 0 ? QStringLiteral("frc-live-n2-time")
                                                         : QStringLiteral("frc-live-n2-volume"));
    }
    return written;
}

// A slow washout of 15 minutes on a time axis fixed at 8: drawn whole.
bool DrawLongEffort(const QString& folder)
{
    QVXFRCEffort effort = FRCSynthetic::MakeEffort(
        QVXPFEffort::KindPre, 9, 10, {.FRC = 4.2, .tidalVolume = 0.4, .breaths = 180, .secondsPerBreath = 5});
    QVXFRCCtrl control;
    control.AddEffort2(&effort);
    control.SetShowAxisTitles(true);
    control.SetTimeMax(8);
    control.Draw();
    return LumaplotGallerySaveGraph(control, QSize(700, 500), folder, QStringLiteral("frc-long-washout"),
                                    false);
}

LumaplotGalleryRegistrar graphTypes(QStringLiteral("frc-graph-types"), &DrawGraphTypes);
LumaplotGalleryRegistrar longEffort(QStringLiteral("frc-long-washout"), &DrawLongEffort);
LumaplotGalleryRegistrar liveFrames(QStringLiteral("frc-live"), &DrawLiveFrames);
} // namespace
