/*
 * Fills an effort with known traces, codes, values and base fields, then checks what clearing,
 * assigning, copy-constructing and Copy do to it. FilledEffort supplies the starting state, and
 * ExpectSameTrace compares two traces by channels, points and selected points. Each test looks at
 * more than one object in a loop, so a fresh and a cleared effort, or an assigned and a
 * constructed one, must meet the same expectations.
 */
#include "QVXFVCEffort.h"

#include "QVXFVCTestEfforts.h"
#include "QVXSyntheticManoeuvres.h"
#include "QVXTestVisits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace synthetic;
using namespace fvctests;
using F = QVXFVCEffort;

namespace
{
std::vector<CHANNEL_ID> ChannelsOf(const QVXSourceData& trace)
{
    std::vector<CHANNEL_ID> channels;
    trace.GetChannelIDs(channels);
    return channels;
}

void ExpectSameTrace(const QVXSourceData& copy, const QVXSourceData& original)
{
    // A failed ASSERT leaves only this helper, not the calling test, so the caller still goes on
    // to its remaining comparisons.
    ASSERT_EQ(copy.GetTracePointCount(), original.GetTracePointCount());
    EXPECT_EQ(ChannelsOf(copy), ChannelsOf(original));
    for (CHANNEL_ID channel : ChannelsOf(original))
        EXPECT_EQ(*copy.GetChannelData(channel), *original.GetChannelData(channel)) << channel;
    // The loop below takes its range from the original, so differing counts must stop the
    // comparison before the copy is read by index.
    ASSERT_EQ(copy.GetSelectedPointCount(), original.GetSelectedPointCount());
    for (int index = 0; index < original.GetSelectedPointCount(); ++index)
        EXPECT_EQ(copy.GetSelectedPoint(index), original.GetSelectedPoint(index));
}

// An effort with traces, a selected point, codes, values and base fields.
QVXFVCEffort FilledEffort()
{
    // The traces come first because the selected point set next is point 10 of the expiratory
    // trace, which has to exist by then.
    QVXFVCEffort effort = EffortOf(Sample(NormalExpiration(), 100.0), Sample(NormalInspiration(), 100.0),
                                   Sample(NormalTidalBreathing(), 100.0));
    effort.GetFVLExpiratorySourceData().SetPointSelected(true, 10);
    effort.SetFVLATSCodes("2z");
    effort.SetVariable(F::FVC, 4.7);
    effort.SetVariable(F::PAlvPeak, 1.25);
    effort.SetEffortTime(testvisits::At(10, 5));
    effort.SetEffortTypeID(QVXPFEffort::KindPre);
    effort.GetProtocolStage().SetIndex(2);
    return effort;
}
} // namespace

TEST(QVXFVCEffort, NewAndClearedEffortsHoldEmptyTracesWithTheirChannels)
{
    QVXFVCEffort effort = FilledEffort();
    const QVXFVCEffort fresh;
    effort.Clear();
    // The cast gives both pointers the same const type; a braced list of mixed pointer types has
    // no single element type for the loop to deduce.
    for (const QVXFVCEffort* state : {&fresh, static_cast<const QVXFVCEffort*>(&effort)})
    {
        EXPECT_EQ(state->GetTestType(), PF_TEST_TYPE_FVC);
        EXPECT_EQ(state->GetFVLATSCodes(), "");
        EXPECT_EQ(state->GetVariable(F::FVC), 0.0);
        EXPECT_EQ(state->GetVariable(F::PAlvPeak), 0.0);
        const std::vector<CHANNEL_ID> volumeTimeFlow = {CHAN_Volume, CHAN_Time, CHAN_Flow};
        EXPECT_EQ(ChannelsOf(state->GetFVLInspiratorySourceData()), volumeTimeFlow);
        EXPECT_EQ(ChannelsOf(state->GetFVLExpiratorySourceData()), volumeTimeFlow);
        EXPECT_EQ(ChannelsOf(state->GetFVLTidalSourceData()),
                  (std::vector<CHANNEL_ID>{CHAN_Volume, CHAN_Flow}));
        EXPECT_EQ(state->GetFVLInspiratorySourceData().GetTracePointCount(), 0);
        EXPECT_EQ(state->GetFVLExpiratorySourceData().GetTracePointCount(), 0);
        EXPECT_EQ(state->GetFVLTidalSourceData().GetTracePointCount(), 0);
        EXPECT_EQ(state->GetFVLExpiratorySourceData().GetSelectedPointCount(), 0);
        // Channel indexes follow the channel order checked above: in Volume, Time, Flow the time
        // is at 1, while in the tidal Volume, Flow pair the flow is at 1.
        EXPECT_EQ(state->GetFVLInspiratorySourceData().GetTimeChannelIndex(), 1);
        EXPECT_EQ(state->GetFVLTidalSourceData().GetFlowChannelIndex(), 1);
    }
}

TEST(QVXFVCEffort, AssignmentCopiesTracesPointForPointWithTheBase)
{
    const QVXFVCEffort source = FilledEffort();
    QVXFVCEffort assigned;
    assigned = source;
    const QVXFVCEffort constructed(source);
    // Assignment and copy construction are separate paths in the class, so both results go through
    // the same checks.
    for (const QVXFVCEffort* copy : {static_cast<const QVXFVCEffort*>(&assigned), &constructed})
    {
        ExpectSameTrace(copy->GetFVLInspiratorySourceData(), source.GetFVLInspiratorySourceData());
        ExpectSameTrace(copy->GetFVLExpiratorySourceData(), source.GetFVLExpiratorySourceData());
        ExpectSameTrace(copy->GetFVLTidalSourceData(), source.GetFVLTidalSourceData());
        EXPECT_EQ(copy->GetFVLATSCodes(), "2z");
        EXPECT_EQ(copy->GetVariable(F::FVC), 4.7);
        EXPECT_EQ(copy->GetVariable(F::PAlvPeak), 1.25);
        EXPECT_EQ(copy->GetEffortTime(), testvisits::At(10, 5));
        EXPECT_EQ(copy->GetEffortTypeID(), QVXPFEffort::KindPre);
        EXPECT_EQ(copy->GetProtocolStage().GetIndex(), 2);
    }

    // Copy takes the FVC members only: a best-of effort stays what it is.
    QVXFVCEffort bestOf;
    // The target gets base values that differ from the source's, kind KindStage against KindPre
    // and an artificial flag of 1, so a base field taken over by mistake shows up. The stage index
    // stays at its initial 0, although the source has 2.
    bestOf.SetEffortArtificial(1);
    bestOf.SetEffortTypeID(QVXPFEffort::KindStage);
    bestOf.Copy(source);
    ExpectSameTrace(bestOf.GetFVLExpiratorySourceData(), source.GetFVLExpiratorySourceData());
    ExpectSameTrace(bestOf.GetFVLTidalSourceData(), source.GetFVLTidalSourceData());
    EXPECT_EQ(bestOf.GetVariable(F::FVC), 4.7);
    EXPECT_EQ(bestOf.GetEffortArtificial(), 1);
    EXPECT_EQ(bestOf.GetEffortTypeID(), QVXPFEffort::KindStage);
    EXPECT_EQ(bestOf.GetProtocolStage().GetIndex(), 0);

    // The copies are deep: changing one leaves the other.
    assigned.GetFVLExpiratorySourceData().RemoveTracePoints(0, 5);
    // 801 is the full length of the sampled expiration, so the removal from the assigned copy did
    // not reach the source.
    EXPECT_EQ(source.GetFVLExpiratorySourceData().GetTracePointCount(), 801);
}
