// The findings groups that run before the second heading: spirometry
// pattern, airway resistance, lung-volume source and pattern,
// bronchodilator response, diffusion and the diagnosis keywords.
#include "QVXPFConsult.h"

#include "QVXLine.h"

#include <cmath>
#include <initializer_list>

namespace
{
// The MVV expected from the FEV1: 35 or 28 times it.
constexpr double MVV_PER_FEV1_HIGH = 35.0;
constexpr double MVV_PER_FEV1 = 28.0;
// Alveolar volume below this part of TLC means poor gas mixing.
constexpr double VA_PART_OF_TLC = 0.75;
// Volumes above this are measured.
constexpr double MEASURED_VOLUME = 0.1;
// Raised diffusion.
constexpr double RAISED_DIFFUSION_SEVERITY = -3.0;

// The sets are runs of four parameters in the same order, so slot i of one set matches slot i of
// another: the third slot is 58 in the working set, 62 in the washout set and 77 in the pleth set.
// Rules on 56 to 59 therefore work for whichever source was copied in.
constexpr int FIRST_LUNG_VOLUME = 56;
constexpr int FIRST_WASHOUT_VOLUME = 60;
constexpr int FIRST_PLETH_VOLUME = 75;
// The slow volumes 52 to 55 are paired slot by slot with the lung-volume set when values after
// bronchodilator are taken over.
constexpr int FIRST_SLOW_VC = 52;
constexpr int LUNG_VOLUME_SET_SIZE = 4;
// A bronchodilator change meets its threshold within floating error.
constexpr double RESPONSE_TOLERANCE = 1e-9;

// Sources of the lung-volume set (category of finding 9).
constexpr double SOURCE_SINGLE_BREATH = 14.0;
// Shared by the baseline pleth set and by both sets taken after bronchodilator, so category 15
// alone does not tell these cases apart.
constexpr double SOURCE_PLETH_OR_AFTER = 15.0;
constexpr double SOURCE_WASHOUT = 16.0;

} // namespace

// Runs the groups in a fixed order because later ones read what earlier ones leave. Airway
// resistance may replace the category of finding 1 set by spirometry, the lung-volume rules need
// 56 to 59 filled by SelectLungVolumes, and diffusion compares its alveolar volume with the
// selected TLC and its source.
void QVXPFConsult::EvaluateRules()
{
    add(200);
    InitFindings();
    EvaluateSpirometryPattern();
    EvaluateAirwayResistance();
    SelectLungVolumes();
    EvaluateLungVolumes();
    EvaluateBronchodilatorResponse();
    EvaluateDiffusion();
    ScanVisitDiagnosis();
    add(PARAGRAPH_END);
    add(LINE_BREAK);
    // The first part ends with its paragraph marks in either case; the heading 201 and its section
    // follow if there is a main result.
    if (HasMainResults())
    {
        add(201);
        EvaluateSpirometrySection();
    }
}

bool QVXPFConsult::HasMainResults() const
{
    // A reading of zero counts as absent. With readings that are not negative, the sum is nonzero
    // as soon as one of the four is present.
    return v(9) + v(48) + v(60) + v(102) != 0.0;
}

void QVXPFConsult::InitFindings()
{
    // Findings are numbered from 1, so the loop includes FINDING_COUNT. The pair of category 0 and
    // G(1) is the starting state, and the spirometry rules write it again to withdraw a finding.
    for (int n = 1; n <= FINDING_COUNT; ++n)
        F(n) = Finding{0.0, G(1)};
}

