#include "QVXGXDerivedData.h"

#include "QVXCapturedReports.h"
#include "QVXGlobalHelpers.h"
#include "QVXSyntheticBreaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

using synthetic::GXVisit;
using synthetic::MeasuredBreath;

namespace
{
double Single(float value)
{
    return value;
}

// Male, 75 kg, 178 cm; the birthday sets the age at the visit (2024-03-01).
void SetAge(GXVisit& test, int years)
{
    test.patient.SetBirthday(QVXOleDateTime(2024 - years, 1, 1, 0, 0, 0));
}

// A stretch without a breath: the breaths after from, up to to.
struct Gap
{
    double from = 0.0;
    double to = 0.0;
};

// Rest until restEnd, then a ramp to recoveryStart: RER from rampStartRER
// to 1.1, heart rate 90 to 170, work 20 to 250 W; breaths every 5 s.
void FillKinoraTest(GXVisit& test, double restEnd, double recoveryStart, double restingVO2 = 250.0,
                    Gap gap = {}, double rampStartRER = 0.8)
{
    for (double time = 0.0; time <= recoveryStart + 60.0; time += 5.0)
    {
        if (time > gap.from && time <= gap.to)
            continue;
        const double fraction = std::clamp((time - restEnd) / (recoveryStart - restEnd), 0.0, 1.0);
        MeasuredBreath breath;
        breath.time = time;
        breath.totalTime = 5.0;
        breath.VO2 = time < restEnd ? restingVO2 + std::fmod(time, 7.0) : 400.0 + 2600.0 * fraction;
        breath.VCO2 = breath.VO2 * (time < restEnd ? 0.8 : rampStartRER + (1.1 - rampStartRER) * fraction);
        breath.heartRate = time < restEnd ? 70.0 : 90.0 + 80.0 * fraction;
        breath.watts = time < restEnd ? 0.0 : 20.0 + 230.0 * fraction;
        synthetic::AddMeasuredBreath(test.RawData(), breath);
    }
}
} // namespace

TEST(QVXGXKinora, PredictedValuesByAge)
{
    GXVisit test(120, 720, true);
    FillKinoraTest(test, 120, 720);
    test.visit.GetGXPredicteds().REE_KCalDay = 1650.0;
    test.visit.SetPredictedValue(PF_TEST_TYPE_FVC, 2, 4.8, 0.5);
    const double lean = 1.0 / Single(0.82F);
    struct Case
    {
        int age;
        double energy;
        double FVC;
        double VO2Max;
    };
    const Case cases[] = {{41, 13.7516 * 75 + 5.0033 * 178 + 66.473 - 270.2, 0.0844 * 178 - 1.192 - 8.7818,
                           75.0 * lean * Single(35.84F)},
                          {40, 1650.0, 4.8, (Single(50.72F) - Single(0.372F) * 40.0) * 75.0 * lean}};
    for (const Case& item : cases)
    {
        SetAge(test, item.age);
        QVXGXDerivedData derived;
        ASSERT_TRUE(synthetic::Compute(test, derived, 0));
        double energy = 0.0, FVC = 0.0, VO2Max = 0.0, work = 0.0;
        derived.GetKinoraPredictedValues(energy, FVC, VO2Max, work);
        EXPECT_NEAR(energy, item.energy, 1e-6) << item.age;
        EXPECT_NEAR(FVC, item.FVC, 1e-6) << item.age;
        EXPECT_NEAR(VO2Max, item.VO2Max, 1e-6) << item.age;
        EXPECT_NEAR(work, (item.VO2Max - 75.0 * lean * 5.8 - 151.0) / Single(10.1F), 1e-6);
    }
    // A woman over 40: 9.536, as the reports have always used it.
    SetAge(test, 50);
    test.patient.SetSexListID(2);
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 0));
    double energy = 0.0, FVC = 0.0, VO2Max = 0.0, work = 0.0;
    derived.GetKinoraPredictedValues(energy, FVC, VO2Max, work);
    EXPECT_NEAR(energy, 9.536 * 75 + 1.8496 * 178 + 655.095 - 187.024, 1e-6);
}

