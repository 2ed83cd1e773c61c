/*
 * Turns loaded exercise values into an ordered list of statement numbers, in two passes joined by
 * one Grades record that lives only for the call to Evaluate. ComputeGrades fills the record from
 * m_exData, m_limits, the lung values and m_events, and also raises two stored peaks.
 * AddStatements then reads it and appends to m_statements, handing the conclusion for effort grade
 * 1 to AddConclusionForEffort1. Data and limits must be in place beforehand, because a zero value
 * is read as "not measured". Several later rules look back at the list through HasStatement, so
 * the order of the sections is part of the logic.
 */
#include "QVXExConsult.h"

#include <cmath>

// Every grade starts unset.
namespace
{
// Lies below every real grade, so tests such as g.A >= 0 or g.N2 >= 1 reject a missing grade.
// Tests written with != or < let it through, as g.O < 1 does.
constexpr int unset = -1;
// Goes into m_statements in place of a statement number. It equals unset, so a grade must be
// checked before a statement number is taken from it.
constexpr int lineBreak = -1;

bool In(int value, std::initializer_list<int> values)
{
    for (int candidate : values)
    {
        if (value == candidate)
            return true;
    }
    return false;
}
} // namespace

// The grades are codes, not one common scale. In many fields 10 means within the limits, 5 above
// and 2 below, but B and G run through their own codes, so compare those by equality. A, H and the
// N counts do rise with the value and are also compared by size.
struct QVXExConsult::Grades
{
    // These three record which source was available for the effort grade, so that AddStatements
    // names the same source that ComputeGrades used.
    bool P18 = false;
    bool P17 = false;
    bool P17p = false;
    // 1, 2 or 3, or -1 when nothing allowed a grade. With -1 both E1 and E23 are false, so no
    // effort statement and no effort-based conclusion is added.
    int E = unset;
    int G = unset;
    int H = unset;
    int A = unset;
    int B = unset;
    int G8 = unset;
    int G7 = unset;
    int S = unset;
    int R7 = unset;
    int C = unset;
    int O = unset;
    int CPrime = unset;
    int U = unset;
    int V = unset;
    int D = unset;
    int W = unset;
    int X = unset;
    int Xp = unset;
    int Y = unset;
    int Zr = unset;
    int Zp = unset;
    int Zd = unset;
    int Qr = unset;
    int Qp = unset;
    int K = unset;
    // N1 (rest) and N2 (peak) count findings from 0 to 2. N3 is 0 or 1 for rest, and N4 counts up
    // to 2 for peak.
    int N1 = unset;
    int N2 = unset;
    int N3 = unset;
    int N4 = unset;
    int T = unset;
    int G10 = unset;
    int P37 = unset;
    int P38 = unset;
    int F37 = unset;
    int F38 = unset;
};

// The list is not cleared here. Numbers already in m_statements stay in front and are also seen by
// the HasStatement tests.
void QVXExConsult::Evaluate()
{
    Grades grades;
    ComputeGrades(grades);
    AddStatements(grades);
}

