// Pictures of the FVC graph from the efforts of an adult (FVC about 4.5 L,
// PEF 9 L/s, FEV1 3.7 L) with the predicted loop and a best-of effort.

#include "LumaplotGallery.h"

#include "../tests/fvc/FVCSyntheticEfforts.h"
#include "QVXFVCCtrl.h"

#include <QPainter>

#include <functional>

namespace
{
// Predicted, pre, two further blows, the stage's best-of and a post effort.
void LoadVisit(QVXFVCCtrl& control)
{
    // The predicted effort goes in ahead of the measured ones, and Draw is called once, after the
    // last effort has been added.
    QVXFVCEffort predicted = FVCSynthetic::MakePredictedEffort();
    control.AddEffort2(&predicted);
    FVCSynthetic::Shape weaker;
    weaker.scale = 0.9;
    weaker.peakFlow = 8.2;
    FVCSynthetic::Shape stronger;
    // Only the scale changes here, so this blow keeps the default peak flow of Shape, whereas the
    // weaker and post blows set both.
    stronger.scale = 1.02;
    FVCSynthetic::Shape post;
    post.scale = 1.06;
    post.peakFlow = 9.6;
    QVXFVCEffort efforts[] = {
        FVCSynthetic::MakeEffort(QVXPFEffort::KindPre, 9, 10, 0),
        FVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 12, 30, weaker),
        FVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 14, 5, stronger),
        FVCSynthetic::MakeEffort(QVXPFEffort::KindStage, 9, 14, 6, stronger),
        FVCSynthetic::MakeEffort(QVXPFEffort::KindPost, 9, 40, 0, post),
    };
    // Index 3 is the KindStage entry, built from the same stronger shape as the 9:14 blow before
    // it. The index follows the order of the array above, so inserting or moving an entry means
    // changing it, or the artificial mark lands on a real blow.
    efforts[3].SetEffortArtificial(1);
    for (QVXFVCEffort& effort : efforts)
        control.AddEffort2(&effort);
    control.Draw();
}

// One row of the picture table. The options run after LoadVisit and SetGraphType, so a row can
// override what either of them set. std::function lets lambdas of different types share one array.
struct Picture
{
    // Read with QString::fromLatin1, so the name must stay within Latin-1. It must also be unique,
    // as two rows can share graph type and size: the colour and monochrome flow-volume overlays
    // differ only in name, monochrome and options.
    const char* name;
    short graphType;
    QSize size;
    bool monochrome;
    std::function<void(QVXFVCCtrl&)> options;
};

bool DrawGraphTypes(const QString& folder)
{
    const Picture pictures[] = {
        {"fvc-flow-volume-overlay", 2, QSize(520, 800), false,
         [](QVXFVCCtrl& c)
         {
             c.SetFlag(QVXFVCCtrl::ShowLegend, true);
             c.SetFlag(QVXFVCCtrl::ShowAxisTitles, true);
             c.SetFlag(QVXFVCCtrl::FlowGrid, true);
             c.SetFlag(QVXFVCCtrl::VolumeGrid, true);
             c.SetShowTitle(true);
         }},
        {"fvc-volume-time-overlay", 3, QSize(900, 560), false,
         [](QVXFVCCtrl& c)
         {
             c.SetFlag(QVXFVCCtrl::ShowLegend, true);
             c.SetFlag(QVXFVCCtrl::ShowAxisTitles, true);
             c.SetFlag(QVXFVCCtrl::TimeGrid, true);
             c.SetFlag(QVXFVCCtrl::VolumeGrid, true);
         }},
        {"fvc-flow-volume-montage", 0, QSize(1100, 800), false,
         [](QVXFVCCtrl& c)
         {
             c.SetFlag(QVXFVCCtrl::ShowBaselineInEverySubgraph, true);
             c.SetFlag(QVXFVCCtrl::ShowTidal, true);
             c.SetFlag(QVXFVCCtrl::ShowAxisTitles, true);
         }},
        {"fvc-volume-time-montage", 1, QSize(1100, 700), false,
         [](QVXFVCCtrl& c) { c.SetFlag(QVXFVCCtrl::ShowAxisTitles, true); }},
        {"fvc-percent-tlc-overlay", 8, QSize(700, 800), false,
         [](QVXFVCCtrl& c) { c.SetFlag(QVXFVCCtrl::ShowAxisTitles, true); }},
        {"fvc-rv-aligned-overlay", 2, QSize(600, 800), false,
         [](QVXFVCCtrl& c)
         {
             // This row has the same graph type 2 as the first picture; the alignment is what it
             // adds, and no other row sets it.
             c.SetIsovolumeAlignment(1);
             c.SetFlag(QVXFVCCtrl::ShowAxisTitles, true);
         }},
        {"fvc-flow-volume-overlay-monochrome", 2, QSize(520, 800), true,
         [](QVXFVCCtrl& c)
         {
             c.SetFlag(QVXFVCCtrl::ShowLegend, true);
             c.SetFlag(QVXFVCCtrl::ShowAxisTitles, true);
             c.SetShowTitle(true);
         }},
    };
    // The &= operator does not short-circuit, so one failed save makes the result false but the
    // remaining pictures are still drawn.
    bool written = true;
    for (const Picture& picture : pictures)
    {
        // A fresh control for each row keeps the flags of one picture from leaking into the next,
        // since the options only switch things on and never back off.
        QVXFVCCtrl control;
        LoadVisit(control);
        // LoadVisit has already called Draw with the default settings. The graph type and options
        // come after that, and no second Draw is made before saving.
        control.SetGraphType(picture.graphType);
        picture.options(control);
        written &= LumaplotGallerySaveGraph(control, picture.size, folder, QString::fromLatin1(picture.name),
                                            picture.monochrome);
    }
    return written;
}

