// The commands that bring stored reference rows up to date: predicted-value
// equations, hardware descriptions, auxiliary visit data, the server's
// memory and the audit trail.
#include "CQVXConnectApp.h"
#include "QVXConnectEquations.h"

#include "QVXDbMigrations.h"
#include "QVXDbTransaction.h"
#include "QVXPatientFiles.h"
#include "QVXVKTRDefs.h"

#include "QVXClock.h"
#include "QVXFormat.h"

#include <iterator>
#include <strings.h>
#include <unistd.h>

namespace
{
// The resting metabolic rate among the gas-exchange variables.
constexpr int32_t restingMetabolicRateVariable = 15;
// The senior selections that WASSERMAN sets.
constexpr int32_t wassermanVariables[] = {5, 6};
// Physical memory, in millions of bytes, up to which the smaller server
// memory limits hold.
constexpr uint64_t smallMemoryMillions = 128;
// Up to 256 million bytes the limit is 64 MB; above that ServerMemoryLimitMegabytes settles on 128
// MB.
constexpr uint64_t mediumMemoryMillions = 256;

// What one kind of hardware can measure. FixHardware looks a row up by the id stored in the
// Hardware table and copies its flags over; ids without a row here keep what the database holds.
struct HardwareCapabilities
{
    int hardwareId;
    // The rows below fill these by position, so a flag added or moved here has to be added or
    // moved in every row too. The compiler would accept a shifted row without complaint, as they
    // are all bool.
    bool spirometry, frc, pleth, dlco, sbn2, gx, mipMep, compliance, p100;
};
const HardwareCapabilities hardwareRows[] = {
    {3, true, false, false, true, false, false, true, false, false},
    {4, true, true, false, true, true, false, true, false, false},
    {5, true, false, false, false, false, false, false, false, false},
};

// The label for one auxiliary visit value, matched by id in UpdateAuxData.
struct AuxDataRow
{
    int id;
    const char* label;
};
// The ids must run from 0 without a gap: UpdateAuxData shows a row when its id is below the number
// of entries here. With four entries, ids 0 to 3 are shown; an entry with id 7 would get its label
// but stay hidden.
const AuxDataRow auxDataLabels[] = {
    {0, "Kinora"}, {1, "Percent Body Fat"}, {2, "Supine BP"}, {3, "Standing BP"}};
// Ids 4 to 20 are hidden; from 21 on rows are left alone.
constexpr int lastHiddenAuxDataId = 20;

// Wang 1993: the four variables, the bands and the published coefficients
// by year (a, b), written as stored databases hold them. A band without all
// its years would keep the command from writing anything.
struct WangVariable
{
    // Matches WangRow::paramsDefId when the coefficients are gathered, and ParamsDefID in
    // PredVariable when the row is updated.
    int paramsDefId;
    // First year of the younger band. It is 8 for variable 24 because wangRows holds nothing for
    // that variable at 6 or 7; a lower value would make WangBand fail and stop the whole command.
    int pediatricFirstYear;
    // Handed on to WangBandText for both bands; set for variable 9 alone.
    bool ratio;
};
const WangVariable wangVariables[] = {{2, 6, false}, {4, 6, false}, {9, 6, true}, {24, 8, false}};
// The two bands overlap: years 12 and 13 belong to both, so their coefficients go into the
// pediatric text as well as the adolescent one.
constexpr int wangPediatricLastYear = 13;
constexpr int wangAdolescentFirstYear = 12;
constexpr int wangAdolescentLastYear = 18;
// The order is part of the contract with UpdateWangEquations, which binds its texts by position:
// group times two, plus one for the adolescent band. Group 2 pediatric is index 4,
// BlackMalePediatric. Reordering the names without the loop there would store equations under the
// wrong population.
const char* const wangColumns[] = {"CaucasianMalePediatric",   "CaucasianMaleAdolescent",
                                   "CaucasianFemalePediatric", "CaucasianFemaleAdolescent",
                                   "BlackMalePediatric",       "BlackMaleAdolescent",
                                   "BlackFemalePediatric",     "BlackFemaleAdolescent"};

// One year's coefficients for one variable and one group. WangBand searches by these keys, so the
// rows may stand in any order.
struct WangRow
{
    int paramsDefId;
    // 0 white male, 1 white female, 2 black male, 3 black female.
    int group;
    QVXConnectEquations::WangCoefficient coefficient;
};
// The coefficients are text, not numbers, so that their digits are kept as written: "3.060" does
// not turn into 3.06. The first row reads: variable 2, white male, age 6, a = -0.024, b = 2.47.
const WangRow wangRows[] = {
    {2, 0, {6, "-0.024", "2.47"}},    {2, 0, {7, "-0.018", "2.489"}},   {2, 0, {8, "0.005", "2.443"}},
    {2, 0, {9, "0.017", "2.426"}},    {2, 0, {10, "0.030", "2.407"}},   {2, 0, {11, "0.009", "2.468"}},
    {2, 0, {12, "-0.061", "2.649"}},  {2, 0, {13, "-0.175", "2.924"}},  {2, 0, {14, "-0.219", "3.060"}},
    {2, 0, {15, "-0.079", "2.859"}},  {2, 0, {16, "0.104", "2.591"}},   {2, 0, {17, "0.253", "2.374"}},
    {2, 0, {18, "0.296", "2.316"}},   {2, 1, {6, "-0.013", "2.007"}},   {2, 1, {7, "-0.062", "2.385"}},
    {2, 1, {8, "-0.055", "2.381"}},   {2, 1, {9, "-0.039", "2.351"}},   {2, 1, {10, "-0.068", "2.458"}},
    {2, 1, {11, "-0.120", "2.617"}},  {2, 1, {12, "-0.174", "2.776"}},  {2, 1, {13, "-0.061", "2.576"}},
    {2, 1, {14, "0.139", "2.208"}},   {2, 1, {15, "0.210", "2.099"}},   {2, 1, {16, "0.226", "2.097"}},
    {2, 1, {17, "0.214", "2.146"}},   {2, 1, {18, "0.195", "2.179"}},   {2, 2, {6, "-0.088", "1.961"}},
    {2, 2, {7, "-0.040", "2.040"}},   {2, 2, {8, "-0.094", "2.323"}},   {2, 2, {9, "-0.074", "2.308"}},
    {2, 2, {10, "-0.110", "2.417"}},  {2, 2, {11, "-0.138", "2.453"}},  {2, 2, {12, "-0.224", "2.710"}},
    {2, 2, {13, "-0.342", "2.975"}},  {2, 2, {14, "-0.337", "3.035"}},  {2, 2, {15, "-0.226", "2.889"}},
    {2, 2, {16, "0.058", "2.425"}},   {2, 2, {17, "0.148", "2.310"}},   {2, 2, {18, "0.152", "2.341"}},
    {2, 3, {6, "-0.172", "2.117"}},   {2, 3, {7, "-0.135", "2.132"}},   {2, 3, {8, "-0.176", "2.362"}},
    {2, 3, {9, "-0.200", "2.452"}},   {2, 3, {10, "-0.230", "2.571"}},  {2, 3, {11, "-0.204", "2.526"}},
    {2, 3, {12, "-0.107", "2.342"}},  {2, 3, {13, "-0.042", "2.294"}},  {2, 3, {14, "0.105", "2.021"}},
    {2, 3, {15, "0.253", "1.787"}},   {2, 3, {16, "0.111", "2.098"}},   {2, 3, {17, "0.205", "1.930"}},
    {2, 3, {18, "-0.042", "2.423"}},  {4, 0, {6, "-0.109", "2.252"}},   {4, 0, {7, "-0.104", "2.270"}},
    {4, 0, {8, "-0.089", "2.257"}},   {4, 0, {9, "-0.063", "2.197"}},   {4, 0, {10, "-0.057", "2.212"}},
    {4, 0, {11, "-0.093", "2.324"}},  {4, 0, {12, "-0.161", "2.512"}},  {4, 0, {13, "-0.292", "2.843"}},
    {4, 0, {14, "-0.329", "2.983"}},  {4, 0, {15, "-0.141", "2.709"}},  {4, 0, {16, "0.062", "2.409"}},
    {4, 0, {17, "0.262", "2.099"}},   {4, 0, {18, "0.251", "2.129"}},   {4, 1, {6, "-0.109", "1.949"}},
    {4, 1, {7, "-0.144", "2.243"}},   {4, 1, {8, "-0.137", "2.239"}},   {4, 1, {9, "-0.123", "2.222"}},
    {4, 1, {10, "-0.161", "2.364"}},  {4, 1, {11, "-0.223", "2.558"}},  {4, 1, {12, "-0.264", "2.709"}},
    {4, 1, {13, "-0.153", "2.535"}},  {4, 1, {14, "0.046", "2.178"}},   {4, 1, {15, "0.148", "2.008"}},
    {4, 1, {16, "0.181", "1.972"}},   {4, 1, {17, "0.176", "1.992"}},   {4, 1, {18, "0.152", "2.031"}},
    {4, 2, {6, "-0.166", "1.723"}},   {4, 2, {7, "-0.122", "1.846"}},   {4, 2, {8, "-0.225", "2.271"}},
    {4, 2, {9, "-0.142", "2.059"}},   {4, 2, {10, "-0.157", "2.117"}},  {4, 2, {11, "-0.176", "2.166"}},
    {4, 2, {12, "-0.307", "2.548"}},  {4, 2, {13, "-0.486", "2.962"}},  {4, 2, {14, "-0.472", "3.010"}},
    {4, 2, {15, "-0.318", "2.789"}},  {4, 2, {16, "0.074", "2.140"}},   {4, 2, {17, "0.053", "2.223"}},
    {4, 2, {18, "0.130", "2.121"}},   {4, 3, {6, "-0.288", "2.182"}},   {4, 3, {7, "-0.250", "2.158"}},
    {4, 3, {8, "-0.276", "2.295"}},   {4, 3, {9, "-0.294", "2.330"}},   {4, 3, {10, "-0.344", "2.507"}},
    {4, 3, {11, "-0.308", "2.460"}},  {4, 3, {12, "-0.219", "2.312"}},  {4, 3, {13, "-0.117", "2.196"}},
    {4, 3, {14, "0.041", "1.920"}},   {4, 3, {15, "0.203", "1.662"}},   {4, 3, {16, "0.129", "1.824"}},
    {4, 3, {17, "0.273", "1.547"}},   {4, 3, {18, "-0.084", "2.259"}},  {9, 0, {6, "-0.078", "-0.248"}},
    {9, 0, {7, "-0.086", "-0.220"}},  {9, 0, {8, "-0.091", "-0.199"}},  {9, 0, {9, "-0.086", "-0.206"}},
    {9, 0, {10, "-0.081", "-0.209"}}, {9, 0, {11, "-0.101", "-0.147"}}, {9, 0, {12, "-0.101", "-0.133"}},
    {9, 0, {13, "-0.116", "-0.085"}}, {9, 0, {14, "-0.106", "-0.087"}}, {9, 0, {15, "-0.060", "-0.155"}},
    {9, 0, {16, "-0.045", "-0.178"}}, {9, 0, {17, "0.008", "-0.272"}},  {9, 0, {18, "-0.054", "-0.170"}},
    {9, 1, {6, "-0.097", "-0.055"}},  {9, 1, {7, "-0.084", "-0.132"}},  {9, 1, {8, "-0.079", "-0.152"}},
    {9, 1, {9, "-0.084", "-0.128"}},  {9, 1, {10, "-0.092", "-0.097"}}, {9, 1, {11, "-0.102", "-0.061"}},
    {9, 1, {12, "-0.090", "-0.067"}}, {9, 1, {13, "-0.093", "-0.040"}}, {9, 1, {14, "-0.096", "-0.026"}},
    {9, 1, {15, "-0.062", "-0.093"}}, {9, 1, {16, "-0.048", "-0.120"}}, {9, 1, {17, "-0.038", "-0.154"}},
    {9, 1, {18, "-0.069", "-0.096"}}, {9, 2, {6, "-0.091", "-0.152"}},  {9, 2, {7, "-0.091", "-0.153"}},
    {9, 2, {8, "-0.118", "-0.104"}},  {9, 2, {9, "-0.079", "-0.218"}},  {9, 2, {10, "-0.047", "-0.303"}},
    {9, 2, {11, "-0.048", "-0.263"}}, {9, 2, {12, "-0.084", "-0.162"}}, {9, 2, {13, "-0.141", "-0.018"}},
    {9, 2, {14, "-0.123", "-0.050"}}, {9, 2, {15, "-0.070", "-0.140"}}, {9, 2, {16, "0.018", "-0.289"}},
    {9, 2, {17, "-0.095", "-0.087"}}, {9, 2, {18, "-0.041", "-0.190"}}, {9, 3, {6, "-0.109", "0.059"}},
    {9, 3, {7, "-0.104", "-0.030"}},  {9, 3, {8, "-0.103", "-0.066"}},  {9, 3, {9, "-0.097", "-0.104"}},
    {9, 3, {10, "-0.120", "-0.043"}}, {9, 3, {11, "-0.089", "-0.105"}}, {9, 3, {12, "-0.115", "-0.021"}},
    {9, 3, {13, "-0.051", "-0.148"}}, {9, 3, {14, "-0.063", "-0.103"}}, {9, 3, {15, "-0.043", "-0.139"}},
    {9, 3, {16, "-0.022", "-0.188"}}, {9, 3, {17, "0.048", "-0.342"}},  {9, 3, {18, "-0.197", "0.145"}},
    {24, 0, {8, "0.264", "1.505"}},   {24, 0, {9, "0.308", "1.443"}},   {24, 0, {10, "0.290", "1.557"}},
    {24, 0, {11, "0.242", "1.738"}},  {24, 0, {12, "0.165", "1.982"}},  {24, 0, {13, "0.007", "2.396"}},
    {24, 0, {14, "0.014", "2.483"}},  {24, 0, {15, "0.241", "2.163"}},  {24, 0, {16, "0.503", "1.764"}},
    {24, 0, {17, "0.762", "1.368"}},  {24, 0, {18, "0.678", "1.528"}},  {24, 1, {8, "0.247", "1.668"}},
    {24, 1, {9, "0.254", "1.710"}},   {24, 1, {10, "0.195", "1.933"}},  {24, 1, {11, "0.161", "2.091"}},
    {24, 1, {12, "0.185", "2.120"}},  {24, 1, {13, "0.294", "1.976"}},  {24, 1, {14, "0.450", "1.711"}},
    {24, 1, {15, "0.581", "1.486"}},  {24, 1, {16, "0.654", "1.366"}},  {24, 1, {17, "0.688", "1.290"}},
    {24, 1, {18, "0.520", "1.622"}},  {24, 2, {8, "0.097", "1.544"}},   {24, 2, {9, "0.255", "1.248"}},
    {24, 2, {10, "0.230", "1.428"}},  {24, 2, {11, "0.256", "1.438"}},  {24, 2, {12, "0.085", "1.936"}},
    {24, 2, {13, "-0.121", "2.476"}}, {24, 2, {14, "-0.115", "2.536"}}, {24, 2, {15, "0.170", "2.120"}},
    {24, 2, {16, "0.663", "1.299"}},  {24, 2, {17, "0.505", "1.618"}},  {24, 2, {18, "0.859", "1.053"}},
    {24, 3, {8, "-0.283", "2.990"}},  {24, 3, {9, "0.025", "2.062"}},   {24, 3, {10, "0.051", "2.028"}},
    {24, 3, {11, "0.078", "2.006"}},  {24, 3, {12, "0.225", "1.804"}},  {24, 3, {13, "0.418", "1.504"}},
    {24, 3, {14, "0.574", "1.257"}},  {24, 3, {15, "0.599", "1.281"}},  {24, 3, {16, "0.653", "1.175"}},
    {24, 3, {17, "0.713", "1.067"}},  {24, 3, {18, "-0.209", "2.896"}},
};

// The years of one band; false when one of them is not known.
bool WangBand(int paramsDefId, int group, int firstYear, int lastYear,
              std::vector<QVXConnectEquations::WangCoefficient>& years)
{
    // The caller's vector is emptied first, so it ends up holding this band and nothing left from
    // an earlier call.
    years.clear();
    // Both ends are included and the years come out in ascending order, whatever the order of
    // wangRows. Years 8 to 13 give six entries.
    for (int year = firstYear; year <= lastYear; ++year)
    {
        bool found = false;
        for (const WangRow& row : wangRows)
        {
            // The first match wins; a second row with the same variable, group and year would be
            // ignored.
            if (row.paramsDefId == paramsDefId && row.group == group && row.coefficient.ageYears == year)
            {
                years.push_back(row.coefficient);
                found = true;
                break;
            }
        }
        // Stops at the first gap. The years found before it are still in the vector, so the result
        // is of use only when true is returned.
        if (!found)
            return false;
    }
    return true;
}

// Compares without regard to case. The lengths are compared first, since strcasecmp stops at the
// first null character and would not see a difference behind it.
bool EqualsNoCase(const std::string& left, const std::string& right)
{
    return left.size() == right.size() && strcasecmp(left.c_str(), right.c_str()) == 0;
}
} // namespace

