// KTRTester: the analyzer bench tester.
//   KTRTester [MODE<n>] [--simulated-analyzer <device path> [--simulated-analyzer-type <type>]]
// MODE1 runs the low-flow transducer test, MODE2 the oxygen-sensor test,
// MODE0 (the default) and MODE3 the general tester.
#include "CKTRTesterApp.h"
#include "CKTRTesterDlg.h"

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
    CKTRTesterApp::Options options;
    std::string error;
    if (!CKTRTesterApp::ParseCommandLine(arguments, options, error))
    {
        std::fprintf(stderr, "KTRTester: %s\n", error.c_str());
        return 2;
    }
    CKTRTesterApp app(options);
    CKTRTesterDlg& dialog = app.InitInstance();
    dialog.OnInitDialog();
    dialog.exec();
    return app.ExitInstance();
}
