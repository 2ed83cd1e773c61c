#pragma once

#include "QVXGXVariableLists.h"
#include "QVXPropertyPage.h"

#include <QByteArray>

#include <deque>
#include <set>

// What the X-axis and Y-axis pages of the gas-exchange graph control share:
// the variable chosen from the control's six lists, the manual range in
// whole steps of the variable, the decimals range, the predicted-maximum
// rule and the colour button.
class QVXGXAxisPpgBase : public QVXPropertyPage
{
    Q_OBJECT

public:
    static constexpr const char* StepMessage =
        "The step interval specified for %s is not an integral factor of the variable's range.  Edit the "
        "ParamsDef table in the database to fix this problem.";
    static constexpr const char* PredictedMaxMessage = "At most two axes can show predicted max.  ";

    // The parsed variables the list offers, in its order.
    const QVXGXVariableLists& Variables() const { return m_variables; }
    // The manual range in steps of the chosen variable.
    const QVXGXAxisSteps& Steps() const { return m_steps; }

    // The ids of one axis page's widgets.
    struct AxisIds
    {
        int variableList;
        int variableEdit;
        int colorWell;
        int colorEdit;
        int minTypeList;
        int maxTypeList;
        int minEdit;
        int minSpin;
        int maxEdit;
        int maxSpin;
        int decimalsEdit;
        int showPredMax;
        // VariableNameList, VariableNumberList, VariableMinimumList,
        // VariableMaximumList, VariableStepList, VariableDecimalsList.
        int listEdits[6];
        // The index of "Manual" in the minimum and maximum type lists.
        int manualTypeIndex;
        int tickEdit;
        int tickSpin;
        int decimalsSpin;
        int predLowerEdit;
        int predLowerSpin;
        int predUpperEdit;
        int predUpperSpin;
    };

protected:
    QVXGXAxisPpgBase(const QString& caption, int helpContext, const AxisIds& ids, QWidget* parent);

    static constexpr int TickDensityMaximum = 4;
    static constexpr int PredLowerMinimum = 50;
    static constexpr int PredLowerMaximum = 100;
    static constexpr int PredUpperMinimum = 60;
    static constexpr int PredUpperMaximum = 150;
    static constexpr int PredStep = 5;

    // The rows both pages lay out alike, below the variable and colour:
    // the manual minimum and maximum, tick frequency, decimals and the
    // predicted maximum with its range.
    static std::vector<QVXPageControl> RangeControls(const AxisIds& ids);
    // Connects the widgets of the table and sets the spins' ranges; call
    // after Build.
    void SetUpAxis();
    // The bindings of the six lists.
    std::vector<QVXPageBinding> ListBindings() const;
    // The bindings of what both pages edit, to the axis's properties
    // (prefix "X" or "Y1" .. "Y4" before "Variable", "Color", ...).
    std::vector<QVXPageBinding> AxisBindings(const QByteArray& prefix);
    // A property name kept for the life of the page.
    const char* Keep(const QByteArray& name);

    // Reads the lists, optionally drops the first entry, fills the variable
    // list and selects the entry of the current variable.
    void LoadVariables(bool dropFirst, long currentVariable);
    // The variable-change steps for the selected entry.
    void ChangeVariable();
    // The manual range a variable change starts from: the X page keeps the
    // stored range, the Y page shows the whole variable.
    virtual void PlaceManualRange() = 0;
    // After the variable changed (the Y page enables by it).
    virtual void OnVariableChanged() {}
    // True when another axis already shows too many predicted maxima.
    virtual bool TooManyPredictedMaxima() = 0;
    virtual const char* MinTypeProperty() const = 0;
    virtual const char* MaxTypeProperty() const = 0;

    // The minimum and maximum edits follow their type lists.
    void EnableManualRange();
    void SetManualPositions(int minimumPosition, int maximumPosition);
    // The whole steps of the chosen variable in a value, truncated.
    int PositionOf(double value) const;
    int MinimumPosition() const;
    int MaximumPosition() const;
    // The value last stored or stepped to, as the control keeps it.
    double m_manualMin = 0.0;
    double m_manualMax = 0.0;

    // The colour shown from the hidden edit.
    void ShowColor();
    bool IsAxisEnabled() const { return m_axisEnabled; }
    void SetAxisEnabled(bool enabled) { m_axisEnabled = enabled; }

    const AxisIds m_ids;

private:
    int StepMaximum(int position, int step) const;
    int StepMinimum(int position, int step) const;
    void OnShowPredMaxClicked(bool checked);

    QVXGXVariableLists m_variables;
    QVXGXAxisSteps m_steps;
    // Variables whose step message was shown; they step by 1 from then on.
    std::set<int> m_stepWarned;
    std::deque<QByteArray> m_keptNames;
    bool m_axisEnabled = true;
};
