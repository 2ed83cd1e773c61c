/*
 * Each test sends command lines through QVXRunConnect and checks the return code, the named
 * results the run leaves behind and the rows it changed. The fixture lays databases for the
 * backend under test and holds its own connection to the patient database, which the helpers use
 * to seed rows before a command and read them back after it. Prompts are answered from scripted
 * lists, so a test also sees which questions were asked. Many tests run a command twice, because a
 * repeated installation must end in the same state as a single one.
 */
#include "QVXConnectEquations.h"
#include "QVXConnectTestSupport.h"

#include "QVXDbStatement.h"
#include "QVXEquationEvaluator.h"
#include "QVXTestDataStore.h"

#include <gtest/gtest.h>

namespace
{
// Name of the result that holds the message of a failed command. Tests look at it for text after a
// failure and for absence after a success.
const char* const errorValue = "QVXInstallUtility Error";

// The commands that work on the patient and audit databases, run on both
// backends against freshly laid databases.
class QVXConnectDatabaseTest : public QVXDataStoreTest
{
protected:
    // Set in the constructor because gtest calls SetUp only after construction, so the flag
    // already stands when the base class's SetUp runs.
    QVXConnectDatabaseTest() { m_laidDatabases = true; }

    void SetUp() override
    {
        QVXDataStoreTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function. Without this
        // check the code below would go on to open a database that may not have been set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_database = std::make_unique<QVXDbConnection>();
        // A failed assertion here keeps the test body from running, so the helpers can use
        // m_database without checking it for null.
        ASSERT_TRUE(m_database->Open(PatientDatabase())) << m_database->GetLastError();
    }

    void TearDown() override
    {
        // The connection goes before the base class takes down what it set up. After an early
        // return from SetUp the pointer is still null and reset does nothing.
        m_database.reset();
        QVXDataStoreTest::TearDown();
    }

    // The server argument and the login of this backend: the embedded
    // files, or the test server as its own user (the password comes from
    // the environment).
    std::string Server() const
    {
        if (Backend() == QVXDbBackend::SQLite)
            return std::string();
        const char* host = getenv("PGHOST");
        const char* port = getenv("PGPORT");
        // A variable that is set but empty counts as unset. With no PGHOST and PGPORT=5433 the
        // result is "localhost:5433".
        std::string server = host != nullptr && *host != '\0' ? host : "localhost";
        if (port != nullptr && *port != '\0')
            server += std::string(":") + port;
        return server;
    }
    std::string User() const
    {
        const char* user = getenv("PGUSER");
        return Backend() == QVXDbBackend::SQLite || user == nullptr ? std::string("sa") : std::string(user);
    }
    // "WORD||server||QVXDBASE||user||" and what follows.
    std::string Line(const std::string& word, const std::string& after = std::string()) const
    {
        // The text in after follows a closing separator, so one that starts with "||" leaves the
        // field behind the user empty. On SQLite, Line("REGISTER", "||Clinic||3||1") gives
        // "REGISTER||||QVXDBASE||sa||||Clinic||3||1".
        return word + "||" + Server() + "||QVXDBASE||" + User() + "||" + after;
    }

    // The assertion returns from Exec alone: a failed statement marks the test as failed, but the
    // caller goes on with its next line.
    void Exec(const std::string& sql, const std::vector<QVXDbValue>& values = {})
    {
        ASSERT_TRUE(m_database->Execute(sql, values)) << sql << ": " << m_database->GetLastError();
    }
    // Returns the first column of the first row, so it also reads a single numeric column and not
    // just COUNT(*). The check is an EXPECT because gtest's ASSERT macros need a function
    // returning void.
    int64_t Count(const std::string& sql, const std::vector<QVXDbValue>& values = {})
    {
        QVXDbStatement query(*m_database, sql);
        // Parameters are numbered from 1, the vector from 0.
        for (size_t index = 0; index < values.size(); ++index)
            query.Bind(static_cast<int>(index + 1), values[index]);
        EXPECT_EQ(query.Step(), QVXDbStepResult::Row) << sql << ": " << m_database->GetLastError();
        return query.GetInt64(query.GetFieldName(0));
    }
    // Reads the first column of the first row as text. The markers "<no row>" and "<null>" keep a
    // missing row and a NULL apart from a stored empty string, so a test that expects "" fails on
    // either of them.
    std::string Text(const std::string& sql, const std::vector<QVXDbValue>& values = {})
    {
        QVXDbStatement query(*m_database, sql);
        for (size_t index = 0; index < values.size(); ++index)
            query.Bind(static_cast<int>(index + 1), values[index]);
        if (query.Step() != QVXDbStepResult::Row)
            return "<no row>";
        return query.IsFieldNull(query.GetFieldName(0)) ? "<null>" : query.GetText(query.GetFieldName(0));
    }
    // Each site starts with the city Springfield, so a test can tell whether a command cleared the
    // city or left it alone.
    void AddSite(const std::string& key, const std::string& name)
    {
        Exec("INSERT INTO Site (SiteGUID, SiteName, SiteCity) VALUES (?, ?, 'Springfield')",
             {QVXDbValue::Text(key), QVXDbValue::Text(name)});
    }
    // The site key is stored as given. Tests use this to write a key in another case than the Site
    // row has, or to name a site without a row.
    void AddWorkstation(const std::string& key, const std::string& name, const std::string& siteKey)
    {
        Exec("INSERT INTO Workstation (WorkstationGUID, WorkstationName, SiteGUID) VALUES (?, ?, ?)",
             {QVXDbValue::Text(key), QVXDbValue::Text(name), QVXDbValue::Text(siteKey)});
    }