// A live blow half done: the trace drawn sample by sample into the live
// picture, behind it the pre effort's loop.
bool DrawLiveFrame(const QString& folder)
{
    bool written = true;
    for (short type : {short(2), short(3)})
    {
        QVXFVCCtrl control;
        control.resize(type == 2 ? 480 : 800, 640);
        control.SetGraphType(type);
        // The size, graph type, draw mode and previous values are all in place before RTClear, and
        // samples are fed only after it. Keep this order when adding settings.
        control.SetDrawMode(QVXFVCCtrl::RealTimeDrawMode);
        control.RTSetPrevFVC(4.4, 9.2);
        control.RTClear();
        if (type == 2)
        {
            // The baseline is drawn after RTClear and before the first sample, so the live trace
            // comes on top of it. The volume-time picture gets no baseline.
            QVXFVCEffort baseline = FVCSynthetic::MakeEffort(QVXPFEffort::KindPre, 9, 10, 0);
            control.RTDrawBaseline(&baseline);
        }
        FVCSynthetic::Shape shape;
        double volume = 0.0;
        for (int sample = 0; sample < 160; ++sample)
        {
            // Time is computed from the sample number instead of being summed, so rounding errors
            // do not build up over the 160 samples.
            double seconds = sample * FVCSynthetic::SAMPLE_SECONDS;
            double flow = FVCSynthetic::ExpiratoryFlow(shape, seconds);
            // Volume is the running sum of flow times sample length. It is updated before the
            // point is added, so each point carries the volume at the end of its interval, and the
            // first is already above zero if its flow is.
            volume += flow * FVCSynthetic::SAMPLE_SECONDS;
            control.RTAddPoint(flow, volume, seconds);
        }
        QString name =
            type == 2 ? QStringLiteral("fvc-live-flow-volume") : QStringLiteral("fvc-live-volume-time");
        written &= LumaplotGallerySavePng(control.LivePicture(), folder, name);
    }
    return written;
}

