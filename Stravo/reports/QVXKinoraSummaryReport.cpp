/*
 * Computes the Kinora results from a resting, an exercise and the current visit and prints them as
 * a two-page summary or as panels. Setup comes first and hands over the chooser, sources, visits
 * and option. ComputeResults then fills m_values, the three letter strings and m_available; the
 * letters name what went wrong in each pass, and they decide which groups of results count as
 * available and which messages appear. On the text pages a box whose top moves down with the
 * drawing passes from helper to helper. The drawing context holds the print job from StartReport
 * to EndReport.
 */
#include "QVXKinoraSummaryReport.h"

#include "QVXReportStrings.h"
#include "QVXReportsDlg.h"
#include "QVXStravoRegistry.h"

#include "QVXAssert.h"
#include "QVXAvgType.h"
#include "QVXGXDerivedData.h"
#include "QVXGlobalHelpers.h"
#include "QVXPatientFile.h"
#include "QVXVisit.h"
#include "QVXWeight.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
const QVXColorRef BLACK = 0;
const int LEFT = QVXReportPrintContext::FORMAT_LEFT;
const int CENTRE = QVXReportPrintContext::FORMAT_CENTER_ALT;
// Fonts: regular 100, bold 100, bold 120, underlined 100, bold underlined 100.
const int TEXT_FONT = 2;
const int BOLD_FONT = 10;
const int TITLE_FONT = 11;
const int UNDERLINED_FONT = 18;
const int HEADING_FONT = 26;
// Margins of the Kinora pages, 1/100 mm.
const int MARGIN_LEFT = 1905;
// 1905 is 19.05 mm or three quarters of an inch, 1270 is 12.7 mm or half an inch.
const int MARGIN_OTHER = 1270;
// Gaps, 1/600 inch.
const int SMALL_GAP = 60;
// At 600 to the inch, 120 is a fifth of an inch; Gap scales it to the target's dots.
const int MEDIUM_GAP = 120;
const int LARGE_GAP = 180;
const int CHECKLIST_GAP = 300;
const int KINORA_AVERAGE_TIME = 4;
const int KINORA_AVERAGE_BREATHS = 2;
// Resting heart rate above which the patient may not be at rest.
const double BASAL_HEART_RATE = 75.0;

QString Text(int id)
{
    return QString::fromStdString(QVXReportLoadString(id));
}

// Cuts the fraction off instead of rounding, so 72.9 gives 72. Results that ComputeResults has
// already rounded to 0 decimals come through unchanged.
QString Whole(double value)
{
    return QString::number(int(value));
}

QString Title()
{
    return Text(IDS_RPT_KINORA) + QStringLiteral(" Testing");
}

// The letter messages and when each is printed.
enum class Condition
{
    Always,
    Resting,
    Exercise,
    Both
};
// One letter a pass can report, with its message. The condition counts only for ErrorMessages;
// NotComputedReasons uses the same texts without looking at it.
struct LetterMessage
{
    char letter;
    Condition condition;
    const char* text;
};
// There is one table for each pass, and a letter is looked up only in the table of the pass that
// reported it. A new letter needs an entry here and, if it leaves values uncomputed, a case in
// LetterStops.
const LetterMessage BODY_LETTERS[] = {
    {'A', Condition::Always,
     "Percent Body Fat not entered.  Ideal Weight, E.Q., Fitness Factor and Biological Age effected."},
    {'B', Condition::Always, "No FVC value detected.  Lung Factor effected."},
};
// C has to be Always: it is the letter that makes the resting results unavailable, so under
// Resting it would suppress itself. For the same reason E and F stay silent when C is present.
const LetterMessage RESTING_LETTERS[] = {
    {'C', Condition::Always,
     "Insufficient resting data or data out of range.  No Resting calculations made."},
    {'E', Condition::Resting,
     "Insufficient VO2 data for resting calculations.  M-Factor, C-Factor and Optimum Caloric Intake "
     "effected."},
    {'F', Condition::Resting, "Supine and/or Standing Blood Pressure not entered.  Adrenal Factor effected."},
};
// N works here as C does for the resting pass: it makes the exercise results unavailable, so it is
// Always and silences the Exercise and Both entries.
const LetterMessage EXERCISE_LETTERS[] = {
    {'D', Condition::Exercise, "Insufficient Heart Rate data in the FBR sample range.  FBR effected."},
    {'G', Condition::Exercise, "Insufficient Heart Rate data in the ATR sample range.  ATR effected."},
    {'H', Condition::Exercise,
     "Insufficient Heart Rate data in the FBR work range.  Optimum Caloric Intake and Fat Burning Factor "
     "effected."},
    {'I', Condition::Exercise,
     "Insufficient RER/Heart Rate data in the FBR Sample range.  Effects FBR, Optimum Caloric Intake and Fat "
     "Burning Factor."},
    {'J', Condition::Exercise, "Predicted O2 Pulse or ATR equal to zero.  Heart Factor effected."},
    {'K', Condition::Exercise, "Predicted VO2 equal to zero.  Fat Burning Factor effected."},
    {'L', Condition::Exercise,
     "Invalid Heart Rate data in the ATR work range.  All exercise factors effected."},
    {'M', Condition::Exercise, "Invalid RER data in the ATR sample range.  All exercise factors effected."},
    {'Q', Condition::Exercise,
     "Exercise too short for the ATR sample range: the RER must stay at or below 0.98 for two averaging "
     "windows after the first minute of exercise before it crosses 1.0.  All exercise factors affected."},
    {'N', Condition::Always, "Insufficient Exercise data.  No Exercise calculations made."},
    {'O', Condition::Both, "Resting VO2 equal to zero.  Effects Optimum Caloric Intake."},
    {'P', Condition::Both, "C-Factor, M-Factor equal to zero.  Effects Biological Age, Biological Index."},
};

