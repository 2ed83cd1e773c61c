// Grading of airflow obstruction against the bronchodilator response, the
// lung volumes and diffusion: the first step of the spirometry section.
#include "QVXPFConsult.h"

namespace
{
constexpr double VA_PART_OF_TLC = 0.75;
// Has to equal the category that SelectLungVolumes stores in finding 9 for the single-breath
// source; the two constants are separate.
constexpr double SINGLE_BREATH_SOURCE = 14.0;
// Raised diffusion, graded low enough to name but not to grade.
constexpr double RAISED_DIFFUSION_GRADE = -0.2;
// FEF50/FIF50 is kept in percent: below half means expiratory flow limited.
constexpr double FEF50_FIF50_LOW_PERCENT = 50.0;
// Compared strictly, so a reading of exactly 50 is not low.
constexpr double FIFMAX_WELL_PRESERVED = 3.0;
constexpr double FIFMAX_LOW = 2.0;
} // namespace

// Chooses the path by whether diffusion was measured and by the severity of finding 6, then
// refines the result. The steps after the four paths read the category of finding 1 that those
// paths leave, so they cannot be moved ahead of them.
void QVXPFConsult::GradeObstruction()
{
    if (v(102) > 0.0 && zeroOn(6))
        GradeWithNormalDiffusion();
    // A zero 102 means that diffusion was not measured, whatever finding 6 holds.
    if (v(102) == 0.0)
        GradeWithoutDiffusion();
    if (v(102) != 0.0 && lt(6, 0.0))
        GradeWithRaisedDiffusion();
    // The raised path leaves finding 6 at -0.2 at the highest, still below zero, so a raised
    // diffusion does not go on to be graded as low.
    if (v(102) != 0.0 && gt(6, 0.0))
        GradeWithLowDiffusion();

    if (gt(6, 2.99) && gt(1, 0.0))
        add(99);

    if (On(1) && Cat(1) != 8.0 && Cat(1) != 3.0 && Cat(1) != 7.0 && gt(1, 0.0))
    {
        // Once the obstruction has a grade, a known deviation of 80 is set to zero, and later
        // readers of that cell see no deviation.
        if (v(80) != 0.0 && !Missing(dv(80)))
            Cell(RowDeviation, 80) = 0.0;
        // A plain obstruction becomes category 9 when three flow signs agree. FEF50/FIF50 at 40,
        // 23 at 2.5 and 36 at 3.5 qualify: 40 < 50, 2.5 < 3.5 and 3.0 < 3.5.
        if (Cat(1) == 1.0 && v(37) != 0.0 && v(37) < FEF50_FIF50_LOW_PERCENT && v(23) != 0.0 &&
            v(23) < v(36) && FIFMAX_WELL_PRESERVED < v(36))
        {
            add(151);
            SetCat(1, 9.0);
        }
    }

    // Compares the diagnosis keyword found in the visit text with the category just graded, so it
    // has to run last. The two tests exclude each other, and statement 170 is added once at the
    // most.
    if (Cat(12) > 0.0 && Cat(1) != -1.0)
    {
        if (Cat(1) == Cat(12))
            add(170);
        // Keyword category 26 is accepted beside a different graded category.
        if (Cat(1) != Cat(12) && Cat(12) == 26.0)
            add(170);
    }
}

// A negative deviation means a TLC above its limit. Other values return at once, which lets
// callers run this without a test of their own. The outcome depends on whether the response
// reached L8(3), fell short of it, or was not measured.
void QVXPFConsult::GradeHighTLC()
{
    if (Missing(dv(58)) || dv(58) >= 0.0)
        return;
    if (ge(8, L8(3)))
    {
        add(108);
        SetCat(1, 3.0);
    }
    if (a(4) > 0.0 && lt(8, L8(3)))
    {
        add(109);
        if (gt(1, 3.0))
            add(103);
        // Set after the severity test so that a response below L8(3) ends as plain obstruction,
        // category 1, and not as category 3.
        SetCat(1, 1.0);
    }
    if (a(4) == 0.0)
    {
        add(109);
        add(102);
        SetCat(1, 1.0);
    }
}

