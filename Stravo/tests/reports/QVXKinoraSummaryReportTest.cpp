/*
 * Prints the two-page Kinora Summary and compares it with values that the tests calculate on their
 * own from the same visits. Most tests store visits, set m_registry where a setting matters, print
 * through PrintSummary() and then look at the recorded texts or at the report's values. Others
 * read a PDF back as text, or call the static functions for recommendations and error messages
 * without any report. The last test also prints the booklet, to show that both reports treat
 * values that were not computed alike.
 */
#include "QVXKinoraSummaryReport.h"

#include "QVXKinoraReportFixture.h"
#include "QVXKinoraReportSettingsPnl.h"

#include "QVXWeight.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QRegularExpression>

#include <filesystem>
#include <sstream>

using namespace reporttests;

namespace
{
// Keeps the last chooser and report alive after printing, so that a test can still ask the report
// for its values, its availability and its unit text.
class QVXKinoraSummaryReportTest : public KinoraReportTest
{
protected:
    // Prints the Summary onto the recorder with the visits given.
    PagedRecordingTarget* PrintSummary(QVXVisit* resting, QVXVisit* exercise, int option = 0)
    {
        // Opening the chooser clears the recorder, so each call leaves only its own Summary there
        // and a test may print several times.
        m_chooser = OpenRecordingChooser();
        m_report = std::make_unique<QVXKinoraSummaryReport>();
        m_report->Setup(m_chooser.get(), Sources(), resting, exercise, option);
        m_report->PrintSummary();
        return m_paged;
    }

    bool Printed(const char* text) const { return FindText(QString::fromUtf8(text)) != nullptr; }

    // The lines of pdftotext's layout that hold the text.
    static std::string LineWith(const std::string& text, const std::string& part)
    {
        // Returns the first line that holds the part, or an empty string. An empty line then fails
        // the caller's search for a value, so a missing row does not go unnoticed.
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line))
            if (line.find(part) != std::string::npos)
                return line;
        return std::string();
    }

    std::unique_ptr<QVXReportsDlg> m_chooser;
    std::unique_ptr<QVXKinoraSummaryReport> m_report;
};
} // namespace

