// The workstation program.
//
//   Stravo [--simulated-analyzer <device path> [--simulated-analyzer-type <type>]
//           [--simulated-gas-cal-unit <device path>]]
//
// A simulated analyzer (QVXAnalyzerSim) stands in for this run when the
// settings name no real analyzer.
#include "QVXStravoMain.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    return QVXStravoMain(arguments);
}
