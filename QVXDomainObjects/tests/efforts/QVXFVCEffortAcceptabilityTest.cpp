#include "QVXFVCEffort.h"

#include "QVXFVCTestEfforts.h"
#include "QVXSyntheticManoeuvres.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace synthetic;
using namespace fvctests;
using F = QVXFVCEffort;

namespace
{
// Born 1979: 45 years old at the visit.
constexpr int ADULT_BIRTH_YEAR = 1979;

struct Sampling
{
    const char* name;
    bool volumeSteps;
};

std::vector<TracePoint> SampleAt100Hz(const ForcedExpiration& shape, bool volumeSteps)
{
    std::vector<TracePoint> samples = Sample(shape, 100.0);
    return volumeSteps ? KeepVolumeSteps(samples) : samples;
}

// The codes the calculation writes for the expiration of an adult.
std::string CodesOf(const std::vector<TracePoint>& expiration, bool extraCheck = false,
                    int birthYear = ADULT_BIRTH_YEAR)
{
    FVCOptions options(true, extraCheck);
    PatientVisit patientVisit(birthYear);
    QVXFVCEffort effort = EffortOf(expiration);
    effort.SetFVLATSCodes("zm");
    effort.Calculate(&patientVisit.visit);
    return effort.GetFVLATSCodes();
}

struct ShapeCodes
{
    const char* name;
    std::function<ForcedExpiration()> shape;
    const char* codes;
    const char* codesWithExtraCheck;
};

// Why each shape gets its codes (see the shapes for their numbers):
// - normal: 0.0625 L back-extrapolated (limit 0.235), no cough, 7.92 s and
//   3e-5 L in the last 2 s;
// - obstructive: 0.021 L back-extrapolated, 14.9 s, 0.012 L in the last 2 s;
// - early stop: 2.42 s of an adult's 6 s, the volume still rising 3.5 L
//   over the last 2 s (no plateau) and 0.35 L over the last 0.5 s ("6");
// - cough: the flow falls to 1.64 L/s and rises back to 4.94 at 3.40, then
//   4.84 at 3.41: a top after a drop below half of 4.84;
// - notch after the first second: the cough's notch 1.5 s after the peak,
//   beyond the volume of FEV1, where the walk has ended;
// - hesitant start: 0.355 L back-extrapolated against a limit of
//   max(0.05 x 5.38, 0.15) = 0.269, and above 0.15 for "5";
// - no plateau: 7.42 s, but the volume rises by about 0.19 L every second
//   to the end; at over 6 s "6" does not apply.
const ShapeCodes SHAPE_CODES[] = {
    {"normal", NormalExpiration, "", ""},
    {"obstructive", ObstructiveExpiration, "", ""},
    {"early stop", EarlyStoppedExpiration, "4", "46"},
    {"cough", CoughExpiration, "2", "2"},
    {"notch after the first second",
     []
     {
         ForcedExpiration shape = NormalExpiration();
         shape.notch = {4.6, 0.05, 0.7};
         return shape;
     },
     "", ""},
    {"hesitant start", HesitantStartExpiration, "1", "15"},
    {"no plateau", NoPlateauExpiration, "4", "4"},
};
} // namespace

TEST(QVXFVCEffortAcceptability, EachShapeGetsItsCodesAsSampledAndAsAcquired)
{
    for (const ShapeCodes& test : SHAPE_CODES)
    {
        for (const Sampling& sampling : {Sampling{"100 Hz", false}, Sampling{"in 10 mL steps", true}})
        {
            SCOPED_TRACE(std::string(test.name) + " " + sampling.name);
            const std::vector<TracePoint> expiration = SampleAt100Hz(test.shape(), sampling.volumeSteps);
            EXPECT_EQ(CodesOf(expiration), test.codes);
            EXPECT_EQ(CodesOf(expiration, true), test.codesWithExtraCheck);
        }
    }
}

