#pragma once

#include <string>

// Asks logind for a normal power-off of the computer (never a forced one:
// logind lets the sessions and services end in order). False, with the
// reason, when logind cannot be reached or does not allow this user to
// power off.
bool QVXRequestPowerOff(std::string& reason);
