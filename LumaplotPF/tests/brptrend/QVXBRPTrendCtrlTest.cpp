/*
 * Tests a trend control that plots effort values against time or dose and works out the dose at
 * which a variable has fallen by a set percentage. Points reach it in two ways: from a stub
 * server's visit, loaded on attaching and again by some setters, or from the host through
 * AddEffort after the sample contents are cleared. Host-fed tests call Draw once the points are
 * in, then change axis settings and read limits and markers from the model. Footer texts and
 * recorded labels are read after Paint, which draws into a recording device.
 */
#include "QVXBRPTrendCtrl.h"

#include "LumaplotTestApp.h"
#include "QVXCapturedReports.h"
#include "QVXFVCEffort.h"
#include "QVXPropertyImage.h"
#include "QVXRecordingPaintDevice.h"
#include "QVXVisit.h"
#include "fvc/FVCStubExCalc.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
using M = QVXBRPTrendModel;
// The one variable id used by the stub server and the host-fed points alike; both must agree for a
// value to find its definition.
constexpr int32_t FEV1 = 4;

QVXOleDateTime At(int minutes, int seconds = 0)
{
    // Times count from a fixed 8:00:00, so At(5) is 300 seconds later, 8:05:00. The LL suffix
    // makes the sum 64-bit.
    return QVXOleDateTime(2024, 5, 2, 8, 0, 0).SecondsLater(minutes * 60LL + seconds);
}

// A server whose current visit holds FVC efforts, a protocol and a visit log.
class BRPServer : public FVCStubExCalc
{
public:
    // Lent to the control by pointer in GetCurrentVisit, so the server has to outlive the
    // control's use of it.
    QVXVisit visit;
    int visitRequests = 0;

    HRESULT AddToNotifyList(std::shared_ptr<IQVXExCalcClient>) override { return S_OK; }
    HRESULT RemoveFromNotifyList(const IQVXExCalcClient*) override { return S_OK; }
    HRESULT HasVisitData(int32_t* b) override
    {
        *b = 1;
        return S_OK;
    }
    HRESULT GetCurrentVisit(QVXVisit** pVisit) override
    {
        // The tests read this count as the number of times the control has loaded the visit.
        ++visitRequests;
        *pVisit = &visit;
        return S_OK;
    }
    HRESULT GetVariableCount(int16_t, int32_t* count) override
    {
        *count = 1;
        return S_OK;
    }
    // Describes the same variable whatever index is asked for, which suffices because
    // GetVariableCount reports one. The level of -20 means a fall of 20 %, a threshold at 80 % of
    // baseline.
    HRESULT GetVariable(int32_t, int16_t, std::string* name, int32_t* id, double* minimum, double* maximum,
                        double* step, int16_t* decimals, int16_t* graphDecimals, std::string* unit,
                        int32_t* testType, int32_t* level, std::string* fixed, int32_t* ratio) override
    {
        *name = "FEV1";
        *id = FEV1;
        *minimum = 0.0;
        *maximum = 6.0;
        *step = 0.1;
        *decimals = 2;
        *graphDecimals = 2;
        *unit = "L";
        *testType = 1;
        *level = -20;
        *fixed = std::string();
        *ratio = 0;
        return S_OK;
    }

    void AddEffort(uint8_t kind, int minutes, double fev1, double CDUs = 0.0)
    {
        QVXFVCEffort effort;
        effort.SetEffortTypeID(kind);
        effort.SetEffortTime(At(minutes));
        effort.SetEffortCDUs(CDUs);
        effort.SetVariable(FEV1, fev1);
        visit.GetFVCEfforts().Append(effort);
    }
    void Log(int32_t type, int minutes, const std::string& text = std::string(), double CDUs = 0.0)
    {
        QVXVisitLogEntry entry;
        entry.SetType(type);
        entry.SetTime(At(minutes));
        entry.SetText(text);
        entry.SetCDUs(CDUs);
        visit.GetVisitLog().Append(entry);
    }
};

