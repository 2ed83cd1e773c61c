/*
 * Sets up what a consult run needs: a folder with rule files and a visit with measured results. A
 * ConsultFolder comes first and stays alive during the run, because it points the static
 * QVXPFConsult::s_configFolder at its files and puts the old value back when it ends. The small
 * functions such as FVC and PlethVolumes make Result rows, Join puts lists together, and Interpret
 * turns them into a visit and runs the consult. Between then picks one section out of the
 * resulting statements.
 */
#pragma once

#include "QVXDLCOEffort.h"
#include "QVXFVCEffort.h"
#include "QVXMVVEffort.h"
#include "QVXPFConsult.h"
#include "QVXPlethEffort.h"
#include "QVXSVCEffort.h"
#include "QVXTestFolder.h"
#include "QVXVariablesCollection.h"
#include "QVXVisit.h"

#include <filesystem>
#include <string>
#include <vector>

// The rule and statement files of tests/data/consult and visits whose
// results run through them.
namespace consultfixture
{
inline const char* const LIMITS = "Dr#2Lmt.cfg";
inline const char* const DEGREES = "Dr#2Deg.cfg";
inline const char* const BORDERLINE = "Dr#2Bdr.cfg";
inline const char* const LIBRARY = "Dr#2Lib.cfg";
// Not set by NameRuleFiles: the consult looks for this file under its fixed name, so the copy must
// keep it.
inline const char* const CONSULT_WORDS = "pconstr.cfg";

inline std::string FixtureFolder()
{
    // Folder and file names are joined without a separator, so the test data macro has to end in
    // one, as this result does.
    return std::string(QVX_DOMAIN_TEST_DATA) + "consult/";
}

inline void NameRuleFiles(QVXPFConsult& consult)
{
    consult.m_limitFileName = LIMITS;
    consult.m_degreeFileName = DEGREES;
    consult.m_borderlineFileName = BORDERLINE;
    consult.m_libraryFileName = LIBRARY;
}

// The configuration folder for one test: a copy of the fixture files that
// a test may change, or the fixture folder itself.
class ConsultFolder
{
public:
    // With copyFixture false the consult reads the shared fixture files, while Write still goes to
    // the private folder. A test that changes files therefore needs the default.
    explicit ConsultFolder(bool copyFixture = true) : m_previous(QVXPFConsult::s_configFolder)
    {
        if (!copyFixture)
        {
            QVXPFConsult::s_configFolder = FixtureFolder();
            return;
        }
        for (const char* name : {LIMITS, DEGREES, BORDERLINE, LIBRARY, CONSULT_WORDS})
            std::filesystem::copy_file(FixtureFolder() + name, m_folder.File(name));
        QVXPFConsult::s_configFolder = m_folder.Path();
    }
    // Folders that overlap in one test must end in reverse order of creation, or the static is
    // left pointing at the wrong one.
    ~ConsultFolder() { QVXPFConsult::s_configFolder = m_previous; }
    // A copy would restore the old folder when it ended, while the first object was still in use.
    ConsultFolder(const ConsultFolder&) = delete;
    ConsultFolder& operator=(const ConsultFolder&) = delete;

