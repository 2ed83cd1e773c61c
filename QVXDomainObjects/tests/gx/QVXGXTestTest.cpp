/*
 * Checks the GX test record as a whole: clearing, resetting only the measured part, copying,
 * change tracking, the raw data blob and the assignment of efforts to stages. Most of it rests on
 * a helper that fills a test with values unlike the defaults, so that a member skipped by Clear or
 * by a copy shows up. Start and end times come from the wall clock, which is why some tests
 * install a fixed clock and move it between steps. Captured reports show which calls complain and,
 * just as important, which stay silent.
 */
#include "QVXGXTest.h"

#include "QVXBlobData.h"
#include "QVXCapturedReports.h"
#include "QVXTestClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using Window = QVXGXTest::TimeWindow;

// Sets the wall clock for one test and restores the system clock after it.
class FixedClock
{
public:
    FixedClock(int year, int month, int day, int hour, int minute, int second)
        : m_clock(std::make_shared<QVXTestWallClock>(
              QVXTestWallClock::FromLocal(year, month, day, hour, minute, second)))
    {
        QVXSetWallClock(m_clock);
    }
    // Passing null brings the system clock back, even when a failed ASSERT leaves the test early.
    ~FixedClock() { QVXSetWallClock(nullptr); }
    void Set(int year, int month, int day, int hour, int minute, int second)
    {
        m_clock->Set(QVXTestWallClock::FromLocal(year, month, day, hour, minute, second));
    }

private:
    std::shared_ptr<QVXTestWallClock> m_clock;
};

// Only the minute varies, so efforts made with different minutes can be told apart by their time:
// 8 gives 10:08 on 20 May 2024.
QVXExFVLEffort ExFVLEffortAt(int minute)
{
    QVXExFVLEffort effort;
    effort.SetEffortTime(QVXOleDateTime(2024, 5, 20, 10, minute, 0));
    return effort;
}

QVXNICOEffort NICOEffortAt(int minute)
{
    QVXNICOEffort effort;
    effort.SetEffortTime(QVXOleDateTime(2024, 5, 20, 10, minute, 0));
    return effort;
}

