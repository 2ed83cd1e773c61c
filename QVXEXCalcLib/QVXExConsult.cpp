/*
 * Builds the text of an exercise consult from a visit's measurements and a doctor's rule files.
 * Run loads the visit's data first, because that also decides which of two file pairs applies;
 * then it reads limits and statement library, evaluates the rules and turns the collected
 * statement numbers into text. Numbers, not texts, travel between the steps: BuildText looks them
 * up in the statement table and fills in the limit values at the end. File names and test texts
 * must be set before Run.
 */
#include "QVXExConsult.h"

#include "QVXAssert.h"
#include "QVXFVCEffortsCollection.h"
#include "QVXGlobalHelpers.h"
#include "QVXGXDerivedData.h"
#include "QVXLine.h"
#include "QVXMVVEffortsCollection.h"
#include "QVXPFConsult.h"
#include "QVXPFEffort.h"
#include "QVXVariable.h"
#include "QVXVisit.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <strings.h>
#include <fstream>
#include <sys/stat.h>

namespace
{
// The derived-data calculation and the variable (for its units) of each EX
// data number.
struct ExDataSource
{
    // Added to 3000 to form the number a summary is asked for by.
    int calc;
    // Serves the unit conversion alone and need not match the calculation: 171 is converted with
    // the units of variable 3131.
    int variableId;
};
// The position in the table is the EX data number, so the order must not change: number 4 is
// calculation 32. A calculation may stand twice, as 131 does at 19 and 31.
constexpr ExDataSource exDataSources[QVXExConsult::ExDataCount] = {
    {58, 3058},  {59, 3059},  {57, 3057},  {60, 1060},  {32, 3032},  {61, 3061},  {62, 3062},  {28, 3028},
    {196, 3196}, {68, 3068},  {67, 1067},  {145, 3145}, {151, 3151}, {152, 3152}, {106, 3106}, {523, 3523},
    {524, 3524}, {525, 3525}, {585, 3585}, {131, 3131}, {73, 1073},  {71, 1071},  {47, 3047},  {114, 1114},
    {115, 1115}, {124, 1124}, {37, 3037},  {38, 3038},  {171, 3131}, {532, 3131}, {46, 3046},  {131, 3131},
    {41, 1041},  {39, 1039},  {121, 1121}, {69, 1072},  {70, 1070},  {101, 1101},
};
// Summary types of the kinds rest, AT, peak, predicted and max work.
constexpr int summaryTypes[QVXExConsult::ExDataKindCount] = {10202, 10203, 10205, 10201, 10206};
constexpr int invalidSummaryType = 10200;

constexpr int elapsedTimeCalc = 22;
constexpr int pHCalc = 525;
constexpr int eventVariable37 = 3037;
constexpr int eventVariable38 = 3038;
constexpr int MVVParameter = 48;
constexpr int FEV1Parameter = 4;
constexpr int secondParameter = 2;

// The limit ordinals whose values the statements show as percentages.
bool IsPercentOrdinal(int ordinal)
{
    for (int percent : {9, 10, 11, 18, 19, 20, 21, 26, 27, 45, 46, 47, 64})
    {
        if (ordinal == percent)
            return true;
    }
    return false;
}

// A folder of that name does not count; a symbolic link to a regular file does, since stat follows
// links.
bool FileExists(const std::string& path)
{
    struct stat status = {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::string WithoutLeadingBlanks(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first);
}

// Takes off the carriage return of a Windows line end, which would otherwise become part of a
// statement's text.
bool ReadLine(std::ifstream& file, std::string& line)
{
    if (!std::getline(file, line))
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

// The first token of the line (empty when the line starts with a blank),
// then the rest without its leading blanks.
void SplitFirstToken(const std::string& line, std::string& token, std::string& rest)
{
    // "12  Text" gives "12" and "Text", and a single word gives itself and an empty rest. An
    // indented line gives an empty token, by which the library reader knows a continuation.
    const size_t end = line.find_first_of(" \t");
    token = line.substr(0, end);
    rest = end == std::string::npos ? std::string() : WithoutLeadingBlanks(line.substr(end));
}
} // namespace

QVXExConsult::QVXExConsult() = default;
QVXExConsult::~QVXExConsult() = default;

// Plain file names, looked up in m_configFolder when Run opens them. This pair applies when a
// blood gas was found at the end of exercise, and also when recovery starts too early to look for
// one.
void QVXExConsult::SetEXFiles(const std::string& libraryName, const std::string& limitsName)
{
    m_EXLibraryName = libraryName;
    m_EXLimitsName = limitsName;
}

// The second pair, used when the blood-gas value at the end of exercise is missing.
void QVXExConsult::SetNBGFiles(const std::string& libraryName, const std::string& limitsName)
{
    m_NBGLibraryName = libraryName;
    m_NBGLimitsName = limitsName;
}

// These texts are joined to statements 10 and 50 to 54 while the library is read, so a change
// after Run does not reach the finished consult.
void QVXExConsult::SetTestTexts(const std::string& stoppedReason, const std::string& ECGBefore,
                                const std::string& ECGDuring, const std::string& ECGAfter,
                                const std::string& protocolName)
{
    m_stoppedReason = stoppedReason;
    m_ECGBefore = ECGBefore;
    m_ECGDuring = ECGDuring;
    m_ECGAfter = ECGAfter;
    m_protocolName = protocolName;
}

// Times set here, like the lung values and EX data set by hand, last until a Run loads a visit's
// exercise data and replaces them.
void QVXExConsult::SetExerciseWindow(double exerciseStartSeconds, double recoveryStartSeconds)
{
    m_exerciseStartSeconds = exerciseStartSeconds;
    m_recoveryStartSeconds = recoveryStartSeconds;
}

void QVXExConsult::SetLungValues(float age, float MVV, float FEV1, float parameter2, float FEV1Predicted,
                                 float parameter2Predicted)
{
    m_age = age;
    m_MVV = MVV;
    m_FEV1 = FEV1;
    m_parameter2 = parameter2;
    m_FEV1Predicted = FEV1Predicted;
    m_parameter2Predicted = parameter2Predicted;
}

// A bad number or kind is reported and gives 0, the same value that stands for a reading that is
// not available.
double QVXExConsult::GetExData(int number, int kind) const
{
    if (number < 0 || number >= ExDataCount)
    {
        QVX_REPORT("Invalid EX data number: %d.", number);
        return 0.0;
    }
    if (kind < 0 || kind >= ExDataKindCount)
    {
        QVX_REPORT("Invalid Ex data type: %d.", kind);
        return 0.0;
    }
    return m_exData[static_cast<size_t>(number)][static_cast<size_t>(kind)];
}

// Nothing is converted here: the value should already be in the conventional units that
// LoadExerciseData stores.
void QVXExConsult::SetExData(int number, int kind, double value)
{
    if (number < 0 || number >= ExDataCount)
    {
        QVX_REPORT("Invalid EX data number: %d.", number);
        return;
    }
    if (kind < 0 || kind >= ExDataKindCount)
    {
        QVX_REPORT("Invalid Ex data type: %d.", kind);
        return;
    }
    m_exData[static_cast<size_t>(number)][static_cast<size_t>(kind)] = value;
}

double QVXExConsult::GetLimit(int ordinal) const
{
    // LimitCount itself is valid, because ordinals run from 1 and the array has a place 0 in front
    // of them. Unlike a bad EX data number, a bad ordinal is not reported.
    if (ordinal < 0 || ordinal > LimitCount)
        return 0.0;
    return m_limits[static_cast<size_t>(ordinal)];
}

void QVXExConsult::SetLimit(int ordinal, double value)
{
    // Limit 0 is never set.
    if (ordinal >= 1 && ordinal <= LimitCount)
        m_limits[static_cast<size_t>(ordinal)] = value;
}

bool QVXExConsult::HasStatement(int32_t number) const
{
    return std::find(m_statements.begin(), m_statements.end(), number) != m_statements.end();
}

// Takes out the first occurrence only; a number that stands twice in the list remains once.
void QVXExConsult::RemoveStatement(int32_t number)
{
    const auto found = std::find(m_statements.begin(), m_statements.end(), number);
    if (found != m_statements.end())
        m_statements.erase(found);
}

// Without exercise data the rule files are not read and the rules are not evaluated, but the
// closing statements are still added and a text is built.
void QVXExConsult::Run(QVXVisit* visit)
{
    if (visit == nullptr)
    {
        QVX_REPORT("Visit not initialized.");
        return;
    }
    m_visit = visit;
    // Statements of an earlier visit would otherwise be printed again.
    m_statements.clear();
    if (!LoadExerciseData())
        AddStatement(0);
    else
    {
        // Both files are read after the load, which sets m_NBGFiles, and before BuildText, which
        // needs their limits and texts.
        ReadLimitsFile();
        ReadStatementLibrary();
        // The head of the consult: protocol, reason for stopping, then the ECG before, during and
        // after, as the library reader completes them for 50 to 54. Each 0 is a line break, so two
        // in a row after a statement leave an empty line.
        for (int32_t number : {50, 0, 51, 0, 0, 52, 0, 53, 0, 54, 0, 0})
            AddStatement(number);
        Evaluate();
    }
    // The closing part stands in both cases; 300 is the doctor's name.
    for (int32_t number : {0, 0, 298, 0, 0, 0, 0, 299, 0, 300, 0})
        AddStatement(number);
    BuildText();
}

// False means that the visit has no suitable test or the derived data could not be set up. Single
// missing readings do not make it fail; they are stored as 0.
bool QVXExConsult::LoadExerciseData()
{
    if (m_visit == nullptr)
    {
        QVX_REPORT("Visit not initialized.");
        return false;
    }
    QVXVisit& visit = *m_visit;
    // One of the five test flags is enough.
    if (!visit.GetTestFlag(QVXVisit::TreadmillTest) && !visit.GetTestFlag(QVXVisit::BikeTest) &&
        !visit.GetTestFlag(QVXVisit::NKTVentTest) && !visit.GetTestFlag(QVXVisit::NKTCanopyTest) &&
        !visit.GetTestFlag(QVXVisit::NKTStandardTest))
        return false;
    // Created at first use and kept for later runs; Initialize then hands it the data of the
    // current visit.
    if (!m_derivedData)
        m_derivedData = std::make_unique<QVXGXDerivedData>();
    QVXGXDerivedData& derived = *m_derivedData;
    QVXGXTest& test = visit.GetGXTest();
    if (!derived.Initialize(&test.GetRawData(), &test.GetManuallyEnteredData(), visit.GetPatient(), &visit))
        return false;
    // The summaries and cell values read below are results of this calculation, so it must run
    // first.
    derived.Compute(m_avgType, true);

    // Without a blood gas at the end of exercise the second doctor's files
    // apply. The exercise ends with the breath before the recovery-start
    // breath; on averaged rows a window without a breath there holds no
    // reading, and the last one before it that holds breaths tells.
    m_NBGFiles = false;
    const int recoveryStart = derived.GetRecoveryStartBreath();
    // With a recovery start below 2 no last exercise row is looked for, and the first pair of
    // files stays chosen.
    if (recoveryStart >= 2)
    {
        const int lastExerciseRow = derived.PreviousRowWithBreaths(recoveryStart + 1);
        // The pH alone decides: if it is missing in that row, the blood gas counts as not taken.
        m_NBGFiles = QVXGXDerivedData::IsMissingInput(derived.GetCellValue(lastExerciseRow, pHCalc, true));
    }

    for (int number = 0; number < ExDataCount; ++number)
    {
        const ExDataSource& source = exDataSources[number];
        QVXVariable variable;
        variable.SetVariableId(source.variableId);
        for (int kind = 0; kind < ExDataKindCount; ++kind)
        {
            // For EX data number 0 at rest this asks for summary 3058 of type 10202.
            double value = derived.GetSummaryValue(3000 + source.calc, summaryTypes[kind]);
            // The rules read 0 as "not available"; an empty summary is that.
            if (value >= QVXGXDerivedData::EMPTY)
                value = 0.0;
            // The empty mark has to be replaced before this step, since a converted mark might no
            // longer be recognised. If the conversion gives NoValue, the value is kept
            // unconverted.
            const double converted = variable.ConvertUnits(value, QVXVariable::SI, QVXVariable::Conventional);
            m_exData[static_cast<size_t>(number)][static_cast<size_t>(kind)] =
                converted == QVXVariable::NoValue ? value : converted;
        }
    }

    m_age = static_cast<float>(visit.GetAge());
    // Set to 0 first, so that a visit without these efforts does not keep the values of the one
    // before.
    m_MVV = m_FEV1 = m_parameter2 = m_FEV1Predicted = m_parameter2Predicted = 0.0F;
    if (QVXPFEffort* MVVEffort = visit.GetMVVEfforts().GetKind2Effort())
        m_MVV = static_cast<float>(MVVEffort->GetVariable(MVVParameter));
    QVXFVCEffortsCollection& FVCEfforts = visit.GetFVCEfforts();
    if (QVXPFEffort* best = FVCEfforts.GetKind2Effort())
    {
        m_FEV1 = static_cast<float>(best->GetVariable(FEV1Parameter));
        m_parameter2 = static_cast<float>(best->GetVariable(secondParameter));
    }
    // The predicted values come from the first effort marked as predicted; later ones are not
    // looked at.
    for (int index = 0; index < FVCEfforts.GetCount(); ++index)
    {
        QVXPFEffort* effort = FVCEfforts.GetItem(index);
        if (effort != nullptr && effort->GetEffortTypeID() == QVXPFEffort::KindPredicted)
        {
            m_FEV1Predicted = static_cast<float>(effort->GetVariable(FEV1Parameter));
            m_parameter2Predicted = static_cast<float>(effort->GetVariable(secondParameter));
            break;
        }
    }

    // Rounds to a tenth of a second: 123.46 is multiplied to 1234.6, rounded to 1235 and divided
    // to 123.5. A negative breath number means there is no such breath and gives 0.
    auto elapsed = [&derived](int breath) {
        return breath < 0 ? 0.0
                          : std::round(derived.GetCellValue(breath, elapsedTimeCalc, false) * 10.0) / 10.0;
    };
    m_exerciseStartSeconds = elapsed(derived.GetExerciseStartBreath());
    m_recoveryStartSeconds = elapsed(recoveryStart);

    const QVXMenSourceData& events = test.GetManuallyEnteredData();
    const QVXOleDateTime start = test.GetStartTime();
    for (int event = 0; event < events.GetEventCount(); ++event)
    {
        QVXOleDateTime time;
        events.GetEvent(event, time);
        Event reading;
        // An event timed before the start of the test is placed at second 0.
        const long long seconds = QVXGXDerivedData::SecondsBetween(start, time);
        reading.elapsedSeconds = seconds > 0 ? static_cast<int32_t>(seconds) : 0;
        bool any = false;
        for (int item = 0; item < events.GetEventDataCount(event); ++item)
        {
            int dataId = 0;
            double value = 0.0;
            events.GetEventData(event, item, dataId, value);
            // The comma joins both assignments into one statement, so any is set only when the id
            // matches.
            if (dataId == eventVariable37)
                reading.value3037 = value, any = true;
            else if (dataId == eventVariable38)
                reading.value3038 = value, any = true;
        }
        // Events with neither of the two values are left out. A flag is used instead of testing
        // the values, so that a reading of 0 still counts.
        if (any)
            m_events.push_back(reading);
    }
    return true;
}

// Tries the exact name first, then searches the folder without regard to letter case, so
// "rules.lib" also finds "RULES.LIB". If neither exists the exact path is returned for the caller
// to report; an empty result means an invalid name. Folder and name are joined as they are, so a
// nonempty m_configFolder must end with a separator.
std::string QVXExConsult::RuleFilePath(const std::string& name) const
{
    // The name comes from the doctor's record: it names a file of the
    // folder and nothing else.
    if (name.empty() || SanitizeFileNamePart(name) != name)
    {
        // A name that sanitizing would alter is refused as a whole, not used in its altered form.
        QVX_REPORT("Invalid rule file name: %s.", name.c_str());
        return std::string();
    }
    const std::string path = m_configFolder + name;
    if (FileExists(path))
        return path;
    // Names written where letter case does not count may differ in case
    // from the file in the folder.
    std::error_code error;
    // The forms with an error code keep a missing or unreadable folder from throwing; the loop
    // ends and the exact path is returned.
    for (std::filesystem::directory_iterator entry(m_configFolder.empty() ? "." : m_configFolder, error), end;
         !error && entry != end; entry.increment(error))
    {
        if (strcasecmp(entry->path().filename().c_str(), name.c_str()) == 0)
            return m_configFolder + entry->path().filename().string();
    }
    return path;
}

// Each format takes the path as its only argument. The path is also handed back for the caller's
// later messages; an empty one has already been reported by RuleFilePath.
bool QVXExConsult::OpenRuleFile(const std::string& name, const char* missingFormat, const char* openFormat,
                                std::ifstream& file, std::string& path) const
{
    path = RuleFilePath(name);
    if (path.empty())
        return false;
    if (!FileExists(path))
    {
        QVX_REPORT(missingFormat, path.c_str());
        return false;
    }
    file.open(path);
    if (!file)
    {
        QVX_REPORT(openFormat, path.c_str());
        return false;
    }
    return true;
}

// The layout is fixed: three lines skipped, the ATVO2 flag, the MVVFEV factor, two lines skipped,
// then one line for each limit from 1 up. Values are stored as they are read, so a file that is
// missing or ends early leaves the remaining ones as they were.
void QVXExConsult::ReadLimitsFile()
{
    std::string path;
    std::ifstream file;
    if (!OpenRuleFile(m_NBGFiles ? m_NBGLimitsName : m_EXLimitsName, "DrLmt file: %s does not exist.",
                      "Can't open DrLmt file: %s.", file, path))
        return;
    std::string line;
    auto skip = [&](int count)
    {
        for (int index = 0; index < count; ++index)
        {
            if (!ReadLine(file, line))
            {
                QVX_REPORT("Should be more lines in DrLmt file: %s.", path.c_str());
                return false;
            }
        }
        return true;
    };
    // A name token, then the value.
    auto readValue = [&](double& value)
    {
        if (!ReadLine(file, line))
            return false;
        QVXLine reader;
        reader.SetLine(line);
        // The name is stepped over without being compared: the position of a line alone tells
        // which value it holds.
        reader.NextToken();
        reader.NextToken();
        reader.GetTokenDouble(value);
        return true;
    };
    if (!skip(3))
        return;
    double value = 0.0;
    if (!readValue(value))
    {
        QVX_REPORT("No ATVO2 flag value in DrLmt file: %s.", path.c_str());
        return;
    }
    m_ATVO2Flag = TruncateToInt(value);
    if (!readValue(value))
    {
        QVX_REPORT("No MVVFEV factor in DrLmt file: %s.", path.c_str());
        return;
    }
    m_MVVFEV1Factor = value;
    if (!skip(2))
        return;
    for (int ordinal = 1; ordinal <= LimitCount; ++ordinal)
    {
        if (!readValue(value))
        {
            QVX_REPORT("No limit lines in DrLmt file: %s.", path.c_str());
            return;
        }
        m_limits[static_cast<size_t>(ordinal)] = value;
    }
}

// Fills a table indexed by statement number. The second token of the first line gives the highest
// number; after that, a line starting with a digit opens a statement and other lines continue it.
// A bad header leaves the table empty, while a later stop keeps what was read so far.
void QVXExConsult::ReadStatementLibrary()
{
    // Emptied before the file is opened, so that a failure does not leave the texts of another
    // library in use.
    m_statementTable.clear();
    std::string path;
    std::ifstream file;
    if (!OpenRuleFile(m_NBGFiles ? m_NBGLibraryName : m_EXLibraryName, "Med Lib file: %s does not exist.",
                      "Can't open Med Lib file: %s.", file, path))
        return;
    std::string line;
    if (!ReadLine(file, line))
    {
        QVX_REPORT("No more lines for Med Lib file: %s.", path.c_str());
        return;
    }
    QVXLine header;
    header.SetLine(line);
    header.NextToken();
    header.NextToken();
    int32_t count = 0;
    header.GetTokenLong(count);
    // A damaged file may name any count: the table is sized by it.
    if (count < 1 || count > QVXPFConsult::MAXIMUM_STATEMENT_COUNT)
    {
        QVX_REPORT("Invalid statement count: %d", count);
        return;
    }
    // One place more than the count, so that the highest number has an entry. Place 0 is not
    // printed, since BuildText takes 0 as a line break.
    m_statementTable.assign(static_cast<size_t>(count) + 1, std::string());
    int current = -1;
    while (ReadLine(file, line))
    {
        std::string token;
        std::string rest;
        SplitFirstToken(line, token, rest);
        // A digit in the first column opens a statement, so a continuation line must be indented
        // or begin with something else.
        if (!token.empty() && std::isdigit(static_cast<unsigned char>(token[0])))
        {
            int number = -1;
            try
            {
                // Throws when the digits do not fit an int. Conversion stops at the first other
                // character, so "12." counts as 12.
                number = std::stoi(token);
            }
            catch (const std::exception&)
            {
                number = -1;
            }
            // A number the table has no entry for cannot be stored.
            if (number < 0 || number > count)
            {
                QVX_REPORT("Invalid statement number: %d", number);
                // Continuation lines after a bad number belong to no statement; the first of them
                // ends the reading below.
                current = -1;
                continue;
            }
            current = number;
            std::string& entry = m_statementTable[static_cast<size_t>(number)];
            // Some statements are completed with the visit's texts: a line "51 Stopped:" and the
            // reason "fatigue" give "Stopped: fatigue". Continuation lines are appended after the
            // added text.
            switch (number)
            {
            case 10:
                entry = rest + " " + m_stoppedReason + ".";
                break;
            case 50:
                entry = rest + " " + m_protocolName;
                break;
            case 51:
                entry = rest + " " + m_stoppedReason;
                break;
            case 52:
                entry = rest + " " + m_ECGBefore;
                break;
            case 53:
                entry = rest + " " + m_ECGDuring;
                break;
            case 54:
                entry = rest + " " + m_ECGAfter;
                break;
            case 300:
                // The doctor's name replaces the text on this line of the file.
                entry = m_doctorName;
                break;
            default:
                entry = rest;
                break;
            }
            continue;
        }
        if (current < 0)
        {
            QVX_REPORT("Invalid statement number: %d", -1);
            return;
        }
        // "12 Normal" followed by an indented "response." becomes "Normal response.", with a
        // single blank between the two.
        m_statementTable[static_cast<size_t>(current)] += " " + WithoutLeadingBlanks(line);
    }
}

std::string QVXExConsult::FormatLimit(int ordinal) const
{
    double value = m_limits[static_cast<size_t>(ordinal)];
    if (IsPercentOrdinal(ordinal))
        value *= 100;
    const int decimals = value < 0 ? 2 : value < 10 ? 2 : value < 30 ? 1 : 0;
    return QVXFormat("%.*lf", decimals, value);
}

// Replaces a caret and number by the value of that limit: with limit 5 at 1.25, "above ^5" becomes
// "above 1.25". At a bad placeholder it is reported and the text returned with the values filled
// in so far.
std::string QVXExConsult::FillLimits(const std::string& statement) const
{
    std::string text = statement;
    size_t caret = text.find('^');
    while (caret != std::string::npos)
    {
        size_t end = caret + 1;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
            ++end;
        const size_t length = end - caret - 1;
        if (length == 0)
        {
            QVX_REPORT("Invalid limit length: %d.", 0);
            return text;
        }
        const std::string digits = text.substr(caret + 1, length);
        // Long digit runs are no ordinal either.
        const int ordinal = length > 3 ? LimitCount + 1 : std::stoi(digits);
        if (ordinal > LimitCount)
        {
            QVX_REPORT("Invalid limit ordinal: %d.", ordinal);
            return text;
        }
        const std::string placeholder = "^" + digits;
        const std::string value = FormatLimit(ordinal);
        // Fills this ordinal wherever it stands. A match followed by a further digit is part of a
        // longer number: ^1 must leave ^12 alone, which gets its own turn.
        size_t at = text.find(placeholder);
        while (at != std::string::npos)
        {
            const size_t after = at + placeholder.size();
            if (after < text.size() && std::isdigit(static_cast<unsigned char>(text[after])))
            {
                at = text.find(placeholder, after);
                continue;
            }
            text.replace(at, placeholder.size(), value);
            // The search goes on behind the inserted value. Each outer pass removes at least the
            // placeholder it began with, and a formatted value holds no caret, so the loop ends.
            at = text.find(placeholder, at + value.size());
        }
        caret = text.find('^');
    }
    return text;
}

// Starts from an empty text and leaves the table with its placeholders, since limits are filled
// into a copy of each statement.
void QVXExConsult::BuildText()
{
    m_consult.clear();
    const int32_t size = static_cast<int32_t>(m_statementTable.size());
    for (int32_t number : m_statements)
    {
        if (number <= 0)
        {
            m_consult += "\r\n";
            continue;
        }
        // The table has one place more than its highest number: with a count of 300 the size is
        // 301, so 300 is printed and 301 is reported.
        if (number >= size)
        {
            // Without a library (already reported, or no data to read one
            // for) every statement is missing; that is no further fault.
            if (size == 0)
                continue;
            QVX_REPORT("Diagnosis index: %d greater than statement table size: %d.", number, size);
            continue;
        }
        const bool afterBreak =
            m_consult.size() >= 2 && m_consult.compare(m_consult.size() - 2, 2, "\r\n") == 0;
        // Two blanks follow a full stop and one follows other text; at the start and after a line
        // break there is none.
        if (!m_consult.empty() && !afterBreak)
            m_consult += m_consult.back() == '.' ? "  " : " ";
        m_consult += FillLimits(m_statementTable[static_cast<size_t>(number)]);
    }
}