// Settles finding 1 first: a weighted severity, then the small-airways and restriction tests that
// may replace it. The statement tables after that read the settled category, so moving them ahead
// of those tests would select other statements. Flow shape and MVV come last and may still change
// findings 1 and 4.
void QVXPFConsult::EvaluateSpirometryPattern()
{
    // Written as a negation so that a NaN fails the test as well as zero or a negative reading.
    if (!(v(4) > 0.0))
    {
        // Without FEV1 there is nothing to weigh a low MVV against, so it is reported by statement
        // 22 alone and finding 4 is left as it was.
        if (v(48) != 0.0 && lo(48) != 0.0 && v(48) < lo(48))
            add(22);
        // Category -1 marks finding 1 as switched off, and later rules test for it explicitly.
        SetCat(1, -1.0);
        return;
    }

    // A grade needs both a reading below its lower limit and a known deviation. The two may come
    // from different pairs.
    bool anyBelowLimit = false;
    bool anyDeviation = false;
    for (const DegreePair& pair : m_degPairs)
    {
        if (pair.parameter < 0)
            continue;
        // Zero means not measured, so it must not count as a low reading.
        anyBelowLimit = anyBelowLimit || (v(pair.parameter) != 0.0 && v(pair.parameter) < lo(pair.parameter));
        anyDeviation = anyDeviation || !Missing(dv(pair.parameter));
    }
    if (anyBelowLimit && anyDeviation)
    {
        // Severity starts at 1 and grows by the weighted deviations. Deviations of 2 and 1 with
        // weights 0.5 and 0.3 give 1 + 1.0 + 0.3 = 2.3.
        double severity = 1.0;
        for (const DegreePair& pair : m_degPairs)
            if (pair.parameter >= 0)
                severity += OrZero(dv(pair.parameter)) * pair.weight;
        F(1) = Finding{1.0, severity};
    }

    // Row 5 of FVC, FEF75 and FEF25-75 becomes the ratio to predicted.
    if (pr(2) != 0.0 && pr(24) != 0.0 && pr(19) != 0.0 && v(2) != 0.0 && v(24) != 0.0 && v(19) != 0.0)
    {
        // The former content of this row is lost for these three parameters. A reading of 2.4
        // against a predicted 3.0 is stored as 0.8. The condition above has already ruled out a
        // zero divisor.
        Cell(RowStandardDeviation, 19) = v(19) / pr(19);
        Cell(RowStandardDeviation, 24) = v(24) / pr(24);
        Cell(RowStandardDeviation, 2) = v(2) / pr(2);
    }
    if (pr(24) == 0.0 || pr(19) == 0.0 || pr(2) == 0.0)
    {
        // One missing predicted value spoils the comparison, so the three entries are made equal.
        // Quotients formed from them are then 1, which meets neither the 0.8 nor the 1.2 test
        // below.
        Cell(RowStandardDeviation, 19) = 1.0;
        Cell(RowStandardDeviation, 24) = 1.0;
        Cell(RowStandardDeviation, 2) = 1.0;
    }
    if (sd(2) != 0.0 && sd(19) != 0.0 && sd(24) != 0.0)
    {
        // Small-airways pattern: 19 has fallen clearly further than FVC. With ratios of 0.6 and
        // 0.9 the quotient is 0.67, under 0.8. The bound on severity keeps this from replacing a
        // grade that has reached G(3).
        if (lo(19) != 0.0 && pr(19) != 0.0 && sd(19) / sd(2) < 0.8 && pr(19) * 0.1 < lo(19) && v(19) > 0.0 &&
            v(19) < lo(19) && F(1).severity < G(3))
            F(1) = Finding{6.0, 1.0};
        // The opposite pattern: FVC is low while 24 holds up, for example ratios of 0.8 and 1.1
        // with a quotient of 1.375. This points to restriction, which finding 7 carries.
        if (lo(2) != 0.0 && v(2) != 0.0 && sd(24) / sd(2) > 1.2 && v(2) < lo(2))
        {
            SetCat(7, 11.0);
            // With the ratio (9) and 24 both above their lower limits, nothing speaks for
            // obstruction, so finding 1 goes back to its starting state.
            if (lo(9) != 0.0 && lo(24) != 0.0 && v(9) > lo(9) && v(24) > lo(24))
                F(1) = Finding{0.0, G(1)};
        }
    }
    // Stands in for the tests above when one of the three row 5 entries is zero. The check of 24
    // comes first because it guards the division. An FVC of 3.0 and a 24 of 1.5 give 3.0 / 3.0 =
    // 1.0, which meets 0.82 if FVC is also low.
    if (v(24) != 0.0 && (sd(2) == 0.0 || sd(19) == 0.0 || sd(24) == 0.0) && v(2) / (2.0 * v(24)) >= 0.82 &&
        v(2) != 0.0 && v(2) < lo(2))
    {
        F(1) = Finding{6.0, 1.0};
        add(198);
    }

    // Reads the category at the moment of the call, so it reflects the replacements made above.
    auto neitherSmallAirwaysNorOff = [this] { return Cat(1) != 6.0 && Cat(1) != -1.0; };

    // Decision table for an FVC within limits. The ratio (9) chooses the block, then FEV1 and 24
    // are each in or below limits, and category 6 splits the case where both are in. The
    // conditions in a block exclude each other. A low ratio with FEV1 3.1 (limit 3.0) and 24 at
    // 1.0 (limit 1.2) gives statement 37.
    if (lo(2) != 0.0 && v(2) >= lo(2))
    {
        if (v(9) != 0.0 && v(9) < lo(9) && lo(4) != 0.0 && lo(24) != 0.0)
        {
            if (v(4) >= lo(4) && v(24) >= lo(24) && Cat(1) == 6.0)
                add(38);
            if (v(4) >= lo(4) && v(24) >= lo(24) && neitherSmallAirwaysNorOff())
                add(39);
            if (v(4) != 0.0 && v(4) < lo(4) && v(24) >= lo(24))
                add(45);
            if (v(4) >= lo(4) && v(24) != 0.0 && v(24) < lo(24))
                add(37);
            if (v(4) != 0.0 && v(24) != 0.0 && v(4) < lo(4) && v(24) < lo(24))
                add(34);
        }
        if (lo(9) != 0.0 && lo(4) != 0.0 && lo(24) != 0.0 && v(9) >= lo(9))
        {
            if (v(4) >= lo(4) && v(24) >= lo(24) && Cat(1) == 6.0)
                add(52);
            if (v(4) >= lo(4) && v(24) >= lo(24) && v(19) >= lo(19) && neitherSmallAirwaysNorOff())
                add(62);
            if (lo(19) != 0.0 && v(19) != 0.0 && v(4) >= lo(4) && v(24) >= lo(24) && v(19) < lo(19) &&
                neitherSmallAirwaysNorOff())
                add(36);
            if (v(4) != 0.0 && v(4) < lo(4) && v(24) >= lo(24))
                add(41);
            if (v(24) != 0.0 && v(4) >= lo(4) && v(24) < lo(24))
                add(40);
            if (v(4) != 0.0 && v(24) != 0.0 && v(4) < lo(4) && v(24) < lo(24))
                add(33);
        }
    }

    // The same table for a low FVC, with the ratio now split into low, within limits and above the
    // upper limit. These blocks also grade finding 7, since a low FVC may come from restriction.
    if (v(2) != 0.0 && lo(2) != 0.0 && v(2) < lo(2))
    {
        if (v(9) != 0.0 && lo(9) != 0.0 && v(9) < lo(9))
        {
            const bool limitsKnown = lo(4) != 0.0 && lo(24) != 0.0;
            if (limitsKnown && v(4) >= lo(4) && v(24) >= lo(24) && Cat(1) == 6.0)
                add(54);
            if (limitsKnown && v(4) >= lo(4) && v(24) >= lo(24) && neitherSmallAirwaysNorOff())
                add(47);
            if (limitsKnown && v(4) < lo(4) && v(24) >= lo(24))
                add(32);
            if (lo(4) != 0.0 && v(24) != 0.0 && v(4) >= lo(4) && v(24) < lo(24))
                add(37);
            if (v(4) != 0.0 && v(24) != 0.0 && v(4) < lo(4) && v(24) < lo(24))
                add(55);
            // FVC has suffered more than the ratio, so part of its loss is not explained by
            // obstruction. That part becomes the severity of finding 7: deviations of 3 and 1
            // leave 2.
            if (!Missing(dv(2)) && !Missing(dv(9)) && dv(9) < dv(2) && Cat(7) == 11.0)
            {
                add(56);
                SetSev(7, dv(2) - dv(9));
            }
            // A low ratio lifts the small-airways finding above its fixed severity of 1. A
            // deviation of 1.5 gives 3.5, and a missing one gives 2.
            if (F(1).severity < G(3) && Cat(1) == 6.0)
                SetSev(1, OrZero(dv(9)) + 2.0);
        }
        if (lo(9) != 0.0 && up(9) != 0.0 && v(9) != 0.0 && lo(9) <= v(9) && v(9) < up(9))
        {
            const bool limitsKnown = lo(4) != 0.0 && lo(24) != 0.0;
            if (limitsKnown && v(4) >= lo(4) && v(24) >= lo(24) && Cat(1) == 6.0)
                add(35);
            if (limitsKnown && v(4) >= lo(4) && v(24) >= lo(24) && neitherSmallAirwaysNorOff())
                add(53);
            if (limitsKnown && v(4) != 0.0 && v(4) < lo(4) && v(24) >= lo(24))
                add(48);
            if (limitsKnown && v(24) != 0.0 && v(4) >= lo(4) && v(24) < lo(24))
                add(57);
            if (v(4) != 0.0 && v(24) != 0.0 && v(4) < lo(4) && v(24) < lo(24))
                add(44);
            // The FVC deviation must exceed the severity of obstruction by more than 1 before it
            // is taken as restriction. A severity of 1.2 and a deviation of 2.5 qualify, because
            // 2.2 is below 2.5.
            if (!Missing(dv(2)) && F(1).severity + 1.0 < dv(2))
            {
                SetSev(7, dv(2));
                // If 24 and 19 deviate less than FEV1, the low FEV1 is put down to the small
                // volume and finding 1 is switched off.
                if (lo(4) != 0.0 && v(4) != 0.0 && v(4) < lo(4) && !Missing(dv(4)) && !Missing(dv(19)) &&
                    !Missing(dv(24)) && dv(24) < dv(4) && dv(19) < dv(4))
                    F(1) = Finding{-1.0, G(1)};
            }
        }
        // With a ratio above its upper limit, FVC has lost more than FEV1. Finding 7 is graded in
        // the two cases where FEV1 is low too.
        if (up(9) != 0.0 && lo(4) != 0.0 && lo(24) != 0.0 && v(4) != 0.0 && v(24) != 0.0 && v(9) > up(9))
        {
            if (v(4) >= lo(4) && v(24) >= lo(24))
                add(59);
            if (v(4) >= lo(4) && v(24) < lo(24))
                add(57);
            if (!Missing(dv(2)) && v(4) < lo(4) && v(24) < lo(24))
            {
                add(58);
                SetSev(7, dv(2));
            }
            if (!Missing(dv(2)) && v(4) < lo(4) && v(24) >= lo(24))
            {
                add(50);
                SetSev(7, dv(2));
            }
        }
    }

    // Upper-airway pattern: flows hold up at mid volumes while the peak
    // flow is low.
    if (v(14) != 0.0 && v(23) != 0.0 && 0.9 * v(14) < v(15) && 0.9 * v(14) < v(16) && v(23) < lo(23) &&
        (v(48) == 0.0 || (lo(48) != 0.0 && v(48) > lo(48)) ||
         (v(4) != 0.0 && MVV_PER_FEV1_HIGH * v(4) < v(48))))
        SetCat(1, 25.0);
    // Looks for a flow that falls to less than half of the one before it along 13, 14, 15 and 16.
    // A 14 of 6 followed by a 15 of 2.5 qualifies, as 2.5 is under 3. A later flow of zero counts
    // as not measured, not as a steep fall.
    if ((v(15) != 0.0 && v(15) < 0.5 * v(14)) || (v(16) != 0.0 && v(16) < 0.5 * v(15)) ||
        (v(14) != 0.0 && v(14) < 0.5 * v(13)))
    {
        if (lo(4) != 0.0 && v(4) >= lo(4))
            add(49);
        if (v(4) != 0.0 && v(4) < lo(4))
            add(51);
    }
    // A zero in 27 means not measured, so it does not count as under 6.
    if (v(27) != 0.0 && v(27) < 6.0 && F(1).severity > 2.0)
        add(64);
    // Here a later flow is higher than an earlier one. Category 25 is left out because the
    // upper-airway pattern has already been recognised from the same flows.
    if (((v(14) != 0.0 && v(14) < v(15)) || (v(14) != 0.0 && v(14) < v(16)) ||
         (v(15) != 0.0 && v(15) < v(16))) &&
        Cat(1) != 25.0 && Cat(1) != -1.0)
    {
        if (lo(4) != 0.0 && v(4) >= lo(4))
            add(49);
        if (v(4) != 0.0 && v(4) < lo(4))
            add(63);
    }
    if (lo(36) != 0.0 && pr(36) != 0.0 && v(36) != 0.0)
        add(v(36) < lo(36) ? 43 : 42);

    // MVV is judged twice, against its own limit and against 28 times FEV1. An FEV1 of 3.0 leads
    // to 84, so an MVV of 80 can be within its limit and still too small for the FEV1.
    if (v(48) > 0.0)
    {
        if (lo(48) != 0.0 && v(48) < lo(48))
        {
            if (v(4) < lo(4) && v(48) < MVV_PER_FEV1 * v(4) && !Missing(dv(48)) && !Missing(dv(4)))
            {
                add(21);
                // Just the part of the MVV loss that FEV1 does not explain is graded: deviations
                // of 4 and 2.5 give 1.5.
                F(4) = Finding{1.0, dv(48) - dv(4)};
            }
            // The MVV is low but matches the low FEV1, so it is stated without raising finding 4.
            if (v(4) < lo(4) && MVV_PER_FEV1 * v(4) < v(48))
                add(22);
            if (!Missing(dv(48)) && lo(4) != 0.0 && v(4) >= lo(4))
            {
                add(22);
                F(4) = Finding{1.0, dv(48)};
            }
        }
        if (lo(48) != 0.0 && v(48) >= lo(48) && v(48) < MVV_PER_FEV1 * v(4))
        {
            add(23);
            // Within its limit the MVV has no loss to measure, so the severity is a fixed 1.
            F(4) = Finding{1.0, 1.0};
        }
        if (lo(48) != 0.0 && v(48) >= lo(48) && MVV_PER_FEV1 * v(4) <= v(48))
            add(20);
    }
    // The forced volume falls more than 10 % short of the slow one: 3.4 against 4.0 qualifies,
    // since 0.9 * 4.0 is 3.6.
    if (v(2) != 0.0 && v(52) != 0.0 && v(2) < 0.9 * v(52))
        add(10);
}

