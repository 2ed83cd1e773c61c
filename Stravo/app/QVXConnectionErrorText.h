#pragma once

#include <string>

class QVXVKTRBoss;

// What Stravo says when devices of the mask cannot be reached: when another
// program holds a port of theirs, that they are in use;
// otherwise the screen's own text.
std::string QVXConnectionErrorText(const QVXVKTRBoss* hardware, int deviceMask, const std::string& usual);
