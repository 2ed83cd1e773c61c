/*
 * Exercises how an FVC model takes in, orders and gives up efforts. One return value from adding
 * carries both outcomes: a graph colour index when the effort is held, or a refusal code. The
 * tests fill the model with synthetic efforts, then check that code together with the effort
 * count, the palette and the caller's own effort, since a refusal must leave all of these as they
 * were. Each test starts from a fresh model, so the expected colour indexes depend only on the
 * adds made within it.
 */
#include "QVXFVCModel.h"

#include "FVCSyntheticEfforts.h"
#include "QVXBlobData.h"
#include "QVXAssert.h"

#include <gtest/gtest.h>

namespace
{
class FVCModel : public ::testing::Test
{
protected:
    QVXFVCModel model;

    // Efforts made here differ in time only by their second (10:00:ss). Two calls with the same
    // second therefore clash as duplicates, whatever their kind.
    static QVXFVCEffort Measured(int second, uint8_t kind = QVXPFEffort::KindMeasured)
    {
        return FVCSynthetic::MakeEffort(kind, 10, 0, second);
    }
};

TEST_F(FVCModel, SeventeenthEffortIsRefusedAndChangesNothing)
{
    for (int second = 0; second < 16; ++second)
    {
        QVXFVCEffort effort =
            Measured(second, second == 0 ? QVXPFEffort::KindPre : QVXPFEffort::KindMeasured);
        ASSERT_GE(model.AddEffort2(&effort), 0);
    }
    // Second 30 lies outside the 0 to 15 used above, so only the full model can be the reason for
    // the refusal.
    QVXFVCEffort extra = Measured(30);
    EXPECT_EQ(model.AddEffort2(&extra), QVXFVCModel::AddFull);
    EXPECT_EQ(model.CountEfforts(), 16);
    EXPECT_EQ(extra.GetGraphColorIndex(), -1);
    // Predicted data counts against the same limit of 16.
    EXPECT_EQ(model.AddPredictedData(4.7, 9, 8, 5, 2, 5, 6, 5, 6.6, 1.8), QVXFVCModel::AddFull);
}

TEST_F(FVCModel, DuplicateTimeFreesTheColourItTook)
{
    QVXFVCEffort first = Measured(1);
    QVXFVCEffort second = Measured(1);
    EXPECT_EQ(model.AddEffort2(&first), 6);
    EXPECT_EQ(model.AddEffort2(&second), QVXFVCModel::AddDuplicateTime);
    // The first measured effort holds 6, so the refused one would have been given 7. If that index
    // leaked, the third effort below would get a later one.
    EXPECT_FALSE(model.palette.IsInUse(7));
    QVXFVCEffort third = Measured(2);
    EXPECT_EQ(model.AddEffort2(&third), 7);
}

TEST_F(FVCModel, PresetColourIndexesAreReservedExceptSharedGrey)
{
    for (int second = 0; second < 3; ++second)
    {
        QVXFVCEffort grey = Measured(second);
        grey.SetGraphColorIndex(QVXFVCModel::SharedGreyColorIndex);
        EXPECT_EQ(model.AddEffort2(&grey), QVXFVCModel::SharedGreyColorIndex);
    }
    QVXFVCEffort post = Measured(10, QVXPFEffort::KindPost);
    post.SetGraphColorIndex(3);
    EXPECT_EQ(model.AddEffort2(&post), 3);
    // A time of its own leaves the taken colour 3 as the only ground for refusal.
    QVXFVCEffort secondPost = Measured(11, QVXPFEffort::KindPost);
    secondPost.SetGraphColorIndex(3);
    EXPECT_EQ(model.AddEffort2(&secondPost), QVXFVCModel::AddColorTaken);
    EXPECT_EQ(model.CountEfforts(), 4);
}

TEST_F(FVCModel, EffortsAreKeptInTimeOrderAndTheCallerLearnsItsColour)
{
    // Out of order on purpose: 10 has to go in front of 30, 20 between the two, and 40 at the end.
    int seconds[] = {30, 10, 20, 40};
    for (int second : seconds)
    {
        QVXFVCEffort effort = Measured(second);
        int32_t index = model.AddEffort2(&effort);
        EXPECT_EQ(effort.GetGraphColorIndex(), index);
        EXPECT_EQ(effort.GetGraphColor(), QVXPalette::GetColor(index));
    }
    ASSERT_EQ(model.CountEfforts(), 4);
    for (int index = 0; index < 4; ++index)
        EXPECT_EQ(model.Efforts().GetItemAs(index)->GetEffortTime().GetSecond(), 10 * (index + 1));
}

TEST_F(FVCModel, PredictedDataGoesFirstOnce)
{
    QVXFVCEffort effort = Measured(5);
    model.AddEffort2(&effort);
    EXPECT_EQ(model.AddPredictedData(4.7, 9, 8, 5, 2, 5, 6, 5, 6.6, 1.8), 0);
    EXPECT_EQ(model.AddPredictedData(4.7, 9, 8, 5, 2, 5, 6, 5, 6.6, 1.8), QVXFVCModel::AddDuplicateTime);
    ASSERT_EQ(model.CountEfforts(), 2);
    // The predicted effort leads the list although the measured one was added before it.
    EXPECT_EQ(model.Efforts().GetItemAs(0)->GetEffortTypeID(), QVXPFEffort::KindPredicted);
    EXPECT_TRUE(model.RemovePredictedData());
    EXPECT_FALSE(model.RemovePredictedData());
}

TEST_F(FVCModel, PredictedEffortKeepsColourZeroUntilCleared)
{
    QVXFVCEffort predicted = FVCSynthetic::MakePredictedEffort();
    EXPECT_EQ(model.AddEffort2(&predicted), 0);
    EXPECT_TRUE(model.RemovePredictedData());
    QVXFVCEffort again = FVCSynthetic::MakePredictedEffort();
    // Removing predicted data takes the effort out but leaves colour 0 in use, unlike
    // RemoveEffort; ClearEfforts releases it.
    EXPECT_EQ(model.AddEffort2(&again), QVXFVCModel::AddColorTaken);
    model.ClearEfforts();
    // Back to -1, the unassigned value, so that the add picks the index itself instead of being
    // asked for a preset one.
    again.SetGraphColorIndex(-1);
    EXPECT_EQ(model.AddEffort2(&again), 0);
}

TEST_F(FVCModel, UnusableSourceDataIsRefused)
{
    QVXFVCEffort rejected = Measured(1);
    // One rejected source is enough to refuse the whole effort.
    rejected.GetFVLExpiratorySourceData().SetDataState(QVXSourceData::DATA_STATE_REJECTED);
    EXPECT_EQ(model.AddEffort2(&rejected), QVXFVCModel::AddUnusableData);
    QVXFVCEffort empty;
    empty.Clear();
    EXPECT_EQ(model.AddEffort2(&empty), QVXFVCModel::AddUnusableData);
    EXPECT_EQ(model.AddEffort2(nullptr), QVXFVCModel::AddUnusableData);
    EXPECT_EQ(model.CountEfforts(), 0);
}

TEST_F(FVCModel, RemoveEffortGivesItsColourBack)
{
    QVXFVCEffort effort = Measured(1);
    int32_t index = model.AddEffort2(&effort);
    // RemoveEffort takes the colour index returned by the add, not a list position: here that is
    // 6, while the effort sits at position 0.
    EXPECT_TRUE(model.RemoveEffort(index));
    EXPECT_FALSE(model.palette.IsInUse(index));
    EXPECT_FALSE(model.RemoveEffort(index));
}

TEST_F(FVCModel, EffortFromBlobsIsAddedLikeAPushedOne)
{
    QVXFVCEffort source = Measured(1);
    QVXBlobData inspiration, expiration, tidal;
    ASSERT_TRUE(source.GetFVLInspiratorySourceData().ToBlob(inspiration));
    ASSERT_TRUE(source.GetFVLExpiratorySourceData().ToBlob(expiration));
    ASSERT_TRUE(source.GetFVLTidalSourceData().ToBlob(tidal));
    auto bytes = [](const QVXBlobData& blob)
    { return std::vector<uint8_t>(blob.Lock(), blob.Lock() + blob.GetLength()); };
    EXPECT_EQ(model.AddEffort(source.GetEffortTime(), QVXPFEffort::KindPre, false, 3.7, 6.2, 1.6, 3.0, 4.5,
                              bytes(inspiration), bytes(expiration), bytes(tidal)),
              1);
    const QVXFVCEffort* held = model.Efforts().GetItemAs(0);
    EXPECT_EQ(held->GetFVLExpiratorySourceData().GetTracePointCount(),
              source.GetFVLExpiratorySourceData().GetTracePointCount());
    // 3.0 is the fourth of the five numbers passed to AddEffort, which shows that they reach the
    // right variables.
    EXPECT_DOUBLE_EQ(held->GetVariable(QVXFVCEffort::ICSVC), 3.0);

    // A damaged blob is refused, never drawn.
    std::vector<std::string> reports;
    // The handler captures the local reports by reference, so the previous one must be put back
    // before this test ends. The check in between is an EXPECT, which does not return early and
    // skip that step.
    QVXAssertHandler previous = QVXSetAssertHandler([&](const std::string&, int, const std::string& message)
                                                    { reports.push_back(message); });
    std::vector<uint8_t> damaged = bytes(expiration);
    damaged.resize(damaged.size() / 2);
    EXPECT_EQ(model.AddEffort(QVXOleDateTime(2026, 3, 12, 11, 0, 0), 0, false, 3.7, 6.2, 1.6, 3.0, 4.5,
                              bytes(inspiration), damaged, bytes(tidal)),
              QVXFVCModel::AddUnusableData);
    QVXSetAssertHandler(previous);
    EXPECT_FALSE(reports.empty());
}
} // namespace