void QVXPFConsult::EvaluateAirwayResistance()
{
    // A missing deviation is held as a marker value in the table, and the sign tests below would
    // take it for a real deviation.
    if (Missing(dv(80)) || Missing(dv(82)))
        return;
    // The signs of the two deviations form four separate cases. Two of them also replace the
    // category of finding 1, provided it has a severity.
    if (dv(80) > 0.0 && dv(82) < 0.0 && F(1).severity != 0.0)
    {
        add(70);
        SetCat(1, 25.0);
    }
    if (dv(80) <= 0.0 && dv(82) < 0.0 && On(1) && F(1).severity != 0.0)
    {
        add(71);
        SetCat(1, 6.0);
    }
    if (dv(80) > 0.0 && dv(82) >= 0.0)
        add(25);
    if (dv(80) <= 0.0 && dv(82) >= 0.0)
        add(24);
}

// Overwrites the working set from four consecutive source parameters, from the baseline row
// through the row of the deviation after bronchodilator, both included.
void QVXPFConsult::CopyLungVolumeRows(int firstSource)
{
    for (int i = 0; i < LUNG_VOLUME_SET_SIZE; ++i)
        for (int row = RowBaseline; row <= RowDeviationAfter; ++row)
            Cell(row, FIRST_LUNG_VOLUME + i) = Cell(row, firstSource + i);
}

