/*
 * Checks the 3D FVC control from loading to painting and mouse input. Efforts enter the model
 * through the fake server or directly through AddEffort. The control's Draw then builds labels and
 * curve points from them, and its renderer lays out the cells and paints them onto a recording
 * device whose commands the tests read back. Cell rectangles and the cell count are therefore read
 * after a paint, while labels and points need only Draw. Other tests turn the graph by mouse and
 * by property page, and save and reload the properties.
 */
#include "QVX3dFVCCtrl.h"

#include "fvc/FVCStubExCalc.h"
#include "fvc/FVCSyntheticEfforts.h"
#include "fvc/FVCTestApp.h"
#include "QVX3dFVCPpgRotation.h"
#include "QVXBlobData.h"
#include "QVXGraphControlPropertyAccess.h"
#include "QVXRecordingPaintDevice.h"

#include <QCheckBox>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr uint8_t MODE_OTHER = 0;
constexpr uint8_t MODE_PRE = 2;
constexpr uint8_t MODE_POST = 3;
// The label test shows what these modes do: pre, post and challenge have labels of their own,
// while 0 and the unlisted mode 7 are labelled with the effort's time.
constexpr uint8_t MODE_CHALLENGE = 4;

// A server whose visit holds FVC efforts, handed out as blobs in the order given.
class EffortServer : public FVCStubExCalc
{
public:
    struct Stored
    {
        QVXOleDateTime time;
        int32_t mode;
        std::vector<uint8_t> blobs[3];
    };

    void Add(const QVXFVCEffort& effort)
    {
        // Only time, mode and blobs are kept, so whatever the control shows of the curve has to
        // come out of the blobs again.
        Stored stored{effort.GetEffortTime(), effort.GetEffortTypeID(), {}};
        const QVXSourceData* traces[3] = {&effort.GetFVLInspiratorySourceData(),
                                          &effort.GetFVLExpiratorySourceData(),
                                          &effort.GetFVLTidalSourceData()};
        for (int blob = 0; blob < 3; ++blob)
        {
            QVXBlobData data;
            if (traces[blob]->GetTracePointCount() > 0 && traces[blob]->ToBlob(data))
                stored.blobs[blob].assign(data.Lock(), data.Lock() + data.GetLength());
        }
        efforts.push_back(stored);
    }

    HRESULT AddToNotifyList(std::shared_ptr<IQVXExCalcClient>) override { return S_OK; }
    HRESULT RemoveFromNotifyList(const IQVXExCalcClient*) override { return S_OK; }
    HRESULT HasVisitData(int32_t* has) override
    {
        *has = 1;
        return S_OK;
    }
    HRESULT SetEffortFilter(int32_t testType, int32_t, int32_t pre, int32_t, int32_t post, int32_t, int32_t,
                            int32_t, int32_t, int32_t) override
    {
        // Holds the latest call only, as test type, pre and post in that order. The filter does
        // not change which efforts are handed out.
        lastFilter = {testType, pre, post};
        return S_OK;
    }
    // The test type is ignored here and in the calls below: the same list answers for each type,
    // indexed in the order of adding.
    HRESULT GetFilteredEffortCount(int32_t, int32_t* count) override
    {
        *count = int32_t(efforts.size());
        return S_OK;
    }
    HRESULT GetFilteredEffortTime(int32_t, int32_t index, QVXOleDateTime* date) override
    {
        *date = efforts[size_t(index)].time;
        return S_OK;
    }
    HRESULT GetFilteredEffortTestMode(int32_t, int32_t index, int32_t* mode) override
    {
        *mode = efforts[size_t(index)].mode;
        return S_OK;
    }
    HRESULT GetFilteredEffortBlobSizes(int32_t, int32_t index, int32_t* a, int32_t* b, int32_t* c) override
    {
        const Stored& stored = efforts[size_t(index)];
        *a = int32_t(stored.blobs[0].size());
        *b = int32_t(stored.blobs[1].size());
        *c = int32_t(stored.blobs[2].size());
        return S_OK;
    }
    HRESULT GetFilteredEffortBlobs(int32_t, int32_t index, std::vector<uint8_t>* a, std::vector<uint8_t>* b,
                                   std::vector<uint8_t>* c) override
    {
        const Stored& stored = efforts[size_t(index)];
        std::vector<uint8_t>* out[3] = {a, b, c};
        // The caller's vectors must already have the sizes reported above. Copying stops at the
        // shorter of the two, so nothing is written past the end of a target.
        for (int blob = 0; blob < 3; ++blob)
            std::copy_n(stored.blobs[blob].begin(), std::min(out[blob]->size(), stored.blobs[blob].size()),
                        out[blob]->begin());
        return S_OK;
    }

