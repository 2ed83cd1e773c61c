/*
 * Reads an equation once from left to right and computes its value on the way, without building a
 * tree. The parsing methods form a ladder from the loosest operator to the tightest: comparison,
 * sum, product, power, sign, then a single value, which climbs back to the top for parentheses and
 * arguments. They share the read position, the nesting depth and the flag that switches computing
 * off in an untaken IF branch. A failure at any rung throws EquationError, which Evaluate catches
 * and turns into the error text of its result.
 */
#include "QVXEquationEvaluator.h"

#include "QVXFormat.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <vector>

namespace
{
// Thrown inside the evaluator only; Evaluate turns it into a result.
struct EquationError
{
    std::string text;
};

std::string UpperCase(std::string_view text)
{
    // The cast to unsigned char is needed because std::toupper is undefined for negative values,
    // which a plain char above 127 can have. The character tests below cast for the same reason.
    std::string upper(text);
    for (char& letter : upper)
        letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    return upper;
}

bool IsNameStart(char letter)
{
    return std::isalpha(static_cast<unsigned char>(letter)) != 0 || letter == '_';
}

bool IsNamePart(char letter)
{
    // A digit may continue a name but not begin one, so ParsePrimary can tell a number from a name
    // by its first character.
    return IsNameStart(letter) || std::isdigit(static_cast<unsigned char>(letter)) != 0;
}

// A character for an error text: itself in quotes when printable.
std::string CharacterText(char letter)
{
    if (std::isprint(static_cast<unsigned char>(letter)) != 0)
        return QVXFormat("\"%c\"", letter);
    // Going through unsigned char first keeps a byte such as 0x80 from being sign-extended and
    // shown as 0xFFFFFF80.
    return QVXFormat("character 0x%02X", static_cast<unsigned>(static_cast<unsigned char>(letter)));
}

bool IsDigit(char letter)
{
    return std::isdigit(static_cast<unsigned char>(letter)) != 0;
}

// Recursive descent over the text, evaluating as it reads. While a branch
// that is not taken is read, m_evaluating is false: the text is still
// checked, but names are not looked up and nothing is computed.
class Parser
{
public:
    // The parser holds a view and a reference, so the text and the variables must outlive it.
    Parser(std::string_view text, const QVXEquationEvaluator::Variables& variables)
        : m_text(text), m_variables(variables)
    {
    }

    double ParseWhole()
    {
        if (AtEnd())
            Fail("The equation is empty.");
        const double value = ParseExpression();
        // One expression must use up the whole text. "1 2" reads the 1 and then fails at position
        // 3, because AtEnd has already moved over the blank.
        if (!AtEnd())
            Fail(QVXFormat("Unexpected %s at position %zu.", CharacterText(m_text[m_position]).c_str(),
                           m_position + 1));
        return value;
    }

private:
    // One nesting level: every recursion passes through one.
    class DepthGuard
    {
    public:
        // A parenthesis costs two levels, one in ParseExpression and one in ParseUnary, and a call
        // costs a third in CallFunction. With a limit of 200, a number can stand inside 99
        // parentheses: 2 x (99 + 1) = 200. When the constructor throws, its destructor does not
        // run and the depth stays raised, which has no effect because the failure ends this
        // parser's only run.
        explicit DepthGuard(Parser& parser) : m_parser(parser)
        {
            if (++m_parser.m_depth > QVXEquationEvaluator::MaximumDepth)
                m_parser.Fail(QVXFormat("The equation is nested more than %d levels deep.",
                                        QVXEquationEvaluator::MaximumDepth));
        }
        ~DepthGuard() { --m_parser.m_depth; }
        DepthGuard(const DepthGuard&) = delete;
        DepthGuard& operator=(const DepthGuard&) = delete;

    private:
        Parser& m_parser;
    };

    // Evaluation switched off while an untaken branch is read.
    class SkipGuard
    {
    public:
        SkipGuard(Parser& parser, bool evaluate) : m_parser(parser), m_saved(parser.m_evaluating)
        {
            // The saved state takes part, so that the taken branch of an IF nested in an untaken
            // one stays switched off.
            m_parser.m_evaluating = m_saved && evaluate;
        }
        // Restored by the destructor, so every way out of the branch, also a thrown error, puts
        // the flag back.
        ~SkipGuard() { m_parser.m_evaluating = m_saved; }
        SkipGuard(const SkipGuard&) = delete;
        SkipGuard& operator=(const SkipGuard&) = delete;

    private:
        Parser& m_parser;
        bool m_saved;
    };

    // Marked noreturn so that methods answering a double can end in a Fail without a return after
    // it.
    [[noreturn]] void Fail(const std::string& text) { throw EquationError{text}; }