class BRPTrendControl : public ::testing::Test
{
protected:
    M& BRP() { return control.BRP(); }
    // A variable definition of the host-fed points.
    void Define(int32_t id, int pdLevel = -20)
    {
        // The name is the same for any id, so tests tell variables apart by id alone.
        QVXVariable variable;
        variable.SetVariableId(id);
        variable.SetUserName("FEV1");
        variable.SetUnit("L");
        variable.SetGraphDecimals(2);
        variable.SetPDLevel(pdLevel);
        BRP().AllVariables.Append(variable);
    }
    std::unique_ptr<QVXRecordingPaintDevice> Paint()
    {
        auto device = std::make_unique<QVXRecordingPaintDevice>(800, 400, 96);
        QPainter painter(device.get());
        // Goes to the renderer directly, so no window has to be shown. The painter keeps a pointer
        // to the heap device, which stays where it is when the unique_ptr is moved out as the
        // result.
        control.Renderer().Draw(painter, QRectF(0, 0, 800, 400), QVXRenderTarget{});
        return device;
    }
    double X(int slot, int set, int point)
    {
        // There is no range check: the slot must have data, so call this only after Draw has built
        // the sets.
        return BRP().VariableData[size_t(slot)]->GetXElement(set, point);
    }
    double Y(int slot, int set, int point)
    {
        return BRP().VariableData[size_t(slot)]->GetYElement(set, point);
    }

    // Members are built in this order and destroyed in reverse, so the application exists before
    // the control, a widget, and both it and the captured reports outlast the control.
    QApplication& application = LumaplotTestApp();
    QVXCapturedReports reports;
    QVXBRPTrendCtrl control;
};

// --- Points and markers ---

TEST_F(BRPTrendControl, PointsKeepTimeOrderAndTheLimits)
{
    // A new control comes with sample data, which would otherwise count towards the limit and the
    // order checked here.
    control.ClearEfforts();
    // A value of zero counts as no measurement: it is refused with its own result and takes up no
    // place.
    EXPECT_EQ(control.AddEffort(At(5), 0, 0.0, FEV1, 0.0, 0.0), M::ZeroValue);
    EXPECT_EQ(control.CountEfforts(), 0);
    ASSERT_EQ(control.AddEffort(At(5), 0, 0.0, FEV1, 1.0, 0.0), M::Added);
    ASSERT_EQ(control.AddEffort(At(5), 0, 0.0, FEV1, 2.0, 0.0), M::Added);
    ASSERT_EQ(control.AddEffort(At(1), 0, 0.0, FEV1, 3.0, 0.0), M::Added);
    std::vector<double> values;
    for (int point = 0; point < 3; ++point)
        values.push_back(BRP().Efforts.GetItemAs(point)->GetValue());
    // Values 1 and 2 were added at minute 5 and 3 at minute 1. The earlier time moves to the
    // front, and the two equal times keep the order they were added in.
    EXPECT_EQ(values, (std::vector<double>{3.0, 1.0, 2.0}));
    // The ids cycle through 4, 5, 6 and 7, so the limit shown is on all points together and not on
    // the points of one variable.
    for (int point = 3; point < M::PointCount; ++point)
        ASSERT_EQ(control.AddEffort(At(10 + point), 0, 0.0, FEV1 + point % 4, 1.0, 0.0), M::Added);
    EXPECT_EQ(control.AddEffort(At(500), 0, 0.0, FEV1, 1.0, 0.0), M::Full);
    EXPECT_EQ(control.CountEfforts(), M::PointCount);
}

TEST_F(BRPTrendControl, StageMarkersRefuseASecondTimeAndATwentyFirst)
{
    control.ClearStageMarkers();
    ASSERT_EQ(control.AddStageMarker(At(10), "b", 1.0, 1.0), M::Added);
    ASSERT_EQ(control.AddStageMarker(At(0), "a", 0.0, 0.0), M::Added);
    // The name and doses differ from the marker already at minute 10; the time alone decides.
    EXPECT_EQ(control.AddStageMarker(At(10), "c", 2.0, 2.0), M::SameTime);
    EXPECT_EQ(BRP().StageMarkers.front().name, "a");
    // Starts at minute 12, clear of the markers at 0 and 10, so no refusal for an equal time can
    // hide the limit.
    for (int marker = 2; marker < M::MaxStageMarkers; ++marker)
        ASSERT_EQ(control.AddStageMarker(At(10 + marker), "s", 0.0, 0.0), M::Added);
    EXPECT_EQ(control.AddStageMarker(At(99), "late", 0.0, 0.0), M::Full);
    EXPECT_EQ(control.CountStageMarkers(), M::MaxStageMarkers);
}

