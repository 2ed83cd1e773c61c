#include "QVXDeltaCO2Effort.h"
#include "QVXDeltaCO2EffortsCollection.h"

#include "QVXBlobData.h"
#include "QVXCapturedReports.h"
#include "QVXSyntheticDeltaCO2.h"
#include "QVXTestVisits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using DeltaCO2Synthetic::RecordRun;
} // namespace

TEST(QVXDeltaCO2Effort, TheBreathAnalysisOfASyntheticRun)
{
    QVXDeltaCO2Effort effort;
    RecordRun(effort.GetSourceData());
    effort.SetExternalDeadSpace(50.0);
    effort.Calculate(nullptr);

    const QVXDeltaCO2SourceData& data = effort.GetSourceData();
    ASSERT_EQ(data.GetValleyCount(), 6);
    ASSERT_EQ(data.GetPeakCount(), 6);
    // The sixth breath is the sigh; the four before it are tidal.
    EXPECT_EQ(data.GetSighIndex(), 5);
    EXPECT_EQ(data.GetFirstTidalIndex(), 1);
    EXPECT_DOUBLE_EQ(effort.GetVariable(QVXDeltaCO2Effort::Vt), 0.5);
    // 22 points a breath; the pause at the top is no movement.
    EXPECT_NEAR(effort.GetVariable(QVXDeltaCO2Effort::Ttot), 2.2, 1e-9);
    EXPECT_NEAR(effort.GetVariable(QVXDeltaCO2Effort::RR), 60.0 / 2.2, 1e-9);
    EXPECT_NEAR(effort.GetVariable(QVXDeltaCO2Effort::Te), 1.0, 1e-9);
    EXPECT_NEAR(effort.GetVariable(QVXDeltaCO2Effort::Ti), 1.0, 1e-9);
    // Phases of a tidal breath from its valley a: CO2 rises from a + 1,
    // the smoothed plateau settles at a + 8, and the plateau runs to the
    // peak a + 10.
    const int valley = data.GetValleyIndex(1);
    EXPECT_EQ(data.GetPhase2Starts()[0], valley + 1);
    EXPECT_EQ(data.GetPhase3Starts()[0], valley + 8);
    EXPECT_EQ(data.GetPhase3Ends()[0], valley + 10);
    // Equal areas at a + 3: 0.15 L, less 50 mL; VD/VT 0.2.
    EXPECT_NEAR(effort.GetVariable(QVXDeltaCO2Effort::Vd), 0.1, 1e-9);
    EXPECT_NEAR(effort.GetVariable(QVXDeltaCO2Effort::VdVt), 0.2, 1e-9);
    EXPECT_NEAR(effort.GetVariable(QVXDeltaCO2Effort::DPhase3), 1.0, 1e-6);
    // Tidal plateau mean 5.30 %, sigh plateau mean 2.65 %, sigh 1.5 L
    // against 0.5 L: FRC = 1.0 x 0.0265 / (0.053 - 0.0265) = 1.0 L.
    EXPECT_NEAR(effort.GetVariable(QVXDeltaCO2Effort::FRC), 1.0, 1e-6);

    // The exhaled volume only grows.
    const std::vector<double>& total = *data.GetChannelData(CHAN_TotExpVolume);
    for (size_t i = 1; i < total.size(); ++i)
        EXPECT_GE(total[i], total[i - 1]);
    EXPECT_NEAR(total.back(), 5 * 0.5 + 1.5, 1e-9);
}

TEST(QVXDeltaCO2Effort, DeadSpaceCorrectionAndTooFewBreaths)
{
    // External dead space above the measured 0.15 L: none left.
    QVXDeltaCO2Effort effort;
    RecordRun(effort.GetSourceData());
    effort.SetExternalDeadSpace(190.0);
    effort.Calculate(nullptr);
    EXPECT_EQ(effort.GetVariable(QVXDeltaCO2Effort::Vd), 0.0);
    EXPECT_EQ(effort.GetVariable(QVXDeltaCO2Effort::VdVt), 0.0);

    // Two tidal breaths and the sigh: three peaks, nothing computed.
    QVXDeltaCO2Effort shortRun;
    RecordRun(shortRun.GetSourceData(), 2);
    ASSERT_EQ(shortRun.GetSourceData().GetPeakCount(), 3);
    for (int id : {58, 59, 199, 200, 201, 202, 203, 208, 238})
        shortRun.SetVariable(id, 1.0);
    shortRun.Calculate(nullptr);
    for (int id : {58, 59, 199, 200, 201, 202, 203, 208, 238})
        EXPECT_EQ(shortRun.GetVariable(id), 0.0) << id;

    // Vt 0 with a dead space: no ratio. A manual effort keeps its values.
    QVXCapturedReports reports;
    QVXDeltaCO2Effort manual;
    manual.SetEffortManual(true);
    manual.SetVariable(QVXDeltaCO2Effort::Vd, 0.2);
    manual.Calculate(nullptr);
    EXPECT_EQ(manual.GetVariable(QVXDeltaCO2Effort::Vd), 0.2);
    manual.GetVariable(1);
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Manually entered DeltaCO2 effort.",
                                                            "Invalid DeltaCO2 variable: 1."}));
}