TEST(QVXGXKinora, BodyCompositionAndLung)
{
    GXVisit test(120, 720, true);
    FillKinoraTest(test, 120, 720);
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 0));
    std::string warnings = "stale";
    derived.PrepareKinora(warnings);
    EXPECT_EQ(warnings, "AB");
    for (int id : {320, 325, 326, 327})
        EXPECT_EQ(derived.GetKinoraValue(id), 0.0) << id;

    test.visit.SetVisitAuxData(3, "20");
    derived.PrepareKinora(warnings);
    EXPECT_EQ(warnings, "B");
    EXPECT_NEAR(derived.GetKinoraValue(326), 60.0 / 0.88, 1e-9);
    EXPECT_NEAR(derived.GetKinoraValue(325), 60.0 / 0.82, 1e-9);
    EXPECT_NEAR(derived.GetKinoraValue(320), 75.0 - 60.0 / 0.82, 1e-9);

    QVXCapturedReports reports;
    EXPECT_EQ(derived.GetKinoraValue(312), 0.0);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid Kinora variable: 312."});
}

TEST(QVXGXKinora, RestingResults)
{
    GXVisit test(300, 900, true);
    SetAge(test, 45);
    FillKinoraTest(test, 300, 900);
    test.visit.SetVisitAuxData(4, "120/80");
    test.visit.SetVisitAuxData(5, "125/85");
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 0));
    std::string warnings;
    derived.ComputeKinora(warnings);
    EXPECT_EQ(warnings, "");

    double energy = 0.0, FVC = 0.0, VO2Max = 0.0, work = 0.0;
    derived.GetKinoraPredictedValues(energy, FVC, VO2Max, work);
    // Rows after the first minute up to the exercise start (65 .. 295 s);
    // the two highest and two lowest VO2 are left out.
    std::vector<double> resting;
    for (double time = 65.0; time < 300.0; time += 5.0)
        resting.push_back(static_cast<float>(250.0 + std::fmod(time, 7.0)) * 1.0);
    std::sort(resting.begin(), resting.end());
    resting.erase(resting.begin(), resting.begin() + 2);
    resting.resize(resting.size() - 2);
    const double restingVO2 = (resting.back() + 2.0 * resting.front()) / 3.0;
    const double metabolic = restingVO2 * Single(6.95F) / energy * 100.0;
    EXPECT_NEAR(derived.GetKinoraValue(329), metabolic, 1e-3);
    EXPECT_EQ(derived.GetKinoraValue(318), RoundToInt(Single(283.52F) - Single(235.29F) * 0.8));
    EXPECT_NEAR(derived.GetKinoraValue(333), 12.0, 1e-4);
    EXPECT_NEAR(derived.GetKinoraValue(332), 70.0, 1e-4);
    const double standing = 125.0 / 120.0 * 100.0;
    EXPECT_NEAR(derived.GetKinoraValue(313),
                100.0 - (100.0 - (1.05 * metabolic + 4.0 * standing) * 0.2) * 3.2, 1e-3);
}

TEST(QVXGXKinora, RestingVO2OutsideTheLimitsLeavesTheMetabolicResults)
{
    GXVisit test(300, 900, true);
    SetAge(test, 45);
    FillKinoraTest(test, 300, 900, 600.0);
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 0));
    std::string warnings;
    derived.ComputeKinora(warnings);
    EXPECT_EQ(warnings, "EF");
    EXPECT_EQ(derived.GetKinoraValue(318), 0.0);
    EXPECT_EQ(derived.GetKinoraValue(329), 0.0);
    EXPECT_NEAR(derived.GetKinoraValue(332), 70.0, 1e-4);
    EXPECT_NEAR(derived.GetKinoraValue(333), 12.0, 1e-4);
}

