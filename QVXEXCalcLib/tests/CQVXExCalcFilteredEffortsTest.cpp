/*
 * Checks how the calculator object serves a visit's effort lists through a filter kept per test
 * type. SetUp fills one visit with seven FVC efforts, one default effort each for MVV, pleth and
 * blood, and one lung volume record, then attaches the file to calc. A test sets a filter first
 * and then reads by position in the filtered list, not in the visit's own list. The last test goes
 * the other way: it writes phase marks through calc and compares the effort in the visit with one
 * calculated separately.
 */
#include "QVXExCalcTestFile.h"

#include "QVXBloodEffort.h"
#include "QVXCapturedReports.h"
#include "QVXDeltaCO2Effort.h"
#include "QVXFVCEffort.h"
#include "QVXMVVEffort.h"
#include "QVXPFTestType.h"
#include "QVXPlethEffort.h"
#include "QVXSyntheticDeltaCO2.h"

#include <array>

namespace
{
constexpr int32_t FVC = QVXFVCEffort::FVC;

QVXPFProtocolStage Stage(int32_t index, double dosage)
{
    QVXPFProtocolStage stage;
    stage.SetIndex(index);
    stage.SetDosage(dosage);
    return stage;
}

// FVC efforts in this order: predicted (selected), measured at stage 1
// (selected), pre at stage 1 (not selected), measured at stage 1 (not
// selected), post at stage 2 (selected), stage best-of at stage 2
// (selected), measured at stage 2 (selected).
class CQVXExCalcFilteredEffortsTest : public QVXExCalcTest
{
protected:
    // Every FVC effort gets its own litres value, from 3.1 to 4.0, so a list of litres is enough
    // to tell which efforts passed a filter and in which order.
    void SetUp() override
    {
        QVXExCalcTest::SetUp();
        const struct
        {
            uint8_t kind;
            int stage;
            bool selected;
            double litres;
        } efforts[] = {{1, 0, true, 4.0}, {0, 1, true, 3.1}, {2, 1, false, 3.2}, {0, 1, false, 3.3},
                       {3, 2, true, 3.4}, {8, 2, true, 3.5}, {0, 2, true, 3.6}};
        int minute = 0;
        for (const auto& entry : efforts)
        {
            QVXFVCEffort effort;
            effort.SetEffortTypeID(entry.kind);
            // Dosage and CDUs both grow with the stage but by different factors, so outputs handed
            // back in the wrong order would show: stage 1 has dosage 0.5 and 1.5 CDUs, stage 2 has
            // 1.0 and 3.0.
            effort.SetProtocolStage(Stage(entry.stage, entry.stage * 0.5));
            effort.SetSelected(entry.selected, 0);
            effort.SetVariable(FVC, entry.litres);
            effort.SetEffortCDUs(entry.stage * 1.5);
            // The minute counts up from 0 in the order of the table, so an effort can be
            // recognised by its time: the post effort, fifth in the table, is at 10:04.
            effort.SetEffortTime(QVXOleDateTime(2024, 3, 1, 10, minute++, 0));
            m_testFile.Visit(0).GetFVCEfforts().Append(effort);
        }
        // The blob test reads index 0 of test types other than FVC, so these lists need one effort
        // each, even if it holds nothing but defaults.
        m_testFile.Visit(0).GetMVVEfforts().Append(QVXMVVEffort());
        m_testFile.Visit(0).GetPlethEfforts().Append(QVXPlethEffort());
        m_testFile.Visit(0).GetBloodEfforts().Append(QVXBloodEffort());
        // The values fit together (RV 1.5 + ERV 1.25 = FRC 2.75) and all differ, so a reader that
        // picks the wrong field cannot return the expected number by chance.
        QVXPFEffort::LUNG_VOLUME_EFFORT record;
        record.kind = 3;
        record.RV = 1.5;
        record.ERV = 1.25;
        record.FRC = 2.75;
        record.IC = 3.0;
        m_testFile.Visit(0).GetLungVolumeEfforts().push_back(record);
        AttachWithVisit(m_testFile);
    }

    // The FVC litres of the efforts that pass a filter, in order.
    std::vector<double> Passing(std::array<int32_t, 9> flags)
    {
        EXPECT_EQ(calc->SetEffortFilter(1, flags[0], flags[1], flags[2], flags[3], flags[4], flags[5],
                                        flags[6], flags[7], flags[8]),
                  S_OK);
        int32_t count = -1;
        EXPECT_EQ(calc->GetFilteredEffortCount(1, &count), S_OK);
        std::vector<double> litres;
        for (int32_t index = 0; index < count; ++index)
        {
            double value = 0.0;
            EXPECT_EQ(calc->GetFilteredEffortPFParam(1, FVC, index, &value), S_OK);
            litres.push_back(value);
        }
        return litres;
    }

