#pragma once

#include "IQVXConnectPrompts.h"

// Asks on the controlling terminal, with the password not echoed. Without a
// terminal every question is cancelled (answered No), so an unattended run
// never waits.
class QVXConsolePrompts : public IQVXConnectPrompts
{
public:
    bool AskPassword(const std::string& caption, const std::string& prompt, std::string& password) override;
    bool AskYesNo(const std::string& caption, const std::string& question) override;
    bool AskSiteName(std::string& siteName) override;
    void ShowMessage(const std::string& caption, const std::string& text) override;
};
