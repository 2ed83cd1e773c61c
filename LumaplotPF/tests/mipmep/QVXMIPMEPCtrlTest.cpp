/*
 * Checks the control that charts MIP and MEP efforts, from its stored properties to the mouse.
 * Efforts made from synthetic traces are added directly, as blobs or through a stub server; the
 * model keeps them in time order, each under a colour index that is also its handle for removal.
 * Predicted lines and normal bands are held apart from the efforts and survive their clearing. The
 * layout that menus and clicks refer to comes from painting, so those tests draw and paint first.
 */
#include "QVXMIPMEPCtrl.h"

#include "FilteredEffortsServer.h"
#include "MIPMEPSyntheticEfforts.h"
#include "QVXBlobData.h"
#include "QVXCapturedReports.h"
#include "QVXControlTestFixture.h"
#include "QVXGraphFactory.h"
#include "QVXPFTestType.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Data = QVXMIPMEPChartData;
using MIPMEPSynthetic::Point;

// Turns an effort's trace into the bytes a server would deliver. Only the trace goes in, so the
// time, the kind and the calculated values must be passed separately. An empty blob gives an empty
// vector.
std::vector<uint8_t> TraceBlob(const QVXMIPMEPEffort& effort)
{
    QVXBlobData blob;
    effort.GetMIPMEPSourceData().ToBlob(blob);
    std::vector<uint8_t> bytes(blob.GetLength());
    if (!bytes.empty())
        blob.GetData(bytes.data(), uint32_t(bytes.size()));
    return bytes;
}

// A server that holds each effort's MIP in its value and gives the
// predicted row its MEP too.
class MIPMEPServer : public FilteredEffortsServer
{
public:
    double predictedMEP = 0.0;

    MIPMEPServer()
    {
        // The base server answers for one test type and gives each row a single value; these two
        // settings say which type it is and which variable the value stands for.
        testType = PF_TEST_TYPE_MIPMEP;
        valueVariable = QVXMIPMEPEffort::MIP;
    }
    HRESULT GetFilteredEffortPFParam(int32_t type, int32_t variable, int32_t index, double* value) override
    {
        // The base class checks the request first, so the index is used below only after it was
        // accepted. MEP is then replaced for predicted rows alone; other rows keep the base
        // answer.
        HRESULT result = FilteredEffortsServer::GetFilteredEffortPFParam(type, variable, index, value);
        if (SUCCEEDED(result) && variable == QVXMIPMEPEffort::MEP &&
            efforts[size_t(index)].testMode == QVXPFEffort::KindPredicted)
            *value = predictedMEP;
        return result;
    }
};

class MIPMEPControl : public QVXControlTest<QVXMIPMEPCtrl>
{
protected:
    QVXMIPMEPModel& Model() { return control.MipMep(); }
    Data& ChartData() { return control.MipMep().ChartData(); }
    double ChartValue(int property) { return Model().chart.GetValue(property).toDouble(); }
    double Hole() { return ChartData().Hole(); }
    // Adds an effort at 9 o'clock and the given minute. The minute matters because two efforts may
    // not share a time. The result is the colour index given to the effort, or a code for the
    // refusal.
    int32_t Add(uint8_t kind, int minute)
    {
        QVXMIPMEPEffort effort = MIPMEPSynthetic::MakeEffort(kind, 9, minute);
        return control.AddEffort2(&effort);
    }
    // Collects the x or the y values of a set. GetLastPoint is an index and not a count, so the
    // loop includes it; holes are returned like other points.
    std::vector<double> Points(const QVXChartDataPtr& data, int set, bool x)
    {
        std::vector<double> values;
        for (int point = 0; point <= data->GetLastPoint(set); ++point)
            values.push_back(x ? data->GetXElement(set, point) : data->GetYElement(set, point));
        return values;
    }
    // A live control as a test screen sets it up.
    void GoLive(double previousSVC = 0.0)
    {
        control.resize(400, 300);
        control.SetDrawMode(QVX_DRAW_REALTIME);
        control.RTSetPrevSVC(previousSVC);
        control.RTClear();
    }
    double LastLive(const QVXChartDataPtr& data) { return data->GetYElement(0, data->GetLastPoint(0)); }
};

// --- Properties ---

