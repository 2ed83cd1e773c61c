/*
 * Checks the derived breath table against values worked by hand from synthetic breaths. The usual
 * path is to set up a GXVisit, add raw breaths or trace points, let synthetic::Compute initialize
 * and fill a QVXGXDerivedData, then read cells back. The table keeps the first raw breath as row
 * 0, which the breath count leaves out, so breath index 0 is row 1: GetBreathValue counts breaths,
 * while GetCellValue and SetCellValue count rows. Settings such as limits, exclusions and events
 * must be in place before the computation. The last argument of the value readers chooses whether
 * a missing value comes back as EMPTY (true) or as 0 (false).
 */
#include "QVXGXDerivedData.h"

#include "QVXCapturedReports.h"
#include "QVXSyntheticBreaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using synthetic::GXVisit;
using synthetic::MeasuredBreath;

namespace
{
// The marker for "no value", distinct from a real 0. Tests compare with it exactly, so it must be
// the same constant that the class returns.
constexpr float EMPTY = QVXGXDerivedData::EMPTY;

// Rest at 0, 3, 6 ... s with the given measured values.
void AddMeasuredBreaths(GXVisit& test, int count, double VO2 = 300.0, double VCO2 = 250.0)
{
    // A count of n gives n rows but only n - 1 breaths, because the first one becomes row 0.
    // Callers therefore ask for at least two to get one readable breath.
    for (int index = 0; index < count; ++index)
    {
        // A fresh breath each time, so the fields not set here keep their defaults. Later
        // expectations rest on those defaults: ventilation 10 L/min STPD, tidal volume 1000 mL and
        // heart rate 80.
        MeasuredBreath breath;
        breath.time = 3.0 * index;
        breath.VO2 = VO2;
        breath.VCO2 = VCO2;
        synthetic::AddMeasuredBreath(test.RawData(), breath);
    }
}

// Saturated water vapour pressure, mmHg, as tables give it near room and
// mouth temperature.
double WaterVapour(double celsius)
{
    // At 37 °C the exponent is 0 and the result is 47.07. At 22 °C it gives about 19.82 and at 34
    // °C about 39.90. The cubic used for the conversion factors gives about 19.88 and 39.85
    // instead, so the two are not interchangeable: this one belongs to the density checks.
    return 47.07 * std::pow(10.0, 6.36 * (celsius - 37.0) / (celsius + 232.0));
}
} // namespace

TEST(QVXGXDerivedData, CalcTableHas224ColumnsInItsOrder)
{
    struct Case
    {
        int calc;
        int column;
    };
    // Columns follow the table's own order, not the calc number: 585 sits at 133, ahead of 197 at
    // 168. A number without a column takes no space, so 77 at 74 directly follows 74 at 73. Gaps,
    // zero, negative numbers and 587 answer -1.
    const Case cases[] = {{1, 0},     {74, 73},   {77, 74},   {106, 103}, {112, 104}, {142, 130},
                          {585, 133}, {197, 168}, {200, 169}, {514, 192}, {540, 221}, {224, 223},
                          {75, -1},   {107, -1},  {181, -1},  {0, -1},    {587, -1},  {-3, -1}};
    for (const Case& item : cases)
        EXPECT_EQ(QVXGXDerivedData::CalcToColumn(item.calc), item.column) << item.calc;
    // The thousands are a prefix on the calc number, so all four variables reach the same column.
    for (int variable : {58, 1058, 2058, 3058})
        EXPECT_EQ(QVXGXDerivedData::VariableToCalc(variable), 58);
    EXPECT_TRUE(QVXGXDerivedData::IsVariable(3022));
    // A valid prefix is not enough: 1075 reduces to 75, which has no column.
    EXPECT_FALSE(QVXGXDerivedData::IsVariable(1075));
}

