#pragma once

#include <QString>

#include <functional>

// Help of the property pages: one local page per help context in the folder
// "help/lumaplot pf/" beside the program ("<context>.html"). Without such a
// page the user is told that no help is installed; nothing is fetched.
class QVXPropertyPageHelp
{
public:
    // Opens a local file for reading; true when it was shown.
    using Opener = std::function<bool(const QString& path)>;

    // The page of a help context; empty when none is installed.
    static QString PageOf(int helpContext);
    // Opens the page of the context or says that no help is installed.
    // True when a page was opened.
    static bool Show(int helpContext);
    // The same for another module's help, in its own folder beside the
    // program ("help/lumaplot gx/").
    static QString PageOf(int helpContext, const QString& helpFolder);
    static bool Show(int helpContext, const QString& helpFolder);

    // Tests stand in for the system's viewer; returns the opener before.
    static Opener SetOpener(Opener opener);
};