    QVXExCalcTestFile m_testFile{1};
};

TEST_F(CQVXExCalcFilteredEffortsTest, TheFilterPassesTheKindsAndSelectionsAsked)
{
    // Read before any SetEffortFilter call. Starting from -1 shows that the 0 was really written.
    int32_t count = -1;
    ASSERT_EQ(calc->GetFilteredEffortCount(1, &count), S_OK);
    EXPECT_EQ(count, 0) << "a new collection passes nothing";

    // The expected litres follow from the table in SetUp. Flag 5 takes the selected efforts but
    // leaves out 4.0, which is selected too but predicted. Flag 7 takes the selected effort of
    // stage 1 (3.1, not the unselected 3.2 and 3.3), and flag 8 the three selected ones of stage
    // 2. Flag 6 takes all seven, whatever their kind or selection.
    const struct
    {
        const char* name;
        std::array<int32_t, 9> flags;
        std::vector<double> litres;
    } cases[] = {
        {"pre and post, selected or not", {0, 1, 0, 1, 0, 0, 0, 0, 0}, {3.2, 3.4}},
        {"all selected, no predicted row", {0, 0, 0, 0, 0, 1, 0, 0, 0}, {3.1, 3.4, 3.5, 3.6}},
        {"selected of the pre stage", {0, 0, 0, 0, 0, 0, 0, 1, 0}, {3.1}},
        {"selected of the post stage", {0, 0, 0, 0, 0, 0, 0, 0, 1}, {3.4, 3.5, 3.6}},
        {"predicted and stage", {1, 0, 0, 0, 1, 0, 0, 0, 0}, {4.0, 3.5}},
        {"all efforts", {0, 0, 0, 0, 0, 0, 1, 0, 0}, {4.0, 3.1, 3.2, 3.3, 3.4, 3.5, 3.6}},
    };
    for (const auto& test : cases)
    {
        const std::vector<double> litres = Passing(test.flags);
        // The sizes must agree before the loop, since it indexes the expected list with positions
        // of the list that was read.
        ASSERT_EQ(litres.size(), test.litres.size()) << test.name;
        for (size_t i = 0; i < litres.size(); ++i)
            EXPECT_NEAR(litres[i], test.litres[i], 1e-9) << test.name;
    }
}

TEST_F(CQVXExCalcFilteredEffortsTest, AnEffortsModeTimeAndStageReadBack)
{
    // Leaves two efforts in the filtered list: index 0 is the pre effort of 3.2 litres, index 1
    // the post effort of 3.4 litres. All reads below rely on this filter.
    Passing({0, 1, 0, 1, 0, 0, 0, 0, 0});
    int32_t mode = -1;
    ASSERT_EQ(calc->GetFilteredEffortTestMode(1, 1, &mode), S_OK);
    EXPECT_EQ(mode, 3);
    QVXOleDateTime time;
    ASSERT_EQ(calc->GetFilteredEffortTime(1, 1, &time), S_OK);
    EXPECT_EQ(time, QVXOleDateTime(2024, 3, 1, 10, 4, 0));
    double CDUs = 0.0;
    double dosage = 0.0;
    // Index 0 is the pre effort at stage 1, hence 1 * 1.5 CDUs and a dosage of 1 * 0.5.
    ASSERT_EQ(calc->GetFilteredEffortProtocolStageData(1, 0, &CDUs, &dosage), S_OK);
    EXPECT_DOUBLE_EQ(CDUs, 1.5);
    EXPECT_DOUBLE_EQ(dosage, 0.5);

    // Past the list: reported with the index, the date as the caller set it.
    QVXCapturedReports reports;
    // With two efforts in the list, index 2 is the first one past the end. Both bad reads still
    // return S_OK, but they treat the output differently: the time keeps the caller's value, while
    // the parameter is overwritten, here from 9.0 to 0.0.
    const QVXOleDateTime mark(2000, 1, 1, 0, 0, 0);
    time = mark;
    ASSERT_EQ(calc->GetFilteredEffortTime(1, 2, &time), S_OK);
    EXPECT_EQ(time, mark);
    double value = 9.0;
    ASSERT_EQ(calc->GetFilteredEffortPFParam(1, FVC, -1, &value), S_OK);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid effort index: 2.", "Invalid effort index: -1."}));
}

TEST_F(CQVXExCalcFilteredEffortsTest, LungVolumeRecordsAreReadUnfilteredAndUnconverted)
{
    // No filter is set for type 244 in this test, yet its record is counted. FVC efforts in the
    // same state count as 0.
    int32_t count = 0;
    ASSERT_EQ(calc->GetFilteredEffortCount(244, &count), S_OK);
    EXPECT_EQ(count, 1);
    // Ids 308, 309 and 310 give the record's RV, ERV and IC. Id 311 reads as 0.0 with S_OK, not as
    // an error. The comparison is exact because the values must come back as they were stored.
    const std::pair<int32_t, double> values[] = {{308, 1.5}, {309, 1.25}, {310, 3.0}, {311, 0.0}};
    for (const auto& [id, expected] : values)
    {
        double value = -1.0;
        ASSERT_EQ(calc->GetFilteredEffortPFParam(244, id, 0, &value), S_OK);
        EXPECT_EQ(value, expected) << id;
    }
    int32_t mode = 0;
    ASSERT_EQ(calc->GetFilteredEffortTestMode(244, 0, &mode), S_OK);
    EXPECT_EQ(mode, 3);
}

TEST_F(CQVXExCalcFilteredEffortsTest, BlobsFollowTheTestsSourceData)
{
    // The second number says how many of the three blobs, counted from the first, have a size
    // above 0. For type 2 with 1, blob 1 must have data and blobs 2 and 3 must not.
    const struct
    {
        int32_t testType;
        int sizes;
    } cases[] = {{16, 3}, {2, 1}, {8, 0}};
    for (const auto& test : cases)
    {
        ASSERT_EQ(calc->SetEffortFilter(test.testType, 0, 0, 0, 0, 0, 0, 1, 0, 0), S_OK);
        int32_t sizes[3] = {-1, -1, -1};
        ASSERT_EQ(calc->GetFilteredEffortBlobSizes(test.testType, 0, &sizes[0], &sizes[1], &sizes[2]), S_OK);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(sizes[i] > 0, i < test.sizes) << test.testType << " blob " << i + 1;
    }

    // The pleth blobs byte for byte; an array that is too short is filled
    // as far as it reaches.
    QVXPlethEffort& pleth = *m_testFile.Visit(0).GetPlethEfforts().GetItemAs(0);
    QVXBlobData open;
    ASSERT_TRUE(pleth.GetPlethOpenSourceData().ToBlob(open));
    // The caller owns the buffers: it asks for the sizes first and allocates from them. The filter
    // for type 16 set in the loop above still applies here.
    int32_t sizes[3] = {};
    calc->GetFilteredEffortBlobSizes(16, 0, &sizes[0], &sizes[1], &sizes[2]);
    std::vector<uint8_t> first(static_cast<size_t>(sizes[0]));
    std::vector<uint8_t> second(static_cast<size_t>(sizes[1]));
    // Four bytes, much as a caller with too small an array would pass. The 0xAB filling makes a
    // byte that was not written stand out from the source data.
    std::vector<uint8_t> shortThird(4, 0xAB);
    ASSERT_EQ(calc->GetFilteredEffortBlobs(16, 0, &first, &second, &shortThird), S_OK);
    EXPECT_EQ(first, std::vector<uint8_t>(open.Lock(), open.Lock() + open.GetLength()));
    QVXBlobData svc;
    ASSERT_TRUE(pleth.GetPlethSVCSourceData().ToBlob(svc));
    EXPECT_EQ(shortThird, std::vector<uint8_t>(svc.Lock(), svc.Lock() + 4));
}

TEST_F(CQVXExCalcFilteredEffortsTest, EveryMethodNeedsACurrentVisit)
{
    // Takes away the file attached in SetUp and with it the current visit. Both the reader and the
    // filter setter must then fail with the same code, and the setter gets no chance to store a
    // filter for later.
    calc->DetachExistingPatientFile();
    int32_t count = 0;
    EXPECT_EQ(calc->GetFilteredEffortCount(1, &count), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), EXCALC_ERR_NO_VISIT);
    EXPECT_EQ(calc->SetEffortFilter(1, 1, 1, 1, 1, 1, 1, 1, 1, 1), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), EXCALC_ERR_NO_VISIT);
}
} // namespace

