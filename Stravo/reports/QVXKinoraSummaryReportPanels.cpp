// The explanatory booklet of the Kinora summary report: the page sequences
// and the seventeen page layouts, each a fixed column of headings,
// paragraphs, list items and the patient's own values.
#include "QVXKinoraSummaryReport.h"

#include "QVXReportStrings.h"

#include <algorithm>
#include <iterator>
#include <variant>

namespace
{
const QVXColorRef BLACK = 0;
const int LEFT = QVXReportPrintContext::FORMAT_LEFT;
const int CENTRE = QVXReportPrintContext::FORMAT_CENTER_ALT;
const int TEXT_FONT = 2;          // regular 100
const int VALUE_FONT = 10;        // bold 100
const int TITLE_FONT = 11;        // bold 120
const int HEADING_FONT = 26;      // bold underlined 100
const int GAP = 60;               // 1/600 inch
const int INTRODUCTION_GAP = 180; // 1/600 inch
// ListBox divides the text width by this number and leaves one part free on the left, so a larger
// number means a smaller indent.
const int LIST_INDENT_PARTS = 24;

// Loads a string by its resource id and decodes it as UTF-8, which is how QString::fromStdString
// reads a std::string.
QString Text(int id)
{
    return QString::fromStdString(QVXReportLoadString(id));
}

// Starts a paragraph with five spaces, its first-line indent. Lines that are put together without
// this helper spell out the same five spaces, so a change of indent has to be made in those
// literals too.
QString P(const char* text)
{
    return QStringLiteral("     ") + QString::fromUtf8(text);
}

// Turns a value into a whole number for print. The conversion to int cuts towards zero and does
// not round: 71.9 gives "71". A value that should be rounded has to be rounded before it gets
// here.
QString Whole(double value)
{
    return QString::number(int(value));
}
} // namespace

// Prints the ten-page booklet. The first page is expected to be open already, so a new page is
// asked for from page 2 on. When NextPage fails the rest of the booklet is dropped. The loop
// counter is also the printed page number.
void QVXKinoraSummaryReport::PrintFullPanels()
{
    // The option decides pages 8 and 9 together. Page 8 ends with the opening of the age or index
    // section and page 9 begins with its closing part, so both pages have to follow the same
    // choice.
    const bool index = m_option == OPTION_BIOLOGICAL_INDEX;
    constexpr int PAGE_COUNT = 10;
    for (int page = 1; page <= PAGE_COUNT; ++page)
    {
        // The test on the page number comes first, so NextPage is not called for page 1 and no
        // blank sheet comes before the booklet.
        if (page > 1 && !NextPage())
            return;
        switch (page)
        {
        case 1:
            PrintIntroductionPage(page);
            break;
        case 2:
            PrintBreathingPage(page);
            break;
        case 3:
            PrintAdrenalHeartPage(page);
            break;
        case 4:
            PrintLungBodyFitnessPage(page);
            break;
        case 5:
            PrintCaloricIntakePage(page);
            break;
        case 6:
            PrintMFactorPage(page);
            break;
        case 7:
            PrintCFactorFatBurningPage(page);
            break;
        case 8:
            index ? PrintEnergyQuotientIndexPage(page) : PrintEnergyQuotientAgePage(page);
            break;
        case 9:
            index ? PrintBiologicalIndexPage(page) : PrintBiologicalAgePage(page);
            break;
        // Page 10 arrives here. With a larger PAGE_COUNT the added pages would land here as well
        // and repeat the exercise zone, so a new page needs its own case.
        default:
            PrintExerciseZonePage(page);
            break;
        }
    }
}

// Prints the four pages for a resting test. The numbers passed are positions in this short
// sequence, not those of the full booklet. As in PrintFullPanels, page 1 is already open and a
// failed NextPage ends the sequence with the pages printed so far.
void QVXKinoraSummaryReport::PrintRestingPanels()
{
    PrintIntroductionPage(1);
    if (!NextPage())
        return;
    PrintBreathingPage(2);
    if (!NextPage())
        return;
    PrintRestingAdrenalBodyPage(3);
    if (!NextPage())
        return;
    PrintRestingCFactorPage(4);
}

// Prints the four pages for an exercise test. Page 2 reuses a layout that the full booklet prints
// as page 4, which works because a layout takes its number from the caller. Pages 3 and 4 belong
// together: the first ends with the E.Q. heading, the second carries on with its text and value.
void QVXKinoraSummaryReport::PrintExercisePanels()
{
    PrintExerciseIntroductionPage(1);
    if (!NextPage())
        return;
    PrintLungBodyFitnessPage(2);
    if (!NextPage())
        return;
    PrintExerciseFatBurningPage(3);
    if (!NextPage())
        return;
    PrintExerciseEnergyPage(4);
}

// Opens a page: takes a fresh text box, draws the header and the page number into it and leaves
// the given gap. The returned box is what remains for the text. The sections receive it by
// reference and move its top down as they print.
QVXReportRect QVXKinoraSummaryReport::BeginPanel(int page, int gapBelowHeader)
{
    QVXReportRect box = TextBox();
    m_context.DrawLogoHeader(&box, m_sources.patientFile);
    m_context.DrawPageNumber(true, &box, QString(), page, 0);
    Gap(box, gapBelowHeader);
    // While this flag is set, Heading adds no gap of its own, because the gap below the header has
    // just been made.
    m_firstElement = true;
    return box;
}

