#include "QVXConnectTestSupport.h"

#include "QVXTestDataStore.h"

#include "QVXAsciiCase.h"
#include "QVXPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
const char* const errorValue = "QVXInstallUtility Error";
const char* const errorSQLValue = "QVXInstallUtility Error SQL";

// A password typed where a server reads a name: what the server's messages
// and the utility's questions make of it.
class QVXConnectServerSlipTest : public QVXDataStoreTest
{
protected:
    QVXConnectServerSlipTest() { m_laidDatabases = true; }

    std::string Server() const
    {
        const char* host = std::getenv("PGHOST");
        const char* port = std::getenv("PGPORT");
        std::string server = host != nullptr && *host != '\0' ? host : "localhost";
        if (port != nullptr && *port != '\0')
            server += std::string(":") + port;
        return server;
    }
    std::string User() const
    {
        const char* user = std::getenv("PGUSER");
        return user != nullptr ? user : "";
    }

    // Every place a run leaves a text the person or another user may read.
    void ExpectNowhere(const std::string& secret, const QVXScriptedPrompts& prompts)
    {
        std::vector<std::string> shown = prompts.messages;
        shown.insert(shown.end(), prompts.passwordPrompts.begin(), prompts.passwordPrompts.end());
        shown.insert(shown.end(), prompts.passwordCaptions.begin(), prompts.passwordCaptions.end());
        shown.push_back(QVXConnectResult(errorValue).text);
        shown.push_back(QVXConnectResult(errorSQLValue).text);
        for (const std::string& form : {secret, QVXAsciiLower(secret)})
        {
            for (const std::string& text : shown)
                EXPECT_EQ(text.find(form), std::string::npos) << text;
            EXPECT_EQ(QVXFilesHolding(QVXDataHome(), form), std::vector<std::string>{});
        }
    }
};

// The server keeps at most 63 bytes of a name (a user, a table, a role)
// and quotes what it kept: a longer password typed there is hidden all
// the same, cut on a character boundary as the server cuts it.
TEST_P(QVXConnectServerSlipTest, ANameTheServerCutsShortIsHiddenAsWell)
{
    std::string ascii;
    std::string accented;
    while (ascii.size() < 100)
        ascii += "Zq7Wx3Kp9Lm2";
    while (accented.size() < 100)
        accented += "P\xC3\xA4ss";
    for (const std::string& password : {ascii, accented})
    {
        // What the server keeps of a name begins with these bytes.
        const std::string start = password.substr(0, 12);
        const struct
        {
            std::string line;
            std::string input;
        } cases[] = {
            {"TESTCONNECTION||" + Server() + "||QVXDBASE||" + password + "||-||1", "wrong\n"},
            {"STRONGCON||" + Server() + "||QVXDBASE||" + password + "||-", "wrong\n"},
            {"SQL||" + Server() + "||QVXDBASE||SELECT * FROM " + password + "||" + User() + "||||1", ""},
            {"SQL||" + Server() + "||QVXDBASE||DROP ROLE \"" + password + "\"||" + User() + "||||1", ""},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.line);
            QVXScriptedPrompts prompts;
            EXPECT_EQ(QVXRunConnect(c.line, prompts, c.input), QVX_CONNECT_FAILED);
            ExpectNowhere(start, prompts);
        }
    }
}

// A refused login asks for another password: the question names the user
// by its role, since what was typed there may be the password.
TEST_P(QVXConnectServerSlipTest, TheQuestionAfterARefusedLoginRepeatsNoTypedText)
{
    const std::string password = "Cart2024Pass";
    for (const std::string& line : {"SRVRDBVER||" + Server() + "||QVXDBASE||" + password + "||-||1",
                                    "SQL||" + Server() + "||QVXDBASE||SELECT 1||" + password + "||-||1",
                                    "WANG1993||" + Server() + "||QVXDBASE||" + password + "||-"})
    {
        SCOPED_TRACE(line);
        QVXScriptedPrompts prompts;
        EXPECT_EQ(QVXRunConnect(line, prompts, "wrong\n"), QVX_CONNECT_FAILED);
        EXPECT_EQ(prompts.passwordPrompts.size(), 1u);
        EXPECT_EQ(QVXConnectResult(errorValue).text, "CANCEL");
        ExpectNowhere(password, prompts);
    }
}

INSTANTIATE_TEST_SUITE_P(Server, QVXConnectServerSlipTest, testing::Values(QVXDbBackend::PostgreSQL),
                         QVXBackendName);
} // namespace