TEST(QVXGXDerivedData, InitializeRefusesAMissingArgumentWithItsMessage)
{
    GXVisit test;
    QVXGXDerivedData derived;
    const QVXMenSourceData& events = test.visit.GetGXTest().GetManuallyEnteredData();
    // Must exist before the calls below, since it collects the messages they report. The four
    // calls each omit a different argument, so the list also fixes which message belongs to which
    // argument.
    QVXCapturedReports reports;
    EXPECT_FALSE(derived.Initialize(nullptr, &events, &test.patient, &test.visit));
    EXPECT_FALSE(derived.Initialize(&test.RawData(), nullptr, &test.patient, &test.visit));
    EXPECT_FALSE(derived.Initialize(&test.RawData(), &events, nullptr, &test.visit));
    EXPECT_FALSE(derived.Initialize(&test.RawData(), &events, &test.patient, nullptr));
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid GX source data.", "Invalid Men source data.",
                                        "No patient data.", "No visit data."}));
    EXPECT_FALSE(derived.IsInitialized());
    EXPECT_EQ(derived.GetBreathCount(), 0);
    // Computing after a refused Initialize has to be harmless and must leave the object
    // uncomputed.
    derived.Compute(synthetic::Average(0), true);
    EXPECT_FALSE(derived.IsComputed());
}

TEST(QVXGXDerivedData, EmptySourceDataGivesNoRowsAndNeutralQueries)
{
    GXVisit test;
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 1));
    EXPECT_EQ(derived.GetRowCount(), 0);
    EXPECT_EQ(derived.GetBreathCount(), 0);
    EXPECT_EQ(derived.GetBreathIndexFromTime(10), 0);
    EXPECT_EQ(derived.GetBreathValue(0, 58, false), 0.0);
    EXPECT_EQ(derived.GetSummaryValue(3058, 10205), EMPTY);
    // The two detectors say "nothing found" differently, 0 for AT and -1 for RC, so callers cannot
    // share one check.
    EXPECT_EQ(derived.DetectAT(), 0);
    EXPECT_EQ(derived.DetectRC(), -1);
}

TEST(QVXGXDerivedData, BreathFilterKeepsTheLimitsAndDropsWhatFallsShort)
{
    GXVisit test(120, 1500, true);
    QVXGXTest& gx = test.visit.GetGXTest();
    // Both limits are inclusive bounds on what stays. The second breath has 500 / 400 = 1.25,
    // exactly the maximum, and is kept.
    gx.SetMaxRER(1.25);
    gx.SetMinVO2(100.0);
    const double VO2s[] = {400.0, 400.0, 99.99, 400.0};
    const double VCO2s[] = {300.0, 500.0, 300.0, 300.0};
    for (int index = 0; index < 4; ++index)
    {
        MeasuredBreath breath;
        breath.time = 3.0 * index;
        breath.VO2 = VO2s[index];
        breath.VCO2 = VCO2s[index];
        synthetic::AddMeasuredBreath(test.RawData(), breath);
    }
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 0));
    // Row 0 stays whatever it holds; RER 1.25 stays; VO2 99.99 goes.
    ASSERT_EQ(derived.GetBreathCount(), 2);
    EXPECT_FLOAT_EQ(derived.GetBreathValue(0, 60, false), 1.25F);
    // Breath index 1 is the raw breath at 9 s: the rows close up after filtering, so an index is a
    // position among kept breaths and not in the source data.
    EXPECT_FLOAT_EQ(derived.GetBreathValue(1, 22, false), 9.0F);
}

