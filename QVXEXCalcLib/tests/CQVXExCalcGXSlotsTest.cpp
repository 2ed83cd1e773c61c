/*
 * Checks the numbered calculation slots that calc keeps for the exercise (GX) test of the current
 * visit. A slot goes through three calls in order: AddGXCalc gives its index, InitializeGXCalc
 * ties it to the current visit and ComputeGXCalc fills it for one averaging; before the last,
 * readers fail. Expected values come mostly from a QVXGXDerivedData that the tests compute
 * themselves from the same raw data. Further tests cover what happens to slots that are removed,
 * whose file is detached, or whose test gains a breath.
 */
#include "QVXExCalcTestFile.h"

#include "QVXCapturedReports.h"
#include "QVXGXDerivedData.h"
#include "QVXVariable.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace
{
// The largest finite float. Readers with an empty flag return it as the value when there is none,
// so a caller who ignores the flag gets an absurd number and not a believable 0.
constexpr float emptyValue = 3.4028235e38F;

class CQVXExCalcGXSlotsTest : public QVXExCalcTest
{
protected:
    // The ramp test of the calculations' own tests.
    static constexpr int rampBreaths = 850;

    // The reference is set up on the same raw data, manual entries, patient and visit that calc
    // uses, and computed with averaging 0. Tests that compare a slot with it therefore need a slot
    // on that averaging, or must build a second reference.
    void SetUp() override
    {
        QVXExCalcTest::SetUp();
        AttachWithVisit(m_testFile);
        QVXVisit& visit = m_testFile.Visit(0);
        ASSERT_TRUE(m_reference.Initialize(&visit.GetGXTest().GetRawData(),
                                           &visit.GetGXTest().GetManuallyEnteredData(),
                                           &m_testFile.file.GetPatient(), &visit));
        m_reference.Compute(synthetic::Average(0), false);
    }

    QVXExCalcTestFile m_testFile{2, rampBreaths};
    // Was given pointers into m_testFile. Members are destroyed in reverse order, so it has to
    // stay declared after the file to be gone before the data it points to.
    QVXGXDerivedData m_reference;
};

// Slots 0 and 1 are added and 0 is removed, and the next one is 2, not the free 0. A client that
// still holds the old index thus cannot end up reading someone else's slot.
TEST_F(CQVXExCalcGXSlotsTest, SlotIndexesAreNeverGivenOutTwice)
{
    int32_t first = -1, second = -1, third = -1;
    EXPECT_EQ(calc->AddGXCalc(&first), S_OK);
    EXPECT_EQ(calc->AddGXCalc(&second), S_OK);
    EXPECT_EQ(calc->RemoveGXCalc(0), S_OK);
    EXPECT_EQ(calc->AddGXCalc(&third), S_OK);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(third, 2);
    // The indexes just outside the range handed out so far, which is 0 to 2.
    for (int32_t index : {-1, 3})
    {
        EXPECT_EQ(calc->RemoveGXCalc(index), DISP_E_EXCEPTION);
        EXPECT_EQ(LastCode(), 1010);
    }
}

TEST_F(CQVXExCalcGXSlotsTest, ReadersDemandAComputedSlot)
{
    // Takes one slot through its states: added and initialized both still refuse the reader, and
    // only the computation opens it.
    int32_t slot = -1;
    calc->AddGXCalc(&slot);
    int32_t count = -5;
    EXPECT_EQ(calc->GetGXBreathCount(slot, &count), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), 1013);
    EXPECT_EQ(calc->GetLastException().description, "QVXExCalc - Aucun calcul n'a été fait.");
    ASSERT_EQ(calc->InitializeGXCalc(slot), S_OK);
    EXPECT_EQ(calc->GetGXBreathCount(slot, &count), DISP_E_EXCEPTION);
    ASSERT_EQ(calc->ComputeGXCalc(slot, 0, 0, 0, 0), S_OK);
    EXPECT_EQ(calc->GetGXBreathCount(slot, &count), S_OK);
    EXPECT_EQ(count, m_reference.GetBreathCount());
    // Two empty calculations would also agree with each other; this makes sure that the 850
    // breaths of the ramp really went in.
    EXPECT_GT(count, 800);
    // An index that was never handed out gives 1010, not the 1013 of a slot that exists but is not
    // computed.
    EXPECT_EQ(calc->GetGXBreathCount(slot + 1, &count), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), 1010);
}

