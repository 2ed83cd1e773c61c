/*
 * Checks how QVXPFConsult turns statement numbers into consult text, without any measured results.
 * Each test writes a small statement library, has it read after the degrees, and then either adds
 * numbers and builds the text or calls one step directly. The cases cover blanks and breaks
 * between statements, the doctors' names, unknown numbers, and the severity words that replace
 * tokens in a statement.
 */
#include "QVXPFConsult.h"

#include "QVXConsultFixture.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace consultfixture;

namespace
{
// The fixture's degrees, borderline and words with a library of the test's
// own; general ladder 0..4, words "minimal".."severe" and
// "minimally".."severely".
class ConsultText : public ::testing::Test
{
protected:
    // Has to run before anything else in a test, since it supplies both the ladders and the
    // statements. The first line of the library text bounds the statement numbers: with 250 there,
    // statement 299 is rejected.
    void ReadLibrary(const std::string& libraryText)
    {
        m_folder.Write(LIBRARY, libraryText);
        NameRuleFiles(m_consult);
        m_consult.ReadDegreeConfig();
        m_consult.ReadLibraryConfig();
    }
    // Statements accumulate in the consult, so a second call in one test would build on the first.
    // Every test gets a new fixture and thus an empty list.
    std::string Text(const std::vector<int>& statements)
    {
        for (const int number : statements)
            m_consult.AddStatement(number);
        m_consult.BuildConsultText();
        return m_consult.m_consultText;
    }

    // Declared before the consult, so it is constructed first and destroyed last, and the folder
    // outlasts the object that reads from it.
    ConsultFolder m_folder;
    QVXPFConsult m_consult;
};
} // namespace

TEST_F(ConsultText, StatementsAreJoinedByBlanksAndBreaks)
{
    ReadLibrary("299\n200 Heading.\n1 No stop\n2 Next\n298 Technician\n");
    m_consult.m_doctorNames = "Dr A, Dr B";
    // Traces the joining rules: -1 and 0 each give one line break, a full stop is followed by two
    // blanks, other text by one. Number 300 stands for the doctors' names, which follow without a
    // blank.
    EXPECT_EQ(Text({200, -1, 0, 298, 200, 1, 2, 300}),
              "Heading.\r\n\r\nTechnician Heading.  No stop NextDr A, Dr B");
}

TEST_F(ConsultText, EmptyDoctorNamesAddNothing)
{
    ReadLibrary("299\n1 One.\n");
    // With no names set, 300 must not leave a stray blank behind; the 0 after it still gives its
    // break.
    EXPECT_EQ(Text({1, 300, 0}), "One.\r\n");
}

TEST_F(ConsultText, NumberBeyondTheLibraryIsReportedAndSkipped)
{
    ReadLibrary("250\n1 One.\n");
    QVXCapturedReports reports;
    // The rejected number leaves no gap: the two valid statements are joined as if they were
    // neighbours.
    EXPECT_EQ(Text({1, 299, 1}), "One.  One.");
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid diagnosis statement number: 299."});
}

TEST_F(ConsultText, SeverityWordsFollowTheLadders)
{
    // A token is a tilde, the finding's digit, a sign and filler up to a fixed length. Plus asks
    // for the adjective ("mild") and minus for the adverb ("severely").
    ReadLibrary("299\n"
                "1 ~3+xxxxxxxxxxxxxx start, ~3+xxxxxxxxxxxxxx again.\n"
                "2 Result: ~3-xxxxxxxxxxxxxx - ~3-xxxxxxxxxxxxxx.\n"
                "3 Restriction ~7-xxxxxxxxxxxxxx and response ~8+xxxxxxxxxxxxxx.\n"
                "4 Odd ~0xxx and ~~3+xxxxxxxxxxxxxx tail ~3+short\n");
    // Statement 4 holds a digit without a finding, a doubled tilde and a token that is too short.
    // Just the complete token after the doubled tilde is replaced, and the extra tilde stays.
    struct Case
    {
        int statement;
        int finding;
        double severity;
        const char* text;
    };
    const Case cases[] = {
        // t2 with the first block, capitalised only at the start.
        {1, 3, 1.0, "Mild start, mild again."},
        {1, 3, 1.5, "Mild start, mild again."},
        // After a colon and a blank capitalised; after a dash not.
        {2, 3, 4.5, "Result: Severely - severely."},
        // Findings 7 and 8 choose again on their own ladders.
        {3, 7, 2.2, "Restriction moderately and response moderately severe."},
        // Tokens that name no finding are left, and the search goes on.
        {4, 3, 0.0, "Odd ~0xxx and ~minimal tail ~3+short"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.statement);
        // The third argument is the severity by which the word is chosen. At 2.2, finding 7 reads
        // "moderately" but finding 8 already "moderately severe".
        m_consult.SetFinding(c.finding, 0.0, c.severity);
        if (c.finding == 7)
            m_consult.SetFinding(8, 0.0, c.severity);
        // Works on a copy because the words are inserted in place. The library must keep its
        // tokens, as statement 1 is used by two cases.
        std::string statement = m_consult.GetLibrary()[static_cast<size_t>(c.statement)];
        m_consult.InsertSeverityWords(statement);
        EXPECT_EQ(statement, c.text);
    }
}

TEST_F(ConsultText, SeverityBelowTheLadderLeavesTheTokensAndIsReported)
{
    ReadLibrary("299\n1 ~1+xxxxxxxxxxxxxx then ~7-xxxxxxxxxxxxxx then ~1+xxxxxxxxxxxxxx.\n");
    m_consult.SetFinding(1, 0.0, 2.0);
    // The ladder starts at 0, so -0.5 has no word. Its token stays visible, the tokens on either
    // side are still filled, and the problem is reported once.
    m_consult.SetFinding(7, 0.0, -0.5);
    QVXCapturedReports reports;
    EXPECT_EQ(Text({1}), "Moderate then ~7-xxxxxxxxxxxxxx then moderate.");
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid severity: -0.500000."});
}

TEST_F(ConsultText, ClosingSectionWithNothingFoundAddsOnlyTheFrame)
{
    ReadLibrary("299\n");
    // With no findings set, this step must add nothing. The list compared afterwards is therefore
    // the work of AddClosingStatements alone.
    m_consult.EvaluateClosingSection();
    EXPECT_TRUE(m_consult.GetStatements().empty());
    m_consult.AddClosingStatements();
    EXPECT_EQ(m_consult.GetStatements(), (std::vector<int>{0, 0, 298, 0, 0, 0, 0, 299, 0, 300, 0}));
}
