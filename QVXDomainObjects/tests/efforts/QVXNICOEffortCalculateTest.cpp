/*
 * Checks what QVXNICOEffort works out from synthetic CO2 traces, which two helpers write into the
 * effort's own source data. Calculate finds the breaths, selects points and derives the breathing
 * rate with its spread; ComputeVariables then derives the equilibrium value and the correlation.
 * The method flag steers ComputeVariables: at 1 it looks for a flat window, and Calculate puts the
 * flag back to 0, which leads to the curve fit. The curve fit therefore needs Calculate first,
 * while the window tests set the flag and leave Calculate out.
 */
#include "QVXNICOEffort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
enum NICOId
{
    FeqCO2 = 251,
    Correlation = 253,
    MeanRR = 254,
    SdRR = 255,
};

// A rebreathing trace sampled every 0.25 s: CO2 at 1 % between one-sample
// end-tidal peaks at the given seconds with the given height.
QVXNICOEffort Rebreathing(const std::vector<double>& peaks, const std::function<double(double)>& peakCO2)
{
    QVXNICOEffort effort;
    QVXNICOSourceData& data = effort.GetNICOSourceData();
    // The trace runs 2 s past the last peak: with that peak at 20 s, i goes up to 88, the point at
    // 22 s. The list must not be empty, and a peak off the 0.25 s grid would not show up.
    for (int i = 0; i <= static_cast<int>((peaks.back() + 2.0) / 0.25); ++i)
    {
        const double time = i * 0.25;
        double CO2 = 1.0;
        for (double peak : peaks)
            if (std::abs(time - peak) < 1e-9)
                CO2 = peakCO2(peak);
        data.AddTracePoint({time, CO2});
    }
    return effort;
}

QVXNICOEffort Plateau(const std::function<double(double)>& CO2At)
{
    QVXNICOEffort effort;
    for (int i = 0; i <= 100; ++i)
        effort.GetNICOSourceData().AddTracePoint({i * 0.1, CO2At(i * 0.1)});
    effort.GetNICOSourceData().SetMethodFlag(1);
    return effort;
}
} // namespace

TEST(QVXNICOEffortCalculate, BreathingRateAndItsSpreadFromTheBreathTable)
{
    QVXNICOEffort effort = Rebreathing({10.0, 12.0, 15.0, 17.0, 20.0}, [](double) { return 5.0; });
    effort.GetNICOSourceData().SetMethodFlag(1);
    effort.Calculate(nullptr);
    EXPECT_EQ(effort.GetNICOSourceData().GetMethodFlag(), 0);
    // (5 - 2) / (20 - 12) x 60; intervals 3, 2, 3 s give 20, 30, 20 /min.
    EXPECT_NEAR(effort.GetVariable(MeanRR), 22.5, 1e-12);
    // The deviations are taken from the 22.5 above, not from the 23.3 that the three rates average
    // to: -2.5, 7.5 and -2.5, squared and divided by 3 - 1.
    EXPECT_NEAR(effort.GetVariable(SdRR), std::sqrt((6.25 + 56.25 + 6.25) / 2.0), 1e-12);
    EXPECT_EQ(effort.GetNICOSourceData().GetSelectedPointCount(), 4);

    QVXNICOEffort few = Rebreathing({10.0, 12.0, 15.0}, [](double) { return 5.0; });
    few.Calculate(nullptr);
    EXPECT_EQ(few.GetVariable(MeanRR), 0.0);
    EXPECT_EQ(few.GetVariable(SdRR), 0.0);
}

TEST(QVXNICOEffortCalculate, CurveFitReadsTheEquilibriumTwentySecondsAfterTheFirstBreath)
{
    auto logarithmic = [](double t) { return 2.0 + 3.0 * std::log10(t); };
    QVXNICOEffort effort = Rebreathing({10.0, 12.0, 15.0, 17.0, 20.0}, logarithmic);
    effort.Calculate(nullptr);
    effort.ComputeVariables(nullptr);
    // The selected breaths start at 12 s.
    EXPECT_NEAR(effort.GetVariable(FeqCO2), logarithmic(32.0), 1e-9);
    EXPECT_NEAR(effort.GetVariable(Correlation), 1.0, 1e-9);

    // Without a trace the old values are overwritten with 0.0, unlike the short window trace
    // further down, which keeps its FeqCO2.
    QVXNICOEffort none;
    none.SetVariable(FeqCO2, 4.0);
    none.SetVariable(Correlation, 0.5);
    none.ComputeVariables(nullptr);
    EXPECT_EQ(none.GetVariable(FeqCO2), 0.0);
    EXPECT_EQ(none.GetVariable(Correlation), 0.0);
}

TEST(QVXNICOEffortCalculate, PlateauTakesTheMiddleOfTheFlattestWindow)
{
    // Windows of 2 s: the one from 4 to 6 s holds 5.2 .. 5.3, the others swing.
    QVXNICOEffort effort = Plateau([](double t) {
        // The times are i * 0.1 and can miss a decimal by a rounding error, so both limits sit
        // 1e-9 lower: 4.0 counts as inside and 6.0 as outside.
        if (t >= 4.0 - 1e-9 && t < 6.0 - 1e-9)
            return t < 5.0 ? 5.2 : 5.3;
        return 4.0 + std::fmod(t, 1.0);
    });
    effort.SetVariable(Correlation, 0.7);
    effort.ComputeVariables(nullptr);
    EXPECT_NEAR(effort.GetVariable(FeqCO2), 5.25, 1e-12);
    EXPECT_EQ(effort.GetVariable(Correlation), 0.0);

    // Two equally flat windows: the earlier wins.
    QVXNICOEffort tie = Plateau([](double t) {
        if (t >= 2.0 - 1e-9 && t < 4.0 - 1e-9)
            return 5.0;
        if (t >= 6.0 - 1e-9 && t < 8.0 - 1e-9)
            return 6.0;
        return 4.0 + std::fmod(t, 1.0);
    });
    tie.ComputeVariables(nullptr);
    EXPECT_NEAR(tie.GetVariable(FeqCO2), 5.0, 1e-12);

    // Shorter than one window: FeqCO2 stays.
    QVXNICOEffort shortTrace;
    shortTrace.GetNICOSourceData().AddTracePoint({0.0, 5.0});
    shortTrace.GetNICOSourceData().AddTracePoint({1.0, 5.1});
    shortTrace.GetNICOSourceData().SetMethodFlag(1);
    shortTrace.SetVariable(FeqCO2, 4.5);
    shortTrace.ComputeVariables(nullptr);
    EXPECT_EQ(shortTrace.GetVariable(FeqCO2), 4.5);
}
