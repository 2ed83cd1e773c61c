/*
 * Checks how the derived values of a blood sample follow from the measured ones. RestingSample
 * fills an effort with inputs, its pressures converted to kPa, SeaLevelVisit supplies the
 * barometric pressure, and ComputeVariables writes its results into the same effort by variable
 * id. Expected values are worked out in mmHg and converted where the result is a pressure. A
 * result keeps its earlier content when its inputs are out of range, and a value flagged as manual
 * is used as it stands instead of being replaced.
 */
#include "QVXBloodEffort.h"
#include "QVXVisit.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Has to be the same rounded factor as in the calculation: the pressures are compared to within
// 1e-9, so a more exact factor would make them fail.
constexpr double KilopascalsPerMillimetre = 0.1333;

// Ids of the blood values the tests set and read.
enum BloodId
{
    FIO2 = 152,
    PaO2 = 153,
    PaCO2 = 154,
    pH = 155,
    Hgb = 156,
    BaseExcess = 158,
    SvO2 = 159,
    CaO2 = 160,
    PAaO2 = 161,
    COHb = 163,
    SaO2 = 165,
    QspQt = 166,
    HCO3 = 167,
    PAO2Alv = 168,
    // Haemoglobin in grams per litre, ten times the figure stored under Hgb.
    HgbGmL = 198,
    CavO2 = 221,
    PavO2 = 222,
    PvO2 = 234,
    vpH = 235,
    PvCO2 = 239,
    CvO2 = 240,
};

double Kilopascals(double millimetres)
{
    return millimetres * KilopascalsPerMillimetre;
}

// A resting arterial and mixed-venous sample at sea level, room air.
QVXBloodEffort RestingSample()
{
    QVXBloodEffort effort;
    effort.SetVariable(FIO2, 21.0);
    effort.SetVariable(PaO2, Kilopascals(95.0));
    effort.SetVariable(PaCO2, Kilopascals(40.0));
    effort.SetVariable(pH, 7.40);
    effort.SetVariable(Hgb, 15.0);
    effort.SetVariable(PvO2, Kilopascals(40.0));
    effort.SetVariable(PvCO2, Kilopascals(46.0));
    effort.SetVariable(vpH, 7.37);
    return effort;
}

QVXVisit SeaLevelVisit()
{
    QVXVisit visit;
    visit.SetBarPress(760.0f);
    return visit;
}
} // namespace

TEST(QVXBloodEffortCalculate, NewSampleIsManualWithOnlyTheHaemoglobinCapacity)
{
    QVXBloodEffort effort;
    EXPECT_TRUE(effort.GetEffortManual());
    // 1.34 mL of oxygen per gram of haemoglobin, the factor in the content formulas further down.
    EXPECT_DOUBLE_EQ(effort.GetVariable(220), 1.34);
    for (int id : {FIO2, PaO2, SaO2, CaO2, QspQt, HgbGmL})
        EXPECT_EQ(effort.GetVariable(id), 0.0) << id;
}

// Kelman's equation against the published oxygen-dissociation curve
// (Severinghaus): P50 26.8 mmHg, 75 % at 40 mmHg, 97.5 % at 100 mmHg.
TEST(QVXBloodEffortCalculate, KelmanSaturationFollowsTheDissociationCurve)
{
    // The result is a fraction and not per cent, so the tests below multiply it by 100 before
    // comparing it with a stored saturation.
    EXPECT_NEAR(QVXBloodEffort::KelmanSaturation(26.8), 0.50, 0.01);
    EXPECT_NEAR(QVXBloodEffort::KelmanSaturation(40.0), 0.75, 0.01);
    EXPECT_NEAR(QVXBloodEffort::KelmanSaturation(100.0), 0.975, 0.003);
    EXPECT_EQ(QVXBloodEffort::KelmanSaturation(0.0), 0.0);
}