TEST_F(MIPMEPControl, OutOfRangePropertiesTakeTheirFallbacks)
{
    // Each row gives a property, the value written and the value then held. A value out of range
    // takes the property's fallback and is not moved to the nearest limit: a PressureMax of 251
    // becomes 0, not 250. The accepted rows, such as -250 and 125, sit at values that must be
    // kept.
    QVXExpectStoredProperties(control,
                              {
                                  {"PressureLabelsEvery", short(20), short(50)},
                                  {"PressureLabelsEvery", short(125), short(125)},
                                  {"PressureMax", short(251), short(0)},
                                  {"PressureMax", short(-250), short(-250)},
                                  {"PercentTLCMax", short(101), short(100)},
                                  {"PercentTLCMax", short(0), short(0)},
                                  {"PercentTLCLabelsEvery", short(9), short(50)},
                                  {"GraphType", short(7), short(0)},
                                  {"GraphType", short(1), short(1)},
                                  {"TimeMax", short(61), short(0)},
                                  {"VolumeMax", short(11), short(0)},
                                  {"TimeLabelsEvery", short(21), short(5)},
                                  {"VolumeLabelsEvery", short(6), short(1)},
                                  {"SampleSubgraphCount", short(13), short(1)},
                                  {"SampleSubgraphCount", short(12), short(12)},
                                  {"TargetAspectRatio", 0.7f, 1.0f},
                                  {"TargetAspectRatio", 1.33f, 1.33f},
                              },
                              true);
    // Writing the property has no effect while no server is attached.
    control.setProperty("CalcObjectAttached", true);
    EXPECT_FALSE(control.GetCalcObjectAttached());
}

TEST_F(MIPMEPControl, ImagesBeforeVersionOneFourGiveTheNewerPropertiesTheirDefaults)
{
    control.SetPressureMax(100);
    control.SetGraphType(1);
    control.SetTimeLabelsEvery(2);
    control.SetShowSubtitle(false);
    control.SetShowAxisTitles(false);
    control.SetStartVolume(1500);
    control.SetVolumeInverted(true);
    control.SetTargetAspectRatio(2.0f);
    // Builds a property table as version 1.3 knew it, leaving out what came later. Saved with it,
    // the image contains PressureMax but none of the other values changed above.
    QVXPropertyTable older(QStringLiteral("MIPMEP"), QVXPropertyTable::MakeVersion(1, 3));
    for (const QVXPropertyInfo& info : QVXMIPMEPCtrl::Table().Properties())
        if (info.sinceVersion <= older.Version())
            older.Append(info);
    QByteArray image;
    ASSERT_EQ(QVXPropertyImage::Save(older, control.Model(), image), QVXPropertyImage::Result::Done);

    QVXMIPMEPCtrl loaded;
    // Set away from its default first, so the true expected below shows that loading resets a
    // property the image lacks and does not just leave it alone.
    loaded.SetShowSubtitle(false);
    ASSERT_TRUE(loaded.ExchangeProperties(image, false));
    EXPECT_EQ(loaded.GetPressureMax(), 100);
    EXPECT_EQ(loaded.GetGraphType(), 0);
    EXPECT_EQ(loaded.GetTimeLabelsEvery(), 5);
    EXPECT_EQ(loaded.GetVolumeLabelsEvery(), 1);
    EXPECT_EQ(loaded.GetTargetAspectRatio(), 1.0f);
    EXPECT_EQ(loaded.GetSampleSubgraphCount(), 1);
    EXPECT_TRUE(loaded.GetShowSubtitle());
    EXPECT_TRUE(loaded.GetShowAxisTitles());
    EXPECT_EQ(loaded.GetStartVolume(), 0);
    EXPECT_FALSE(loaded.GetVolumeInverted());

    // A current image keeps them all.
    ASSERT_TRUE(control.ExchangeProperties(image, true));
    // The same control is loaded a second time, so the defaults from the older image must give way
    // to the stored values.
    ASSERT_TRUE(loaded.ExchangeProperties(image, false));
    EXPECT_EQ(loaded.GetGraphType(), 1);
    EXPECT_EQ(loaded.GetStartVolume(), 1500);
    EXPECT_TRUE(loaded.GetVolumeInverted());
}