// Applies when MVV is low and finding 4 has a severity. The sign of the deviation of 59 then picks
// one of two statements; if that deviation is missing, neither is added and finding 4 keeps its
// category.
void QVXPFConsult::GradeMVVAgainstRVTLC()
{
    if (!Missing(dv(48)) && dv(48) > 0.0 && gt(4, 0.0) && !Missing(dv(59)) && dv(59) < 0.0)
    {
        add(123);
        SetCat(4, 1.0);
    }
    if (!Missing(dv(48)) && dv(48) > 0.0 && gt(4, 0.0) && !Missing(dv(59)) && 0.0 <= dv(59))
    {
        add(121);
        SetCat(4, 1.0);
    }
}

// Splits by TLC into high, within limits and low, then by the source of the volumes and by the
// bronchodilator response. The source matters because it changes the category given to finding 7.
void QVXPFConsult::GradeWithNormalDiffusion()
{
    const bool measuredAfter = a(4) > 0.0;
    // Zero after bronchodilator means not tested, which must be kept apart from a response that
    // was tested and fell short.
    const bool notMeasuredAfter = a(4) == 0.0;
    // Looks at the category when called. Statements have to be chosen before category 1 is
    // assigned, or a small-airways case would be named as general obstruction.
    auto notSmallAirwaysNorOff = [this] { return Cat(1) != 6.0 && Cat(1) != -1.0; };

    GradeHighTLC();
    if (!Missing(dv(58)) && dv(58) == 0.0)
    {
        if (Cat(9) == SINGLE_BREATH_SOURCE)
        {
            if (measuredAfter && lt(8, L8(3)))
            {
                if (Cat(1) == 6.0)
                    add(117);
                if (notSmallAirwaysNorOff())
                    add(101);
                // Mild obstruction beside a restriction finding, with a TLC that is within its
                // limit yet below predicted.
                if (lt(1, 2.0) && gt(7, 0.0) && v(58) != 0.0 && v(58) < pr(58))
                    add(133);
                if (notSmallAirwaysNorOff())
                    SetCat(1, 1.0);
                // Category 11 is the default here, and the next test turns it into 13 when the
                // obstruction is severe and TLC is below predicted.
                SetCat(7, 11.0);
                if (gt(1, 3.0) && v(58) != 0.0 && v(58) < pr(58))
                {
                    SetCat(7, 13.0);
                    add(146);
                }
                add(103);
            }
            if (measuredAfter && ge(8, L8(3)))
            {
                add(106);
                add(104);
                if (lt(1, 2.0) && gt(7, 0.0) && v(58) != 0.0 && v(58) < pr(58))
                    add(133);
                if (lt(1, 2.0) && gt(7, 0.0) && dv(58) == 0.0)
                    add(138);
                // An adequate response ends in category 5 for single-breath volumes; the branch
                // for other sources uses 3.
                SetCat(1, 5.0);
                if (gt(1, 3.0) && v(58) > 0.0 && v(58) < pr(58))
                {
                    add(146);
                    SetCat(7, 13.0);
                }
            }
            if (notMeasuredAfter)
            {
                if (Cat(1) == 6.0)
                    add(117);
                if (notSmallAirwaysNorOff())
                    add(101);
                if (lt(1, 2.0) && gt(7, 0.0) && v(58) != 0.0 && v(58) < pr(58))
                    add(133);
                if (lt(1, 2.0) && gt(7, 0.0) && dv(58) == 0.0)
                    add(138);
                add(102);
                // The guard lets small airways keep category 6. The branch for other sources below
                // has no such guard and ends in category 1.
                if (notSmallAirwaysNorOff())
                    SetCat(1, 1.0);
                if (gt(1, 3.0) && v(58) > 0.0 && v(58) < pr(58))
                {
                    add(146);
                    SetCat(7, 13.0);
                }
            }
        }
        // Category -1 of finding 9 means no usable source, so it must not pass for a measured one.
        if (On(9) && Cat(9) != SINGLE_BREATH_SOURCE)
        {
            if (measuredAfter && ge(8, L8(3)))
            {
                add(106);
                SetCat(1, 3.0);
            }
            if (measuredAfter && lt(8, L8(3)))
            {
                if (Cat(1) == 6.0)
                    add(117);
                if (On(1) && Cat(1) != 6.0)
                    add(101);
                if (gt(1, 3.0))
                    add(103);
                // Unconditional, and therefore placed after the tests above that still need to
                // tell category 6 from the rest.
                SetCat(1, 1.0);
            }
            if (notMeasuredAfter)
            {
                if (Cat(1) == 6.0)
                    add(117);
                if (notSmallAirwaysNorOff())
                    add(101);
                if (gt(1, 3.0))
                    add(103);
                SetCat(1, 1.0);
            }
            // This and the next two tests apply whatever the response was.
            if (gt(1, 3.0) && v(58) > 0.0 && v(58) < pr(58))
            {
                SetCat(7, 11.0);
                add(134);
            }
            // For a severity from 2 up to 3, being below predicted is not enough: TLC must be
            // under 90 % of it. With 6.0 predicted, 5.3 qualifies and 5.5 does not, as the bound
            // is 5.4.
            if (lt(1, 3.0) && gt(1, 1.99) && v(58) > 0.0 && v(58) < pr(58) * 0.9)
            {
                add(130);
                SetCat(7, 13.0);
            }
            if (lt(1, 2.0) && gt(7, 0.0))
                add(122);
        }
    }
    // A low TLC beside the obstruction is a mixed picture, so finding 7 is given a category in
    // each branch: 11 for single-breath volumes, 19 for the other sources.
    if (!Missing(dv(58)) && dv(58) > 0.0)
    {
        if (Cat(9) == SINGLE_BREATH_SOURCE)
        {
            if (ge(8, L8(3)))
            {
                for (const int statement : {101, 104, 131, 166})
                    add(statement);
                SetCat(1, 5.0);
                SetCat(7, 11.0);
            }
            if (measuredAfter && lt(8, L8(3)))
            {
                add(101);
                if (gt(1, 3.0))
                    add(103);
                add(131);
                add(166);
                SetCat(1, 1.0);
                SetCat(7, 11.0);
            }
            if (notMeasuredAfter)
            {
                for (const int statement : {101, 102, 131, 166})
                    add(statement);
                SetCat(1, 1.0);
                SetCat(7, 11.0);
            }
        }
        if (Cat(9) != SINGLE_BREATH_SOURCE && Cat(9) != -1.0)
        {
            if (ge(8, L8(3)))
            {
                for (const int statement : {101, 104, 131})
                    add(statement);
                SetCat(1, 5.0);
                SetCat(7, 19.0);
            }
            if (measuredAfter && lt(8, L8(3)))
            {
                add(101);
                if (gt(1, 3.0))
                    add(103);
                add(131);
                SetCat(1, 1.0);
                SetCat(7, 19.0);
            }
            if (notMeasuredAfter)
            {
                for (const int statement : {101, 102, 131})
                    add(statement);
                SetCat(1, 1.0);
                SetCat(7, 19.0);
            }
        }
    }
    // The MVV check does not depend on the branches above and closes this path as it does the
    // other three.
    GradeMVVAgainstRVTLC();
}