TEST(QVXDeltaCO2SourceData, TheDetectorWaitsForAFallAndConfirmsAtTheHysteresis)
{
    QVXDeltaCO2SourceData data;
    // Rising from the start: nothing until 0.025 below the start (1.0).
    for (double v : {1.0, 1.1, 1.2, 1.1, 1.0})
        data.AddTracePoint({v, 0.0, 0.0, 0.0});
    EXPECT_EQ(data.GetBreathState(), QVXDeltaCO2SourceData::BREATH_UNDETERMINED);
    data.AddTracePoint({0.975, 0.0, 0.0, 0.0});
    EXPECT_EQ(data.GetBreathState(), QVXDeltaCO2SourceData::BREATH_FALLING);
    // A rise of exactly 0.025 (in stored millilitres) confirms the valley.
    data.AddTracePoint({0.9, 0.0, 0.0, 0.0});
    data.AddTracePoint({0.925, 0.0, 0.0, 0.0});
    EXPECT_EQ(data.GetValleyCount(), 1);
    EXPECT_EQ(data.GetValleyIndex(0), 6);
}

TEST(QVXDeltaCO2SourceData, ABlobKeepsThePhaseMarksWhichAreNotFoundAgain)
{
    QVXDeltaCO2Effort effort;
    RecordRun(effort.GetSourceData());
    effort.Calculate(nullptr);
    QVXBlobData blob;
    ASSERT_TRUE(effort.GetSourceData().ToBlob(blob));
    // Move the stored phase-3 end of row 0 one point back.
    std::vector<uint8_t> bytes(blob.Lock(), blob.Lock() + blob.GetLength());
    const size_t row0End = bytes.size() - 34 + 24;
    bytes[row0End] = static_cast<uint8_t>(bytes[row0End] - 1);
    QVXBlobData patched;
    patched.SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));

    QVXDeltaCO2Effort read;
    read.GetSourceData().FromBlob(patched);
    ASSERT_EQ(read.GetSourceData().GetDataState(), QVXSourceData::DATA_STATE_LOADED);
    EXPECT_EQ(read.GetSourceData().GetPeakCount(), 6);
    EXPECT_EQ(read.GetSourceData().GetSighIndex(), 5);
    read.Calculate(nullptr);
    EXPECT_EQ(read.GetSourceData().GetPhase3Ends()[0], effort.GetSourceData().GetPhase3Ends()[0] - 1);
    EXPECT_EQ(read.GetSourceData().GetPhase2Starts(), effort.GetSourceData().GetPhase2Starts());
    EXPECT_DOUBLE_EQ(read.GetVariable(QVXDeltaCO2Effort::Vt), 0.5);

    QVXCapturedReports reports;
    const uint8_t block[30] = {};
    EXPECT_FALSE(read.GetSourceData().ParseTestSpecificData(block, 30));
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{"Invalid DeltaCO2 source data size: 30."}));
}

