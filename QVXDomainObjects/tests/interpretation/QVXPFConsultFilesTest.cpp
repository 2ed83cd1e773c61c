/*
 * Checks how the consult reads its rule files: where each value ends up, which lines are refused
 * and what stays in place after an error. Most tests make a ConsultFolder, write one file into it,
 * call the matching reader and compare getters and messages. The folder has to exist before
 * anything is read, since the readers find their files through the static s_configFolder. Captured
 * messages add up within a test, so later steps look only at the last one.
 */
#include "QVXPFConsult.h"

#include "QVXConsultFixture.h"

#include "QVXCapturedReports.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <vector>

using namespace consultfixture;

namespace
{
// 38 lines of a degrees file, of which the test may drop the last.
std::string DegreeLines(int count)
{
    std::string text;
    // Most lines hold just their own number, so a value read back tells which line it came from.
    // The exceptions supply quoted and unquoted words, a fraction, and pairs of parameter and
    // weight.
    for (int line = 1; line <= count; ++line)
    {
        if (line == 3)
            text += "\"very mild\" extra\n";
        else if (line == 4)
            text += "mild and more\n";
        else if (line == 13)
            text += "0.5\n";
        else if (line == 34)
            text += "9 1.5\n";
        else if (line == 36)
            text += "250 2.0\n";
        else
            text += std::to_string(line) + "\n";
    }
    return text;
}
} // namespace

TEST(QVXPFConsultFilesTest, FixtureSetReadsWithoutReports)
{
    // Nothing is written here, so the fixture files are read where they are.
    ConsultFolder folder(false);
    QVXCapturedReports reports;
    QVXPFConsult consult;
    NameRuleFiles(consult);
    consult.ReadConfigFiles();
    EXPECT_TRUE(reports.Messages().empty());
    EXPECT_EQ(consult.GetLimit(9), 1.645);
    EXPECT_EQ(consult.GetSeverityWord(8), "moderately severe");
    EXPECT_EQ(consult.GetSeverityWord(20), "minimally");
    EXPECT_EQ(consult.GetLadderStep(QVXPFConsult::Finding8Ladder, 3), 1.0);
    EXPECT_EQ(consult.GetResponseRule(0).absoluteThreshold, 0.2);
    EXPECT_EQ(consult.GetResponseMode(), 3);
    EXPECT_EQ(consult.GetLibrary().size(), 300u);
    EXPECT_EQ(consult.GetConsultWord(19), "Weakness");
}

TEST(QVXPFConsultFilesTest, LimitsLinesByParameterNumber)
{
    ConsultFolder folder;
    QVXPFConsult consult;
    NameRuleFiles(consult);

    // Group headings change nothing; 209 stops the reading.
    folder.Write(LIMITS,
                 "4 FEV1 0 L 1.645\n51 Volumes 1 - 9\n101 Diffusion 1 - 9\n\n209 X 1 - 5\n9 R 1 % 2\n");
    QVXCapturedReports reports;
    consult.ReadLimitsConfig();
    EXPECT_EQ(consult.GetLimit(4), 1.645);
    EXPECT_EQ(consult.GetLimit(51), 0.0);
    EXPECT_EQ(consult.GetLimit(101), 0.0);
    EXPECT_EQ(consult.GetLimit(9), 0.0);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid parameter number: 209. In " +
                                                           folder.Path(LIMITS) + ", line 5."});

    // A third token of 0 leaves the parameter enabled: its value stays.
    consult.SetValue(QVXPFConsult::RowBaseline, 4, 3.0);
    consult.ApplyParameterSettings();
    EXPECT_EQ(consult.GetValue(QVXPFConsult::RowBaseline, 4), 3.0);

    // Each reading starts from cleared limits: the 1.645 read for parameter 4 before is gone,
    // though this file does not mention it.
    folder.Write(LIMITS, "-1 X 1 - 5\n");
    consult.ReadLimitsConfig();
    EXPECT_EQ(reports.Messages().back(),
              "Invalid parameter number: -1. In " + folder.Path(LIMITS) + ", line 1.");
    EXPECT_EQ(consult.GetLimit(4), 0.0);

    // A damaged number is named with its line and the line skipped.
    folder.Write(LIMITS, "4 FEV1 1 L abc\n2 FVC 1 L 1.5\n");
    consult.ReadLimitsConfig();
    EXPECT_EQ(reports.Messages().back(), "Invalid number: abc. In " + folder.Path(LIMITS) + ", line 1.");
    EXPECT_EQ(consult.GetLimit(4), 0.0);
    EXPECT_EQ(consult.GetLimit(2), 1.5);
}

