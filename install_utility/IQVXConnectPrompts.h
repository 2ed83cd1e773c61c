#pragma once

#include <string>

// What the installation utility asks the person at the machine: a password
// after the server refused a login, a yes/no question and the site name.
// The program answers on the terminal; tests script the answers.
class IQVXConnectPrompts
{
public:
    virtual ~IQVXConnectPrompts() = default;

    // The caption names the server, the prompt the login. False on Cancel.
    virtual bool AskPassword(const std::string& caption, const std::string& prompt,
                             std::string& password) = 0;
    virtual bool AskYesNo(const std::string& caption, const std::string& question) = 0;
    // The name comes preset; false on Cancel, which leaves it as it was.
    virtual bool AskSiteName(std::string& siteName) = 0;
    virtual void ShowMessage(const std::string& caption, const std::string& text) = 0;
};