// Sets a heading off from the text above it by GAP, a tenth of an inch (60 of 600 parts). The
// first element of a page skips this, or the page would start with two gaps.
void QVXKinoraSummaryReport::Heading(QVXReportRect& box, const QString& text)
{
    if (!m_firstElement)
        Gap(box, GAP);
    Line(box, text, HEADING_FONT, LEFT);
}

// Prints a line in the bold value font with a gap above it. ResultLine uses it both for a value
// and for the statement that there is none, so the two take the same place on the page.
void QVXKinoraSummaryReport::ValueLine(QVXReportRect& box, const QString& text)
{
    Gap(box, GAP);
    Line(box, text, VALUE_FONT, LEFT);
}

// Explains why the values with these ids are missing. It collects the reasons for one id after the
// other, in the order given, and compares their texts so that a reason shared by several ids is
// printed once. The lists are short, so a linear search is enough, and it keeps the order of first
// appearance.
QString QVXKinoraSummaryReport::ReasonText(std::initializer_list<int> ids) const
{
    std::vector<QString> reasons;
    for (int id : ids)
        for (const QString& reason :
             NotComputedReasons(id, m_bodyLetters, m_restingLetters, m_exerciseLetters))
            if (std::find(reasons.begin(), reasons.end(), reason) == reasons.end())
                reasons.push_back(reason);
    // Without a letter the calculation still lacked something it needs.
    if (reasons.empty())
        return P("Reason: the test data it needs are missing.");
    // Two spaces stand between reasons and none before the first: reasons A and B give "Reason: A
    // B" after the indent.
    QString text = P("Reason: ");
    for (size_t index = 0; index < reasons.size(); ++index)
        text += (index > 0 ? QStringLiteral("  ") : QString()) + reasons[index];
    return text;
}

// Ends a section with either its value or a statement that it was not computed, followed by the
// reason. The caller has already built the text when this runs, so the value is read in both cases
// and the text is simply dropped if the id is not computed. The text brings its own indent; the
// subject does not, so it is added here.
void QVXKinoraSummaryReport::ResultLine(QVXReportRect& box, int id, const QString& subject,
                                        const QString& text)
{
    if (m_values.IsComputed(id))
    {
        ValueLine(box, text);
        return;
    }
    ValueLine(box, QStringLiteral("     ") + subject + QStringLiteral(" was not computed."));
    Paragraph(box, ReasonText({id}), TEXT_FONT);
}

// Does the work of ResultLine for the two caloric intakes, whose sentence is split over two lines.
// The opening is printed in both cases and the second line completes it: 1850 gives "contains 1850
// calories per day." The number is converted here, after the check, so it is passed as a plain
// double.
void QVXKinoraSummaryReport::CaloricStatement(QVXReportRect& box, int id, const QString& opening,
                                              double calories)
{
    Gap(box, GAP);
    Line(box, opening, VALUE_FONT);
    if (m_values.IsComputed(id))
    {
        Line(box, QStringLiteral("     contains %1 calories per day.").arg(Whole(calories)), VALUE_FONT);
        return;
    }
    Line(box, QStringLiteral("     was not computed."), VALUE_FONT);
    Paragraph(box, ReasonText({id}), TEXT_FONT);
}

// Prints starred items into the narrower list box, which first takes over the current height of
// the text box. The caller chooses by length: wrapped items may run over several lines, the others
// are expected to fit on one.
void QVXKinoraSummaryReport::ListItems(QVXReportRect& box, QVXReportRect& list,
                                       std::initializer_list<const char*> items, bool wrapped)
{
    list.top = box.top;
    for (const char* item : items)
    {
        const QString text = QStringLiteral("*  ") + QString::fromUtf8(item);
        // The paragraph call works on the list box itself, so its top moves down by as many lines
        // as the item needed.
        if (wrapped)
            m_context.DrawParagraph(true, &list, true, text, TEXT_FONT);
        else
        {
            // The drawing call gets a copy, so the list moves down by exactly the height that is
            // returned, whatever the call does to its rectangle.
            QVXReportRect at = list;
            list.top += m_context.DrawText(text, &at, LEFT, TEXT_FONT, BLACK);
        }
    }
    // After a wrapped list the text box still stands where the list began, and anything printed
    // into it would run over the items. A wrapped list therefore has to be the last thing on its
    // page, as it is on the M-Factor page. After an unwrapped list the text continues below the
    // items.
    if (!wrapped)
        box.top = list.top;
}

// ---- Sections ----