// The sources are tried in turn and a later match overwrites an earlier one. A set is accepted by
// its TLC slot, which needs both a value and a known deviation. If none qualifies, the cleared set
// remains and finding 9 keeps its starting state.
void QVXPFConsult::SelectLungVolumes()
{
    for (int i = 0; i < LUNG_VOLUME_SET_SIZE; ++i)
    {
        const int p = FIRST_LUNG_VOLUME + i;
        for (int row = RowBaseline; row <= RowDeviationAfter; ++row)
            Cell(row, p) = 0.0;
        // Zero would read as a deviation within limits, so an empty set needs the missing marker
        // instead.
        Cell(RowDeviation, p) = PF_CONSULT_MISSING;
        Cell(RowDeviationAfter, p) = PF_CONSULT_MISSING;
        // Gives the set a predicted value even when no source is copied. It has to follow the
        // clearing loop, which runs over the rows of the table.
        Cell(RowPredicted, p) = pr(FIRST_WASHOUT_VOLUME + i);
    }

    // Only volumes after bronchodilator were measured.
    if ((v(60) > MEASURED_VOLUME || v(75) > MEASURED_VOLUME || v(106) > MEASURED_VOLUME ||
         a(60) > MEASURED_VOLUME || a(75) > MEASURED_VOLUME) &&
        v(60) == 0.0 && v(75) == 0.0)
    {
        auto takeAfterBronchodilator = [this](int firstSource)
        {
            for (int i = 0; i < LUNG_VOLUME_SET_SIZE; ++i)
            {
                const int target = FIRST_LUNG_VOLUME + i;
                const int source = firstSource + i;
                // Values after bronchodilator go into the baseline row, because the lung-volume
                // rules read that row.
                Cell(RowBaseline, target) = a(source);
                Cell(RowDeviation, target) = da(source);
                Cell(RowLower, target) = lo(source);
                Cell(RowUpper, target) = up(source);
                Cell(RowStandardDeviation, target) = sd(source);
                const int slowVolume = FIRST_SLOW_VC + i;
                // Fills a gap only: a slow volume measured at baseline is kept.
                if (v(slowVolume) == 0.0 && a(slowVolume) > 0.0)
                {
                    Cell(RowBaseline, slowVolume) = a(slowVolume);
                    Cell(RowDeviation, slowVolume) = da(slowVolume);
                }
            }
        };
        // The pleth set has priority; the washout set is considered when there is no pleth value
        // after bronchodilator.
        if (a(75) > 0.0 && !Missing(da(77)) && a(77) > 0.0)
        {
            F(9) = Finding{SOURCE_PLETH_OR_AFTER, da(77)};
            takeAfterBronchodilator(FIRST_PLETH_VOLUME);
        }
        else if (a(75) == 0.0 && a(60) > 0.0 && !Missing(da(62)) && a(62) > 0.0)
        {
            F(9) = Finding{SOURCE_PLETH_OR_AFTER, da(62)};
            takeAfterBronchodilator(FIRST_WASHOUT_VOLUME);
        }
    }
    if (v(75) > 0.0 && !Missing(dv(77)) && v(77) > 0.0)
    {
        F(9) = Finding{SOURCE_PLETH_OR_AFTER, dv(77)};
        CopyLungVolumeRows(FIRST_PLETH_VOLUME);
    }
    // The washout set gives way to a baseline pleth set, so this copy cannot overwrite the one
    // just above.
    if (v(75) < MEASURED_VOLUME && v(60) > 0.0 && !Missing(dv(62)) && v(62) > 0.0)
    {
        F(9) = Finding{SOURCE_WASHOUT, dv(62)};
        CopyLungVolumeRows(FIRST_WASHOUT_VOLUME);
    }
    // The single-breath alveolar volume may stand in for TLC.
    if (m_degSettingB != 0 && v(75) < MEASURED_VOLUME && v(60) < MEASURED_VOLUME && !Missing(dv(106)) &&
        v(106) > 0.0)
    {
        F(9) = Finding{SOURCE_SINGLE_BREATH, dv(106)};
        // The single-breath parameters are not consecutive, so they are paired by hand; 106 goes
        // into the TLC slot 58.
        const std::pair<int, int> singleBreath[] = {{56, 109}, {57, 110}, {58, 106}, {59, 113}};
        for (const auto& [target, source] : singleBreath)
            for (int row = RowBaseline; row <= RowDeviationAfter; ++row)
                Cell(row, target) = Cell(row, source);
    }
}

