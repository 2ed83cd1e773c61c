// Provisor: the production set-up wizard.
//   Provisor [MODE<n>] [--simulated-analyzer <device path>]
// MODE1 leaves out the gas-exchange step's sample-flow page.
#include "CProvisorApp.h"
#include "CProvisorDlg.h"

#include <QApplication>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // Qt has set the process locale from the environment; numbers stay in "C".
    std::setlocale(LC_NUMERIC, "C");
    std::vector<std::string> arguments;
    for (int index = 1; index < argc; ++index)
        arguments.emplace_back(argv[index]);
    CProvisorApp::Options options;
    std::string error;
    if (!CProvisorApp::ParseCommandLine(arguments, options, error))
    {
        std::fprintf(stderr, "Provisor: %s\n", error.c_str());
        return 2;
    }
    CProvisorApp app(options);
    CProvisorDlg& dialog = app.InitInstance();
    dialog.OnInitDialog();
    dialog.exec();
    return app.ExitInstance();
}
