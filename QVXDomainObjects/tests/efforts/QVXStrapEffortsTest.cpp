#include "QVXStrapRawEffort.h"
#include "QVXStrapTGVEffort.h"

#include "QVXBlobData.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Time, flow, volume, mouth pressure, abdomen, chest and vertical strap.
void AppendPoint(QVXStrapSourceData& data, double time, double volume)
{
    data.AddTracePoint({time, 0.0, volume, 0.0, 0.01, 0.02, 0.03});
}

template <class Effort> void ExpectSourceDataCopiedClearedAndStored()
{
    Effort effort;
    AppendPoint(effort.GetStrapSourceData(), 0.0, 0.25);
    AppendPoint(effort.GetStrapSourceData(), 0.01, 0.5);
    effort.GetStrapSourceData().SetClosedShutterStartIndex(1);
    effort.GetStrapSourceData().SetLowModelK(1.5);

    Effort copy;
    copy = effort;
    AppendPoint(effort.GetStrapSourceData(), 0.02, 0.75);
    EXPECT_EQ(copy.GetStrapSourceData().GetTracePointCount(), 2);
    EXPECT_EQ(Effort(copy).GetStrapSourceData().GetClosedShutterStartIndex(), 1);

    QVXBlobData blob;
    ASSERT_TRUE(copy.GetStrapSourceData().ToBlob(blob));
    Effort loaded;
    loaded.GetStrapSourceData().FromBlob(blob);
    EXPECT_EQ(loaded.GetStrapSourceData().GetTracePointCount(), 2);
    EXPECT_EQ(loaded.GetStrapSourceData().GetValue(CHAN_Volume, 1), 0.5);
    EXPECT_EQ(loaded.GetStrapSourceData().GetLowModelK(), 1.5);

    loaded.Clear();
    EXPECT_EQ(loaded.GetStrapSourceData().GetTracePointCount(), 0);
    EXPECT_EQ(loaded.GetStrapSourceData().GetClosedShutterStartIndex(), -1);
}
} // namespace

TEST(QVXStrapEfforts, SourceDataIsCopiedClearedAndStoredAsABlob)
{
    ExpectSourceDataCopiedClearedAndStored<QVXStrapRawEffort>();
    ExpectSourceDataCopiedClearedAndStored<QVXStrapTGVEffort>();
}