    // Belongs to the fixture and is used for seeding and checking; the commands get their server,
    // database and user from the command line instead. Null until SetUp has passed the base class.
    std::unique_ptr<QVXDbConnection> m_database;
};

// The order matters: the later steps empty and then drop the Version table, so the checks that
// need version 600 have to come first.
TEST_P(QVXConnectDatabaseTest, VersionsConnectionTestsAndFreeStatements)
{
    EXPECT_EQ(QVXRunConnect(Line("SRVRDBVER", "||1")), QVX_CONNECT_SUCCESS);
    EXPECT_EQ(QVXConnectResult("DBVersion").dword, 600u);

    EXPECT_EQ(QVXRunConnect(Line("TESTCONNECTION", "||1")), QVX_CONNECT_SUCCESS);
    // Written out because Line always names QVXDBASE. The SQL commands below need the same, since
    // their statement stands between the database and the user.
    EXPECT_EQ(QVXRunConnect("TESTCONNECTION||" + Server() + "||NoSuchDatabase||" + User() + "||||1"),
              QVX_CONNECT_FAILED);
    EXPECT_FALSE(QVXConnectResult(errorValue).text.empty());

    // An empty statement only connects; a statement that returns rows
    // succeeds unread; one that fails reports the server's message.
    EXPECT_EQ(QVXRunConnect("SQL||" + Server() + "||QVXDBASE||||" + User() + "||||1"), QVX_CONNECT_SUCCESS);
    EXPECT_EQ(QVXRunConnect("SQL||" + Server() + "||QVXDBASE||SELECT * FROM Version||" + User() + "||||1"),
              QVX_CONNECT_SUCCESS);
    // The failed connection test above left a message, so this also shows that a later successful
    // run does not leave an old error standing.
    EXPECT_FALSE(QVXConnectResultExists(errorValue));
    EXPECT_EQ(
        QVXRunConnect("SQL||" + Server() + "||QVXDBASE||UPDATE NoSuchTable SET x=1||" + User() + "||||1"),
        QVX_CONNECT_FAILED);
    EXPECT_FALSE(QVXConnectResult(errorValue).text.empty());

    EXPECT_EQ(QVXRunConnect("SQL||" + Server() + "||QVXDBASE||DELETE FROM Version||" + User() + "||||1"),
              QVX_CONNECT_SUCCESS);
    EXPECT_EQ(QVXRunConnect(Line("SRVRDBVER", "||1")), QVX_CONNECT_SUCCESS) << "an empty table is no failure";
    // All bits set stands for "no version read". The value is the same for an empty table and for
    // a missing one; only the return code tells the two apart.
    EXPECT_EQ(QVXConnectResult("DBVersion").dword, 0xFFFFFFFFu);

    EXPECT_EQ(QVXRunConnect("SQL||" + Server() + "||QVXDBASE||DROP TABLE Version||" + User() + "||||1"),
              QVX_CONNECT_SUCCESS);
    EXPECT_EQ(QVXRunConnect(Line("SRVRDBVER", "||1")), QVX_CONNECT_FAILED);
    EXPECT_EQ(QVXConnectResult("DBVersion").dword, 0xFFFFFFFFu);
    // Calling rfind with position 0 can match only at the start, so a result of 0 means the
    // message begins with this prefix.
    EXPECT_EQ(QVXConnectResult(errorValue).text.rfind("Database error - ", 0), 0u);
}

TEST_P(QVXConnectDatabaseTest, AnAlreadyRegisteredComputerIsLeftAlone)
{
    AddSite("{S1}", "North");
    // The computer under test registers as CART-7, as the later tests show. The lower-case row
    // must still count as this computer, or a second row would be added.
    AddWorkstation("{W1}", "cart-7", "{S1}");
    QVXScriptedPrompts prompts;
    EXPECT_EQ(QVXRunConnect(Line("REGISTER", "||Clinic||3||1"), prompts), QVX_CONNECT_SUCCESS);
    EXPECT_TRUE(prompts.questions.empty());
    EXPECT_TRUE(prompts.siteNamePresets.empty());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Workstation"), 1);
}

TEST_P(QVXConnectDatabaseTest, TheSiteWithMostWorkstationsIsProposedFirstOneOnATie)
{
    AddSite("{S1}", "North");
    AddSite("{S2}", "South");
    AddSite("{S3}", "East");
    // The key is in lower case on purpose. {S2} and {S3} have one workstation each only if case is
    // ignored; otherwise {S3} would lead alone and East would be proposed. By name East would also
    // come before South, so the tie is not settled alphabetically.
    AddWorkstation("{W1}", "A", "{s2}");
    AddWorkstation("{W2}", "B", "{S3}");
    QVXScriptedPrompts prompts;
    prompts.yesNoAnswers = {true};
    EXPECT_EQ(QVXRunConnect(Line("REGISTER", "||Clinic||14||1"), prompts), QVX_CONNECT_SUCCESS);
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0],
              "Setup has detected the following site:  South. Would you like to register "
              "your workstation to this site?");
    // The new row takes the key as the Site table spells it, not the lower-case form used by
    // workstation A.
    EXPECT_EQ(Text("SELECT SiteGUID FROM Workstation WHERE WorkstationName='CART-7'"), "{S2}");
    // Hardware type 14 brings heart rate monitor 5 with it. The next test registers with type 3
    // and finds NULL in this column.
    EXPECT_EQ(Count("SELECT WorkstationHRMonitorID FROM Workstation WHERE WorkstationName='CART-7'"), 5);
    EXPECT_EQ(Count("SELECT WorkstationActive FROM Workstation WHERE WorkstationName='CART-7'"), 1);
    EXPECT_EQ(Count("SELECT HardwareID FROM Workstation WHERE WorkstationName='CART-7'"), 14);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Site"), 3);

    // Run again: registered now, nothing asked, nothing added.
    QVXScriptedPrompts again;
    EXPECT_EQ(QVXRunConnect(Line("REGISTER", "||Clinic||14||1"), again), QVX_CONNECT_SUCCESS);
    EXPECT_TRUE(again.questions.empty());
    // The two seeded workstations and CART-7 from the first run.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Workstation"), 3);
}