// Follows the same split by TLC, but without diffusion the source of the volumes matters only for
// the extra statement 166 at a low TLC.
void QVXPFConsult::GradeWithoutDiffusion()
{
    const bool measuredAfter = a(4) > 0.0;
    const bool notMeasuredAfter = a(4) == 0.0;
    auto notSmallAirwaysNorOff = [this] { return Cat(1) != 6.0 && Cat(1) != -1.0; };
    // The obstruction statement: small airways or airflow obstruction.
    auto obstructionStatement = [&]
    {
        if (Cat(1) == 6.0)
            add(117);
        if (notSmallAirwaysNorOff())
            add(101);
    };

    GradeHighTLC();
    if (!Missing(dv(58)) && dv(58) == 0.0)
    {
        // A deviation of zero can stand beside a TLC reading of zero, so the value itself is
        // tested to separate a normal TLC from one that is not there.
        if (v(58) > 0.0)
        {
            if (ge(8, L8(3)))
            {
                // Comes before SetCat because the lambda reads the category that SetCat is about
                // to replace.
                obstructionStatement();
                add(104);
                SetCat(1, 5.0);
            }
            if (notMeasuredAfter)
            {
                obstructionStatement();
                add(102);
                if (notSmallAirwaysNorOff())
                    SetCat(1, 1.0);
            }
            if (lt(8, L8(3)) && measuredAfter)
            {
                obstructionStatement();
                if (gt(1, 3.0))
                    add(103);
                if (notSmallAirwaysNorOff())
                    SetCat(1, 1.0);
            }
            if (gt(1, 3.0) && v(58) != 0.0 && v(58) < pr(58))
            {
                SetCat(7, 13.0);
                add(134);
            }
            // The 90 % bound applies here too: with 5.0 predicted, TLC must be under 4.5.
            if (lt(1, 3.0) && gt(1, 1.99) && v(58) != 0.0 && v(58) < pr(58) * 0.9)
            {
                SetCat(7, 11.0);
                add(130);
            }
        }
        if (v(58) == 0.0)
        {
            // With no TLC value, a restriction suggested by spirometry cannot be confirmed. It is
            // stated as such if finding 7 has a severity, and otherwise nothing is added.
            auto restrictionUnmeasured = [this]
            {
                if (ne(7, 0.0))
                {
                    add(138);
                    SetCat(7, 13.0);
                }
            };
            if (ge(8, L8(3)))
            {
                obstructionStatement();
                add(104);
                SetCat(1, 5.0);
                restrictionUnmeasured();
            }
            if (measuredAfter && lt(8, L8(3)))
            {
                obstructionStatement();
                if (gt(1, 3.0))
                    add(103);
                if (notSmallAirwaysNorOff())
                    SetCat(1, 1.0);
                restrictionUnmeasured();
            }
            if (notMeasuredAfter)
            {
                obstructionStatement();
                add(102);
                if (notSmallAirwaysNorOff())
                    SetCat(1, 1.0);
                restrictionUnmeasured();
            }
        }
    }
    // Obstruction with a low TLC: the three branches share statements 101 and 131 and differ in
    // how they report the response.
    if (!Missing(dv(58)) && dv(58) > 0.0)
    {
        auto singleBreathVolumes = [this]
        {
            if (Cat(9) == SINGLE_BREATH_SOURCE)
                add(166);
        };
        if (ge(8, L8(3)))
        {
            for (const int statement : {101, 131, 104})
                add(statement);
            SetCat(1, 5.0);
            SetCat(7, 11.0);
            singleBreathVolumes();
        }
        if (measuredAfter && lt(8, L8(3)))
        {
            add(101);
            add(131);
            if (gt(1, 3.0))
                add(103);
            SetCat(1, 1.0);
            SetCat(7, 11.0);
            singleBreathVolumes();
        }
        if (notMeasuredAfter)
        {
            for (const int statement : {101, 131, 102})
                add(statement);
            SetCat(1, 1.0);
            SetCat(7, 11.0);
            singleBreathVolumes();
        }
    }
    GradeMVVAgainstRVTLC();
}

