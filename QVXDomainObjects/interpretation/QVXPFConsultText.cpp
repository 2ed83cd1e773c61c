// The statement list and the consult text built from it.
#include "QVXPFConsult.h"

#include "QVXAssert.h"

#include <cctype>
#include <map>

namespace
{
constexpr const char* LINE_END = "\r\n";

// A severity token: "~", the finding digit, the marker and 14 characters
// of placeholder text.
constexpr char TOKEN_START = '~';
constexpr size_t TOKEN_LENGTH = 17;
constexpr char FIRST_BLOCK_MARKER = '+';

// Start positions in m_severityWords, to which a ladder step index is added. Finding 8 starts at 5
// and so shares the words of the first block.
constexpr int FIRST_BLOCK_WORD = 5;
constexpr int SECOND_BLOCK_WORD = 10;
constexpr int FINDING7_WORD = 15;
constexpr int FINDING6_WORD = 20;
constexpr int FINDING8_WORD = 5;

bool NamesFinding(const std::string& text, size_t position)
{
    // The length test comes first and keeps the next character in range. In a text of 20
    // characters a token can start at position 3 at the latest.
    return position + TOKEN_LENGTH <= text.size() && text[position + 1] >= '1' && text[position + 1] <= '9';
}
} // namespace

void QVXPFConsult::AddStatement(int number)
{
    m_statements.push_back(number);
}

void QVXPFConsult::AddClosingStatements()
{
    // The doctor names go in as a marker that BuildConsultText replaces, so names set after this
    // call still reach the text.
    for (const int number : {0, 0, 298, 0, 0, 0, 0, 299, 0, DOCTOR_NAMES_STATEMENT, 0})
        AddStatement(number);
}

// Rounds down to a step of an ascending ladder. With steps 1, 2, 3, 4, 5, a value of 2.7 gives 2
// and 6 gives 5, while 0.4 lies below the ladder and comes back unchanged.
double QVXPFConsult::LadderStep(const Steps& ladder, double value)
{
    // Tested before ladder[3], which would otherwise claim the top values too.
    if (value >= ladder[4])
        return ladder[4];
    if (ladder[0] <= value && value < ladder[1])
        return ladder[0];
    if (ladder[1] <= value && value < ladder[2])
        return ladder[1];
    if (ladder[2] <= value && value < ladder[3])
        return ladder[2];
    if (value >= ladder[3])
        return ladder[3];
    return value;
}

bool QVXPFConsult::ChooseSeverityWord(int finding, bool plus, std::string& word) const
{
    // The step index of the value on the ladder; -1, reported, when the
    // value stands on no step.
    auto stepIndex = [](const Steps& ladder, double severity)
    {
        const double step = LadderStep(ladder, severity);
        // Exact comparison works because LadderStep returns the ladder's own element whenever the
        // value stands on a step.
        for (int index = 0; index < LADDER_STEPS; ++index)
            if (step == ladder[static_cast<size_t>(index)])
                return index;
        QVX_REPORT("Invalid severity: %lf.", step);
        return -1;
    };

    const double severity = F(finding).severity;
    const int general = stepIndex(m_generalLadder, severity);
    if (general < 0)
        return false;
    // General index 2 gives word 7 with the plus marker and word 12 without. Findings 7, 6 and 8
    // replace this word below, but their severity must still stand on the general ladder.
    word = m_severityWords[static_cast<size_t>((plus ? FIRST_BLOCK_WORD : SECOND_BLOCK_WORD) + general)];

    const Steps* ownLadder = nullptr;
    int firstWord = 0;
    switch (finding)
    {
    case 7:
        ownLadder = &m_finding7Ladder;
        firstWord = FINDING7_WORD;
        break;
    case 6:
        ownLadder = &m_finding6Ladder;
        firstWord = FINDING6_WORD;
        break;
    case 8:
        ownLadder = &m_finding8Ladder;
        firstWord = FINDING8_WORD;
        break;
    default:
        return true;
    }
    const int own = stepIndex(*ownLadder, severity);
    if (own < 0)
        return false;
    word = m_severityWords[static_cast<size_t>(firstWord + own)];
    return true;
}

void QVXPFConsult::InsertSeverityWords(std::string& statement) const
{
    // Built left to right, so an inserted word is never searched again.
    std::string result;
    // Keyed by the whole token, placeholder text included, so a repeated token reuses its word
    // without another lookup.
    std::map<std::string, std::string> chosen;
    bool failed = false;
    size_t position = 0;
    while (position < statement.size())
    {
        const size_t tilde = statement.find(TOKEN_START, position);
        if (tilde == std::string::npos)
        {
            result.append(statement, position, std::string::npos);
            break;
        }
        result.append(statement, position, tilde - position);
        if (!NamesFinding(statement, tilde))
        {
            // Keeps a tilde that starts no token and moves one character on, so the loop always
            // advances.
            result += TOKEN_START;
            position = tilde + 1;
            continue;
        }
        const std::string token = statement.substr(tilde, TOKEN_LENGTH);
        auto known = chosen.find(token);
        // Once a lookup has failed no other is tried, which limits a statement to one report.
        // Tokens chosen earlier are still replaced.
        if (known == chosen.end() && !failed)
        {
            std::string word;
            if (ChooseSeverityWord(token[1] - '0', token[2] == FIRST_BLOCK_MARKER, word))
                known = chosen.emplace(token, word).first;
            else
                failed = true;
        }
        if (known == chosen.end())
        {
            // After a failure the tokens not yet chosen stay as they are.
            result += token;
            position = tilde + TOKEN_LENGTH;
            continue;
        }
        std::string word = known->second;
        // A word is capitalised at the start of the statement or when the last character but one
        // is a colon, as after "Result: ". Only the copy changes, so the stored word keeps its
        // case for later uses.
        const bool sentenceStart = result.empty() || (result.size() >= 2 && result[result.size() - 2] == ':');
        if (sentenceStart && !word.empty())
            word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
        result += word;
        position = tilde + TOKEN_LENGTH;
    }
    statement = result;
}

// Starts from an empty text and leaves m_statements alone, so it can be called again after more
// statements are added.
void QVXPFConsult::BuildConsultText()
{
    m_consultText.clear();
    const int libraryCount = static_cast<int>(m_library.size());
    for (const int number : m_statements)
    {
        if (number <= LINE_BREAK)
        {
            m_consultText += LINE_END;
            continue;
        }
        // Tested before the library range, so the marker is never used as an index.
        if (number == DOCTOR_NAMES_STATEMENT)
        {
            m_consultText += m_doctorNames;
            continue;
        }
        if (number >= libraryCount)
        {
            QVX_REPORT("Invalid diagnosis statement number: %d.", number);
            continue;
        }
        // A copy, because the words are inserted in place and the library must keep its tokens for
        // the next build.
        std::string statement = m_library[static_cast<size_t>(number)];
        InsertSeverityWords(statement);
        const bool lineStart = m_consultText.size() >= 2 && m_consultText.ends_with(LINE_END);
        // Two spaces follow a full stop and one follows other text; nothing is put at the start of
        // the text or of a line.
        if (!m_consultText.empty() && !lineStart)
            m_consultText += m_consultText.back() == '.' ? "  " : " ";
        m_consultText += statement;
    }
}
