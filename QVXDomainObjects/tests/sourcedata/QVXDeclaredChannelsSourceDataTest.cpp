/*
 * Checks which channels several source data classes declare, in which order, and how each channel
 * is described in a blob. One table drives all classes through the common base: each object is
 * used, cleared, asked for its channel ids and written out without points, which leaves the
 * channel records to compare. The MVV class gets a test of its own, since its total expired volume
 * is calculated while points are added and is rebuilt after reading.
 */
#include "QVXDLCOGasSourceData.h"
#include "QVXFVLExpiratorySourceData.h"
#include "QVXFVLInspiratorySourceData.h"
#include "QVXFVLTidalSourceData.h"
#include "QVXMVVSourceData.h"
#include "QVXPlethClosedSourceData.h"
#include "QVXPlethOpenSourceData.h"

#include "QVXBlobData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// The channel records of an empty object's blob: they carry each stored
// channel's id, multiplier and width code in channel order.
Bytes ChannelRecords(const QVXSourceData& data)
{
    QVXBlobData blob;
    // A failed write gives an empty result, which then fails the comparison with the expected
    // records.
    if (!data.ToBlob(blob))
        return {};
    const uint8_t* bytes = blob.Lock();
    return Bytes(bytes + 24, bytes + blob.GetLength());
}
} // namespace

TEST(QVXDeclaredChannelsSourceData, ClearDeclaresEachClassChannels)
{
    struct Case
    {
        const char* name;
        std::unique_ptr<QVXSourceData> data;
        std::vector<CHANNEL_ID> ids;
        Bytes records;
    };
    // Each record takes six bytes with the low byte first: 02 00 E8 03 00 00 is id 2, multiplier
    // 0x03E8 = 1000 and width code 0. The array cannot be const, because the loop changes the
    // objects it holds.
    Case cases[] = {
        {"FVL inspiratory",
         std::make_unique<QVXFVLInspiratorySourceData>(),
         {CHAN_Volume, CHAN_Time, CHAN_Flow},
         {0x02, 0, 0xE8, 0x03, 0, 0, 0x01, 0, 0xC8, 0x00, 0, 0, 0x03, 0, 0xE8, 0x03, 0, 0}},
        {"FVL expiratory",
         std::make_unique<QVXFVLExpiratorySourceData>(),
         {CHAN_Volume, CHAN_Time, CHAN_Flow},
         {0x02, 0, 0xE8, 0x03, 0, 0, 0x01, 0, 0xC8, 0x00, 0, 0, 0x03, 0, 0xE8, 0x03, 0, 0}},
        {"FVL tidal",
         std::make_unique<QVXFVLTidalSourceData>(),
         {CHAN_Volume, CHAN_Flow},
         {0x02, 0, 0xE8, 0x03, 0, 0, 0x03, 0, 0xE8, 0x03, 0, 0}},
        {"pleth open",
         std::make_unique<QVXPlethOpenSourceData>(),
         {CHAN_BoxPr, CHAN_Flow},
         {0x06, 0, 0xE8, 0x03, 1, 0, 0x03, 0, 0xE8, 0x03, 1, 0}},
        {"pleth closed",
         std::make_unique<QVXPlethClosedSourceData>(),
         {CHAN_BoxPr, CHAN_MouthPr},
         {0x06, 0, 0xE8, 0x03, 1, 0, 0x05, 0, 0xE8, 0x03, 1, 0}},
        // TotExpVolume is not stored.
        {"MVV",
         std::make_unique<QVXMVVSourceData>(),
         {CHAN_Volume, CHAN_Time, CHAN_TotExpVolume},
         {0x02, 0, 0xE8, 0x03, 0, 0, 0x01, 0, 0x64, 0x00, 0, 0}},
        {"DLCO gas",
         std::make_unique<QVXDLCOGasSourceData>(),
         {CHAN_V, CHAN_Time},
         {0x08, 0, 0x64, 0x00, 0, 0, 0x01, 0, 0x64, 0x00, 0, 0}},
    };
    for (Case& declared : cases)
    {
        SCOPED_TRACE(declared.name);
        // Cleared again after use, it declares the same channels once.
        declared.data->AddTracePoint(std::vector<double>(declared.ids.size(), 1.0));
        // Clear has to replace the channel list and not add to it; otherwise the ids would appear
        // twice here.
        declared.data->Clear();
        std::vector<CHANNEL_ID> ids;
        declared.data->GetChannelIDs(ids);
        EXPECT_EQ(ids, declared.ids);
        EXPECT_EQ(declared.data->GetTracePointCount(), 0);
        EXPECT_EQ(ChannelRecords(*declared.data), declared.records);
    }

    const QVXFVLInspiratorySourceData inspiratory;
    // An index is the place in the declared order, so reordering a class's channels changes it.
    // Flow is at 2 here but at 1 in the tidal class, which has no time channel.
    EXPECT_EQ(inspiratory.GetVolumeChannelIndex(), 0);
    EXPECT_EQ(inspiratory.GetTimeChannelIndex(), 1);
    EXPECT_EQ(inspiratory.GetFlowChannelIndex(), 2);
    EXPECT_EQ(QVXFVLTidalSourceData().GetFlowChannelIndex(), 1);
    EXPECT_EQ(QVXPlethClosedSourceData().GetMouthPrChannelIndex(), 1);
    EXPECT_EQ(QVXDLCOGasSourceData().GetGasChannelIndex(), 0);
}

TEST(QVXDeclaredChannelsSourceData, MVVTotalAddsEveryVolumeIncrease)
{
    QVXMVVSourceData data;
    // The third value of each point is replaced by the running total. Rises of 0.5 and 0.5 add up
    // to 1.0, while the fall from 0.5 to 0.4 adds nothing.
    for (double volume : {0.0, 0.5, 0.4, 0.9})
        data.AddTracePoint({volume, 0.0, 0.0});
    EXPECT_EQ(*data.GetChannelData(CHAN_TotExpVolume), (std::vector<double>{0.0, 0.5, 0.5, 1.0}));

    // The total is not stored: reading the blob rebuilds it.
    QVXBlobData blob;
    ASSERT_TRUE(data.ToBlob(blob));
    QVXMVVSourceData read;
    read.FromBlob(blob);
    ASSERT_EQ(read.GetDataState(), QVXSourceData::DATA_STATE_LOADED);
    EXPECT_EQ(*read.GetChannelData(CHAN_TotExpVolume), (std::vector<double>{0.0, 0.5, 0.5, 1.0}));

    // Each object keeps its own total; a copy goes on from where it was.
    QVXMVVSourceData copy(data);
    // Both objects stand at volume 0.9 and total 1.0. The copy rises by 0.3 to 1.3, while the
    // original repeats 0.9 and stays at 1.0, so neither the last volume nor the total may be
    // shared.
    copy.AddTracePoint({1.2, 0.0, 0.0});
    data.AddTracePoint({0.9, 0.0, 0.0});
    EXPECT_DOUBLE_EQ(copy.GetValue(CHAN_TotExpVolume, 4), 1.3);
    EXPECT_DOUBLE_EQ(data.GetValue(CHAN_TotExpVolume, 4), 1.0);
}
