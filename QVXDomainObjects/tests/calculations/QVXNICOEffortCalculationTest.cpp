/*
 * Feeds a synthetic ramp of breaths and one NICO manoeuvre to QVXNICOEffort and checks the
 * variables it works out from the rest of the visit. NICOTest builds the visit and the effort; a
 * test then adjusts blood values, body surface, birthday or start time, and only afterwards calls
 * ComputeCrossTestVariables, which reads those inputs. Expected numbers come from a separate
 * QVXGXDerivedData run over the same breaths with averaging 2, or from the formula written out in
 * the test. The cases cover the CO2 method, blood values, the oxygen method, the peak ratios and a
 * manoeuvre without a row.
 */
#include "QVXNICOEffort.h"

#include "QVXBloodEffort.h"
#include "QVXGXDerivedData.h"
#include "QVXSyntheticBreaths.h"

#include <gtest/gtest.h>

#include <cmath>

using synthetic::GXVisit;
using synthetic::MeasuredBreath;

namespace
{
// kPa per mmHg. Pressures are held in kPa, while the content formulas work in mmHg, so the tests
// multiply on the way in and divide on the way out.
constexpr double MMHG = 0.1333;

// A NICO manoeuvre 95 s into a test of breaths every 10 s; the end-tidal CO2
// gives the estimated arterial PCO2.
struct NICOTest
{
    // Passing 0 for both arguments gives breaths from which no arterial PCO2 is estimated for a
    // child, which leads to the oxygen method.
    explicit NICOTest(double tidalVolume = 1000.0, double ventilation = 10.0) : test(30, 250, true)
    {
        // The channel has to be there before the first trace point, because its value is the ninth
        // and last in each point's list.
        test.RawData().AddChannel(CHAN_FETCO2, 1, true, QVXSourceData::SAMPLE_WIDTH_32);
        // With a minimum of 0, the zero-volume breaths of the child's test do not fall below the
        // limit.
        test.visit.GetGXTest().SetMinTidalVol(0.0);
        for (int index = 0; index <= 30; ++index)
        {
            const double VO2 = 400.0 + 40.0 * index;
            test.RawData().AddTracePoint({10.0 * index, 3.0, tidalVolume, VO2, 0.9 * VO2, ventilation,
                                          80.0 + 2.0 * index, 10.0 * index, 0.055});
        }
        effort.SetEffortTime(Moment(95));
        effort.SetVariable(251, 6.0); // FeqCO2, percent
    }

    // Minutes carry over from the seconds, so 95 becomes 9:01:35. The hour is fixed, which limits
    // the argument to 0 .. 3599.
    static QVXOleDateTime Moment(int seconds)
    {
        return QVXOleDateTime(2024, 3, 1, 9, seconds / 60, seconds % 60);
    }

    // The first call creates the single blood sample, at the manoeuvre's own time; later calls
    // find it and add their variable to the same stored sample.
    void AddBlood(int variableId, double value)
    {
        QVXBloodEffortsCollection& blood = test.visit.GetBloodEfforts();
        if (blood.GetCount() == 0)
        {
            QVXBloodEffort sample;
            sample.SetEffortTime(Moment(95));
            blood.Append(sample);
        }
        blood.GetItemAs(0)->SetVariable(variableId, value);
    }

    // The derived value the effort reads: the row of 90 s, breaths smoothed
    // over the middle of seven.
    double Derived(int calc)
    {
        QVXGXDerivedData derived;
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(synthetic::Compute(test, derived, 2));
        return derived.GetCellValue(9, calc, false);
    }

    GXVisit test;
    QVXNICOEffort effort;
};
} // namespace

