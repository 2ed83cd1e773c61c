#pragma once

#include <string>

// Numbers read from the start of a text by the C library's strtod/strtol
// rules (leading white space, an optional sign, then as much of a number as
// there is), but always with "." as the decimal point, whatever the locale.
// Each returns false, leaving value untouched, when no number starts there.
bool QVXParseLeadingDouble(const std::string& text, double& value);
bool QVXParseLeadingInteger(const std::string& text, long long& value);