void QVXKinoraSummaryReport::SectionIntroduction(QVXReportRect& box)
{
    // The test's name comes from the string table and the rest of the title is fixed here, so the
    // name can change without touching this line.
    Line(box, Text(IDS_RPT_KINORA) + QStringLiteral(" Testing"), TITLE_FONT, CENTRE);
    Gap(box, GAP);
    Paragraph(
        box,
        QStringLiteral("PLEASE READ THIS REPORT CAREFULLY, AND MORE THAN ONCE. NO OTHER TEST TELLS YOU AS "
                       "MUCH ABOUT YOUR HEALTH AND ABOUT HOW TO IMPROVE IT."),
        TITLE_FONT);
    // The title and the notice above are fixed lines; the section's usual pattern of heading and
    // indented paragraphs starts here.
    Heading(box, QStringLiteral("How Healthy Are You?"));
    Paragraph(box,
              P("The decline that comes with ageing is slow and insidious. Standard medical tests only "
                "show a disease once it is established, often years after the decline began."),
              TEXT_FONT);
    Paragraph(box,
              P("This test is unique: it measures how well your body produces energy. A falling energy "
                "production is the first step of both disease and ageing."),
              TEXT_FONT);
    Paragraph(box,
              P("It gives the earliest indicators of decline, together with information about you alone "
                "that your physician uses to bring your energy production to its best. It is just as "
                "valuable when you feel tired all the time or struggle with your weight."),
              TEXT_FONT);
}

void QVXKinoraSummaryReport::SectionRestingHeartRate(QVXReportRect& box)
{
    Heading(box, QStringLiteral("Your Resting Heart Rate"));
    Paragraph(box,
              P("The heart is a muscle. How often it beats at rest shows how efficiently it pumps: an "
                "efficient heart moves more blood with each beat and so beats less often."),
              TEXT_FONT);
    Paragraph(box,
              P("The ideal resting heart rate is below 72 beats per minute; below 65 the heart works at "
                "its most efficient."),
              TEXT_FONT);
    Paragraph(box,
              P("A rate above 72 may come from poor conditioning, an overactive thyroid, not fasting "
                "before the test, or from claustrophobia or anxiety during the test."),
              TEXT_FONT);
    Paragraph(box,
              P("A rate below 55 may be an athlete's heart, but it may also point to a low thyroid or "
                "adrenal function, or to beta-blocker medication."),
              TEXT_FONT);
    // The id and the member belong together: IsComputed is asked about 332 and vouches for
    // restingHeartRate. The other result lines follow the same pattern, so an id must not be
    // changed without its member.
    ResultLine(box, 332, QStringLiteral("Your Resting Heart Rate"),
               QStringLiteral("     Your Resting Heart Rate is %1.").arg(Whole(m_values.restingHeartRate)));
}

void QVXKinoraSummaryReport::SectionRespiratoryRate(QVXReportRect& box)
{
    Heading(box, QStringLiteral("Your Resting Respiratory Rate"));
    Paragraph(box,
              P("How often you breathe at rest shows how efficiently you breathe and how well you relax. "
                "Breathing with the diaphragm is slow and deep; breathing with the chest wall is fast and "
                "shallow."),
              TEXT_FONT);
    Paragraph(box,
              P("Chest-wall breathing raises the breathing rate, lowers energy production by changing the "
                "acidity of the blood, and brings anxiety and discomfort in the neck and shoulders."),
              TEXT_FONT);
    Paragraph(box,
              P("The optimum is under seven breaths per minute and below ten is acceptable; above fifteen "
                "is a significant problem."),
              TEXT_FONT);
    // Id 333 stands for restingRespiratoryRate. The subject is used only when the value is
    // missing, to form "Your Resting Respiratory Rate was not computed."
    ResultLine(box, 333, QStringLiteral("Your Resting Respiratory Rate"),
               QStringLiteral("     Your Resting Respiratory Rate is %1.")
                   .arg(Whole(m_values.restingRespiratoryRate)));
}

// Explains the ranges 100 to 115, 115 to 125 and above 125 in fixed text. The value is printed
// below them without being compared with them, so the reader does the matching.
void QVXKinoraSummaryReport::SectionBreathingFactor(QVXReportRect& box)
{
    Heading(box, QStringLiteral("Your Breathing Factor"));
    Paragraph(box,
              P("The Breathing Factor follows the carbon dioxide you breathe out at the end of each breath. "
                "A low value points to chronic hyperventilation, which brings anxiety, insomnia, panic, "
                "asthma attacks and a lower energy production. The optimum is 100 to 115. Below 100 "
                "indicates chronic hyperventilation, and below 60 it is life-threatening. From 115 to 125 "
                "you may not have been fully at rest during the resting part of the test, and above 125 you "
                "certainly were not, which may have affected your M-Factor and C-Factor."),
              TEXT_FONT);
    ResultLine(box, 317, QStringLiteral("Your Breathing Factor"),
               QStringLiteral("     Your Breathing Factor is %1.").arg(Whole(m_values.breathingFactor)));
}

// The limit of 100 appears in the text only. No wording here depends on the patient's value, so a
// change of the limit is a change of this paragraph.
void QVXKinoraSummaryReport::SectionAdrenalFactor(QVXReportRect& box)
{
    Heading(box, QStringLiteral("Your Adrenal Factor"));
    Paragraph(box,
              P("Stress is the most common cause of a decreased energy production. The adrenal gland keeps "
                "the body in balance under stress, and under long stress it can become exhausted. A value "
                "above 100 indicates a healthy adrenal response; below 100 the adrenal function is "
                "progressively declining. Treatment reduces stress and supports the gland, which usually "
                "renews itself within 3 to 4 months."),
              TEXT_FONT);
    ResultLine(box, 313, QStringLiteral("Your Adrenal Factor"),
               QStringLiteral("     Your Adrenal Factor is %1.").arg(Whole(m_values.adrenalFactor)));
}