    void SkipBlanks()
    {
        while (m_position < m_text.size() &&
               std::isspace(static_cast<unsigned char>(m_text[m_position])) != 0)
            ++m_position;
    }

    bool AtEnd()
    {
        SkipBlanks();
        return m_position >= m_text.size();
    }

    char Peek()
    {
        // Blanks are skipped but the character itself stays unread. ParseNumber and ParseName rely
        // on this to start exactly on their first character.
        SkipBlanks();
        return m_position < m_text.size() ? m_text[m_position] : '\0';
    }

    bool Accept(std::string_view token)
    {
        SkipBlanks();
        // The position never passes the end of the text, so substr cannot throw; at the end it
        // gives an empty view, which matches no token.
        if (m_text.substr(m_position, token.size()) != token)
            return false;
        m_position += token.size();
        return true;
    }

    void Expect(char token, const char* what)
    {
        if (Accept(std::string_view(&token, 1)))
            return;
        // AtEnd also moves over blanks, so the position in the second message is that of the
        // character found instead.
        if (AtEnd())
            Fail(QVXFormat("Missing %s at the end of the equation.", what));
        Fail(QVXFormat("Missing %s at position %zu.", what, m_position + 1));
    }

    // A computed value must be a number: an infinity or NaN ends the
    // evaluation, named after the operation that gave it.
    double Checked(double value, const char* operation)
    {
        // In an untaken branch names read as 0, so a result such as 0 / 0 means nothing there and
        // must not raise an error.
        if (!m_evaluating)
            return 0.0;
        if (!std::isfinite(value))
            Fail(QVXFormat("%s gives no finite number.", operation));
        return value;
    }

    // An expression, which may begin with the "=" of a spreadsheet formula
    // (stored equations carry one also at the start of an IF branch).
    double ParseExpression()
    {
        DepthGuard guard(*this);
        Accept("=");
        return ParseComparison();
    }

    double ParseComparison()
    {
        // Comparisons run from left to right on the 1 or 0 of the one before: "3 > 2 > 1" becomes
        // 1 > 1 and gives 0.
        double left = ParseAdditive();
        for (;;)
        {
            // Two-letter operators first, so that "<=" is not read as "<".
            if (Accept("<="))
                left = Compare(left <= ParseAdditive());
            else if (Accept(">="))
                left = Compare(left >= ParseAdditive());
            else if (Accept("<>"))
                left = Compare(left != ParseAdditive());
            else if (Accept("<"))
                left = Compare(left < ParseAdditive());
            else if (Accept(">"))
                left = Compare(left > ParseAdditive());
            else if (Accept("="))
                left = Compare(left == ParseAdditive());
            else
                return left;
        }
    }

    double Compare(bool holds) const { return m_evaluating && holds ? 1.0 : 0.0; }

    double ParseAdditive()
    {
        // The loop, rather than a recursion to the right, makes equal operators group from the
        // left: 10 - 4 - 3 is 3, not 9.
        double left = ParseTerm();
        for (;;)
        {
            if (Accept("+"))
                left = Checked(left + ParseTerm(), "An addition");
            else if (Accept("-"))
                left = Checked(left - ParseTerm(), "A subtraction");
            else
                return left;
        }
    }

    double ParseTerm()
    {
        double left = ParsePower();
        for (;;)
        {
            if (Accept("*"))
                left = Checked(left * ParsePower(), "A multiplication");
            else if (Accept("/"))
            {
                // The divisor is read into a variable first so that it can be tested before the
                // division. The test needs m_evaluating, because a name in an untaken branch reads
                // as 0 and would otherwise count as a division by zero.
                const double divisor = ParsePower();
                if (m_evaluating && divisor == 0.0)
                    Fail("Division by zero.");
                left = Checked(left / divisor, "A division");
            }
            else
                return left;
        }
    }

    // As in spreadsheets, a sign binds closer than "^" and "^" runs from
    // left to right.
    double ParsePower()
    {
        // So -2^2 is 4 and 2^3^2 is 64. The exponent is read by ParseUnary too, which allows 2^-1.
        double left = ParseUnary();
        while (Accept("^"))
            left = Checked(std::pow(left, ParseUnary()), "A power");
        return left;
    }

    double ParseUnary()
    {
        DepthGuard guard(*this);
        // The operand is read in either case, since the position must move past it; in an untaken
        // branch its value is dropped. Each sign of a row such as "--3" recurses and uses one
        // nesting level.
        if (Accept("-"))
            return m_evaluating ? -ParseUnary() : (ParseUnary(), 0.0);
        if (Accept("+"))
            return ParseUnary();
        return ParsePrimary();
    }

