#pragma once

#include <cstdint>

class IQVXExCalc;
class QVXGXModel;

// Reads what the gas-exchange graph plots from the calculation server
// through the graph's own calculation slot: the variable list, a visit's
// data, markers, windows and exclusions, and each axis's breath values.
// Also works out the automatic axis ranges. A server failure ends the step
// it happened in; what was read before stays.
class QVXGXDataLoader
{
public:
    explicit QVXGXDataLoader(QVXGXModel& model) : m_model(model) {}

    // The variable list ("<none>" first); false when the server failed.
    bool LoadVariables();
    // Creates the calculation slot when there is none.
    bool EnsureSlot();
    // Reloads everything for the server's current visit; false when there is none.
    bool LoadVisit();
    bool LoadXAxis();
    bool LoadYAxis(int axis);
    void LoadAutoScaleMinimum(int axis);
    // Appends the newest breath; true when the axes must be redrawn whole.
    bool AddNewBreath(bool& appended);
    // Rereads one marker's breath, X value and position.
    void ReloadMarker(int marker);
    // Recomputes every axis's automatic minimum and maximum.
    void ComputeAutoRanges();
    double AutoMaximum(int axis, bool withLinks) const;
    double AutoMinimum(int axis) const;
    // The maximum of the axis's partner axis (0 without one); `partner` says which.
    double LinkedMaximum(int axis, int* partner = nullptr) const;
    // Maximum the X axis will show with maximum type 2 (recovery start), before links.
    double XRecoveryMaximum() const;
    // First and last breath of an axis's fit window; -1 when there are no breaths.
    void FitWindow(int axis, int& first, int& last) const;
    // The last breath whose test time (seconds) is not later than `seconds`.
    int BreathAtOrBefore(int32_t seconds) const;

    static double RoundUp(double value, int decimals);
    static double RoundDown(double value, int decimals);

private:
    IQVXExCalc* Server() const;
    QVXGXModel& m_model;
};
