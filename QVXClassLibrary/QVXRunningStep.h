#pragma once

#include <string>

// The one rule, in every program, for whatever a person does that would end
// a running measurement or test (Escape, the close box, Exit, Back, Skip,
// Restart, a button that cuts a test short): the program asks first, and No,
// the question's default, keeps the run. The buttons that do so never take
// the keyboard focus (QVXRunningStepButtons, for the screens), so that a
// Space or Enter meant for something else never presses them.
class QVXRunningStep
{
public:
    // True when nothing runs, or when the question is answered Yes.
    static bool MayEnd(bool running, const std::string& question);
};