TEST_F(MIPMEPControl, FactoryMakesTheControlByItsNamesAndGraphType)
{
    // The created control is owned by a temporary that lives to the end of the statement, so the
    // cast pointer may be compared there but not kept.
    for (const char* name : {"QVXMIPMEPCtrl", "LumaplotMIPMEP", "LUMAPLOTPF.LumaplotMIPMEPCtrl.1"})
        EXPECT_NE(dynamic_cast<QVXMIPMEPCtrl*>(QVXGraphFactory::Create(QString::fromLatin1(name)).get()),
                  nullptr)
            << name;
    EXPECT_NE(dynamic_cast<QVXMIPMEPCtrl*>(QVXGraphFactory::CreateByGraphType(10).get()), nullptr);
}

// --- Efforts ---

TEST_F(MIPMEPControl, ColoursFollowTheKindAndATwelfthEffortIsTheLast)
{
    // The three kinds with a colour of their own take it from the palette; measured efforts take
    // the free colours from 6 upwards.
    EXPECT_EQ(Add(QVXPFEffort::KindPre, 0), QVXPalette::PreColor);
    EXPECT_EQ(Add(QVXPFEffort::KindPost, 1), QVXPalette::PostColor);
    EXPECT_EQ(Add(QVXPFEffort::KindChallenge, 2), QVXPalette::ChallengeColor);
    // Nine measured efforts fill the chart up to twelve. Minute 3 gets colour 6 + 3 - 3 = 6 and
    // minute 11 gets 14.
    for (int minute = 3; minute < 12; ++minute)
        EXPECT_EQ(Add(QVXPFEffort::KindMeasured, minute), 6 + minute - 3);
    // Minute 30 is not taken yet, so the refusal can only come from the full chart.
    EXPECT_EQ(Add(QVXPFEffort::KindMeasured, 30), QVXGraphEfforts::AddFull);
    EXPECT_EQ(control.CountEfforts(), 12);

    QVXMIPMEPEffort unread = MIPMEPSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 10, 0);
    unread.GetMIPMEPSourceData().SetDataState(QVXSourceData::DATA_STATE_EMPTY);
    // Room is made first, as a full chart would refuse the effort for a different reason than its
    // empty data.
    control.ClearEfforts();
    EXPECT_EQ(control.AddEffort2(&unread), QVXGraphEfforts::AddUnusableData);
    EXPECT_EQ(control.CountEfforts(), 0);
}

TEST_F(MIPMEPControl, AnEffortRefusedForItsTimeKeepsItsColourTakenUntilClearEfforts)
{
    EXPECT_EQ(Add(QVXPFEffort::KindMeasured, 0), 6);
    // The colour is taken before the time is compared. The refused effort thus uses up 7, although
    // only one effort is held, and the next one gets 8.
    EXPECT_EQ(Add(QVXPFEffort::KindMeasured, 0), QVXGraphEfforts::AddDuplicateTime);
    EXPECT_TRUE(Model().palette.IsInUse(7));
    EXPECT_EQ(control.CountEfforts(), 1);
    EXPECT_EQ(Add(QVXPFEffort::KindMeasured, 1), 8);

    QVXMIPMEPEffort taken = MIPMEPSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 10, 0);
    // An effort that brings its own colour is not given another one. Its time, 10:00, is free, so
    // the clash over 8 is the only reason to refuse it.
    taken.SetGraphColorIndex(8);
    EXPECT_EQ(control.AddEffort2(&taken), QVXGraphEfforts::AddColorTaken);

    control.ClearEfforts();
    EXPECT_FALSE(Model().palette.IsInUse(7));
    EXPECT_EQ(Add(QVXPFEffort::KindMeasured, 0), 6);
}