// Works in two steps, since the grades need the derived percentages and the raised event peaks. A
// grade whose inputs are zero mostly stays unset; R7, C, D and F38 get a value in any case.
void QVXExConsult::ComputeGrades(Grades& g)
{
    // Indexes the table without a range check, so number must stay below ExDataCount.
    auto ex = [this](int number, int kind)
    { return m_exData[static_cast<size_t>(number)][static_cast<size_t>(kind)]; };
    auto L = [this](int ordinal) { return m_limits[static_cast<size_t>(ordinal)]; };
    const double age = m_age;
    const double MVV = m_MVV;
    const double FEV1 = m_FEV1;
    const double P2 = m_parameter2;
    const double FEV1Predicted = m_FEV1Predicted;
    const double P2Predicted = m_parameter2Predicted;

    // Step 1: derived quantities.
    bool R9Set = false;
    // The shortfall of the peak from the predicted value, in percent: peak 150 against predicted
    // 200 gives 25.
    double R9 = 0.0;
    if (ex(9, Peak) != 0 && ex(9, Predicted) != 0)
    {
        R9 = (1 - ex(9, Peak) / ex(9, Predicted)) * 100;
        R9Set = true;
    }
    // Later sources overwrite earlier ones: MVV wins, then FEV1 times the factor when MVV is 0,
    // then the predicted EX 4. A peak of 60 with an MVV of 100 gives a reserve of 40 percent.
    bool BRSet = false;
    double BR = 0.0;
    if (ex(4, Predicted) != 0 && ex(4, Peak) != 0)
    {
        BR = (1 - ex(4, Peak) / ex(4, Predicted)) * 100;
        BRSet = true;
    }
    if (MVV != 0 && ex(4, Peak) != 0)
    {
        BR = (1 - ex(4, Peak) / MVV) * 100;
        BRSet = true;
    }
    if (FEV1 != 0 && ex(4, Peak) != 0 && MVV == 0)
    {
        BR = (1 - ex(4, Peak) / (FEV1 * m_MVVFEV1Factor)) * 100;
        BRSet = true;
    }
    g.P18 = ex(18, Rest) != 0 && ex(18, Peak) != 0;
    g.P17 = ex(17, Rest) != 0 && ex(17, Peak) != 0;
    g.P17p = ex(17, Peak) != 0;

    // Only readings strictly inside the exercise window count.
    std::vector<Event> inExercise;
    for (const Event& event : m_events)
    {
        if (m_exerciseStartSeconds < event.elapsedSeconds && event.elapsedSeconds < m_recoveryStartSeconds)
            inExercise.push_back(event);
    }
    // The stored peak is the starting value, so the events can raise it but not lower it.
    double M37 = ex(26, Peak);
    double M38 = ex(27, Peak);
    for (const Event& event : inExercise)
    {
        if (event.value3037 > M37)
            M37 = event.value3037;
        if (event.value3038 > M38)
            M38 = event.value3038;
    }
    // Written back to the table so that later readers get the raised peaks too.
    SetExData(26, Peak, M37);
    SetExData(27, Peak, M38);

    // Step 2: grades.
    bool effortSet = false;
    // The first source with data decides alone. If EX 18 is present but its fall from rest to peak
    // is less than L(5), EX 17 and the upper limit L(4) of EX 3 are not tried, and the grade falls
    // through to 2 or 3 below.
    if (g.P18)
    {
        if (ex(18, Rest) - ex(18, Peak) >= L(5))
            g.E = 1, effortSet = true;
    }
    else if (g.P17)
    {
        if (ex(17, Rest) - ex(17, Peak) >= L(6))
            g.E = 1, effortSet = true;
    }
    else if (g.P17p)
    {
        if (ex(17, Peak) < L(7))
            g.E = 1, effortSet = true;
    }
    else if (ex(3, Peak) == 0)
        g.E = -1, effortSet = true;
    else if (ex(3, Peak) >= L(4))
        g.E = 1, effortSet = true;
    // Reached only when the chosen source did not show effort 1. A zero EX 3 peak gives 2, not 3,
    // because zero means no value.
    if (!effortSet)
        g.E = ex(3, Peak) != 0 && ex(3, Peak) <= L(3) ? 3 : 2;

    // The ratio is tested from the highest limit down, so the bands need L(9) <= L(10) <= L(11).
    if (ex(0, Peak) != 0 && ex(0, Predicted) != 0)
    {
        const double q = ex(0, Peak) / ex(0, Predicted);
        g.G = q > L(11) ? 5 : q > L(10) ? 1 : q > L(9) ? 2 : 3;
    }
    // H is the index of the first of L(12) to L(17) that the peak does not exceed, so these limits
    // must ascend. A peak above L(13) but not above L(14) gives 2; one above all six gives 6.
    if (ex(1, Peak) != 0)
    {
        const double peak = ex(1, Peak);
        g.H = 6;
        for (int step = 0; step <= 5; ++step)
        {
            if (peak <= L(12 + step))
            {
                g.H = step;
                break;
            }
        }
    }
    // The flag chooses whether the threshold is measured against the reached peak or the predicted
    // value.
    const double ATBase = m_ATVO2Flag == 1 ? ex(0, Peak) : ex(0, Predicted);
    // Grades 1 to 5 rise with the ratio. Grade 0 says that a peak exists but no ratio could be
    // formed; without a peak the grade stays unset.
    if (ATBase != 0 && ex(0, AT) != 0)
    {
        const double r = ex(0, AT) / ATBase;
        g.A = r < L(18) ? 1 : r < L(19) ? 2 : r < L(20) ? 3 : r < L(21) ? 4 : 5;
    }
    else if (ex(0, Peak) != 0)
        g.A = 0;
    // From the largest reserve to the smallest the codes are 5, 10, 2 and 3, so the limits must
    // fall from L(22) to L(24). Later rules group them as 5 or 10 against 2 or 3.
    if (BRSet)
        g.B = BR > L(22) ? 5 : BR > L(23) ? 10 : BR > L(24) ? 2 : 3;
    if (ex(8, Peak) != 0)
        g.G8 = ex(8, Peak) > L(25) ? 0 : 10;
    // The factor 1000 brings parameter 2 to the unit of EX 7: a peak of 2000 with a parameter of
    // 4.0 gives 0.5.
    if (ex(7, Peak) != 0 && P2 != 0)
    {
        const double w = ex(7, Peak) / (P2 * 1000);
        g.G7 = w < L(26) ? 2 : w <= L(27) ? 10 : 5;
    }
    if (P2Predicted != 0)
        g.S = P2 < P2Predicted * L(64) ? 2 : 1;
    // 10 needs a peak of at least twice the rest value: 500 to 1000 passes, 500 to 999 gives 2. A
    // missing value also gives 2, so this grade is not left unset.
    g.R7 = ex(7, Rest) != 0 && ex(7, Peak) != 0 && 2 * ex(7, Rest) <= ex(7, Peak) ? 10 : 2;
    g.C = (g.G7 == 10 && g.R7 == 2) || (g.G8 == 0 && g.G7 == 10) ||
                  (P2 > 0 && FEV1 > 0 && FEV1 / P2 > L(63) && P2 < P2Predicted * L(64))
              ? 1
              : 0;
    // A normal S or a sufficient rise in EX 7 speaks against the pattern, so 1 becomes 2. A 1 that
    // remains therefore has R7 equal to 2 and S not equal to 1.
    if (g.C == 1 && (g.S == 1 || g.R7 == 10))
        g.C = 2;
    if (L(62) != 0 && FEV1 != 0 && FEV1Predicted != 0 && P2Predicted != 0 && P2 != 0 && P2 < L(63))
        g.O = 1;
    else if (g.S == 1 || g.S == 2)
        g.O = 0;
    // O takes precedence over C: when both are 1 this becomes 0, which keeps statements 284 and
    // 295 from appearing together in a conclusion.
    g.CPrime = g.C == 1 && g.O == 1 ? 0 : g.C;
    // Selects between paired limits; an age of exactly 60 still uses the limits for the younger
    // group.
    const bool older = age > 60;
    // EX 15 and EX 16 only show that the samples exist; the value being graded is EX 13. V below
    // does the same at peak.
    if (ex(15, Rest) != 0 && ex(16, Rest) != 0)
        g.U = ex(13, Rest) > (older ? L(35) : L(33)) ? 5 : 10;
    if (ex(15, Peak) != 0 && ex(16, Peak) != 0)
        g.V = ex(13, Peak) > (older ? L(34) : L(32)) ? 5 : 10;
    if (ex(16, Rest) != 0 || ex(16, Peak) != 0)
        g.D = 1;
    else
        g.D = m_useEstimated != 0 ? 2 : 0;
    // EX 12 is used only when EX 16 is present at both rest and peak. Otherwise EX 11 steps in,
    // but only if the caller allowed estimates; without either, W and X stay unset.
    double restValue = 0.0;
    double peakValue = 0.0;
    if (ex(16, Rest) != 0 && ex(16, Peak) != 0)
        restValue = ex(12, Rest), peakValue = ex(12, Peak);
    else if (m_useEstimated != 0)
        restValue = ex(11, Rest), peakValue = ex(11, Peak);
    if (restValue != 0 && peakValue != 0)
    {
        g.W = restValue > (older ? L(37) : L(39)) ? 5 : 10;
        g.X = peakValue > (older ? L(36) : L(38)) ? 5 : 10;
    }
    if (ex(16, Peak) != 0)
        g.Xp = ex(14, Peak) > L(40) ? 5 : 10;
    if (ex(16, Rest) != 0)
        g.Y = ex(14, Rest) <= L(42) ? 2 : ex(14, Rest) > L(41) ? 5 : 10;
    // The lower limit falls with age: at 60 it is (100 - 20) * L(29), that is 80 times the limit.
    if ((ex(16, Rest) != 0 || ex(16, Peak) != 0) && ex(15, Rest) != 0)
    {
        const double low = (100 - age / 3) * L(29);
        auto grade = [&](double value) { return value < low ? 2 : value > L(28) ? 5 : 10; };
        g.Zr = grade(ex(15, Rest));
        if (ex(15, Peak) != 0)
        {
            g.Zp = grade(ex(15, Peak));
            // The change from rest to peak: 2 is a fall of more than L(31), 1 a rise of at least
            // L(30), 0 anything between. With L(31) at 4, a fall from 90 to 85 gives 2 because 85
            // is below 86.
            if (ex(15, Peak) < ex(15, Rest) - L(31))
                g.Zd = 2;
            else
                g.Zd = ex(15, Peak) >= L(30) + ex(15, Rest) ? 1 : 0;
        }
    }
    auto inQRange = [](double value) { return value >= 70 && value < 120; };
    // EX 19 is a fallback for a test without any EX 16. Both readings must lie in the range from
    // 70 up to but not including 120, so Qr and Qp are either both set or both unset.
    if (ex(16, Rest) == 0 && ex(16, Peak) == 0 && inQRange(ex(19, Rest)) && inQRange(ex(19, Peak)))
    {
        g.Qp = ex(19, Peak) >= L(60) ? 10 : 2;
        g.Qr = ex(19, Rest) >= L(60) ? 10 : 2;
    }
    if (ex(16, Rest) != 0 && ex(16, Peak) != 0)
        g.K = ex(16, Peak) <= L(44) + ex(16, Rest) ? 3 : 1;
    // Each comparison adds 0 or 1, so this counts the resting findings among Y and W. It stays
    // unset when neither was graded, which keeps "nothing found" apart from "not measured".
    if (g.Y != unset || g.W != unset)
        g.N1 = (g.Y == 5) + (g.W == 5);
    if (g.Xp != unset || g.X != unset)
        g.N2 = (g.Xp == 5) + (g.X == 5);
    if (g.U != unset)
        g.N3 = g.U == 5 ? 1 : 0;
    // Cannot overwrite a result from U: U needs EX 16 at rest, while Qr is set only when EX 16 is
    // missing.
    if (g.V == unset && g.Zd == unset)
    {
        if (g.Qr == 2)
            g.N3 = 1;
        else if (g.Qr == 10)
            g.N3 = 0;
    }
    if (g.V != unset || g.Zd != unset)
        g.N4 = (g.V == 5) + (g.Zd == 2);
    else if (g.Qp == 2)
        g.N4 = 1;
    else if (g.Qp == 10)
        g.N4 = 0;
    if (R9Set)
        g.T = R9 > L(8) ? 5 : 10;
    // The limits are scaled by the predicted EX 0 per predicted EX 9. With predicted values of
    // 2400 and 160 each limit is multiplied by 15 before the peak is compared.
    if (ex(10, Peak) != 0 && ex(0, Predicted) != 0 && ex(9, Predicted) != 0)
    {
        const double a = ex(0, Predicted) / ex(9, Predicted);
        const double peak = ex(10, Peak);
        g.G10 = peak >= a * L(47) ? 4 : peak >= a * L(46) ? 5 : peak >= a * L(45) ? 10 : 2;
    }
    // 4 is a step above 5 and is tested first, so L(52) must not lie below L(51). A peak of zero
    // leaves the grade unset.
    if (M38 > L(52))
        g.P38 = 4;
    else if (M38 > L(51))
        g.P38 = 5;
    else if (M38 >= L(53))
        g.P38 = 10;
    else if (M38 != 0)
        g.P38 = 2;
    if (M37 > L(49))
        g.P37 = 5;
    else if (M37 >= L(50))
        g.P37 = 10;
    else if (M37 != 0)
        g.P37 = 2;

    // Event responses: pairs (i, j > i) of the readings that count.
    const double flatSeconds = L(54) * 60;
    // The readings carry seconds, so the span above turns L(54) from minutes into seconds: 2
    // becomes 120.
    const double drop = L(55);
    std::vector<std::pair<double, double>> readings37;
    std::vector<std::pair<double, double>> readings38;
    // Zero readings are left out, since a missing value would otherwise look like a steep fall.
    for (const Event& event : inExercise)
    {
        if (event.value3037 != 0)
            readings37.emplace_back(event.elapsedSeconds, event.value3037);
        if (event.value3038 != 0)
            readings38.emplace_back(event.elapsedSeconds, event.value3038);
    }
    // Whether the readings fall by the limit over a long enough span, or
    // between more than one pair of neighbours (or once by twice the limit).
    auto falls = [&](const std::vector<std::pair<double, double>>& readings, bool doubleDropCounts)
    {
        // With a limit of 10 and a short span, 180, 168, 170, 159 has two neighbour falls, 12 and
        // 11, and counts. 180, 168 has only one and does not. 180, 158 counts at once if a double
        // drop is accepted, since 22 >= 20.
        int neighbourDrops = 0;
        for (size_t i = 0; i < readings.size(); ++i)
        {
            for (size_t j = i + 1; j < readings.size(); ++j)
            {
                const double fall = readings[i].second - readings[j].second;
                if (readings[j].first - readings[i].first >= flatSeconds && fall >= drop)
                    return true;
                if (j == i + 1 && fall >= drop)
                    ++neighbourDrops;
                if (doubleDropCounts && j == i + 1 && fall >= 2 * drop)
                    return true;
            }
        }
        return neighbourDrops > 1;
    };
    if (M37 > 0)
    {
        g.F37 = 10;
        // Overwritten for each j, so after the inner loop it holds the comparison with the last
        // reading. With a span of 120 s and a limit of 10, a reading of 150 at 300 s and a last
        // one of 155 at 420 s give flat 1 and F37 4.
        int flat = 0;
        for (size_t i = 0; i < readings37.size(); ++i)
        {
            for (size_t j = i + 1; j < readings37.size(); ++j)
            {
                if (readings37[j].first - readings37[i].first < flatSeconds)
                    flat = 0;
                else
                    flat = std::fabs(readings37[j].second - readings37[i].second) < drop ? 1 : 0;
            }
            if (flat == 1)
                g.F37 = 4;
        }
        // Runs last so that a fall replaces the flat grade 4.
        if (falls(readings37, true))
            g.F37 = 2;
    }
    // No readings count as no fall, so F38 is set in any case, whereas F37 stays unset when M37 is
    // 0.
    if (readings38.empty())
        g.F38 = 10;
    else
        g.F38 = falls(readings38, false) ? 2 : 10;
}

