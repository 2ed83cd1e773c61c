#pragma once

#include "CQVXConnectApp.h"
#include "IQVXConnectPrompts.h"

#include "QVXSettingsHive.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

// Answers the utility's questions from a script and keeps what it was asked.
class QVXScriptedPrompts : public IQVXConnectPrompts
{
public:
    // Typed passwords, one per refused login; none left means Cancel.
    std::deque<std::string> passwords;
    std::deque<bool> yesNoAnswers;
    // The site name typed into the dialog; without one the dialog is
    // cancelled.
    std::deque<std::string> siteNames;

    std::vector<std::string> passwordPrompts;
    std::vector<std::string> passwordCaptions;
    std::vector<std::string> questions;
    std::vector<std::string> siteNamePresets;
    std::vector<std::string> messages;

    bool AskPassword(const std::string& caption, const std::string& prompt, std::string& password) override
    {
        passwordCaptions.push_back(caption);
        passwordPrompts.push_back(prompt);
        if (passwords.empty())
            return false;
        password = passwords.front();
        passwords.pop_front();
        return true;
    }
    bool AskYesNo(const std::string&, const std::string& question) override
    {
        questions.push_back(question);
        if (yesNoAnswers.empty())
            return false;
        bool answer = yesNoAnswers.front();
        yesNoAnswers.pop_front();
        return answer;
    }
    bool AskSiteName(std::string& siteName) override
    {
        siteNamePresets.push_back(siteName);
        if (siteNames.empty())
            return false;
        siteName = siteNames.front();
        siteNames.pop_front();
        return true;
    }
    void ShowMessage(const std::string&, const std::string& text) override { messages.push_back(text); }
};

// Runs one command line as the program would, with the given standard input.
inline int QVXRunConnect(const std::string& commandLine, QVXScriptedPrompts& prompts,
                         const std::string& standardInput = std::string(), uint64_t memoryBytes = 0)
{
    std::istringstream input(standardInput);
    CQVXConnectApp app(prompts, input);
    app.computerName = [] { return std::string("CART-7"); };
    if (memoryBytes != 0)
        app.physicalMemoryBytes = [memoryBytes] { return memoryBytes; };
    return app.Run(commandLine);
}

inline int QVXRunConnect(const std::string& commandLine, const std::string& standardInput = std::string())
{
    QVXScriptedPrompts prompts;
    return QVXRunConnect(commandLine, prompts, standardInput);
}

// A result value of the utility; empty text (type none) when it is missing.
inline QVXSettingsValue QVXConnectResult(const std::string& name)
{
    QVXSettingsValue value;
    QVXMachineSettings()->QueryValue(CQVXConnectApp::resultKey, name, value);
    return value;
}

inline bool QVXConnectResultExists(const std::string& name)
{
    return QVXConnectResult(name).type != QVX_REG_NONE;
}

// The files under the folder, at any depth, whose bytes hold the text.
inline std::vector<std::string> QVXFilesHolding(const std::string& folder, const std::string& text)
{
    std::vector<std::string> holding;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    {
        if (!entry.is_regular_file())
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        if (bytes.str().find(text) != std::string::npos)
            holding.push_back(entry.path().string());
    }
    return holding;
}