// Sorts by the sign of the TLC deviation: zero is within limits, positive is low, negative is
// high. The signs of 56, 57, 59 and the slow volume 52 then select the statement.
void QVXPFConsult::EvaluateLungVolumes()
{
    // Guards the sign tests, since the missing marker would otherwise be compared like a real
    // deviation.
    auto known = [this](std::initializer_list<int> parameters)
    {
        for (const int p : parameters)
            if (Missing(dv(p)))
                return false;
        return true;
    };

    if (v(58) != 0.0 || v(62) != 0.0 || v(77) != 0.0 || a(62) != 0.0 || a(77) != 0.0 || v(106) != 0.0)
    {
        bool statement8Added = false;
        // An alveolar volume more than 10 % above TLC contradicts it: a TLC of 5.0 gives 5.5, so
        // 5.8 triggers the statement. This and the next test need just one of the two methods to
        // have a value.
        if (v(77) > 0.0 && v(62) == 0.0 && 1.1 * v(77) < v(106))
            add(165);
        if (v(62) > 0.0 && v(77) == 0.0 && 1.1 * v(62) < v(106))
            add(165);
        // Both methods have a value and 112 fits one but not the other. Washout 4.0, pleth 5.5 and
        // 112 at 5.0 give 4.4 < 5.0 < 6.05, hence 164. The next test is the mirror image.
        if (v(62) > 0.0 && v(77) > 0.0 && 1.1 * v(62) < v(112) && v(112) < 1.1 * v(77))
            add(164);
        if (v(62) > 0.0 && v(77) > 0.0 && 1.1 * v(77) < v(112) && v(112) < 1.1 * v(62))
            add(163);

        if (dv(58) == 0.0)
        {
            const bool all = known({56, 57, 59, 52});
            if (all && dv(56) == 0.0 && dv(57) >= 0.0 && dv(59) >= 0.0 && dv(52) <= 0.0)
                add(1);
            if (all && dv(56) == 0.0 && dv(57) >= 0.0 && dv(59) >= 0.0 && dv(52) > 0.0)
            {
                add(8);
                if (!(v(58) >= pr(58) || Off(1) || F(1).severity >= G(3)))
                    F(7) = Finding{1.0, dv(58)};
                // The rule for a 57 at or below zero overlaps this one when 57 is exactly zero;
                // the flag stops statement 8 from being added twice.
                statement8Added = true;
            }
            if (all && dv(56) == 0.0 && dv(57) >= 0.0 && dv(59) < 0.0 && dv(52) <= 0.0)
                add(11);
            if (all && dv(56) == 0.0 && dv(57) == 0.0 && dv(59) < 0.0 && dv(52) > 0.0)
                add(18);
            if (all && dv(56) == 0.0 && dv(57) > 0.0 && dv(59) < 0.0 && dv(52) > 0.0)
                add(72);
            if (known({56, 57, 52, 9}) && dv(56) == 0.0 && dv(57) <= 0.0 && dv(52) > 0.0)
            {
                if (dv(9) <= 0.0)
                    add(2);
                if (dv(9) > 0.0 && !statement8Added)
                    add(8);
            }
            if (all && dv(56) == 0.0 && dv(57) < 0.0 && dv(59) < 0.0 && dv(52) <= 0.0)
                add(11);
            if (all && dv(56) < 0.0 && dv(57) >= 0.0 && dv(59) >= 0.0 && dv(52) <= 0.0)
                add(14);
            if (all && dv(56) < 0.0 && dv(57) < 0.0 && dv(59) >= 0.0 && dv(52) <= 0.0)
                add(17);
            if (known({56, 57, 59}) && dv(56) < 0.0 && dv(57) < 0.0 && dv(59) < 0.0)
                add(19);
            if (all && dv(56) > 0.0 && dv(59) >= 0.0 && dv(57) == 0.0 && dv(52) == 0.0)
                add(12);
            if (all && dv(56) == 0.0 && dv(57) < 0.0 && dv(59) >= 0.0 && dv(52) <= 0.0)
                add(16);
        }
        if (!Missing(dv(58)) && dv(58) > 0.0 && known({52, 56}))
        {
            if (dv(52) > 0.0 && dv(56) > 0.0)
                add(6);
            if (dv(52) > 0.0 && dv(56) == 0.0)
            {
                add(7);
                SetCat(7, 23.0);
            }
            if (dv(52) > 0.0 && dv(56) < 0.0)
            {
                add(15);
                SetCat(7, 23.0);
            }
            if (dv(52) <= 0.0 && dv(56) == 0.0)
                add(13);
        }
        if (!Missing(dv(58)) && dv(58) < 0.0)
        {
            if (known({56, 57, 59}) && dv(56) < 0.0 && dv(57) < 0.0 && dv(59) >= 0.0)
                add(5);
            if (known({56, 57, 59}) && dv(56) < 0.0 && dv(57) < 0.0 && dv(59) < 0.0)
                add(4);
            if (known({56, 57}) && dv(57) == 0.0 && dv(56) == 0.0)
                add(3);
            if (known({56, 57}) && dv(57) < 0.0 && dv(56) == 0.0)
                add(67);
            if (known({56, 57}) && dv(57) == 0.0 && dv(56) < 0.0)
                add(68);
        }
        // For a low TLC the slow-volume deviation is added to the severity, so 2 and 1.5 give 3.5.
        // A missing one adds nothing.
        if (!Missing(dv(58)) && dv(58) > 0.0)
            SetSev(7, dv(58) + OrZero(dv(52)));
        if (!Missing(dv(58)) && dv(58) < 0.0)
            SetSev(5, dv(58));
        // Reached when no baseline source has a TLC, for example when it was measured only after
        // bronchodilator. Finding 5 is then switched off, and finding 7 gets category 13 if it
        // outweighs the obstruction.
        if (v(62) == 0.0 && v(77) == 0.0 && v(106) == 0.0)
        {
            SetCat(5, -1.0);
            if (F(1).severity < F(7).severity)
                SetCat(7, 13.0);
        }
    }
    if (!Missing(dv(52)) && dv(52) > 0.0 && v(52) != 0.0 && v(58) == 0.0)
        add(9);
}