TEST(QVXGXDerivedData, ExclusionWindowIncludesItsEnd)
{
    GXVisit test(120, 1500, true);
    AddMeasuredBreaths(test, 5);
    // The breaths lie at 0, 3, 6, 9 and 12 s. With 9 s counted as inside the window, 3 and 12 s
    // remain beside row 0.
    test.visit.GetGXTest().AddExclusion(5, 9);
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 0));
    // The breaths at 6 and 9 s go.
    EXPECT_EQ(derived.GetBreathCount(), 2);
    EXPECT_FLOAT_EQ(derived.GetBreathValue(1, 3022, false), 12.0F);

    // The table is initialized again from the same raw data before the second computation. Passing
    // false leaves the exclusions unapplied, so all four breaths after row 0 come back, which also
    // shows that excluding does not remove raw data.
    ASSERT_TRUE(derived.Initialize(&test.RawData(), &test.visit.GetGXTest().GetManuallyEnteredData(),
                                   &test.patient, &test.visit));
    derived.Compute(synthetic::Average(0), false);
    EXPECT_EQ(derived.GetBreathCount(), 4);
}

TEST(QVXGXDerivedData, UnknownChannelLosesItsValuesWithReports)
{
    GXVisit test(120, 1500, true);
    // Added after the channels that the visit already has, so its value is the last one, 7.0, in
    // the trace points below.
    test.RawData().AddChannel(CHAN_BoxPr, 1, true, QVXSourceData::SAMPLE_WIDTH_32);
    for (int index = 0; index < 3; ++index)
        test.RawData().AddTracePoint({3.0 * index, 3.0, 1000.0, 300.0, 250.0, 10.0, 80.0, 0.0, 7.0});
    QVXCapturedReports reports;
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 0));
    // The channel itself is reported once, then the failed store once for each of the three trace
    // points. The breaths survive with their other values.
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid channel: 6.", "Invalid calc index: -1.",
                                        "Invalid calc index: -1.", "Invalid calc index: -1."}));
    EXPECT_EQ(derived.GetBreathCount(), 2);
}

TEST(QVXGXDerivedData, ReadersOutsideTheRowsAnswerEmptyOrZero)
{
    GXVisit test(120, 1500, true);
    AddMeasuredBreaths(test, 3);
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 0));
    // Reading out of range is quiet. Three raw breaths make rows 0 to 2, so breath index 2 would
    // be row 3 and is already past the end.
    EXPECT_EQ(derived.GetBreathValue(-1, 58, true), EMPTY);
    EXPECT_EQ(derived.GetBreathValue(-1, 58, false), 0.0);
    EXPECT_EQ(derived.GetBreathValue(2, 58, true), EMPTY);
    EXPECT_EQ(derived.GetCellValue(3, 58, true), EMPTY);
    EXPECT_EQ(derived.GetCellValue(1, 75, true), EMPTY);
    EXPECT_FLOAT_EQ(derived.GetRowValue(1, 2058, false), 300.0F);

    // Created after the computation, so the list holds just what the writes and overrides below
    // report. Unlike the readers, these do report a bad row or calc number.
    QVXCapturedReports reports;
    derived.SetCellValue(3, 58, 1.0F);
    derived.SetCellValue(1, 75, 1.0F);
    EXPECT_EQ(derived.OverrideCellValue(5, 68, 539), 0.0F);
    EXPECT_EQ(derived.OverrideCellValue(1, 68, 75), 0.0F);
    // The texts are compared exactly, including the spacing after "Count:", which differs between
    // the setter and the override.
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{"Invalid breath index.\nIndex: 3\nCount:3", "Invalid calc index: -1.",
                                        "Invalid breath index.\nIndex: 5\nCount: 3",
                                        "Invalid calc override index: -1."}));
}