TEST_F(CQVXExCalcGXSlotsTest, MarkersAreThoseOfTheDerivedData)
{
    const int32_t slot = ComputedSlot();
    // The readers share one signature, so a table of member pointers pairs each with the
    // reference's own marker. The -7 below is not the -1 that means no breath, so an output left
    // unwritten cannot pass for an answer.
    const struct
    {
        HRESULT (IQVXExCalc::*reader)(int32_t, int32_t*);
        int expected;
    } markers[] = {
        {&IQVXExCalc::GetGXWorkStartBreath, m_reference.GetWorkStartBreath()},
        {&IQVXExCalc::GetGXMaxWorkBreath, m_reference.GetMaxWorkBreath()},
        {&IQVXExCalc::GetGXMaxVO2Breath, m_reference.GetMaxVO2Breath()},
        {&IQVXExCalc::GetGXATBreath, m_reference.GetATBreath()},
        {&IQVXExCalc::GetGXRCBreath, m_reference.GetRCBreath()},
        {&IQVXExCalc::GetGXRER1Breath, m_reference.GetRER1Breath()},
        {&IQVXExCalc::GetGXExerciseStartBreath, m_reference.GetExerciseStartBreath()},
        {&IQVXExCalc::GetGXRecoveryStartBreath, m_reference.GetRecoveryStartBreath()},
    };
    for (const auto& marker : markers)
    {
        int32_t breath = -7;
        EXPECT_EQ(((*calc).*marker.reader)(slot, &breath), S_OK);
        EXPECT_EQ(breath, marker.expected);
    }
    // Guards against a reference whose markers all fell on the same breath, which would make the
    // comparison above worth little.
    EXPECT_GT(m_reference.GetMaxVO2Breath(), m_reference.GetExerciseStartBreath());
    int32_t index = -1;
    EXPECT_EQ(calc->GetGXBreathIndexFromTime(slot, 600, &index), S_OK);
    EXPECT_EQ(index, m_reference.GetBreathIndexFromTime(600));
}

// A stored threshold is a breath: a slot on "last 5 of 180" reads the
// window that holds it, or none, never the first window past its time; the
// summary at it is that window's or empty.
TEST_F(CQVXExCalcGXSlotsTest, AStoredThresholdReadsTheWindowThatHoldsItsBreathOrNone)
{
    constexpr int32_t VO2 = 3058;
    constexpr int32_t thresholdType = 10203;
    QVXGXTest& test = m_testFile.Test(0);
    struct Case
    {
        int32_t x;
        int32_t y;
    };
    // Two averagings with opposite results: 15 of 15 seconds leaves no gaps between windows, while
    // 5 of 180 leaves 175 seconds of each bin in none.
    for (const Case averaging : {Case{15, 15}, Case{5, 180}})
    {
        int32_t slot = -1;
        ASSERT_EQ(calc->AddGXCalc(&slot), S_OK);
        ASSERT_EQ(calc->InitializeGXCalc(slot), S_OK);
        ASSERT_EQ(calc->ComputeGXCalc(slot, 4, averaging.x, averaging.y, 0), S_OK);
        // m_reference works with averaging 0, so the values of the averaged windows need a
        // reference of their own, computed with the same settings as the slot.
        QVXGXDerivedData windows;
        ASSERT_TRUE(windows.Initialize(&test.GetRawData(), &test.GetManuallyEnteredData(),
                                       &m_testFile.file.GetPatient(), &m_testFile.Visit(0)));
        windows.Compute(synthetic::Average(4, averaging.x, averaging.y), false);
        int held = 0;
        int none = 0;
        // Steps through 86 breaths, 100 to 695, so that thresholds fall inside as well as outside
        // the short windows.
        for (int breath = 100; breath < 700; breath += 7)
        {
            const double time = m_reference.GetCellValue(breath + 1, 22, false);
            // Neither the slot nor m_reference is computed again inside this loop. Both must look
            // up the stored threshold time at each call, which the next check confirms for the
            // reference.
            test.SetATElapsedTime(m_reference.GetBreathTime(breath));
            ASSERT_EQ(m_reference.GetATBreath(), m_reference.GetBreathIndexFromTime(test.GetATElapsedTime()));
            int32_t row = -7;
            ASSERT_EQ(calc->GetGXATBreath(slot, &row), S_OK);
            // The bin of the breath, and whether its window reaches back to it.
            const int bin = static_cast<int>(std::ceil(time / averaging.y)) - 1;
            // A bin ends at (bin + 1) * y and its window covers the last x seconds before that.
            // With 5 of 180, a breath at 400 s gives ceil(2.22) - 1 = bin 2, whose window starts
            // at 540 - 5 = 535, so no row holds it; one at 537 s is in the same bin and held. A
            // breath at exactly 360 s counts to bin 1, the one that ends there.
            const bool holds = time >= (bin + 1) * averaging.y - std::min(averaging.x, averaging.y);
            EXPECT_EQ(row, holds ? bin : -1) << averaging.y << ": breath at " << time << " s";
            int32_t empty = -1;
            float value = 0.0F;
            EXPECT_EQ(calc->GetGXSummaryData(slot, VO2, thresholdType, &empty, &value), S_OK);
            EXPECT_EQ(empty, holds ? 0 : 1) << time;
            if (holds)
            {
                EXPECT_FLOAT_EQ(value, static_cast<float>(windows.GetBreathValue(bin, VO2, true)));
            }
            ++(holds ? held : none);
        }
        EXPECT_GT(held, 0);
        // With x equal to y, each window starts where the one before ends, so no breath may be
        // missed; with x smaller, some must be.
        EXPECT_EQ(none > 0, averaging.x < averaging.y);
    }
}