// Peak 5 L/s after a 245 ms rise: time zero 3.3775, first sample 3.38, where
// 5 x 0.125^2 / 0.49 = 0.159 L is out. The time constant sets the FVC.
TEST(QVXFVCEffortAcceptability, BackExtrapolationLimitGrowsWithTheCapacity)
{
    struct Case
    {
        double timeConstant;
        double FVC;
        const char* codes;
        const char* codesWithExtraCheck;
    };
    for (const Case& test : {Case{0.4775, 3.0, "1", "15"}, Case{0.6775, 4.0, "", "5"}})
    {
        SCOPED_TRACE(test.FVC);
        ForcedExpiration shape;
        shape.peakTime = 3.5;
        shape.riseTime = 0.245;
        shape.peakFlow = 5.0;
        shape.decay = {{1.0, test.timeConstant}};
        shape.endTime = 15.5;
        ASSERT_NEAR(shape.VolumeAt(3.38) - shape.startVolume, 0.1594, 1e-4);
        ASSERT_NEAR(shape.VolumeAt(shape.endTime) - shape.startVolume, test.FVC, 1e-4);
        const std::vector<TracePoint> expiration = Sample(shape, 100.0);
        EXPECT_EQ(CodesOf(expiration), test.codes);
        EXPECT_EQ(CodesOf(expiration, true), test.codesWithExtraCheck);
    }
}

// A child's expiration of 3.5 s (peak 6 L/s, time constant 0.3 s, to 6.58)
// whose last 2 s add 0.013 L: enough up to 10 years of age, not after.
TEST(QVXFVCEffortAcceptability, ChildrenNeedThreeSecondsAdultsSix)
{
    ForcedExpiration shape;
    shape.peakFlow = 6.0;
    shape.decay = {{1.0, 0.3}};
    shape.endTime = 6.58;
    const std::vector<TracePoint> expiration = Sample(shape, 100.0);
    struct Case
    {
        int birthYear;
        const char* codes;
    };
    for (const Case& test : {Case{2016, ""}, Case{2014, ""}, Case{2013, "4"}, Case{2012, "4"}})
    {
        SCOPED_TRACE(test.birthYear);
        EXPECT_EQ(CodesOf(expiration, false, test.birthYear), test.codes);
        // Nor does the extra check object: 0.00007 L in the last 0.5 s.
        EXPECT_EQ(CodesOf(expiration, true, test.birthYear), test.codes);
    }

    // Without a visit the age is unknown and counts as a child's.
    FVCOptions options(true);
    QVXFVCEffort effort = EffortOf(expiration);
    effort.Calculate(nullptr);
    EXPECT_EQ(effort.GetFVLATSCodes(), "");
}

namespace
{
// The healthy adult up to 9.0 s, then a steady rise of slope L/s to 11.5
// s: expiratory time 8.42 s, so only the plateau decides "4".
std::vector<TracePoint> WithSteadyTail(double slope)
{
    ForcedExpiration shape = NormalExpiration();
    shape.endTime = 9.0;
    std::vector<TracePoint> samples = Sample(shape, 100.0);
    const double volumeAt9 = samples.back().volume;
    for (int k = 1; k <= 250; ++k)
        samples.push_back({9.0 + k / 100.0, volumeAt9 + slope * k / 100.0, slope});
    return samples;
}
} // namespace

TEST(QVXFVCEffortAcceptability, PlateauIsARiseOfAtMost30MillilitresOverTwoOrOneSecond)
{
    {
        SCOPED_TRACE("0.02 L over the last 2 s");
        EXPECT_EQ(CodesOf(WithSteadyTail(0.01)), "");
    }
    {
        SCOPED_TRACE("0.0297 L per 0.99 s");
        EXPECT_EQ(CodesOf(WithSteadyTail(0.03)), "");
    }
    {
        // 0.0301 L per 0.99 s. The resampled times are 10 ms apart however
        // the binary times round: no window is shorter.
        SCOPED_TRACE("0.0301 L per 0.99 s");
        EXPECT_EQ(CodesOf(WithSteadyTail(0.0304)), "4");
    }
    {
        // Peak 5 L/s, time constant 1 s, to 9.38: the last 2 s add 0.060 L,
        // the last 0.99 s 0.016 L. Stored in 10 mL steps the tail keeps a
        // point about every second, and the resampling fills the gaps.
        SCOPED_TRACE("a tail that levels off in its last second");
        ForcedExpiration shape;
        shape.peakFlow = 5.0;
        shape.decay = {{1.0, 1.0}};
        shape.endTime = 9.38;
        ASSERT_NEAR(shape.VolumeAt(9.38) - shape.VolumeAt(7.38), 0.0599, 1e-4);
        EXPECT_EQ(CodesOf(SampleAt100Hz(shape, false)), "");
        EXPECT_EQ(CodesOf(SampleAt100Hz(shape, true)), "");
    }
}

