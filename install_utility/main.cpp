#include "CQVXConnectApp.h"
#include "QVXConsolePrompts.h"

#include <iostream>
#include <string>

// The command line is taken as one text, as the installer wrote it; a shell
// that split it at blanks is undone by joining with one blank.
int main(int argc, char** argv)
{
    std::string commandLine;
    for (int index = 1; index < argc; ++index)
    {
        if (index > 1)
            commandLine += ' ';
        commandLine += argv[index];
    }
    QVXConsolePrompts prompts;
    CQVXConnectApp app(prompts, std::cin);
    return app.Run(commandLine);
}
