// The spirometry section after the second heading and the closing section
// after the third: pattern statements from the combined findings, then one
// summary paragraph per final category.
#include "QVXPFConsult.h"

namespace
{
// Alveolar volume below this part of TLC means poor gas mixing.
constexpr double VA_PART_OF_TLC = 0.75;
} // namespace

// Grades obstruction first and goes on to volumes, diffusion and the diagnosis check only while
// zero(1) holds. The categories set on the way are what EvaluateClosingSection reads, so this has
// to run before it.
void QVXPFConsult::EvaluateSpirometrySection()
{
    if (gt(1, 0.0))
        GradeObstruction();
    if (!zero(1))
        return;

    if (!Missing(dv(48)) && dv(48) > 0.0)
    {
        // The sign of dv(59) picks the statement: -3 adds 120, while 0 or 3 adds 126 below. A
        // missing dv(59) adds neither and leaves F(4) as it was.
        if (zero(7) && v(58) != 0.0 && v(58) < up(58) && !Missing(dv(59)) && dv(59) < 0.0)
        {
            add(120);
            F(4) = Finding{1.0, dv(48)};
        }
        if (zero(7) && v(58) != 0.0 && v(58) < up(58) && !Missing(dv(59)) && 0.0 <= dv(59))
        {
            add(126);
            F(4) = Finding{1.0, dv(48)};
        }
    }

    // Lung volume or FVC low with no raised TLC and no obstruction.
    if (gt(7, 0.0) && zero(5) && zero(1) && zero(6) && v(102) != 0.0)
        RestrictionWithNormalDiffusion();
    // At most one of the three restriction helpers runs: a nonzero v(102) leads to the first two,
    // split on finding 6, and a zero v(102) to the third.
    if (gt(7, 0.0) && zero(5) && zero(1) && gt(6, 0.0) && v(102) != 0.0)
        RestrictionWithLowDiffusion();
    if (gt(7, 0.0) && zero(5) && zero(1) && zero(6) && v(102) == 0.0)
        RestrictionWithoutDiffusion();
    NormalOrIsolatedFindings();

    if (ge(8, L8(3)))
    {
        add(113);
        // EvaluateClosingSection tests for this same 12 before it adds 208, so the two numbers
        // must change together.
        SetCat(8, 12.0);
    }
    if (gt(6, 0.0) && v(103) == 0.0)
        add(98);
    if (gt(6, 2.0))
        add(99);
    // Comes last because it compares Cat(12) with the categories settled by the steps above.
    DiagnosisMatchesRestriction();
}