TEST_F(MIPMEPControl, EffortsAreHeldInTimeOrderAndRemovedByTheirColour)
{
    // The colours follow the order of adding, 6, 7 and 8, while the list follows the time. Removal
    // must therefore go by the returned colour and not by the position in the list.
    const int32_t late = Add(QVXPFEffort::KindMeasured, 30);
    const int32_t early = Add(QVXPFEffort::KindMeasured, 10);
    const int32_t middle = Add(QVXPFEffort::KindMeasured, 20);
    auto minutes = [this]
    {
        std::vector<int> held;
        for (int i = 0; i < control.CountEfforts(); ++i)
            held.push_back(Model().Efforts().GetItemAs(i)->GetEffortTime().GetMinute());
        return held;
    };
    EXPECT_EQ(minutes(), (std::vector<int>{10, 20, 30}));
    EXPECT_TRUE(control.RemoveEffort(middle));
    EXPECT_EQ(minutes(), (std::vector<int>{10, 30}));
    EXPECT_FALSE(control.RemoveEffort(middle));
    // 20 is the minute of the effort just removed and no colour in use; an unknown colour changes
    // nothing.
    EXPECT_FALSE(control.RemoveEffort(20));
    EXPECT_EQ(minutes(), (std::vector<int>{10, 30}));
    EXPECT_TRUE(control.RemoveEffort(early));
    EXPECT_TRUE(control.RemoveEffort(late));
}

TEST_F(MIPMEPControl, EffortFromABlobIsDrawnAndABadBlobIsRefused)
{
    QVXMIPMEPEffort effort = MIPMEPSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 0);
    std::vector<uint8_t> blob = TraceBlob(effort);
    EXPECT_EQ(control.AddEffort(effort.GetEffortTime(), 0x100, blob), 6);
    const QVXMIPMEPEffort* held = Model().Efforts().GetItemAs(0);
    EXPECT_EQ(held->GetEffortTypeID(), QVXPFEffort::KindMeasured);
    // The blob brings the trace only, and adding it does not calculate the effort, so MIP stays 0
    // although the source effort had been calculated.
    EXPECT_EQ(held->GetVariable(QVXMIPMEPEffort::MIP), 0.0);
    EXPECT_EQ(held->GetMIPMEPSourceData().GetTracePointCount(),
              effort.GetMIPMEPSourceData().GetTracePointCount());

    QVXCapturedReports reports;
    // Half a blob cannot be read as a trace. The new effort has a free time, and the one already
    // held must stay.
    blob.resize(blob.size() / 2);
    EXPECT_EQ(control.AddEffort(QVXOleDateTime(2026, 3, 12, 10, 0, 0), 0, blob),
              QVXGraphEfforts::AddUnusableData);
    EXPECT_EQ(control.CountEfforts(), 1);
}

// --- Predicted and normal values ---

TEST_F(MIPMEPControl, PredictedLinesNeedBothValuesAndStayUntilReplaced)
{
    QVXChartDataPtr overlay = ChartData().Overlay();
    EXPECT_EQ(control.AddPredictedData(-110.0, 130.0), 0);
    // One set holds both lines, with a hole between them to break the stroke: MIP stands at -110
    // from 10 to 50 % TLC, MEP at 130 from 60 to 100 %.
    const std::vector<double> expectedX = {-110.0, -110.0, Hole(), 130.0, 130.0};
    const std::vector<double> expectedY = {10.0, 50.0, Hole(), 60.0, 100.0};
    EXPECT_EQ(Points(overlay, Data::PredictedSet, true), expectedX);
    EXPECT_EQ(Points(overlay, Data::PredictedSet, false), expectedY);
    EXPECT_TRUE(overlay->IsShown(Data::PredictedSet));

    // With one value 0 the new numbers are stored, but the lines remain those of the last complete
    // pair.
    control.AddPredictedData(0.0, 120.0);
    EXPECT_EQ(Model().PredictedMIP(), 0.0);
    EXPECT_EQ(Model().PredictedMEP(), 120.0);
    EXPECT_EQ(Points(overlay, Data::PredictedSet, true), expectedX);
    control.ClearEfforts();
    EXPECT_EQ(Points(overlay, Data::PredictedSet, true), expectedX);
}