TEST_P(QVXConnectDatabaseTest, WithoutAProposalTheDialogDecidesAndCancelKeepsThePresetName)
{
    AddSite("{S1}", "North");
    AddSite("{S2}", "South");
    QVXScriptedPrompts prompts;
    // Two sites, no workstations: no proposal, the dialog at once; Cancel
    // registers with the preset name, a site that exists in another case.
    EXPECT_EQ(QVXRunConnect(Line("REGISTER", "||sOUTH||3||1"), prompts), QVX_CONNECT_SUCCESS);
    EXPECT_TRUE(prompts.questions.empty());
    // No site names are scripted, which the dialog reports as Cancel. The preset is offered
    // exactly as it was typed on the command line.
    EXPECT_EQ(prompts.siteNamePresets, std::vector<std::string>{"sOUTH"});
    EXPECT_EQ(Text("SELECT SiteGUID FROM Workstation WHERE WorkstationName='CART-7'"), "{S2}");
    // "sOUTH" was matched to South, so no third site was made.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Site"), 2);
    EXPECT_EQ(Text("SELECT WorkstationHRMonitorID FROM Workstation WHERE WorkstationName='CART-7'"),
              "<null>");
}

TEST_P(QVXConnectDatabaseTest, AnEmptyPresetAndCancelRegisterNothing)
{
    AddSite("{S1}", "North");
    QVXScriptedPrompts prompts;
    // Declining the proposed site leads on to the name dialog, which is cancelled. With no preset
    // either, there is no site to register to, and the command still returns success.
    prompts.yesNoAnswers = {false};
    EXPECT_EQ(QVXRunConnect(Line("REGISTER", "||||3||1"), prompts), QVX_CONNECT_SUCCESS);
    EXPECT_EQ(prompts.questions.size(), 1u) << "one site is proposed without counting";
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Workstation"), 0);
}