TEST_P(QVXKinoraSummaryReportTest, SummaryPdfPrintsTheValuesTheCalculationsHold)
{
    StoreVisits({MakeVisit(2, Bike), MakeVisit(9, Bike)}, 9);
    QVXVisit* current = VisitOfDay(9);
    // Set on the visit in memory after it was read back. It is not stored again, so the report
    // must print from this object.
    current->SetComments("Fasted since 8 pm.");
    const std::string path = PrintPdf(
        [this](QVXReportsDlg& chooser)
        {
            // Resting from the earlier visit, exercise from the current one.
            QVXResComboBox* resting = chooser.KinoraPanel()->RestingList();
            const int entry = resting->findText(QVXReportVisitDateTime(*VisitOfDay(2)));
            resting->setCurrentIndex(entry);
            // The signal stands for the user's pick; setting the index alone does not emit it.
            emit resting->activated(entry);
            chooser.OnSummaryReport();
        },
        9, "KinoraSummary", "kinora-summary");
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    std::string text;
    ASSERT_NO_FATAL_FAILURE(ReadPdfText(path, text));

    // The order is resting, exercise, current, the same choice as made in the panel above: day 2
    // for rest and day 9 for the other two passes.
    const Expected expected = Calculate(VisitOfDay(2), current, current);
    // Checked ahead of the rows, so that a pass that gave no results stops the test here with its
    // letters instead of failing on row after row.
    ASSERT_EQ(expected.restingLetters.find('C'), std::string::npos) << expected.restingLetters;
    ASSERT_EQ(expected.exerciseLetters.find('N'), std::string::npos) << expected.exerciseLetters;
    // Each label is only a part of the printed row that is enough to find it. The numbers are the
    // ids under which the calculations hold the values.
    const std::pair<const char*, int> rows[] = {
        {"Resting Heart Rate:", 332},
        {"Resting Respiratory Rate:", 333},
        {"Breathing Factor:", 317},
        {"Adrenal Factor:", 313},
        {"Heart Factor:", 324},
        {"Fitness Factor:", 323},
        {"Fat Loss", 330},
        {"Longevity", 331},
        {"M-Factor:", 329},
        {"C-Factor:", 318},
        {"Fat Burning Factor:", 321},
        {"Energy Quotient:", 319},
        {"Biological Age", 315},
        {"FBR", 322},
        {"ATR", 314},
        {"Methylation Factor", 328},
    };
    for (const auto& [label, id] : rows)
    {
        // A value with a blank range ends its line; one not computed says so.
        const std::string line = LineWith(text, label) + " ";
        // The search puts a blank on both sides of the value, so an expected 7 is not found inside
        // 72 or 17.
        const std::string value = expected.Computed(id) ? Rounded(expected.Value(id)) : "not computed";
        EXPECT_NE(line.find(" " + value + " "), std::string::npos) << label << " " << value << "\n" << line;
    }
    const std::string weights = LineWith(text, "Ideal Weight (kg):");
    // The weights are held to hundredths and then cut to whole numbers. A value of 70.996 becomes
    // 71.00 and prints as 71, while 70.994 becomes 70.99 and prints as 70. The lower weight, id
    // 326, comes first.
    EXPECT_NE(weights.find(std::to_string(int(std::round(expected.Value(326) * 100) / 100)) + "-" +
                           std::to_string(int(std::round(expected.Value(325) * 100) / 100))),
              std::string::npos)
        << weights;
    // Visits: resting from another day, exercise from this one.
    // pdftotext writes the locale's narrow blank before AM as a plain one:
    // the date is compared.
    const std::string restingWhen = QVXReportVisitDateTime(*VisitOfDay(2)).toStdString();
    // The line appears because the resting visit is not the current one. Cutting at the first
    // blank leaves the date without the time.
    EXPECT_NE(text.find("Resting calculations based on " + restingWhen.substr(0, restingWhen.find(' '))),
              std::string::npos)
        << text;
    // The exercise visit is the current one, so the report has no need to name it.
    EXPECT_EQ(text.find("Exercise calculations based on"), std::string::npos);
    EXPECT_NE(text.find("Pre Test Comments:"), std::string::npos);
    EXPECT_NE(text.find("Fasted since 8 pm."), std::string::npos);
    EXPECT_EQ(text.find("Post Test Comments:"), std::string::npos);
    EXPECT_NE(text.find("Quality of sleep"), std::string::npos);
    // Page 2: recommendations, then the errors: no FVC was measured.
    EXPECT_NE(text.find("Recommendations"), std::string::npos);
    // The letter B from the pass over the current visit is what leads to the FVC message checked
    // next.
    EXPECT_NE(expected.bodyLetters.find('B'), std::string::npos);
    EXPECT_NE(text.find("No FVC value detected."), std::string::npos) << text;
    EXPECT_NE(text.find("Miller, Anna Jo"), std::string::npos);
}

TEST_P(QVXKinoraSummaryReportTest, RowsFollowTheResultsThereAre)
{
    // Day 2 is a real visit without gas exchange. Passing it shows that the report judges by the
    // results a visit gives and not by whether there is a visit.
    StoreVisits({MakeVisit(2, Spirometry), MakeVisit(9, Bike)}, 9);
    QVXVisit* exercise = VisitOfDay(9);
    QVXVisit* none = VisitOfDay(2);
    const char* resting[] = {"Resting Heart Rate:", "Resting Respiratory Rate:",
                             "Breathing Factor:",   "Adrenal Factor:",
                             "M-Factor:",           "C-Factor:"};
    const char* exerciseRows[] = {
        "Heart Factor:", "Fitness Factor:",   "Fat Burning Factor:", "Energy Quotient:", "FBR",
        "ATR",           "Methylation Factor"};
    // The caloric intakes draw on resting and exercise results together, so one of the two is not
    // enough for them.
    const char* both[] = {"Optimum Caloric Intake/Fat Loss", "Optimum Caloric Intake/Longevity"};
    // These rows do not depend on either pass. They stay even when there is nothing to show but
    // that the value was not computed.
    const char* always[] = {"Lung Factor:", "Ideal Weight (kg):", "Estimated Time (Weeks):"};
    struct Case
    {
        const char* name;
        QVXVisit* resting;
        QVXVisit* exercise;
        int option;
        bool hasResting;
        bool hasExercise;
    };
    // The first two cases differ only in the option: 0 asks for the Biological Age and 1 for the
    // Biological Index.
    const Case cases[] = {
        {"both, age", exercise, exercise, 0, true, true},
        {"both, index", exercise, exercise, 1, true, true},
        {"no resting results", none, exercise, 0, false, true},
        {"no exercise results", exercise, none, 0, true, false},
        {"neither", none, none, 0, false, false},
    };
    for (const Case& each : cases)
    {
        PagedRecordingTarget* target = PrintSummary(each.resting, each.exercise, each.option);
        ASSERT_NE(target, nullptr);
        // The Summary has two pages in every case, also with no results at all, where the booklet
        // would not even open a job.
        EXPECT_EQ(target->pages, 2) << each.name;
        EXPECT_EQ(m_report->GetAvailability().resting, each.hasResting) << each.name;
        EXPECT_EQ(m_report->GetAvailability().exercise, each.hasExercise) << each.name;
        for (const char* label : resting)
            EXPECT_EQ(Printed(label), each.hasResting) << each.name << ": " << label;
        for (const char* label : exerciseRows)
            EXPECT_EQ(Printed(label), each.hasExercise) << each.name << ": " << label;
        for (const char* label : both)
            EXPECT_EQ(Printed(label), each.hasResting && each.hasExercise) << each.name << ": " << label;
        for (const char* label : always)
            EXPECT_TRUE(Printed(label)) << each.name << ": " << label;
        // The last row needs both results, and then the option picks one of the two names. With a
        // pass missing, neither is printed.
        const bool full = each.hasResting && each.hasExercise;
        EXPECT_EQ(Printed("Biological Age"), full && each.option == 0) << each.name;
        EXPECT_EQ(Printed("Biological Index"), full && each.option == 1) << each.name;
        // The missing results are named on page 2.
        EXPECT_EQ(Printed("Insufficient resting data or data out of range.  No Resting calculations made."),
                  !each.hasResting)
            << each.name;
        EXPECT_EQ(Printed("Insufficient Exercise data.  No Exercise calculations made."), !each.hasExercise)
            << each.name;
        // The resting visit is today's: no line names it.
        EXPECT_FALSE(Printed("Resting calculations based on")) << each.name;
    }
}

