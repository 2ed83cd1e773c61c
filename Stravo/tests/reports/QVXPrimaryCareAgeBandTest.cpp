// The primary-care statement names the equations the visit's predicted
// values were computed with: the patient's age band is taken at the age the
// predicted-value calculator takes, not at another rounding of it.
#include "QVXPrimaryCareInterpretation.h"

#include "QVXReportFixture.h"

#include "QVXPatient.h"
#include "QVXPredAuthor.h"
#include "QVXPredSelectedAuthorsCollection.h"
#include "QVXPredVariable.h"

#include <string>

using namespace reporttests;

namespace
{
class QVXPrimaryCareAgeBandTest : public ReportTest
{
protected:
    // Chooses the author for FEV1, FEV6 and FEV1/FEV6 in both sexes and one
    // age band.
    void Choose(const std::string& name, int band, QVXPredSelectedAuthorsCollection& chosen)
    {
        using P = QVXPrimaryCareInterpretation;
        QVXPredAuthor author;
        author.SetName(name);
        for (int variableId : {P::FEV1, P::FEV6, P::FEV1FEV6})
        {
            QVXPredVariable equation;
            equation.SetVariableId(variableId);
            equation.SetVariableType(0);
            author.GetVariables().Append(equation);
        }
        ASSERT_EQ(m_dataStore.Store(&author), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
        for (int variableId : {P::FEV1, P::FEV6, P::FEV1FEV6})
            for (int sex : {1, 2})
            {
                QVXPredSelectedAuthor item;
                item.SetAuthor(author);
                item.SetVariableId(variableId);
                item.SetSex(sex);
                item.SetAgeBand(band);
                chosen.Append(item);
            }
    }
};
} // namespace

TEST_P(QVXPrimaryCareAgeBandTest, TheStatementNamesTheAuthorOfTheBandTheValuesWereComputedIn)
{
    // Adolescents to 16 years, adults from 17 (the first start's bands). At
    // 16.6 years the calculator computes with 17 whole years: the adults'
    // equations.
    ASSERT_TRUE(m_dataStore.GetPatientDatabase()->Execute("DELETE FROM PredSelectedAuthors"));
    QVXPredSelectedAuthorsCollection chosen;
    Choose("Adolescents' author", 1, chosen);
    Choose("Adults' author", 2, chosen);
    ASSERT_EQ(m_dataStore.Store(&chosen), DS_STORE_SUCCESS) << m_dataStore.GetLastError();
    m_registry.Predicteds.AdoUpper = 16;
    m_registry.Predicteds.AdultLower = 17;
    m_file.GetPatient().SetBirthday(QVXOleDateTime(2009, 8, 1, 0, 0, 0));
    ASSERT_EQ(Visit().GetAge(), 16.0);

    QVXPrimaryCareInterpretation interpretation(Sources());
    const std::string statement = interpretation.Interpret();
    EXPECT_EQ(statement.substr(0, statement.find("  \r\n")),
              "Predicted reference equations from Adults' author.");
}

QVX_INSTANTIATE_BACKEND_TESTS(QVXPrimaryCareAgeBandTest);