// Scores the rules one by one and lets the highest grade decide. The comparison is strict, so the
// earlier rule wins a tie.
void QVXPFConsult::EvaluateBronchodilatorResponse()
{
    if (!(a(4) > 0.0 || a(80) > 0.0))
        return;

    double largest = 0.0;
    int winner = -1;
    for (int index = 0; index < RESPONSE_RULE_COUNT; ++index)
    {
        const ResponseRule& rule = m_responseRules[static_cast<size_t>(index)];
        const int p = rule.parameter;
        double result = 0.0;
        if (p >= 0 && a(p) > 0.0 && v(p) > 0.0)
        {
            const double before = v(p);
            const double after = a(p);
            // The sign of a threshold gives the direction that counts: positive for a rise,
            // negative for a fall. After this step an improvement is positive in both cases.
            const double change = rule.absoluteThreshold >= 0.0 ? after - before : before - after;
            // A rise is measured against the value before and a fall against the value after: 2.0
            // to 2.5 is 25 %, while 4.0 to 2.0 is 100 %.
            const double percentChange = rule.percentThreshold >= 0 ? 100.0 * (after - before) / before
                                                                    : 100.0 * (before - after) / after;
            const double percentThreshold = rule.percentThreshold;
            // A rule with a zero threshold, divisor or grading flag scores nothing, which also
            // keeps the divisions below from dividing by zero.
            if (rule.gradingFlag != 0 && rule.percentThreshold != 0 && rule.absoluteThreshold != 0.0 &&
                rule.divisor != 0.0)
            {
                // The grade tells how many times the threshold was reached, scaled by the divisor:
                // 30 % against 12 % with a divisor of 1 gives 2.5.
                const double percentGrade = std::fabs(percentChange / percentThreshold / rule.divisor);
                const double absoluteGrade = std::fabs(change / rule.absoluteThreshold / rule.divisor);
                // The tolerance only absorbs floating error (1.00 to 1.20 L is
                // +0.20 L and +20 %); it lies far below what is measured.
                const bool percentMet = percentChange >= std::fabs(percentThreshold) - RESPONSE_TOLERANCE;
                const bool absoluteMet = change >= std::fabs(rule.absoluteThreshold) - RESPONSE_TOLERANCE;
                // Mode 1 asks for the percentage, mode 2 for the absolute change, mode 3 for both,
                // taking the larger grade. Another mode leaves the result at zero.
                switch (m_responseMode)
                {
                case 1:
                    result = percentMet ? percentGrade : 0.0;
                    break;
                case 2:
                    result = absoluteMet ? absoluteGrade : 0.0;
                    break;
                case 3:
                    if (percentMet && absoluteMet)
                        result = absoluteGrade > percentGrade ? absoluteGrade : percentGrade;
                    break;
                default:
                    break;
                }
            }
        }
        if (result > largest)
        {
            largest = result;
            winner = index;
        }
    }

    SetSev(8, largest);
    // This return also protects the lookup below, because the winner is still -1 when no rule
    // scored.
    if (!(largest > 0.0))
    {
        SetCat(8, 0.0);
        add(27);
        return;
    }
    // The winning parameter decides the category and the statement. One outside these ranges
    // leaves both as they are.
    const int p = m_responseRules[static_cast<size_t>(winner)].parameter;
    if (p >= 3 && p <= 45)
    {
        SetCat(8, 0.0);
        add(p == 24 ? 26 : 27);
    }
    else if (p >= 80 && p <= 86)
    {
        SetCat(8, 1.0);
        add(30);
    }
    else if (p == 2)
    {
        SetCat(8, 2.0);
        add(29);
    }
    else if (p >= 60 && p <= 79)
    {
        SetCat(8, 2.0);
        add(31);
    }
}

