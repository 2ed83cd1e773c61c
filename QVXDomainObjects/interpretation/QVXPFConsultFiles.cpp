// The rule and statement files of the interpretation: limits, degrees,
// bronchodilator borderline, statement library and consult words.
#include "QVXPFConsult.h"

#include "QVXAssert.h"
#include "QVXFile.h"
#include "QVXGlobalHelpers.h"
#include "QVXNumberText.h"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <limits>

#include <unistd.h>

namespace
{
// The one rule file with a fixed name. The other four names are members the caller sets, yet this
// one goes through RuleFilePath like them, so it must also pass the name check and may differ in
// letter case on disk.
constexpr const char* CONSULT_WORDS_FILE_NAME = "pconstr.cfg";

// How the reports name each file.
constexpr const char* LIMITS_FILE = "DrLmtConfig";
constexpr const char* DEGREES_FILE = "DrDegConfig";
constexpr const char* BORDERLINE_FILE = "DrBdrConfig";
constexpr const char* LIBRARY_FILE = "DrLibConfig";
constexpr const char* CONSULT_WORDS_FILE = "PConStr";

// Another program may be reading the same file at this moment.
constexpr int OPEN_WAIT_MILLISECONDS = 1000;

// Parameter numbers 1, 51, 101, 151 and 201 head the limits file's groups.
constexpr int LIMIT_GROUP_SIZE = 50;
constexpr int LIMIT_GROUP_HEADING = 1;

constexpr int DEGREE_FILE_LINES = 38;
constexpr int BORDERLINE_FIRST_RULE_LINE = 3;
constexpr int CONSULT_WORDS_SKIPPED_LINES = 19;
constexpr int CONSULT_WORDS_READ = 19;

// Both markers are negative because 0 and above are usable indexes into the statement library.
constexpr int BEFORE_FIRST_STATEMENT = -1;
constexpr int REFUSED_STATEMENT = -2;

// First index of each block of five severity words. The last block starts at 20 and ends at 24,
// the last element of the 25-word array, so another block would need a larger SEVERITY_WORD_COUNT.
constexpr int FIRST_BLOCK_WORD = 5;
constexpr int SECOND_BLOCK_WORD = 10;
constexpr int FINDING7_WORD = 15;
constexpr int FINDING6_WORD = 20;

// Strips spaces only; a leading tab stays. Text made up of nothing but spaces becomes empty.
std::string TrimLeadingBlanks(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

// Reads the lines of one rule file and reports what is wrong in a line
// with the file and line it was found in.
class RuleFileReader
{
public:
    // Keeps references to the file and the path, so both must outlive the reader. The callers
    // declare them before it in the same function.
    RuleFileReader(QVXFile& file, const std::string& path) : m_file(file), m_path(path) {}

    // Moves on to the next line and restarts token reading at its beginning, dropping tokens not
    // yet taken. The line number grows only after a successful read, so it counts from 1 and at
    // the end of the file still names the last line read.
    bool NextLine()
    {
        if (!m_file.ReadLine(m_text))
            return false;
        ++m_lineNumber;
        m_line.SetLine(m_text);
        return true;
    }
    const std::string& Text() const { return m_text; }
    QVXLine& Line() { return m_line; }
    int LineNumber() const { return m_lineNumber; }

    void ReportInLine(const std::string& message) const
    {
        QVX_REPORT("%s In %s, line %d.", message.c_str(), m_path.c_str(), m_lineNumber);
    }

    // The next token as text, quotes removed.
    std::string Token()
    {
        std::string token;
        m_line.GetToken(token);
        return token;
    }
    // The next token as a number; absent or empty is 0. A token that holds
    // no number is reported and answers false.
    bool Integer(long long& value)
    {
        value = 0;
        const std::string token = Token();
        if (token.empty() || QVXParseLeadingInteger(token, value))
            return true;
        ReportInLine(QVXFormat("Invalid number: %s.", token.c_str()));
        return false;
    }
    // Reads through the wider type first, so that a number such as 3000000000 is reported and
    // becomes 0 instead of wrapping into some other int.
    bool Integer(int& value)
    {
        long long wide = 0;
        const bool read = Integer(wide);
        if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
        {
            ReportInLine(QVXFormat("Invalid number: %lld.", wide));
            value = 0;
            return false;
        }
        value = static_cast<int>(wide);
        return read;
    }
    bool Real(double& value)
    {
        value = 0.0;
        const std::string token = Token();
        if (token.empty())
            return true;
        // The text may parse and still be infinite or not a number. Such a value is refused here
        // because it would upset later comparisons and sums.
        if (QVXParseLeadingDouble(token, value) && std::isfinite(value))
            return true;
        value = 0.0;
        ReportInLine(QVXFormat("Invalid number: %s.", token.c_str()));
        return false;
    }

private:
    QVXFile& m_file;
    const std::string& m_path;
    std::string m_text;
    QVXLine m_line;
    int m_lineNumber = 0;
};

bool IsParameter(int number)
{
    return number >= 0 && number < QVXPFConsult::PARAMETER_COUNT;
}
} // namespace

bool QVXPFConsult::SameIgnoringCase(const std::string& first, const std::string& second)
{
    // Differing lengths settle the answer, and the loop below relies on equal lengths to index
    // both strings with one counter.
    if (first.size() != second.size())
        return false;
    // The casts to unsigned char are needed: tolower is undefined for a negative char, which
    // letters outside ASCII can produce.
    for (size_t i = 0; i < first.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(first[i])) !=
            std::tolower(static_cast<unsigned char>(second[i])))
            return false;
    return true;
}

