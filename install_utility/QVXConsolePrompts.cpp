/*
 * Puts questions to the person through /dev/tty, which leaves standard input free for the stream
 * that main hands to the application. The three questions share ReadTerminalLine, whose false
 * result becomes Cancel or No; messages go to standard error instead.
 */
#include "QVXConsolePrompts.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace
{
// One line typed at the terminal; false without a terminal or at its end.
bool ReadTerminalLine(const std::string& prompt, bool hidden, std::string& line)
{
    int terminal = open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (terminal < 0)
        return false;
    termios saved{};
    bool restore = false;
    if (hidden && tcgetattr(terminal, &saved) == 0)
    {
        termios quiet = saved;
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        // TCSAFLUSH also discards what was typed before the prompt, so stray keys do not become
        // part of the password.
        restore = tcsetattr(terminal, TCSAFLUSH, &quiet) == 0;
    }
    bool written = write(terminal, prompt.data(), prompt.size()) == static_cast<ssize_t>(prompt.size());
    line.clear();
    char character = 0;
    bool gotLine = false;
    // Reads up to the newline, which is not stored. If input ends earlier the result is false,
    // though line may already hold part of the text.
    while (written && read(terminal, &character, 1) == 1)
    {
        if (character == '\n')
        {
            gotLine = true;
            break;
        }
        line += character;
    }
    // The Enter key was not echoed either, so a newline is written to move the cursor on.
    if (restore)
    {
        tcsetattr(terminal, TCSAFLUSH, &saved);
        (void)!write(terminal, "\n", 1);
    }
    close(terminal);
    return gotLine;
}
} // namespace

bool QVXConsolePrompts::AskPassword(const std::string& caption, const std::string& prompt,
                                    std::string& password)
{
    return ReadTerminalLine(caption + ": " + prompt + " ", true, password);
}

bool QVXConsolePrompts::AskYesNo(const std::string& caption, const std::string& question)
{
    std::string answer;
    if (!ReadTerminalLine(caption + ": " + question + " [y/N] ", false, answer))
        return false;
    // Other spellings, such as "yEs" or "y" with a blank after it, count as No.
    return answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes" || answer == "YES";
}

bool QVXConsolePrompts::AskSiteName(std::string& siteName)
{
    std::string typed;
    const std::string prompt =
        "Site Name: Enter the site name which will appear on your Patient Report.  You may "
        "edit this name later. [" +
        siteName + "] ";
    if (!ReadTerminalLine(prompt, false, typed))
        return false;
    if (!typed.empty())
        siteName = typed;
    return true;
}

void QVXConsolePrompts::ShowMessage(const std::string& caption, const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}