void QVXPFConsult::EvaluateDiffusion()
{
    if (v(102) == 0.0)
        Cell(RowAfterBronchodilator, 102) = 0.0;
    // Gaps at baseline are filled from the values after bronchodilator. SelectLungVolumes has
    // already run, so a 106 filled in here had no part in choosing the lung volumes.
    for (const int p : {103, 106, 107})
        if (v(p) == 0.0 && a(p) > 0.0)
            Cell(RowBaseline, p) = a(p);

    if (pr(107) > 0.0 && up(102) > 0.0 && up(107) > 0.0 && v(103) > 0.0 &&
        (v(102) > up(102) || v(103) > up(102) || v(107) > up(107)))
    {
        // The fixed severity doubles as a flag for raised diffusion. The rules below compare with
        // the same constant to keep from grading a loss as well.
        SetSev(6, RAISED_DIFFUSION_SEVERITY);
        add(61);
    }
    const bool raised = F(6).severity == RAISED_DIFFUSION_SEVERITY;
    if (v(103) > 0.0 && lo(102) > 0.0 && !raised && On(6) && v(103) < lo(102))
    {
        // The deviation becomes the percentage below the lower limit, and a tenth of it is the
        // severity: 15 against a limit of 20 is 25 % below, severity 2.5.
        Cell(RowDeviation, 103) = 100.0 - 100.0 * v(103) / lo(102);
        SetSev(6, dv(103) * 0.1);
    }
    // Takes 102 when there is no 103, so a reading is not graded from both.
    if (v(102) > 0.0 && !Missing(dv(102)) && lo(102) > 0.0 && v(103) == 0.0 &&
        F(6).severity != RAISED_DIFFUSION_SEVERITY && On(6) && v(102) < lo(102))
        SetSev(6, dv(102));
    // DLCO/VA is the last resort, used while the severity is still zero.
    if (F(6).severity == 0.0 && lo(107) > 0.0 && v(102) > 0.0 && v(107) > 0.0 && v(107) < lo(107))
        SetSev(6, (100.0 - 100.0 * v(107) / lo(107)) * 0.1);
    if (F(6).severity != RAISED_DIFFUSION_SEVERITY && On(6) && F(6).severity == 0.0 && v(102) != 0.0)
        add(60);
    if (F(6).severity > 0.0 && On(6))
        add(65);
    if (v(102) > 0.0 && v(103) == 0.0)
        add(66);
    // A low diffusion whose DLCO/VA is normal is not graded.
    if (m_degSettingA == 107 && lo(107) > 0.0 && v(107) > lo(107) && F(6).severity > 0.0)
    {
        add(69);
        // Statement 65 has been added by now; what changes here is the grade that the later steps
        // read.
        SetSev(6, 0.0);
    }
    // For a TLC of 6.0 the bound is 4.5. A single-breath TLC is left out because it was copied
    // from this same alveolar volume.
    if (v(102) > 0.0 && v(106) > 0.0 && Cat(9) != SOURCE_SINGLE_BREATH && Cat(9) != -1.0 &&
        v(106) < VA_PART_OF_TLC * v(58))
        add(157);
}