// Sorts by v(56) against lo(56), then by v(57), v(58) and v(9). The cases exclude one another, so
// at most one fires. When v(56) equals lo(56) neither block runs, and only the fallback at the end
// can add a statement.
void QVXPFConsult::RestrictionWithNormalDiffusion()
{
    if (v(56) != 0.0 && v(56) < lo(56))
    {
        if (v(57) != 0.0 && lo(57) != 0.0 && v(9) != 0.0 && lo(57) <= v(57) && v(57) < up(57) &&
            v(9) <= up(9))
        {
            SetCat(7, 22.0);
            add(143);
        }
        // With lo(58) = 4.0 and pr(58) = 5.0, v(58) = 3.8 can add 142 here, 4.5 can add 141 in the
        // next case, and 5.2 fits neither.
        if (up(57) != 0.0 && v(58) != 0.0 && v(9) != 0.0 && up(57) < v(57) && v(58) < lo(58) && v(9) <= up(9))
        {
            SetCat(7, 24.0);
            add(142);
        }
        if (up(57) != 0.0 && lo(58) != 0.0 && v(58) != 0.0 && v(9) != 0.0 && up(57) < v(57) &&
            lo(58) < v(58) && v(58) < pr(58) && v(9) <= up(9))
        {
            SetCat(7, 24.0);
            add(141);
        }
        if (lo(58) != 0.0 && v(58) != 0.0 && up(9) != 0.0 && lo(58) < v(58) && v(58) < pr(58) && up(9) < v(9))
        {
            SetCat(7, 24.0);
            add(139);
        }
    }
    if (lo(56) != 0.0 && lo(56) < v(56))
    {
        // MVV low: the MVV statement; MVV normal: the restriction category.
        auto byMVV = [this](int lowMVVStatement, double category, int normalMVVStatement)
        {
            // In the first call below, dv(48) = 2 puts category 1 on finding 4 and adds 127, while
            // dv(48) = 0 puts 23 on finding 7 and adds 137. A negative value does nothing.
            if (dv(48) > 0.0)
            {
                SetCat(4, 1.0);
                add(lowMVVStatement);
            }
            if (dv(48) == 0.0)
            {
                SetCat(7, category);
                add(normalMVVStatement);
            }
        };
        const bool mvvKnown = !Missing(dv(48));
        const bool tlcBelowPredicted = lo(58) != 0.0 && v(58) != 0.0 && lo(58) < v(58) && v(58) < pr(58);
        if (up(57) != 0.0 && v(9) != 0.0 && mvvKnown && up(57) < v(57) && tlcBelowPredicted && v(9) <= up(9))
            byMVV(127, 23.0, 137);
        if (v(57) != 0.0 && mvvKnown && v(9) != 0.0 && v(57) < up(57) && tlcBelowPredicted && v(9) <= up(9))
            byMVV(128, 23.0, 135);
        if (v(57) != 0.0 && mvvKnown && up(9) != 0.0 && v(57) < up(57) && tlcBelowPredicted && up(9) < v(9))
            byMVV(128, 24.0, 139);
        if (up(57) != 0.0 && mvvKnown && up(9) != 0.0 && up(57) < v(57) && tlcBelowPredicted && up(9) < v(9))
            byMVV(128, 23.0, 139);
        if (up(57) != 0.0 && v(58) != 0.0 && mvvKnown && v(9) != 0.0 && up(57) < v(57) && v(58) < lo(58) &&
            v(9) <= up(9))
            byMVV(129, 23.0, 136);
    }
    // Must follow the cases above, since it knows a handled result by its category. Without the
    // test for 1 on finding 4, a low MVV statement could be followed by 132 as well.
    if (On(7) && Cat(7) != 24.0 && Cat(7) != 23.0 && On(4) && Cat(4) != 1.0 && Cat(7) != 22.0)
    {
        add(132);
        SetCat(7, 1.0);
    }
}

// Each case sets findings 7 and 6 together. Finding 6 gets the plain category 1: the closing
// section adds 251 for category 20 of either finding, so 20 on both could give it twice.
void QVXPFConsult::RestrictionWithLowDiffusion()
{
    if (v(58) != 0.0 && v(58) < lo(58))
    {
        // With v(58) = 4.0 the limit is 3.0. If v(9) is within up(9), v(106) = 3.5 gives 82; if
        // v(9) is above it, 2.8 gives 86 and 3.0 gives 87.
        if (v(9) != 0.0 && v(58) * VA_PART_OF_TLC < v(106) && v(9) <= up(9))
        {
            SetCat(7, 19.0);
            SetCat(6, 1.0);
            add(82);
        }
        if (up(9) != 0.0 && v(106) != 0.0 && up(9) < v(9) && v(106) < v(58) * VA_PART_OF_TLC)
        {
            SetCat(7, 20.0);
            SetCat(6, 1.0);
            add(86);
        }
        if (up(9) != 0.0 && up(9) < v(9) && v(58) * VA_PART_OF_TLC <= v(106))
        {
            SetCat(7, 20.0);
            SetCat(6, 1.0);
            add(87);
        }
        // Catches what is left, such as v(106) = 2.8 with v(9) within up(9). It reads the Cat(7)
        // just set, so it must stay after the three cases.
        if (On(7) && Cat(7) != 20.0 && Cat(7) != 19.0)
        {
            SetCat(7, 1.0);
            SetCat(6, 1.0);
            add(83);
        }
    }
    // TLC normal, or not measured.
    if ((lo(58) != 0.0 && lo(58) < v(58)) || v(58) == 0.0)
    {
        // v(58) can be 0 in this block, which would make the gas mixing limit 0 too, so v(9) alone
        // decides.
        if (up(9) != 0.0 && up(9) < v(9))
        {
            SetCat(7, 20.0);
            SetCat(6, 1.0);
            add(85);
        }
        if (v(9) != 0.0 && v(9) <= up(9))
        {
            SetCat(7, 19.0);
            SetCat(6, 1.0);
            add(84);
        }
    }
}

