#pragma once

#include "QVXPrintedReport.h"

#include <string>

class QVXFVCEffortsCollection;
class QVXPFEffort;

// The interpretation statement of a primary-care spirometry visit: the
// predicted equations, the quality grades of the pre- and post-drug
// efforts, and a rule-based reading of FEV1, FEV6 and FEV1/FEV6 against
// their limits of normal. Made on the caller's stack for one run.
class QVXPrimaryCareInterpretation
{
public:
    static constexpr int FEV1 = 4;
    static constexpr int FEV6 = 7;
    static constexpr int FEV1FEV6 = 69;
    // A bronchodilator response: both an absolute (L) and a relative gain.
    static constexpr double RESPONSE_LITRES = 0.2;
    static constexpr double RESPONSE_FRACTION = 0.12;
    static constexpr double RESPONSE_TOLERANCE = 1e-9;
    // FEV1 percent of predicted that bound the severity grades, highest first.
    static constexpr double MILD_PERCENT = 70.0;
    static constexpr double MODERATE_PERCENT = 60.0;
    static constexpr double MODERATELY_SEVERE_PERCENT = 50.0;
    static constexpr double SEVERE_PERCENT = 34.0;
    static constexpr double VARIANT_PERCENT = 100.0;

    explicit QVXPrimaryCareInterpretation(const QVXReportSources& sources);

    std::string Interpret();
    // The quality grade of a result effort as the primary-care mode reads
    // it, whatever mode recorded the visit: the grade stored with it, read
    // in the primary-care code set; without one, its stage's efforts graded
    // now as the primary-care mode grades them. Empty when neither is there.
    static std::string StageGrade(const QVXFVCEffortsCollection& efforts, const QVXPFEffort* effort);
    void AppendSentence(const std::string& sentence);
    void AppendSentenceById(int stringId);
    const std::string& Statement() const { return m_statement; }

private:
    double Value(int variableId, PF_DATA_TYPE type) const;
    // Whether the value lies within the variable's normal range as the
    // visit reads it (spirometry on LMS limits: at or above the lower
    // limit); false when no limit is known.
    bool IsNormal(int variableId, double value) const;
    // The first sentence: the authors chosen for the patient's FEV1, FEV6
    // and FEV1/FEV6, each with the variables it serves.
    std::string EquationsSentence() const;
    // The change from pre to post in litres and as a fraction of pre; both
    // 0 without both values.
    static void MeasuredChange(double pre, double post, double& change, double& relative);
    static bool IsResponse(double change, double relative);
    static std::string GradeText(const QVXFVCEffortsCollection& efforts, const QVXPFEffort* effort);

    QVXReportSources m_sources;
    QVXVisit* m_visit = nullptr;
    std::string m_statement;
    QVXVariablesCollection m_variables;
};