// Handles diffusion above its limit. An adequate response leads to category 3 at each TLC level
// and leaves finding 6 as it was; the other cases grade obstruction as category 1 and rewrite
// finding 6.
void QVXPFConsult::GradeWithRaisedDiffusion()
{
    const bool measuredAfter = a(4) > 0.0;
    const bool notMeasuredAfter = a(4) == 0.0;
    // Replaces the flag value of -3 from the findings step by category 21 and a severity of -0.2,
    // which stays negative and so still tells raised from low.
    auto gradeDiffusionRaised = [this]
    {
        SetCat(6, 21.0);
        SetSev(6, RAISED_DIFFUSION_GRADE);
    };
    // Low TLC: the source of the lung volumes names the restriction.
    auto restrictionBySource = [this]
    {
        if (Cat(9) == SINGLE_BREATH_SOURCE)
        {
            add(166);
            SetCat(7, 11.0);
        }
        // A missing source, category -1, leaves finding 7 untouched.
        if (Cat(9) != SINGLE_BREATH_SOURCE && Cat(9) != -1.0)
            SetCat(7, 1.0);
    };
    // Normal TLC below predicted with a severe obstruction.
    auto hyperinflationMasked = [this]
    {
        if (gt(1, 3.0) && v(58) < pr(58))
        {
            if (Cat(9) == SINGLE_BREATH_SOURCE)
            {
                SetCat(7, 11.0);
                add(146);
            }
            if (le(1, 3.0) || (pr(58) != 0.0 && pr(58) <= v(58)))
            {
                SetCat(7, 13.0);
                add(134);
            }
        }
    };

    if (!Missing(dv(58)) && dv(58) < 0.0)
    {
        if (ge(8, L8(3)))
        {
            add(78);
            SetCat(1, 3.0);
        }
        if (lt(8, L8(3)) && measuredAfter)
        {
            add(101);
            add(77);
            if (gt(1, 3.0))
                add(103);
            SetCat(1, 1.0);
            gradeDiffusionRaised();
        }
        if (notMeasuredAfter)
        {
            add(101);
            add(77);
            SetCat(1, 1.0);
            gradeDiffusionRaised();
        }
    }
    if (!Missing(dv(58)) && dv(58) == 0.0)
    {
        if (ge(8, L8(3)))
        {
            add(78);
            add(140);
            SetCat(1, 3.0);
            hyperinflationMasked();
        }
        if (measuredAfter && lt(8, L8(3)))
        {
            for (const int statement : {101, 111, 77})
                add(statement);
            SetCat(1, 1.0);
            gradeDiffusionRaised();
            // The predicted TLC is compared for the single-breath source; with another source the
            // severity alone is enough for statement 134.
            if (gt(1, 3.0) && Cat(9) == SINGLE_BREATH_SOURCE && v(58) < pr(58))
            {
                SetCat(7, 11.0);
                add(146);
            }
            if (gt(1, 3.0) && Cat(9) != SINGLE_BREATH_SOURCE && Cat(9) != -1.0)
            {
                SetCat(7, 13.0);
                add(134);
            }
        }
        if (notMeasuredAfter)
        {
            add(77);
            SetCat(1, 1.0);
            gradeDiffusionRaised();
            hyperinflationMasked();
        }
    }
    if (!Missing(dv(58)) && dv(58) > 0.0)
    {
        if (ge(8, L8(3)))
        {
            add(78);
            add(131);
            SetCat(1, 3.0);
            restrictionBySource();
        }
        if (measuredAfter && lt(8, L8(3)))
        {
            for (const int statement : {101, 76, 111, 131})
                add(statement);
            // Writes the same category and severity as gradeDiffusionRaised, so the two must be
            // changed together.
            SetCat(6, 21.0);
            SetCat(1, 1.0);
            SetSev(6, RAISED_DIFFUSION_GRADE);
            restrictionBySource();
        }
        if (notMeasuredAfter)
        {
            for (const int statement : {101, 102, 76, 131})
                add(statement);
            SetCat(6, 21.0);
            SetCat(1, 1.0);
            SetSev(6, RAISED_DIFFUSION_GRADE);
            restrictionBySource();
        }
    }
    GradeMVVAgainstRVTLC();
}