TEST(QVXGXDerivedData, OverrideCellTakesOnlyAnOverrideThatIsSet)
{
    GXVisit test(120, 1500, true);
    AddMeasuredBreaths(test, 2);
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 0));
    // An override of 0 counts as not set, just as EMPTY does, so the measured heart rate of 80
    // stands.
    derived.SetCellValue(1, 539, 0.0F);
    EXPECT_FLOAT_EQ(derived.OverrideCellValue(1, 68, 539), 80.0F);
    derived.SetCellValue(1, 539, EMPTY);
    EXPECT_FLOAT_EQ(derived.OverrideCellValue(1, 68, 539), 80.0F);
    // The event heart rate wins every time it is read, the cell written or not.
    derived.SetCellValue(1, 539, 95.0F);
    EXPECT_FLOAT_EQ(derived.CalcValue(1, 68), 95.0F);
    derived.SetCellValue(1, 68, 80.0F);
    EXPECT_FLOAT_EQ(derived.CalcValue(1, 68), 95.0F);
    // With neither the cell nor its override set, the answer is 0 and not EMPTY.
    derived.SetCellValue(1, 68, EMPTY);
    derived.SetCellValue(1, 539, EMPTY);
    EXPECT_FLOAT_EQ(derived.OverrideCellValue(1, 68, 539), 0.0F);
}

TEST(QVXGXDerivedData, MeasuredValuesAreAveragedNotRecomputed)
{
    for (bool screenReader : {false, true})
    {
        GXVisit test(120, 1500, true);
        if (screenReader)
        {
            // The second pass changes a byte of the test record and the hardware ID. The expected
            // mean is the same in both passes, so averaging of measured values must not depend on
            // either.
            test.RawData().GetTestRecord().BytesAt201[3] = 0;
            test.visit.GetGXTest().SetHardwareID(14);
        }
        const double VO2s[] = {300.0, 300.0, 330.0, 360.0};
        for (int index = 0; index < 4; ++index)
        {
            MeasuredBreath breath;
            breath.time = 3.0 * index;
            breath.VO2 = VO2s[index];
            synthetic::AddMeasuredBreath(test.RawData(), breath);
        }
        QVXGXDerivedData derived;
        // The averaging argument of 1 gives a mean over three rows here: (300 + 330 + 360) / 3 =
        // 330. Without averaging the third breath would read 360, and with row 0 included the mean
        // would be 322.5.
        ASSERT_TRUE(synthetic::Compute(test, derived, 1));
        EXPECT_TRUE(derived.GetCalcFlags(QVXGXDerivedData::CalcToColumn(58)).averaged);
        // The running mean of breaths 1..3 of the third breath row.
        EXPECT_FLOAT_EQ(derived.GetBreathValue(2, 58, false), 330.0F) << screenReader;
    }
}

TEST(QVXGXDerivedData, CanopyTestsAverageTheirGasExchange)
{
    GXVisit test;
    // No breaths are added: the flags depend on the test's settings, so they can be checked on an
    // empty table.
    test.visit.GetGXTest().SetScriptType(2);
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 0));
    for (int calc : {57, 58, 187, 188})
    {
        const QVXGXDerivedData::CalcFlags& flags = derived.GetCalcFlags(QVXGXDerivedData::CalcToColumn(calc));
        // Averaged and recomputed are alternatives for a column. These gas exchange columns take
        // the mean of their own values instead of being worked out again from averaged inputs.
        EXPECT_TRUE(flags.averaged && !flags.recompute) << calc;
    }
    const QVXGXDerivedData::CalcFlags& heartRate = derived.GetCalcFlags(QVXGXDerivedData::CalcToColumn(68));
    EXPECT_FALSE(heartRate.averaged || heartRate.recompute);
}