bool DrawIncentives(const QString& folder)
{
    bool written = true;
    // The step field is the last step fed, not a count: the loop below includes it, so a step of
    // 10 gives 11 points, from 0 to 10.
    struct Incentive
    {
        short type;
        int step;
        const char* name;
    };
    const Incentive pictures[] = {{4, 10, "fvc-incentive-clown"},
                                  {5, 12, "fvc-incentive-rooster"},
                                  {6, 12, "fvc-incentive-balloon"},
                                  {9, 8, "fvc-incentive-cake"}};
    for (const Incentive& picture : pictures)
    {
        QVXFVCCtrl control;
        control.resize(400, 400);
        control.SetGraphType(picture.type);
        control.SetDrawMode(QVXFVCCtrl::RealTimeDrawMode);
        control.RTSetPredFVC(4.0);
        control.RTClear();
        control.RTSetExpiring(true);
        // The 4.0 repeats the predicted FVC given to RTSetPredFVC, so change both together. The
        // range of 1.2 times 4.0, or 4.8 L, is split into 20 steps of 0.24 L, or 21 of about 0.229
        // L for type 9. The factor 1.05 in the loop puts each volume just past its step: step 10
        // gives 2.52 L, which is 10.5 steps. Below step 20 it never reaches the next one.
        double stepVolume = 1.2 * 4.0 / (picture.type == 9 ? 21 : 20);
        for (int step = 0; step <= picture.step; ++step)
            control.RTAddPoint(2.0, step * stepVolume * 1.05, step * 0.1);
        // The saved size equals the one given to resize above.
        written &= LumaplotGallerySaveGraph(control, QSize(400, 400), folder,
                                            QString::fromLatin1(picture.name), false);
    }
    return written;
}

// An effort left running to the longest time its traces store (163 s):
// the volume-time graph on a fixed 15 s axis, and as a printed page sets it
// up (1 s = 1 L kept, from 0 s).
bool DrawLongEffort(const QString& folder)
{
    FVCSynthetic::Shape longest;
    longest.expirationSeconds = 163.0;
    // Both controls below show this one effort. It is declared before them and so is destroyed
    // after them.
    QVXFVCEffort effort = FVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 0, 0, longest);
    QVXFVCCtrl fixed;
    fixed.AddEffort2(&effort);
    fixed.SetGraphType(QVXFVCChartData::VolumeTimeOverlay);
    // The trace runs almost eleven times past this axis end, which is the case the picture is
    // there to show.
    fixed.SetTimeMax(15);
    fixed.SetShowAxisTitles(true);
    fixed.Draw();
    bool written = LumaplotGallerySaveGraph(fixed, QSize(800, 500), folder,
                                            QStringLiteral("fvc-volume-time-long-effort"), false);
    QVXFVCCtrl printed;
    printed.AddEffort2(&effort);
    printed.SetGraphType(QVXFVCChartData::VolumeTimeOverlay);
    printed.SetTimeMin(0);
    printed.SetMaintainVolTimeDataAspectRatio(true);
    printed.SetShowAxisTitles(true);
    printed.Draw();
    written &= LumaplotGallerySaveGraph(printed, QSize(500, 560), folder,
                                        QStringLiteral("fvc-volume-time-long-effort-printed"), false);
    // A best effort of 37 s as a printed page sets it up: no strip either.
    FVCSynthetic::Shape middle;
    middle.expirationSeconds = 37.0;
    QVXFVCEffort middleEffort = FVCSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 5, 0, middle);
    // The settings match those of the printed control above, so that only the length of the effort
    // differs. A change to one belongs in the other too.
    QVXFVCCtrl middlePrinted;
    middlePrinted.AddEffort2(&middleEffort);
    middlePrinted.SetGraphType(QVXFVCChartData::VolumeTimeOverlay);
    middlePrinted.SetTimeMin(0);
    middlePrinted.SetMaintainVolTimeDataAspectRatio(true);
    middlePrinted.SetShowAxisTitles(true);
    middlePrinted.Draw();
    written &= LumaplotGallerySaveGraph(middlePrinted, QSize(500, 560), folder,
                                        QStringLiteral("fvc-volume-time-37s-effort-printed"), false);
    return written;
}

// Constructing these objects registers the drawing functions under their names. Nothing else here
// refers to the functions, so a new one needs its own registrar to be reached.
LumaplotGalleryRegistrar graphTypes(QStringLiteral("fvc-graph-types"), &DrawGraphTypes);
LumaplotGalleryRegistrar longEffort(QStringLiteral("fvc-long-effort"), &DrawLongEffort);
LumaplotGalleryRegistrar liveFrame(QStringLiteral("fvc-live"), &DrawLiveFrame);
LumaplotGalleryRegistrar incentives(QStringLiteral("fvc-incentives"), &DrawIncentives);
} // namespace
