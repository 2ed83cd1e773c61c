// Provisor: the production set-up wizard.
//   Provisor [MODE<n>] [--simulated-analyzer <device path>]
//            [--simulated-gas-cal-unit <device path>]
// MODE1 leaves out the gas-exchange step's sample-flow page.
#include "CProvisorApp.h"
#include "CProvisorDlg.h"
#include "QVXVTKDialogProgram.h"

int main(int argc, char* argv[])
{
    return QVXVTKRunDialogProgram<CProvisorApp>(argc, argv, "Provisor");
}