TEST(QVXNICOEffortCalculation, CardiacOutputByTheCO2FickMethod)
{
    NICOTest nico;
    nico.effort.ComputeCrossTestVariables(&nico.test.visit);
    const QVXNICOEffort& effort = nico.effort;

    // Elapsed minutes since the start of the test: 95 s is about 1.583.
    EXPECT_DOUBLE_EQ(effort.GetVariable(291), 95.0 / 60.0);
    const double VO2 = nico.Derived(58);
    const double VCO2 = nico.Derived(57);
    const double rate = nico.Derived(68);
    const double PaCO2 = nico.Derived(96);
    EXPECT_DOUBLE_EQ(effort.GetVariable(258), VO2);
    EXPECT_DOUBLE_EQ(effort.GetVariable(259), VCO2);
    EXPECT_DOUBLE_EQ(effort.GetVariable(260), rate);
    EXPECT_DOUBLE_EQ(effort.GetVariable(290), PaCO2);
    // The middle five of rows 3 .. 9 of a straight ramp: the VO2 of row 6.
    EXPECT_NEAR(VO2, 400.0 + 40.0 * 6.0, 1e-3);

    // (740 - 47) mmHg x 6 % in kPa.
    const double PeqCO2 = 693.0 * 6.0 * MMHG * 0.01;
    EXPECT_NEAR(effort.GetVariable(267), PeqCO2, 1e-12);
    EXPECT_NEAR(effort.GetVariable(256), PeqCO2, 1e-12);
    // Neither haemoglobin nor saturation: the CO2 content curve alone.
    const double contents = 10.8 * (std::pow(PeqCO2 / MMHG, 0.396) - std::pow(PaCO2 / MMHG, 0.396));
    // Both pressures return to mmHg for the power curve; PeqCO2 is 5.542614 / 0.1333 = 41.58.
    EXPECT_NEAR(effort.GetVariable(257), contents, 1e-9);
    // mL/min over mL/dL gives dL/min, and the factor 0.1 makes it L/min. Without an oxygen content
    // difference, 247 takes this CO2 result.
    EXPECT_NEAR(effort.GetVariable(269), VCO2 / contents * 0.1, 1e-9);
    EXPECT_NEAR(effort.GetVariable(247), VCO2 / contents * 0.1, 1e-9);
    // L/min divided by beats per minute is litres per beat; 1000 turns it into mL.
    EXPECT_NEAR(effort.GetVariable(248), effort.GetVariable(247) / rate * 1000.0, 1e-9);
    const double area = nico.test.visit.GetBSA();
    EXPECT_NEAR(effort.GetVariable(249), effort.GetVariable(247) / area, 1e-9);
    EXPECT_NEAR(effort.GetVariable(250), effort.GetVariable(248) / area, 1e-9);
    // Without blood values the arterial content is 15 g/dL at 95 %.
    EXPECT_NEAR(effort.GetVariable(270), 19.8075, 1e-12);
    // The factor 10 takes the content from mL/dL to mL/L, so 266 is in mL/min and the VO2 can be
    // set against it as a percentage.
    EXPECT_NEAR(effort.GetVariable(266), effort.GetVariable(247) * 19.8075 * 10.0, 1e-9);
    EXPECT_NEAR(effort.GetVariable(272), VO2 / effort.GetVariable(266) * 100.0, 1e-9);
    // With the VO2 of 640 this is 3.84 + 4 = 7.84.
    EXPECT_NEAR(effort.GetVariable(252), 0.006 * VO2 + 4.0, 1e-9);
    EXPECT_TRUE(effort.IsModified());
}

