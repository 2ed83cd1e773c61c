#pragma once

#include "QVXQtUIHooks.h"

#include "QVXUIHooks.h"

#include <QApplication>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

// The start of a program that is one dialog, once its application object
// exists: message boxes and the wait cursor shown with Qt, App parses the
// command line (a refused one ends the program with status 2 and the
// reason), builds the dialog in InitInstance and gives the exit status in
// ExitInstance. The program tests run this same path.
template <class App>
int QVXVTKDialogProgramMain(const std::vector<std::string>& arguments, const char* programName)
{
    // Qt has set the process locale from the environment; numbers stay in "C".
    std::setlocale(LC_NUMERIC, "C");
    QVXSetUIThread();
    QVXInstallQtUIHooks();
    typename App::Options options;
    std::string error;
    if (!App::ParseCommandLine(arguments, options, error))
    {
        std::fprintf(stderr, "%s: %s\n", programName, error.c_str());
        return 2;
    }
    App app(options);
    auto& dialog = app.InitInstance();
    dialog.OnInitDialog();
    dialog.exec();
    return app.ExitInstance();
}

template <class App> int QVXVTKRunDialogProgram(int argc, char* argv[], const char* programName)
{
    QApplication application(argc, argv);
    std::vector<std::string> arguments;
    for (int index = 1; index < argc; ++index)
        arguments.emplace_back(argv[index]);
    return QVXVTKDialogProgramMain<App>(arguments, programName);
}