// Levels are tested on both sides of a limit: a resting heart rate of 75 says nothing and 76 is
// elevated, an M-Factor of 110 says nothing and 111 is increased, a Lung Factor of 69 asks for
// spirometry and 70 does not. An M-Factor of 0 gives no statement, although it is below the level
// for "significantly decreased".
TEST_P(QVXKinoraSummaryReportTest, StatementsFollowTheLevelsOfTheRoundedValues)
{
    // Both results are declared present, so no statement is held back because its pass is missing.
    const QVXKinoraSummaryReport::Availability both{true, true};
    struct Case
    {
        // A pointer to a member lets one loop set whichever factor the case names.
        double QVXKinoraSummaryReport::Values::*value;
        double level;
        const char* statement; // nullptr: none of the factor
        const char* factor;
    };
    const Case cases[] = {
        {&QVXKinoraSummaryReport::Values::restingHeartRate, 75, nullptr, "Resting heart rate"},
        {&QVXKinoraSummaryReport::Values::restingHeartRate, 76, "Resting heart rate is elevated.",
         "Resting heart rate"},
        {&QVXKinoraSummaryReport::Values::mFactor, 105, nullptr, "M-Factor"},
        {&QVXKinoraSummaryReport::Values::mFactor, 110, nullptr, "M-Factor"},
        {&QVXKinoraSummaryReport::Values::mFactor, 111, "M-Factor is increased.", "M-Factor"},
        {&QVXKinoraSummaryReport::Values::mFactor, 95, "M-Factor is marginally decreased.", "M-Factor"},
        {&QVXKinoraSummaryReport::Values::mFactor, 89, "M-Factor is significantly decreased.", "M-Factor"},
        {&QVXKinoraSummaryReport::Values::mFactor, 0, nullptr, "M-Factor"},
        {&QVXKinoraSummaryReport::Values::estimatedTime, 10, nullptr, "Estimated Time"},
        {&QVXKinoraSummaryReport::Values::estimatedTime, 11, "Estimated Time - ", "Estimated Time"},
        {&QVXKinoraSummaryReport::Values::lungFactor, 69, "Lung Factor - Perform spirometry", "Lung Factor"},
        {&QVXKinoraSummaryReport::Values::lungFactor, 70, nullptr, "Lung Factor"},
    };
    for (const Case& each : cases)
    {
        // Every other factor at a level without a statement.
        QVXKinoraSummaryReport::Values values;
        // 105 is a level at which these factors say nothing, so a statement that is found belongs
        // to the factor under test.
        for (double* optimal : {&values.mFactor, &values.cFactor, &values.adrenalFactor, &values.heartFactor,
                                &values.lungFactor, &values.fitnessFactor, &values.fatBurningFactor,
                                &values.energyQuotient, &values.methylationFactor})
            *optimal = 105;
        values.restingHeartRate = 60;
        // Has to come after the defaults, since the tested factor may be among them: the M-Factor
        // is first set to 105 and then, for example, to 89.
        values.*each.value = each.level;
        std::vector<QString> found;
        // Statements are matched by the factor's name at their start, without regard to case, so
        // those of other factors are left out.
        for (const QString& statement : QVXKinoraSummaryReport::RecommendationStatements(values, both))
            if (statement.startsWith(QString::fromLatin1(each.factor), Qt::CaseInsensitive))
                found.push_back(statement);
        // Reading found[0] in the message is fine although the list should be empty: GoogleTest
        // evaluates the streamed part only when the check fails, and then there is an entry.
        if (each.statement == nullptr)
            EXPECT_TRUE(found.empty()) << each.factor << " " << each.level << ": " << found[0].toStdString();
        else
        {
            // An assertion and not an expectation, because the next check reads found[0].
            ASSERT_EQ(found.size(), 1u) << each.factor << " " << each.level;
            EXPECT_TRUE(found[0].startsWith(QString::fromLatin1(each.statement)))
                << each.factor << " " << each.level << ": " << found[0].toStdString();
        }
    }
}