TEST(QVXGXKinora, RespiratoryRateListsOfElevenAndTwelve)
{
    for (int count : {11, 12})
    {
        GXVisit test(200, 900, true);
        SetAge(test, 45);
        std::vector<double> rates;
        for (int index = 0; index <= count; ++index)
        {
            MeasuredBreath breath;
            breath.time = index == 0 ? 0.0 : 60.0 + 5.0 * index;
            breath.totalTime = 2.0 + 0.25 * index;
            breath.VCO2 = 0.7 * breath.VO2;
            synthetic::AddMeasuredBreath(test.RawData(), breath);
            if (index > 0)
                rates.push_back(static_cast<float>(60.0 / breath.totalTime));
        }
        MeasuredBreath exercise;
        exercise.time = 250.0;
        synthetic::AddMeasuredBreath(test.RawData(), exercise);
        QVXGXDerivedData derived;
        ASSERT_TRUE(synthetic::Compute(test, derived, 0));
        std::string warnings;
        derived.ComputeKinora(warnings);
        std::sort(rates.begin(), rates.end());
        const double expected = count == 12 ? (rates[5] + rates[6]) / 2.0
                                            : std::accumulate(rates.begin(), rates.end(), 0.0) / 11.0;
        EXPECT_NEAR(derived.GetKinoraValue(333), expected, 1e-4) << count;
        // Every RER is 0.7: no RER row is left, so the mean is taken as 0.95.
        EXPECT_EQ(derived.GetKinoraValue(318), 60.0);
    }
}

TEST(QVXGXKinora, ExerciseIndexes)
{
    for (int32_t scriptType : {0, 1})
    {
        GXVisit test(120, 720, true);
        SetAge(test, 45);
        test.visit.GetGXTest().SetScriptType(scriptType);
        FillKinoraTest(test, 120, 720);
        test.visit.GetGXPredicteds().VO2HRBike = 15.0;
        QVXGXDerivedData derived;
        ASSERT_TRUE(synthetic::Compute(test, derived, 0));
        std::string warnings;
        derived.ComputeKinora(warnings);
        derived.ComputeKinoraIndexes(warnings);
        EXPECT_EQ(warnings.find_first_of("NMLIH"), std::string::npos) << warnings;
        // Heart rates of both zones in multiples of 5, the threshold zone
        // above the fat zone.
        const double fatZone = derived.GetKinoraValue(322);
        const double thresholdZone = derived.GetKinoraValue(314);
        EXPECT_EQ(std::fmod(fatZone, 5.0), 0.0);
        EXPECT_EQ(std::fmod(thresholdZone, 5.0), 0.0);
        EXPECT_GT(thresholdZone, fatZone);
        EXPECT_GT(derived.GetKinoraValue(319), 0.0);
        // Only bike and treadmill tests have a work range and a predicted
        // oxygen pulse.
        if (scriptType == 0)
        {
            EXPECT_GT(derived.GetKinoraValue(323), 0.0);
            EXPECT_GT(derived.GetKinoraValue(324), 0.0);
        }
        else
        {
            EXPECT_EQ(derived.GetKinoraValue(323), 0.0);
            EXPECT_NE(warnings.find('J'), std::string::npos);
        }
        // Without a work index there is no biological age.
        const double age = derived.GetKinoraValue(315);
        if (scriptType == 0)
        {
            EXPECT_GE(age, 30.0);
            EXPECT_LE(age, 100.0);
            EXPECT_NEAR(derived.GetKinoraValue(316), 130.0 - age, 1e-9);
        }
        else
        {
            EXPECT_EQ(age, 0.0);
            EXPECT_EQ(derived.GetKinoraValue(316), 0.0);
        }
    }
}

TEST(QVXGXKinora, ExerciseWithoutAFirstMinuteOfWorkEndsEarly)
{
    GXVisit test(100, 170, true);
    for (int index = 0; index < 30; ++index)
    {
        MeasuredBreath breath;
        breath.time = 10.0 * index;
        synthetic::AddMeasuredBreath(test.RawData(), breath);
    }
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 0));
    std::string warnings;
    derived.ComputeKinoraIndexes(warnings);
    EXPECT_EQ(warnings, "IM");
    for (int id : {314, 315, 316, 319, 321, 322, 323, 324, 328, 330, 331})
        EXPECT_EQ(derived.GetKinoraValue(id), 0.0) << id;
}