// 22 °C, 740 mmHg: the conversion factors worked by hand.
TEST(QVXGXDerivedData, ConstantsOfTheVisitConditions)
{
    GXVisit test;
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 0));
    std::string text;
    struct Case
    {
        int id;
        double value;
    };
    // The cubic in °C used by the conversion factors, about 19.88 mmHg at 22 °C. The factors take
    // whole kelvin offsets, so 22, 34 and 37 °C become 295, 307 and 310.
    const double roomWater = 0.68 * 22 + 2.4 - 0.008 * 22 * 22 + 0.0006 * 22 * 22 * 22;
    const double mouthWater = 0.68 * 34 + 2.4 - 0.008 * 34 * 34 + 0.0006 * 34 * 34 * 34;
    // The 693 is 740 - 47, the barometric pressure less the water vapour at body temperature. It
    // is fixed at 47 there, while the room and mouth terms use the cubic.
    const Case cases[] = {{3, roomWater},
                          {15, (740.0 - roomWater) / 740.0},
                          {16, 273.0 / 295.0 * 740.0 / 760.0},
                          {17, 863.0 / 693.0},
                          {18, (740.0 - mouthWater) / (740.0 - roomWater) * 295.0 / 307.0},
                          {19, (740.0 - mouthWater) / 693.0 * 310.0 / 307.0},
                          {501, 75.0},
                          {578, 34.0}};
    // The tolerance is relative because the values run from below 1 to 75 and come back in single
    // precision.
    for (const Case& item : cases)
        EXPECT_NEAR(derived.GetConstantValue(item.id, text), item.value, item.value * 1e-6) << item.id;
    derived.GetConstantValue(17, text);
    // The text is filled as name, value with six decimals and id, separated by tabs. An unknown id
    // keeps the three fields but leaves the value blank.
    EXPECT_EQ(text, "STPDToBTPS\t1.245310\t17");
    EXPECT_EQ(derived.GetConstantValue(2, text), EMPTY);
    EXPECT_EQ(text, "Unknown Const Calc\t\t2");
}

TEST(QVXGXDerivedData, BarometricPressureOfZeroStaysFinite)
{
    GXVisit test;
    test.visit.SetBarPress(0.0F);
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 0));
    std::string text;
    // The fixed 47 keeps this divisor at -47 when the pressure is 0, giving about -18.4. Constant
    // 15 divides by the pressure itself and has to answer 0 instead.
    EXPECT_FLOAT_EQ(derived.GetConstantValue(17, text), static_cast<float>(863.0 / -47.0));
    EXPECT_EQ(derived.GetConstantValue(15, text), 0.0F);
    // Percentages times molar masses of dry air. At zero pressure the water vapour share is left
    // out, so the density term reduces to dry air.
    const double dryAir = 28.0134 * 78.084 + 31.9988 * 20.946 + 44.098 * 0.033 + 39.948 * 0.934;
    EXPECT_FLOAT_EQ(derived.GetConstantValue(571, text), static_cast<float>(std::sqrt(dryAir / 295.15)));
}