void QVXKinoraSummaryReport::SectionHeartFactor(QVXReportRect& box)
{
    Heading(box, QStringLiteral("Your Heart Factor"));
    Paragraph(box,
              P("With ageing the heart loses muscle mass and has to beat more often to move the same "
                "amount of blood."),
              TEXT_FONT);
    Paragraph(box,
              P("This loss of heart function causes heart failure in the elderly and limits energy "
                "production throughout the body. The test calculates what your heart can do under exertion; "
                "a healthy value is greater than 100%."),
              TEXT_FONT);
    // QString::arg replaces the marker %1 and leaves the last percent sign alone because no digit
    // follows it, so 104 is printed as "104%".
    ResultLine(box, 324, QStringLiteral("Your Heart Factor"),
               QStringLiteral("     Your Heart Factor is %1%").arg(Whole(m_values.heartFactor)));
}

void QVXKinoraSummaryReport::SectionLungFactor(QVXReportRect& box)
{
    Heading(box, QStringLiteral("Your Lung Factor"));
    Paragraph(box,
              P("The test determines your lung function from the oxygen you take in and the carbon dioxide "
                "you produce. Ageing, smoke, chemicals, allergies and infections all reduce it."),
              TEXT_FONT);
    Paragraph(box,
              P("The lungs are where oxygen enters the body. Proper breathing, exercise and protecting your "
                "lungs improve their function; a healthy value is greater than 100%."),
              TEXT_FONT);
    // Printed as a percentage in the same way as the Heart Factor: the second percent sign is
    // plain text.
    ResultLine(box, 327, QStringLiteral("Your Lung Factor"),
               QStringLiteral("     Your Lung Factor is %1%").arg(Whole(m_values.lungFactor)));
}

// Unlike the other sections, this one puts its results into a running paragraph and depends on
// three values at once.
void QVXKinoraSummaryReport::SectionBodyComposition(QVXReportRect& box)
{
    Heading(box, QStringLiteral("Body Composition Analysis"));
    Paragraph(box,
              P("The share of fat and of muscle in your body predicts your health and how fast you age."),
              TEXT_FONT);
    Paragraph(box, P("A low energy production means less muscle and more stored fat."), TEXT_FONT);
    // Both endings of the section start with this sentence, so it is built once. Its trailing
    // space separates it from whatever follows.
    const QString opening = P("Your body composition reflects your health and your rate of ageing. ");
    // The closing sentence needs the two weights and the time together. If one of them is missing
    // the whole sentence is replaced, and the reasons for the three ids are merged so that a
    // shared one is not repeated.
    if (!m_values.IsComputed(325) || !m_values.IsComputed(326) || !m_values.IsComputed(320))
    {
        Paragraph(box, opening + QStringLiteral("Your ideal weight range was not computed."), TEXT_FONT);
        Paragraph(box, ReasonText({326, 325, 320}), TEXT_FONT);
        return;
    }
    // Each arg call binds to the literal directly before it, more tightly than the plus signs, so
    // %1 can be used again for the weeks. The unit is added outside the literals and is not
    // searched for markers. With 70, 78, the unit kg and 12, the text reads "from 70 to 78 kg,
    // which you can reach in approximately 12 weeks".
    const QString closing = opening + QStringLiteral("Based on your test, ") +
                            QStringLiteral("your ideal weight is from %1 to %2 ")
                                .arg(Whole(m_values.idealWeightLow), Whole(m_values.idealWeightHigh)) +
                            m_weightUnitText +
                            QStringLiteral(", which you can reach in approximately %1 weeks following your "
                                           "physician's program.")
                                .arg(Whole(m_values.estimatedTime));
    Paragraph(box, closing, TEXT_FONT);
}

void QVXKinoraSummaryReport::SectionFitnessFactor(QVXReportRect& box)
{
    Heading(box, QStringLiteral("Your Fitness Factor"));
    Paragraph(box, P("The Fitness Factor shows how well your body turns energy into aerobic power."),
              TEXT_FONT);
    Paragraph(box, P("Unlike the E.Q., it takes your overall strength into account."), TEXT_FONT);
    Paragraph(box, P("A low value indicates a loss of muscle mass (sarcopenia); 100 or more is optimal."),
              TEXT_FONT);
    // The Fitness Factor is printed as a plain number, without the percent sign that the Heart and
    // Lung Factors carry.
    ResultLine(box, 323, QStringLiteral("Your Fitness Factor"),
               QStringLiteral("     Your Fitness Factor is %1.").arg(Whole(m_values.fitnessFactor)));
}