// Every member away from its value after Clear.
QVXGXTest FilledTest()
{
    // A member added to the class needs a line here, or the clear and copy tests will not notice
    // when it is forgotten. The state flag is not set here; the tests that look at it raise it
    // themselves.
    QVXGXTest test;
    test.AddDataWindow(60, 120);
    test.AddExclusion(300, 330);
    test.AddExclusion(400, 410);
    for (int input = 0; input < QVXGXTest::GXInputCount; ++input)
        test.SetInput(input, true);
    test.SetScriptType(4);
    test.SetBorgScale(1);
    test.SetMechDeadspace(75.0);
    test.SetExRamp(true);
    test.SetExRampWatts(25.0);
    test.SetExRampMETs(1.5);
    test.SetExRampSpeed(0.5);
    test.SetFICO2(0.0004);
    test.SetRawDataValue(21.37F);
    test.SetExRampTime(60);
    test.SetExRampFreewheelTime(120);
    test.SetFVL(true);
    test.SetNICO(true);
    test.SetBPFreq(2);
    test.SetEndTime(QVXOleDateTime(2024, 5, 20, 10, 30, 0));
    test.SetExConsult("Normal response.");
    test.SetRealTimeCounter1(12);
    test.SetRealTimeCounter2(13);
    test.SetStartExerciseTime(180);
    test.SetStartRecoveryTime(900);
    // The channel comes before the point, because a point carries one value for each channel
    // already declared.
    test.GetRawData().AddChannel(CHAN_Time, 10, true, QVXSourceData::SAMPLE_WIDTH_16);
    test.GetRawData().AddTracePoint({1.5});
    test.GetManuallyEnteredData().AddEvent(QVXOleDateTime(2024, 5, 20, 10, 5, 0));
    test.GetExFVLEfforts().Append(ExFVLEffortAt(8));
    test.GetNICOEfforts().Append(NICOEffortAt(9));
    test.GetReviewStatus().SetIdentifier(3);
    test.GetAvgType().SetType(2);
    test.SetScriptName("Bike ramp");
    test.SetProtocolName("Ramp 25");
    test.SetExConECGInterpExer("ST depression");
    test.SetExConECGInterpPost("Normal");
    test.SetExConECGInterpPre("Sinus rhythm");
    test.SetExConExerStoppedReason("Fatigue");
    test.SetExConExerStoppedBy(2);
    test.SetHardwareID(7);
    test.SetPortableCal(1);
    test.SetPortablePneumotachType(3);
    test.SetExerScript("Walk 30 min");
    test.SetExerScriptHiTrainingZone(110);
    test.SetExerScriptLoFatZone(90);
    test.SetExerScriptLoTrainingZone(91);
    test.SetExerScriptHiFatZone(111);
    test.SetZone1Lo(60);
    test.SetZone1Hi(80);
    test.SetATElapsedTime(600);
    test.SetRCElapsedTime(700);
    test.SetFlowTemperature(37.0);
    test.SetBreathDetectMode(6);
    test.SetO2KBMarkerTime(1.0);
    test.SetO2KAMarkerTime(2.0);
    test.SetO2KCMarkerTime(3.0);
    test.SetO2KDMarkerTime(4.0);
    test.SetMaxRER(2.0);
    test.SetMinRER(0.6);
    test.SetMinTidalVol(150.0);
    test.SetMinVCO2(40.0);
    test.SetMinVO2(45.0);
    test.GetBxBConfigGUID().SetKey("{BXB}");
    test.GetSummaryConfigGUID().SetKey("{SUMMARY}");
    test.GetWorkstation().GetKey().SetKey("{WS}");
    test.GetKey().SetKey(41);
    test.SetStartTime(QVXOleDateTime(2024, 5, 20, 10, 0, 0));
    test.GetVisitKey().SetKey(9);
    test.SetExternalDeadspace(30.0);
    // Both flags are raised so that Clear has something to drop and a copy has something to carry.
    test.SetModified(true);
    test.SetExists(true);
    return test;
}

// Collects the inputs in index order as 0 or 1, so that one comparison covers all six and a
// failure prints the whole row.
std::vector<int> Inputs(const QVXGXTest& test)
{
    std::vector<int> inputs;
    for (int input = 0; input < QVXGXTest::GXInputCount; ++input)
        inputs.push_back(test.GetInput(input));
    return inputs;
}
} // namespace