// The values a letter leaves uncomputed, as its message names them.
bool LetterStops(char letter, int id)
{
    // The ids are those ComputeResults passes to GetKinoraValue, so the two lists must change
    // together. For example H stops 321, 330 and 331: the fat burning factor and both caloric
    // intakes.
    auto among = [id](std::initializer_list<int> ids)
    { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
    // Shared by L, M, N and Q, which stop the whole exercise side, including the results that need
    // both visits, such as 315 and 316.
    const std::initializer_list<int> exercise = {314, 315, 316, 319, 321, 322, 323, 324, 328, 330, 331};
    switch (letter)
    {
    case 'A':
        return among({320, 325, 326});
    case 'B':
        return among({327});
    case 'C':
        return among({313, 317, 318, 329, 332, 333});
    case 'E':
        return among({318, 329, 330, 331});
    case 'F':
        return among({313});
    case 'D':
        return among({322});
    case 'G':
        return among({314});
    case 'H':
        return among({321, 330, 331});
    case 'I':
        return among({322, 321, 330, 331});
    case 'J':
        return among({324});
    case 'K':
        return among({319, 321});
    case 'L':
    case 'M':
    case 'N':
    case 'Q':
        return among(exercise);
    case 'O':
        return among({330, 331});
    case 'P':
        return among({315, 316});
    default:
        // An unknown letter stops nothing and so adds no reason; AppendMessages is the one that
        // reports it.
        return false;
    }
}

// Adds the text of each letter that stops the given id, in the order of the letters. For id 322
// the letters "DGI" give the messages of D and I, while G is passed over since it stops only 314.
template <size_t N>
void AppendReasons(std::vector<QString>& reasons, int id, const std::string& letters,
                   const LetterMessage (&table)[N])
{
    for (char letter : letters)
        for (const LetterMessage& entry : table)
            if (entry.letter == letter && LetterStops(letter, id))
            {
                // Compared by text over the whole list, so a letter that occurs twice gives its
                // reason once, also across the calls for the three passes.
                const QString text = QString::fromLatin1(entry.text);
                if (std::find(reasons.begin(), reasons.end(), text) == reasons.end())
                    reasons.push_back(text);
            }
}

// Tells whether a message makes sense for the results at hand: a note on single resting values is
// of no use when there are no resting results at all.
bool Holds(Condition condition, const QVXKinoraSummaryReport::Availability& available)
{
    switch (condition)
    {
    case Condition::Always:
        return true;
    case Condition::Resting:
        return available.resting;
    case Condition::Exercise:
        return available.exercise;
    case Condition::Both:
        return available.resting && available.exercise;
    }
    return false;
}

// Turns each letter of one pass into its message, in the order of the letters. Unlike
// AppendReasons it keeps repeated letters and filters by the condition instead of by a value's id.
template <size_t N>
void AppendMessages(std::vector<QString>& messages, const std::string& letters,
                    const LetterMessage (&table)[N], const QVXKinoraSummaryReport::Availability& available)
{
    for (char letter : letters)
    {
        const LetterMessage* found = nullptr;
        for (const LetterMessage& entry : table)
            if (entry.letter == letter)
                found = &entry;
        // A letter missing from this pass's table is reported and skipped, so the remaining
        // letters still get their messages.
        if (found == nullptr)
        {
            // The report format takes a string, so the single letter is given a terminator.
            const char name[2] = {letter, '\0'};
            QVX_REPORT("Invalid error type: %s.", name);
            continue;
        }
        if (Holds(found->condition, available))
            messages.push_back(QString::fromLatin1(found->text));
    }
}

// One statement of a factor: the text of the first level whose bound the
// value is below; none for a value of 0 or less.
struct Level
{
    double below;
    const char* text;
};
// The levels must be in rising order, as the first match wins. With bounds 80 and 100, a value of
// 79 takes the first text, 80 and 99 the second, and 100 none. The test for 0 or less matters
// because ComputeResults sets values that were not computed to 0, which would otherwise fall below
// the lowest bound.
QString Statement(double value, std::initializer_list<Level> levels)
{
    if (value <= 0.0)
        return QString();
    for (const Level& level : levels)
        if (value < level.below)
            return QString::fromLatin1(level.text);
    return QString();
}

// A setting of 30 gives type 4 with X and Y both 30. A setting of 0, which is also what missing
// settings count as, gives type 2.
QVXAvgType KinoraAveraging(const QVXStravoRegistry* settings)
{
    const int seconds = settings != nullptr ? settings->nKinoraAvg : 0;
    QVXAvgType averaging;
    averaging.SetType(int16_t(seconds == 0 ? KINORA_AVERAGE_BREATHS : KINORA_AVERAGE_TIME));
    averaging.SetX(seconds);
    averaging.SetY(seconds);
    return averaging;
}
} // namespace