    std::vector<Stored> efforts;
    std::array<int32_t, 3> lastFilter{};
};

// A short expiration whose first sample does not start at zero and whose
// flow dips below zero.
QVXFVCEffort SmallEffort(uint8_t mode, int hour, int minute)
{
    QVXFVCEffort effort;
    effort.Clear();
    effort.SetEffortTime(QVXOleDateTime(2026, 3, 12, hour, minute, 0));
    effort.SetEffortTypeID(mode);
    QVXFVLExpiratorySourceData& trace = effort.GetFVLExpiratorySourceData();
    // Channels in order: volume (L), time (s), flow (L/s).
    trace.AddTracePoint({0.2, 1.0, 0.0});
    trace.AddTracePoint({1.2, 1.5, 4.0});
    trace.AddTracePoint({1.1, 2.0, -0.5});
    // Points alone are not enough: the model refuses an effort whose expiratory trace is in the
    // empty state, as the first test shows.
    trace.SetDataState(QVXSourceData::DATA_STATE_LOADED);
    return effort;
}

class ThreeDFVC : public ::testing::Test
{
protected:
    void SetUp() override { control.resize(600, 400); }

    // Painting goes straight to the renderer with a fixed 600 by 400 area, so no window has to be
    // shown. Use a new device for each paint when counting, or the commands of two paints add up.
    void Paint(QVXRecordingPaintDevice& device)
    {
        QPainter painter(&device);
        control.Renderer().Draw(painter, QRectF(0, 0, 600, 400), QVXRenderTarget{});
    }
    QStringList Texts(QVXRecordingPaintDevice& device)
    {
        QStringList texts;
        for (const QVXRecordedCommand& text : device.Texts())
            texts << text.text;
        return texts;
    }
    void Mouse(QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        // Button is the one that caused the event and buttons are those still held. A move
        // therefore has no causing button, and a release of the left button leaves none held.
        QMouseEvent event(type, QPointF(at), control.mapToGlobal(QPointF(at)), button, buttons,
                          Qt::NoModifier);
        // The event is handled before sendEvent returns, so a test can check the angles on the
        // next line.
        QCoreApplication::sendEvent(&control, &event);
    }

    QApplication& application = FVCTestApp();
    // Outlives the control, which leaves its notify list when it goes.
    EffortServer server;
    QVX3dFVCCtrl control;
    // Refers into the control, so it must stay declared after it.
    QVX3dFVCModel& model = control.FVC3d();
};

TEST_F(ThreeDFVC, NineFilteredEffortsKeepTheFirstEightInTimeOrder)
{
    // The server's order is not time order; the ninth (10:00) comes last and is refused.
    const int minutes[9] = {30, 10, 50, 20, 40, 15, 35, 25, 0};
    // Minute 0 stands for 10:00 and the others for 11:xx. If the ninth effort were accepted, it
    // would sort to the front and the checks for 11:10 at index 0 would fail.
    for (int minute : minutes)
        server.Add(FVCSynthetic::MakeEffort(MODE_OTHER, minute == 0 ? 10 : 11, minute, 0));
    control.AttachCalcObject(&server);
    EXPECT_EQ(server.lastFilter[0], 1);
    ASSERT_EQ(model.EffortCount(), 8);
    for (int i = 1; i < 8; ++i)
        EXPECT_LT(model.Effort(i - 1)->GetEffortTime(), model.Effort(i)->GetEffortTime());
    EXPECT_EQ(model.Effort(0)->GetEffortTime().GetMinute(), 10);
    EXPECT_EQ(model.Effort(0)->GetEffortTime().GetHour(), 11);
    EXPECT_EQ(model.BuiltCount(), 8);

    // Direct adds follow the same rules.
    model.ClearEfforts();
    // The model was full with eight efforts and had to be cleared first. AddEffort returns the
    // colour index it gave the effort, or a refusal code.
    EXPECT_EQ(model.AddEffort(SmallEffort(MODE_PRE, 9, 0)), QVXPalette::PreColor);
    // The mode differs from the effort before, so the equal time alone causes the refusal.
    EXPECT_EQ(model.AddEffort(SmallEffort(MODE_OTHER, 9, 0)), QVX3dFVCModel::AddDuplicateTime);
    // 09:05 is still free, which leaves the empty data state as the only reason to refuse.
    QVXFVCEffort unloaded = SmallEffort(MODE_OTHER, 9, 5);
    unloaded.GetFVLExpiratorySourceData().SetDataState(QVXSourceData::DATA_STATE_EMPTY);
    EXPECT_EQ(model.AddEffort(unloaded), QVX3dFVCModel::AddUnusableData);
    // The refused efforts used up no colour, so this one still gets the first number.
    const int32_t numbered = model.AddEffort(SmallEffort(MODE_OTHER, 9, 6));
    EXPECT_EQ(numbered, QVXPalette::FirstNumberedColor);
    // The time is new again, but the effort asks for the colour just given out.
    QVXFVCEffort colourTaken = SmallEffort(MODE_OTHER, 9, 7);
    colourTaken.SetGraphColorIndex(numbered);
    EXPECT_EQ(model.AddEffort(colourTaken), QVX3dFVCModel::AddColorTaken);
}

