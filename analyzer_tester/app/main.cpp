// KTRTester: the analyzer bench tester.
//   KTRTester [MODE<n>] [--simulated-analyzer <device path> [--simulated-analyzer-type <type>]]
// MODE1 runs the low-flow transducer test, MODE2 the oxygen-sensor test,
// MODE0 (the default) and MODE3 the general tester.
#include "CKTRTesterApp.h"
#include "CKTRTesterDlg.h"
#include "QVXVTKDialogProgram.h"

int main(int argc, char* argv[])
{
    return QVXVTKRunDialogProgram<CKTRTesterApp>(argc, argv, "KTRTester");
}
