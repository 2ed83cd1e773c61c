/*
 * Builds the interpretation statement of the primary-care report as one growing text. Interpret
 * runs the steps in order: the equations used, the effort grades, then findings from the measured
 * values against limits and predicted values. It returns early, with a sentence giving the reason,
 * as soon as a step lacks what the next one needs. The text and the loaded variables are members
 * shared by the steps, and StageGrade also serves QVXNLHEPReport's own quality check.
 */
#include "QVXPrimaryCareInterpretation.h"

#include "QVXReportStrings.h"

#include "QVXDataStore.h"
#include "QVXFVCEffort.h"
#include "QVXFVCEffortsCollection.h"
#include "QVXPFPredictedCalculator.h"
#include "QVXPFPredictedReasons.h"
#include "QVXPFTestType.h"
#include "QVXPatient.h"
#include "QVXPredSelectedAuthorsCollection.h"
#include "QVXStravoRegistry.h"
#include "QVXVariable.h"
#include "QVXVisit.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

namespace
{
// Ends in a line feed, which tells AppendSentence to start the next sentence without leading
// spaces.
const char* const PARAGRAPH_BREAK = "\r\n\r\n";
} // namespace

// The visit is fetched once here and may be null; the methods that use it check for that.
QVXPrimaryCareInterpretation::QVXPrimaryCareInterpretation(const QVXReportSources& sources)
    : m_sources(sources), m_visit(sources.Visit())
{
}

// Joins sentences with two spaces, except at the very start and after a line feed.
void QVXPrimaryCareInterpretation::AppendSentence(const std::string& sentence)
{
    if (m_statement.empty())
    {
        m_statement = sentence;
        return;
    }
    if (m_statement.back() != '\n')
        m_statement += "  ";
    m_statement += sentence;
}

void QVXPrimaryCareInterpretation::AppendSentenceById(int stringId)
{
    AppendSentence(QVXReportLoadString(stringId));
}

// Returns the grade of an effort's stage in its original letter case. A code stored with the
// effort wins; only when there is none, and the stage has measured efforts, is the stage graded
// afresh. A null effort, or one that is not an FVC effort, gives an empty string, so callers need
// no check of their own.
std::string QVXPrimaryCareInterpretation::StageGrade(const QVXFVCEffortsCollection& efforts,
                                                     const QVXPFEffort* effort)
{
    const auto* fvc = dynamic_cast<const QVXFVCEffort*>(effort);
    if (fvc == nullptr)
        return std::string();
    // The primary-care code set, whichever set the program's screens use now.
    constexpr bool PRIMARY_CARE_CODE_SET = false;
    const std::string stored = fvc->GetATSAcceptabilityCodes(PRIMARY_CARE_CODE_SET);
    if (!stored.empty() || !efforts.HasMeasuredEfforts(fvc->GetProtocolStage()))
        return stored;
    return efforts.GradeStage(fvc->GetProtocolStage(), PRIMARY_CARE_CODE_SET);
}

// Upper-cases the grade for the statement; Interpret's comparisons with "D" and "F" rely on this.
std::string QVXPrimaryCareInterpretation::GradeText(const QVXFVCEffortsCollection& efforts,
                                                    const QVXPFEffort* effort)
{
    std::string grade = StageGrade(efforts, effort);
    std::transform(grade.begin(), grade.end(), grade.begin(),
                   [](unsigned char letter) { return char(std::toupper(letter)); });
    return grade;
}

// Gives the absolute and relative change, for example 2.00 to 2.50 gives 0.50 and 0.25. Both stay
// 0 unless both values are positive, so a missing post value, read as 0.0, does not show up as a
// large drop, and the division never has a zero divisor.
void QVXPrimaryCareInterpretation::MeasuredChange(double pre, double post, double& change, double& relative)
{
    change = 0.0;
    relative = 0.0;
    if (!(pre > 0.0) || !(post > 0.0))
        return;
    change = post - pre;
    relative = change / pre;
}

// Both thresholds must be met: a large relative change on a small volume is not enough, nor is a
// large volume with a small relative change.
bool QVXPrimaryCareInterpretation::IsResponse(double change, double relative)
{
    // The tolerance only absorbs floating error (1.00 to 1.20 L is +0.20 L);
    // it lies far below what a spirometer resolves.
    return change >= RESPONSE_LITRES - RESPONSE_TOLERANCE &&
           relative >= RESPONSE_FRACTION - RESPONSE_TOLERANCE;
}