    double ParsePrimary()
    {
        const char next = Peek();
        if (next == '(')
        {
            // Steps over the parenthesis that Peek only looked at. Inside it the ladder starts
            // again at the top, so a comparison may stand in parentheses.
            ++m_position;
            const double value = ParseExpression();
            Expect(')', "\")\"");
            return value;
        }
        if (IsDigit(next) || next == '.')
            return ParseNumber();
        if (IsNameStart(next))
            return ParseName();
        // Peek answers a null character at the end of the text, as after "2 +".
        if (next == '\0')
            Fail("The equation ends where a value is expected.");
        Fail(QVXFormat("Unexpected %s at position %zu.", CharacterText(next).c_str(), m_position + 1));
    }

    double ParseNumber()
    {
        // Digits are collected by hand before the conversion, so only the characters allowed here
        // reach std::from_chars. Both "5." and ".5" pass; a lone "." is collected but fails the
        // conversion.
        const size_t start = m_position;
        while (m_position < m_text.size() && IsDigit(m_text[m_position]))
            ++m_position;
        if (m_position < m_text.size() && m_text[m_position] == '.')
            ++m_position;
        while (m_position < m_text.size() && IsDigit(m_text[m_position]))
            ++m_position;
        // An exponent only when digits follow, so "2E" stays an error.
        if (m_position < m_text.size() && (m_text[m_position] == 'e' || m_text[m_position] == 'E'))
        {
            // Looks ahead with its own index and moves m_position only once a digit is found. For
            // "2E" the position stays on the E, which the check after the conversion then refuses.
            size_t exponent = m_position + 1;
            if (exponent < m_text.size() && (m_text[exponent] == '+' || m_text[exponent] == '-'))
                ++exponent;
            if (exponent < m_text.size() && IsDigit(m_text[exponent]))
            {
                m_position = exponent;
                while (m_position < m_text.size() && IsDigit(m_text[m_position]))
                    ++m_position;
            }
        }
        double value = 0.0;
        const char* first = m_text.data() + start;
        const char* last = m_text.data() + m_position;
        const auto [end, error] = std::from_chars(first, last, value);
        // Covers a text that is no number, one not read to its end, and one outside the range of a
        // double, such as 1E999.
        if (error != std::errc() || end != last)
        {
            // A number too long to be one is quoted only in part.
            constexpr long QUOTED_DIGITS = 24;
            Fail(QVXFormat("\"%.*s\" at position %zu is not a number.",
                           static_cast<int>(std::min(last - first, QUOTED_DIGITS)), first, start + 1));
        }
        // A name may not run on from a number: "2HR" is refused here and is not read as a product.
        if (m_position < m_text.size() && IsNameStart(m_text[m_position]))
            Fail(QVXFormat("Unexpected %s at position %zu.", CharacterText(m_text[m_position]).c_str(),
                           m_position + 1));
        return value;
    }

    double ParseName()
    {
        const size_t start = m_position;
        while (m_position < m_text.size() && IsNamePart(m_text[m_position]))
            ++m_position;
        // Functions and variables are both compared in upper case, so a variable stored under a
        // key with lower-case letters would never be found.
        const std::string name = UpperCase(m_text.substr(start, m_position - start));
        // Peek skips blanks, so "EXP (1)" is a call as well. A name followed by a parenthesis is
        // always taken as a function, even when a variable has that name.
        if (Peek() == '(')
        {
            ++m_position;
            return CallFunction(name, start);
        }
        if (!m_evaluating)
            return 0.0;
        const auto found = m_variables.find(name);
        if (found == m_variables.end())
            Fail(QVXFormat("Unknown name \"%s\" at position %zu.", name.c_str(), start + 1));
        // The caller's value is checked as well: an infinite or NaN variable fails here under its
        // own name.
        return Checked(found->second, name.c_str());
    }

    // The arguments of a call, up to and with the closing parenthesis.
    std::vector<double> ParseArguments()
    {
        std::vector<double> arguments;
        // "()" gives an empty list, which CheckCount then refuses for the functions known here.
        if (Accept(")"))
            return arguments;
        do
            arguments.push_back(ParseExpression());
        while (Accept(","));
        Expect(')', "\")\" or \",\"");
        return arguments;
    }

    void CheckCount(const std::string& name, const std::vector<double>& arguments, size_t least, size_t most)
    {
        // Callers check the count before they look at m_evaluating, so a wrong count is an error
        // in an untaken branch too.
        if (arguments.size() < least || arguments.size() > most)
            Fail(QVXFormat("%s takes %zu to %zu arguments, not %zu.", name.c_str(), least, most,
                           arguments.size()));
    }