// The delta-CO2 graph's phase drag: marks moved by hand are taken by the
// effort, which is calculated again with them.
TEST_F(CQVXExCalcFilteredEffortsTest, MovedPhaseMarksRecalculateTheEffort)
{
    constexpr int32_t deltaCO2 = PF_TEST_TYPE_DeltaCO2;
    const QVXDeltaCO2Effort run = DeltaCO2Synthetic::MakeEffort(0, 10, 30);
    QVXVisit& visit = m_testFile.Visit(0);
    visit.GetDeltaCO2Efforts().Append(run);
    // Refers to the effort inside the visit, so the checks below see what calc did to it and not a
    // copy.
    const QVXDeltaCO2Effort& held = *visit.GetDeltaCO2Efforts().GetItemAs(0);
    ASSERT_EQ(calc->SetEffortFilter(deltaCO2, 0, 0, 0, 0, 0, 0, 1, 0, 0), S_OK);

    // Breath 1's phase 3 moved from valley + 8 back to valley + 2, into the
    // dead-space gas: its plateau line now starts at 0 % CO2.
    const QVXDeltaCO2SourceData& source = run.GetSourceData();
    const int valley = source.GetValleyIndex(source.GetFirstTidalIndex());
    // Marks are passed as one flat list, three for each breath: phase 2 start, phase 3 start,
    // phase 3 end. Index 1 is therefore the first breath's phase 3 start, and index 4 would be the
    // second breath's.
    std::vector<int16_t> marks;
    for (int breath = 0; breath < QVXDeltaCO2SourceData::ANALYSED_BREATHS; ++breath)
        for (const auto* phase :
             {&source.GetPhase2Starts(), &source.GetPhase3Starts(), &source.GetPhase3Ends()})
            marks.push_back((*phase)[size_t(breath)]);
    ASSERT_EQ(marks[1], valley + 8);
    marks[1] = int16_t(valley + 2);
    // The expected result is worked out without calc: the same marks are set on a copy of the run,
    // which is then calculated.
    QVXDeltaCO2Effort expected = run;
    std::array<int16_t, QVXDeltaCO2SourceData::PHASE_MARK_COUNT> expectedMarks{};
    std::copy(marks.begin(), marks.end(), expectedMarks.begin());
    ASSERT_TRUE(expected.GetSourceData().SetPhaseMarks(expectedMarks));
    expected.Calculate(nullptr);
    // The move must really change DPhase3. If it did not, the checks below could not tell an
    // effort that was recalculated from one left alone.
    ASSERT_NE(expected.GetVariable(QVXDeltaCO2Effort::DPhase3), run.GetVariable(QVXDeltaCO2Effort::DPhase3));

    // Without the right to edit, or for marks out of order, nothing changes.
    session.Role.SetRight(QVXRole::EditPatient, false);
    EXPECT_EQ(calc->SetFilteredEffortPhaseMarks(deltaCO2, 0, marks), E_ACCESSDENIED);
    session.Role.SetRight(QVXRole::EditPatient, true);
    std::vector<int16_t> crossed = marks;
    // Differs from the accepted marks in this one entry, so the refusal can only come from where
    // this mark lies.
    crossed[1] = int16_t(valley + 11);
    EXPECT_EQ(calc->SetFilteredEffortPhaseMarks(deltaCO2, 0, crossed), DISP_E_EXCEPTION);
    EXPECT_EQ(LastCode(), EXCALC_ERR_INDEX);
    EXPECT_EQ(calc->SetFilteredEffortPhaseMarks(deltaCO2, 0, {1, 2, 3}), DISP_E_EXCEPTION);
    EXPECT_EQ(calc->SetFilteredEffortPhaseMarks(1, 0, marks), E_NOTIMPL);
    // After four refused calls the effort still has its old mark and its old result; a refusal
    // must not leave new marks beside old values.
    EXPECT_EQ(held.GetSourceData().GetPhase3Starts()[0], valley + 8);
    EXPECT_EQ(held.GetVariable(QVXDeltaCO2Effort::DPhase3), run.GetVariable(QVXDeltaCO2Effort::DPhase3));

    // Cleared first, so that the flag checked after the call can only have been set by that call.
    visit.SetModified(false);
    ASSERT_EQ(calc->SetFilteredEffortPhaseMarks(deltaCO2, 0, marks), S_OK);
    EXPECT_TRUE(visit.IsModified());
    EXPECT_EQ(held.GetSourceData().GetPhase3Starts()[0], valley + 2);
    for (int32_t variable : {QVXDeltaCO2Effort::DPhase3, QVXDeltaCO2Effort::Vd, QVXDeltaCO2Effort::VdVt,
                             QVXDeltaCO2Effort::FRC, QVXDeltaCO2Effort::Vt})
        EXPECT_DOUBLE_EQ(held.GetVariable(variable), expected.GetVariable(variable)) << variable;
}