TEST_F(MIPMEPControl, SexAndAgeChooseTheNormalGroup)
{
    // This call leaves the chart without a normal group even for a sex and age that have one; the
    // cases below use SetSexAndAge.
    control.SetAgeAndSex(30.0f, 1);
    EXPECT_EQ(Model().NormalGroup(), Data::NoNormalGroup);
    EXPECT_EQ(ChartData().Bands()->GetNumPoints(Data::MIPOuterSet), 0);

    struct Case
    {
        int16_t sex;
        float age;
        int group;
    };
    // A typed 43.8 is held just below the limit 43.8.
    const Case cases[] = {{1, 11.0f, 0},  {1, 11.1f, 1}, {1, 21.25f, 2}, {1, 43.8f, 2},
                          {1, 43.81f, 3}, {2, 18.0f, 4}, {2, 18.1f, 5},  {0, 30.0f, 6}};
    // The order of the cases matters for what follows: the last one, sex 0, comes directly after
    // group 5, whose bands are expected to remain.
    for (const Case& c : cases)
    {
        control.SetSexAndAge(c.sex, c.age);
        EXPECT_EQ(Model().NormalGroup(), c.group) << c.sex << " " << c.age;
    }

    // Group 6 empties the mean curves but for (0, 100) and keeps the bands of group 5.
    QVXChartDataPtr overlay = ChartData().Overlay();
    QVXChartDataPtr bands = ChartData().Bands();
    for (int point = 0; point < 7; ++point)
        EXPECT_EQ(overlay->GetXElement(Data::MeanMIPSet, point), Hole()) << point;
    EXPECT_EQ(overlay->GetXElement(Data::MeanMIPSet, 7), 0.0);
    EXPECT_EQ(overlay->GetYElement(Data::MeanMIPSet, 7), 100.0);
    for (int point = 0; point < 6; ++point)
        EXPECT_EQ(overlay->GetXElement(Data::MeanMEPSet, point), Hole()) << point;
    EXPECT_EQ(bands->GetNumPoints(Data::MIPOuterSet), 7);
    EXPECT_EQ(bands->GetXElement(Data::MIPOuterSet, 0), -108.0);

    // Group 2: both outlines of a band share their ends; a missing mean is a gap.
    control.SetSexAndAge(1, 30.0f);
    // The expected number of points of each band outline, in the order of the set numbers.
    const int counts[] = {8, 9, 8, 6};
    for (int set = 0; set < Data::BandSetCount; ++set)
        EXPECT_EQ(bands->GetNumPoints(set), counts[set]) << set;
    // Points 7 and 5 are the last of their outlines, with 8 and 6 points, and both lie at 267, so
    // the band closes there.
    EXPECT_EQ(bands->GetXElement(Data::MEPLowerSet, 7), 267.0);
    EXPECT_EQ(bands->GetXElement(Data::MEPUpperSet, 5), 267.0);
    EXPECT_EQ(overlay->GetXElement(Data::MeanMEPSet, 3), 180.0);
    EXPECT_EQ(overlay->GetYElement(Data::MeanMEPSet, 3), 60.0);
    control.SetSexAndAge(1, 50.0f);
    // At 50 the male group 3 applies, which has no mean for its first point; the hole keeps the
    // place, so the later points do not move up.
    EXPECT_EQ(overlay->GetXElement(Data::MeanMIPSet, 0), Hole());
    EXPECT_EQ(overlay->GetXElement(Data::MeanMIPSet, 1), -84.0);
}

// --- Server ---

