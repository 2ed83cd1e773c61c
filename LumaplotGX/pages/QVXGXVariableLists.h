#pragma once

#include <QString>

#include <vector>

// The variables a gas-exchange graph control offers its axis pages: six
// parallel texts whose items each end with "$" (name, number, axis minimum,
// axis maximum, tick step, most decimals), parsed into parallel arrays.
class QVXGXVariableLists
{
public:
    // The list texts as the control's properties hold them.
    struct Texts
    {
        QString names;
        QString numbers;
        QString minimums;
        QString maximums;
        QString steps;
        QString decimals;
    };

    // The items of one list text; what follows the last "$" is ignored.
    static std::vector<QString> Items(const QString& text);
    // Every array has as many entries as there are names; a number missing
    // from a shorter list reads as 0.
    static QVXGXVariableLists Parse(const Texts& texts);

    int Count() const { return static_cast<int>(names.size()); }
    // The entry of a variable number; -1 when none has it.
    int IndexOf(long number) const;
    // Drops the first entry of every array (the X axis offers all but it).
    void RemoveFirst();

    std::vector<QString> names;
    std::vector<long> numbers;
    std::vector<double> minimums;
    std::vector<double> maximums;
    std::vector<double> steps;
    std::vector<long> decimals;
};

// The manual range of an axis in whole steps of its variable.
struct QVXGXAxisSteps
{
    // Most decimals a step is looked at with.
    static constexpr int MaxStepDecimals = 4;

    double step = 1.0;
    // Decimals that show a multiple of the step exactly.
    int stepDecimals = 0;
    // Whole steps from the minimum to the maximum of the variable (at least 1).
    int rangeSteps = 1;
    // False when the listed step does not divide the range; a step of 1 is used.
    bool stepDividesRange = true;

    static QVXGXAxisSteps Of(double minimum, double maximum, double step);
    // A multiple of the step as the edits show it.
    QString TextOf(int position) const;
};
