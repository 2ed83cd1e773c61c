#include "QVXRunningStepButtons.h"

#include <QPushButton>

void QVXRunningStepButtons::KeepOffFocus(std::initializer_list<QPushButton*> buttons)
{
    for (QPushButton* button : buttons)
    {
        if (button == nullptr)
            continue;
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
        button->setDefault(false);
        // A button that held the focus before would keep it.
        if (button->hasFocus())
            button->clearFocus();
    }
}