// On the reports' 15-s rows the threshold zone is the RER's crossing of
// 1.0 after the first minute of exercise. A ramp that crosses within that
// minute's reach is too short for it, which the letter says; it is not
// invalid RER data.
TEST(QVXGXKinora, ThresholdZoneIsTheRERCrossingOrTheTestIsTooShortForIt)
{
    struct Case
    {
        int restEnd;
        int recoveryStart;
        const char* letter;
    };
    // The RER rises from 0.8 to 1.1 over the ramp, through 1.0 at two thirds.
    for (const Case& item : {Case{120, 720, ""}, Case{55, 175, "Q"}})
    {
        GXVisit test(item.restEnd, item.recoveryStart, true);
        SetAge(test, 45);
        FillKinoraTest(test, item.restEnd, item.recoveryStart);
        QVXGXDerivedData derived;
        ASSERT_TRUE(synthetic::Compute(test, derived, 4, 15, 15));
        std::string warnings;
        derived.ComputeKinoraIndexes(warnings);
        // One letter at most ends the exercise results: none, or the one named.
        const size_t ending = warnings.find_first_of("NMLQ");
        EXPECT_EQ(ending == std::string::npos ? std::string() : warnings.substr(ending, 1), item.letter)
            << warnings;
        EXPECT_EQ(derived.IsKinoraValueComputed(314), *item.letter == '\0') << warnings;
        if (*item.letter == '\0')
        {
            // The heart rate where the RER is 0.98 to 1.02, 138 to 149.
            EXPECT_GE(derived.GetKinoraValue(314), 140.0);
            EXPECT_LE(derived.GetKinoraValue(314), 150.0);
        }
    }
}

TEST(QVXGXKinora, BiologicalAgeLimits)
{
    struct Case
    {
        double estimate;
        double age;
        double limited;
    };
    const Case cases[] = {
        {25.0, 35.0, 30.0}, {25.0, 28.0, 28.0}, {25.0, 20.0, 25.0}, {120.0, 50.0, 100.0}, {60.0, 50.0, 60.0}};
    for (const Case& item : cases)
        EXPECT_EQ(QVXGXDerivedData::LimitBiologicalAge(item.estimate, item.age), item.limited)
            << item.estimate;
}

TEST(QVXGXKinora, FiveRestingValuesStayAndSixLoseFour)
{
    for (int count : {5, 6})
    {
        GXVisit test(200, 900, true);
        SetAge(test, 45);
        for (int index = 0; index <= count; ++index)
        {
            MeasuredBreath breath;
            breath.time = index == 0 ? 0.0 : 60.0 + 5.0 * index;
            breath.VO2 = 190.0 + 10.0 * index;
            breath.VCO2 = 0.8 * breath.VO2;
            synthetic::AddMeasuredBreath(test.RawData(), breath);
        }
        MeasuredBreath exercise;
        exercise.time = 250.0;
        synthetic::AddMeasuredBreath(test.RawData(), exercise);
        QVXGXDerivedData derived;
        ASSERT_TRUE(synthetic::Compute(test, derived, 0));
        std::string warnings;
        derived.ComputeKinora(warnings);
        double energy = 0.0, FVC = 0.0, VO2Max = 0.0, work = 0.0;
        derived.GetKinoraPredictedValues(energy, FVC, VO2Max, work);
        // Five: 200 .. 240 mL/min; six lose 200, 210, 240 and 250.
        const double restingVO2 = count == 5 ? (240.0 + 2.0 * 200.0) / 3.0 : (230.0 + 2.0 * 220.0) / 3.0;
        EXPECT_NEAR(derived.GetKinoraValue(329), restingVO2 * Single(6.95F) / energy * 100.0, 1e-3) << count;
    }
}

