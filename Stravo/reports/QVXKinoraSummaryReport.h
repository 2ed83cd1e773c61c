#pragma once

#include "QVXPrintedReport.h"
#include "QVXReportPrintContext.h"

#include <QString>

#include <array>
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

class QVXReportsDlg;
class QVXVisit;

// The Kinora metabolic-profile report: the resting results of one visit,
// the exercise results of another and the body composition of the current
// visit, computed here from the stored breaths. The Summary print gives the
// physician a results page and a recommendations page; the nine-panel print
// gives the patient the explanatory booklet whose pages the available
// results allow. A report object prints once.
class QVXKinoraSummaryReport
{
public:
    // The Kinora values as printed (each rounded to whole numbers but the
    // ideal weights, which keep two decimals in the display weight unit).
    struct Values
    {
        double biologicalIndex = 0.0;        // 316
        double methylationFactor = 0.0;      // 328
        double mFactor = 0.0;                // 329
        double cFactor = 0.0;                // 318
        double fatLossIntake = 0.0;          // 330, kcal/day
        double longevityIntake = 0.0;        // 331, kcal/day
        double restingHeartRate = 0.0;       // 332, /min
        double restingRespiratoryRate = 0.0; // 333, /min
        double adrenalFactor = 0.0;          // 313
        double breathingFactor = 0.0;        // 317
        double fatBurningFactor = 0.0;       // 321
        double ATR = 0.0;                    // 314, /min
        double FBR = 0.0;                    // 322, /min
        double energyQuotient = 0.0;         // 319
        double biologicalAge = 0.0;          // 315
        double fitnessFactor = 0.0;          // 323
        double idealWeightLow = 0.0;         // 326
        double idealWeightHigh = 0.0;        // 325
        double estimatedTime = 0.0;          // 320 as pounds, printed as weeks
        double heartFactor = 0.0;            // 324, %
        double lungFactor = 0.0;             // 327, %
        // Which of the ids 313 to 333 the calculations computed; a value
        // they could not compute holds 0 and is printed as not computed.
        std::array<bool, 21> computed = ComputedAll();
        bool IsComputed(int id) const
        {
            return id < FIRST_ID || id >= FIRST_ID + int(computed.size()) || computed[size_t(id - FIRST_ID)];
        }
        static constexpr int FIRST_ID = 313;
        static constexpr std::array<bool, 21> ComputedAll()
        {
            std::array<bool, 21> all{};
            all.fill(true);
            return all;
        }
    };
    // Which results there are.
    struct Availability
    {
        bool resting = false;
        bool exercise = false;
    };
    enum ReportOption
    {
        OPTION_BIOLOGICAL_AGE = 0,
        OPTION_BIOLOGICAL_INDEX = 1,
    };

    QVXKinoraSummaryReport();
    ~QVXKinoraSummaryReport();
    QVXKinoraSummaryReport(const QVXKinoraSummaryReport&) = delete;
    QVXKinoraSummaryReport& operator=(const QVXKinoraSummaryReport&) = delete;

    // The chooser prints; the sources name the patient file and its current
    // visit; resting and exercise visits as the Kinora panel chose them.
    void Setup(QVXReportsDlg* chooser, const QVXReportSources& sources, QVXVisit* restingVisit,
               QVXVisit* exerciseVisit, int option);
    void PrintSummary();
    void PrintPanels();

    bool StartReport();
    void ComputeResults();
    void PrintResultsPage();
    void PrintRecommendationsPage();
    void PrintFullPanels();
    void PrintRestingPanels();
    void PrintExercisePanels();
    void EndReport();

    // The explanatory pages, each on the page already started.
    void PrintIntroductionPage(int page);
    void PrintBreathingPage(int page);
    void PrintAdrenalHeartPage(int page);
    void PrintLungBodyFitnessPage(int page);
    void PrintCaloricIntakePage(int page);
    void PrintMFactorPage(int page);
    void PrintCFactorFatBurningPage(int page);
    void PrintEnergyQuotientAgePage(int page);
    void PrintBiologicalAgePage(int page);
    void PrintExerciseZonePage(int page);
    void PrintEnergyQuotientIndexPage(int page);
    void PrintBiologicalIndexPage(int page);
    void PrintRestingAdrenalBodyPage(int page);
    void PrintRestingCFactorPage(int page);
    void PrintExerciseIntroductionPage(int page);
    void PrintExerciseFatBurningPage(int page);
    void PrintExerciseEnergyPage(int page);

    // The statements of the recommendations page, in order, for values and
    // the results there are; the empty ones left out.
    static std::vector<QString> RecommendationStatements(const Values& values, const Availability& available);
    // The messages of the error letters, body composition first, then
    // resting, then exercise; an unknown letter is reported and skipped.
    static std::vector<QString> ErrorMessages(const std::string& bodyLetters,
                                              const std::string& restingLetters,
                                              const std::string& exerciseLetters,
                                              const Availability& available);
    // The unit text of a display weight unit; "??" for one without.
    static QString WeightUnitText(int weightUnit);
    // Why a Kinora value (313 to 333) was not computed: the messages of the
    // letters that stop it, each list looked up in its own table.
    static std::vector<QString> NotComputedReasons(int id, const std::string& bodyLetters,
                                                   const std::string& restingLetters,
                                                   const std::string& exerciseLetters);
    // The text a table shows for a value that was not computed.
    static QString NotComputedText();

