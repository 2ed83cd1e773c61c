// Pictures of the single-breath nitrogen graph from slow expirations of an
// adult after a breath of oxygen (VC 4.5 L, plateau from 28 % rising
// 1.5 %/L, a closing volume of 0.5 L), and of a smoker's breath with a
// steeper plateau and a larger closing volume.

#include "LumaplotGallery.h"

#include "../tests/sbn2/SBN2SyntheticEfforts.h"
#include "QVXSBN2Ctrl.h"

#include <functional>

namespace
{
SBN2Synthetic::Shape Smoker()
{
    SBN2Synthetic::Shape shape;
    shape.vitalCapacity = 3.9;
    shape.plateauN2 = 30.0;
    shape.phase3Slope = 4.0;
    shape.closingVolume = 0.9;
    return shape;
}

// A pre effort, a post effort and a further effort, each with the total
// lung capacity of its visit's FVC effort as its reference.
void LoadVisit(QVXSBN2Ctrl& control)
{
    QVXSBN2Effort efforts[] = {
        SBN2Synthetic::MakeEffort(QVXPFEffort::KindPre, 9, 10, 0),
        SBN2Synthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 16, 30, Smoker()),
        SBN2Synthetic::MakeEffort(QVXPFEffort::KindPost, 9, 45, 0),
    };
    for (QVXSBN2Effort& effort : efforts)
    {
        SBN2Synthetic::SetReferenceTLC(effort, 6.2);
        control.AddEffort2(&effort);
    }
    // As on a report: both axes named with their units.
    control.SetShowAxisTitles(true);
    control.SetShowTitle(true);
    control.Draw();
}

bool DrawGraphTypes(const QString& folder)
{
    bool written = LumaplotGallerySaveShots<QVXSBN2Ctrl>(
        folder, LoadVisit,
        {
            {"sbn2-montage", QSize(1200, 450), false, [](QVXSBN2Ctrl&) {}},
            {"sbn2-montage-grid", QSize(1200, 450), false,
             [](QVXSBN2Ctrl& c)
             {
                 c.SetN2Grid(true);
                 c.SetVolumeGrid(true);
             }},
            {"sbn2-inverted", QSize(1200, 450), false, [](QVXSBN2Ctrl& c) { c.SetInvertVolumeData(true); }},
            {"sbn2-single-effort", QSize(800, 500), false,
             [](QVXSBN2Ctrl& c)
             {
                 c.SetN2Grid(true);
                 c.SetVolumeGrid(true);
                 c.SetDrawMode(QVXSBN2Ctrl::SingleEffortDrawMode);
                 c.Draw();
             }},
            {"sbn2-fixed-axes", QSize(1200, 450), false,
             [](QVXSBN2Ctrl& c)
             {
                 c.SetN2Max(60);
                 c.SetVolumeMax(5);
             }},
            {"sbn2-monochrome", QSize(1200, 450), true, [](QVXSBN2Ctrl&) {}},
        });
    QVXSBN2Ctrl sample;
    sample.SetSampleSubgraphCount(4);
    written &=
        LumaplotGallerySaveGraph(sample, QSize(800, 600), folder, QStringLiteral("sbn2-sample"), false);
    QVXSBN2Ctrl empty;
    empty.Draw();
    written &= LumaplotGallerySaveGraph(empty, QSize(500, 400), folder, QStringLiteral("sbn2-empty"), false);
    return written;
}

// A breath drawn point by point into the live picture, with its phase-3
// and phase-4 starts marked as the test finds them.
bool DrawLiveFrames(const QString& folder)
{
    const SBN2Synthetic::Shape shape;
    QVXSBN2Effort effort = SBN2Synthetic::MakeEffort(0, 9, 30, 0, shape);
    const QVXSBN2SourceData& source = effort.GetSBN2SourceData();
    QVXSBN2Ctrl control;
    control.resize(800, 500);
    control.SetDrawMode(QVXSBN2Ctrl::RealTimeDrawMode);
    control.RTClear();
    for (int point = 0; point < source.GetTracePointCount(); ++point)
        control.RTAddPoint(source.GetValue(CHAN_Volume, point), source.GetValue(CHAN_N2Pct, point));
    control.RTMarkPhases(source.GetValue(CHAN_Volume, source.GetMarks().phase3Start),
                         source.GetValue(CHAN_Volume, source.GetMarks().phase3End));
    return LumaplotGallerySavePng(control.LivePicture(), folder, QStringLiteral("sbn2-live"));
}

LumaplotGalleryRegistrar graphTypes(QStringLiteral("sbn2-graph-types"), &DrawGraphTypes);
LumaplotGalleryRegistrar liveFrames(QStringLiteral("sbn2-live"), &DrawLiveFrames);
} // namespace