TEST(QVXGXKinora, ValuesThatCouldNotBeComputedAreNoResults)
{
    auto computedOf = [](const QVXGXDerivedData& derived, std::initializer_list<int> ids)
    {
        std::string flags;
        for (int id : ids)
            flags += derived.IsKinoraValueComputed(id) ? '1' : '0';
        return flags;
    };
    // Nothing computed yet.
    {
        QVXGXDerivedData derived;
        EXPECT_EQ(computedOf(derived, {313, 323, 333}), "000");
    }
    // Body composition without body fat and FVC: only ideal weights once body fat is there.
    {
        GXVisit test(120, 720, true);
        FillKinoraTest(test, 120, 720);
        QVXGXDerivedData derived;
        ASSERT_TRUE(synthetic::Compute(test, derived, 0));
        std::string warnings;
        derived.PrepareKinora(warnings);
        EXPECT_EQ(computedOf(derived, {320, 325, 326, 327}), "0000");
        test.visit.SetVisitAuxData(3, "20");
        derived.PrepareKinora(warnings);
        EXPECT_EQ(computedOf(derived, {320, 325, 326, 327}), "1110");
    }
    // Resting VO2 outside its limits ("E"), no blood pressures ("F"): the
    // rates and the breathing factor are still results.
    {
        GXVisit test(300, 900, true);
        SetAge(test, 45);
        FillKinoraTest(test, 300, 900, 600.0);
        QVXGXDerivedData derived;
        ASSERT_TRUE(synthetic::Compute(test, derived, 0));
        std::string warnings;
        derived.ComputeKinora(warnings);
        ASSERT_EQ(warnings, "EF");
        // The measured channels hold no expired CO2: no breathing factor.
        EXPECT_EQ(computedOf(derived, {313, 317, 318, 329, 332, 333}), "000011");
        // Without a resting uptake the intakes are none either ("O").
        derived.ComputeKinoraIndexes(warnings);
        EXPECT_NE(warnings.find('O'), std::string::npos) << warnings;
        EXPECT_EQ(computedOf(derived, {330, 331, 315, 316}), "0000");
        EXPECT_TRUE(derived.IsKinoraValueComputed(314));
    }
    // A whole test: every value but the breathing factor, as no expired CO2
    // is measured; a test without work (script type 1) has no Fitness
    // Factor, so no biological age, and without a predicted oxygen pulse
    // ("J") no Heart Factor.
    for (int32_t scriptType : {0, 1})
    {
        GXVisit test(120, 720, true);
        SetAge(test, 45);
        test.visit.GetGXTest().SetScriptType(scriptType);
        FillKinoraTest(test, 120, 720);
        test.visit.SetVisitAuxData(3, "20");
        test.visit.SetVisitAuxData(4, "120/80");
        test.visit.SetVisitAuxData(5, "125/85");
        if (scriptType == 0)
            test.visit.GetGXPredicteds().VO2HRBike = 15.0;
        QVXGXDerivedData derived;
        ASSERT_TRUE(synthetic::Compute(test, derived, 0));
        std::string warnings;
        derived.ComputeKinora(warnings);
        derived.ComputeKinoraIndexes(warnings);
        derived.PrepareKinora(warnings);
        // Rows of breaths 5 s apart leave the early-exercise RER list (counted
        // in 15-s rows) empty: its 562.5 comes from no RER at all.
        EXPECT_EQ(derived.GetKinoraValue(328), 562.5);
        for (int id = QVXGXDerivedData::KINORA_FIRST_ID; id <= QVXGXDerivedData::KINORA_LAST_ID; ++id)
        {
            const bool expected = id != 317 && id != 327 && id != 328 &&
                                  (scriptType == 0 || (id != 323 && id != 324 && id != 315 && id != 316));
            EXPECT_EQ(derived.IsKinoraValueComputed(id), expected) << scriptType << " " << id;
        }
    }
    // The first minute of work never comes ("I", "M"): no exercise value at all.
    {
        GXVisit test(100, 170, true);
        for (int index = 0; index < 30; ++index)
        {
            MeasuredBreath breath;
            breath.time = 10.0 * index;
            synthetic::AddMeasuredBreath(test.RawData(), breath);
        }
        QVXGXDerivedData derived;
        ASSERT_TRUE(synthetic::Compute(test, derived, 0));
        std::string warnings;
        derived.ComputeKinoraIndexes(warnings);
        ASSERT_EQ(warnings, "IM");
        EXPECT_EQ(computedOf(derived, {314, 315, 316, 319, 321, 322, 323, 324, 328, 330, 331}),
                  "00000000000");
    }
    QVXCapturedReports reports;
    EXPECT_FALSE(QVXGXDerivedData().IsKinoraValueComputed(334));
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid Kinora variable: 334."});
}