    const Values& GetValues() const { return m_values; }
    // Tests and pictures may set values before printing pages.
    Values& EditValues() { return m_values; }
    const Availability& GetAvailability() const { return m_available; }
    const std::string& RestingLetters() const { return m_restingLetters; }
    const std::string& ExerciseLetters() const { return m_exerciseLetters; }
    const std::string& BodyLetters() const { return m_bodyLetters; }
    const QString& GetWeightUnitText() const { return m_weightUnitText; }
    QVXReportPrintContext& Context() { return m_context; }
    // Pages started in this print.
    int PagesStarted() const { return m_pagesStarted; }

private:
    // The text box of a page: the page rectangle inside the report's margins.
    QVXReportRect TextBox() const;
    // Starts the next page after the first; false after a refusal.
    bool NextPage();
    void Gap(QVXReportRect& box, int length600) const;
    // One single-line text at the box's top; the box moves below it.
    void Line(QVXReportRect& box, const QString& text, int fontCode, int format = 0);
    void Paragraph(QVXReportRect& box, const QString& text, int fontCode);
    // Every explanatory page begins alike: text box, header, footer, gap.
    QVXReportRect BeginPanel(int page, int gapBelowHeader);
    // A section of an explanatory page; some also fill the page's list box.
    using PlainSection = void (QVXKinoraSummaryReport::*)(QVXReportRect& box);
    using ListSection = void (QVXKinoraSummaryReport::*)(QVXReportRect& box, QVXReportRect& list);
    using Section = std::variant<PlainSection, ListSection>;
    // One explanatory page: its beginning, then its sections down the page.
    void PrintPanel(int page, int gapBelowHeader, std::initializer_list<Section> sections);
    void ValueLine(QVXReportRect& box, const QString& text);
    // The value line of a result, or, for one not computed, a line that
    // says so and the reasons below it.
    void ResultLine(QVXReportRect& box, int id, const QString& subject, const QString& text);
    // The two-line caloric statement, or that it was not computed and why.
    void CaloricStatement(QVXReportRect& box, int id, const QString& opening, double calories);
    // The reasons of a value not computed, as one paragraph.
    QString ReasonText(std::initializer_list<int> ids) const;
    // The sections of the explanatory booklet.
    void SectionIntroduction(QVXReportRect& box);
    void SectionRestingHeartRate(QVXReportRect& box);
    void SectionRespiratoryRate(QVXReportRect& box);
    void SectionBreathingFactor(QVXReportRect& box);
    void SectionAdrenalFactor(QVXReportRect& box);
    void SectionHeartFactor(QVXReportRect& box);
    void SectionLungFactor(QVXReportRect& box);
    void SectionBodyComposition(QVXReportRect& box);
    void SectionFitnessFactor(QVXReportRect& box);
    void SectionFatLossIntake(QVXReportRect& box);
    void SectionLongevityIntake(QVXReportRect& box);
    void SectionMFactor(QVXReportRect& box);
    void SectionCFactorOpening(QVXReportRect& box, QVXReportRect& list);
    void SectionCFactorConclusion(QVXReportRect& box);
    void SectionFatBurningFactor(QVXReportRect& box, QVXReportRect& list);
    void SectionEnergyQuotientHeading(QVXReportRect& box);
    void SectionEnergyQuotientRest(QVXReportRect& box);
    void SectionBiologicalAgeOpening(QVXReportRect& box);
    void SectionBiologicalAgeClosing(QVXReportRect& box);
    void SectionBiologicalIndexOpening(QVXReportRect& box);
    void SectionBiologicalIndexClosing(QVXReportRect& box);
    void SectionFBR(QVXReportRect& box);
    void SectionATR(QVXReportRect& box);
    void SectionExerciseZone(QVXReportRect& box);
    void Heading(QVXReportRect& box, const QString& text);
    void ListItems(QVXReportRect& box, QVXReportRect& list, std::initializer_list<const char*> items,
                   bool wrapped);

    QVXReportPrintContext m_context;
    QVXReportsDlg* m_chooser = nullptr;
    QVXReportSources m_sources;
    QVXVisit* m_currentVisit = nullptr;
    QVXVisit* m_restingVisit = nullptr;
    QVXVisit* m_exerciseVisit = nullptr;
    int m_option = OPTION_BIOLOGICAL_AGE;
    Values m_values;
    Availability m_available;
    std::string m_restingLetters;
    std::string m_exerciseLetters;
    std::string m_bodyLetters;
    QString m_weightUnitText;
    QVXReportRect m_page;
    int m_pagesStarted = 0;
    bool m_pageFailed = false;
    // Nothing drawn yet below the header of the explanatory page.
    bool m_firstElement = false;
};