void QVXKinoraSummaryReport::SectionFatLossIntake(QVXReportRect& box)
{
    Heading(box, QStringLiteral("Your Optimum Caloric Intake/Fat Loss"));
    Paragraph(box, P("High-glycemic carbohydrates and overeating are the common dietary causes of obesity."),
              TEXT_FONT);
    Paragraph(box,
              P("Overeating means taking in more calories than your metabolism burns; keep track of what "
                "you eat each day."),
              TEXT_FONT);
    // The text quotes the heading printed by SectionExerciseZone, so the two wordings have to stay
    // the same. Both sections appear in the full booklet only, where the zone comes on the last
    // page.
    Paragraph(box,
              P("The intake for the greatest fat loss is individual, and the test determines yours. It "
                "assumes 30 minutes of interval exercise a day, six days a week, as described under \"Your "
                "Optimum Exercise Zone\"."),
              TEXT_FONT);
    // The opening has to bring its own five spaces, because CaloricStatement prints it as it is.
    CaloricStatement(box, 330, QStringLiteral("     Your Optimum Caloric Intake/Fat Loss"),
                     m_values.fatLossIntake);
}

void QVXKinoraSummaryReport::SectionLongevityIntake(QVXReportRect& box)
{
    Heading(box, QStringLiteral("Your Optimum Caloric Intake/Longevity"));
    // The intervals named here, 4 minutes at the FBR and 1 minute at the ATR, lie within the 3 to
    // 4 and one to two minutes that SectionExerciseZone gives. Both texts should change together.
    Paragraph(box,
              P("Research on calorie restriction estimates that eating 40% fewer calories lengthens life by "
                "20%, while other longevity research holds that avoiding overeating may be what really "
                "matters. This intake takes a middle position: together with correcting your M-Factor and "
                "C-Factor and exercising in intervals of 4 minutes at your FBR and 1 minute at your ATR, it "
                "gives a net calorie restriction of 25%. It assumes 30 minutes of exercise a day, three days "
                "a week."),
              TEXT_FONT);
    CaloricStatement(box, 331, QStringLiteral("     Your Optimum Caloric Intake/Longevity"),
                     m_values.longevityIntake);
}

void QVXKinoraSummaryReport::SectionMFactor(QVXReportRect& box)
{
    Heading(box, QStringLiteral("Your M-Factor (Metabolic Factor)"));
    Paragraph(box,
              P("Your energy production at rest reflects your overall metabolism. A low M-Factor comes "
                "from low muscle mass, thyroid, adrenal or sex-hormone deficiencies, low growth hormone, "
                "dehydration, poor nutrition or too little sleep. It is the most sensitive indicator of a "
                "low thyroid state."),
              TEXT_FONT);
    Paragraph(box,
              P("The M-Factor declines steadily with age. The usual range is 100 to 120, with much "
                "variation."),
              TEXT_FONT);
    // The M-Factor closes its own section here, before the C-Factor section starts on the same
    // page.
    ResultLine(box, 329, QStringLiteral("Your M-Factor"),
               QStringLiteral("     Your M-Factor is %1.").arg(Whole(m_values.mFactor)));
}

// First half of the C-Factor section, split because the full booklet breaks the page in the middle
// of it. The value is not printed here but by SectionCFactorConclusion on the next page. The list
// box makes this a section of the two-box kind that PrintPanel tells apart.
void QVXKinoraSummaryReport::SectionCFactorOpening(QVXReportRect& box, QVXReportRect& list)
{
    Heading(box, QStringLiteral("Your C-Factor"));
    Paragraph(box,
              P("The C-Factor shows whether your diet of the week before the test had the optimum balance "
                "of fat, carbohydrate and protein; the optimum is above 100."),
              TEXT_FONT);
    Paragraph(box,
              P("Values below 100 come from too many carbohydrates in the diet, particularly these "
                "high-glycemic ones:"),
              TEXT_FONT);
    // These items are too long for one line, so they are wrapped, and nothing may follow them on
    // the page. The entry about sweets consists of two adjacent literals that the compiler joins;
    // a comma between them would turn it into two items.
    ListItems(
        box, list,
        {"Flour products: bread, pasta, crackers, cakes and pastries, whole grain or not.",
         "Rice, corn and the other grains and cereals, including breakfast cereals.",
         "Bananas, grapes, dried fruit and other very sweet fruits, and all fruit juice.",
         "All sweets: sugar, honey, syrups, candy and desserts. Read the labels: sugar hides under many "
         "names; sugar-free products without sugar alcohols are the exceptions.",
         "Potatoes and the other root vegetables.", "Beer and wine."},
        true);
}

// Second half of the C-Factor section. It prints no heading, since in the full booklet it carries
// on from SectionCFactorOpening on the page before.
void QVXKinoraSummaryReport::SectionCFactorConclusion(QVXReportRect& box)
{
    Paragraph(box,
              P("Below 100, the high-glycemic carbohydrates must be cut until your C-Factor is back at 100 "
                "or higher. Some people must also give up fruit, grains and tubers for a time."),
              TEXT_FONT);
    Paragraph(box,
              P("A value below 70 may indicate a more serious problem; below 60 it indicates an energy "
                "deficit disorder that needs medical treatment."),
              TEXT_FONT);
    ResultLine(box, 318, QStringLiteral("Your C-Factor"),
               QStringLiteral("     Your C-Factor is %1.").arg(Whole(m_values.cFactor)));
}