// Names the authors of the predicted equations for the three variables. It looks up an author per
// variable, groups variables by author, and picks one of three sentences: none chosen, all from
// named authors, or only partly covered.
std::string QVXPrimaryCareInterpretation::EquationsSentence() const
{
    // Without a data store the collection stays empty, every lookup fails, and the sentence for no
    // equations is used.
    QVXPredSelectedAuthorsCollection chosen;
    if (m_sources.dataStore != nullptr)
        m_sources.dataStore->Load(&chosen);
    // The patient's sex and age band choose, as they do when the predicted
    // values are computed; without a visit, any choice counts.
    const QVXPatient* patient = m_visit != nullptr ? m_visit->GetPatient() : nullptr;
    QVXPFPredictedSettings bands;
    if (m_sources.settings != nullptr)
    {
        const auto& stored = m_sources.settings->Predicteds;
        bands.PedLower = stored.PedLower;
        bands.PedUpper = stored.PedUpper;
        bands.AdoLower = stored.AdoLower;
        bands.AdoUpper = stored.AdoUpper;
        bands.AdultLower = stored.AdultLower;
        bands.AdultUpper = stored.AdultUpper;
    }
    // The -1 is never compared: no visit means no patient, and authorOf then skips the sex and age
    // band test.
    const int band =
        m_visit == nullptr ? -1
        : patient != nullptr
            ? QVXPFPredictedCalculator::AgeBand(bands, QVXPFPredictedReasons::WholeAge(*patient, *m_visit))
            : QVXPFPredictedCalculator::AgeBand(bands, m_visit->GetAge());
    // The first matching item wins; an empty result means that no equation serves the variable.
    const auto authorOf = [&](int variableId) -> std::string
    {
        for (const QVXPredSelectedAuthor& item : chosen.GetItems())
            if (item.GetVariableId() == variableId &&
                (patient == nullptr ||
                 (item.GetSex() == patient->GetSexListID() && item.GetAgeBand() == band)))
                return item.GetAuthor().GetName();
        return std::string();
    };

    // Authors in the order the statement reads the variables, each with the
    // variables it serves.
    std::vector<std::pair<std::string, std::vector<std::string>>> authors;
    std::vector<std::string> unserved;
    const std::pair<int, const char*> variables[] = {{FEV1, "FEV1"}, {FEV6, "FEV6"}, {FEV1FEV6, "FEV1/FEV6"}};
    for (const auto& [variableId, name] : variables)
    {
        const std::string author = authorOf(variableId);
        if (author.empty())
        {
            unserved.push_back(name);
            continue;
        }
        // A linear search in a vector keeps the authors in order of first use, which a sorted map
        // would lose.
        auto found = std::find_if(authors.begin(), authors.end(),
                                  [&author](const auto& entry) { return entry.first == author; });
        if (found == authors.end())
            authors.push_back({author, {name}});
        else
            found->second.push_back(name);
    }
    // Puts commas between names and the given word before the last: three names with " or " read
    // "FEV1, FEV6 or FEV1/FEV6". The test for index 0 comes first so that a single name gets no
    // separator.
    const auto joined = [](const std::vector<std::string>& names, const char* last)
    {
        std::string text;
        for (size_t index = 0; index < names.size(); ++index)
            text += (index == 0 ? "" : index + 1 == names.size() ? last : ", ") + names[index];
        return text;
    };
    // Replaces the first %1 and %2 in a string resource; a mark the string does not contain is
    // skipped.
    const auto filled = [](int stringId, const std::string& first, const std::string& second = std::string())
    {
        std::string sentence = QVXReportLoadString(stringId);
        for (const auto& [mark, text] : {std::pair{"%1", &first}, std::pair{"%2", &second}})
            if (const size_t at = sentence.find(mark); at != std::string::npos)
                sentence.replace(at, 2, *text);
        return sentence;
    };
    if (authors.empty())
        return filled(IDS_PCI_EQUATIONS_NONE, joined(unserved, " or "));
    std::string sources = authors.front().first;
    // A single author serving all three variables is named alone. Otherwise each carries its list:
    // if author A serves FEV1 and FEV6 and nobody the ratio, the text is "A (FEV1, FEV6)" and the
    // ratio is passed on as unserved.
    if (authors.size() > 1 || !unserved.empty())
    {
        std::vector<std::string> served;
        for (const auto& [author, names] : authors)
            served.push_back(author + " (" + joined(names, ", ") + ")");
        sources = joined(served, " and ");
    }
    return unserved.empty() ? filled(IDS_PCI_EQUATIONS_FROM, sources)
                            : filled(IDS_PCI_EQUATIONS_PARTLY, sources, joined(unserved, " or "));
}