void QVXPFConsult::RestrictionWithoutDiffusion()
{
    if (lo(56) != 0.0 && v(56) != 0.0 && lo(56) <= v(56) && v(56) < up(56))
    {
        if (up(57) != 0.0 && !Missing(dv(48)) && up(57) < v(57) && dv(48) > 0.0)
        {
            F(4) = Finding{1.0, dv(48)};
            add(120);
        }
        if (v(57) != 0.0 && !Missing(dv(48)) && v(57) <= up(57) && dv(48) > 0.0)
        {
            F(4) = Finding{1.0, dv(48)};
            add(124);
        }
        if (up(57) != 0.0 && up(57) < v(57) && !Missing(dv(48)) && dv(48) == 0.0)
        {
            SetCat(7, 23.0);
            add(119);
        }
        if ((On(7) && Cat(7) != 23.0) || (On(4) && Cat(4) != 23.0))
        {
            add(132);
            SetCat(7, 1.0);
        }
    }
    if (v(56) != 0.0 && v(56) < lo(56))
    {
        SetCat(7, 1.0);
        add(132);
    }
    // With v(56) zero, 138 is the only result and no category changes.
    if (v(56) == 0.0)
        add(138);
}

void QVXPFConsult::NormalOrIsolatedFindings()
{
    // Category 25 is kept out here and gets 46 from the next test, which leaves the category as it
    // is.
    if (zero(7) && zeroOn(1) && zero(5) && zero(6) && zero(4) && On(1) && Cat(1) != 25.0)
    {
        SetCat(1, 2.0);
        add(171);
    }
    if (zero(7) && zero(1) && zero(5) && zero(6) && zero(4) && Cat(1) == 25.0)
        add(46);
    if (zero(7) && zero(1) && ne(5, 0.0) && zero(6))
    {
        if (zero(4))
        {
            SetCat(5, 1.0);
            add(153);
        }
        if (gt(4, 0.0))
        {
            add(126);
            SetCat(4, 1.0);
        }
    }
    if (zero(7) && zero(1) && ne(5, 0.0) && gt(6, 0.0))
    {
        if (zero(4))
        {
            // With v(58) = 6.0 the limit is 4.5: v(106) = 4.0 takes this case and 4.5 the next. A
            // v(106) of 0 takes neither.
            if (v(106) != 0.0 && v(106) < v(58) * VA_PART_OF_TLC)
            {
                add(97);
                SetCat(1, 9.0);
                // Finding 1 takes over the severity of finding 5. Its category 9 makes the closing
                // section add 212 and 240 and leave out the paragraphs for findings 6 and 5.
                SetSev(1, F(5).severity);
            }
            if (v(58) != 0.0 && v(58) * VA_PART_OF_TLC <= v(106))
            {
                add(94);
                SetCat(6, 18.0);
                SetCat(5, 1.0);
            }
        }
        if (gt(4, 0.0))
        {
            add(126);
            SetCat(4, 1.0);
        }
    }
    if (zero(7) && zero(1) && zero(5) && gt(6, 0.0))
    {
        SetCat(6, 18.0);
        add(80);
    }
    if (zero(7) && zero(1) && zero(5) && lt(6, 0.0))
    {
        SetCat(6, 21.0);
        add(79);
    }
    // The restriction helpers ask for zero(6) or gt(6, 0.0), so a restriction with lt(6, 0.0) gets
    // its statement here.
    if (gt(7, 0.0) && zero(1) && zero(5) && lt(6, 0.0))
    {
        SetCat(6, 21.0);
        SetCat(7, 1.0);
        add(76);
    }
    if (zero(7) && zero(1) && ne(5, 0.0) && lt(6, 0.0))
    {
        SetCat(6, 21.0);
        add(74);
    }
}

