#pragma once

#include "QVXPropertyPage.h"

// The kinetics control's own page: how long the rest and end-of-exercise
// averages reach back, and whether the kinetics start at the start of
// exercise or of work.
class QVXO2KineticsPpgGeneral : public QVXPropertyPage
{
    Q_OBJECT

public:
    static constexpr int HelpContext = 0;
    // The arrows keep an averaging time within these seconds; a typed value
    // goes to the control as it is.
    static constexpr int SpinMinimum = 30;
    static constexpr int SpinMaximum = 180;
    // One click moves by 5 s; after 2 s of holding each repeat moves by 15 s.
    static constexpr int SlowStep = 5;
    static constexpr int FastStep = 15;
    static constexpr int FastAfterMilliseconds = 2000;

    enum : int
    {
        RestAvgEdit = 415,
        RestAvgSpin = 416,
        RecoveryAvgEdit = 417,
        RecoveryAvgSpin = 418,
        StartOfExercise = 419,
        StartOfWork = 420,
    };

    explicit QVXO2KineticsPpgGeneral(QWidget* parent = nullptr);

    // The value after one step of an arrow (direction +1 or -1) held that long.
    static int SpinStep(int value, int direction, qint64 heldMilliseconds);
    // What an arrow of the edit does, as if clicked after holding that long.
    void Step(int editId, int direction, qint64 heldMilliseconds = 0);
};
