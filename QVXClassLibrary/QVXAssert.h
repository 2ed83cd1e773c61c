#pragma once

#include "QVXFormat.h"

#include <functional>
#include <string>

// The one place where a broken precondition is reported: a record in the
// assertion log, the QVXAssert program, then the abort question.
// A non-zero condition does nothing.
void ReportAssertFailure(int condition, std::string module, int line, std::string message);

// Reports a formatted message from the calling source line:
//   QVX_REPORT("Invalid weight unit: %d.", unit);
#define QVX_REPORT(...) ReportAssertFailure(0, __FILE__, __LINE__, QVXFormat(__VA_ARGS__))

// The text the class library writes as its version in every report.
extern const char* const QVX_CLASS_LIBRARY_VERSION;

// Tests take over reports: while a handler is installed, each report goes
// to it instead of the log, the program and the question.
using QVXAssertHandler = std::function<void(const std::string& module, int line, const std::string& message)>;
QVXAssertHandler QVXSetAssertHandler(QVXAssertHandler handler);