// One breath through the whole gas path, against the textbook chain: VE at
// room conditions, dried, to STPD, and the Haldane transform of the
// fractions.
TEST(QVXGXDerivedData, GasExchangeIsTheHaldaneTransformAtSTPD)
{
    GXVisit test;
    synthetic::Breath breath;
    breath.time = 0.0;
    synthetic::AddBreath(test.RawData(), breath);
    // The same object is reused, so whatever is not overwritten stays as in row 0. The first
    // breath supplies the previous expired gas that the density correction needs.
    breath.time = 3.0;
    breath.expiredVolume = 1200.0;
    breath.expiredO2Fraction = 0.16;
    breath.expiredCO2Fraction = 0.045;
    synthetic::AddBreath(test.RawData(), breath);
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 0));
    ASSERT_EQ(derived.GetBreathCount(), 1);

    const double pressure = 740.0;
    // Taken from the table so that the gas path can be checked apart from the density, which has
    // its own check at the end of this test.
    const double density = derived.GetCellValue(1, 20, false);
    const double roomWater = 0.68 * 22 + 2.4 - 0.008 * 22 * 22 + 0.0006 * 22 * 22 * 22;
    const double mouthWater = 0.68 * 34 + 2.4 - 0.008 * 34 * 34 + 0.0006 * 34 * 34 * 34;
    // Expired volume at the mouth (34 °C, saturated) to room conditions,
    // dried, then to STPD; 20 breaths a minute.
    const double atRoom =
        1200.0 * density * (295.0 / 307.0) * (pressure - mouthWater) / (pressure - roomWater);
    // The room terms cancel over the two steps, leaving 1200 x density x 273 / 307 x (740 - 39.85)
    // / 760. Room conditions thus reach VO2 and VCO2 only through the density.
    const double STPD = atRoom * (pressure - roomWater) / pressure * 273.0 / 295.0 * pressure / 760.0;
    // Nitrogen is neither taken up nor given off, so its share gives inspired over expired volume:
    // 0.795 / 0.7903 is about 1.0059. Room air is taken as 20.93 % O2 and 0.04 % CO2.
    const double nitrogenRatio = (1.0 - 0.16 - 0.045) / (1.0 - 0.2093 - 0.0004);
    const double VO2 = (0.2093 * nitrogenRatio - 0.16) * STPD * 20.0;
    const double VCO2 = (0.045 - 0.0004 * nitrogenRatio) * STPD * 20.0;
    EXPECT_NEAR(derived.GetBreathValue(0, 58, false), VO2, VO2 * 1e-5);
    EXPECT_NEAR(derived.GetBreathValue(0, 57, false), VCO2, VCO2 * 1e-5);

    // The density correction compares room air with the previous breath's
    // expired gas, both by their molar masses.
    const double roomWaterPercent = WaterVapour(22.0) * 50.0 / pressure;
    const double roomAir = (1.0 - 0.01 * roomWaterPercent) *
                               (28.0134 * 78.084 + 31.9988 * 20.946 + 44.098 * 0.033 + 39.948 * 0.934) +
                           18.015 * roomWaterPercent;
    const double mouthWaterPercent = WaterVapour(34.0) / pressure * 100.0;
    const double dry = 1.0 - 0.01 * mouthWaterPercent;
    // The 16.5 and 4.0 % are those of row 0, not the 16 and 4.5 % of the breath under test.
    // Nitrogen is the remainder after O2, CO2 and 0.934 % argon.
    const double expired = dry * (100.0 - 16.5 - 4.0 - 0.934) * 28.0134 + dry * 16.5 * 31.9988 +
                           dry * 4.0 * 44.098 + dry * 0.934 * 39.948 + mouthWaterPercent * 18.015;
    // The densities use 295.15 and 307.15 K, where the volume factors above use 295 and 307. At
    // this tolerance the two sets must not be mixed.
    EXPECT_NEAR(density, std::sqrt(roomAir / 295.15) / std::sqrt(expired / 307.15), 1e-6);
}

// Values of one measured breath (VO2 300 and VCO2 250 mL/min, 75 kg) and
// blood values merged as events, worked by hand.
TEST(QVXGXDerivedData, DerivedFormulasOfOneBreath)
{
    // Exercise from 1 s, so the event at 2 s reaches the breath at 3 s.
    GXVisit test(1, 1500, true);
    AddMeasuredBreaths(test, 2);
    QVXMenSourceData& events = test.visit.GetGXTest().GetManuallyEnteredData();
    // Events carry a clock time, and 9:00:02 is 2 s into the test. It has to fall no later than
    // the breath at 3 s for its blood values to be merged there.
    const int event = events.AddEvent(QVXOleDateTime(2024, 3, 1, 9, 0, 2));
    events.AddEventData(event, 154, 5.3);  // PaCO2, kPa
    events.AddEventData(event, 160, 20.0); // CaO2, mL/dL
    events.AddEventData(event, 240, 15.0); // CvO2, mL/dL
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 0));

    // Reads breath 0, which is row 1. With false, a missing value reads as 0 and fails the
    // comparison plainly.
    auto value = [&derived](int calc) { return static_cast<double>(derived.GetBreathValue(0, calc, false)); };
    // Weir: (3.94 VO2 + 1.11 VCO2) x 1.44 kcal/day.
    EXPECT_NEAR(value(81), (3.94 * 300.0 + 1.11 * 250.0) * 1.44, 1e-3);
    // METs at 3.5 mL/kg/min.
    EXPECT_NEAR(value(101), 300.0 / 75.0 / 3.5, 1e-6);
    EXPECT_NEAR(value(60), 250.0 / 300.0, 1e-6);
    // Fick: 300 mL/min over 5 mL/dL is 6 L/min.
    EXPECT_NEAR(value(217), 6.0, 1e-6);
    // Ventilation from the STPD value; tidal volume from the measured STPD
    // tidal volume.
    EXPECT_NEAR(value(32), 10.0 * 863.0 / 693.0, 1e-4);
    EXPECT_NEAR(value(28), 1000.0 * 863.0 / 693.0, 1e-2);
    // Mixed expired PCO2 from VCO2 / VE STPD, and Bohr-Enghoff dead space
    // against the arterial PCO2.
    const double expiredPCO2 = 250.0 / 10000.0 * 693.0 * 0.1333;
    EXPECT_NEAR(value(66), expiredPCO2, 1e-5);
    EXPECT_NEAR(value(150), value(28) * (5.3 - expiredPCO2) / 5.3, 1e-3);
    // No inspired O2 fraction is measured here, so the alveolar gas equation
    // reduces to -PaCO2 x (1 - FICO2) / R.
    EXPECT_NEAR(value(102), -5.3 * (1.0 / (250.0 / 300.0)), 1e-4);
}