TEST(QVXNICOEffortCalculation, BloodValuesRefineTheContents)
{
    NICOTest nico;
    nico.AddBlood(156, 14.0);        // Hgb
    nico.AddBlood(153, 100 * MMHG);  // PaO2
    nico.AddBlood(239, 48.0 * MMHG); // PvCO2
    nico.effort.ComputeCrossTestVariables(&nico.test.visit);
    const QVXNICOEffort& effort = nico.effort;
    const double PaCO2 = nico.Derived(96) / MMHG;
    const double PeqCO2 = 693.0 * 6.0 * MMHG * 0.01;

    // The blood PvCO2 drives the content difference; the stored PvCO2
    // stays the rebreathing one.
    EXPECT_NEAR(effort.GetVariable(256), PeqCO2, 1e-12);
    // The second term corrects for haemoglobin: 14 is 1 g/dL under the reference of 15, so 0.015
    // is taken off for each mmHg of pressure difference.
    const double contents =
        10.8 * (std::pow(48.0, 0.396) - std::pow(PaCO2, 0.396)) - (48.0 - PaCO2) * (15.0 - 14.0) * 0.015;
    EXPECT_NEAR(effort.GetVariable(257), contents, 1e-9);
    // No saturation: 0.0031 x PaO2 + 19.8075.
    EXPECT_NEAR(effort.GetVariable(270), 0.0031 * 100.0 + 19.8075, 1e-9);
    // The measured 14 is stored, although the content above still rests on 15 g/dL because no
    // saturation was given.
    EXPECT_DOUBLE_EQ(effort.GetVariable(263), 14.0);
}

TEST(QVXNICOEffortCalculation, WithoutArterialPCO2TheOxygenFickMethodServes)
{
    // A child with no tidal volume has no estimated arterial PCO2.
    NICOTest nico(0.0, 0.0);
    nico.test.patient.SetBirthday(QVXOleDateTime(2014, 1, 1, 0, 0, 0));
    nico.AddBlood(160, 20.0);
    nico.AddBlood(240, 15.0);
    nico.test.visit.SetBSA(0.0F);
    nico.effort.ComputeCrossTestVariables(&nico.test.visit);
    const QVXNICOEffort& effort = nico.effort;
    EXPECT_EQ(effort.GetVariable(290), 0.0);
    EXPECT_EQ(effort.GetVariable(257), 0.0);
    EXPECT_EQ(effort.GetVariable(269), 0.0);
    // The difference of the two blood contents, 20 - 15, which then replaces the CO2 difference as
    // the divisor for 247.
    EXPECT_DOUBLE_EQ(effort.GetVariable(268), 5.0);
    EXPECT_NEAR(effort.GetVariable(247), effort.GetVariable(258) / 5.0 * 0.1, 1e-9);
    // A body surface of 0 leaves the two indexed values at 0 instead of dividing by it.
    EXPECT_EQ(effort.GetVariable(249), 0.0);
    EXPECT_EQ(effort.GetVariable(250), 0.0);
}

TEST(QVXNICOEffortCalculation, PeakRatiosAgainstTheMarkers)
{
    NICOTest nico;
    nico.effort.ComputeCrossTestVariables(&nico.test.visit);
    QVXGXDerivedData derived;
    ASSERT_TRUE(synthetic::Compute(nico.test, derived, 2));
    // The peak is read one row past the breath index the marker returns, under the same averaging
    // as the effort's own values, so both sides of the ratio are smoothed alike.
    const double peakVO2 = derived.GetCellValue(derived.GetMaxVO2Breath() + 1, 58, false);
    const double peakWork = derived.GetCellValue(derived.GetMaxWorkBreath() + 1, 73, false);
    EXPECT_NEAR(nico.effort.GetVariable(273), nico.effort.GetVariable(258) / peakVO2 * 100.0, 1e-9);
    EXPECT_NEAR(nico.effort.GetVariable(274), nico.effort.GetVariable(265) / peakWork * 100.0, 1e-9);
}

TEST(QVXNICOEffortCalculation, ManoeuvreBeforeTheFirstRowReadsNothing)
{
    NICOTest nico;
    // The start moves to 200 s, after the manoeuvre at 95 s. The elapsed time is still worked out,
    // as 95 - 200 = -105 s, but no row exists to read, so the measured and computed values stay 0.
    nico.test.visit.GetGXTest().SetStartTime(NICOTest::Moment(200));
    nico.effort.ComputeCrossTestVariables(&nico.test.visit);
    EXPECT_DOUBLE_EQ(nico.effort.GetVariable(291), -105.0 / 60.0);
    EXPECT_EQ(nico.effort.GetVariable(258), 0.0);
    EXPECT_EQ(nico.effort.GetVariable(247), 0.0);
}