TEST_F(CQVXExCalcGXSlotsTest, ComputeRunsOnlyWhenTheAveragingChanges)
{
    // The slot already stands on averaging 0, so the first ComputeGXCalc below asks for nothing
    // new and must leave the count as it is.
    const int32_t slot = ComputedSlot();
    int32_t before = 0;
    calc->GetGXBreathCount(slot, &before);
    // A breath added to the test shows only once the slot is computed anew.
    synthetic::Breath breath;
    breath.time = 5000.0;
    synthetic::AddBreath(m_testFile.Test(0).GetRawData(), breath);
    int32_t count = 0;
    ASSERT_EQ(calc->ComputeGXCalc(slot, 0, 0, 0, 0), S_OK);
    calc->GetGXBreathCount(slot, &count);
    EXPECT_EQ(count, before);
    // One changed averaging argument is enough to compute again, and the breath added above now
    // appears.
    ASSERT_EQ(calc->ComputeGXCalc(slot, 0, 1, 0, 0), S_OK);
    calc->GetGXBreathCount(slot, &count);
    EXPECT_EQ(count, before + 1);
    // Initializing again forces the next computation.
    synthetic::AddBreath(m_testFile.Test(0).GetRawData(), breath);
    // Here -1 takes the place of a slot index, and this slot is reached by it. The averaging below
    // is the same as last time, so without this call the second added breath would stay hidden.
    ASSERT_EQ(calc->InitializeGXCalc(-1), S_OK);
    ASSERT_EQ(calc->ComputeGXCalc(slot, 0, 1, 0, 0), S_OK);
    calc->GetGXBreathCount(slot, &count);
    EXPECT_EQ(count, before + 2);
}

TEST_F(CQVXExCalcGXSlotsTest, SummaryAndBreathValuesComeInDisplayUnits)
{
    const int32_t slot = ComputedSlot();
    constexpr int32_t VO2 = 3058;
    constexpr int32_t maxVO2Type = 10205;
    int32_t empty = -1;
    float value = 0.0F;
    EXPECT_EQ(calc->GetGXSummaryData(slot, VO2, maxVO2Type, &empty, &value), S_OK);
    EXPECT_EQ(empty, 0);
    EXPECT_FLOAT_EQ(value, static_cast<float>(m_reference.GetSummaryValue(VO2, maxVO2Type)));

    // No threshold was marked, so there is no value at it; variable 195 has
    // none in the first breaths of this test.
    constexpr int32_t thresholdType = 10203;
    constexpr int32_t systolicPressure = 1037;
    // The empty result below depends on there being no threshold, so this is checked first.
    ASSERT_EQ(m_reference.GetATBreath(), -1);
    EXPECT_EQ(calc->GetGXSummaryData(slot, VO2, thresholdType, &empty, &value), S_OK);
    EXPECT_EQ(empty, 1);
    EXPECT_EQ(value, emptyValue);
    EXPECT_EQ(calc->GetTimeData(slot, 195, 0, &empty, &value), S_OK);
    EXPECT_EQ(empty, 1);
    EXPECT_EQ(value, emptyValue);

    // An end-tidal pressure is kept in kPa and shown in mmHg.
    ASSERT_EQ(calc->SetUnits(0, 1, 1, 1, 4, 2, 0), S_OK);
    constexpr int32_t endTidalPressure = 3047;
    constexpr double kPaPerMmHg = 0.1333;
    const double storedKPa = m_reference.GetBreathValue(400, endTidalPressure, true);
    ASSERT_GT(storedKPa, 1.0);
    EXPECT_EQ(calc->GetTimeData(slot, endTidalPressure, 400, &empty, &value), S_OK);
    EXPECT_EQ(empty, 0);
    EXPECT_FLOAT_EQ(value, static_cast<float>(storedKPa / kPaPerMmHg));
    double breathValue = -1.0;
    EXPECT_EQ(calc->GetGXBxBData(slot, endTidalPressure, 400, &breathValue), S_OK);
    EXPECT_NEAR(breathValue, storedKPa / kPaPerMmHg, 1e-3);
    const double maxKPa = m_reference.GetSummaryValue(endTidalPressure, maxVO2Type);
    EXPECT_EQ(calc->GetGXSummaryData(slot, endTidalPressure, maxVO2Type, &empty, &value), S_OK);
    EXPECT_FLOAT_EQ(value, static_cast<float>(maxKPa / kPaPerMmHg));
    // GetGXBxBData has no empty flag. An index past the 850 breaths is not an error but reads as
    // 0.0, so a caller cannot tell it from a real zero.
    EXPECT_EQ(calc->GetGXBxBData(slot, VO2, rampBreaths + 10, &breathValue), S_OK);
    EXPECT_EQ(breathValue, 0.0);
    EXPECT_EQ(calc->GetGXBxBData(slot, systolicPressure, 400, &breathValue), S_OK);
    EXPECT_EQ(breathValue, 0.0);
}

