// The workstation's start registers its string table for the screens; the
// tests build screens without that start, so every test here has it too.

#include "QVXControlBuilder.h"
#include "QVXStravoStrings.h"

namespace
{
[[maybe_unused]] const bool REGISTERED = []
{
    QVXSetProgramStrings(QVXStravoLoadString);
    return true;
}();
} // namespace