QVXKinoraSummaryReport::QVXKinoraSummaryReport() = default;

// Releases a job that is still open when the object goes away.
QVXKinoraSummaryReport::~QVXKinoraSummaryReport()
{
    EndReport();
}

// Must run before PrintSummary or PrintPanels: without a chooser StartReport fails and nothing is
// printed. The current visit comes from the sources and may differ from the resting and exercise
// visits.
void QVXKinoraSummaryReport::Setup(QVXReportsDlg* chooser, const QVXReportSources& sources,
                                   QVXVisit* restingVisit, QVXVisit* exerciseVisit, int option)
{
    m_chooser = chooser;
    m_sources = sources;
    m_currentVisit = sources.Visit();
    m_restingVisit = restingVisit;
    m_exerciseVisit = exerciseVisit;
    m_option = option;
    m_context.SetSettings(sources.settings);
}

bool QVXKinoraSummaryReport::StartReport()
{
    if (m_chooser == nullptr)
        return false;
    // No target, or one the context cannot attach, ends the start here; the page state below is
    // set only for a job that is open. Ownership of the target moves to the context.
    std::unique_ptr<QVXPrintTarget> target = m_chooser->OpenReportTarget();
    if (!target || !m_context.Attach(std::move(target), QVXPrintedReport::DOCUMENT_NAME))
        return false;
    // The first page comes with the job, so the count starts at 1 and NextPage is called only for
    // the pages after it.
    m_pagesStarted = 1;
    m_pageFailed = false;
    const QSize printable = m_context.Target()->PrintableDots();
    // The page in the target's dots, less the margins. It stays fixed for the whole job; the text
    // pages work on copies of it.
    m_page = QVXReportRect{0, 0, printable.width(), printable.height()};
    m_context.ApplyMargins(&m_page);
    m_context.SetOwner(m_chooser);
    return true;
}

void QVXKinoraSummaryReport::EndReport()
{
    m_context.Release();
}

// A failure sticks: once a new page could not be had, every later call returns false without
// trying again, until StartReport resets the flag.
bool QVXKinoraSummaryReport::NextPage()
{
    QRect page;
    if (m_pageFailed || !m_context.NewPage(page))
    {
        m_pageFailed = true;
        return false;
    }
    ++m_pagesStarted;
    return true;
}