TEST_P(QVXConnectDatabaseTest, ANewSiteNameTakesOverThePlaceholderSiteOrMakesANewSite)
{
    AddSite("{P1}", "Velorant");
    QVXScriptedPrompts prompts;
    prompts.yesNoAnswers = {false};
    prompts.siteNames = {"Lakeside"};
    EXPECT_EQ(QVXRunConnect(Line("REGISTER", "||Clinic||3||1"), prompts), QVX_CONNECT_SUCCESS);
    // The site named Velorant is renamed in place: it keeps its key {P1}, so existing references
    // stay valid, while its city is cleared.
    EXPECT_EQ(Text("SELECT SiteName FROM Site WHERE SiteGUID='{P1}'"), "Lakeside");
    EXPECT_EQ(Text("SELECT SiteCity FROM Site WHERE SiteGUID='{P1}'"), "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Site"), 1);
    EXPECT_EQ(Text("SELECT SiteGUID FROM Workstation WHERE WorkstationName='CART-7'"), "{P1}");

    // Without this CART-7 would count as registered and the second run would return without asking
    // anything.
    Exec("DELETE FROM Workstation");
    QVXScriptedPrompts second;
    second.yesNoAnswers = {false};
    second.siteNames = {"Hilltop"};
    EXPECT_EQ(QVXRunConnect(Line("REGISTER", "||Clinic||3||1"), second), QVX_CONNECT_SUCCESS);
    // The only site is now called Lakeside and is no placeholder any more, so Hilltop becomes a
    // second row instead of another rename.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Site"), 2);
    std::string newKey = Text("SELECT SiteGUID FROM Site WHERE SiteName='Hilltop'");
    // A GUID in text form has 36 characters with its hyphens, and the two braces make 38.
    EXPECT_EQ(newKey.size(), 38u);
    EXPECT_EQ(Text("SELECT SiteGUID FROM Workstation WHERE WorkstationName='CART-7'"), newKey);
}

TEST_P(QVXConnectDatabaseTest, ARefusedWorkstationRowLeavesNoNewSiteBehind)
{
    AddSite("{P1}", "Velorant");
    QVXScriptedPrompts prompts;
    prompts.yesNoAnswers = {false};
    prompts.siteNames = {"Lakeside"};
    // A hardware type the workstation row cannot hold.
    EXPECT_EQ(QVXRunConnect(Line("REGISTER", "||Clinic||300||1"), prompts), QVX_CONNECT_FAILED);
    EXPECT_FALSE(QVXConnectResult(errorValue).text.empty());
    // The same answers renamed the site in the test above. Here name and city both keep their
    // seeded values, so the site change must not outlast the failed workstation insert.
    EXPECT_EQ(Text("SELECT SiteName FROM Site WHERE SiteGUID='{P1}'"), "Velorant");
    EXPECT_EQ(Text("SELECT SiteCity FROM Site WHERE SiteGUID='{P1}'"), "Springfield");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Workstation"), 0);
}

TEST_P(QVXConnectDatabaseTest, ScriptsAreFoundByNameWithoutRegardToCaseAndHeartRateIsSwitchedOn)
{
    // Six scripts, "Ramp 0" to "Ramp 5", each with its number as type. Only type 3 starts with
    // heart rate switched on.
    for (int type : {0, 1, 2, 3, 4, 5})
        Exec("INSERT INTO GXScript (GXScriptName, GXScriptType, GXScriptHRIn) VALUES (?, ?, ?)",
             {QVXDbValue::Text("Ramp " + std::to_string(type)), QVXDbValue::Int32(type),
              QVXDbValue::Int32(type == 3 ? 1 : 0)});
    EXPECT_EQ(QVXRunConnect(Line("FINDGXSCRIPT", "||RAMP 2||2||1")), QVX_CONNECT_SUCCESS);
    // Zero means found and 1 means not found. A script that is not found is still a successful
    // command, so callers have to read this value.
    EXPECT_EQ(QVXConnectResult("GXScriptFound").dword, 0u);
    EXPECT_EQ(QVXRunConnect(Line("FINDGXSCRIPT", "||Ramp 2||3||1")), QVX_CONNECT_SUCCESS);
    // The name exists but with type 2, so name and type must both match.
    EXPECT_EQ(QVXConnectResult("GXScriptFound").dword, 1u);
    EXPECT_EQ(QVXRunConnect(Line("FINDGXSCRIPT", "||Ramp 9||9||1")), QVX_CONNECT_SUCCESS);
    EXPECT_EQ(QVXConnectResult("GXScriptFound").dword, 1u);

    for (int run = 0; run < 2; ++run)
        EXPECT_EQ(QVXRunConnect(Line("ACTIVATEHR", "||1")), QVX_CONNECT_SUCCESS);
    // Text reads only the first row, here the lowest type; the counts below cover the others.
    EXPECT_EQ(Text("SELECT GXScriptName FROM GXScript WHERE GXScriptHRIn=1 ORDER BY GXScriptType"), "Ramp 0");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM GXScript WHERE GXScriptHRIn=1 AND GXScriptType IN (0, 1, 3, 4)"),
              4);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM GXScript WHERE GXScriptHRIn=0"), 2) << "types 2 and 5";
}