TEST(QVXDeltaCO2SourceData, StoredMarksOutsideTheTraceOrOutOfOrderAreFoundAgain)
{
    QVXDeltaCO2Effort effort;
    RecordRun(effort.GetSourceData());
    effort.Calculate(nullptr);
    const QVXDeltaCO2SourceData& found = effort.GetSourceData();
    QVXBlobData blob;
    ASSERT_TRUE(found.ToBlob(blob));
    const std::vector<uint8_t> bytes(blob.Lock(), blob.Lock() + blob.GetLength());
    // Stored values are rounded to their channel's resolution: results are
    // compared with those of the record as stored.
    QVXDeltaCO2Effort stored;
    stored.GetSourceData().FromBlob(blob);
    stored.Calculate(nullptr);

    // Offsets in the block: phase-2 starts at 4, phase-3 starts at 14,
    // phase-3 ends at 24, one 16-bit word per breath.
    struct Case
    {
        const char* name;
        size_t offset;
        int16_t mark;
    };
    const Case cases[] = {
        {"phase-2 start before the trace", 4, INT16_MIN},
        {"phase-3 start before the trace", 14 + 2, INT16_MIN},
        {"sigh's phase-3 end beyond the trace", 24 + 8, 30000},
        {"phase-2 start after the phase-3 start", 4 + 4,
         static_cast<int16_t>(found.GetPhase3Starts()[2] + 1)},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        std::vector<uint8_t> patched = bytes;
        const size_t at = patched.size() - QVXDeltaCO2SourceData::TEST_SPECIFIC_DATA_SIZE + test.offset;
        patched[at] = static_cast<uint8_t>(static_cast<uint16_t>(test.mark) & 0xFF);
        patched[at + 1] = static_cast<uint8_t>(static_cast<uint16_t>(test.mark) >> 8);
        QVXBlobData patchedBlob;
        patchedBlob.SetData(patched.data(), static_cast<uint32_t>(patched.size()));

        QVXDeltaCO2Effort read;
        read.GetSourceData().FromBlob(patchedBlob);
        ASSERT_EQ(read.GetSourceData().GetDataState(), QVXSourceData::DATA_STATE_LOADED);
        QVXCapturedReports reports;
        read.Calculate(nullptr);
        EXPECT_TRUE(reports.Messages().empty());
        EXPECT_EQ(read.GetSourceData().GetPhase2Starts(), found.GetPhase2Starts());
        EXPECT_EQ(read.GetSourceData().GetPhase3Starts(), found.GetPhase3Starts());
        EXPECT_EQ(read.GetSourceData().GetPhase3Ends(), found.GetPhase3Ends());
        for (int id : {QVXDeltaCO2Effort::Vd, QVXDeltaCO2Effort::DPhase3, QVXDeltaCO2Effort::FRC})
            EXPECT_DOUBLE_EQ(read.GetVariable(id), stored.GetVariable(id)) << id;
    }
}

TEST(QVXDeltaCO2EffortsCollection, TheBestOfEffortAveragesAllButTheRatio)
{
    class Efforts : public QVXDeltaCO2EffortsCollection
    {
    public:
        using QVXDeltaCO2EffortsCollection::CalculateArtificialEffort;
    };
    const QVXPFProtocolStage stage = testvisits::ProtocolStage("Baseline", 1, 0, 0.0);
    auto effort = [&stage](bool selected, double vd)
    {
        QVXDeltaCO2Effort e;
        e.SetProtocolStage(stage);
        e.SetSelected(selected, 0);
        e.SetVariable(QVXDeltaCO2Effort::Vd, vd);
        e.SetVariable(QVXDeltaCO2Effort::VdVt, 0.3);
        return e;
    };
    Efforts efforts;
    efforts.Append(effort(true, 0.1));
    QVXDeltaCO2Effort rpLp = effort(true, 0.0);
    rpLp.SetEffortRpLp(1);
    RecordRun(rpLp.GetSourceData());
    efforts.Append(rpLp);
    efforts.Append(effort(true, 0.2));
    QVXDeltaCO2Effort bestOf = effort(false, 9.0);
    bestOf.SetEffortTypeID(QVXPFEffort::KindStage);
    bestOf.SetEffortArtificial(1);
    bestOf.SetVariable(QVXDeltaCO2Effort::VdVt, 0.7);
    efforts.Append(bestOf);
    int index = -2;
    efforts.CalculateArtificialEffort(&stage, index, nullptr);
    ASSERT_EQ(index, 3);
    const QVXDeltaCO2Effort& best = *efforts.GetItemAs(3);
    EXPECT_NEAR(best.GetVariable(QVXDeltaCO2Effort::Vd), 0.15, 1e-12);
    EXPECT_EQ(best.GetVariable(QVXDeltaCO2Effort::VdVt), 0.7);
    EXPECT_EQ(best.GetSourceData().GetPeakCount(), 6);
    EXPECT_TRUE(efforts.IsModified());
}