// Runs the three passes, copies their results into m_values, brings them into the units and
// precision that are printed, sets what was not computed to 0 and works out which groups are
// available. It draws nothing, so PrintPanels can call it before a job is open.
void QVXKinoraSummaryReport::ComputeResults()
{
    const QVXAvgType averaging = KinoraAveraging(m_sources.settings);
    const QVXPatient* patient =
        m_sources.patientFile != nullptr ? &m_sources.patientFile->GetPatient() : nullptr;
    // One object for the three passes: its Kinora results survive clearing,
    // so each pass adds its own share.
    QVXGXDerivedData derived;
    // Without a visit a pass has nothing to compute from: its results stay
    // 0 and its letter says so.
    auto pass = [&](QVXVisit* visit, auto compute, std::string& letters, const char* missing)
    {
        letters.clear();
        // A missing patient file leaves the patient null, and then all three passes fall back on
        // their letters.
        if (visit != nullptr && patient != nullptr)
        {
            QVXGXTest& test = visit->GetGXTest();
            if (derived.Initialize(&test.GetRawData(), &test.GetManuallyEnteredData(), patient, visit))
                derived.Compute(averaging, true);
        }
        // Asks the object rather than the visit, so a failed Initialize is treated like a missing
        // visit: the compute step is skipped and the fallback letters are set.
        if (derived.IsInitialized())
            (derived.*compute)(letters);
        else
            letters = missing;
    };
    m_restingLetters.clear();
    m_exerciseLetters.clear();
    m_bodyLetters.clear();
    pass(m_restingVisit, &QVXGXDerivedData::ComputeKinora, m_restingLetters, "C");
    // Clearing drops the resting visit's breath data. Without it a missing exercise visit would
    // find the object still initialised and be computed from the resting data.
    derived.Clear();
    pass(m_exerciseVisit, &QVXGXDerivedData::ComputeKinoraIndexes, m_exerciseLetters, "N");
    derived.Clear();
    // Comes last and uses the current visit for the body and lung results. Its fallback has two
    // letters because both A and B apply when there is nothing to compute from.
    pass(m_currentVisit, &QVXGXDerivedData::PrepareKinora, m_bodyLetters, "AB");

    Values& v = m_values;
    v.adrenalFactor = derived.GetKinoraValue(313);
    v.ATR = derived.GetKinoraValue(314);
    v.biologicalAge = derived.GetKinoraValue(315);
    v.biologicalIndex = derived.GetKinoraValue(316);
    v.breathingFactor = derived.GetKinoraValue(317);
    v.cFactor = derived.GetKinoraValue(318);
    v.energyQuotient = derived.GetKinoraValue(319);
    // The three weights are kept aside in kilograms, since they need a unit before they go into
    // m_values.
    const double excessKilograms = derived.GetKinoraValue(320);
    v.fatBurningFactor = derived.GetKinoraValue(321);
    v.FBR = derived.GetKinoraValue(322);
    v.fitnessFactor = derived.GetKinoraValue(323);
    v.heartFactor = derived.GetKinoraValue(324);
    const double idealHighKilograms = derived.GetKinoraValue(325);
    const double idealLowKilograms = derived.GetKinoraValue(326);
    v.lungFactor = derived.GetKinoraValue(327);
    v.methylationFactor = derived.GetKinoraValue(328);
    v.mFactor = derived.GetKinoraValue(329);
    v.fatLossIntake = derived.GetKinoraValue(330);
    v.longevityIntake = derived.GetKinoraValue(331);
    v.restingHeartRate = derived.GetKinoraValue(332);
    v.restingRespiratoryRate = derived.GetKinoraValue(333);
    // Ids are consecutive from FIRST_ID, so the offset from it is the place in the array. The
    // flags are copied because the object that knows them ends with this function.
    for (int id = Values::FIRST_ID; id < Values::FIRST_ID + int(v.computed.size()); ++id)
        v.computed[size_t(id - Values::FIRST_ID)] = derived.IsKinoraValueComputed(id);

    // Without settings the weights stay in kilograms.
    const int weightUnit =
        m_sources.settings != nullptr ? m_sources.settings->WeightUnit : QVXWeight::Kilogram;
    // Converts from kilograms and rounds to 2 decimals.
    auto inDisplayUnit = [weightUnit](double kilograms, int unit)
    {
        QVXWeight weight;
        weight.Set(float(kilograms), QVXWeight::Kilogram);
        // A unit without a name keeps the kilograms rather than reporting.
        if (unit >= QVXWeight::Ounce && unit <= QVXWeight::Stone)
            weight.ConvertTo(unit);
        double value = weight.value;
        RoundToDecimals(value, 2);
        return value;
    };
    v.idealWeightLow = inDisplayUnit(idealLowKilograms, weightUnit);
    v.idealWeightHigh = inDisplayUnit(idealHighKilograms, weightUnit);
    // The weeks to the ideal weight count a pound a week, whatever the unit.
    v.estimatedTime = inDisplayUnit(excessKilograms, QVXWeight::Pound);
    m_weightUnitText = WeightUnitText(weightUnit);

    // Rounding comes before any statement is chosen, so the text agrees with the printed number:
    // 99.6 becomes 100 and is not called decreased. An excess of 5 kg is about 11.02 pounds and
    // becomes 11 weeks. The two ideal weights are left out and keep their 2 decimals.
    for (double* value :
         {&v.biologicalIndex, &v.methylationFactor, &v.mFactor, &v.cFactor, &v.fatLossIntake,
          &v.longevityIntake, &v.restingHeartRate, &v.restingRespiratoryRate, &v.adrenalFactor,
          &v.breathingFactor, &v.fatBurningFactor, &v.ATR, &v.FBR, &v.energyQuotient, &v.biologicalAge,
          &v.fitnessFactor, &v.estimatedTime, &v.heartFactor, &v.lungFactor})
        RoundToDecimals(*value, 0);

    // A value not computed is no result: no statement may come from it.
    const std::pair<int, double*> fields[] = {{313, &v.adrenalFactor},
                                              {314, &v.ATR},
                                              {315, &v.biologicalAge},
                                              {316, &v.biologicalIndex},
                                              {317, &v.breathingFactor},
                                              {318, &v.cFactor},
                                              {319, &v.energyQuotient},
                                              {320, &v.estimatedTime},
                                              {321, &v.fatBurningFactor},
                                              {322, &v.FBR},
                                              {323, &v.fitnessFactor},
                                              {324, &v.heartFactor},
                                              {325, &v.idealWeightHigh},
                                              {326, &v.idealWeightLow},
                                              {327, &v.lungFactor},
                                              {328, &v.methylationFactor},
                                              {329, &v.mFactor},
                                              {330, &v.fatLossIntake},
                                              {331, &v.longevityIntake},
                                              {332, &v.restingHeartRate},
                                              {333, &v.restingRespiratoryRate}};
    // Works on the rounded, converted values, so it must stay after those steps. A 0 fails every
    // test in RecommendationStatements, and the results page asks IsComputed before it prints a
    // number.
    for (const auto& [id, value] : fields)
        if (!v.IsComputed(id))
            *value = 0.0;

    // Only C and N make a whole group unavailable. Any other letter leaves the group in place,
    // with single values marked as not computed.
    m_available.resting = m_restingLetters.find('C') == std::string::npos;
    m_available.exercise = m_exerciseLetters.find('N') == std::string::npos;
}