    void Write(const std::string& name, const std::string& text) const
    {
        QVXWriteWholeFile(m_folder.File(name), text);
    }
    std::string Path(const std::string& name) const { return QVXPFConsult::s_configFolder + name; }

private:
    QVXTestFolder m_folder;
    std::string m_previous;
};

// One result of a visit: predicted, SD, before and after bronchodilator.
struct Result
{
    PF_TEST_TYPE test;
    int parameter;
    double predicted;
    double standardDeviation;
    double baseline;
    // 0 stands for not measured after the bronchodilator.
    double post = 0.0;
};

// Gathers the results of one test type into at most one effort before and one after the
// bronchodilator; rows of other types are passed over, so the same list can serve each type.
template <typename Effort, typename Collection>
void AddResults(QVXVisit& visit, Collection& efforts, PF_TEST_TYPE test, const std::vector<Result>& results)
{
    Effort baseline;
    baseline.SetEffortTypeID(QVXPFEffort::KindPre);
    Effort post;
    post.SetEffortTypeID(QVXPFEffort::KindPost);
    bool any = false;
    bool anyPost = false;
    for (const Result& result : results)
    {
        if (result.test != test)
            continue;
        any = true;
        // A row with both numbers 0 leaves the visit without a predicted value for that parameter.
        if (result.predicted != 0.0 || result.standardDeviation != 0.0)
            visit.SetPredictedValue(test, result.parameter, result.predicted, result.standardDeviation);
        baseline.SetVariable(result.parameter, result.baseline);
        // Set even when 0. If FVC has a post value and FEV1 has none, the post effort is appended
        // and holds 0 for FEV1.
        post.SetVariable(result.parameter, result.post);
        anyPost = anyPost || result.post != 0.0;
    }
    if (any)
        efforts.Append(baseline);
    if (anyPost)
        efforts.Append(post);
}

inline QVXVisit VisitWith(const std::vector<Result>& results)
{
    QVXVisit visit;
    AddResults<QVXFVCEffort>(visit, visit.GetFVCEfforts(), PF_TEST_TYPE_FVC, results);
    AddResults<QVXMVVEffort>(visit, visit.GetMVVEfforts(), PF_TEST_TYPE_MVV, results);
    AddResults<QVXSVCEffort>(visit, visit.GetSVCEfforts(), PF_TEST_TYPE_SVC, results);
    AddResults<QVXPlethEffort>(visit, visit.GetPlethEfforts(), PF_TEST_TYPE_Pleth, results);
    AddResults<QVXDLCOEffort>(visit, visit.GetDLCOEfforts(), PF_TEST_TYPE_DLCO, results);
    return visit;
}

inline QVXVariablesCollection VariablesOf(const std::vector<Result>& results)
{
    QVXVariablesCollection variables;
    for (const Result& result : results)
    {
        QVXVariable variable;
        variable.SetVariableId(result.parameter);
        variable.SetTestType(result.test);
        variables.Append(variable);
    }
    return variables;
}

// The whole run over the fixture files.
inline void Interpret(QVXPFConsult& consult, const std::vector<Result>& results,
                      const std::string& diagnosis = "")
{
    // The visit ends with this function, so results are to be read from the consult afterwards.
    QVXVisit visit = VisitWith(results);
    visit.SetDiagnosis(diagnosis);
    NameRuleFiles(consult);
    consult.LoadVisitValues(VariablesOf(results), visit);
    consult.Interpret(&visit);
}

// Predicted values and SDs of the textbook cases; the fixture limits are
// 1.645 SD.
inline Result FVC(double value, double post = 0.0)
{
    // The lower limit is 4.5 - 1.645 * 0.5 = 3.6775, so 3.6 counts as low and 3.7 does not.
    return {PF_TEST_TYPE_FVC, 2, 4.5, 0.5, value, post};
}
inline Result FEV1(double value, double post = 0.0)
{
    return {PF_TEST_TYPE_FVC, 4, 3.6, 0.45, value, post};
}
inline Result FEV1FVC(double percent, double post = 0.0)
{
    // In percent, not as a ratio: pass 70.0, not 0.7. The lower limit is 80 - 8.225 = 71.775.
    return {PF_TEST_TYPE_FVC, 9, 80.0, 5.0, percent, post};
}
inline Result FEF75(double value)
{
    return {PF_TEST_TYPE_FVC, 19, 1.6, 0.5, value};
}
inline Result FEF2575(double value)
{
    return {PF_TEST_TYPE_FVC, 24, 3.8, 1.0, value};
}
inline Result SlowVC(double value)
{
    return {PF_TEST_TYPE_SVC, 52, 4.6, 0.5, value};
}
// Plethysmograph FRC, RV, TLC and RV/TLC.
inline std::vector<Result> PlethVolumes(double frc, double rv, double tlc)
{
    // RV/TLC is worked out from the other two, so they cannot contradict each other: 1.8 and 6.2
    // give about 29.03. tlc must not be 0.
    return {{PF_TEST_TYPE_Pleth, 75, 3.2, 0.5, frc},
            {PF_TEST_TYPE_Pleth, 76, 1.8, 0.4, rv},
            {PF_TEST_TYPE_Pleth, 77, 6.2, 0.6, tlc},
            {PF_TEST_TYPE_Pleth, 78, 30.0, 5.0, rv / tlc * 100.0}};
}
inline Result DLCOUncorrected(double value)
{
    return {PF_TEST_TYPE_DLCO, 102, 28.0, 4.0, value};
}
inline Result AlveolarVolume(double value)
{
    return {PF_TEST_TYPE_DLCO, 106, 6.0, 0.6, value};
}

inline std::vector<Result> Join(std::initializer_list<std::vector<Result>> parts)
{
    std::vector<Result> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The numbers between two statements of the list (both excluded); empty
// when either is missing.
inline std::vector<int> Between(const std::vector<int>& statements, int first, int last)
{
    std::vector<int> part;
    bool inside = false;
    for (const int number : statements)
    {
        // Tested before the number is stored and before the section opens, so both ends stay out:
        // {201, -1, 0, 202} gives {-1, 0}. A last that comes ahead of first is ignored. Two
        // neighbouring statements also give an empty list, which looks the same as a missing one.
        if (inside && number == last)
            return part;
        if (inside)
            part.push_back(number);
        inside = inside || number == first;
    }
    return {};
}
} // namespace consultfixture