// Takes the list box as well as the text box. Its list is unwrapped and stands in the middle of
// the section, with the value printed below it.
void QVXKinoraSummaryReport::SectionFatBurningFactor(QVXReportRect& box, QVXReportRect& list)
{
    Heading(box, QStringLiteral("Your Fat Burning Factor"));
    Paragraph(box,
              P("The Fat Burning Factor is the most sensitive indicator of how well you turn fat into "
                "energy. A declining fat metabolism drives ageing more than any other factor."),
              TEXT_FONT);
    Paragraph(box,
              P("100 or more is optimal. Lower values come from lack of exercise, too many carbohydrates, "
                "hormonal deficiencies and ageing itself."),
              TEXT_FONT);
    Paragraph(box,
              P("People who cannot lose weight often have a low Fat Burning Factor together with a low "
                "C-Factor."),
              TEXT_FONT);
    Paragraph(box, P("An optimal fat metabolism brings:"), TEXT_FONT);
    // One-line items, printed unwrapped. This is what moves the text box past the list, so that
    // the result line lands below the last item.
    ListItems(box, list,
              {"Slower ageing", "Fewer metabolic acids", "Greater endurance", "Higher energy levels",
               "Steady blood sugar", "Lower blood fats"},
              false);
    ResultLine(box, 321, QStringLiteral("Your Fat-Burning Factor"),
               QStringLiteral("     Your Fat-Burning Factor is %1.").arg(Whole(m_values.fatBurningFactor)));
}

// The E.Q. section is cut in two because the exercise report changes the page at this point. The
// full booklet prints this part and SectionEnergyQuotientRest one after the other on the same
// page.
void QVXKinoraSummaryReport::SectionEnergyQuotientHeading(QVXReportRect& box)
{
    Heading(box, QStringLiteral("Your E.Q. (Energy Quotient)"));
    Paragraph(box, P("The E.Q. is the greatest amount of energy your body can produce aerobically."),
              TEXT_FONT);
}

// Has no heading, because SectionEnergyQuotientHeading comes before it, either on the same page or
// at the end of the previous one.
void QVXKinoraSummaryReport::SectionEnergyQuotientRest(QVXReportRect& box)
{
    Paragraph(box, P("It is a global measure that reflects every factor of energy production."), TEXT_FONT);
    Paragraph(box, P("It is the definitive cross-check of your health: 100 or more is the goal."), TEXT_FONT);
    Paragraph(box, P("Values below 100 show how far ageing and lifestyle are robbing you of your health."),
              TEXT_FONT);
    ResultLine(box, 319, QStringLiteral("Your E.Q."),
               QStringLiteral("     Your E.Q. is %1.").arg(Whole(m_values.energyQuotient)));
}

// First part of the age section, at the foot of page 8. The value follows on page 9 through
// SectionBiologicalAgeClosing, so this part prints no result.
void QVXKinoraSummaryReport::SectionBiologicalAgeOpening(QVXReportRect& box)
{
    Heading(box, QStringLiteral("Your Biological Age - How old are you really?"));
    Paragraph(box,
              P("Energy production declines with age, in the brain, the liver and the heart most of all."),
              TEXT_FONT);
    Paragraph(box,
              P("Following your physician's guidelines, your body can work like that of someone years "
                "younger."),
              TEXT_FONT);
    Paragraph(box, P("Your age in years matters little; your biological age decides your health."),
              TEXT_FONT);
    Paragraph(box,
              P("Your biological age comes from matching your energy dynamics with those of people of "
                "various ages. Lower than your age in years is good."),
              TEXT_FONT);
    Paragraph(box,
              P("Higher is an opportunity to change; a repeat test will confirm what your new program "
                "achieves."),
              TEXT_FONT);
}

// Starts a page without a heading, as the continuation of SectionBiologicalAgeOpening, and prints
// the value that the opening leads up to.
void QVXKinoraSummaryReport::SectionBiologicalAgeClosing(QVXReportRect& box)
{
    Paragraph(box, P("Your biological age is your real age."), TEXT_FONT);
    ResultLine(box, 315, QStringLiteral("Your Biological Age"),
               QStringLiteral("     Your Biological Age is %1.").arg(Whole(m_values.biologicalAge)));
}

// Takes the place of the age opening when the biological index was chosen. It too leaves the value
// to its closing part on the next page.
void QVXKinoraSummaryReport::SectionBiologicalIndexOpening(QVXReportRect& box)
{
    Heading(box, QStringLiteral("Your Biological Index - Your Overall Health Factor"));
    Paragraph(box, P("Energy production declines with age, and other factors make the decline worse."),
              TEXT_FONT);
    Paragraph(box, P("Whatever your age, you can still improve greatly by following the guidelines."),
              TEXT_FONT);
    Paragraph(box,
              P("Age matters less than how efficiently you produce energy, and that is what the Biological "
                "Index stands for."),
              TEXT_FONT);
    Paragraph(box,
              P("The index matches your energy dynamics with those of people of your sex, height and "
                "weight at various ages; 100 or more is good."),
              TEXT_FONT);
}