// Low diffusion beside obstruction. A high TLC leads to the emphysema or resistance patterns, a
// low one to a combined restriction, and a normal one to a statement chosen by severity.
void QVXPFConsult::GradeWithLowDiffusion()
{
    const bool measuredAfter = a(4) > 0.0;
    const bool notMeasuredAfter = a(4) == 0.0;

    if (!Missing(dv(58)) && dv(58) < 0.0)
    {
        // Emphysema pattern: obstruction, hyperinflation, low DLCO/VA.
        if (!Missing(dv(80)) && dv(80) == 0.0 && v(107) != 0.0 && v(107) < lo(107))
        {
            // Names the pattern as category 8 first and turns it into 10 when the response is
            // adequate, so the later category has to be written last.
            auto emphysema = [this](int statement)
            {
                add(statement);
                SetCat(1, 8.0);
                if (ge(8, L8(3)))
                {
                    add(104);
                    SetCat(1, 10.0);
                }
            };
            // The two comparisons of 23 with 36 exclude each other. Equal flows go to statement
            // 90.
            if (v(23) != 0.0 && v(23) < v(36))
                emphysema(89);
            if (v(36) != 0.0 && v(23) != 0.0 && v(36) <= v(23))
                emphysema(90);
        }
        // Cannot follow the emphysema case above, since that one needs a deviation of exactly zero
        // in 80 and this one a positive deviation. It also asks for a DLCO/VA within limits and a
        // 36 under 2.0.
        if (!Missing(dv(80)) && dv(80) > 0.0 && v(107) != 0.0 && lo(107) != 0.0 && lo(107) <= v(107) &&
            v(36) > 0.0 && v(36) < FIFMAX_LOW)
        {
            add(96);
            SetCat(1, 4.0);
            if (ge(8, L8(3)))
                add(104);
        }
        // The fallback for a high TLC when neither pattern matched. Categories 8, 10 and 4 are
        // excluded because they may have just been set, and running again would add a second
        // statement.
        if (On(1) && Cat(1) != 8.0 && Cat(1) != 4.0 && Cat(1) != 5.0 && Cat(1) != 10.0)
        {
            add(90);
            SetCat(1, 8.0);
            if (ge(8, L8(3)))
            {
                add(104);
                SetCat(1, 10.0);
            }
        }
    }
    if (!Missing(dv(58)) && dv(58) > 0.0)
    {
        // Restriction beside the obstruction: interstitial or not, by the ratio.
        auto ratioAndMixing = [this](bool gradeDiffusionWithHighRatio, bool ratioNeedsLimit)
        {
            // Statement 101 comes before the ratio statements when obstruction is the more severe
            // finding and after them otherwise. The two tests are complementary, so it is added
            // once.
            if (On(1) && On(6) && F(6).severity < F(1).severity)
                add(101);
            // A ratio above its upper limit gives category 20. The alveolar volume then shows how
            // well the gas mixed: 4.0 with a TLC of 6.0 is under 4.5 and gives 86, while 5.0 gives
            // 87.
            if (v(9) != 0.0 && up(9) != 0.0 && up(9) < v(9))
            {
                SetCat(7, 20.0);
                if (gradeDiffusionWithHighRatio)
                    SetCat(6, 1.0);
                if (v(106) != 0.0 && v(58) != 0.0)
                {
                    if (v(106) < v(58) * VA_PART_OF_TLC)
                        add(86);
                    if (v(58) * VA_PART_OF_TLC <= v(106))
                        add(87);
                }
            }
            // With a ratio up to and including its limit, the restriction gets category 19
            // instead.
            if (v(9) != 0.0 && (!ratioNeedsLimit || up(9) != 0.0) && v(9) <= up(9))
            {
                SetCat(7, 19.0);
                SetCat(6, 1.0);
                add(84);
            }
            if (On(1) && On(6) && F(1).severity <= F(6).severity)
                add(101);
        };
        if (ge(8, L8(3)))
        {
            ratioAndMixing(false, false);
            add(104);
            SetCat(1, 5.0);
            SetCat(6, 1.0);
            // Has to stay last in this branch: for a single-breath TLC it replaces the category 5
            // just set and the 19 or 20 from the ratio.
            if (Cat(9) == SINGLE_BREATH_SOURCE)
            {
                add(166);
                SetCat(7, 13.0);
                SetCat(1, 1.0);
                SetCat(6, 1.0);
            }
        }
        if (lt(8, L8(3)) && measuredAfter)
        {
            ratioAndMixing(true, true);
            if (gt(1, 3.0))
                add(103);
            SetCat(1, 1.0);
            SetCat(6, 1.0);
            // Overrides the category that ratioAndMixing chose for finding 7, so it must follow
            // that call.
            if (Cat(9) == SINGLE_BREATH_SOURCE)
            {
                add(166);
                SetCat(7, 13.0);
            }
        }
        if (notMeasuredAfter)
        {
            ratioAndMixing(true, true);
            add(102);
            SetCat(1, 1.0);
            SetCat(6, 1.0);
            if (Cat(9) == SINGLE_BREATH_SOURCE)
            {
                add(166);
                SetCat(7, 13.0);
            }
        }
    }
    if (!Missing(dv(58)) && dv(58) == 0.0)
    {
        auto hyperinflationMasked = [this]
        {
            if (gt(1, 3.0) && v(58) < pr(58))
            {
                if (Cat(9) == SINGLE_BREATH_SOURCE)
                {
                    SetCat(7, 11.0);
                    add(166);
                }
                // Another source with severe obstruction and a TLC below predicted resets findings
                // 1 and 6 to category 1 as well.
                if (Cat(9) != SINGLE_BREATH_SOURCE && Cat(9) != -1.0)
                {
                    SetCat(7, 13.0);
                    SetCat(1, 1.0);
                    SetCat(6, 1.0);
                }
            }
        };
        auto severityStatement = [this]
        {
            if (gt(1, 2.99))
                add(93);
            if (lt(1, 3.0))
                add(95);
        };
        if (ge(8, L8(3)))
        {
            severityStatement();
            add(104);
            SetCat(1, 5.0);
            SetCat(6, 1.0);
            // Runs after the categories are set because it may change them again. A severity of
            // 3.5 and a pleth TLC of 5.0 against 5.5 predicted end in category 1, not 5.
            hyperinflationMasked();
        }
        if (measuredAfter && lt(8, L8(3)))
        {
            severityStatement();
            if (gt(1, 3.0))
                add(103);
            SetCat(1, 1.0);
            SetCat(6, 1.0);
            hyperinflationMasked();
        }
        if (notMeasuredAfter)
        {
            severityStatement();
            add(102);
            SetCat(1, 1.0);
            SetCat(6, 1.0);
            if (Cat(9) == SINGLE_BREATH_SOURCE)
                add(166);
            // Without a test after bronchodilator the severity alone decides; TLC is not compared
            // with its predicted value here.
            if (gt(1, 3.0))
                SetCat(7, 11.0);
        }
    }
    GradeMVVAgainstRVTLC();
}