TEST_F(BRPTrendControl, SettersReplaceValuesOutOfRange)
{
    // A value out of range is replaced by a fixed one, not moved to the nearest limit: 0 becomes
    // 5, 101 becomes 0, and a font size of 13 becomes 6.
    control.SetXTimeLabelsEvery(0);
    EXPECT_EQ(control.GetXTimeLabelsEvery(), 5);
    control.SetYPercentLabelsEvery(101);
    EXPECT_EQ(control.GetYPercentLabelsEvery(), 0);
    control.SetYPercentLabelsEvery(25);
    EXPECT_EQ(control.GetYPercentLabelsEvery(), 25);
    control.SetXAxisType(3);
    EXPECT_EQ(control.GetXAxisType(), 0);
    control.SetTargetAspectRatio(1.7f);
    EXPECT_EQ(control.GetTargetAspectRatio(), 2.0f);
    // The flag is cleared after the setters above, so the last check concerns the refused font
    // size only.
    control.SetModifiedFlag(false);
    control.SetFontSize(13);
    EXPECT_EQ(control.GetFontSize(), 6);
    EXPECT_FALSE(control.IsModified());
}

TEST_F(BRPTrendControl, OlderImagesLoadTheirFontSizeAndALogarithmicDosage)
{
    struct Case
    {
        int minor;
        short fontSize;
        bool dosageIsLog;
    };
    // The source holds font size 10 and a linear dosage, so any other loaded value stands in for a
    // property the image lacks. Version 1.12 has neither property and gives 8 and true; 1.15 has
    // the font size only; 1.16 has both.
    for (const Case& c : {Case{12, 8, true}, Case{15, 10, true}, Case{16, 10, false}})
    {
        QVXBRPTrendCtrl source;
        source.SetFontSize(10);
        source.SetDosageIsLog(false);
        const uint32_t version = QVXPropertyTable::MakeVersion(1, c.minor);
        QVXPropertyTable older(QStringLiteral("BRPTrend"), version);
        // Keeping only rows that existed by then rebuilds the layout of that version. The kind
        // name must stay the control's own, or the image would be refused as foreign.
        for (const QVXPropertyInfo& info : QVXBRPTrendCtrl::Table().Properties())
            if (info.sinceVersion <= version)
                older.Append(info);
        QByteArray image;
        ASSERT_EQ(QVXPropertyImage::Save(older, source.Model(), image), QVXPropertyImage::Result::Done);
        QVXBRPTrendCtrl loaded;
        ASSERT_TRUE(loaded.ExchangeProperties(image, false));
        EXPECT_EQ(loaded.GetFontSize(), c.fontSize) << c.minor;
        EXPECT_EQ(loaded.GetDosageIsLog(), c.dosageIsLog) << c.minor;
    }
}

// --- From the server's current visit ---

class BRPFromServer : public BRPTrendControl
{
protected:
    BRPFromServer()
    {
        QVXPFProtocolStage baseline, dose1, dose2, last;
        baseline.SetLabel("Baseline");
        dose1.SetLabel("0.25 mg");
        dose1.SetDosage(0.25);
        dose2.SetLabel("1 mg");
        dose2.SetDosage(1.0);
        last.SetLabel("Post BD");
        last.SetDosage(9.0);
        for (const QVXPFProtocolStage& stage : {baseline, dose1, dose2, last})
            server.visit.GetProtocol().GetStages().Append(stage);
        // The doses in CDUs add up, 0.25 and then 0.25 + 1 = 1.25, while the stages above hold the
        // single dosage. The third effort has the value zero on purpose.
        server.AddEffort(QVXPFEffort::KindPre, 0, 3.0);
        server.AddEffort(QVXPFEffort::KindMeasured, 6, 2.9, 0.25);
        server.AddEffort(QVXPFEffort::KindMeasured, 8, 0.0, 0.25);
        server.AddEffort(QVXPFEffort::KindChallenge, 12, 2.3, 1.25);
        server.AddEffort(QVXPFEffort::KindPost, 20, 2.8, 1.25);
        // The filter and the variable are set before any test attaches the server, so the first
        // load already finds them.
        control.SetAllFilter(true);
        control.SetVariable1(FEV1);
    }
    // The control goes after the server: it leaves the notify list first.
    ~BRPFromServer() override { control.DetachCalcObject(); }
    BRPServer server;
};