TEST_P(QVXKinoraSummaryReportTest, WeightsPrintInTheDisplayUnitAndTheWeeksCountPounds)
{
    StoreVisits({MakeVisit(9, Bike)}, 9);
    QVXVisit* visit = VisitOfDay(9);
    // Calculated once for all units: these values are in kilograms, and the display unit plays no
    // part in them.
    const Expected expected = Calculate(visit, visit, visit);
    // Does the expected conversion with QVXWeight, which holds a float, so small differences from
    // the report's own figures are possible.
    auto converted = [](double kilograms, int unit)
    {
        QVXWeight weight;
        weight.Set(float(kilograms), QVXWeight::Kilogram);
        weight.ConvertTo(unit);
        return double(weight.value);
    };
    // The estimated time counts one week for each pound of excess weight. An excess of 5 kg is
    // about 11.02 pounds and gives 11 weeks.
    const double excessPounds = converted(expected.Value(320), QVXWeight::Pound);
    // Without an ideal weight the comparisons below would only match zeros with each other.
    ASSERT_GT(expected.Value(325), 0.0);
    struct Case
    {
        int unit;
        const char* text;
        int convertedUnit;
    };
    const Case cases[] = {{2, "lb", 2}, {3, "kg", 3}, {1, "oz", 1}, {4, "gm", 4}, {5, "??", 5}, {0, "??", 3}};
    for (const Case& each : cases)
    {
        // Must be set before printing, as the report converts the weights and picks the unit text
        // when it computes its results.
        m_registry.WeightUnit = each.unit;
        PrintSummary(visit, visit);
        const QVXKinoraSummaryReport::Values& values = m_report->GetValues();
        EXPECT_EQ(m_report->GetWeightUnitText().toStdString(), each.text) << each.unit;
        // Rounding to hundredths can shift a weight by up to 0.005; the little that is left covers
        // the float arithmetic.
        EXPECT_NEAR(values.idealWeightHigh, converted(expected.Value(325), each.convertedUnit), 0.006)
            << each.unit;
        EXPECT_NEAR(values.idealWeightLow, converted(expected.Value(326), each.convertedUnit), 0.006)
            << each.unit;
        // The weeks stay the same whatever unit is displayed, since they are counted from pounds
        // and not from the printed weights.
        EXPECT_EQ(values.estimatedTime, std::round(excessPounds)) << each.unit;
        EXPECT_TRUE(Printed((std::string("Ideal Weight (") + each.text + "):").c_str())) << each.unit;
    }
}

TEST_P(QVXKinoraSummaryReportTest, UnknownErrorLettersAreReportedAndPrintNothing)
{
    // Has to exist before the call below, so that it catches what is reported there.
    QVXCapturedReports reports;
    const QVXKinoraSummaryReport::Availability resting{true, false};
    const std::vector<QString> messages = QVXKinoraSummaryReport::ErrorMessages("B", "EX", "DN", resting);
    // Five letters give three messages, in the order of the strings. B, E and N each give one, X
    // is unknown and is only reported, and D is dropped because exercise results are declared
    // missing.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_TRUE(messages[0].startsWith("No FVC value detected."));
    EXPECT_TRUE(messages[1].startsWith("Insufficient VO2 data"));
    // D needs exercise results; N is always named.
    EXPECT_TRUE(messages[2].startsWith("Insufficient Exercise data."));
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid error type: X."});
}