// Explains one missing value, with body reasons first, then resting, then exercise. For id 330
// with resting letters "E" and exercise letters "H" it gives both messages, as each of them stops
// that intake.
std::vector<QString> QVXKinoraSummaryReport::NotComputedReasons(int id, const std::string& bodyLetters,
                                                                const std::string& restingLetters,
                                                                const std::string& exerciseLetters)
{
    std::vector<QString> reasons;
    AppendReasons(reasons, id, bodyLetters, BODY_LETTERS);
    AppendReasons(reasons, id, restingLetters, RESTING_LETTERS);
    AppendReasons(reasons, id, exerciseLetters, EXERCISE_LETTERS);
    return reasons;
}

QString QVXKinoraSummaryReport::NotComputedText()
{
    return QStringLiteral("not computed");
}

// The label beside the ideal weight; a unit without a text of its own gives question marks.
QString QVXKinoraSummaryReport::WeightUnitText(int weightUnit)
{
    switch (weightUnit)
    {
    case QVXWeight::Ounce:
        return Text(IDS_RPT_UNIT_OZ);
    case QVXWeight::Pound:
        return Text(IDS_RPT_UNIT_LB);
    case QVXWeight::Kilogram:
        return Text(IDS_RPT_UNIT_KG);
    case QVXWeight::Gram:
        return Text(IDS_RPT_UNIT_GM);
    default:
        return QStringLiteral("??");
    }
}

// Opens the target before computing, so nothing is computed when there is none to print on. The
// second page is drawn only if NextPage succeeds; EndReport runs in every case.
void QVXKinoraSummaryReport::PrintSummary()
{
    if (StartReport())
    {
        ComputeResults();
        PrintResultsPage();
        if (NextPage())
            PrintRecommendationsPage();
    }
    EndReport();
}

void QVXKinoraSummaryReport::PrintPanels()
{
    // The results decide first: without any a document would have no page,
    // so nothing is opened at all.
    ComputeResults();
    // StartReport is the last part of the test, so no target is asked for when both groups are
    // unavailable.
    if ((m_available.resting || m_available.exercise) && StartReport())
    {
        // With both groups the full set is printed; with one, only the panels of that group. The
        // outer test rules out neither, so the last branch means exercise alone.
        if (m_available.resting && m_available.exercise)
            PrintFullPanels();
        else if (m_available.resting)
            PrintRestingPanels();
        else
            PrintExercisePanels();
    }
    EndReport();
}

// Gives a fresh box each time, so each text page starts at its top, however far the page before it
// ran.
QVXReportRect QVXKinoraSummaryReport::TextBox() const
{
    QVXReportRect box = m_page;
    m_context.ApplyMarginsWith(&box, MARGIN_LEFT, MARGIN_OTHER, MARGIN_OTHER, MARGIN_OTHER);
    return box;
}

// Moves the top of the caller's box; nothing is drawn.
void QVXKinoraSummaryReport::Gap(QVXReportRect& box, int length600) const
{
    box.top = int(box.top + m_context.Scale(length600));
}

// Draws on a copy and moves only the caller's top, by the height DrawText returns, so the left,
// right and bottom edges stay as they were for the next line.
void QVXKinoraSummaryReport::Line(QVXReportRect& box, const QString& text, int fontCode, int format)
{
    m_firstElement = false;
    QVXReportRect at = box;
    box.top += m_context.DrawText(text, &at, format, fontCode, BLACK);
}

// Hands over the caller's box itself and adds no height here, unlike Line: moving down past the
// wrapped text is left to DrawParagraph.
void QVXKinoraSummaryReport::Paragraph(QVXReportRect& box, const QString& text, int fontCode)
{
    m_firstElement = false;
    m_context.DrawParagraph(true, &box, true, text, fontCode);
}