void QVXPFConsult::DiagnosisMatchesRestriction()
{
    // Without the zero test, a Cat(7) or Cat(6) of 0 could equal a Cat(12) of 0 and add 170 for no
    // diagnosis.
    if (Off(12) || Cat(12) == 0.0)
        return;
    if (On(7) && Cat(7) == Cat(12))
        add(170);
    if (On(6) && Cat(6) == Cat(12))
        add(170);
    if (On(4) && Cat(12) == 27.0)
        add(170);
}

// Takes the findings in the order 1, 8, 7, 6, 4, 5, each paragraph closed by its own
// PARAGRAPH_END. Except for finding 8, categories 0 and -1 both mean no paragraph.
void QVXPFConsult::EvaluateClosingSection()
{
    const double obstruction = Cat(1);
    if (obstruction != 0.0 && obstruction != -1.0 && obstruction != 2.0)
    {
        add(212);
        if (obstruction != 1.0)
        {
            // Category 7 gives 212 and then 238. One that is not in the table, such as 11, gets
            // 212 alone.
            const std::pair<double, int> byCategory[] = {{3.0, 234}, {4.0, 235},  {5.0, 236},
                                                         {6.0, 237}, {7.0, 238},  {8.0, 239},
                                                         {9.0, 240}, {10.0, 241}, {12.0, 243}};
            for (const auto& [category, statement] : byCategory)
                if (obstruction == category)
                    add(statement);
        }
        add(PARAGRAPH_END);
    }
    else if (v(2) != 0.0 && obstruction == 2.0)
    {
        add(v(58) == 0.0 && v(102) == 0.0 ? 209 : 210);
        add(PARAGRAPH_END);
    }

    if (Cat(8) == 12.0)
    {
        add(208);
        add(PARAGRAPH_END);
    }

    const double restriction = Cat(7);
    if (restriction != 0.0 && restriction != -1.0)
    {
        // An exact floating-point match: a severity even slightly off G(1) takes 214.
        add(F(7).severity == G(1) ? 213 : 214);
        if (restriction == 11.0)
            add(242);
        if (restriction == 13.0)
            add(244);
        if (restriction != 1.0)
        {
            const std::pair<double, int> byCategory[] = {
                {19.0, 250}, {20.0, 251}, {22.0, 253}, {23.0, 254}, {24.0, 255}};
            for (const auto& [category, statement] : byCategory)
                if (restriction == category)
                    add(statement);
        }
        add(PARAGRAPH_END);
    }

    const double diffusion = Cat(6);
    if (diffusion != 0.0 && diffusion != -1.0 && obstruction != 8.0 && obstruction != 9.0 &&
        obstruction != 10.0)
    {
        // A severity of 0 falls on the 216 side.
        add(F(6).severity < 0.0 ? 215 : 216);
        if (diffusion == 20.0)
            add(251);
        else if (diffusion == 18.0)
            add(249);
        add(PARAGRAPH_END);
    }

    if (Cat(4) != 0.0 && Cat(4) != -1.0)
    {
        add(211);
        add(PARAGRAPH_END);
    }
    // Cat(1) must be exactly -1, so a normal result, category 2, also holds this paragraph back.
    if (Cat(5) != 0.0 && Cat(5) != -1.0 && Cat(1) == -1.0)
    {
        add(217);
        add(PARAGRAPH_END);
    }
}