TEST(QVXFVCEffortAcceptability, WithoutAnExpirationNoCriterionApplies)
{
    FVCOptions options(true, true);
    QVXFVCEffort effort = EffortOf({}, Sample(NormalInspiration(), 100.0));
    effort.SetFVLATSCodes("z");
    effort.Calculate(nullptr);
    EXPECT_EQ(effort.GetFVLATSCodes(), "");
    EXPECT_TRUE(effort.IsSelected(0));
}

// Which efforts the calculation selects under each combination of options.
TEST(QVXFVCEffortAcceptability, SelectionFollowsTheOptions)
{
    struct Case
    {
        const char* name;
        bool check;
        bool extraCheck;
        bool newCodes;
        std::function<ForcedExpiration()> shape;
        bool selected;
    };
    const Case cases[] = {
        {"check off: even a good effort is deselected", false, false, true, NormalExpiration, false},
        {"check off, extra check on", false, true, true, NormalExpiration, false},
        {"new codes: good", true, false, true, NormalExpiration, true},
        {"new codes: cough", true, false, true, CoughExpiration, false},
        {"new codes: no plateau", true, false, true, NoPlateauExpiration, false},
        // The old set filters out every code the calculation writes itself.
        {"old codes, no extra check: cough", true, false, false, CoughExpiration, true},
        {"extra, new codes: good", true, true, true, NormalExpiration, true},
        {"extra, new codes: early stop", true, true, true, EarlyStoppedExpiration, false},
        {"extra, new codes: hesitant start", true, true, true, HesitantStartExpiration, false},
        {"extra, new codes: cough", true, true, true, CoughExpiration, false},
        {"extra, old codes: cough ('2' only)", true, true, false, CoughExpiration, true},
        {"extra, old codes: no plateau ('4' only)", true, true, false, NoPlateauExpiration, true},
        {"extra, old codes: hesitant start ('1' and '5')", true, true, false, HesitantStartExpiration, false},
        {"extra, old codes: early stop ('4' and '6')", true, true, false, EarlyStoppedExpiration, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        FVCOptions options(test.check, test.extraCheck, test.newCodes);
        PatientVisit patientVisit(ADULT_BIRTH_YEAR);
        QVXFVCEffort effort = EffortOf(Sample(test.shape(), 100.0));
        effort.SetSelected(!test.selected, 0);
        effort.Calculate(&patientVisit.visit);
        EXPECT_EQ(effort.IsSelected(0), test.selected);
    }
}

TEST(QVXFVCEffortAcceptability, FilterKeepsTheCodesOfTheSetInUse)
{
    struct Case
    {
        const char* text;
        bool newCodes;
        const char* codes;
    };
    const Case cases[] = {
        {"21", true, "12"},
        {"21", false, ""},
        {"5a6c", false, "5a"},
        {"6db", false, "6b"},
        {"zm4B3A21x56", true, "1234ABzm"},
        {"fc", false, "c"},
        {"", true, ""},
        {"5a6c", true, ""},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::string(test.text) + (test.newCodes ? " new" : " old"));
        FVCOptions options(false, false, test.newCodes);
        QVXFVCEffort effort;
        effort.SetFVLATSCodes(test.text);
        EXPECT_EQ(effort.GetATSAcceptabilityCodes(), test.codes);
        std::string repeatability = "old";
        effort.GetATSRepeatabilityCodes(repeatability);
        EXPECT_EQ(repeatability, test.codes);
        EXPECT_EQ(effort.GetFVLATSCodes(), test.text);
    }
}