// Rewrites the eight equation texts of each variable in wangVariables. It works on a connection
// that is already open and closes it on every way out. The texts are all built in memory before
// the first UPDATE, and the updates share one transaction. A database without this author has
// nothing to update and counts as success.
bool CQVXConnectApp::UpdateWangEquations()
{
    std::string authorKey;
    // Keeps a failed query apart from an author that is not there: both leave authorKey empty, but
    // the first is an error and the second is not.
    bool authorRead = false;
    {
        // The recordset lives in its own block, so it is gone before any CloseConnection below.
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
        // The error text is fetched while the connection is still open; the other methods keep the
        // same order.
        SetUtilityError(DatabaseErrorText());
        CloseConnection();
        return false;
    }
    // No author row means no equations of this kind to correct, so the command ends well without a
    // write.
    if (authorKey.empty())
    {
        CloseConnection();
        return true;
    }
    // Every text first: the rows change only when all of them are known.
    std::vector<std::vector<std::string>> texts;
    // The entries of texts follow wangVariables one for one; the update loop further down uses the
    // same index for both.
    for (const WangVariable& variable : wangVariables)
    {
        // Eight texts for one variable, pushed in the order of wangColumns: for each group the
        // pediatric text, then the adolescent one.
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
                // Reached before any transaction has begun, so the database is as it was found.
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
    // The column names come from a constant table, so they can be joined into the statement; the
    // texts and keys are bound. The result has ten placeholders: eight for the columns, then
    // ParamsDefID and the author key.
    std::string sql = "Update PredVariable SET ";
    for (size_t column = 0; column < std::size(wangColumns); ++column)
        sql += std::string(column == 0 ? "" : ", ") + wangColumns[column] + "=?";
    sql += " WHERE ParamsDefID=? AND PredVariableType=0 AND PredAuthorGUID=?";
    QVXDbTransaction transaction(*m_pConnection);
    bool succeeded = true;
    // The first failing update ends the loop, and the commit after it is then skipped.
    for (size_t index = 0; succeeded && index < std::size(wangVariables); ++index)
    {
        // The values must follow the placeholders exactly: the eight texts, then the variable,
        // then the author.
        std::vector<QVXDbValue> values;
        for (const std::string& text : texts[index])
            values.push_back(QVXDbValue::Text(text));
        values.push_back(QVXDbValue::Int32(wangVariables[index].paramsDefId));
        values.push_back(QVXDbValue::Text(authorKey));
        succeeded = m_pConnection->Execute(sql, values);
    }
    // The commit counts towards the result, so a commit that fails is reported like a failed
    // update.
    succeeded = succeeded && transaction.Commit();
    if (!succeeded)
        SetUtilityError(DatabaseErrorText());
    CloseConnection();
    return succeeded;
}

// Works in two steps on an open connection, which it closes at the end. First the equations of an
// existing Harris-Benedict author are overwritten; then each author from MetabolicAuthors that is
// not in the database is added with its equation row. Authors already there are left as they are,
// so a second run adds no duplicates.
bool CQVXConnectApp::UpdateMetabolicEquations()
{
    // Gives two answers: the return value says whether the lookup worked, the key whether the
    // author exists. True with an empty key means the author is not there. The key is cleared
    // first because one string serves all lookups, and a key left from the previous author would
    // make the next one look present.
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
    // The assignment inside the condition is intended: a failed lookup has to stay in succeeded,
    // while a missing author skips the update and leaves succeeded true.
    if ((succeeded = findAuthor("Harris-Benedict", key)) && !key.empty())
    {
        using namespace QVXConnectEquations;
        // The same male text goes into all four male columns and the same female text into all
        // four female ones. The update is limited to the resting metabolic rate, so the author's
        // other variables are not touched.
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
        // Goes on to the next author in three cases: an earlier step failed, in which case no
        // further query is sent; this lookup failed; or the author already exists. Only a lookup
        // that worked and left the key empty reaches the inserts.
        if (!succeeded || !(succeeded = findAuthor(author.name, key)) || !key.empty())
            continue;
        // The author and its equation row are written together.
        QVXDbTransaction transaction(*m_pConnection);
        // The lookup left the key empty; the new GUID now ties the author row to its equation row.
        key = NewGuidString();
        QVXDbValue male = QVXDbValue::Text(author.maleText);
        QVXDbValue female = QVXDbValue::Text(author.femaleText);
        QVXDbValue variable = QVXDbValue::Int32(restingMetabolicRateVariable);
        succeeded =
            m_pConnection->Execute("INSERT INTO GXPredAuthor (GXPredAuthorGUID,GXPredAuthorName) VALUES(?,?)",
                                   {QVXDbValue::Text(key), QVXDbValue::Text(author.name)});
        // For such an author the pediatric and obese columns are not named in the INSERT, so they
        // take the table's defaults. In either branch the second INSERT is skipped when the first
        // one failed.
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
        // Each author has a transaction of its own, so authors committed before a failure stay in
        // the database and a later run continues with those still missing.
        succeeded = succeeded && transaction.Commit();
    }
    if (!succeeded)
        SetUtilityError(DatabaseErrorText());
    CloseConnection();
    return succeeded;
}

// Makes this author the selected one for senior men and women, for the variables in
// wassermanVariables. It expects an open connection and closes it. A missing author changes
// nothing and still counts as success.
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
                // The name is compared here and not in the SQL, so upper and lower case do not
                // matter whatever the database's own rules are. The loop does not stop at a match:
                // with several matching rows the last one read is used.
                if (EqualsNoCase(GetFieldString(authors, "GXPredAuthorName"), "Wasserman"))
                    authorKey = GetFieldString(authors, "GXPredAuthorGUID");
            }
            // Checked after the loop, because a read error on the way could otherwise pass for the
            // end of the rows.
            succeeded = !authors.Failed();
        }
    }
    // Without the author the stored selection stays.
    if (succeeded && !authorKey.empty())
    {
        // Both variables change together or the commit is not reached.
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

// Opens its own connection, then walks the Hardware table and rewrites the description and
// capability flags of the rows whose id is in hardwareRows. Rows are edited in place; none is
// added or removed. All edits share one transaction, committed only after the last row has been
// read and written without an error.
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
        // The inner block ends the recordset and the transaction before CloseConnection is called.
        QVXDbTransaction transaction(*m_pConnection);
        // The table and its key column are named because rows are written back through this
        // recordset; the recordsets that only read are given just the connection.
        QVXRecordset hardware(*m_pConnection, "Hardware", "HardwareID");
        if (hardware.Open("Select * from Hardware"))
        {
            // From here on success is assumed until a step fails, so an empty table is a success
            // too.
            succeeded = true;
            for (; succeeded && !hardware.IsEOF(); hardware.MoveNext())
            {
                // The id is taken as a single byte, 0 to 255.
                int id = static_cast<uint8_t>(GetFieldInt(hardware, "HardwareID"));
                for (const HardwareCapabilities& row : hardwareRows)
                {
                    if (row.hardwareId != id)
                        continue;
                    // When Edit fails, the Update below is skipped and the outer loop ends, so the
                    // transaction is not committed.
                    succeeded = hardware.Edit();
                    // The description comes from the program's own list of hardware names and
                    // replaces whatever text was stored.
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
            // The commit comes last in the chain: it runs only when each edit worked and the
            // recordset reports no read error.
            succeeded = succeeded && !hardware.Failed() && transaction.Commit();
        }
    }
    if (!succeeded)
        SetUtilityError(DatabaseErrorText());
    CloseConnection();
    return succeeded;
}

// Brings the rows with ids 0 to 20 into line: 0 to 3 get their label and are shown, 4 to 20 are
// hidden but keep their label. Rows that do not exist are not created. It uses a connection opened
// beforehand and closes it; the edits are committed together or not at all.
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
                // Read as a byte, so a stored -1 becomes 255 and falls among the rows that are
                // left alone.
                int id = static_cast<uint8_t>(GetFieldInt(rows, "VisitAuxDataID"));
                if (id > lastHiddenAuxDataId)
                    continue;
                succeeded = rows.Edit();
                // Ids from 4 on find no entry here, so their stored label stays.
                for (const AuxDataRow& label : auxDataLabels)
                {
                    if (label.id == id)
                        SetFieldString(rows, "VisitAuxDataLabel", label.label);
                }
                // With four labels, id 3 gives true and id 4 gives false. Adding a label with the
                // next id therefore also makes its row visible.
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

// Picks the shared_buffers size from the machine's physical memory. The division drops the
// remainder, so a limit holds until the next full million: 128,999,999 bytes count as 128 and give
// 32, while 129,000,000 count as 129 and give 64. More memory never gives more than 128.
int CQVXConnectApp::ServerMemoryLimitMegabytes(uint64_t physicalBytes)
{
    uint64_t millions = physicalBytes / 1000000;
    if (millions <= smallMemoryMillions)
        return 32;
    if (millions <= mediumMemoryMillions)
        return 64;
    return 128;
}

// Writes a new shared_buffers value into the configuration of a PostgreSQL server. An embedded
// database has no such setting; the person is told so and the command succeeds without opening a
// connection.
bool CQVXConnectApp::SetServerMemory(const std::string& server, const std::string& saPassword, int authMode)
{
    if (IsEmbedded(server))
    {
        SayNotApplicable("server memory settings");
        return true;
    }
    // Only 32, 64 or 128 can come out, and the number is formatted into the statement because
    // ALTER SYSTEM takes no bound parameters. PostgreSQL also refuses ALTER SYSTEM inside a
    // transaction block, so this call must not be wrapped in a QVXDbTransaction.
    const int limit = ServerMemoryLimitMegabytes(physicalMemoryBytes());
    // The server takes the setting only from a superuser, and only into its
    // configuration file: an installer must hear both, never a bare success.
    if (!OpenConnection(BuildConnectionString(server, "master", std::string(), saPassword, authMode)) ||
        !m_pConnection->ExecuteScript(QVXFormat("ALTER SYSTEM SET shared_buffers = '%dMB'", limit)))
    {
        // One message covers both a failed login and a refused statement; the database's own error
        // at its end tells them apart.
        SetUtilityError(QVXFormat("The server's memory (shared_buffers) was not set; this needs a superuser "
                                  "login. %s",
                                  LastDatabaseError().c_str()));
        CloseConnection();
        return false;
    }
    CloseConnection();
    Prompts().ShowMessage(CommandWord(),
                          QVXFormat("shared_buffers is set to %dMB in the server's configuration; "
                                    "it takes effect when the PostgreSQL server is restarted.",
                                    limit));
    return true;
}

// Adds one row to the audit database, first making that database when it is embedded and absent or
// empty. The caller supplies the type and the text; the time, the workstation name and a new GUID
// are filled in here, and Data1, AppID and AnyChanges are stored as 0.
bool CQVXConnectApp::AddAuditRecord(const std::string& auditData, int auditType, const std::string& server,
                                    const std::string& user, const std::string& password)
{
    QVXConnectTarget target = BuildConnectionString(server, "QVXAudit", user, password, 1);
    // The workstation's data store makes a missing embedded audit database
    // with the newest schema when it first opens it; on a cart where that
    // has not happened yet the audit row needs it all the same. A file
    // that is there but empty is made into one too, and the person told.
    const std::string path = target.valid ? SQLiteDatabasePath(target.settings) : std::string();
    // Kept apart from makeEmbedded because it decides the clean-up: only a file that was not there
    // before this call may be deleted after a failure. The order of the tests matters too, since
    // path is empty for an invalid target.
    const bool missing =
        target.valid && target.settings.backend == QVXDbBackend::SQLite && ::access(path.c_str(), F_OK) != 0;
    // True for an absent file and for one that is there but empty. An embedded database with
    // content gives false, so it is opened as it is and no schema revisions are applied to it
    // here.
    const bool makeEmbedded = missing || (target.valid && target.settings.backend == QVXDbBackend::SQLite &&
                                          QVXIsEmptyDatabaseFile(path));
    // Set for this case alone, so in the other cases this method does not ask for a database to be
    // created.
    if (makeEmbedded)
        target.settings.createIfMissing = true;
    if (!OpenConnection(target) ||
        (makeEmbedded && !ApplySchemaRevisions(*m_pConnection, QVXDbDatabaseKind::Audit)))
    {
        // The error is read first, then the connection is closed, and only then is the file
        // removed, so that it is not deleted while still open.
        SetUtilityError(LastDatabaseError());
        CloseConnection();
        // No empty file of its own is left to fail the next run.
        if (missing)
            ::unlink(path.c_str());
        return false;
    }
    // The row carries the workstation's local time, not UTC.
    std::tm now = QVXGetWallClock().LocalNow();
    TIMESTAMP_STRUCT time;
    // std::tm counts years from 1900 and months from 0, while the timestamp wants calendar values:
    // March 2024 arrives as 124 and 2 and is stored as 2024 and 3. Day, hour, minute and second
    // need no shift.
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
        SetUtilityError(LastDatabaseError());
    CloseConnection();
    return succeeded;
}