TEST_F(CQVXExCalcGXSlotsTest, ConstantTextNamesTheConstant)
{
    const int32_t slot = ComputedSlot();
    std::string text;
    EXPECT_EQ(calc->GetGXConstantValue(slot, 504, &text), S_OK);
    std::string expected;
    m_reference.GetConstantValue(504, expected);
    EXPECT_EQ(text, expected);
    // rfind with position 0 asks whether the text starts with this. The constant's name comes
    // first, then a tab.
    EXPECT_EQ(text.rfind("AgeCalc\t", 0), 0U);
    // An unknown id is still answered with S_OK, and the text itself says that it is unknown.
    EXPECT_EQ(calc->GetGXConstantValue(slot, 1, &text), S_OK);
    EXPECT_EQ(text.rfind("Unknown Const Calc", 0), 0U);
}

TEST_F(CQVXExCalcGXSlotsTest, RemovedSlotKeepsItsPlaceButReadsNothing)
{
    const int32_t slot = ComputedSlot();
    // Unlike an index that was never given out, a removed one is still accepted: the readers
    // return S_OK and report that the object is missing. The summary leaves the empty flag alone
    // but sets the value to the empty one, and the constant's text is not touched.
    ASSERT_EQ(calc->RemoveGXCalc(slot), S_OK);
    QVXCapturedReports reports;
    int32_t empty = -1;
    float value = 0.0F;
    EXPECT_EQ(calc->GetGXSummaryData(slot, 3058, 10205, &empty, &value), S_OK);
    EXPECT_EQ(empty, -1);
    EXPECT_EQ(value, emptyValue);
    std::string text = "kept";
    EXPECT_EQ(calc->GetGXConstantValue(slot, 504, &text), S_OK);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(calc->InitializeGXCalc(-1), S_OK);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>(2, "GXDerivedData object does not exist."));
}

TEST_F(CQVXExCalcGXSlotsTest, InitializeChoosesTheFirstVisitWhenNoneIsCurrent)
{
    QVXExCalcTestFile other(3);
    // Attached directly and without choosing a visit, so that InitializeGXCalc has to choose one
    // itself.
    ASSERT_EQ(calc->AttachExistingPatientFile(&other.file), S_OK);
    EXPECT_EQ(other.file.GetVisits().GetCurrentIndex(), -1);
    EXPECT_EQ(calc->InitializeGXCalc(-1), S_OK);
    EXPECT_EQ(other.file.GetVisits().GetCurrentIndex(), 0);

    QVXPatientFile empty;
    // With no visits there is nothing to choose, which gives 1005, as distinct from the 1004 below
    // for no file at all.
    ASSERT_EQ(calc->AttachExistingPatientFile(&empty), S_OK);
    EXPECT_EQ(calc->InitializeGXCalc(-1), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), 1005);
    // Attached files are stacked. Three were attached, one by SetUp and two here, so it takes
    // three detaches until none is left.
    calc->DetachExistingPatientFile();
    calc->DetachExistingPatientFile();
    calc->DetachExistingPatientFile();
    EXPECT_EQ(calc->InitializeGXCalc(-1), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), 1004);
}