// A stretch without a breath leaves a 15-s row empty. Every walk, range and
// list passes over it, so a result moves by no more than what one window of
// the ramp moves it (that window's breaths are lost); read as RER, uptake,
// heart rate and work 0 it moved the threshold and early-exercise results by
// several windows. Breath rows, which have no empty row, lose only the breaths.
TEST(QVXGXKinora, EveryWalkPassesOverAWindowWithoutABreath)
{
    constexpr double REST_END = 120.0;
    constexpr double WINDOW_SECONDS = 15.0;
    struct Case
    {
        double recoveryStart;
        // From 0.7 the fat zone's RER span lies after the first minute.
        double rampStartRER;
        Gap gap;
        const char* where;
    };
    const Case cases[] = {{420.0, 0.7, {60.0, 75.0}, "before Start Exercise"},
                          {420.0, 0.7, {195.0, 210.0}, "early in exercise"},
                          {420.0, 0.7, {330.0, 345.0}, "in the threshold zone"},
                          {420.0, 0.7, {375.0, 405.0}, "at the last exercise windows"},
                          {720.0, 0.8, {270.0, 285.0}, "early in exercise"},
                          {720.0, 0.8, {600.0, 630.0}, "in the walks down from recovery"},
                          {720.0, 0.8, {495.0, 510.0}, "in the threshold walk"},
                          {720.0, 0.8, {485.0, 510.0}, "where the threshold zone's heart rates were"}};
    for (const Case& item : cases)
        for (int16_t averageType : {4, 0})
        {
            auto compute = [&](QVXGXDerivedData& derived, GXVisit& test, Gap gap, std::string& warnings)
            {
                SetAge(test, 45);
                test.visit.SetVisitAuxData(3, "20");
                test.visit.GetGXPredicteds().VO2HRBike = 15.0;
                FillKinoraTest(test, REST_END, item.recoveryStart, 250.0, gap, item.rampStartRER);
                const int32_t seconds = averageType == 4 ? static_cast<int32_t>(WINDOW_SECONDS) : 0;
                ASSERT_TRUE(synthetic::Compute(test, derived, averageType, seconds, seconds));
                std::string exercise;
                derived.ComputeKinora(warnings);
                derived.ComputeKinoraIndexes(exercise);
                warnings += "/" + exercise;
            };
            GXVisit wholeTest(static_cast<int>(REST_END), static_cast<int>(item.recoveryStart), true);
            GXVisit gapTest(static_cast<int>(REST_END), static_cast<int>(item.recoveryStart), true);
            QVXGXDerivedData whole, withGap;
            std::string wholeWarnings, gapWarnings;
            compute(whole, wholeTest, {}, wholeWarnings);
            compute(withGap, gapTest, item.gap, gapWarnings);
            const std::string label = std::string(item.where) + ", averaging " + std::to_string(averageType) +
                                      ", ramp to " + std::to_string(int(item.recoveryStart));
            EXPECT_EQ(gapWarnings, wholeWarnings) << label;

            // What one window of the ramp moves each result by; a gap may move
            // it by up to that, allowed one and a half.
            const double windows = (item.recoveryStart - REST_END) / WINDOW_SECONDS;
            const double uptakeStep = 2600.0 / windows;
            double energy = 0.0, FVC = 0.0, VO2Max = 0.0, maxWork = 0.0;
            whole.GetKinoraPredictedValues(energy, FVC, VO2Max, maxWork);
            struct Reader
            {
                int id;
                double window;
            };
            const Reader readers[] = {
                {314, 5.0}, // heart rates rounded up to 5
                {322, 5.0},
                {319, uptakeStep / VO2Max * 166.66},
                {321, uptakeStep / VO2Max * 238.0},
                {323, 230.0 / windows / maxWork * 125.0},
                {324, uptakeStep * 118.0 / (15.0 * whole.GetKinoraValue(314))},
                {328, (1.1 - item.rampStartRER) / windows * 625.0},
                // The resting rows: VO2 varies by up to 7 mL/min, RER, rates and heart rate not at all.
                {329, 7.0 * Single(6.95F) / energy * 100.0},
                {318, 0.0},
                {332, 0.0},
                {333, 0.0}};
            for (const Reader& reader : readers)
            {
                EXPECT_EQ(withGap.IsKinoraValueComputed(reader.id), whole.IsKinoraValueComputed(reader.id))
                    << reader.id << " " << label;
                EXPECT_NEAR(withGap.GetKinoraValue(reader.id), whole.GetKinoraValue(reader.id),
                            1.5 * reader.window + 1e-9)
                    << reader.id << " " << label;
            }
        }
}