// Prints the table of results, then the notes on other visits, the comments and the checklist. All
// of it goes down one box, so a part that is left out closes the gap.
void QVXKinoraSummaryReport::PrintResultsPage()
{
    QVXReportRect box = TextBox();
    // The width is split into twelfths: five for the label, two for the value and five for the
    // usual range. A box 4800 wide has columns of 400, so values start 2000 and ranges 2800 from
    // the left.
    const int column = box.Width() / 12;
    const int valueLeft = box.left + 5 * column;
    const int rangeLeft = box.left + 7 * column;
    const int rangeRight = box.left + 12 * column;
    m_context.DrawLogoHeader(&box, m_sources.patientFile);
    Gap(box, LARGE_GAP);
    Line(box, Title(), TITLE_FONT, CENTRE);
    Gap(box, LARGE_GAP);

    // Both headings share one line, so only the second moves the top.
    QVXReportRect heading{valueLeft, box.top, rangeLeft, box.bottom};
    m_context.DrawText(QStringLiteral("Actual"), &heading, LEFT, UNDERLINED_FONT, BLACK);
    heading = QVXReportRect{rangeLeft, box.top, rangeRight, box.bottom};
    box.top += m_context.DrawText(QStringLiteral("Usual"), &heading, LEFT, UNDERLINED_FONT, BLACK);

    const Values& v = m_values;
    const bool resting = m_available.resting;
    const bool exercise = m_available.exercise;
    const bool both = resting && exercise;
    struct Row
    {
        // Tells whether the row's group is available. A value missing within an available group
        // keeps its row and prints the not-computed text instead.
        bool shown;
        QString label;
        QString value;
        const char* range;
    };
    // A value the calculations could not compute says so; the reasons
    // follow on the recommendations page.
    auto value = [&v](int id, const QString& text) { return v.IsComputed(id) ? text : NotComputedText(); };
    // The ideal weight is one range made of two results; if either is missing the whole range is
    // given as not computed.
    const bool weights = v.IsComputed(325) && v.IsComputed(326);
    // The rows marked true come from the body pass on the current visit and do not depend on the
    // resting or exercise visit. The biological age and index rows exclude each other through
    // m_option, and like the two intakes they need both groups.
    const Row rows[] = {
        {resting, "Resting Heart Rate:", value(332, Whole(v.restingHeartRate)), "optimal<75"},
        {resting, "Resting Respiratory Rate:", value(333, Whole(v.restingRespiratoryRate)), "optimal<15"},
        {resting, "Breathing Factor:", value(317, Whole(v.breathingFactor)), "100-115"},
        {resting, "Adrenal Factor:", value(313, Whole(v.adrenalFactor)), "optimal=>100"},
        {exercise, "Heart Factor:", value(324, Whole(v.heartFactor)), "optimal=>100"},
        {true, "Lung Factor:", value(327, Whole(v.lungFactor)), "optimal=>100"},
        {true, "Ideal Weight (" + m_weightUnitText + "):",
         weights ? Whole(v.idealWeightLow) + "-" + Whole(v.idealWeightHigh) : NotComputedText(), " "},
        {true, "Estimated Time (Weeks):", value(320, Whole(v.estimatedTime)), " "},
        {exercise, "Fitness Factor:", value(323, Whole(v.fitnessFactor)), "optimal=>100"},
        {both, "Optimum Caloric Intake/Fat Loss", value(330, Whole(v.fatLossIntake)), " "},
        {both, "Optimum Caloric Intake/Longevity", value(331, Whole(v.longevityIntake)), " "},
        {resting, "M-Factor:", value(329, Whole(v.mFactor)), "100-120"},
        {resting, "C-Factor:", value(318, Whole(v.cFactor)), "optimal=>100"},
        {exercise, "Fat Burning Factor:", value(321, Whole(v.fatBurningFactor)), "optimal=>100"},
        {exercise, "Energy Quotient:", value(319, Whole(v.energyQuotient)), "optimal=>100"},
        {both && m_option == OPTION_BIOLOGICAL_AGE, "Biological Age", value(315, Whole(v.biologicalAge)),
         " "},
        {both && m_option == OPTION_BIOLOGICAL_INDEX, "Biological Index",
         value(316, Whole(v.biologicalIndex)), " "},
        {exercise, "FBR", value(322, Whole(v.FBR)), " "},
        {exercise, "ATR", value(314, Whole(v.ATR)), " "},
        {exercise, "Methylation Factor", value(328, Whole(v.methylationFactor)), " "},
    };
    for (const Row& row : rows)
    {
        if (!row.shown)
            continue;
        // The three cells share one top, and only the height of the last one moves the box on.
        // Rows without a usual range therefore pass a space there.
        QVXReportRect label{box.left, box.top, valueLeft, box.bottom};
        m_context.DrawText(row.label, &label, LEFT, TEXT_FONT, BLACK);
        QVXReportRect valueBox{valueLeft, box.top, rangeLeft, box.bottom};
        m_context.DrawText(row.value, &valueBox, LEFT, TEXT_FONT, BLACK);
        QVXReportRect range{rangeLeft, box.top, rangeRight, box.bottom};
        box.top += m_context.DrawText(QString::fromLatin1(row.range), &range, LEFT, TEXT_FONT, BLACK);
    }
    Gap(box, MEDIUM_GAP);

    bool visitLine = false;
    // Compares date and time, not the visit objects, since the printed note shows only the date
    // and time. The status is compared as well, so a visit with a valid time differs from one
    // without.
    auto differs = [this](const QVXVisit* visit)
    {
        return visit != nullptr && m_currentVisit != nullptr &&
               (visit->GetVisitDateTime().GetStatus() != m_currentVisit->GetVisitDateTime().GetStatus() ||
                visit->GetVisitDateTime() != m_currentVisit->GetVisitDateTime());
    };
    // Uses the visit without a null test; both callers run differs first, which is false for null.
    auto basedOn = [&](int stringId, const QVXVisit* visit)
    {
        QString text = Text(stringId);
        text.replace(QStringLiteral("%s"), QVXReportVisitDateTime(*visit));
        Line(box, text, BOLD_FONT);
        visitLine = true;
    };
    if (resting && differs(m_restingVisit))
        basedOn(IDS_RPT_RESTING_BASED_ON, m_restingVisit);
    if (exercise && differs(m_exerciseVisit))
        basedOn(IDS_RPT_EXERCISE_BASED_ON, m_exerciseVisit);
    // The gap belongs to the notes and is left out when neither was printed.
    if (visitLine)
        Gap(box, SMALL_GAP);

    if (m_currentVisit != nullptr && !m_currentVisit->GetComments().empty())
    {
        Line(box, QStringLiteral("Pre Test Comments:"), TEXT_FONT);
        Paragraph(box, QString::fromStdString(m_currentVisit->GetComments()), TEXT_FONT);
        Gap(box, SMALL_GAP);
    }
    // Blanks and boxes to be filled in by hand on the paper; they hold no data from the visit.
    const char* const checklist[] = {
        "*  Resting heart rate at home = ______     __ not measured",
        "*  Quantity of sleep = ______ hours",
        "*  Quality of sleep = __ adequate     __ not adequate",
        "*  Has patient eaten/drunk anything (except water) this morning?  __ yes  __ no",
        "*  Is patient's diet of the last 5 days representative of his normal diet?  __ yes  __ no",
        "*  What medications/hormones/vitamins/etc. has the patient taken this morning?  __ none",
    };
    for (const char* line : checklist)
        Line(box, QString::fromLatin1(line), TEXT_FONT);
    Gap(box, CHECKLIST_GAP);
    if (m_currentVisit != nullptr && !m_currentVisit->GetPostComm().empty())
    {
        Line(box, QStringLiteral("Post Test Comments:"), TEXT_FONT);
        Paragraph(box, QString::fromStdString(m_currentVisit->GetPostComm()), TEXT_FONT);
    }
}