TEST_F(BRPFromServer, AVisitGivesPointsButNotForZeroValues)
{
    control.AttachCalcObject(&server);
    EXPECT_TRUE(control.IsDataLoaded());
    EXPECT_EQ(control.CountEfforts(), 4);
    EXPECT_EQ(BRP().BaselineValue[0], 3.0);
    EXPECT_EQ(BRP().PreIndex[0], 0);
    // Indices count the points that were kept. The challenge effort is fourth in the visit but
    // third here, because the zero value at minute 8 gave no point.
    EXPECT_EQ(BRP().ChlgIndex[0], 2);
    EXPECT_EQ(BRP().PostIndex[0], 3);
    EXPECT_TRUE(reports.Messages().empty());
}

TEST_F(BRPFromServer, OnlyVariable4AndTheFiltersReload)
{
    control.AttachCalcObject(&server);
    // Attaching loads the visit by itself, so the counts below are taken relative to this number.
    const int loads = server.visitRequests;
    control.SetVariable2(FEV1);
    control.SetVariable3(0);
    EXPECT_EQ(server.visitRequests, loads);
    // Setting the fourth variable reloads even when it is set to none, so a host changing several
    // variables should set this one last.
    control.SetVariable4(0);
    EXPECT_EQ(server.visitRequests, loads + 1);
    control.SetAllFilter(false);
    control.SetPreFilter(true);
    // One load came from the fourth variable and one from each of the two filter calls, which
    // makes three.
    EXPECT_EQ(server.visitRequests, loads + 3);
    // The same variable twice: the pre point once for each.
    EXPECT_EQ(control.CountEfforts(), 2);
}

TEST_F(BRPFromServer, StageMarkersFromTheVisitLog)
{
    server.Log(1, 0, "Baseline", 0.0);
    server.Log(3, 0);
    server.Log(1, 5, "0.25 mg", 0.25);
    server.Log(1, 7, "1 mg", 1.25); // another stage before any effort: no marker for "0.25 mg"
    server.Log(3, 11);
    server.Log(1, 15, "Saline", 1.25); // no such stage: the dose of the last stage matched
    server.Log(3, 19);
    control.AttachCalcObject(&server);
    // In this log a marker comes from the stage named last before a type 3 entry and takes the
    // time of the next effort. The entry at minute 11 thus gives "1 mg" the effort at minute 12,
    // and the one at 19 gives "Saline" the effort at 20.
    ASSERT_EQ(control.CountStageMarkers(), 3);
    const std::vector<M::STAGE_MARKER_DATA>& markers = BRP().StageMarkers;
    EXPECT_EQ(markers[0].name, "Baseline");
    EXPECT_EQ(markers[1].name, "1 mg");
    EXPECT_EQ(markers[1].time, At(12));
    // The dosage is that of the protocol stage found by its label, 1.0, and not the 1.25 CDUs
    // written in the log.
    EXPECT_EQ(markers[1].dosage, 1.0);
    EXPECT_EQ(markers[2].name, "Saline");
    EXPECT_EQ(markers[2].time, At(20));
    EXPECT_EQ(markers[2].dosage, 1.0);
}

// --- Building and drawing ---

TEST_F(BRPTrendControl, AFreshControlShowsSampleData)
{
    auto device = Paint();
    EXPECT_EQ(BRP().subgraphCount, 1);
    EXPECT_EQ(BRP().footer.Line(0), "Sample Data Only!!");
    // The new count shows in the model only after the next Paint, which is why the control is
    // painted again before the check.
    control.SetSampleSubgraphCount(4);
    Paint();
    EXPECT_EQ(BRP().subgraphCount, 4);
}

TEST_F(BRPTrendControl, NoVariablesDrawsOnlyTheNote)
{
    control.SetVariable1(0);
    // Draw returns false when there is nothing to plot, yet painting still works and shows the
    // note.
    EXPECT_FALSE(control.Draw());
    auto device = Paint();
    ASSERT_EQ(device->Texts().size(), 1u);
    EXPECT_EQ(device->Texts()[0].text, "No variables were selected.");
}