// The advice for a value below 100 is printed whatever the index is; the result line below it
// shows which side the patient is on.
void QVXKinoraSummaryReport::SectionBiologicalIndexClosing(QVXReportRect& box)
{
    Paragraph(box,
              P("Below 100 is an opportunity to change; a repeat test will confirm what your new program "
                "achieves."),
              TEXT_FONT);
    ResultLine(box, 316, QStringLiteral("Your Biological Index"),
               QStringLiteral("     Your Biological Index is %1.").arg(Whole(m_values.biologicalIndex)));
}

// The heart rate printed here is the lower end named in SectionExerciseZone. Both places read the
// same member, so they agree.
void QVXKinoraSummaryReport::SectionFBR(QVXReportRect& box)
{
    Heading(box, QStringLiteral("Your FBR (Fat Burning Heart Rate)"));
    Paragraph(box,
              P("The FBR is the heart rate at which your body burns the most fat. Above it the share of "
                "fat in your energy falls, which matters for controlling your weight."),
              TEXT_FONT);
    ResultLine(box, 322, QStringLiteral("Your FBR"),
               QStringLiteral("     Your FBR is %1 beats per minute.").arg(Whole(m_values.FBR)));
}

// The heart rate printed here is the upper end named in SectionExerciseZone and depends on id 314
// there as well.
void QVXKinoraSummaryReport::SectionATR(QVXReportRect& box)
{
    Heading(box, QStringLiteral("Your ATR (Anaerobic Threshold Heart Rate)"));
    Paragraph(box,
              P("The ATR is the heart rate of your greatest aerobic energy production; above it your body "
                "produces energy anaerobically."),
              TEXT_FONT);
    Paragraph(box,
              P("Anaerobic energy production is inefficient and leaves acids that tire and harm the "
                "body."),
              TEXT_FONT);
    Paragraph(box,
              P("Exercising above your ATR is like running an engine past its red line; training at your "
                "ATR builds fitness."),
              TEXT_FONT);
    ResultLine(box, 314, QStringLiteral("Your ATR"),
               QStringLiteral("     Your ATR is %1 beats per minute.").arg(Whole(m_values.ATR)));
}

void QVXKinoraSummaryReport::SectionExerciseZone(QVXReportRect& box)
{
    Heading(box, QStringLiteral("Your Optimum Exercise Zone"));
    // The zone needs both heart rates. If just one is computed, no half range is printed; the
    // other branch says that the zone is missing and merges the reasons for both ids.
    if (m_values.IsComputed(322) && m_values.IsComputed(314))
        Paragraph(box,
                  QStringLiteral(
                      "     Your Optimum Exercise Zone is %1 beats per minute (FBR) to %2 beats per minute "
                      "(ATR).")
                          .arg(Whole(m_values.FBR), Whole(m_values.ATR)) +
                      QStringLiteral(" This zone was measured on you, not calculated from a formula."),
                  TEXT_FONT);
    else
    {
        Paragraph(
            box,
            QStringLiteral("     Your Optimum Exercise Zone was not computed. When it is, it is measured on "
                           "you, not calculated from a formula."),
            TEXT_FONT);
        // A reason that explains both missing heart rates appears once, because ReasonText drops
        // repeated texts.
        Paragraph(box, ReasonText({322, 314}), TEXT_FONT);
    }
    // From here on the advice is general and is printed whether or not the zone was computed.
    Paragraph(box,
              P("Exercising too hard wastes effort and exercising too easily achieves little. Wear a "
                "heart-rate monitor and stay in your zone."),
              TEXT_FONT);
    Paragraph(box,
              P("Train in intervals: 3 to 4 minutes at your FBR, then one to two minutes at your ATR, "
                "repeated."),
              TEXT_FONT);
    Paragraph(box,
              P("Every third cycle, replace the ATR interval by a 30 to 45 second all-out \"anaerobic "
                "burst\"."),
              TEXT_FONT);
    Paragraph(box,
              P("Intervals do more for you than hard-and-fast exercise; your physician may prescribe other "
                "times."),
              TEXT_FONT);
}

// ---- Page layouts ----

namespace
{
// The list box: the text box's top, right and bottom, indented by about a
// twenty-fourth of its width.
QVXReportRect ListBox(const QVXReportRect& box)
{
    QVXReportRect list = box;
    // The division comes first and drops the remainder, which then adds to the indent. For a box
    // from 0 to 4810 one part is 200, 23 parts are 4600 and the left edge lands at 210.
    list.left = box.right - (LIST_INDENT_PARTS - 1) * (box.Width() / LIST_INDENT_PARTS);
    return list;
}

using K = QVXKinoraSummaryReport;
} // namespace

// Prints one page from a list of section methods. They run in the order given and share one text
// box, so each starts where the one before it stopped. The list box keeps its left and right edges
// for the whole page; its top is out of date until ListItems sets it from the text box.
void QVXKinoraSummaryReport::PrintPanel(int page, int gapBelowHeader, std::initializer_list<Section> sections)
{
    // The list box comes from the text box before the header takes its room.
    QVXReportRect list = ListBox(TextBox());
    QVXReportRect box = BeginPanel(page, gapBelowHeader);
    for (const Section& section : sections)
    {
        // A section is a pointer to a method taking either one box or two. get_if returns a
        // pointer to the stored method pointer, or null for the other kind, hence the extra
        // dereference. What is not a PlainSection is taken to be a ListSection, and std::get
        // throws if it is not.
        if (const auto* plain = std::get_if<PlainSection>(&section))
            (this->*(*plain))(box);
        else
            (this->*std::get<ListSection>(section))(box, list);
    }
}