    // IF reads its branches with evaluation switched off where not taken.
    double CallIf()
    {
        // The condition must be complete before either branch is read, since it decides which one
        // is computed. IF(1 > 2, LN(0)) has the condition 0, reads LN(0) without computing it and
        // gives 0, the value for a missing third argument.
        const double condition = ParseExpression();
        Expect(',', "\",\" after the condition of IF");
        const bool holds = condition != 0.0;
        double taken = 0.0;
        {
            SkipGuard skip(*this, holds);
            const double value = ParseExpression();
            if (holds)
                taken = value;
        }
        if (Accept(","))
        {
            // When the whole IF lies in an untaken branch, the condition is 0 and this asks for
            // evaluation, but SkipGuard keeps it off because it was off before.
            SkipGuard skip(*this, !holds);
            const double value = ParseExpression();
            if (!holds)
                taken = value;
        }
        Expect(')', "\")\" at the end of IF");
        return m_evaluating ? taken : 0.0;
    }

    double CallFunction(const std::string& name, size_t start)
    {
        DepthGuard guard(*this);
        // IF must be handled before ParseArguments, which would compute both branches.
        if (name == "IF")
            return CallIf();
        const std::vector<double> arguments = ParseArguments();
        if (name == "EXP" || name == "LN" || name == "LOG" || name == "LOG10" || name == "SQRT" ||
            name == "ABS" || name == "INT" || name == "NOT")
        {
            CheckCount(name, arguments, 1, name == "LOG" ? 2 : 1);
            if (!m_evaluating)
                return 0.0;
            const double x = arguments[0];
            if (name == "EXP")
                return Checked(std::exp(x), "EXP");
            // ABS, INT and NOT need no Checked: their argument is already finite, and a finite
            // argument gives a finite result.
            if (name == "ABS")
                return std::fabs(x);
            // Rounds down, not towards zero: INT(-2.5) is -3.
            if (name == "INT")
                return std::floor(x);
            if (name == "NOT")
                return x == 0.0 ? 1.0 : 0.0;
            if (name == "SQRT")
            {
                if (x < 0.0)
                    Fail("SQRT of a negative number.");
                return std::sqrt(x);
            }
            // LN, LOG and LOG10 are left at this point, and all three need a positive number.
            if (x <= 0.0)
                Fail(QVXFormat("%s of a number that is not positive.", name.c_str()));
            if (name == "LN")
                return std::log(x);
            if (name == "LOG10" || arguments.size() == 1)
                return std::log10(x);
            // Base 1 is refused because its logarithm is 0 and would be the divisor below. LOG(8,
            // 2) is ln 8 / ln 2, so 3.
            if (arguments[1] <= 0.0 || arguments[1] == 1.0)
                Fail("LOG to a base that is not positive or is 1.");
            return Checked(std::log(x) / std::log(arguments[1]), "LOG");
        }
        if (name == "POWER")
        {
            CheckCount(name, arguments, 2, 2);
            // Needs no test of m_evaluating, because Checked answers 0 in an untaken branch. A
            // negative base with a fractional exponent gives NaN and so an error.
            return Checked(std::pow(arguments[0], arguments[1]), "POWER");
        }
        if (name == "MIN" || name == "MAX" || name == "AND" || name == "OR")
        {
            CheckCount(name, arguments, 1, 255);
            if (!m_evaluating)
                return 0.0;
            // The loop visits the first argument again. MIN and MAX are not changed by that, and
            // AND and OR need it to turn a single argument into 1 or 0: AND(5) is 1.
            double result = arguments[0];
            for (double argument : arguments)
            {
                if (name == "MIN")
                    result = std::fmin(result, argument);
                else if (name == "MAX")
                    result = std::fmax(result, argument);
                else if (name == "AND")
                    result = (result != 0.0 && argument != 0.0) ? 1.0 : 0.0;
                else
                    result = (result != 0.0 || argument != 0.0) ? 1.0 : 0.0;
            }
            return result;
        }
        // Reached in untaken branches too, so a function name must be known everywhere, unlike the
        // name of a variable.
        Fail(QVXFormat("Unknown function \"%s\" at position %zu.", name.c_str(), start + 1));
    }

    std::string_view m_text;
    const QVXEquationEvaluator::Variables& m_variables;
    // Index of the next unread character, counted from 0; the messages add 1.
    size_t m_position = 0;
    int m_depth = 0;
    // Changed only by SkipGuard.
    bool m_evaluating = true;
};
} // namespace

QVXEquationResult QVXEquationEvaluator::Evaluate(std::string_view text, const Variables& variables)
{
    QVXEquationResult result;
    // Refused before parsing, so the work on one text is bounded.
    if (text.size() > MaximumLength)
    {
        result.error = QVXFormat("The equation is longer than %zu characters.", MaximumLength);
        return result;
    }
    try
    {
        Parser parser(text, variables);
        // ok is set only after ParseWhole has returned. A failure leaves the value at 0 and ok
        // false.
        result.value = parser.ParseWhole();
        result.ok = true;
    }
    catch (const EquationError& error)
    {
        result.error = error.text;
    }
    return result;
}
