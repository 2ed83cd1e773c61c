#include "QVXConnectTestSupport.h"

#include "QVXTestFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
const char* const errorValue = "QVXInstallUtility Error";

class CQVXConnectAppTest : public testing::Test
{
protected:
    QVXFreshSettings m_settings;
};

TEST_F(CQVXConnectAppTest, CommandWordsAreFoundWithoutRegardToCaseAndNeedTheirSeparator)
{
    struct Case
    {
        const char* line;
        int status;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"computername||", QVX_CONNECT_SUCCESS, {}},
        {"CompuTerName||", QVX_CONNECT_SUCCESS, {}},
        {"COMPUTERNAME", QVX_CONNECT_BAD_COMMAND_LINE, {":  not found."}},
        {" COMPUTERNAME||", QVX_CONNECT_BAD_COMMAND_LINE, {" COMPUTERNAME:  not found."}},
        {"COMPUTERNAMEX||", QVX_CONNECT_BAD_COMMAND_LINE, {"COMPUTERNAMEX:  not found."}},
        {"", QVX_CONNECT_BAD_COMMAND_LINE, {"No command line.", ":  not found."}},
    };
    for (const Case& c : cases)
    {
        QVXScriptedPrompts prompts;
        EXPECT_EQ(QVXRunConnect(c.line, prompts), c.status) << c.line;
        EXPECT_EQ(prompts.messages, c.messages) << c.line;
    }
    EXPECT_EQ(QVXConnectResult("COMPUTERNAME").text, "CART-7");
}

TEST_F(CQVXConnectAppTest, ANameThatCannotBeReadLeavesTheStoredNameAlone)
{
    QVXMachineSettings()->SetValue(CQVXConnectApp::resultKey, "COMPUTERNAME",
                                   QVXSettingsValue::String("OLD"));
    QVXScriptedPrompts prompts;
    std::istringstream input;
    CQVXConnectApp app(prompts, input);
    app.computerName = [] { return std::string(); };
    EXPECT_EQ(app.Run("COMPUTERNAME||"), QVX_CONNECT_SUCCESS);
    EXPECT_EQ(QVXConnectResult("COMPUTERNAME").text, "OLD");
}

TEST_F(CQVXConnectAppTest, PasswordsComeFromStandardInputOrAPrivateFileNeverFromTheCommandLine)
{
    // The whole line is the password, separators included.
    EXPECT_EQ(QVXRunConnect("STRONGPWD||-", "Ab||cdefg1\n"), QVX_CONNECT_SUCCESS);
    EXPECT_EQ(QVXConnectResult("STRONGPWD").text, "TRUE");

    EXPECT_EQ(QVXRunConnect("STRONGPWD||Abcdefg1"), QVX_CONNECT_BAD_COMMAND_LINE);
    EXPECT_NE(QVXConnectResult(errorValue).text.find("not taken from the command line"), std::string::npos);
    EXPECT_EQ(QVXConnectResult("STRONGPWD").text, "TRUE") << "a refused line judges nothing";

    EXPECT_EQ(QVXRunConnect("STRONGPWD||-", ""), QVX_CONNECT_BAD_COMMAND_LINE) << "nothing on standard input";

    QVXTestFolder folder;
    const std::string file = folder.File("secret");
    QVXWriteWholeFile(file, "weakpass\nsecond line\n");
    chmod(file.c_str(), 0644);
    EXPECT_EQ(QVXRunConnect("STRONGPWD||@" + file), QVX_CONNECT_BAD_COMMAND_LINE) << "others may read it";
    chmod(file.c_str(), 0600);
    EXPECT_EQ(QVXRunConnect("STRONGPWD||@" + file), QVX_CONNECT_SUCCESS);
    EXPECT_EQ(QVXConnectResult("STRONGPWD").text, "FALSE");
}

TEST_F(CQVXConnectAppTest, SuccessClearsTheFailureOfAnEarlierRun)
{
    EXPECT_EQ(QVXRunConnect("STRONGPWD||Abcdefg1"), QVX_CONNECT_BAD_COMMAND_LINE);
    ASSERT_TRUE(QVXConnectResultExists(errorValue));
    EXPECT_EQ(QVXRunConnect("STRONGPWD||-", "x\n"), QVX_CONNECT_SUCCESS);
    EXPECT_FALSE(QVXConnectResultExists(errorValue));
}

TEST_F(CQVXConnectAppTest, PasswordStrengthCountsCapitalsSmallLettersAndDigitsOfAtLeastEightBytes)
{
    struct Case
    {
        const char* password;
        bool strong;
    };
    const Case cases[] = {
        {"Abcdefg1", true},
        {"Abcdefgh", false},
        {"abcdefg1", false},
        {"ABCDEFG1", false},
        {"Abcdef1", false},
        {"Ab1!!!!!", true},
        {"\xC3\x89"
         "bcdefg1",
         false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CQVXConnectApp::IsStrongPassword(c.password), c.strong) << c.password;
}

TEST_F(CQVXConnectAppTest, QuotedTextDoublesQuotesAndGivesNullForNothing)
{
    EXPECT_EQ(CQVXConnectApp::QuoteSqlText("it's"), "'it''s'");
    EXPECT_EQ(CQVXConnectApp::QuoteSqlText(""), "NULL");
}

TEST_F(CQVXConnectAppTest, ServerMemoryLimitFollowsThePhysicalMemoryInMillionsOfBytes)
{
    struct Case
    {
        uint64_t bytes;
        int megabytes;
    };
    const Case cases[] = {{128000000, 32},  {128999999, 32},      {129000000, 64},      {256999999, 64},
                          {257000000, 128}, {4294967295ULL, 128}, {64000000000ULL, 128}};
    for (const Case& c : cases)
        EXPECT_EQ(CQVXConnectApp::ServerMemoryLimitMegabytes(c.bytes), c.megabytes) << c.bytes;
}

TEST_F(CQVXConnectAppTest, NewKeysAreDistinctUpperCaseRegistryGuids)
{
    std::string first = CQVXConnectApp::NewGuidString();
    std::string second = CQVXConnectApp::NewGuidString();
    EXPECT_NE(first, second);
    for (const std::string& key : {first, second})
    {
        ASSERT_EQ(key.size(), 38u);
        EXPECT_EQ(key.front(), '{');
        EXPECT_EQ(key.back(), '}');
        for (char character : key)
            EXPECT_FALSE(character >= 'a' && character <= 'z') << key;
    }
}

TEST_F(CQVXConnectAppTest, LoginCommandsOnTheEmbeddedDatabaseChangeNothingAndSucceed)
{
    for (const char* line :
         {"QVXADMIN||||QVXAdmin||||sa||||TRUE||FALSE||TRUE||TRUE||TRUE||TRUE",
          "QVXREPORT||(local)||QVXReport||||sa||", "DROPUSERS||||sa||||FALSE||FALSE||TRUE||TRUE||TRUE||TRUE",
          "DROPTXUSERS||||sa||", "CACHESIZE||||||1"})
    {
        EXPECT_EQ(QVXRunConnect(line), QVX_CONNECT_SUCCESS) << line;
        EXPECT_FALSE(QVXConnectResultExists(errorValue)) << line;
    }
}
} // namespace