TEST_P(QVXConnectDatabaseTest, ThePulseOximeterGoesWithItsWorkstationLinks)
{
    // The second device and its links are the control: removing device 8 must leave device 9 and
    // every WorkstationBPCuffID alone.
    Exec("INSERT INTO ExternalDevice (ExternalDeviceID, ExternalDeviceName) VALUES (8, 'XPod'), (9, 'Cuff')");
    AddWorkstation("{W1}", "A", "{S1}");
    AddWorkstation("{W2}", "B", "{S1}");
    Exec("UPDATE Workstation SET WorkstationPulseOximeterID=8, WorkstationBPCuffID=9");
    // The second run finds no device 8 and must still succeed.
    for (int run = 0; run < 2; ++run)
        EXPECT_EQ(QVXRunConnect(Line("REMOVEXPOD")), QVX_CONNECT_SUCCESS);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ExternalDevice"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Workstation WHERE WorkstationPulseOximeterID IS NULL"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Workstation WHERE WorkstationBPCuffID=9"), 2);
}

TEST_P(QVXConnectDatabaseTest, MetabolicEquationsAreAddedOnceAndHarrisBenedictRewritten)
{
    Exec("INSERT INTO GXPredAuthor (GXPredAuthorGUID, GXPredAuthorName) VALUES ('{HB}', 'Harris-Benedict'), "
         "('{OW}', 'Owen')");
    // Only the Harris-Benedict row for variable 15 may be rewritten. The other two rows guard
    // against matching by author alone or by variable alone.
    Exec("INSERT INTO GXPredVariable (GXPredAuthorGUID, GXVariableID, MaleAdult, FemaleAdult) VALUES "
         "('{HB}', 15, 'old', 'old'), ('{HB}', 14, 'other', 'other'), ('{OW}', 15, 'kept', 'kept')");
    for (int run = 0; run < 2; ++run)
        EXPECT_EQ(QVXRunConnect(Line("STRAVOPRED")), QVX_CONNECT_SUCCESS);
    // The seed filled only the adult columns, so the rewrite must reach the senior and obese
    // columns as well.
    EXPECT_EQ(Text("SELECT MaleSenior FROM GXPredVariable WHERE GXPredAuthorGUID='{HB}' AND GXVariableID=15"),
              QVXConnectEquations::harrisBenedictMale);
    EXPECT_EQ(
        Text("SELECT FemaleObese FROM GXPredVariable WHERE GXPredAuthorGUID='{HB}' AND GXVariableID=15"),
        QVXConnectEquations::harrisBenedictFemale);
    EXPECT_EQ(Text("SELECT MaleAdult FROM GXPredVariable WHERE GXVariableID=14"), "other");
    EXPECT_EQ(Text("SELECT MaleAdult FROM GXPredVariable WHERE GXPredAuthorGUID='{OW}'"), "kept");
    // Two seeded authors and three added ones. The variables likewise go from three to six, and
    // the second run adds to neither.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM GXPredAuthor"), 5);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM GXPredVariable"), 6);
    const std::string schofield =
        "SELECT %s FROM GXPredVariable v JOIN GXPredAuthor a ON "
        "a.GXPredAuthorGUID=v.GXPredAuthorGUID WHERE a.GXPredAuthorName='Schofield'";
    auto schofieldColumn = [&](const char* column)
    {
        std::string sql = schofield;
        // A column name cannot be bound as a parameter, so it is put into a copy of the template,
        // which stays usable for the next call.
        return Text(sql.replace(sql.find("%s"), 2, column));
    };
    // Relies on Schofield being the first entry of MetabolicAuthors.
    EXPECT_EQ(schofieldColumn("MaleSenior"), QVXConnectEquations::MetabolicAuthors()[0].maleText);
    EXPECT_EQ(schofieldColumn("FemaleAdult"), QVXConnectEquations::MetabolicAuthors()[0].femaleText);
    EXPECT_EQ(schofieldColumn("MalePediatric"), "") << "Schofield has adult and senior columns only";
}