TEST(QVXGXDerivedData, TidalVolumeFromVentilationAndFrequency)
{
    GXVisit test(120, 1500, true);
    for (int index = 0; index < 2; ++index)
    {
        MeasuredBreath breath;
        breath.time = 3.0 * index;
        breath.tidalVolume = 0.0;
        synthetic::AddMeasuredBreath(test.RawData(), breath);
    }
    // The tidal volumes are 0, so the minimum must be lowered or the breath filter could drop them
    // before the fallback is reached.
    test.visit.GetGXTest().SetMinTidalVol(0.0);
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 0));
    // 20 breaths a minute.
    EXPECT_NEAR(derived.GetBreathValue(0, 28, false), 10.0 * 863.0 / 693.0 / 20.0 * 1000.0, 1e-2);
}

TEST(QVXGXDerivedData, RowZeroStartsEveryRunningSum)
{
    GXVisit test;
    synthetic::FillRampTest(test, 10);
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 0));
    // Row 0 must hold a real 0 and not EMPTY, since the following rows add to it.
    for (int calc : {3, 4, 5, 6, 7, 8, 138, 139, 179, 185, 186, 220, 221, 222})
        EXPECT_EQ(derived.GetCellValue(0, calc, true), 0.0F) << calc;
    EXPECT_NE(derived.GetCellValue(1, 7, true), 0.0F);
    // The sum at row 2 is the rates of rows 1 and 2 alone, so row 0 contributes nothing.
    EXPECT_FLOAT_EQ(derived.GetCellValue(2, 7, true),
                    derived.GetCellValue(1, 81, true) + derived.GetCellValue(2, 81, true));

    // Row 0 corrects its density against an expired gas of no O2 or CO2.
    const double water = WaterVapour(34.0) / 740.0 * 100.0;
    const double dry = 1.0 - 0.01 * water;
    // Row 0 has no previous breath, so O2 and CO2 count as 0 and nitrogen fills 100 - 0.934 =
    // 99.066 % of the dry gas.
    const double mix = dry * (100.0 - 0.934) * 28.0134 + dry * 0.934 * 39.948 + water * 18.015;
    std::string text;
    const double roomDensity = derived.GetConstantValue(571, text);
    EXPECT_NEAR(derived.GetCellValue(0, 20, true), roomDensity / std::sqrt(mix / 307.15), 1e-6);
}