TEST(QVXGXTest, ClearGivesTheDefaultLimitsZonesAndMarkers)
{
    FixedClock clock(2024, 5, 20, 14, 5, 9);
    QVXGXTest test = FilledTest();
    test.SetStateFlag();
    // Moved to the next day after the test was filled, so the times checked below can only come
    // from the clock at the moment of Clear.
    clock.Set(2024, 5, 21, 8, 0, 0);
    QVXCapturedReports reports;
    test.Clear();

    EXPECT_EQ(test.GetMaxRER(), 2.6);
    EXPECT_EQ(test.GetMinRER(), 0.5);
    EXPECT_EQ(test.GetMinTidalVol(), 200.0);
    EXPECT_EQ(test.GetMinVCO2(), 50.0);
    EXPECT_EQ(test.GetMinVO2(), 50.0);
    EXPECT_EQ(test.GetExerScriptHiTrainingZone(), 105);
    EXPECT_EQ(test.GetExerScriptLoFatZone(), 95);
    EXPECT_EQ(test.GetExerScriptLoTrainingZone(), 95);
    EXPECT_EQ(test.GetExerScriptHiFatZone(), 105);
    EXPECT_EQ(test.GetZone1Lo(), 70);
    EXPECT_EQ(test.GetZone1Hi(), 85);
    EXPECT_EQ(test.GetBreathDetectMode(), 2);
    // The elapsed times go back to -1, whereas the O2K marker time checked below goes back to 0.0.
    EXPECT_EQ(test.GetATElapsedTime(), -1);
    EXPECT_EQ(test.GetRCElapsedTime(), -1);
    // Not "not given": that marker only comes from a NULL column.
    EXPECT_EQ(test.GetFICO2(), 0.0);
    EXPECT_EQ(test.GetStartTime(), QVXOleDateTime(2024, 5, 21, 8, 0, 0));
    EXPECT_EQ(test.GetEndTime(), QVXOleDateTime(2024, 5, 21, 8, 0, 0));
    // The state flag survives Clear, unlike the modified and exists flags checked further down.
    EXPECT_EQ(test.GetStateFlag(), 1);

    EXPECT_EQ(Inputs(test), (std::vector<int>{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(test.GetScriptType(), 0);
    EXPECT_EQ(test.GetRawDataValue(), 0.0F);
    EXPECT_EQ(test.GetExternalDeadspace(), 0.0);
    EXPECT_EQ(test.GetFlowTemperature(), 0.0);
    EXPECT_EQ(test.GetO2KAMarkerTime(), 0.0);
    EXPECT_FALSE(test.GetExRamp());
    EXPECT_EQ(test.GetHardwareID(), 0);
    EXPECT_EQ(test.GetScriptName(), "");
    EXPECT_EQ(test.GetProtocolName(), "");
    EXPECT_EQ(test.GetKey(), QVXStoreKey());
    EXPECT_EQ(test.GetVisitKey(), QVXStoreKey());
    EXPECT_EQ(test.GetBxBConfigGUID(), QVXStoreKey());
    EXPECT_EQ(test.GetSummaryConfigGUID(), QVXStoreKey());
    EXPECT_EQ(test.GetWorkstation().GetKey(), QVXStoreKey());
    EXPECT_EQ(test.GetRawData().GetTracePointCount(), 0);
    EXPECT_EQ(test.GetManuallyEnteredData().GetEventCount(), 0);
    EXPECT_EQ(test.GetExFVLEfforts().GetCount(), 0);
    EXPECT_EQ(test.GetNICOEfforts().GetCount(), 0);
    // The default review status has identifier 1, not 0, while the averaging type goes back to 0.
    EXPECT_EQ(test.GetReviewStatus().GetIdentifier(), 1);
    EXPECT_EQ(test.GetAvgType().GetType(), 0);
    EXPECT_TRUE(test.GetDataWindows().empty());
    EXPECT_TRUE(test.GetExclusions().empty());
    EXPECT_FALSE(test.IsModified());
    EXPECT_FALSE(test.Exists());
    QVXValidationError error;
    // A cleared test passes validation, with the error code still at -1, although its key and
    // script name are empty.
    EXPECT_TRUE(test.Validate(error));
    EXPECT_EQ(error.errorCode, -1);
    // The review status and averaging type are never asked whether they
    // changed; they would report.
    EXPECT_TRUE(reports.Messages().empty());
}

TEST(QVXGXTest, ResettingRealTimeDataKeepsTheSettings)
{
    FixedClock clock(2024, 5, 20, 9, 0, 0);
    QVXGXTest test = FilledTest();
    // The clock moves from 9:00 to 11:15, so the end time must be read at the reset. The start
    // time of 10:00 set by the helper must stay.
    clock.Set(2024, 5, 20, 11, 15, 0);
    test.ResetRealTimeData();

    EXPECT_EQ(test.GetRealTimeCounter1(), 0);
    EXPECT_EQ(test.GetRealTimeCounter2(), 0);
    // The measured members get the same values as after Clear, including -1 here and identifier 1
    // for the review status.
    EXPECT_EQ(test.GetATElapsedTime(), -1);
    EXPECT_EQ(test.GetRCElapsedTime(), -1);
    EXPECT_EQ(test.GetEndTime(), QVXOleDateTime(2024, 5, 20, 11, 15, 0));
    EXPECT_EQ(test.GetRawData().GetChannelCount(), 0);
    EXPECT_EQ(test.GetManuallyEnteredData().GetEventCount(), 0);
    EXPECT_EQ(test.GetExConsult(), "");
    EXPECT_EQ(test.GetStartExerciseTime(), 0);
    EXPECT_EQ(test.GetStartRecoveryTime(), 0);
    EXPECT_EQ(test.GetReviewStatus().GetIdentifier(), 1);
    EXPECT_EQ(test.GetAvgType().GetType(), 0);
    EXPECT_EQ(test.GetExConECGInterpExer(), "");
    EXPECT_EQ(test.GetExConECGInterpPost(), "");
    EXPECT_EQ(test.GetExConECGInterpPre(), "");
    EXPECT_EQ(test.GetExConExerStoppedReason(), "");
    EXPECT_EQ(test.GetExConExerStoppedBy(), 0);
    // The script text is wiped, but its training zone limit is kept, as the check for 110 below
    // shows.
    EXPECT_EQ(test.GetExerScript(), "");
    EXPECT_TRUE(test.GetDataWindows().empty());
    EXPECT_TRUE(test.GetExclusions().empty());
    EXPECT_EQ(test.GetExFVLEfforts().GetCount(), 0);
    EXPECT_EQ(test.GetNICOEfforts().GetCount(), 0);

    // What the test was set up with stays.
    EXPECT_EQ(test.GetStartTime(), QVXOleDateTime(2024, 5, 20, 10, 0, 0));
    EXPECT_EQ(test.GetKey().GetKey(), "41");
    EXPECT_EQ(test.GetScriptType(), 4);
    EXPECT_EQ(test.GetScriptName(), "Bike ramp");
    EXPECT_EQ(test.GetFICO2(), 0.0004);
    EXPECT_EQ(test.GetExerScriptHiTrainingZone(), 110);
    EXPECT_EQ(test.GetBreathDetectMode(), 6);
    EXPECT_EQ(Inputs(test), (std::vector<int>{1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(test.GetWorkstation().GetKey().GetKey(), "{WS}");
}

TEST(QVXGXTest, InputsOutsideTheSixAreReportedAndChangeNothing)
{
    QVXGXTest test;
    // SetInput and SetGXInput are two ways to the same six values: HRInput is index 3 and ECGInput
    // index 5 in the row compared below.
    test.SetInput(QVXGXTest::HRInput, true);
    test.SetGXInput(QVXGXTest::ECGInput, true);
    // Capturing starts after the valid calls, so the list holds the two refused writes and the one
    // refused read, in that order.
    QVXCapturedReports reports;
    test.SetInput(6, true);
    test.SetInput(-1, true);
    // A read outside the range answers 0, which a caller cannot tell from an input that is off
    // except by the report.
    EXPECT_EQ(test.GetInput(6), 0);
    EXPECT_EQ(Inputs(test), (std::vector<int>{0, 0, 0, 1, 0, 1}));
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Invalid GX input: 6.", "Invalid GX input: -1.",
                                                            "Invalid GX input: 6."}));
}

TEST(QVXGXTest, CopyTakesEveryMemberAndOwnsItsData)
{
    FixedClock clock(2024, 5, 20, 9, 0, 0);
    QVXGXTest source = FilledTest();
    // Raised here because the helper leaves it alone; a copy must carry it too.
    source.SetStateFlag();
    QVXGXTest assigned;
    assigned = source;
    // The list and the loop variable both copy by value, so the assigned object goes through the
    // copy constructor as well. Each pass works on its own copy and may change it freely.
    for (QVXGXTest copy : {assigned, QVXGXTest(source)})
    {
        EXPECT_TRUE(copy.IsModified());
        EXPECT_TRUE(copy.Exists());
        EXPECT_EQ(copy.GetStateFlag(), 1);
        EXPECT_EQ(copy.GetRawDataValue(), 21.37F);
        EXPECT_EQ(copy.GetDataWindows(), (std::vector<Window>{{60, 120}}));
        EXPECT_EQ(copy.GetExclusions(), (std::vector<Window>{{300, 330}, {400, 410}}));
        EXPECT_EQ(Inputs(copy), (std::vector<int>{1, 1, 1, 1, 1, 1}));
        EXPECT_EQ(copy.GetKey().GetKey(), "41");
        EXPECT_EQ(copy.GetVisitKey().GetKey(), "9");
        EXPECT_EQ(copy.GetBxBConfigGUID().GetKey(), "{BXB}");
        EXPECT_EQ(copy.GetSummaryConfigGUID().GetKey(), "{SUMMARY}");
        EXPECT_EQ(copy.GetWorkstation().GetKey().GetKey(), "{WS}");
        EXPECT_EQ(copy.GetStartTime(), QVXOleDateTime(2024, 5, 20, 10, 0, 0));
        EXPECT_EQ(copy.GetEndTime(), QVXOleDateTime(2024, 5, 20, 10, 30, 0));
        EXPECT_EQ(copy.GetRealTimeCounter2(), 13);
        EXPECT_EQ(copy.GetExConExerStoppedReason(), "Fatigue");
        EXPECT_EQ(copy.GetPortablePneumotachType(), 3);
        EXPECT_EQ(copy.GetO2KDMarkerTime(), 4.0);
        EXPECT_EQ(copy.GetMinVO2(), 45.0);
        EXPECT_EQ(copy.GetExternalDeadspace(), 30.0);
        EXPECT_EQ(copy.GetReviewStatus().GetIdentifier(), 3);
        EXPECT_EQ(copy.GetAvgType().GetType(), 2);
        EXPECT_EQ(copy.GetRawData().GetValue(CHAN_Time, 0), 1.5);
        EXPECT_EQ(copy.GetManuallyEnteredData().GetEventCount(), 1);
        // The count is asserted, not just expected, because the next check goes through the
        // pointer to item 0.
        ASSERT_EQ(copy.GetExFVLEfforts().GetCount(), 1);
        EXPECT_EQ(copy.GetExFVLEfforts().GetItemAs(0)->GetEffortTime(),
                  QVXOleDateTime(2024, 5, 20, 10, 8, 0));
        ASSERT_EQ(copy.GetNICOEfforts().GetCount(), 1);

        // From here the copy is changed in a window, the raw data and both effort collections. The
        // source must keep 330, one point, one effort and 10:09, which would fail if any of them
        // were shared.
        copy.GetExclusions()[0].end = 999;
        copy.GetRawData().AddTracePoint({2.5});
        copy.GetExFVLEfforts().Append(ExFVLEffortAt(12));
        copy.GetNICOEfforts().GetItemAs(0)->SetEffortTime(QVXOleDateTime(2024, 5, 20, 11, 0, 0));
        EXPECT_EQ(source.GetExclusions()[0].end, 330);
        EXPECT_EQ(source.GetRawData().GetTracePointCount(), 1);
        EXPECT_EQ(source.GetExFVLEfforts().GetCount(), 1);
        EXPECT_EQ(source.GetNICOEfforts().GetItemAs(0)->GetEffortTime(),
                  QVXOleDateTime(2024, 5, 20, 10, 9, 0));
    }
}

TEST(QVXGXTest, ModifiedWhenItOrItsDataOrEffortsChanged)
{
    struct Case
    {
        const char* name;
        void (*change)(QVXGXTest&);
    };
    const Case cases[] = {
        {"own flag", [](QVXGXTest& test) { test.SetModified(true); }},
        {"raw data", [](QVXGXTest& test) { test.GetRawData().SetModified(true); }},
        {"manual data", [](QVXGXTest& test) { test.GetManuallyEnteredData().SetModified(true); }},
        {"flow-volume efforts", [](QVXGXTest& test) { test.GetExFVLEfforts().Append(ExFVLEffortAt(1)); }},
        {"NICO efforts", [](QVXGXTest& test) { test.GetNICOEfforts().Append(NICOEffortAt(1)); }},
    };
    // One capture spans all the cases, so a report from any of the IsModified calls fails the
    // check after the loop.
    QVXCapturedReports reports;
    for (const Case& each : cases)
    {
        QVXGXTest test;
        // A new test must start unmodified, or the change made next would prove nothing.
        ASSERT_FALSE(test.IsModified());
        each.change(test);
        EXPECT_TRUE(test.IsModified()) << each.name;
    }
    EXPECT_TRUE(reports.Messages().empty());
}

TEST(QVXGXTest, ClearingModifiedClearsItsOwnFlagAndEveryEffort)
{
    QVXGXTest test;
    test.GetExFVLEfforts().Append(ExFVLEffortAt(1));
    test.GetNICOEfforts().Append(NICOEffortAt(2));
    // The flag is set on the effort itself, so clearing only the test and its collections would
    // not be enough.
    test.GetNICOEfforts().GetItemAs(0)->SetModified(true);
    test.SetModified(true);
    test.ClearModifiedFlags();
    EXPECT_FALSE(test.IsModified());
    EXPECT_FALSE(test.GetNICOEfforts().GetItemAs(0)->IsModified());

    // The raw and manually entered data keep their own flags.
    test.GetRawData().SetModified(true);
    test.ClearModified();
    EXPECT_TRUE(test.IsModified());
}

TEST(QVXGXTest, MarkingAsNewMarksBothEffortsCollectionsOnly)
{
    QVXGXTest test;
    test.GetExFVLEfforts().Append(ExFVLEffortAt(1));
    test.GetNICOEfforts().Append(NICOEffortAt(2));
    // Appending counted as a change. Without this step the modified state seen after MarkAsNew
    // could be left over from the two appends.
    test.ClearModified();
    // The effort and the test both claim to exist in storage, so MarkAsNew has to take that back
    // on both levels.
    test.GetExFVLEfforts().GetItemAs(0)->SetExists(true);
    test.SetExists(true);
    test.MarkAsNew();
    EXPECT_TRUE(test.IsModified());
    EXPECT_FALSE(test.Exists());
    EXPECT_TRUE(test.GetExFVLEfforts().GetItemAs(0)->IsModified());
    EXPECT_FALSE(test.GetExFVLEfforts().GetItemAs(0)->Exists());
    EXPECT_TRUE(test.GetNICOEfforts().GetItemAs(0)->IsModified());
    // Marking as new stops at the efforts: the raw and manually entered data stay unmodified, so
    // code that relies on their flags will see no change in them.
    EXPECT_FALSE(test.GetRawData().IsModified());
    EXPECT_FALSE(test.GetManuallyEnteredData().IsModified());
}

TEST(QVXGXTest, EmptyRawDataLeavesTheStoredBlobUntouched)
{
    QVXGXTest test;
    QVXBlobData stored;
    const uint8_t storedBytes[] = {1, 2, 3};
    stored.SetData(storedBytes, sizeof storedBytes);
    // Channels without breaths are nothing to keep.
    test.GetRawData().AddChannel(CHAN_Time, 10, true, QVXSourceData::SAMPLE_WIDTH_16);
    // Even the loaded state does not make data without breaths worth writing; the number of points
    // decides.
    test.GetRawData().SetDataState(QVXSourceData::DATA_STATE_LOADED);
    // False means that nothing was written. The three bytes must remain, because replacing them
    // would wipe stored data with an empty recording.
    EXPECT_FALSE(test.WriteRawDataBlob(stored));
    ASSERT_EQ(stored.GetLength(), 3U);
    EXPECT_EQ(stored.Lock()[2], 3);
}

TEST(QVXGXTest, RawDataWithBreathsIsKeptAndCarriesTheRawDataValue)
{
    QVXGXTest test;
    test.GetRawData().AddChannel(CHAN_Time, 10, true, QVXSourceData::SAMPLE_WIDTH_16);
    test.GetRawData().AddChannel(CHAN_VO2, 1000, true, QVXSourceData::SAMPLE_WIDTH_32);
    // The values follow the order of the channels, time first and then VO2. Times 10 and times
    // 1000 they become whole numbers, 15 and 250, so they can be compared exactly after the round
    // trip.
    test.GetRawData().AddTracePoint({1.5, 0.25});
    test.GetRawData().AddTracePoint({3.0, 0.5});
    test.SetRawDataValue(21.37F);
    // Nothing marked the data state: the breaths alone decide.
    ASSERT_EQ(test.GetRawData().GetDataState(), QVXSourceData::DATA_STATE_EMPTY);
    QVXBlobData blob;
    ASSERT_TRUE(test.WriteRawDataBlob(blob));

    QVXGXTest loaded;
    loaded.ReadRawDataBlob(blob);
    // The value belongs to the test, not to its source data, yet it travels inside the blob and
    // must come back as the identical float.
    EXPECT_EQ(loaded.GetRawDataValue(), 21.37F);
    EXPECT_EQ(loaded.GetRawData().GetTracePointCount(), 2);
    EXPECT_EQ(loaded.GetRawData().GetValue(CHAN_VO2, 1), 0.5);
    EXPECT_EQ(loaded.GetRawData().GetDataState(), QVXSourceData::DATA_STATE_LOADED);
}

TEST(QVXGXTest, RefusedRawDataIsNotWrittenBack)
{
    QVXGXTest test;
    QVXBlobData forged;
    // Offset 4 holds the total size, which says 99 here while the blob has 8 bytes, too few even
    // for the 24-byte header.
    const uint8_t bytes[] = {10, 0, 0, 0, 99, 0, 0, 0};
    forged.SetData(bytes, sizeof bytes);
    {
        QVXCapturedReports reports;
        test.ReadRawDataBlob(forged);
        EXPECT_FALSE(reports.Messages().empty());
    }
    EXPECT_EQ(test.GetRawData().GetDataState(), QVXSourceData::DATA_STATE_REJECTED);
    // The raw data value stays at its default when the blob is refused.
    EXPECT_EQ(test.GetRawDataValue(), 0.0F);

    QVXBlobData stored = forged;
    // The rejected state blocks the write, so bytes that could not be read stay as they were and
    // are not replaced by an empty recording.
    EXPECT_FALSE(test.WriteRawDataBlob(stored));
    EXPECT_EQ(stored.GetLength(), sizeof bytes);
}

TEST(QVXGXTest, StageAssignmentAsksBothEffortsCollections)
{
    QVXPFProtocolStage baseline;
    baseline.SetLabel("Baseline");
    const std::vector<QVXPFProtocolStage> stages = {baseline};
    QVXVisitLogEntry unknownStage;
    unknownStage.SetType(QVXVisitLogEntry::ProtocolStageStarted);
    // No stage carries this label, since the only one is called Baseline, so any effort that is
    // looked up through this log entry cannot be placed.
    unknownStage.SetText("Recovery");
    const std::vector<QVXVisitLogEntry> log = {unknownStage};

    // Without efforts neither collection has anything to assign.
    QVXGXTest test;
    // Having nothing to assign counts as success.
    EXPECT_TRUE(test.AssignEffortsToStages(nullptr, stages, log));

    // One collection cannot place its effort; the other still answers true.
    test.GetExFVLEfforts().Append(ExFVLEffortAt(1));
    QVXCapturedReports reports;
    // The flow-volume collection fails on its one effort, but the empty NICO collection still
    // answers true. One success is enough for the whole call.
    EXPECT_TRUE(test.AssignEffortsToStages(nullptr, stages, log));
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Could not find stage label Recovery."}));

    test.GetNICOEfforts().Append(NICOEffortAt(2));
    // Now both collections have an effort they cannot place, so the result is false.
    EXPECT_FALSE(test.AssignEffortsToStages(nullptr, stages, log));
    // The capture still holds the message from the call before, and this call adds two, one for
    // each collection. The second is therefore asked even though the first has failed.
    EXPECT_EQ(reports.Messages().size(), 3U);
}
