#pragma once

#include <initializer_list>

class QPushButton;

// The screens' half of the running-step rule (QVXRunningStep): a button that
// ends a running step or leaves its screen never takes the keyboard focus and
// never becomes the dialog's default button, so neither a Space on whatever
// holds the focus nor an Enter anywhere presses it. A click still does, and
// asks first while a step runs.
class QVXRunningStepButtons
{
public:
    static void KeepOffFocus(std::initializer_list<QPushButton*> buttons);
};