// Reads a value of the visit, or 0.0 when the variable is not loaded or there is no visit. It
// depends on Interpret having filled m_variables first, and Interpret takes 0.0 to mean that there
// is no value.
double QVXPrimaryCareInterpretation::Value(int variableId, PF_DATA_TYPE type) const
{
    int index = m_variables.FindVariable(variableId);
    if (index < 0 || m_visit == nullptr)
        return 0.0;
    const QVXVariable* variable = m_variables.GetItemAs(index);
    return m_visit->GetPFValue(PF_TEST_TYPE(variable->GetTestType()), variableId, type,
                               variable->Get95Percent());
}

// False means "not shown to be normal", not "abnormal": it also covers an unknown variable, a
// missing visit and a missing lower limit.
bool QVXPrimaryCareInterpretation::IsNormal(int variableId, double value) const
{
    const int index = m_variables.FindVariable(variableId);
    if (index < 0 || m_visit == nullptr)
        return false;
    const QVXVariable* variable = m_variables.GetItemAs(index);
    const auto test = PF_TEST_TYPE(variable->GetTestType());
    // No limit known is no finding either way.
    if (m_visit->GetPFValue(test, variableId, PF_DATA_TYPE_LLN, variable->Get95Percent()) == 0.0)
        return false;
    return m_visit->IsWithinNormalRange(test, variableId, variable->Get95Percent(), value);
}