std::string QVXPFConsult::RuleFilePath(const std::string& fileName) const
{
    // The name comes from the doctor's record: it names a file of the
    // folder and nothing else.
    if (fileName.empty() || SanitizeFileNamePart(fileName) != fileName)
    {
        QVX_REPORT("Invalid rule file name: %s.", fileName.c_str());
        return std::string();
    }
    // Joined without a separator, which is why the folder has to end in a slash.
    const std::string path = s_configFolder + fileName;
    if (access(path.c_str(), F_OK) == 0)
        return path;
    // Names written on a system that ignores letter case may differ in case
    // from the file in the folder.
    std::error_code error;
    // An empty folder means the current directory. It has to be spelled "." for the iterator,
    // while the returned path stays the bare file name.
    const std::filesystem::path folder = s_configFolder.empty() ? "." : s_configFolder;
    // The error code forms keep a missing or unreadable folder from throwing. The loop then simply
    // ends and the name is returned as given.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error))
    {
        const std::string candidate = entry->path().filename().string();
        // The first match wins. If two files differ only in case, the order in which the directory
        // is listed decides between them.
        if (SameIgnoringCase(candidate, fileName))
            return s_configFolder + candidate;
    }
    // Nothing matched, but the path is still returned so that OpenRuleFile can report the missing
    // file by name. An empty result is kept for a refused name.
    return path;
}

bool QVXPFConsult::OpenRuleFile(QVXFile& file, const std::string& path, const char* kind) const
{
    // RuleFilePath has already reported the refused name, so a second report is avoided.
    if (path.empty())
        return false;
    if (access(path.c_str(), F_OK) != 0)
    {
        QVX_REPORT("%s file: %s does not exist.", kind, path.c_str());
        return false;
    }
    file.SetPathName(path);
    // Has to be set before OpenFile for the wait to apply to this open.
    file.SetExclusiveWait(OPEN_WAIT_MILLISECONDS);
    if (!file.OpenFile(QVX_OPEN_TEXT_READ))
    {
        QVX_REPORT("Can't open %s file: %s.", kind, path.c_str());
        return false;
    }
    return true;
}

void QVXPFConsult::CloseRuleFile(QVXFile& file, const std::string& path, const char* kind) const
{
    if (!file.CloseFile())
        QVX_REPORT("Can't close %s file: %s.", kind, path.c_str());
}

// Each reader opens and closes its own file and returns nothing, so a file that fails does not
// keep the following ones from being read.
void QVXPFConsult::ReadConfigFiles()
{
    ReadLimitsConfig();
    ReadDegreeConfig();
    ReadBorderlineConfig();
    ReadLibraryConfig();
    ReadConsultStrings();
}

void QVXPFConsult::ReadLimitsConfig()
{
    // Reset before the file is opened: if it cannot be read, every limit is 0 and every parameter
    // counts as enabled.
    m_limits.fill(0.0);
    m_enabled.fill(1);

    const std::string path = RuleFilePath(m_limitFileName);
    QVXFile file;
    if (!OpenRuleFile(file, path, LIMITS_FILE))
        return;
    RuleFileReader reader(file, path);
    while (reader.NextLine())
    {
        int parameter = 0;
        // An unreadable number costs only its own line, whereas a readable one outside 0..208 ends
        // the reading below. Limits stored up to that point are kept.
        if (!reader.Integer(parameter))
            continue;
        if (!IsParameter(parameter))
        {
            reader.ReportInLine(QVXFormat("Invalid parameter number: %d.", parameter));
            break;
        }
        if (parameter % LIMIT_GROUP_SIZE == LIMIT_GROUP_HEADING)
            continue;
        // Columns are taken strictly in order: parameter, an ignored one, the enable flag, another
        // ignored one, the limit. The ignored tokens must still be consumed or the later values
        // would come from the wrong column.
        reader.Token();
        int enable = 0;
        reader.Integer(enable);
        // No value of the file disables a parameter: every one starts enabled.
        if (enable == 1)
            m_enabled[static_cast<size_t>(parameter)] = 1;
        reader.Token();
        double limit = 0.0;
        // An unreadable limit leaves the stored one alone. When a parameter appears twice, the
        // later line wins.
        if (reader.Real(limit))
            m_limits[static_cast<size_t>(parameter)] = limit;
    }
    CloseRuleFile(file, path, LIMITS_FILE);
}