TEST_P(QVXConnectDatabaseTest, WassermanBecomesTheSeniorChoiceOfVariablesFiveAndSixOnly)
{
    // Variable 7 and the adult column are controls and must keep {A}.
    Exec("INSERT INTO GXPredSelectedAuthors (GXVariableID, MaleSeniorGUID, FemaleSeniorGUID, MaleAdultGUID) "
         "VALUES "
         "(5, '{A}', '{A}', '{A}'), (6, '{A}', '{A}', '{A}'), (7, '{A}', '{A}', '{A}')");
    EXPECT_EQ(QVXRunConnect(Line("WASSERMAN")), QVX_CONNECT_SUCCESS) << "no such author: nothing changes";
    EXPECT_EQ(Count("SELECT COUNT(*) FROM GXPredSelectedAuthors WHERE MaleSeniorGUID='{A}'"), 3);

    Exec("INSERT INTO GXPredAuthor (GXPredAuthorGUID, GXPredAuthorName) VALUES ('{W}', 'WASSERMAN')");
    EXPECT_EQ(QVXRunConnect(Line("WASSERMAN")), QVX_CONNECT_SUCCESS);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM GXPredSelectedAuthors WHERE MaleSeniorGUID='{W}' AND "
                    "FemaleSeniorGUID='{W}' AND MaleAdultGUID='{A}'"),
              2);
    EXPECT_EQ(Text("SELECT MaleSeniorGUID FROM GXPredSelectedAuthors WHERE GXVariableID=7"), "{A}");
}

