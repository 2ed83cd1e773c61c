#pragma once

#include "QVXFormat.h"

#include <string>

// An expected, harmless failure (a curve form that cannot fit the points):
// one record in the assertion log and nothing more. No program, no abort
// question, and an installed assertion handler does not take it, so the
// log is written in tests too. Written by the assertion reporter's code,
// which owns the log.
void ReportExpectedFailure(std::string module, int line, std::string message);

// Logs a formatted expected failure from the calling source line:
//   QVX_LOG_ONLY("Fit failed: %s", text);
#define QVX_LOG_ONLY(...) ReportExpectedFailure(__FILE__, __LINE__, QVXFormat(__VA_ARGS__))