TEST(QVXGXDerivedData, ArterialPCO2EstimateOfAChildAt17)
{
    // For the visit in March 2024 these birthdays give ages 17 and 18, one on each side of the
    // switch of formula.
    for (int birthYear : {2007, 2006})
    {
        GXVisit test(120, 1500, true);
        test.patient.SetBirthday(QVXOleDateTime(birthYear, 1, 1, 0, 0, 0));
        AddMeasuredBreaths(test, 2);
        QVXGXDerivedData derived;
        ASSERT_TRUE(synthetic::Compute(test, derived, 0));
        auto value = [&derived](int calc)
        { return static_cast<double>(derived.GetBreathValue(0, calc, false)); };
        if (birthYear == 2007)
        {
            // Dead space from tidal volume and the height of 178 cm: 1245.3 x 0.11 + 137.06 - 21.8
            // is about 252 mL. The estimate is then 2.31 / (1 - 0.2026), about 2.90 kPa.
            const double deadSpace = value(28) * 0.11 + 178.0 * 0.77 - 21.8;
            EXPECT_NEAR(value(96), value(66) / (1.0 - deadSpace / value(28)), 1e-4);
        }
        else
            EXPECT_NEAR(value(96), (value(47) / 0.1333 * 0.9 + 5.5 - value(28) * 0.0021) * 0.1333, 1e-4);
    }
}

TEST(QVXGXDerivedData, ExerciseTimeIsEmptyBeforeExercise)
{
    GXVisit test(5, 1500, true);
    AddMeasuredBreaths(test, 4);
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 0));
    // Breaths at 3, 6 and 9 s; exercise from 5 s.
    EXPECT_EQ(derived.GetBreathValue(0, 195, true), EMPTY);
    EXPECT_EQ(derived.GetBreathValue(0, 197, true), EMPTY);
    EXPECT_FLOAT_EQ(derived.GetBreathValue(2, 195, true), 4.0F);
    EXPECT_FLOAT_EQ(derived.GetBreathValue(2, 197, true), 4.0F * 0.016666668F);
}

TEST(QVXGXDerivedData, EnergyRateAtRERExactlyOneIsTheBreathRate)
{
    GXVisit test(120, 1500, true);
    // Equal volumes make the ratio exactly 1 with no rounding, so the boundary case itself is
    // reached.
    AddMeasuredBreaths(test, 2, 300.0, 300.0);
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 0));
    EXPECT_FLOAT_EQ(derived.GetBreathValue(0, 60, false), 1.0F);
    EXPECT_FLOAT_EQ(derived.GetBreathValue(0, 206, false), derived.GetBreathValue(0, 189, false));
}

// Treadmill work is m g v sin(angle) with the speed in km/h.
TEST(QVXGXDerivedData, TreadmillWorkFromKilometresPerHour)
{
    GXVisit test(120, 1500, true);
    // The channels are appended in this order, so speed and grade are the last two values, 6.0 and
    // 10.0, of the trace points. Changing the order here means changing it there too.
    test.RawData().AddChannel(CHAN_SpeedKPH, 1, true, QVXSourceData::SAMPLE_WIDTH_32);
    test.RawData().AddChannel(CHAN_Grade, 1, true, QVXSourceData::SAMPLE_WIDTH_32);
    for (int index = 0; index < 2; ++index)
        test.RawData().AddTracePoint({3.0 * index, 3.0, 1000.0, 300.0, 250.0, 10.0, 80.0, 0.0, 6.0, 10.0});
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(test, derived, 0));
    const double metresPerSecond = 6.0 / 3.6;
    // The grade is a rise of 10 over a horizontal run of 100, so the sine is 10 / 100.5, about
    // 0.0995. The work is 75 x 9.8 x 1.667 x 0.0995, about 121.9 W.
    const double sine = 10.0 / std::sqrt(100.0 * 100.0 + 10.0 * 10.0);
    EXPECT_NEAR(derived.GetBreathValue(0, 71, false), 75.0 * 9.8 * metresPerSecond * sine, 1e-3);
    // No watts measured: the work is the treadmill work.
    EXPECT_FLOAT_EQ(derived.GetBreathValue(0, 73, false), derived.GetBreathValue(0, 71, false));
}