TEST_P(QVXConnectDatabaseTest, WangEquationsRewriteOnlyTheAuthorsFourVariables)
{
    EXPECT_EQ(QVXRunConnect(Line("WANG1993")), QVX_CONNECT_SUCCESS) << "no such author: nothing to do";
    Exec("INSERT INTO PredAuthor (PredAuthorGUID, PredAuthorName) VALUES ('{WG}', 'Wang 1993'), ('{KN}', "
         "'Knudson')");
    // One seeded row, named by its three key values, and whether the command is expected to
    // rewrite it. The false rows each differ from a rewritten one in a single key value: the type,
    // the variable or the author.
    struct Row
    {
        const char* author;
        int paramsDefId;
        int type;
        bool rewritten;
    };
    const Row rows[] = {{"{WG}", 2, 0, true},  {"{WG}", 4, 0, true},  {"{WG}", 9, 0, true},
                        {"{WG}", 24, 0, true}, {"{WG}", 2, 1, false}, {"{WG}", 3, 0, false},
                        {"{KN}", 2, 0, false}};
    for (const Row& row : rows)
        Exec("INSERT INTO PredVariable (PredAuthorGUID, ParamsDefID, PredVariableType, "
             "CaucasianMalePediatric, "
             "BlackFemaleAdolescent) VALUES (?, ?, ?, 'old', 'old')",
             {QVXDbValue::Text(row.author), QVXDbValue::Int32(row.paramsDefId), QVXDbValue::Int32(row.type)});
    for (int run = 0; run < 2; ++run)
        EXPECT_EQ(QVXRunConnect(Line("WANG1993")), QVX_CONNECT_SUCCESS) << QVXConnectResult(errorValue).text;
    for (const Row& row : rows)
    {
        std::vector<QVXDbValue> key = {QVXDbValue::Text(row.author), QVXDbValue::Int32(row.paramsDefId),
                                       QVXDbValue::Int32(row.type)};
        std::string text = Text("SELECT BlackFemaleAdolescent FROM PredVariable WHERE PredAuthorGUID=? AND "
                                "ParamsDefID=? AND PredVariableType=?",
                                key);
        // Checks only that the text changed or stayed; the wording and the results of the
        // equations are checked below.
        EXPECT_EQ(text != "old", row.rewritten) << row.author << " " << row.paramsDefId << " " << row.type;
    }
    // One IF per year of age, each with its own intercept and slope for EXP(a+b*LN(height)). Age
    // 10.5 has AgeTrunc 10 and uses 0.030 and 2.407; below 6 and from 14 on the result is 0.
    EXPECT_EQ(
        Text("SELECT CaucasianMalePediatric FROM PredVariable WHERE PredAuthorGUID='{WG}' AND ParamsDefID=2 "
             "AND PredVariableType=0"),
        "=IF(Age<6,0,IF(AgeTrunc=6,EXP(-0.024+2.47*LN(HeightMeters)),IF(AgeTrunc=7,EXP(-0.018+2.489*LN("
        "HeightMeters)),IF(AgeTrunc=8,EXP(0.005+2.443*LN(HeightMeters)),IF(AgeTrunc=9,EXP(0.017+2.426*LN("
        "HeightMeters)),IF(AgeTrunc=10,EXP(0.030+2.407*LN(HeightMeters)),IF(AgeTrunc=11,EXP(0.009+2.468*LN("
        "HeightMeters)),IF(AgeTrunc=12,EXP(-0.061+2.649*LN(HeightMeters)),IF(AgeTrunc=13,EXP(-0.175+2.924*LN("
        "HeightMeters)),IF(Age>13,0,0))))))))))");
    // FEV1/FVC of black girls, 12 to 18: the percent form, first year
    // -0.115 and -0.021.
    EXPECT_EQ(
        Text("SELECT BlackFemaleAdolescent FROM PredVariable WHERE PredAuthorGUID='{WG}' AND ParamsDefID=9 "
             "AND PredVariableType=0")
            .rfind("=IF(Age<12,0,IF(AgeTrunc=12,EXP(-0.115+(-0.021*LN(HeightMeters)))*100,IF(AgeTrunc=13,",
                   0),
        0u);

    // The stored texts, evaluated as the predicted-value computation will;
    // the values worked by hand from the published coefficients.
    struct Case
    {
        int paramsDefId;
        const char* column;
        double ageYears;
        double heightMeters;
        double expected;
    };
    // Ages with a fraction show that the year is picked by the truncated age: 18.2 uses the row
    // for 18. Age 7.9 must give 0 and not be rounded up to 8, and 14.0 is past the pediatric
    // years.
    const Case cases[] = {
        // exp(0.030 + 2.407 ln 1.4)
        {2, "CaucasianMalePediatric", 10.5, 1.4, 2.3161091182},
        // exp(0.296 + 2.316 ln 1.8), the last adolescent year
        {2, "CaucasianMaleAdolescent", 18.2, 1.8, 5.2452028494},
        // exp(-0.115 - 0.021 ln 1.5) * 100
        {9, "BlackFemaleAdolescent", 12.3, 1.5, 88.3808589707},
        // exp(0.247 + 1.668 ln 1.3); younger than the band: 0
        {24, "CaucasianFemalePediatric", 8.0, 1.3, 1.9830252707},
        {24, "CaucasianFemalePediatric", 7.9, 1.3, 0.0},
        {4, "BlackMalePediatric", 14.0, 1.6, 0.0},
    };
    for (const Case& c : cases)
    {
        // The type has to be part of the condition, because variable 2 also has a type 1 row that
        // still holds 'old'.
        std::string text =
            Text(std::string("SELECT ") + c.column +
                     " FROM PredVariable WHERE PredAuthorGUID='{WG}' AND PredVariableType=0 AND "
                     "ParamsDefID=?",
                 {QVXDbValue::Int32(c.paramsDefId)});
        // The names are passed in upper case although the equations write Age, AgeTrunc and
        // HeightMeters. The cast to int drops the fraction, so 12.3 becomes 12.
        QVXEquationResult result = QVXEquationEvaluator::Evaluate(
            text, {{"AGE", c.ageYears},
                   {"AGETRUNC", static_cast<double>(static_cast<int>(c.ageYears))},
                   {"HEIGHTMETERS", c.heightMeters}});
        // Stops at the first equation that cannot be evaluated and shows its text, since the value
        // would mean nothing then.
        ASSERT_TRUE(result.ok) << text << ": " << result.error;
        EXPECT_NEAR(result.value, c.expected, 1e-6) << c.paramsDefId << " " << c.column;
    }
}