TEST_F(ThreeDFVC, EffortsAreLabelledByModeOrByTime)
{
    struct Case
    {
        uint8_t mode;
        const char* label;
    };
    const Case cases[] = {{MODE_PRE, "Pre"},
                          {MODE_CHALLENGE, "Chlg"},
                          {MODE_POST, "Post"},
                          {MODE_OTHER, "09:07:00"},
                          {7, "09:07:00"}};
    for (const Case& c : cases)
    {
        // Each case uses 09:07, so an effort left from the previous round would make the next one
        // a duplicate.
        model.ClearEfforts();
        model.AddEffort(SmallEffort(c.mode, 9, 7));
        ASSERT_TRUE(control.Draw());
        EXPECT_EQ(model.SubgraphLabel(0), c.label) << int(c.mode);
    }
}

TEST_F(ThreeDFVC, CurvesStartAtZeroWithoutBackwardFlowAndMidpointsBetweenSamples)
{
    model.AddEffort(SmallEffort(MODE_PRE, 9, 0));
    ASSERT_TRUE(control.Draw());
    const std::vector<QVXChartPoint3D>& points = model.SubgraphPoints(0);
    // Each sample is followed by one midpoint: sample n sits at index 2n, so three samples give
    // six points.
    ASSERT_EQ(points.size(), size_t(6));
    // Times and volumes are counted from the first sample (1.0 s, 0.2 L). The second sample, 1.5 s
    // and 1.2 L, thus becomes 0.5 and 1.0.
    auto expect = [&](int index, double time, double volume, double flow)
    {
        EXPECT_NEAR(points[size_t(index)].x, time, 1e-9) << index;
        EXPECT_NEAR(points[size_t(index)].y, volume, 1e-9) << index;
        EXPECT_NEAR(points[size_t(index)].z, flow, 1e-9) << index;
    };
    expect(0, 0.0, 0.0, 0.0);
    expect(1, 0.25, 0.5, 2.0);
    expect(2, 0.5, 1.0, 4.0);
    // The midpoint uses the flow after it was raised to 0: (4.0 + 0.0) / 2 = 2.0. With the raw
    // -0.5 it would be 1.75.
    expect(3, 0.75, 0.95, 2.0);
    expect(4, 1.0, 0.9, 0.0); // backward flow shows as 0
    expect(5, 1.0, 0.9, 0.0); // the last midpoint is the sample itself
    // Drawing again changes nothing.
    ASSERT_TRUE(control.Draw());
    // If a second Draw put midpoints into the finished points again, index 2 would hold the old
    // midpoint 0.25, 0.5, 2.0.
    expect(2, 0.5, 1.0, 4.0);
}

TEST_F(ThreeDFVC, MontageDrawsOneHeadedBoxPerEffortAndRotationShowsTheFirstOnly)
{
    model.AddEffort(SmallEffort(MODE_PRE, 9, 0));
    model.AddEffort(SmallEffort(MODE_POST, 9, 30));
    model.AddEffort(SmallEffort(MODE_OTHER, 9, 40));
    control.Draw();
    QVXRecordingPaintDevice montage(600, 400, 96);
    Paint(montage);
    EXPECT_EQ(model.subgraphCount, 3);
    QStringList texts = Texts(montage);
    EXPECT_EQ(texts.count("FVC"), 3);
    EXPECT_TRUE(texts.contains("Pre"));
    EXPECT_TRUE(texts.contains("Post"));
    EXPECT_TRUE(texts.contains("09:40:00"));
    for (const QVXRecordedCommand& text : montage.Texts())
    {
        // This loop would pass without a match, so it relies on the check above that "Post" was
        // painted at all.
        if (text.text == "Post")
        {
            EXPECT_EQ(text.pen, QVXToQColor(QVXPalette::GetColor(QVXPalette::PostColor)));
        }
    }

    // Each curve in its effort's colour.
    int postLines = 0;
    // Counting by pen colour picks out the curve of the post effort. Six points give five
    // segments, the last one of zero length because the final midpoint equals its sample.
    for (const QVXRecordedCommand& line : montage.OfKind(QVXRecordedCommand::Line))
        postLines += line.pen == QVXToQColor(QVXPalette::GetColor(QVXPalette::PostColor)) ? 1 : 0;
    EXPECT_EQ(postLines, 5); // six points: three samples and their midpoints

    // The three efforts stay in the model. Only the layout changes: the first effort gets the
    // whole area, and no new Draw call is needed before painting.
    control.SetRotationEnabled(true);
    QVXRecordingPaintDevice turning(600, 400, 96);
    Paint(turning);
    EXPECT_EQ(model.subgraphCount, 1);
    EXPECT_EQ(model.subgraphRects.front(), QRect(0, 0, 600, 400));
    texts = Texts(turning);
    EXPECT_EQ(texts.count("FVC"), 1);
    EXPECT_TRUE(texts.contains("Pre"));
    EXPECT_FALSE(texts.contains("Post"));
}