TEST_F(MIPMEPControl, VisitLoadTakesThePredictedRowApartAndFiltersReloadOnlyOnceLoaded)
{
    MIPMEPServer server;
    server.hasVisitData = 0;
    server.predictedMEP = 140.0;
    QVXMIPMEPEffort effort = MIPMEPSynthetic::MakeEffort(QVXPFEffort::KindMeasured, 9, 0);
    // The predicted row has a value and no trace, the measured row has both. Only the second one
    // can become an effort on the chart.
    server.Add(QVXOleDateTime(2026, 3, 12, 8, 0, 0), QVXPFEffort::KindPredicted, {}, {}, -120.0);
    server.Add(effort.GetEffortTime(), QVXPFEffort::KindMeasured, TraceBlob(effort), {}, -95.0);

    control.AttachCalcObject(&server);
    // Nothing has been loaded yet, so the new filter is only remembered. It goes out with the load
    // that OnVisitChange starts.
    control.SetPreFilter(true);
    EXPECT_EQ(server.filterCalls, 0);
    control.OnVisitChange();
    EXPECT_EQ(server.lastFilter, (std::vector<int32_t>{PF_TEST_TYPE_MIPMEP, 1, 1, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_EQ(control.CountEfforts(), 1);
    // The MIP comes from the server's value, since a trace read from a blob leaves it at 0.
    EXPECT_EQ(Model().Efforts().GetItemAs(0)->GetVariable(QVXMIPMEPEffort::MIP), -95.0);
    EXPECT_EQ(Model().PredictedMIP(), -120.0);
    EXPECT_EQ(Model().PredictedMEP(), 140.0);
    // Now that a visit is loaded, changing a filter pulls the efforts again at once, which makes
    // the second filter call.
    control.SetChlgFilter(true);
    EXPECT_EQ(server.filterCalls, 2);

    // Detaching twice must do no harm. After it, a visit change asks nothing, so the emptied
    // server cannot take away the effort already held.
    control.DetachCalcObject();
    control.DetachCalcObject();
    server.efforts.clear();
    control.OnVisitChange();
    EXPECT_EQ(server.filterCalls, 2);
    EXPECT_EQ(control.CountEfforts(), 1);
    EXPECT_FALSE(control.GetCalcObjectAttached());
}

// --- Menu and mouse ---

TEST_F(MIPMEPControl, GraphTypeMenuChecksMipMepAndCopyPointsNeedsAnEffortUnderTheClick)
{
    control.SetAllowGraphTypeChanges(true);
    int checked = -1;
    QVXMenuCommands(control, QPoint(5, 5), &checked);
    EXPECT_EQ(checked, 32782);
    control.SetAllowGraphTypeChanges(false);

    Add(QVXPFEffort::KindMeasured, 0);
    control.Draw();
    // The rectangles of the graphs are filled by painting, so the widget is resized and painted at
    // the same size before a click position is taken from them.
    control.resize(800, 400);
    Paint(800, 400);
    ASSERT_EQ(Model().subgraphCount, 1);
    const QPoint inside = Model().subgraphRects[0].center();
    EXPECT_TRUE(QVXMenuCommands(control, inside).contains(QVX_CMD_COPY_POINTS_FIRST));
    EXPECT_NE(control.ContextEffortAt(inside), nullptr);
    EXPECT_FALSE(QVXMenuCommands(control, QPoint(-5, -5)).contains(QVX_CMD_COPY_POINTS_FIRST));

    // The overlay offers the points of its only effort wherever the click is.
    control.SetGraphType(1);
    Paint(800, 400);
    EXPECT_TRUE(QVXMenuCommands(control, QPoint(-5, -5)).contains(QVX_CMD_COPY_POINTS_FIRST));
    // With two efforts in the overlay the click no longer tells which one is meant, so the command
    // disappears.
    Add(QVXPFEffort::KindMeasured, 1);
    EXPECT_FALSE(QVXMenuCommands(control, inside).contains(QVX_CMD_COPY_POINTS_FIRST));
}

TEST_F(MIPMEPControl, DoubleClicksNameTheCellOrZeroInTheOverlayAndNothingLive)
{
    Add(QVXPFEffort::KindMeasured, 0);
    Add(QVXPFEffort::KindMeasured, 1);
    control.Draw();
    control.resize(800, 400);
    Paint(800, 400);
    ASSERT_EQ(Model().subgraphCount, 2);
    std::vector<short> fired;
    QObject::connect(&control, &QVXGraphControl::DblClickGraph, [&](short n) { fired.push_back(n); });
    // Cells are counted from 0, so the second one reports 1.
    QVXDoubleClick(control, Model().subgraphRects[1].center());
    control.SetGraphType(1);
    // In the overlay even the corner outside the plot reports 0, as there is only one graph.
    QVXDoubleClick(control, QPointF(799, 399));
    control.SetDrawMode(QVX_DRAW_REALTIME);
    QVXDoubleClick(control, QPointF(10, 10));
    // Two entries for three double clicks: the one on the live control signals no graph.
    EXPECT_EQ(fired, (std::vector<short>{1, 0}));
}

TEST_F(MIPMEPControl, ResetStateKeepsTheEffortsAndTheServer)
{
    Add(QVXPFEffort::KindMeasured, 0);
    control.SetPressureMax(100);
    control.SetShowNormals(false);
    // Puts the properties back to their defaults, a PressureMax of 0 and normals shown, and leaves
    // the data alone.
    control.ResetState();
    EXPECT_EQ(control.GetPressureMax(), 0);
    EXPECT_TRUE(control.GetShowNormals());
    EXPECT_TRUE(control.GetShowAxisTitles());
    EXPECT_EQ(control.CountEfforts(), 1);
}
} // namespace