TEST_P(QVXConnectDatabaseTest, HardwareAndAuxiliaryRowsAreRewrittenByTheirIds)
{
    Exec("DELETE FROM Hardware");
    // Row 6 is the control. The others start with Spirometry 0 and GX 1, the opposite of what the
    // command must leave.
    for (int id : {3, 4, 5, 6})
        Exec("INSERT INTO Hardware (HardwareID, HardwareDesc, Spirometry, FRC, GX) VALUES (?, 'x', 0, 1, 1)",
             {QVXDbValue::Int32(id)});
    EXPECT_EQ(QVXRunConnect("FIXHARDWARE||" + Server() + "||QVXDBASE||" + User() + "||"),
              QVX_CONNECT_SUCCESS);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Hardware WHERE HardwareID IN (3, 4, 5) AND Spirometry=1 AND GX=0"),
              3);
    // Four flags checked in one sum: 4 means all are on, 0 that all are off. A NULL in one of them
    // would make the whole sum NULL.
    EXPECT_EQ(Count("SELECT FRC + DLCO + SBN2 + MipMep FROM Hardware WHERE HardwareID=4"), 4);
    EXPECT_EQ(Count("SELECT FRC + DLCO + SBN2 + MipMep FROM Hardware WHERE HardwareID=5"), 0);
    EXPECT_NE(Text("SELECT HardwareDesc FROM Hardware WHERE HardwareID=3"), "x");
    EXPECT_EQ(Text("SELECT HardwareDesc FROM Hardware WHERE HardwareID=6"), "x");
    EXPECT_EQ(Count("SELECT Spirometry FROM Hardware WHERE HardwareID=6"), 0);

    Exec("DELETE FROM VisitAuxData");
    // Each id covers one case: 0 and 3 get a new label, 3 is also switched to shown, 4 is hidden
    // but keeps its label, and 21 stays shown.
    for (int id : {0, 3, 4, 21})
        Exec("INSERT INTO VisitAuxData (VisitAuxDataID, VisitAuxDataLabel, VisitAuxDataShow) VALUES (?, "
             "'Mine', ?)",
             {QVXDbValue::Int32(id), QVXDbValue::Int32(id == 4 || id == 21 ? 1 : 0)});
    EXPECT_EQ(QVXRunConnect(Line("AUXDATA")), QVX_CONNECT_SUCCESS);
    EXPECT_EQ(Text("SELECT VisitAuxDataLabel FROM VisitAuxData WHERE VisitAuxDataID=0"), "Kinora");
    EXPECT_EQ(Text("SELECT VisitAuxDataLabel FROM VisitAuxData WHERE VisitAuxDataID=3"), "Standing BP");
    EXPECT_EQ(Count("SELECT VisitAuxDataShow FROM VisitAuxData WHERE VisitAuxDataID=3"), 1);
    EXPECT_EQ(Text("SELECT VisitAuxDataLabel FROM VisitAuxData WHERE VisitAuxDataID=4"), "Mine");
    EXPECT_EQ(Count("SELECT VisitAuxDataShow FROM VisitAuxData WHERE VisitAuxDataID=4"), 0);
    EXPECT_EQ(Count("SELECT VisitAuxDataShow FROM VisitAuxData WHERE VisitAuxDataID=21"), 1);
}

TEST_P(QVXConnectDatabaseTest, AnAuditRowKeepsItsTextQuotesIncluded)
{
    // AUDIT has its own field order, with the text and type before the server and no database
    // name, so Line does not fit. The apostrophe would end an SQL literal early if the text were
    // pasted into the statement unescaped.
    EXPECT_EQ(QVXRunConnect("AUDIT||O'Brien's update||7||" + Server() + "||" + User() + "||"),
              QVX_CONNECT_SUCCESS);
    // The row goes to the audit database, which m_database is not connected to.
    QVXDbConnection audit;
    QVXDbConnectionSettings settings =
        Backend() == QVXDbBackend::SQLite ? LocalDatabase("QVXAudit") : SharedDatabase("audit");
    ASSERT_TRUE(audit.Open(settings)) << audit.GetLastError();
    QVXDbStatement row(audit, "SELECT Data2, Type, AuditWorkstation, AuditGUID FROM Audit");
    // Fatal, because the reads below need a current row.
    ASSERT_EQ(row.Step(), QVXDbStepResult::Row) << audit.GetLastError();
    EXPECT_EQ(row.GetText("Data2"), "O'Brien's update");
    EXPECT_EQ(row.GetInt32("Type"), 7);
    EXPECT_EQ(row.GetText("AuditWorkstation"), "CART-7");
    EXPECT_EQ(row.GetText("AuditGUID").size(), 38u);
}

// The TEST_P bodies run only once they are instantiated, here for the backends. It stands inside
// the unnamed namespace because the fixture is visible there.
QVX_INSTANTIATE_BACKEND_TESTS(QVXConnectDatabaseTest);
} // namespace