// The sequence of add calls is the sequence of the list. Sections cannot be moved freely, because
// later ones test for, and in one case remove, statements added by earlier ones.
void QVXExConsult::AddStatements(const Grades& g)
{
    auto ex = [this](int number, int kind)
    { return m_exData[static_cast<size_t>(number)][static_cast<size_t>(kind)]; };
    auto L = [this](int ordinal) { return m_limits[static_cast<size_t>(ordinal)]; };
    auto add = [this](int number) { AddStatement(number); };
    const bool stoppedByNone = m_stoppedByNone != 0;
    const bool E1 = g.E == 1;
    const bool E23 = g.E == 2 || g.E == 3;
    // Despite the name this tests the predicted value of EX 1, not the measured peak.
    const bool highPeak = ex(1, Predicted) > L(56);

    // 1-3: effort.
    add(13);
    add(lineBreak);
    if (E23 && !stoppedByNone)
        add(1);
    if (g.E == 2 && stoppedByNone)
        add(2);
    else if (g.E == 3 && stoppedByNone)
        add(3);
    else if (E1)
        add(4);
    add(10);
    // Follows the same source order as the effort grading, so the reason given belongs to the
    // value that decided the grade.
    if (E1)
    {
        add(15);
        if (g.P18)
            add(16);
        else if (g.P17)
            add(17);
        else if (g.P17p)
            add(18);
        else if (ex(3, Peak) != 0)
            add(19);
    }
    else if (E23)
    {
        add(g.E == 2 ? 21 : 22);
        if (g.P18)
            add(23);
        else if (g.P17)
            add(24);
        else if (g.P17p)
            add(25);
        else if (g.E == 2 && ex(3, Peak) != 0 && ex(3, Peak) < L(4))
            add(26);
        else if (g.E == 3 && ex(3, Peak) != 0 && ex(3, Peak) <= L(3))
            add(27);
    }

    // 4: peak.
    if (highPeak)
    {
        // The statements form a table of three effort rows with four columns each, starting at 36.
        // E 2 with G 1 gives 36 + 4 + 1 = 41; an unset G has no column and adds nothing.
        const int column = g.G == 5 ? 0 : g.G == 1 ? 1 : g.G == 2 ? 2 : g.G == 3 ? 3 : -1;
        if (g.E >= 1 && g.E <= 3 && column >= 0)
            add(36 + (g.E - 1) * 4 + column);
    }
    else
        add(35);

    // 5: anaerobic threshold.
    if (highPeak || g.A == 0)
    {
        if (g.A >= 0 && g.A <= 5)
        {
            // Each combination of effort and G owns six consecutive numbers, one for each A from 0
            // to 5. Effort 1 with G 2 and A 3 gives 109.
            const bool G15 = g.G == 1 || g.G == 5;
            const bool G23 = g.G == 2 || g.G == 3;
            if (E1 && G15)
                add(100 + g.A);
            else if (E1 && G23)
                add(106 + g.A);
            else if (E23 && G15)
                add(112 + g.A);
            else if (E23 && G23)
                add(118 + g.A);
        }
    }
    else
        add(99);

    // 6: reserve at a good peak.
    if (E1 && g.G == 5)
    {
        if (highPeak)
        {
            if (g.B == 2)
                add(128);
            else if (g.B == 3)
                add(129);
        }
        else if (g.B == 2 || g.B == 3)
            add(127);
    }

    // 7-8: EX 7.
    if (g.G7 == 10 && g.R7 == 10 && g.G8 == 10)
        add(173);
    else if (E1 || E23)
    {
        // Both effort groups have the same four offsets. Effort 3 with G7 5 and S 2 gives 169 + 1
        // = 170.
        const int base = E1 ? 165 : 169;
        if (g.G7 == 2)
            add(base + 3);
        else if (g.G7 == 5 && g.S == 1)
            add(base + 2);
        else if (g.G7 == 5 && g.S == 2)
            add(base + 1);
        else if (g.G7 == 10)
            add(base);
    }
    // A G7 of 5 has just added one of these four numbers. A low reserve replaces it with 159,
    // unless the predicted EX 1 is above L(56) and G is 1 or 5.
    if ((HasStatement(166) || HasStatement(167) || HasStatement(170) || HasStatement(171)) &&
        (g.B == 2 || g.B == 3) && !(highPeak && (g.G == 1 || g.G == 5)))
    {
        for (int number : {166, 167, 170, 171})
        {
            if (HasStatement(number))
            {
                RemoveStatement(number);
                break;
            }
        }
        add(159);
    }

    // 9: breathing reserve and EX 8.
    if (E1)
    {
        // With G 5 a reserve grade of 2 or 3 already got its statement in section 6, so it is
        // skipped here.
        if (g.B == 2 && g.G != 5)
            add(132);
        else if (g.B == 3 && g.G != 5)
            add(133);
        else if (g.B == 5)
            add(130);
        else if (g.B == 10)
            add(131);
        // Statement 173 already requires G8 to be 10, so 140 would say it twice.
        if (g.G8 == 0)
            add(141);
        else if (g.G8 == 10 && !HasStatement(173))
            add(140);
    }
    else if (E23)
    {
        if (g.B == 2)
            add(136);
        else if (g.B == 3)
            add(137);
        else if (g.B == 5)
            add(134);
        else if (g.B == 10)
            add(135);
        if (g.G8 == 0)
            add(143);
        else if (g.G8 == 10)
            add(142);
    }

    // 10: pattern.
    if (g.CPrime != 0 || g.O == 1)
    {
        if (g.S == 1)
            add(150);
        else if (g.S == 2)
            add(151);
        if (E1)
        {
            if (g.R7 == 2)
                add(156);
            else if (g.R7 == 10 && !HasStatement(173))
                add(155);
        }
        else if (E23)
        {
            if (g.R7 == 2)
                add(161);
            else if (g.R7 == 10)
                add(160);
        }
    }

    // 11-14: dead space and gas exchange.
    if (g.D == 2)
        add(175);
    if (g.W == 5)
    {
        if (g.X == 5)
            add(178);
        else if (g.X == 10)
            add(179);
    }
    else if (g.W == 10)
    {
        if (g.X == 5)
            add(177);
        else if (g.X == 10)
            add(176);
    }
    if (g.Y == 2)
    {
        add(181);
        if (g.Xp == 5)
            add(183);
        else if (g.Xp == 10)
            add(182);
    }
    else if (g.Y == 5)
    {
        if (g.Xp == 5)
            add(186);
        else if (g.Xp == 10)
            add(187);
    }
    else if (g.Y == 10)
    {
        if (g.Xp == 5)
            add(185);
        else if (g.Xp == 10)
            add(184);
    }
    if (g.N2 == unset)
        add(211);

    // 15: summary of EX 12 and EX 14. A joined pair puts statement 5
    // between its two statements when both are added.
    auto summary = [&]
    {
        if (g.N1 != 0)
        {
            // Needs the same pair raised at both rest and peak, and no more findings at peak than
            // at rest. W, X and Xp at 5 with Y at 10 give N1 1 and N2 2, so this block is passed
            // over and the peak block with 201 applies.
            if (g.N1 >= 1 && g.N2 >= 1 && g.N1 >= g.N2 && ((g.W == 5 && g.X == 5) || (g.Y == 5 && g.Xp == 5)))
            {
                add(196);
                const bool first = g.W == 5 && g.X == 5;
                if (first)
                    add(197);
                if (g.Y == 5 && g.Xp == 5)
                {
                    if (first)
                        add(5);
                    add(198);
                }
                add(200);
            }
        }
        if (g.N1 == 0 && g.N2 == 0)
        {
            if (g.V != 5)
            {
                add(189);
                const bool first = g.W == 10 && g.X == 10;
                if (first)
                    add(190);
                if ((g.Y == 2 || g.Y == 10) && (g.Xp == 2 || g.Xp == 10))
                {
                    if (first)
                        add(5);
                    add(191);
                }
                add(195);
            }
            else
                add(188);
            return;
        }
        // The block opened by 196 already covers the peak findings, so only one of the two is
        // written.
        if (g.N2 >= 1 && !HasStatement(196))
        {
            add(201);
            const bool first = g.X == 5;
            if (first)
                add(202);
            if (g.Xp == 5)
            {
                if (first)
                    add(5);
                add(203);
            }
            add(205);
        }
        if (g.N1 == 1 && g.N2 == 0)
            add(212);
        // N1 reaches 2 only when W and Y are both 5, so 207, the joining 5 and 208 all appear
        // here.
        if (g.N1 >= 2 && g.N2 == 0)
        {
            add(206);
            const bool first = g.W == 5;
            if (first)
                add(207);
            if (g.Y == 5)
            {
                if (first)
                    add(5);
                add(208);
            }
            add(ex(3, Rest) >= L(3) && ex(22, Rest) <= L(61) ? 213 : 210);
        }
    };
    summary();

    // 16: EX 13 and EX 15.
    if (g.Zd == 2 && g.V == 10 && g.U == 10)
        add(215);
    if (g.Zr == 5 || g.Zp == 5)
        add(216);
    // Qr is graded whenever Qp is, so a value other than 10 here means 2.
    if (g.Qp == 10)
        add(227);
    else if (g.Qp == 2)
        add(g.Qr == 10 ? 226 : 225);
    const bool ZdNone = g.Zd == 0 || g.Zd == unset;
    if (g.U == 5 && g.V == 5)
    {
        if (g.Zd == 2)
            add(221);
        else if (ZdNone)
            add(222);
    }
    else if (g.U == 5 && g.V == 10)
    {
        if (g.Zd == 1)
            add(223);
        else if (ZdNone)
            add(224);
    }
    else if (g.U == 10 && g.V == 5)
        add(g.Zd == 2 ? 219 : 220);
    else if (g.U == 10 && g.V == 10)
    {
        // A Zd of 2 with U and V at 10 was already handled by statement 215.
        if (g.Zd == 1)
            add(217);
        else if (ZdNone)
            add(218);
    }
    if (g.K == 1)
        add(180);

    // 17: heart rate.
    bool H2 = false;
    // H2 marks that one of 162, 163, 230 or 231 was added. Section 18 then leaves out 249, 239 and
    // 240, which would comment on the same readings again.
    if (E1 && g.T == 10 && g.F38 == 10 && g.P37 == 10 && g.F37 == 10 && g.G != 3 && ex(1, Peak) > L(56))
    {
        if (g.G10 == 2 && g.P38 == 5)
        {
            add(highPeak ? 231 : 163);
            H2 = true;
        }
        else if (g.G10 != 2 && g.P38 == 10)
        {
            add(highPeak ? 230 : 162);
            H2 = true;
        }
    }
    // Looks only for 230 and 231, so 259 still follows 162 or 163.
    if (!HasStatement(230) && !HasStatement(231) && g.T == 10)
        add(259);
    if (E1 && g.G != 3)
    {
        if (highPeak)
        {
            if (g.G10 == 4)
                add(233);
            else if (g.G10 == 5)
                add(232);
        }
        else if (g.G10 == 5 || g.G10 == 4)
            add(164);
    }
    if (g.G10 == 2)
        add(234);
    else if (g.G10 == 10)
        add(229);
    if (g.T == 5 && !H2)
        add(235);

    // 18: the two event variables.
    const bool allNormal = g.P37 == 10 && g.P38 == 10 && g.F37 == 10 && g.F38 == 10;
    if (allNormal && !H2)
        add(249);
    // These three statements depend on P38 as well, which is why the separate P38 statements below
    // require P37 to differ from 5.
    if (g.P37 == 5)
    {
        if (g.P38 == 2 || g.P38 == 10)
            add(238);
        else if (g.P38 == 4)
            add(236);
        else if (g.P38 == 5)
            add(237);
    }
    if (!H2 && g.P37 != 5)
    {
        if (g.P38 == 4)
            add(240);
        else if (g.P38 == 5)
            add(239);
    }
    if (g.F37 == 2)
    {
        if (g.F38 == 2)
            add(243);
        else if (g.F38 == 10)
            add(242);
    }
    else if (g.F37 == 4)
        add(241);
    // The combined case comes first so that 248 is added once. A normal P37 with a low P38 is left
    // to statement 254.
    if (g.P37 == 2 && g.P38 == 2)
    {
        add(E1 ? 245 : 244);
        add(248);
    }
    else if (g.P37 == 2)
        add(E1 ? 247 : 246);
    else if (g.P37 != 10 && g.P38 == 2)
        add(248);
    if (!HasStatement(231) && !HasStatement(163) && g.P37 == 10 && g.F37 != 4 && g.P38 != 10)
        add(254);

    // 19: the conclusion.
    add(lineBreak);
    add(lineBreak);
    add(14);
    add(lineBreak);

    // An effort grade of -1 enters neither branch, yet the closing statements of sections 22-23
    // are still chosen.
    if (E23)
    {
        add(277);
        if (g.B == 2)
            add(136);
        else if (g.B == 3)
            add(137);
        if (g.E == 2 && g.T == 10 && g.G10 == 2 && (g.B == 10 || g.B == 5) && (g.A == 1 || g.A == 2))
            add(285);
        if (ex(3, Rest) > L(3) && ex(22, Rest) <= L(61) && g.N2 == 0)
            add(278);
        if (g.P37 == 5)
            add(g.P38 != 5 ? 268 : 289);
        if (g.N2 >= 1)
            add(280);
        if (ex(15, Rest) != 0 || ex(16, Rest) != 0 || ex(15, Peak) != 0 || ex(16, Peak) != 0)
        {
            // The resting finding is reported only if the peak finding 280 was not.
            if (ex(15, Rest) != 0 && ex(16, Rest) != 0 && g.N1 >= 1 && g.N3 >= 1 && !HasStatement(280))
                add(281);
            // Without peak samples these zeros can come only from the estimated EX 11 and from EX
            // 19. The rule at the end needs both samples, so 276 is not added by both.
            if (ex(15, Peak) == 0 && ex(16, Peak) == 0 && g.N2 == 0 && g.N4 == 0)
                add(276);
        }
        // H selects within a block of seven: G 1 with H 2 gives 77, and G 3 with H 6 gives 91.
        if (g.H >= 0 && g.H <= 6)
        {
            if (g.G == 1 || g.G == 5)
                add(75 + g.H);
            else if (g.G == 2 || g.G == 3)
                add(85 + g.H);
        }
    }
    else if (E1)
        AddConclusionForEffort1(g);

    // 22-23.
    if (ex(1, Peak) != 0 && ex(1, Peak) <= L(56))
    {
        // The lower the peak, the higher the number, so the limits must fall from L(57) to L(59).
        const double peak = ex(1, Peak);
        add(peak > L(57) ? 250 : peak > L(58) ? 251 : peak > L(59) ? 252 : 253);
    }
    if (ex(15, Peak) != 0 && ex(16, Peak) != 0)
    {
        if (g.N2 == 0 && g.N4 == 0)
            add(276);
    }
    else
        add(275);
}