class BRPHostFed : public BRPTrendControl
{
protected:
    BRPHostFed()
    {
        // Takes away the sample's efforts, markers and variables, so that limits and percentages
        // come from the host's points alone. The variable is defined before it is selected.
        control.ClearEfforts();
        control.ClearStageMarkers();
        BRP().AllVariables.Clear();
        Define(FEV1);
        control.SetVariable1(FEV1);
    }
    void Add(int minutes, short kind, double CDUs, double value, double dosage)
    {
        // The value and the variable id are passed in AddEffort's order, which differs from this
        // helper's. A failed ASSERT leaves only the helper, and the test body carries on.
        ASSERT_EQ(control.AddEffort(At(minutes), kind, CDUs, FEV1, value, dosage), M::Added);
    }
};

TEST_F(BRPHostFed, TheLogarithmicAxisEndsAtTheNextDecade)
{
    Add(0, 2, 0.0, 4.0, 0.0);
    Add(5, 0, 1.38, 3.8, 1.25);
    Add(10, 4, 13.88, 3.0, 12.5);
    control.Draw();
    control.SetXAxisType(M::XCDU);
    // The largest dose is 13.88 CDUs, so the axis runs on to the next power of ten, 100. With the
    // scale suppressed it ends at the data, and on the time axis at the last point, 10 minutes.
    EXPECT_EQ(BRP().GetAxisMax(0, 0), 100.0);
    control.SetSuppressScale(true);
    EXPECT_EQ(BRP().GetAxisMax(0, 0), 13.88);
    control.SetSuppressScale(false);
    control.SetXAxisType(M::XTime);
    EXPECT_EQ(BRP().GetAxisMax(0, 0), 10.0);
}

TEST_F(BRPHostFed, YAxisStartsAtZeroOrAtANegativeValue)
{
    Add(0, 2, 0.0, 4.0, 0.0);
    Add(5, 0, 1.38, 3.0, 1.25);
    control.Draw();
    EXPECT_EQ(BRP().GetAxisMin(0, 1), 0.0);
    control.SetSuppressScale(true);
    // With the scale suppressed the axis fits the data, 3.0 to 4.0, and no longer starts at zero.
    EXPECT_EQ(BRP().GetAxisMin(0, 1), 3.0);
    EXPECT_EQ(BRP().GetAxisMax(0, 1), 4.0);
    control.SetSuppressScale(false);
    Add(10, 0, 13.88, -0.5, 12.5);
    // A point added after a Draw reaches the axis limits only through another Draw, whereas the
    // scale setting takes effect at once.
    control.Draw();
    EXPECT_EQ(BRP().GetAxisMin(0, 1), -0.5);
}

TEST_F(BRPHostFed, ADoseOnlyInCDUsTakesTheDosageBefore)
{
    Add(0, 2, 0.0, 4.0, 0.0);
    Add(5, 0, 0.5, 3.9, 0.5);
    Add(10, 0, 1.5, 3.7, 0.0);
    control.Draw();
    // The third point has 1.5 CDUs but a dosage of 0.0, so it takes the 0.5 of the point before
    // it.
    EXPECT_EQ(X(0, M::DosageSet, 2), 0.5);
    EXPECT_EQ(X(0, 2, 2), 0.5);
    // The first point has no dosage before it to take. A logarithmic axis has no place for zero,
    // so the point is put at the smallest dose instead.
    EXPECT_EQ(X(0, 2, 0), M::MinimumDose);
}

TEST_F(BRPHostFed, ThePercentThresholdAndAVariableThatNeverFalls)
{
    Add(0, 2, 0.0, 4.0, 0.0);
    Add(5, 0, 0.5, 3.9, 0.5);
    // 3.5 of 4.0 is 87.5 %, still above the threshold of 80 %, so there is no crossing. The
    // threshold line stays visible, while the dose marker is hidden and the footer stays empty.
    Add(10, 4, 1.5, 3.5, 1.0);
    control.Draw();
    control.SetYAxisType(M::YPercentBaseline);
    Paint();
    EXPECT_EQ(BRP().chart.GetValue(QVX_CHART_YMarker).toDouble(), 80.0);
    EXPECT_EQ(BRP().chart.GetValue(QVX_CHART_XMarkerShow).toInt(), 0);
    EXPECT_EQ(BRP().chart.GetValue(QVX_CHART_YMarkerShow).toInt(), 1);
    EXPECT_EQ(BRP().footer.Line(0), "");
}