// An index computed from a value the test does not have is no result: the
// biological age weighs the work index, which a test without work lacks;
// the breathing factor is the expired CO2, which measured channels lack.
TEST(QVXGXKinora, AnIndexFromAMissingValueIsNoResult)
{
    struct Case
    {
        const char* missing;
        std::vector<int> ids;
        // With the input the breaths carry every gas channel.
        bool everyChannelWithInput;
        void (*fill)(GXVisit& test, bool withInput);
    };
    const Case cases[] = {
        {"no work measured",
         {323, 315, 316},
         false,
         [](GXVisit& test, bool withInput)
         {
             test.visit.GetGXTest().SetScriptType(withInput ? 0 : 1);
             FillKinoraTest(test, 120, 720);
         }},
        {"no expired CO2 measured",
         {317},
         true,
         [](GXVisit& test, bool withInput)
         {
             if (withInput)
                 synthetic::FillRampTest(test, 300);
             else
                 FillKinoraTest(test, 120, 720);
         }},
    };
    for (const Case& item : cases)
        for (bool withInput : {true, false})
        {
            GXVisit test(120, 720, !(withInput && item.everyChannelWithInput));
            SetAge(test, 45);
            test.visit.SetVisitAuxData(3, "20");
            test.visit.SetVisitAuxData(4, "120/80");
            test.visit.SetVisitAuxData(5, "125/85");
            test.visit.GetGXPredicteds().VO2HRBike = 15.0;
            item.fill(test, withInput);
            QVXGXDerivedData derived;
            ASSERT_TRUE(synthetic::Compute(test, derived, 0));
            std::string warnings;
            derived.ComputeKinora(warnings);
            derived.ComputeKinoraIndexes(warnings);
            for (int id : item.ids)
            {
                EXPECT_EQ(derived.IsKinoraValueComputed(id), withInput) << item.missing << " " << id;
                if (withInput)
                    EXPECT_GT(derived.GetKinoraValue(id), 0.0) << item.missing << " " << id;
                else
                    EXPECT_EQ(derived.GetKinoraValue(id), 0.0) << item.missing << " " << id;
            }
        }
}

// A heart rate or work never measured (0 on every breath) gives no result
// built on it: every result computed without it is the one the test with it
// gives.
TEST(QVXGXKinora, AChannelNeverMeasuredGivesNoResultBuiltOnIt)
{
    auto compute = [](GXVisit& test, QVXGXDerivedData& derived, CHANNEL_ID unmeasured)
    {
        SetAge(test, 45);
        test.visit.SetVisitAuxData(3, "20");
        test.visit.SetVisitAuxData(4, "120/80");
        test.visit.SetVisitAuxData(5, "125/85");
        test.visit.GetGXPredicteds().VO2HRBike = 15.0;
        FillKinoraTest(test, 120, 720);
        if (unmeasured != CHAN_Time)
        {
            QVXGXSourceData& data = test.RawData();
            for (int record = 0; record < data.GetTracePointCount(); ++record)
                data.SetValue(unmeasured, record, 0.0);
        }
        ASSERT_TRUE(synthetic::Compute(test, derived, 0));
        std::string warnings;
        derived.PrepareKinora(warnings);
        derived.ComputeKinora(warnings);
        derived.ComputeKinoraIndexes(warnings);
    };
    GXVisit measuredTest(120, 720, true);
    QVXGXDerivedData measured;
    compute(measuredTest, measured, CHAN_Time);
    for (const CHANNEL_ID channel : {CHAN_HR, CHAN_Watts})
    {
        GXVisit test(120, 720, true);
        QVXGXDerivedData derived;
        compute(test, derived, channel);
        for (int id = QVXGXDerivedData::KINORA_FIRST_ID; id <= QVXGXDerivedData::KINORA_LAST_ID; ++id)
            if (derived.IsKinoraValueComputed(id))
            {
                EXPECT_EQ(derived.GetKinoraValue(id), measured.GetKinoraValue(id)) << channel << " " << id;
            }
    }
}