TEST(QVXBloodEffortCalculate, AlveolarGasAndAcidBaseAsWorkedOnPaper)
{
    QVXBloodEffort effort = RestingSample();
    QVXVisit visit = SeaLevelVisit();
    effort.ComputeVariables(&visit);

    // (760 - 47) x 0.21 - 40 x (79 x 0.0125 + 0.21) = 101.83 mmHg.
    EXPECT_NEAR(effort.GetVariable(PAO2Alv), 101.83 * KilopascalsPerMillimetre, 1e-9);
    // 0.031 x 40 x 10^1.3 = 24.741; 0.775 x 24.741 + 26.88 x 7.4 - 217.9 = 0.186.
    EXPECT_NEAR(effort.GetVariable(HCO3), 24.741, 0.0005);
    // The figures worked on paper are rounded to three decimals, hence a tolerance of half a unit
    // in the last place.
    EXPECT_NEAR(effort.GetVariable(BaseExcess), 0.186, 0.0005);
    EXPECT_NEAR(effort.GetVariable(PAaO2), (101.83 - 95.0) * KilopascalsPerMillimetre, 1e-9);
    EXPECT_NEAR(effort.GetVariable(PavO2), (95.0 - 40.0) * KilopascalsPerMillimetre, 1e-9);
    EXPECT_TRUE(effort.IsModified());
}

TEST(QVXBloodEffortCalculate, ContentsAndShuntFromTheSaturations)
{
    QVXBloodEffort effort = RestingSample();
    QVXVisit visit = SeaLevelVisit();
    effort.ComputeVariables(&visit);

    // At pH 7.4 and a PaCO2 of 40 mmHg both terms of the exponent used below for the venous sample
    // would be zero, so the arterial pressure enters the curve unshifted.
    const double SaO2Percent = 100.0 * QVXBloodEffort::KelmanSaturation(95.0);
    EXPECT_NEAR(effort.GetVariable(SaO2), SaO2Percent, 1e-9);
    EXPECT_GT(effort.GetVariable(SaO2), 96.5);
    // Venous: exponent 0.06 x (log 40 - log 46) + 0.4 x (7.37 - 7.4).
    const double venousExponent = 0.06 * (std::log10(40.0) - std::log10(46.0)) + 0.4 * (7.37 - 7.4);
    // The exponent is about -0.0156, so the venous 40 mmHg enters the curve as about 38.6 mmHg.
    const double SvO2Percent =
        100.0 * QVXBloodEffort::KelmanSaturation(40.0 * std::pow(10.0, venousExponent));
    EXPECT_NEAR(effort.GetVariable(SvO2), SvO2Percent, 1e-9);

    // Bound plus dissolved oxygen: 0.01 turns the per cent into a fraction, and each mmHg
    // dissolves 0.0031.
    const double arterialContent = 1.34 * SaO2Percent * 15.0 * 0.01 + 0.0031 * 95.0;
    const double venousContent = 1.34 * SvO2Percent * 15.0 * 0.01 + 0.0031 * 40.0;
    EXPECT_NEAR(effort.GetVariable(CaO2), arterialContent, 1e-9);
    EXPECT_NEAR(effort.GetVariable(CvO2), venousContent, 1e-9);
    EXPECT_NEAR(effort.GetVariable(CavO2), arterialContent - venousContent, 1e-9);

    // PAO2 101.83 lies in (100, 125]: end-capillary saturation 1 - 0.015 - 0.02.
    const double endCapillary = 1.34 * 15.0 * (1.0 - 0.015 - 0.02) + 0.0031 * 95.0;
    // The dissolved part of the end-capillary content uses the arterial 95 mmHg and not the
    // alveolar pressure. It therefore cancels in the numerator, which leaves only the difference
    // in bound oxygen.
    EXPECT_NEAR(effort.GetVariable(QspQt),
                100.0 * (endCapillary - arterialContent) / (endCapillary - venousContent), 1e-9);
}

TEST(QVXBloodEffortCalculate, RecalculatingGivesWhatTheFirstCalculationGave)
{
    QVXBloodEffort effort = RestingSample();
    QVXVisit visit = SeaLevelVisit();
    effort.ComputeVariables(&visit);
    // The copy keeps the first results. A result that the second run took as input would drift
    // away from it, for instance haemoglobin, which is held in two units that are derived from
    // each other.
    QVXBloodEffort once = effort;
    effort.ComputeVariables(&visit);
    for (int id : {SaO2, SvO2, CaO2, CvO2, CavO2, QspQt, HCO3, BaseExcess, PAO2Alv, PAaO2, Hgb, HgbGmL})
        EXPECT_DOUBLE_EQ(effort.GetVariable(id), once.GetVariable(id)) << id;
}