// Opens both the full and the resting sequence. Its gap below the header is 0.3 inch, three times
// that of the ordinary pages.
void QVXKinoraSummaryReport::PrintIntroductionPage(int page)
{
    PrintPanel(page, INTRODUCTION_GAP, {&K::SectionIntroduction, &K::SectionRestingHeartRate});
}

// Printed as page 2 of the full booklet and of the resting report.
void QVXKinoraSummaryReport::PrintBreathingPage(int page)
{
    PrintPanel(page, GAP, {&K::SectionRespiratoryRate, &K::SectionBreathingFactor});
}

void QVXKinoraSummaryReport::PrintAdrenalHeartPage(int page)
{
    PrintPanel(page, GAP, {&K::SectionAdrenalFactor, &K::SectionHeartFactor});
}

// Used as page 4 of the full booklet and page 2 of the exercise report, so a change here shows in
// both.
void QVXKinoraSummaryReport::PrintLungBodyFitnessPage(int page)
{
    PrintPanel(page, GAP, {&K::SectionLungFactor, &K::SectionBodyComposition, &K::SectionFitnessFactor});
}

void QVXKinoraSummaryReport::PrintCaloricIntakePage(int page)
{
    PrintPanel(page, GAP, {&K::SectionFatLossIntake, &K::SectionLongevityIntake});
}

// The C-Factor opening has to stay last: its wrapped list leaves the text box at the height where
// the list began.
void QVXKinoraSummaryReport::PrintMFactorPage(int page)
{
    PrintPanel(page, GAP, {&K::SectionMFactor, &K::SectionCFactorOpening});
}

// Has to come directly after the M-Factor page, because it begins with the second half of the
// C-Factor section.
void QVXKinoraSummaryReport::PrintCFactorFatBurningPage(int page)
{
    PrintPanel(page, GAP, {&K::SectionCFactorConclusion, &K::SectionFatBurningFactor});
}

// Ends with the opening of the age section, so PrintBiologicalAgePage has to be the next page.
void QVXKinoraSummaryReport::PrintEnergyQuotientAgePage(int page)
{
    PrintPanel(
        page, GAP,
        {&K::SectionEnergyQuotientHeading, &K::SectionEnergyQuotientRest, &K::SectionBiologicalAgeOpening});
}

void QVXKinoraSummaryReport::PrintBiologicalAgePage(int page)
{
    PrintPanel(page, GAP, {&K::SectionBiologicalAgeClosing, &K::SectionFBR, &K::SectionATR});
}

// A single section fills the last page of the full booklet.
void QVXKinoraSummaryReport::PrintExerciseZonePage(int page)
{
    PrintPanel(page, GAP, {&K::SectionExerciseZone});
}

// Counterpart of PrintEnergyQuotientAgePage for the index option. It differs in its last section
// only and needs PrintBiologicalIndexPage after it.
void QVXKinoraSummaryReport::PrintEnergyQuotientIndexPage(int page)
{
    PrintPanel(
        page, GAP,
        {&K::SectionEnergyQuotientHeading, &K::SectionEnergyQuotientRest, &K::SectionBiologicalIndexOpening});
}

// Counterpart of PrintBiologicalAgePage: the first section differs, while the FBR and ATR sections
// are the same.
void QVXKinoraSummaryReport::PrintBiologicalIndexPage(int page)
{
    PrintPanel(page, GAP, {&K::SectionBiologicalIndexClosing, &K::SectionFBR, &K::SectionATR});
}

// Gathers on one page three sections that the full booklet spreads over its pages 3 and 4, leaving
// out the Heart and Fitness Factors.
void QVXKinoraSummaryReport::PrintRestingAdrenalBodyPage(int page)
{
    PrintPanel(page, GAP, {&K::SectionAdrenalFactor, &K::SectionLungFactor, &K::SectionBodyComposition});
}

void QVXKinoraSummaryReport::PrintRestingCFactorPage(int page)
{
    PrintPanel(page, GAP, {&K::SectionCFactorConclusion});
}

// Has the same introduction and wide gap as PrintIntroductionPage, but the Heart Factor takes the
// place of the resting heart rate.
void QVXKinoraSummaryReport::PrintExerciseIntroductionPage(int page)
{
    PrintPanel(page, INTRODUCTION_GAP, {&K::SectionIntroduction, &K::SectionHeartFactor});
}

// Ends with the E.Q. heading and definition. PrintExerciseEnergyPage has to follow, since it
// starts with the rest of that section.
void QVXKinoraSummaryReport::PrintExerciseFatBurningPage(int page)
{
    PrintPanel(page, GAP, {&K::SectionFatBurningFactor, &K::SectionEnergyQuotientHeading});
}

void QVXKinoraSummaryReport::PrintExerciseEnergyPage(int page)
{
    PrintPanel(page, GAP, {&K::SectionEnergyQuotientRest, &K::SectionFBR, &K::SectionATR});
}