void QVXPFConsult::ScanVisitDiagnosis()
{
    if (m_visitDiagnosis.empty())
        return;
    std::string text = m_visitDiagnosis;
    // Line breaks become spaces so that the last word of one line and the first of the next stay
    // apart.
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 1))
        text.replace(at, 2, " ");

    auto is = [this](const std::string& token, int word)
    { return SameIgnoringCase(token, m_consultWords[static_cast<size_t>(word)]); };

    QVXLine line;
    line.SetLine(text);
    bool armed = false;
    // Every token takes at least one character, so this reaches the end.
    for (size_t pass = 0; pass <= text.size(); ++pass)
    {
        std::string token;
        line.GetToken(token);
        if (token.empty())
            continue;
        // Some keywords count only as the second word of a pair. The first word arms the scan, and
        // the state is saved here because the current token may change it.
        const bool armedBefore = armed;
        bool arms = false;
        int code = 0;
        switch (token[0])
        {
        case 'A':
            if (armedBefore && is(token, 1))
                code = 27;
            else if (is(token, 2) || is(token, 3))
                code = 3;
            break;
        case 'B':
            if (is(token, 4) || is(token, 5))
                code = 7;
            break;
        case 'C':
            arms = is(token, 18);
            if (is(token, 6))
                code = 26;
            break;
        case 'E':
            if (is(token, 7) || is(token, 8))
                code = 8;
            break;
        case 'I':
            if (is(token, 9))
                code = 20;
            break;
        case 'O':
            if (is(token, 10) || is(token, 11))
                code = 22;
            break;
        case 'P':
            if (is(token, 13))
                code = 19;
            arms = is(token, 12);
            break;
        case 'R':
            arms = is(token, 15);
            break;
        case 'S':
            arms = is(token, 16);
            break;
        case 'U':
            arms = is(token, 17);
            break;
        case 'V':
            if (armedBefore && is(token, 14))
                code = 18;
            break;
        case 'W':
            if (armedBefore && is(token, 19))
                code = 24;
            break;
        default:
            // A token with another first letter breaks the pair.
            armed = false;
            continue;
        }
        // A later match replaces an earlier one, so the last recognised keyword decides category
        // 12.
        if (code != 0)
            SetCat(12, code);
        // Arming lasts for one following token. A second arming word directly after the first does
        // not arm again.
        armed = !armedBefore && arms;
    }
}