// Run under the address sanitizer: a slot must not read the freed file.
TEST_F(CQVXExCalcGXSlotsTest, SlotsLetGoOfAFileThatIsDetachedOrReplaced)
{
    // Held by pointer so that the test can free the file halfway through. The detach must come
    // before the reset, because that is when the slots let go of the file's data.
    auto client = std::make_unique<QVXExCalcTestFile>(1, 60);
    AttachWithVisit(*client);
    const int32_t slot = ComputedSlot();
    ASSERT_EQ(calc->DetachExistingPatientFile(), S_OK);
    client.reset();

    // Runs readers of each sort, for markers, summary, time data and breath values, because each
    // must check for itself that the slot is computed before it touches the data.
    auto expectNotComputed = [&](const char* when)
    {
        int32_t breath = -7;
        for (auto reader : {&IQVXExCalc::GetGXBreathCount, &IQVXExCalc::GetGXMaxVO2Breath,
                            &IQVXExCalc::GetGXATBreath, &IQVXExCalc::GetGXExerciseStartBreath})
        {
            EXPECT_EQ(((*calc).*reader)(slot, &breath), DISP_E_EXCEPTION) << when;
            EXPECT_EQ(LastCode(), 1013) << when;
        }
        int32_t empty = -1;
        float value = 0.0F;
        EXPECT_EQ(calc->GetGXSummaryData(slot, 3058, 10205, &empty, &value), DISP_E_EXCEPTION) << when;
        EXPECT_EQ(calc->GetTimeData(slot, 3058, 10, &empty, &value), DISP_E_EXCEPTION) << when;
        double breathValue = 0.0;
        EXPECT_EQ(calc->GetGXBxBData(slot, 3058, 10, &breathValue), DISP_E_EXCEPTION) << when;
        EXPECT_EQ(LastCode(), 1013) << when;
    };
    expectNotComputed("after the detach");

    // Set up again on the file that is current now.
    ASSERT_EQ(calc->InitializeGXCalc(slot), S_OK);
    ASSERT_EQ(calc->ComputeGXCalc(slot, 0, 0, 0, 0), S_OK);
    int32_t count = 0;
    EXPECT_EQ(calc->GetGXBreathCount(slot, &count), S_OK);
    EXPECT_EQ(count, m_reference.GetBreathCount());

    // Detached with no file behind it: nothing to set up on, nothing read.
    client = std::make_unique<QVXExCalcTestFile>(1, 60);
    // Detaches the fixture's file as well, so that this time nothing lies beneath the client when
    // it is detached.
    calc->DetachExistingPatientFile();
    AttachWithVisit(*client);
    ASSERT_EQ(calc->InitializeGXCalc(slot), S_OK);
    ASSERT_EQ(calc->ComputeGXCalc(slot, 0, 0, 0, 0), S_OK);
    calc->DetachExistingPatientFile();
    client.reset();
    EXPECT_EQ(calc->InitializeGXCalc(slot), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), 1004);
    expectNotComputed("with no file");
}

TEST_F(CQVXExCalcGXSlotsTest, ZoneRowsStayEmpty)
{
    const int32_t slot = ComputedSlot();
    // Odd starting numbers that no reader would return by chance: the call succeeds but must leave
    // both as they are.
    int32_t rows = 17, columns = 19;
    EXPECT_EQ(calc->GetZoneData(slot, &rows, &columns), S_OK);
    EXPECT_EQ(rows, 17);
    EXPECT_EQ(columns, 19);
    int32_t type = 0;
    std::string text;
    // No row exists, so even index 0 is out of range and fails just like -1.
    for (int32_t row : {0, -1})
    {
        EXPECT_EQ(calc->GetZoneRow(slot, row, &type, &text), DISP_E_EXCEPTION);
        EXPECT_EQ(LastCode(), 1019);
    }
}

TEST_F(CQVXExCalcGXSlotsTest, NewBreathExtendsEverySlot)
{
    const int32_t first = ComputedSlot();
    int32_t second = -1;
    // The second slot gets a different averaging, to show that the new breath reaches slots
    // whatever they were computed with.
    calc->AddGXCalc(&second);
    calc->InitializeGXCalc(second);
    calc->ComputeGXCalc(second, 1, 0, 0, 0);
    int32_t before = 0;
    calc->GetGXBreathCount(first, &before);
    synthetic::Breath breath;
    breath.time = 5000.0;
    synthetic::AddBreath(m_testFile.Test(0).GetRawData(), breath);
    // The breath has to be in the raw data before this call. No ComputeGXCalc follows: the call
    // alone brings the slots up to date, by exactly one breath.
    ASSERT_EQ(calc->NewGXBreathAdded(), S_OK);
    for (int32_t slot : {first, second})
    {
        int32_t count = 0;
        EXPECT_EQ(calc->GetGXBreathCount(slot, &count), S_OK);
        EXPECT_EQ(count, before + 1);
    }
}
} // namespace