// Tries the most specific combinations first and stops at one main finding. The longer summary
// built from 262 or 265 is written only when no main finding was made.
void QVXExConsult::AddConclusionForEffort1(const Grades& g)
{
    auto add = [this](int number) { AddStatement(number); };
    auto ex = [this](int number, int kind)
    { return m_exData[static_cast<size_t>(number)][static_cast<size_t>(kind)]; };
    auto L = [this](int ordinal) { return m_limits[static_cast<size_t>(ordinal)]; };
    // Set once a main finding is written; every later finding tests it, so the conclusion holds at
    // most one.
    bool X1 = false;
    const bool B105 = g.B == 10 || g.B == 5;
    const bool B23 = g.B == 2 || g.B == 3;
    const bool responseLow = g.P37 == 2 || g.F37 == 4 || g.F37 == 2;
    // 284 and 295 exclude each other because CPrime is not 1 when O is 1. The closing statement
    // needs O to be exactly 0, so an unset O adds none.
    auto findingBlock = [&](int closing)
    {
        if (g.CPrime == 1)
            add(284);
        if (g.O == 1)
            add(295);
        else if (g.O == 0 && g.CPrime != 1)
            add(closing);
        if (g.N4 >= 1)
            add(297);
        X1 = true;
    };
    // May be called twice in a row: X1 makes the second call do nothing after a finding. Without a
    // peak finding, N2 >= 1, neither block applies.
    auto reserveBlocks = [&]
    {
        if (B105 && !X1 && g.N2 >= 1)
            findingBlock(283);
        if (B23 && !X1 && g.N2 >= 1)
            findingBlock(286);
    };

    if (g.G == 2 || g.G == 3)
    {
        if ((g.A == 1 || g.A == 2) && B23 && g.G10 == 2 && g.N2 >= 1 && responseLow)
        {
            add(287);
            if (g.N4 >= 1)
                add(297);
            X1 = true;
        }
        if (g.A == 1 && !X1 && B105 && g.G10 == 2 && responseLow)
        {
            add(282);
            X1 = true;
        }
        if (g.A >= 1 && g.A <= 3)
            reserveBlocks();
    }
    // For G 2 or 3 this newly covers A 0, and for G 1 it is the first attempt; the other cases
    // already ran above.
    if ((g.G == 1 || g.G == 2 || g.G == 3) && (g.A == 0 || g.A == 1 || (g.A == 2 && g.N2 >= 1)))
        reserveBlocks();
    if ((g.G == 1 || g.G == 5) && !X1 && g.A >= 2 && g.A <= 4 && B105 && g.G10 == 2)
    {
        add(288);
        X1 = true;
    }
    if ((g.G == 1 || g.G == 5) && !X1)
    {
        // An unset reserve passes this first test, but an unset A does not. A low reserve can
        // still qualify below, though only with G 5 and the heart-rate and event conditions met.
        bool runs = !(g.A == 1 || g.A == unset) && !B23;
        if (!runs)
            runs = g.G == 5 && B23 && (g.CPrime == 0 || g.CPrime == 2 || (g.CPrime == 1 && g.A >= 4)) &&
                   (g.O < 1 || (g.O == 1 && g.A >= 4)) && In(g.G10, {10, 5, 4}) && g.T == 10 &&
                   !In(g.F37, {2, 4});
        if (runs)
        {
            bool opened = false;
            bool joined = false;
            // open writes the lead-in 266 once and join puts 5 between items. A 2 together with N2
            // 1, and neither P37 nor P38 at 5, gives 266, 264, 5, 273 and finally 31.
            auto open = [&]
            {
                if (!opened)
                    add(266);
                opened = true;
            };
            auto join = [&]
            {
                if (joined)
                    add(5);
                joined = true;
            };
            add(ex(1, Predicted) > L(56) ? 265 : 262);
            // Writes the lead-in itself and sets both flags, so the next item starts with the
            // joining 5. Statement 267 already covers a P38 of 5, so 269 is kept for other P37
            // grades.
            if (g.P37 == 5)
            {
                add(266);
                add(g.P38 != 5 ? 268 : 267);
                opened = true;
                joined = true;
            }
            if (ex(3, Rest) >= L(3) && ex(22, Rest) <= L(61) && g.N1 >= 1)
            {
                open();
                join();
                add(263);
            }
            if (g.A == 2)
            {
                open();
                join();
                add(264);
            }
            if (g.P38 == 5 && (g.P37 == 2 || g.P37 == 10))
            {
                open();
                join();
                add(269);
            }
            if (g.N2 >= 1)
            {
                open();
                join();
                add(273);
            }
            // The last possible item, so the flags need no update. 263 already reports the resting
            // finding and rules this one out.
            if (g.N1 >= 1 && g.N2 == 0 && !HasStatement(263))
            {
                if (!opened)
                    add(266);
                if (joined)
                    add(5);
                add(274);
            }
            add(31);
        }
    }
    // Runs whether or not a finding was made, with blocks of its own: G 5 with H 0 gives 56, G 2
    // with H 6 gives 71.
    if (g.H >= 0 && g.H <= 6)
    {
        if (g.G == 1 || g.G == 5)
            add(56 + g.H);
        else if (g.G == 2 || g.G == 3)
            add(65 + g.H);
    }
}