TEST(QVXPFConsultFilesTest, DegreesFileFixedLayout)
{
    ConsultFolder folder;
    QVXPFConsult consult;
    NameRuleFiles(consult);
    QVXCapturedReports reports;

    folder.Write(DEGREES, DegreeLines(38));
    consult.ReadDegreeConfig();
    // Quotes keep the blank; without them only the first word is taken.
    EXPECT_EQ(consult.GetSeverityWord(5), "very mild");
    EXPECT_EQ(consult.GetSeverityWord(6), "mild");
    EXPECT_EQ(consult.GetSeverityWord(14), "12");
    EXPECT_EQ(consult.GetSeverityWord(19), "12");
    EXPECT_EQ(consult.GetSeverityWord(24), "12");
    EXPECT_EQ(consult.GetLadderStep(QVXPFConsult::GeneralLadder, 1), 0.5);
    EXPECT_EQ(consult.GetLadderStep(QVXPFConsult::Finding6Ladder, 5), 27.0);
    EXPECT_EQ(consult.GetDegSettingA(), 33);
    EXPECT_EQ(consult.GetDegreePair(0).parameter, 9);
    EXPECT_EQ(consult.GetDegreePair(0).weight, 1.5);
    EXPECT_EQ(consult.GetVCParameter(), 37);
    EXPECT_EQ(consult.GetDegSettingB(), 38);
    // A parameter beyond the table is refused and never weighs.
    EXPECT_EQ(consult.GetDegreePair(2).parameter, -1);
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid parameter number: 250. In " +
                                                           folder.Path(DEGREES) + ", line 36."});

    // A new object, because the first one already holds 38 from the full file and would hide that
    // the last line is missing.
    QVXPFConsult shortFile;
    NameRuleFiles(shortFile);
    folder.Write(DEGREES, DegreeLines(37));
    shortFile.ReadDegreeConfig();
    EXPECT_EQ(reports.Messages().back(),
              "Expected more lines in DrDegConfig file: " + folder.Path(DEGREES) + ".");
    EXPECT_EQ(shortFile.GetVCParameter(), 37);
    EXPECT_EQ(shortFile.GetDegSettingB(), 0);
}

TEST(QVXPFConsultFilesTest, BorderlineRules)
{
    ConsultFolder folder;
    QVXPFConsult consult;
    NameRuleFiles(consult);
    QVXCapturedReports reports;

    // The first line is the mode and the second is skipped. A rule line holds parameter, percent
    // threshold, absolute threshold, a grading switch and the divisor.
    folder.Write(BORDERLINE, "2\nheader\n4 -12 -0.2 1 2.0\n300 12 0.2 1 1\n");
    consult.ReadBorderlineConfig();
    EXPECT_EQ(consult.GetResponseMode(), 2);
    EXPECT_EQ(consult.GetResponseRule(0).percentThreshold, -12);
    EXPECT_EQ(consult.GetResponseRule(0).divisor, 2.0);
    // The refused line leaves its slot without a parameter, while the rule before it stays in use.
    EXPECT_EQ(consult.GetResponseRule(1).parameter, -1);
    EXPECT_EQ(reports.Messages(),
              (std::vector<std::string>{
                  "Invalid parameter number: 300. In " + folder.Path(BORDERLINE) + ", line 4.",
                  "Expect more lines in DrBdrConfig file: " + folder.Path(BORDERLINE) + "."}));
}