void QVXPFConsult::ReadDegreeConfig()
{
    const std::string path = RuleFilePath(m_degreeFileName);
    QVXFile file;
    if (!OpenRuleFile(file, path, DEGREES_FILE))
        return;
    RuleFileReader reader(file, path);
    for (int lineNumber = 1; lineNumber <= DEGREE_FILE_LINES; ++lineNumber)
    {
        if (!reader.NextLine())
        {
            QVX_REPORT("Expected more lines in DrDegConfig file: %s.", path.c_str());
            CloseRuleFile(file, path, DEGREES_FILE);
            return;
        }
        auto ladderStep = [&](Steps& ladder, int firstLine)
        {
            double threshold = 0.0;
            reader.Real(threshold);
            ladder[static_cast<size_t>(lineNumber - firstLine)] = threshold;
        };
        if (lineNumber == 2)
        {
            int mode = 0;
            reader.Integer(mode);
            m_percentLimitMode = mode == 1 ? 1 : 0;
        }
        else if (lineNumber >= 3 && lineNumber <= 7)
            m_severityWords[static_cast<size_t>(FIRST_BLOCK_WORD + lineNumber - 3)] = reader.Token();
        else if (lineNumber >= 8 && lineNumber <= 12)
        {
            const size_t word = static_cast<size_t>(SECOND_BLOCK_WORD + lineNumber - 8);
            m_severityWords[word] = reader.Token();
            m_severityWords[word + (FINDING7_WORD - SECOND_BLOCK_WORD)] = m_severityWords[word];
            m_severityWords[word + (FINDING6_WORD - SECOND_BLOCK_WORD)] = m_severityWords[word];
        }
        else if (lineNumber >= 13 && lineNumber <= 17)
            ladderStep(m_generalLadder, 13);
        else if (lineNumber >= 18 && lineNumber <= 22)
            ladderStep(m_finding7Ladder, 18);
        else if (lineNumber >= 23 && lineNumber <= 27)
            ladderStep(m_finding6Ladder, 23);
        else if (lineNumber >= 28 && lineNumber <= 32)
            ladderStep(m_finding8Ladder, 28);
        else if (lineNumber == 33)
            reader.Integer(m_degSettingA);
        else if (lineNumber >= 34 && lineNumber <= 36)
        {
            DegreePair& pair = m_degPairs[static_cast<size_t>(lineNumber - 34)];
            int parameter = 0;
            reader.Integer(parameter);
            reader.Real(pair.weight);
            pair.parameter = parameter;
            // Checked after the weight has been read, so both tokens are consumed either way. A
            // refused pair gets parameter -1 and weight 0; -1 is no table index, so users of the
            // pair have to test for it.
            if (!IsParameter(parameter))
            {
                reader.ReportInLine(QVXFormat("Invalid parameter number: %d.", parameter));
                pair = DegreePair{-1, 0.0};
            }
        }
        else if (lineNumber == 37)
            reader.Integer(m_vcParameter);
        else if (lineNumber == 38)
            reader.Integer(m_degSettingB);
    }
    CloseRuleFile(file, path, DEGREES_FILE);
}