TEST_F(ThreeDFVC, WithoutEffortsTheEmptyViewHasTheSingleHeaderFVC)
{
    // Draw reports false when there is nothing to build, yet painting still has to give the header
    // and the axis titles.
    EXPECT_FALSE(control.Draw());
    QVXRecordingPaintDevice device(600, 400, 96);
    Paint(device);
    QStringList texts = Texts(device);
    EXPECT_EQ(texts.count("FVC"), 1);
    for (const QVXRecordedCommand& text : device.Texts())
    {
        if (text.text == "FVC")
        {
            EXPECT_EQ(text.pen, QColor(Qt::black));
        }
    }
    EXPECT_TRUE(texts.contains("Time (sec)"));
    EXPECT_TRUE(texts.contains("Flow (L / Sec)"));
    EXPECT_EQ(model.subgraphCount, 0);
}

TEST_F(ThreeDFVC, DamagedTracesDrawWithoutCrashing)
{
    QVXFVCEffort damaged = SmallEffort(MODE_PRE, 9, 0);
    // Sample 1 is the second one and lands at index 2 of the built points, where the flow that is
    // not a number must appear as a hole.
    damaged.GetFVLExpiratorySourceData().SetValue(CHAN_Flow, 1, std::numeric_limits<double>::quiet_NaN());
    model.AddEffort(damaged);
    QVXFVCEffort empty;
    empty.Clear();
    empty.SetEffortTime(QVXOleDateTime(2026, 3, 12, 9, 1, 0));
    // Marked as loaded but without points, so the model accepts it and builds an empty curve. It
    // must not stop Draw from succeeding for the other effort.
    empty.GetFVLExpiratorySourceData().SetDataState(QVXSourceData::DATA_STATE_LOADED);
    model.AddEffort(empty);
    ASSERT_TRUE(control.Draw());
    EXPECT_EQ(model.SubgraphPoints(0)[2].z, QVXChart3D::DEFAULT_HOLE);
    EXPECT_TRUE(model.SubgraphPoints(1).empty());
    // An angle that is not a number reaches the projection as well. Nothing is checked after the
    // paint: finishing it is the test.
    control.SetXRotation(std::numeric_limits<double>::quiet_NaN());
    QVXRecordingPaintDevice device(600, 400, 96);
    Paint(device);
}

TEST_F(ThreeDFVC, RightClickOutsideEveryGraphRemovesCopyPoints)
{
    model.AddEffort(SmallEffort(MODE_PRE, 9, 0));
    control.Draw();
    control.SetTargetAspectRatio(0.5f); // a tall cell leaves room beside it
    QVXRecordingPaintDevice device(600, 400, 96);
    // The rectangles that a click is compared with come from the paint, so it must happen before
    // the first menu is built.
    Paint(device);
    QRect cell = model.subgraphRects.front();
    ASSERT_LT(cell.width(), 600);

    auto commands = [this](const QPoint& at)
    {
        // The caller owns the menu and frees it here. Building it also sets the context effort for
        // the clicked point, which stays set after the menu is gone.
        std::unique_ptr<QMenu> menu(control.BuildContextMenu(at));
        QList<int> found;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                found << action->data().toInt();
        return found;
    };
    EXPECT_TRUE(commands(cell.center()).contains(QVX3dFVCCtrl::CopyPoints));
    ASSERT_NE(control.ContextEffort(), nullptr);
    // The text is for the context effort, so it is read before the click outside clears that
    // effort.
    EXPECT_FALSE(control.PointsText(QVX3dFVCCtrl::CopyPoints).isEmpty());
    // Picks the side with free room: the left edge if the cell starts further in, otherwise the
    // right edge at x = 599.
    QPoint outside = cell.left() > 2 ? QPoint(1, 200) : QPoint(599, 200);
    EXPECT_FALSE(commands(outside).contains(QVX3dFVCCtrl::CopyPoints));
    EXPECT_EQ(control.ContextEffort(), nullptr);
}