TEST(QVXPFConsultFilesTest, StatementLibrary)
{
    ConsultFolder folder;
    QVXPFConsult consult;
    NameRuleFiles(consult);
    QVXCapturedReports reports;

    // The first line is the highest statement number. A line without a leading number continues
    // the statement above it, and a repeated number replaces the earlier text, so 3 ends as "New".
    folder.Write(LIBRARY,
                 "20\n12 First text\n   continued here\n\n3 Old\n3   New\n25 Beyond\nits tail\n4 Four\n");
    consult.ReadLibraryConfig();
    // One more than the count, so that a statement number is its own index.
    ASSERT_EQ(consult.GetLibrary().size(), 21u);
    // Indentation is dropped and the joined text ends in a blank, whereas a statement of a single
    // line has none, as "New" shows.
    EXPECT_EQ(consult.GetLibrary()[12], "First text continued here ");
    EXPECT_EQ(consult.GetLibrary()[3], "New");
    // A refused statement takes its continuation lines with it.
    EXPECT_EQ(consult.GetLibrary()[4], "Four");
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid statement number: 25. In " +
                                                           folder.Path(LIBRARY) + ", line 7."});

    // A count of 0 keeps the library read before.
    folder.Write(LIBRARY, "0\n1 One\n");
    consult.ReadLibraryConfig();
    EXPECT_EQ(reports.Messages().back(),
              "Invalid statement count: 0. In " + folder.Path(LIBRARY) + ", line 1.");
    EXPECT_EQ(consult.GetLibrary()[3], "New");

    // Text before the first statement has nothing to continue, so it is reported as number -1 and
    // "1 One" after it is not stored. After the refused 25 above, by contrast, statement 4 was
    // still read.
    folder.Write(LIBRARY, "5\nno number yet\n1 One\n");
    consult.ReadLibraryConfig();
    EXPECT_EQ(reports.Messages().back(),
              "Invalid statement number: -1. In " + folder.Path(LIBRARY) + ", line 2.");
    EXPECT_EQ(consult.GetLibrary()[1], "");
}

TEST(QVXPFConsultFilesTest, MissingFilesAreNamedAndLeaveDefaults)
{
    ConsultFolder folder;
    QVXPFConsult consult;
    consult.m_limitFileName = "NoLmt.cfg";
    consult.m_degreeFileName = "NoDeg.cfg";
    consult.m_borderlineFileName = "NoBdr.cfg";
    consult.m_libraryFileName = "NoLib.cfg";
    // Deletes the private copy, which is why this test needs a copied folder.
    std::remove(folder.Path(CONSULT_WORDS).c_str());
    QVXCapturedReports reports;
    // A missing file does not stop the others: each is reported, in the order limits, degrees,
    // borderline, library, words.
    consult.ReadConfigFiles();
    const std::string at = QVXPFConsult::s_configFolder;
    EXPECT_EQ(reports.Messages(), (std::vector<std::string>{
                                      "DrLmtConfig file: " + at + "NoLmt.cfg does not exist.",
                                      "DrDegConfig file: " + at + "NoDeg.cfg does not exist.",
                                      "DrBdrConfig file: " + at + "NoBdr.cfg does not exist.",
                                      "DrLibConfig file: " + at + "NoLib.cfg does not exist.",
                                      "PConStr file: " + at + "pconstr.cfg does not exist.",
                                  }));
    EXPECT_TRUE(consult.GetLibrary().empty());
}

TEST(QVXPFConsultFilesTest, RuleFileNamesStayInsideTheFolder)
{
    ConsultFolder folder;
    QVXPFConsult consult;
    NameRuleFiles(consult);
    // A name that leads out of the folder is refused as a name, without a message about a missing
    // file, and the limits stay 0.
    consult.m_limitFileName = "../Dr#2Lmt.cfg";
    // Written elsewhere with other letter case.
    consult.m_libraryFileName = "dr#2lib.CFG";
    QVXCapturedReports reports;
    consult.ReadLimitsConfig();
    consult.ReadLibraryConfig();
    // The single message also shows that the library was found without complaint despite the
    // different letter case.
    EXPECT_EQ(reports.Messages(), std::vector<std::string>{"Invalid rule file name: ../Dr#2Lmt.cfg."});
    EXPECT_EQ(consult.GetLimit(9), 0.0);
    EXPECT_EQ(consult.GetLibrary().size(), 300u);
}

TEST(QVXPFConsultFilesTest, ShippedConsultWordsMatchTheirCodes)
{
    ConsultFolder folder;
    // The folder already holds the fixture's word file, and without overwrite_existing the copy
    // would fail because the target exists.
    std::filesystem::copy_file(std::string(QVX_SOURCE_CFG) + CONSULT_WORDS, folder.Path(CONSULT_WORDS),
                               std::filesystem::copy_options::overwrite_existing);
    QVXCapturedReports reports;
    QVXPFConsult consult;
    NameRuleFiles(consult);
    consult.ReadConfigFiles();
    // Findings are set up before the scan, which then writes its code into finding 12.
    consult.InitFindings();
    consult.SetDiagnosisText("Upper Airway");
    consult.ScanVisitDiagnosis();
    // 27 needs both words: "Airway" counts only with "Upper" right before it, so a shifted line in
    // the shipped word file would change the code.
    EXPECT_EQ(consult.GetFinding(12).category, 27.0);
    EXPECT_TRUE(reports.Messages().empty());
}