TEST_P(QVXKinoraSummaryReportTest, WithoutCommentsTheSectionsAreLeftOutAndTheChecklistStays)
{
    StoreVisits({MakeVisit(9, Bike)}, 9);
    QVXVisit* visit = VisitOfDay(9);
    PrintSummary(visit, visit);
    EXPECT_FALSE(Printed("Pre Test Comments:"));
    EXPECT_FALSE(Printed("Post Test Comments:"));
    // The checklist does not hang on the comments, so it must be there when both sections are
    // gone.
    EXPECT_TRUE(Printed("*  Quantity of sleep = ______ hours"));
    visit->SetPostComm("Stopped for leg fatigue.");
    // Printing again clears the recorder first, so the heading found next comes from this Summary.
    PrintSummary(visit, visit);
    EXPECT_TRUE(Printed("Post Test Comments:"));
}

TEST_P(QVXKinoraSummaryReportTest, AveragingFollowsTheKinoraSetting)
{
    StoreVisits({MakeVisit(9, Bike)}, 9);
    QVXVisit* visit = VisitOfDay(9);
    // 0 is more than a short interval: the expected values are then calculated with another
    // averaging type than for 15 or 30 seconds.
    for (int seconds : {0, 15, 30})
    {
        // Both Calculate() and the report read this setting, so it is changed before either of
        // them runs.
        m_registry.nKinoraAvg = seconds;
        const Expected expected = Calculate(visit, visit, visit);
        PrintSummary(visit, visit);
        // Compared exactly, because the report holds these values already rounded to whole
        // numbers.
        EXPECT_EQ(m_report->GetValues().ATR, std::round(expected.Value(314))) << seconds;
        EXPECT_EQ(m_report->GetValues().mFactor, std::round(expected.Value(329))) << seconds;
    }
}