TEST_F(ThreeDFVC, DraggingTurnsTheGraphOnlyWhileRotationIsEnabled)
{
    // The same drag as below, with rotation off, must leave the starting angles of -40 and 35.
    Mouse(QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, QPoint(140, 120), Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, QPoint(140, 120), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(control.GetZRotation(), -40.0);
    EXPECT_EQ(control.GetXRotation(), 35.0);

    control.SetRotationEnabled(true);
    // Cleared after rotation is switched on, so the modified flag checked below can only come from
    // the drag.
    control.SetModifiedFlag(false);
    Mouse(QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, QPoint(140, 120), Qt::NoButton, Qt::LeftButton);
    // Sideways movement turns Z and up or down movement turns X: 40 pixels across and 20 down
    // here.
    EXPECT_EQ(control.GetZRotation(), -40.0 + 40 * QVX3dFVCCtrl::DegreesPerPixel);
    EXPECT_EQ(control.GetXRotation(), 35.0 + 20 * QVX3dFVCCtrl::DegreesPerPixel);
    EXPECT_TRUE(control.IsModified());
    // Angles stay within -180 .. 180, as the rotation page shows them.
    Mouse(QEvent::MouseMove, QPoint(140, 720), Qt::NoButton, Qt::LeftButton);
    // The pointer moves 600 pixels further down, at half a degree each. 45 + 300 = 345 is past
    // 180, so a full turn is taken off and -15 remains.
    EXPECT_EQ(control.GetXRotation(), 45.0 + 300 - 360);
    Mouse(QEvent::MouseButtonRelease, QPoint(140, 720), Qt::LeftButton, Qt::NoButton);
    double kept = control.GetZRotation();
    // After the release, a move of 260 pixels without a held button must not turn the graph.
    Mouse(QEvent::MouseMove, QPoint(400, 720), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(control.GetZRotation(), kept);
}

TEST_F(ThreeDFVC, RotationPageSlidersTurnThisControl)
{
    QVXGraphControlPropertyAccess access(&control);
    QVX3dFVCPpgRotation page;
    // The targets are set before the page loads, since the sliders take their first positions from
    // the control. The page reaches it through the access object, which is declared first and so
    // outlives the page.
    page.SetTargets({&access});
    page.LoadPage();
    EXPECT_EQ(page.ControlAs<QSlider>(QVX3dFVCPpgRotation::XSlider)->value(),
              QVX3dFVCPpgRotation::PositionOf(35));
    page.ControlAs<QCheckBox>(QVX3dFVCPpgRotation::EnabledCheck)->click();
    EXPECT_TRUE(control.GetRotationEnabled());
    // Slider positions are not degrees, so PositionOf converts them. The change reaches the
    // control at once, without a separate apply step.
    page.ControlAs<QSlider>(QVX3dFVCPpgRotation::ZSlider)->setValue(QVX3dFVCPpgRotation::PositionOf(90));
    EXPECT_EQ(control.GetZRotation(), 90.0);
}

TEST_F(ThreeDFVC, PropertiesKeepTheirRulesAndSurviveTheImage)
{
    // 0.7 is not kept and the ratio reads 1.0 afterwards, while 2.5 below is kept as given.
    control.SetTargetAspectRatio(0.7f);
    EXPECT_EQ(control.GetTargetAspectRatio(), 1.0f);
    control.SetTargetAspectRatio(2.5f);
    control.SetXRotation(-12.5);
    control.SetPreFilter(true);
    control.SetRotationEnabled(true);
    QByteArray image;
    // True writes the properties into the image, false reads them back from it.
    ASSERT_TRUE(control.ExchangeProperties(image, true));
    // Puts the angles back to their defaults, so that -12.5 after loading can only come from the
    // image.
    control.ResetState();
    EXPECT_EQ(control.GetXRotation(), 35.0);
    EXPECT_EQ(control.GetZRotation(), -40.0);
    ASSERT_TRUE(control.ExchangeProperties(image, false));
    EXPECT_EQ(control.GetTargetAspectRatio(), 2.5f);
    EXPECT_EQ(control.GetXRotation(), -12.5);
    EXPECT_TRUE(control.GetPreFilter());
}
} // namespace