TEST_F(BRPHostFed, AxesAreNumberedInRoundValuesOnly)
{
    // A fall to 75 % of baseline at 4 mg/mL: the percent axis tops out
    // above the largest point, the dose axis spans 0.011 .. 10.
    Add(0, 2, 0.0, 4.0, 0.0);
    Add(5, 0, 0.5, 4.1, 0.25);
    Add(10, 4, 4.5, 3.0, 4.0);
    control.Draw();
    control.SetXAxisType(M::XDosage);
    control.SetYAxisType(M::YPercentBaseline);
    auto device = Paint();
    std::vector<QString> texts;
    for (const auto& text : device->Texts())
        texts.push_back(text.text);
    for (const char* decade : {"0.1", "1", "10"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), QString(decade)), texts.end()) << decade;
    // No label carries decimals a round value does not need ("0.100",
    // "112.839").
    for (const QString& text : texts)
    {
        bool number = false;
        const double value = text.toDouble(&number);
        if (number)
        {
            // Below 1 up to four characters are allowed, enough for "0.01"; from 1 upwards no
            // decimal point may appear.
            EXPECT_TRUE(value < 1.0 ? text.size() <= 4 : !text.contains('.')) << text.toStdString();
        }
    }
    // The PD label lies over its threshold line (a fall), ending where the
    // line ends, inside the plot.
    QLineF threshold;
    // Takes the longest level red line as the threshold, so shorter red strokes do not matter. The
    // line starts with length zero, and the check after the loop fails if none was found.
    for (const QVXRecordedCommand& line : device->OfKind(QVXRecordedCommand::Line))
        if (line.pen == QColor(255, 0, 0) && line.line.dy() == 0.0 && line.line.length() > threshold.length())
            threshold = line.line;
    ASSERT_GT(threshold.length(), 0.0);
    bool labelled = false;
    for (const auto& text : device->Texts())
        if (text.text == "PD(-20)")
        {
            labelled = true;
            // Device y grows downwards, so a smaller y is higher up. The ends are compared by min
            // and max because the line may have been recorded in either direction.
            EXPECT_LT(text.position.y(), threshold.y1());
            EXPECT_LT(text.position.x(), std::max(threshold.x1(), threshold.x2()));
            EXPECT_GT(text.position.x(), std::min(threshold.x1(), threshold.x2()));
        }
    EXPECT_TRUE(labelled);
}

TEST_F(BRPHostFed, APointOnTheThresholdIsItsOwnDose)
{
    Add(0, 2, 0.0, 4.0, 0.0);
    Add(5, 0, 0.5, 3.5, 0.4);
    Add(10, 0, 1.5, 3.2, 1.6);
    Add(15, 4, 4.5, 2.5, 6.4);
    control.Draw();
    control.SetXAxisType(M::XCDU);
    // 80 % of 4.0 is 3.2, exactly the value of the third point. Its own 1.5 CDUs and dosage of 1.6
    // are the result, with nothing interpolated from its neighbours.
    EXPECT_EQ(BRP().ComputePD(0, 10.0), 3.2);
    EXPECT_EQ(BRP().Sensitivity, 1.5);
    EXPECT_EQ(BRP().PC, 1.6);
    Paint();
    EXPECT_EQ(BRP().footer.Line(0), "Sensitivity = 1.50 cdu's, PC = 1.60");
}

// The fall is past the threshold at the first dose: the provocative dose
// lies below the lowest dose given and is not made up on either axis.
TEST_F(BRPHostFed, ACrossingNextToAZeroDoseGivesNoSensitivity)
{
    Add(0, 2, 0.0, 4.0, 0.0);
    // 3.0 is 75 % of baseline, already below the 80 % threshold, and the only point before it has
    // dose zero, which has no logarithm to interpolate from.
    Add(5, 4, 0.0625, 3.0, 0.0625);
    control.Draw();
    for (short x : {short(M::XCDU), short(M::XDosage)})
    {
        control.SetXAxisType(x);
        // A leftover value is planted so that the test shows ComputePD clearing the earlier
        // result, not just leaving a fresh zero.
        BRP().PC = 7.0;
        BRP().ComputePD(0, 10.0);
        EXPECT_EQ(BRP().Sensitivity, 0.0) << x;
        EXPECT_EQ(BRP().PC, 0.0) << x;
        EXPECT_EQ(BRP().chart.GetValue(QVX_CHART_XMarkerShow).toInt(), 0) << x;
        Paint();
        EXPECT_EQ(BRP().footer.Line(0), "") << x;
    }
}

