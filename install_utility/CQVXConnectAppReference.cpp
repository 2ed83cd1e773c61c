// The commands that bring stored reference rows up to date: predicted-value
// equations, hardware descriptions, auxiliary visit data, the server's
// memory and the audit trail.
#include "CQVXConnectApp.h"
#include "QVXConnectEquations.h"

#include "QVXDbTransaction.h"
#include "QVXVKTRDefs.h"

#include "QVXClock.h"
#include "QVXFormat.h"

#include <iterator>
#include <strings.h>

namespace
{
// The resting metabolic rate among the gas-exchange variables.
constexpr int32_t restingMetabolicRateVariable = 15;
// The senior selections that WASSERMAN sets.
constexpr int32_t wassermanVariables[] = {5, 6};
// Physical memory, in millions of bytes, up to which the smaller server
// memory limits hold.
constexpr uint64_t smallMemoryMillions = 128;
constexpr uint64_t mediumMemoryMillions = 256;

struct HardwareCapabilities
{
    int hardwareId;
    bool spirometry, frc, pleth, dlco, sbn2, gx, mipMep, compliance, p100;
};
const HardwareCapabilities hardwareRows[] = {
    {3, true, false, false, true, false, false, true, false, false},
    {4, true, true, false, true, true, false, true, false, false},
    {5, true, false, false, false, false, false, false, false, false},
};

struct AuxDataRow
{
    int id;
    const char* label;
};
const AuxDataRow auxDataLabels[] = {
    {0, "Kinora"}, {1, "Percent Body Fat"}, {2, "Supine BP"}, {3, "Standing BP"}};
// Ids 4 to 20 are hidden; from 21 on rows are left alone.
constexpr int lastHiddenAuxDataId = 20;

// Wang 1993: the four variables, the bands and the published coefficients
// by year (a, b). Only the rows held below are known to this build; a band
// without all its years keeps the command from writing anything.
struct WangVariable
{
    int paramsDefId;
    int pediatricFirstYear;
    bool ratio;
};
const WangVariable wangVariables[] = {{2, 6, false}, {4, 6, false}, {9, 6, true}, {24, 8, false}};
constexpr int wangPediatricLastYear = 13;
constexpr int wangAdolescentFirstYear = 12;
constexpr int wangAdolescentLastYear = 18;
const char* const wangColumns[] = {"CaucasianMalePediatric",   "CaucasianMaleAdolescent",
                                   "CaucasianFemalePediatric", "CaucasianFemaleAdolescent",
                                   "BlackMalePediatric",       "BlackMaleAdolescent",
                                   "BlackFemalePediatric",     "BlackFemaleAdolescent"};

struct WangRow
{
    int paramsDefId;
    // 0 white male, 1 white female, 2 black male, 3 black female.
    int group;
    QVXConnectEquations::WangCoefficient coefficient;
};
const WangRow wangRows[] = {
    {2, 0, {6, "-0.024", "2.47"}},    {2, 0, {7, "-0.018", "2.489"}},   {2, 0, {8, "0.005", "2.443"}},
    {2, 0, {9, "0.017", "2.426"}},    {2, 0, {10, "0.030", "2.407"}},   {2, 0, {11, "0.009", "2.468"}},
    {2, 0, {12, "-0.061", "2.649"}},  {2, 0, {13, "-0.175", "2.924"}},  {2, 1, {6, "-0.013", "2.007"}},
    {2, 1, {12, "-0.174", "2.776"}},  {2, 2, {6, "-0.088", "1.961"}},   {2, 2, {12, "-0.224", "2.710"}},
    {2, 3, {6, "-0.172", "2.117"}},   {2, 3, {12, "-0.107", "2.342"}},  {4, 0, {6, "-0.109", "2.252"}},
    {4, 0, {12, "-0.161", "2.512"}},  {4, 1, {6, "-0.109", "1.949"}},   {4, 1, {12, "-0.264", "2.709"}},
    {4, 2, {6, "-0.166", "1.723"}},   {4, 2, {12, "-0.307", "2.548"}},  {4, 3, {6, "-0.288", "2.182"}},
    {4, 3, {12, "-0.219", "2.312"}},  {9, 0, {6, "-0.078", "-0.248"}},  {9, 0, {12, "-0.101", "-0.133"}},
    {9, 1, {6, "-0.097", "-0.055"}},  {9, 1, {12, "-0.090", "-0.067"}}, {9, 2, {6, "-0.091", "-0.152"}},
    {9, 2, {12, "-0.084", "-0.162"}}, {9, 3, {6, "-0.109", "0.059"}},   {9, 3, {12, "-0.115", "-0.021"}},
    {24, 0, {8, "0.264", "1.505"}},   {24, 0, {12, "0.165", "1.982"}},  {24, 1, {8, "0.247", "1.668"}},
    {24, 1, {12, "0.185", "2.120"}},  {24, 2, {8, "0.097", "1.544"}},   {24, 2, {12, "0.085", "1.936"}},
    {24, 3, {8, "-0.283", "2.990"}},  {24, 3, {12, "0.225", "1.804"}},
};

// The years of one band; false when one of them is not known.
bool WangBand(int paramsDefId, int group, int firstYear, int lastYear,
              std::vector<QVXConnectEquations::WangCoefficient>& years)
{
    years.clear();
    for (int year = firstYear; year <= lastYear; ++year)
    {
        bool found = false;
        for (const WangRow& row : wangRows)
        {
            if (row.paramsDefId == paramsDefId && row.group == group && row.coefficient.ageYears == year)
            {
                years.push_back(row.coefficient);
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

bool EqualsNoCase(const std::string& left, const std::string& right)
{
    return left.size() == right.size() && strcasecmp(left.c_str(), right.c_str()) == 0;
}
} // namespace

bool CQVXConnectApp::UpdateWangEquations()
{
    std::string authorKey;
    bool authorRead = false;
    {
        QVXRecordset author(*m_pConnection);
        if (author.Open("SELECT PredAuthorGUID FROM PredAuthor WHERE PredAuthorName=?",
                        {QVXDbValue::Text("Wang 1993")}))
        {
            authorRead = !author.Failed();
            if (!author.IsEOF())
                authorKey = GetFieldString(author, "PredAuthorGUID");
        }
    }
    if (!authorRead)
    {
        SetUtilityError(DatabaseErrorText());
        CloseConnection();
        return false;
    }
    if (authorKey.empty())
    {
        CloseConnection();
        return true;
    }
    // Every text first: the rows change only when all of them are known.
    std::vector<std::vector<std::string>> texts;
    for (const WangVariable& variable : wangVariables)
    {
        std::vector<std::string> columns;
        for (int group = 0; group < 4; ++group)
        {
            std::vector<QVXConnectEquations::WangCoefficient> pediatric;
            std::vector<QVXConnectEquations::WangCoefficient> adolescent;
            if (!WangBand(variable.paramsDefId, group, variable.pediatricFirstYear, wangPediatricLastYear,
                          pediatric) ||
                !WangBand(variable.paramsDefId, group, wangAdolescentFirstYear, wangAdolescentLastYear,
                          adolescent))
            {
                SetUtilityError(
                    "The Wang 1993 coefficients of this program are incomplete; nothing was changed.");
                CloseConnection();
                return false;
            }
            columns.push_back(QVXConnectEquations::WangBandText(pediatric, variable.ratio));
            columns.push_back(QVXConnectEquations::WangBandText(adolescent, variable.ratio));
        }
        texts.push_back(columns);
    }
    std::string sql = "Update PredVariable SET ";
    for (size_t column = 0; column < std::size(wangColumns); ++column)
        sql += std::string(column == 0 ? "" : ", ") + wangColumns[column] + "=?";
    sql += " WHERE ParamsDefID=? AND PredVariableType=0 AND PredAuthorGUID=?";
    QVXDbTransaction transaction(*m_pConnection);
    bool succeeded = true;
    for (size_t index = 0; succeeded && index < std::size(wangVariables); ++index)
    {
        std::vector<QVXDbValue> values;
        for (const std::string& text : texts[index])
            values.push_back(QVXDbValue::Text(text));
        values.push_back(QVXDbValue::Int32(wangVariables[index].paramsDefId));
        values.push_back(QVXDbValue::Text(authorKey));
        succeeded = m_pConnection->Execute(sql, values);
    }
    succeeded = succeeded && transaction.Commit();
    if (!succeeded)
        SetUtilityError(DatabaseErrorText());
    CloseConnection();
    return succeeded;
}

bool CQVXConnectApp::UpdateMetabolicEquations()
{
    auto findAuthor = [this](const std::string& name, std::string& key)
    {
        key.clear();
        QVXRecordset author(*m_pConnection);
        if (!author.Open("SELECT GXPredAuthorGUID FROM GXPredAuthor WHERE GXPredAuthorName=?",
                         {QVXDbValue::Text(name)}))
            return false;
        if (!author.IsEOF())
            key = GetFieldString(author, "GXPredAuthorGUID");
        return !author.Failed();
    };
    bool succeeded = true;
    std::string key;
    if ((succeeded = findAuthor("Harris-Benedict", key)) && !key.empty())
    {
        using namespace QVXConnectEquations;
        succeeded = m_pConnection->Execute(
            "UPDATE GXPredVariable SET MalePediatric=?, MaleAdult=?, MaleSenior=?, MaleObese=?, "
            "FemalePediatric=?, "
            "FemaleAdult=?, FemaleSenior=?, FemaleObese=? WHERE GXPredAuthorGUID=? AND GXVariableID=?",
            {QVXDbValue::Text(harrisBenedictMale), QVXDbValue::Text(harrisBenedictMale),
             QVXDbValue::Text(harrisBenedictMale), QVXDbValue::Text(harrisBenedictMale),
             QVXDbValue::Text(harrisBenedictFemale), QVXDbValue::Text(harrisBenedictFemale),
             QVXDbValue::Text(harrisBenedictFemale), QVXDbValue::Text(harrisBenedictFemale),
             QVXDbValue::Text(key), QVXDbValue::Int32(restingMetabolicRateVariable)});
    }
    for (const QVXConnectEquations::MetabolicAuthor& author : QVXConnectEquations::MetabolicAuthors())
    {
        if (!succeeded || !(succeeded = findAuthor(author.name, key)) || !key.empty())
            continue;
        // The author and its equation row are written together.
        QVXDbTransaction transaction(*m_pConnection);
        key = NewGuidString();
        QVXDbValue male = QVXDbValue::Text(author.maleText);
        QVXDbValue female = QVXDbValue::Text(author.femaleText);
        QVXDbValue variable = QVXDbValue::Int32(restingMetabolicRateVariable);
        succeeded =
            m_pConnection->Execute("INSERT INTO GXPredAuthor (GXPredAuthorGUID,GXPredAuthorName) VALUES(?,?)",
                                   {QVXDbValue::Text(key), QVXDbValue::Text(author.name)});
        if (author.adultColumnsOnly)
            succeeded =
                succeeded &&
                m_pConnection->Execute("INSERT INTO GXPredVariable (GXVariableID,GXPredAuthorGUID,MaleAdult,"
                                       "MaleSenior,FemaleAdult,FemaleSenior) VALUES(?,?,?,?,?,?)",
                                       {variable, QVXDbValue::Text(key), male, male, female, female});
        else
            succeeded =
                succeeded &&
                m_pConnection->Execute(
                    "INSERT INTO GXPredVariable (GXVariableID,GXPredAuthorGUID,MalePediatric,MaleAdult,"
                    "MaleSenior,MaleObese,FemalePediatric,FemaleAdult,FemaleSenior,FemaleObese) "
                    "VALUES(?,?,?,?,?,?,?,?,?,?)",
                    {variable, QVXDbValue::Text(key), male, male, male, male, female, female, female,
                     female});
        succeeded = succeeded && transaction.Commit();
    }
    if (!succeeded)
        SetUtilityError(DatabaseErrorText());
    CloseConnection();
    return succeeded;
}

bool CQVXConnectApp::SelectWassermanSeniors()
{
    std::string authorKey;
    bool succeeded = false;
    {
        QVXRecordset authors(*m_pConnection);
        if (authors.Open("Select * from GXPredAuthor"))
        {
            for (; !authors.IsEOF(); authors.MoveNext())
            {
                if (EqualsNoCase(GetFieldString(authors, "GXPredAuthorName"), "Wasserman"))
                    authorKey = GetFieldString(authors, "GXPredAuthorGUID");
            }
            succeeded = !authors.Failed();
        }
    }
    // Without the author the stored selection stays.
    if (succeeded && !authorKey.empty())
    {
        QVXDbTransaction transaction(*m_pConnection);
        for (int32_t variable : wassermanVariables)
        {
            succeeded =
                succeeded && m_pConnection->Execute("UPDATE GXPredSelectedAuthors SET MaleSeniorGUID=?, "
                                                    "FemaleSeniorGUID=? WHERE GXVariableID=?",
                                                    {QVXDbValue::Text(authorKey), QVXDbValue::Text(authorKey),
                                                     QVXDbValue::Int32(variable)});
        }
        succeeded = succeeded && transaction.Commit();
    }
    if (!succeeded)
        SetUtilityError(DatabaseErrorText());
    CloseConnection();
    return succeeded;
}

bool CQVXConnectApp::FixHardware(const std::string& server, const std::string& database,
                                 const std::string& user, const std::string& password)
{
    if (!OpenConnection(BuildConnectionString(server, database, user, password, 1)))
    {
        SetUtilityError(DatabaseErrorText());
        CloseConnection();
        return false;
    }
    bool succeeded = false;
    {
        QVXDbTransaction transaction(*m_pConnection);
        QVXRecordset hardware(*m_pConnection, "Hardware", "HardwareID");
        if (hardware.Open("Select * from Hardware"))
        {
            succeeded = true;
            for (; succeeded && !hardware.IsEOF(); hardware.MoveNext())
            {
                int id = static_cast<uint8_t>(GetFieldInt(hardware, "HardwareID"));
                for (const HardwareCapabilities& row : hardwareRows)
                {
                    if (row.hardwareId != id)
                        continue;
                    succeeded = hardware.Edit();
                    SetFieldString(hardware, "HardwareDesc",
                                   GetHwTypeName(static_cast<HARDWARE_TYPE>(id), false));
                    SetFieldBool(hardware, "Spirometry", row.spirometry);
                    SetFieldBool(hardware, "FRC", row.frc);
                    SetFieldBool(hardware, "Pleth", row.pleth);
                    SetFieldBool(hardware, "DLCO", row.dlco);
                    SetFieldBool(hardware, "SBN2", row.sbn2);
                    SetFieldBool(hardware, "GX", row.gx);
                    SetFieldBool(hardware, "MipMep", row.mipMep);
                    SetFieldBool(hardware, "Compliance", row.compliance);
                    SetFieldBool(hardware, "P100", row.p100);
                    succeeded = succeeded && hardware.Update();
                }
            }
            succeeded = succeeded && !hardware.Failed() && transaction.Commit();
        }
    }
    if (!succeeded)
        SetUtilityError(DatabaseErrorText());
    CloseConnection();
    return succeeded;
}

bool CQVXConnectApp::UpdateAuxData()
{
    bool succeeded = false;
    {
        QVXDbTransaction transaction(*m_pConnection);
        QVXRecordset rows(*m_pConnection, "VisitAuxData", "VisitAuxDataID");
        if (rows.Open("Select * from VisitAuxData"))
        {
            succeeded = true;
            for (; succeeded && !rows.IsEOF(); rows.MoveNext())
            {
                int id = static_cast<uint8_t>(GetFieldInt(rows, "VisitAuxDataID"));
                if (id > lastHiddenAuxDataId)
                    continue;
                succeeded = rows.Edit();
                for (const AuxDataRow& label : auxDataLabels)
                {
                    if (label.id == id)
                        SetFieldString(rows, "VisitAuxDataLabel", label.label);
                }
                SetFieldBool(rows, "VisitAuxDataShow", id < static_cast<int>(std::size(auxDataLabels)));
                succeeded = succeeded && rows.Update();
            }
            succeeded = succeeded && !rows.Failed() && transaction.Commit();
        }
    }
    if (!succeeded)
        SetUtilityError(DatabaseErrorText());
    CloseConnection();
    return succeeded;
}

int CQVXConnectApp::ServerMemoryLimitMegabytes(uint64_t physicalBytes)
{
    uint64_t millions = physicalBytes / 1000000;
    if (millions <= smallMemoryMillions)
        return 32;
    if (millions <= mediumMemoryMillions)
        return 64;
    return 128;
}

bool CQVXConnectApp::SetServerMemory(const std::string& server, const std::string& saPassword, int authMode)
{
    if (IsEmbedded(server))
    {
        SayNotApplicable("server memory settings");
        return true;
    }
    int limit = ServerMemoryLimitMegabytes(physicalMemoryBytes());
    bool succeeded =
        OpenConnection(BuildConnectionString(server, "master", std::string(), saPassword, authMode)) &&
        m_pConnection->ExecuteScript(QVXFormat("ALTER SYSTEM SET shared_buffers = '%dMB'", limit));
    // The Part's command leaves no result value; the exit status tells.
    CloseConnection();
    return succeeded;
}

bool CQVXConnectApp::AddAuditRecord(const std::string& auditData, int auditType, const std::string& server,
                                    const std::string& user, const std::string& password)
{
    if (!OpenConnection(BuildConnectionString(server, "QVXAudit", user, password, 1)))
    {
        SetUtilityError(m_pConnection->GetLastError());
        CloseConnection();
        return false;
    }
    std::tm now = QVXGetWallClock().LocalNow();
    TIMESTAMP_STRUCT time;
    time.year = static_cast<int16_t>(now.tm_year + 1900);
    time.month = static_cast<uint16_t>(now.tm_mon + 1);
    time.day = static_cast<uint16_t>(now.tm_mday);
    time.hour = static_cast<uint16_t>(now.tm_hour);
    time.minute = static_cast<uint16_t>(now.tm_min);
    time.second = static_cast<uint16_t>(now.tm_sec);
    // The audit text is bound, so a quote in it is stored as it is.
    bool succeeded = m_pConnection->Execute(
        "INSERT INTO Audit\n(AuditTime,AuditWorkstation,Type,Data1,Data2,AppID,AnyChanges,AuditGUID)\n"
        "VALUES(?,?,?,0,?,0,0,?)",
        {QVXDbValue::DateTime(time), QVXDbValue::Text(computerName()), QVXDbValue::Int32(auditType),
         QVXDbValue::Text(auditData), QVXDbValue::Text(NewGuidString())});
    if (!succeeded)
        SetUtilityError(m_pConnection->GetLastError());
    CloseConnection();
    return succeeded;
}