// Composes the whole statement anew on each call and returns it. Missing pre data, a missing pre
// grade or a pre grade of "F" ends it before any values are read; missing post data only adds a
// sentence.
std::string QVXPrimaryCareInterpretation::Interpret()
{
    m_statement.clear();
    AppendSentence(EquationsSentence());
    AppendSentence(PARAGRAPH_BREAK);
    if (m_visit == nullptr)
    {
        AppendSentenceById(IDS_PCI_NO_PRE_DATA);
        AppendSentenceById(IDS_PCI_NOT_PERFORMED);
        return m_statement;
    }

    // Only noted here and acted on after the post effort, so that the statement covers both stages
    // before it says that no interpretation was made.
    bool impossible = false;
    QVXFVCEffortsCollection& efforts = m_visit->GetFVCEfforts();
    const QVXPFEffort* pre = efforts.GetKind2Effort();
    std::string preGrade;
    if (pre == nullptr)
    {
        AppendSentenceById(IDS_PCI_NO_PRE_DATA);
        impossible = true;
    }
    else
    {
        preGrade = GradeText(efforts, pre);
        if (preGrade.empty())
        {
            AppendSentenceById(IDS_PCI_NO_PRE_GRADE);
            impossible = true;
        }
        else
        {
            AppendSentence(QVXReportLoadString(IDS_PCI_PRE_GRADE) + "'" + preGrade + "'.");
            // Only "F" rules out the interpretation; "D" goes on and is looked at again further
            // down.
            impossible = preGrade == "F";
        }
    }
    const QVXPFEffort* post = efforts.GetKind3Effort();
    if (post == nullptr)
        AppendSentenceById(IDS_PCI_NO_POST_DATA);
    else
    {
        std::string postGrade = GradeText(efforts, post);
        if (postGrade.empty())
            AppendSentenceById(IDS_PCI_NO_POST_GRADE);
        else
            AppendSentence(QVXReportLoadString(IDS_PCI_POST_GRADE) + "'" + postGrade + "'.");
    }
    if (impossible)
    {
        AppendSentenceById(IDS_PCI_NOT_PERFORMED);
        return m_statement;
    }

    // Cleared first because the collection is a member and may still hold the variables of an
    // earlier call.
    m_variables.Clear();
    m_variables.SetTestType(PF_TEST_TYPE_FVC);
    if (m_sources.dataStore == nullptr || m_sources.dataStore->Load(&m_variables, 1) != DS_LOAD_SUCCESS)
    {
        AppendSentenceById(IDS_PCI_VARIABLES_ERROR);
        // Leaves no partly loaded variables behind for Value and IsNormal to find.
        m_variables.Clear();
        return m_statement;
    }
    AppendSentence(PARAGRAPH_BREAK);

    const double lln6 = Value(FEV6, PF_DATA_TYPE_LLN);
    const double pre6 = Value(FEV6, PF_DATA_TYPE_Pre), post6 = Value(FEV6, PF_DATA_TYPE_Post);
    const double pre1 = Value(FEV1, PF_DATA_TYPE_Pre), post1 = Value(FEV1, PF_DATA_TYPE_Post);
    const double pred1 = Value(FEV1, PF_DATA_TYPE_Pred);
    const double llnRatio = Value(FEV1FEV6, PF_DATA_TYPE_LLN), preRatio = Value(FEV1FEV6, PF_DATA_TYPE_Pre);

    double change6 = 0.0, relative6 = 0.0, change1 = 0.0, relative1 = 0.0;
    MeasuredChange(pre6, post6, change6, relative6);
    MeasuredChange(pre1, post1, change1, relative1);
    // FEV6 and FEV1 before the bronchodilator are both required; without either, no finding below
    // can be made.
    if (pre6 == 0.0 || pre1 == 0.0)
    {
        AppendSentenceById(IDS_PCI_NO_PRE_VALUES);
        return m_statement;
    }
    // A "D" effort whose two volumes are still within normal limits gets a sentence of its own;
    // the remaining findings follow all the same.
    if (preGrade == "D" && IsNormal(FEV1, pre1) && IsNormal(FEV6, pre6))
        AppendSentenceById(IDS_PCI_NORMAL_NOT_COMPARABLE);
    // A response in either volume is enough. This compares measured values only, so it comes
    // before the check for predicted values and is reported even when those are missing.
    if (IsResponse(change1, relative1) || IsResponse(change6, relative6))
        AppendSentenceById(IDS_PCI_BRONCHODILATOR_RESPONSE);
    // Without a predicted value (an age its equations do not cover, or no
    // equation chosen) nothing can be read against it: say so, rather than
    // let silence read as normal.
    std::vector<std::string> unpredicted;
    for (const auto& [predicted, name] :
         {std::pair{pred1, "FEV1"}, std::pair{Value(FEV6, PF_DATA_TYPE_Pred), "FEV6"},
          std::pair{Value(FEV1FEV6, PF_DATA_TYPE_Pred), "FEV1/FEV6"}})
        if (predicted == 0.0)
            unpredicted.push_back(name);
    // Returning here also guards the division by pred1 below, since a zero FEV1 prediction is
    // always in this list.
    if (!unpredicted.empty())
    {
        std::string names;
        for (size_t index = 0; index < unpredicted.size(); ++index)
            names += (index == 0                        ? ""
                      : index + 1 == unpredicted.size() ? " and "
                                                        : ", ") +
                     unpredicted[index];
        std::string sentence = QVXReportLoadString(IDS_PCI_NO_PREDICTED);
        if (const size_t at = sentence.find("%1"); at != std::string::npos)
            sentence.replace(at, 2, names);
        AppendSentence(sentence);
        return m_statement;
    }
    // A ratio below its limit takes precedence: a low FEV6 is reported only when the ratio is not
    // low.
    if (preRatio < llnRatio)
    {
        // The severity comes from FEV1 as a percentage of predicted: 2.0 L against 4.0 L gives
        // 50.0.
        const double percent = pre1 / pred1 * 100.0;
        AppendSentenceById(IDS_PCI_OBSTRUCTION);
        // Separate from the chain below, so this sentence is added to a severity and does not
        // replace it.
        if (percent >= VARIANT_PERCENT)
            AppendSentenceById(IDS_PCI_PHYSIOLOGICAL_VARIANT);
        // The first threshold reached decides, so the constants must fall from one step to the
        // next; a value equal to a threshold belongs to the milder class.
        if (percent >= MILD_PERCENT)
            AppendSentenceById(IDS_PCI_MILD);
        else if (percent >= MODERATE_PERCENT)
            AppendSentenceById(IDS_PCI_MODERATE);
        else if (percent >= MODERATELY_SEVERE_PERCENT)
            AppendSentenceById(IDS_PCI_MODERATELY_SEVERE);
        else if (percent >= SEVERE_PERCENT)
            AppendSentenceById(IDS_PCI_SEVERE);
        else
            AppendSentenceById(IDS_PCI_VERY_SEVERE);
    }
    else if (pre6 < lln6)
        AppendSentenceById(IDS_PCI_LOW_VITAL_CAPACITY);
    return m_statement;
}
