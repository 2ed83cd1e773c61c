#pragma once

#include "QVXGXAxisPpgBase.h"

#include <array>

// One of the four Y axes of the gas-exchange graph control. The four pages
// are this page under the captions "Y1 Axis" to "Y4 Axis"; the caption
// chooses which axis's properties it edits (another caption edits none).
class QVXGXPpgYAxis : public QVXGXAxisPpgBase
{
    Q_OBJECT

public:
    static constexpr int HelpContext = 6;
    static constexpr int AxisCount = 4;
    // The chart's point-symbol codes of the symbol list, in its order.
    static const std::array<int, 14>& PointSymbols();

    explicit QVXGXPpgYAxis(const QString& caption, QWidget* parent = nullptr);

    // 1 to 4; 0 for a caption that names no axis.
    int AxisNumber() const { return m_axis; }
    // "Y1 Axis" -> 1; 0 for any other caption.
    static int AxisOfCaption(const QString& caption);

protected:
    void InitPage() override;
    void PlaceManualRange() override;
    void OnVariableChanged() override;
    bool TooManyPredictedMaxima() override;
    const char* MinTypeProperty() const override { return m_minTypeProperty; }
    const char* MaxTypeProperty() const override { return m_maxTypeProperty; }

private:
    // The axis's property of that name ("Variable" -> "Y2Variable").
    const char* AxisProperty(const char* name);
    void EnableAxis(bool enabled);
    int StepLowerBound(int bound, int step) const;
    int StepUpperBound(int bound, int step) const;

    int m_axis = 0;
    const char* m_minTypeProperty = "";
    const char* m_maxTypeProperty = "";
};