TEST_P(QVXKinoraSummaryReportTest, ValuesNotComputedSayWhyAndAreNeverPrintedAsZero)
{
    // No body fat entered and no FVC measured: no ideal weights, no Lung Factor.
    QVXVisit made = MakeVisit(9, Bike);
    made.SetVisitAuxData(3, "");
    StoreVisits({made}, 9);
    QVXVisit* visit = VisitOfDay(9);
    const Expected expected = Calculate(visit, visit, visit);
    // Pins down the starting point: A stands for the missing body fat and B for the missing FVC,
    // and no other letter may come from this pass.
    ASSERT_EQ(expected.bodyLetters, "AB");

    PrintSummary(visit, visit);
    const QVXKinoraSummaryReport::Values& values = m_report->GetValues();
    // The ids are the excess weight behind the estimated weeks, the upper and lower ideal weight,
    // and the Lung Factor.
    for (int id : {320, 325, 326, 327})
        EXPECT_FALSE(values.IsComputed(id)) << id;
    const std::pair<const char*, int> rows[] = {{"Resting Heart Rate:", 332},
                                                {"Resting Respiratory Rate:", 333},
                                                {"Breathing Factor:", 317},
                                                {"Adrenal Factor:", 313},
                                                {"Heart Factor:", 324},
                                                {"Lung Factor:", 327},
                                                {"Ideal Weight (kg):", 325},
                                                {"Estimated Time (Weeks):", 320},
                                                {"Fitness Factor:", 323},
                                                {"M-Factor:", 329},
                                                {"C-Factor:", 318},
                                                {"Fat Burning Factor:", 321},
                                                {"Energy Quotient:", 319},
                                                {"Biological Age", 315},
                                                {"FBR", 322},
                                                {"ATR", 314},
                                                {"Methylation Factor", 328}};
    int notComputed = 0;
    for (const auto& [label, id] : rows)
    {
        bool says = false, zero = false;
        // Looks at the texts on the same line as the label, so a zero or a "not computed" in
        // another row cannot be mistaken for this one's. The weights row would show missing values
        // as "0-0".
        for (const QVXRecordedCommand* text : TextsOnLineOf(label))
        {
            says = says || text->text == "not computed";
            zero = zero || text->text == "0" || text->text == "0-0";
        }
        // Works in both directions: a missing value must say so, and a computed one must not.
        EXPECT_EQ(says, !values.IsComputed(id)) << label;
        // A zero is allowed where the value was really computed.
        EXPECT_FALSE(zero && !values.IsComputed(id)) << label;
        notComputed += values.IsComputed(id) ? 0 : 1;
    }
    // The Lung Factor, the weights and the weeks make only three rows, as the two weights share
    // one. A fourth has to come from the values that depend on body fat, so this shows that the
    // gap is carried on to them.
    EXPECT_GE(notComputed, 4);
    // Page 2 gives the reasons, and nothing is recommended on a value there is not.
    QString summary;
    for (const QVXRecordedCommand& text : m_device.Texts())
        summary += text.text + QStringLiteral(" ");
    summary = summary.simplified();
    EXPECT_TRUE(summary.contains("Percent Body Fat not entered. Ideal Weight, E.Q., Fitness Factor and "
                                 "Biological Age effected."))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains("No FVC value detected. Lung Factor effected.")) << summary.toStdString();
    // A missing Lung Factor must not be taken for a low one. Read as 0 it would fall below 70 and
    // bring up the advice to perform spirometry.
    EXPECT_FALSE(summary.contains("Lung Factor - ")) << summary.toStdString();

    // The booklet: every value line of a value not computed says so and why.
    auto chooser = OpenRecordingChooser();
    QVXKinoraSummaryReport booklet;
    // One visit serves both passes, which gives the full booklet and so brings in the value lines
    // of both.
    booklet.Setup(chooser.get(), Sources(), visit, visit, 0);
    booklet.PrintPanels();
    QString all;
    for (const QVXRecordedCommand& text : m_device.Texts())
    {
        all += text.text + QStringLiteral(" ");
        // "is 0", "0%", "from 0 to 0", "0 weeks", "0 calories" as a result.
        static const QRegularExpression zeroResult(
            QStringLiteral(R"(\bis -?0\b|\bfrom 0 to 0\b|\bapproximately 0 weeks|\bcontains 0 calories)"));
        // The word boundaries keep numbers that merely contain a zero from matching: "is 0" and
        // "is -0" are caught, "is 105" and "approximately 10 weeks" are not.
        EXPECT_FALSE(zeroResult.match(text.text).hasMatch()) << text.text.toStdString();
    }
    all = all.simplified();
    // Searched in the joined texts, because the line and its reason may be wrapped over several
    // drawn pieces.
    EXPECT_TRUE(all.contains("Your Lung Factor was not computed.")) << all.toStdString();
    EXPECT_TRUE(all.contains("Reason: No FVC value detected. Lung Factor effected.")) << all.toStdString();
    EXPECT_TRUE(all.contains("Your ideal weight range was not computed.")) << all.toStdString();
    EXPECT_TRUE(all.contains("Reason: Percent Body Fat not entered.")) << all.toStdString();
    const std::pair<int, const char*> lines[] = {{332, "Your Resting Heart Rate"},
                                                 {333, "Your Resting Respiratory Rate"},
                                                 {317, "Your Breathing Factor"},
                                                 {313, "Your Adrenal Factor"},
                                                 {324, "Your Heart Factor"},
                                                 {323, "Your Fitness Factor"},
                                                 {329, "Your M-Factor"},
                                                 {318, "Your C-Factor"},
                                                 {321, "Your Fat-Burning Factor"},
                                                 {319, "Your E.Q."},
                                                 {315, "Your Biological Age"},
                                                 {322, "Your FBR"},
                                                 {314, "Your ATR"}};
    // Each subject is followed by the full phrase "was not computed.", so a heading with the same
    // words does not count. The comparison again holds both ways.
    for (const auto& [id, subject] : lines)
        EXPECT_EQ(all.contains(QString::fromLatin1(subject) + " was not computed."), !values.IsComputed(id))
            << subject;

    // A report that keeps the pictures, for a person to read.
    PrintPdf([](QVXReportsDlg& panels) { panels.OnKinoraReport(); }, 9, "Kinora",
             "kinora-booklet-not-computed");
    // Nothing is checked on these two PDFs. The call matters for the page pictures, which
    // PrintPdf() saves only when pictures are to be kept.
    PrintPdf([](QVXReportsDlg& summary) { summary.OnSummaryReport(); }, 9, "KinoraSummary",
             "kinora-summary-not-computed");
}

QVX_INSTANTIATE_BACKEND_TESTS(QVXKinoraSummaryReportTest);
