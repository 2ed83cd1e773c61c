#pragma once

#include "QVXNumEdit.h"

// The toolkit's numeric edit: reads the text as a number, optionally clamped
// to a range (the text itself is not corrected).
class QVXVTKEdit : public QVXNumEdit
{
    Q_OBJECT

public:
    explicit QVXVTKEdit(QWidget* parent = nullptr);
    ~QVXVTKEdit() override;

    int GetEditVal() const { return GetInt(); }
    // Clamped to min..max; -1 and a report when max < min.
    int GetEditVal(int min, int max) const;
    void SetEditVal(int value) { SetInt(value, 1); }
    void SetEditVal(int value, int digits) { SetInt(value, digits); }

    // The text as a number with "." as the decimal point.
    double GetEditFPVal() const { return GetDouble(); }
    // Clamped to min..max; 0.0 and a report when min > max.
    double GetEditFPVal(double min, double max) const;
    // Rounded half away from zero and shown with the user's decimal separator.
    void SetEditFPVal(double value, int decimals);
};