// Works only from its arguments and draws nothing; the order of the statements here is their order
// on the page. Each group of results is asked for before its values are judged, and a value of 0
// gives no statement.
std::vector<QString> QVXKinoraSummaryReport::RecommendationStatements(const Values& v,
                                                                      const Availability& available)
{
    std::vector<QString> statements;
    // Statement returns an empty text when no level applies; dropping it here avoids an empty
    // paragraph.
    auto add = [&statements](const QString& text)
    {
        if (!text.isEmpty())
            statements.push_back(text);
    };
    const bool both = available.resting && available.exercise;
    if (available.resting)
    {
        // The bound itself does not count: 75 gives no statement, 76 does.
        if (v.restingHeartRate > BASAL_HEART_RATE)
            add(QStringLiteral("Resting heart rate is elevated.  Patient may not be in a basal state.  "
                               "Compare to resting rates at home."));
        add(Statement(
            v.adrenalFactor,
            {{80, "Adrenal Factor is significantly decreased.  Treat with the two base supplements "
                  "and the adrenal support supplement, discuss potential causes of stress with the "
                  "patient and consider hydrocortisone therapy."},
             {100, "Adrenal Factor is decreased.  Treat with the two base supplements and discuss "
                   "potential causes of stress with the patient; add the adrenal support supplement "
                   "when there are signs or symptoms of adrenal insufficiency."}}));
    }
    if (available.exercise)
        add(Statement(v.heartFactor, {{70, "Heart Factor - Rule out myocardial dysfunction. "}}));
    // Outside the group tests because the lung factor comes from the body pass, as does the
    // estimated time below.
    add(Statement(
        v.lungFactor,
        {{70, "Lung Factor - Perform spirometry before and after bronchodilation to rule out pulmonary "
              "disease.  Pulmonary disease not likely if EQ is >90"}}));
    // The value is rounded to whole weeks, so this starts at 11.
    if (v.estimatedTime > 10.0)
        add(QStringLiteral("Estimated Time - Recommend the weight-loss supplement with the caloric intake "
                           "below."));
    if (available.exercise)
        add(Statement(
            v.fitnessFactor,
            {{70, "Fitness Factor is significantly decreased.  Add protein powder to each dose of the "
                  "base supplement, ensure adequate dietary protein intake and adequate sleep, and "
                  "establish an exercise program.  For patients over fifty add the two muscle support "
                  "supplements, and consider growth or anabolic hormones."},
             {100, "Fitness Factor is decreased.  Ensure adequate dietary protein intake and adequate "
                   "sleep, and establish exercise program."}}));
    if (both)
    {
        // These two only explain what the printed intakes assume, so any computed intake brings
        // them up, whatever its size.
        if (v.fatLossIntake > 0.0)
            add(QStringLiteral(
                "Optimum Caloric Intake/Fat Loss - Assuming 30 minutes exercise, six days per week."));
        if (v.longevityIntake > 0.0)
            add(QStringLiteral(
                "Optimum Caloric Intake/Longevity - Assuming 30 minutes exercise, three days per week."));
    }
    if (available.resting)
    {
        // The M-Factor is judged in both directions: 111 counts as increased, 100 to 110 gives no
        // statement, 95 is marginally and 85 significantly decreased.
        if (v.mFactor > 110.0)
            add(QStringLiteral("M-Factor is increased.  Rule out hyper-metabolic causes such as fever, "
                               "inflammation, hyperthyroidism."));
        else
            add(Statement(
                v.mFactor,
                {{90, "M-Factor is significantly decreased.  Treat with the two base supplements and "
                      "the metabolic support supplement, and consider thyroid hormonal therapy, as a "
                      "rule of thumb one dose step for every 12 points below 100."},
                 {100, "M-Factor is marginally decreased.  Treat with the two base supplements; add "
                       "the metabolic support supplement when there are signs of low metabolism."}}));
        add(Statement(
            v.cFactor,
            {{80, "C-Factor is significantly decreased.  Check fasting insulin and triglycerides, stop "
                  "high and middle glycemic carbohydrates, and add the carbohydrate support "
                  "supplement."},
             {100, "C-Factor is marginally decreased.  Reduce carbohydrate intake, particularly high "
                   "glycemic carbohydrates by 50% or more."}}));
    }
    if (available.exercise)
    {
        add(Statement(
            v.fatBurningFactor,
            {{70, "Fat Burning Factor is significantly decreased.  Establish an exercise program and "
                  "treat with the two base supplements and the fat-burning supplement; consider growth "
                  "hormone or testosterone and rule out estrogen excess.  Add the energy supplement "
                  "for overweight, mood disorder or fatigue."},
             {100, "Fat Burning Factor is decreased.  Establish an exercise program and treat with "
                   "the two base supplements and the fat-burning supplement; add the energy "
                   "supplement for overweight, mood disorder or fatigue."}}));
        // The lower bound is 66 here, so 68 takes the milder text and 65 the severe one.
        add(Statement(
            v.energyQuotient,
            {{66,
              "Energy Quotient is significantly decreased: a severe energy deficit, and chronic fatigue when "
              "cardiac and pulmonary disease are absent.  Establish an exercise program and treat with the "
              "two base supplements.  The most common causes below 70 are deconditioning and hormonal "
              "deficiencies; rule out anemia, cardiac and pulmonary disease.  Consider oxidative therapy."},
             {100, "Energy Quotient is decreased.  Establish an exercise program and treat with the two base "
                   "supplements.  The most common causes below 70 are deconditioning and hormonal "
                   "deficiencies."}}));
        add(Statement(
            v.methylationFactor,
            {{70, "Methylation Factor is significantly decreased: below 70 more than half of the "
                  "methylation capacity is lost.  Treat with the E.Q. supplement, folinic or folic "
                  "acid and injectable methylcobalamin."},
             {100, "Methylation Factor is decreased.  Add the E.Q. supplement when the E.Q. is below "
                   "100."}}));
    }
    return statements;
}