void QVXPFConsult::ReadBorderlineConfig()
{
    const std::string path = RuleFilePath(m_borderlineFileName);
    QVXFile file;
    if (!OpenRuleFile(file, path, BORDERLINE_FILE))
        return;
    RuleFileReader reader(file, path);
    const int lastLine = BORDERLINE_FIRST_RULE_LINE + RESPONSE_RULE_COUNT - 1;
    for (int lineNumber = 1; lineNumber <= lastLine; ++lineNumber)
    {
        if (!reader.NextLine())
        {
            QVX_REPORT("Expect more lines in DrBdrConfig file: %s.", path.c_str());
            CloseRuleFile(file, path, BORDERLINE_FILE);
            return;
        }
        if (lineNumber == 1)
            reader.Integer(m_responseMode);
        if (lineNumber < BORDERLINE_FIRST_RULE_LINE)
            continue;
        ResponseRule rule;
        reader.Integer(rule.parameter);
        reader.Integer(rule.percentThreshold);
        reader.Real(rule.absoluteThreshold);
        reader.Integer(rule.gradingFlag);
        reader.Real(rule.divisor);
        if (!IsParameter(rule.parameter))
        {
            // Refused: the rule never grades.
            reader.ReportInLine(QVXFormat("Invalid parameter number: %d.", rule.parameter));
            rule = ResponseRule{-1, 0, 0.0, 0, 0.0};
        }
        m_responseRules[static_cast<size_t>(lineNumber - BORDERLINE_FIRST_RULE_LINE)] = rule;
    }
    CloseRuleFile(file, path, BORDERLINE_FILE);
}

void QVXPFConsult::ReadLibraryConfig()
{
    const std::string path = RuleFilePath(m_libraryFileName);
    QVXFile file;
    if (!OpenRuleFile(file, path, LIBRARY_FILE))
        return;
    RuleFileReader reader(file, path);
    if (!reader.NextLine())
    {
        QVX_REPORT("Expected more lines in DrLibConfig file: %s.", path.c_str());
        CloseRuleFile(file, path, LIBRARY_FILE);
        return;
    }
    int count = 0;
    reader.Integer(count);
    if (count <= 0 || count > MAXIMUM_STATEMENT_COUNT)
    {
        reader.ReportInLine(QVXFormat("Invalid statement count: %d.", count));
        CloseRuleFile(file, path, LIBRARY_FILE);
        return;
    }
    // One element more than the count, so that a statement number is its own index and number 0
    // has a place as well. The library is replaced only once the count has been accepted.
    m_library.assign(static_cast<size_t>(count) + 1, std::string());

    int current = BEFORE_FIRST_STATEMENT;
    while (reader.NextLine())
    {
        const std::string first = reader.Token();
        // A leading digit starts a new statement; any other line continues the current one.
        // Continuation text in the file must therefore not begin with a digit. The test also
        // excludes a minus sign, which is why only the upper bound is checked next.
        if (!first.empty() && std::isdigit(static_cast<unsigned char>(first[0])))
        {
            long long number = 0;
            QVXParseLeadingInteger(first, number);
            if (number > count)
            {
                // Its continuation lines go with it, never onto another statement.
                reader.ReportInLine(QVXFormat("Invalid statement number: %lld.", number));
                current = REFUSED_STATEMENT;
                continue;
            }
            current = static_cast<int>(number);
            std::string remainder;
            reader.Line().GetRemainder(remainder);
            // Assigned, not appended: a number that occurs again replaces the earlier text, and
            // its continuation lines then extend the new one.
            m_library[static_cast<size_t>(current)] = TrimLeadingBlanks(remainder);
            continue;
        }
        if (current == REFUSED_STATEMENT)
            continue;
        if (current == BEFORE_FIRST_STATEMENT)
        {
            reader.ReportInLine(QVXFormat("Invalid statement number: %d.", BEFORE_FIRST_STATEMENT));
            return;
        }
        // Uses the whole line because Token has already taken its first word from the tokenizer.
        // "12 Normal" followed by an indented "spirometry." gives "Normal spirometry.", joined by
        // the one space added here.
        m_library[static_cast<size_t>(current)] += " " + TrimLeadingBlanks(reader.Text());
    }
    CloseRuleFile(file, path, LIBRARY_FILE);
}

void QVXPFConsult::ReadConsultStrings()
{
    const std::string path = RuleFilePath(CONSULT_WORDS_FILE_NAME);
    QVXFile file;
    if (!OpenRuleFile(file, path, CONSULT_WORDS_FILE))
        return;
    RuleFileReader reader(file, path);
    for (int lineNumber = 1; lineNumber <= CONSULT_WORDS_SKIPPED_LINES + CONSULT_WORDS_READ; ++lineNumber)
    {
        if (!reader.NextLine())
        {
            QVX_REPORT("Expected more lines in PConStr file: %s.", path.c_str());
            CloseRuleFile(file, path, CONSULT_WORDS_FILE);
            return;
        }
        if (lineNumber > CONSULT_WORDS_SKIPPED_LINES)
            m_consultWords[static_cast<size_t>(lineNumber - CONSULT_WORDS_SKIPPED_LINES)] = reader.Token();
    }
    CloseRuleFile(file, path, CONSULT_WORDS_FILE);
}