TEST(QVXBloodEffortCalculate, GuardedRangesLeaveTheirResultsAlone)
{
    struct Case
    {
        const char* name;
        int inputId;
        double inputValue;
        int resultId;
    };
    const Case cases[] = {
        {"acidotic pH keeps HCO3", pH, 6.85, HCO3},
        {"acidotic pH keeps base excess", pH, 6.85, BaseExcess},
        {"low haemoglobin keeps CaO2", Hgb, 4.9, CaO2},
        {"low haemoglobin keeps CvO2", Hgb, 4.9, CvO2},
        {"FIO2 above 100 gives no shunt", FIO2, 100.5, QspQt},
    };
    QVXVisit visit = SeaLevelVisit();
    for (const Case& c : cases)
    {
        QVXBloodEffort effort = RestingSample();
        effort.SetVariable(c.inputId, c.inputValue);
        // The planted 42 shows whether the result was written at all: a guard has to leave it
        // alone, not set it to 0.
        effort.SetVariable(c.resultId, 42.0);
        effort.ComputeVariables(&visit);
        EXPECT_EQ(effort.GetVariable(c.resultId), 42.0) << c.name;
    }
}

TEST(QVXBloodEffortCalculate, HaemoglobinInGramsPerLitreWins)
{
    QVXBloodEffort effort;
    effort.SetVariable(HgbGmL, 150.0);
    effort.SetVariable(Hgb, 12.0);
    QVXVisit visit = SeaLevelVisit();
    effort.ComputeVariables(&visit);
    // 150 g/L becomes 15 g/dL and replaces the 12 that was entered; with no litre figure, the
    // conversion below runs the other way.
    EXPECT_DOUBLE_EQ(effort.GetVariable(Hgb), 15.0);

    QVXBloodEffort onlyGramsPerDecilitre;
    onlyGramsPerDecilitre.SetVariable(Hgb, 12.0);
    onlyGramsPerDecilitre.ComputeVariables(&visit);
    EXPECT_DOUBLE_EQ(onlyGramsPerDecilitre.GetVariable(HgbGmL), 120.0);
}

TEST(QVXBloodEffortCalculate, ManualValuesStayAndAreUsed)
{
    QVXBloodEffort effort = RestingSample();
    effort.SetVariable(SaO2, 92.0);
    effort.SetVariableManual(SaO2, true);
    QVXVisit visit = SeaLevelVisit();
    effort.ComputeVariables(&visit);
    EXPECT_EQ(effort.GetVariable(SaO2), 92.0);
    // The content is built on the entered 92 per cent and not on the saturation the curve would
    // give for 95 mmHg.
    EXPECT_NEAR(effort.GetVariable(CaO2), 1.34 * 92.0 * 15.0 * 0.01 + 0.0031 * 95.0, 1e-9);

    QVXCapturedReports reports;
    effort.SetVariableManual(pH, false);
    effort.SetVariableManual(pH, true);
    // The two calls together leave a single message, and the flag ends up set.
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Variable: 155 not manually entered."});
    EXPECT_TRUE(effort.IsVariableManual(pH));
}

TEST(QVXBloodEffortCalculate, PureOxygenShuntWithoutHaemoglobin)
{
    QVXBloodEffort effort;
    effort.SetVariable(FIO2, 100.0);
    effort.SetVariable(PaO2, Kilopascals(500.0));
    effort.SetVariable(PaCO2, Kilopascals(40.0));
    // Entered directly, since there is no haemoglobin from which to work out the contents.
    effort.SetVariable(CavO2, 5.0);
    QVXVisit visit = SeaLevelVisit();
    effort.ComputeVariables(&visit);
    // On pure oxygen the alveolar pressure is 760 - 47 - 40 = 673 mmHg, 173 above the arterial
    // one. That difference dissolves 0.5363, so the shunt is 0.5363 / 5.5363, about 9.7 per cent.
    const double excess = 0.0031 * (760.0 - 47.0 - 40.0 - 500.0);
    EXPECT_NEAR(effort.GetVariable(QspQt), 100.0 * excess / (excess + 5.0), 1e-9);
}

TEST(QVXBloodEffortCalculate, WithoutAVisitNothingChanges)
{
    QVXBloodEffort effort = RestingSample();
    QVXCapturedReports reports;
    effort.ComputeVariables(nullptr);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Visit does not exist."});
    EXPECT_EQ(effort.GetVariable(SaO2), 0.0);
    // Setting the inputs did not mark the effort as modified either, so the flag would show a
    // calculation that had gone ahead.
    EXPECT_FALSE(effort.IsModified());
}