// Lists body messages first, then resting, then exercise. With resting letters "C" and exercise
// letters "DO", C and D are given; O needs both groups and is left out, as C has made the resting
// one unavailable.
std::vector<QString> QVXKinoraSummaryReport::ErrorMessages(const std::string& bodyLetters,
                                                           const std::string& restingLetters,
                                                           const std::string& exerciseLetters,
                                                           const Availability& available)
{
    std::vector<QString> messages;
    AppendMessages(messages, bodyLetters, BODY_LETTERS, available);
    AppendMessages(messages, restingLetters, RESTING_LETTERS, available);
    AppendMessages(messages, exerciseLetters, EXERCISE_LETTERS, available);
    return messages;
}

// Expects ComputeResults to have run and a new page to be open. The statements come first and the
// calculation errors after them, in bold.
void QVXKinoraSummaryReport::PrintRecommendationsPage()
{
    QVXReportRect box = TextBox();
    m_context.DrawLogoHeader(&box, m_sources.patientFile);
    Gap(box, LARGE_GAP);
    Line(box, QStringLiteral("Recommendations"), UNDERLINED_FONT);
    const std::vector<QString> statements = RecommendationStatements(m_values, m_available);
    // Every statement wraps, the first too: on one line a long one would run
    // off the paper.
    for (const QString& statement : statements)
    {
        Paragraph(box, statement, TEXT_FONT);
        Gap(box, SMALL_GAP);
    }
    Gap(box, MEDIUM_GAP);
    // Without any letter there is nothing to warn about, so the introduction below is not printed
    // either.
    if (m_bodyLetters.empty() && m_restingLetters.empty() && m_exerciseLetters.empty())
        return;
    Paragraph(box,
              QStringLiteral("The following errors have been detected during calculation on the Kinora "
                             "parameters.  These errors may influence the recommendations above."),
              BOLD_FONT);
    Gap(box, SMALL_GAP);
    for (const QString& message :
         ErrorMessages(m_bodyLetters, m_restingLetters, m_exerciseLetters, m_available))
        Paragraph(box, message, BOLD_FONT);
}