// The provocative dose by log-linear interpolation between the last dose
// below the threshold (D1, fall R1 %) and the first at or beyond it (D2,
// fall R2 %): log PD20 = log D1 + (log D2 - log D1)(20 - R1) / (R2 - R1),
// the formula of the published methacholine-challenge guideline.
TEST_F(BRPHostFed, TheProvocativeDoseMatchesTheGuidelineFormula)
{
    struct Case
    {
        double baseline, D1, R1, D2, R2, expected;
    };
    // In the first case the threshold lies (20 - 10) / (30 - 10) = 0.5 of the way, and half of the
    // way from 1 to 4 on a log scale is 2. The last case starts from measured values: the
    // threshold is 0.8 * 4.28 = 3.424 and the dose comes to about 5.79.
    const Case cases[] = {
        {4.0, 1.0, 10.0, 4.0, 30.0, 2.0},
        {3.0, 0.25, 5.0, 1.0, 25.0, 0.25 * std::pow(4.0, 0.75)},
        {2.5, 2.0, 18.0, 8.0, 24.0, 2.0 * std::cbrt(4.0)},
        {4.28, 1.25, 100.0 * (1 - 3.79 / 4.28), 12.5, 100.0 * (1 - 3.24 / 4.28),
         std::pow(10.0, std::log10(1.25) + (3.79 - 0.8 * 4.28) / (3.79 - 3.24))},
    };
    for (const Case& c : cases)
    {
        control.ClearEfforts();
        Add(0, 2, 0.0, c.baseline, 0.0);
        Add(5, 0, c.D1, c.baseline * (1 - c.R1 / 100.0), c.D1);
        // The CDUs are the running total D1 + D2 while the dosage is D2 alone. The expected dose
        // lies on the dosage axis, so a result interpolated from the totals would not match.
        Add(10, 4, c.D1 + c.D2, c.baseline * (1 - c.R2 / 100.0), c.D2);
        control.Draw();
        // Both scales must give the same dose, since the threshold is the same point whether it is
        // expressed as a value or as a percentage.
        for (short y : {short(M::YAbsolute), short(M::YPercentBaseline)})
        {
            control.SetYAxisType(y);
            control.SetXAxisType(M::XDosage);
            BRP().ComputePD(0, 100.0);
            EXPECT_NEAR(BRP().PC, c.expected, 1e-9) << c.D1 << " " << c.D2 << " y " << y;
            EXPECT_NEAR(BRP().chart.GetValue(QVX_CHART_XMarker).toDouble(), c.expected, 1e-9);
        }
    }
}

TEST_F(BRPHostFed, StageLabelsAlternateUnderTheTop)
{
    Add(0, 2, 0.0, 4.0, 0.0);
    // The last point at minute 25 makes the time axis reach past the third marker at minute 20.
    Add(25, 4, 1.5, 3.0, 1.0);
    for (int marker = 0; marker < 3; ++marker)
        control.AddStageMarker(At(10 * marker), QString("s%1").arg(marker), 0.5 * marker, 0.5 * marker);
    control.Draw();
    control.SetShowStageMarkers(true);
    Paint();
    // The second label is set 24 lower than its neighbours, so labels of stages that follow
    // closely do not run into each other.
    const int offsets[] = {0, 24, 0};
    for (int marker = 0; marker < 3; ++marker)
    {
        QVXChartTextArea* label = BRP().chart.TextArea(BRP().MarkerLabels[size_t(marker)]);
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->shown);
        EXPECT_EQ(label->offset, offsets[marker]) << marker;
        // The label stands at the minutes since the first point, 0, 10 and 20.
        EXPECT_EQ(label->x, 10.0 * marker);
    }
}
} // namespace
