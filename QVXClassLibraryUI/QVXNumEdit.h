#pragma once

#include <QLineEdit>

// An edit field that shows and reads one number: an integer with a minimum
// number of digits, or a double rounded to a number of decimals. The text
// always uses "." as the decimal point, whatever the user's locale. It checks
// no range; the dialogs do.
class QVXNumEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit QVXNumEdit(QWidget* parent = nullptr);
    ~QVXNumEdit() override;

    // The text as a base-10 integer by strtol's rules; 0 when it has no digit.
    int GetInt() const;
    void SetInt(int value);
    // Zero-padded to at least the given number of digits.
    void SetInt(int value, int digits);
    // The text as a number by strtod's rules.
    double GetDouble() const;
    // Rounded half away from zero to the decimals and shown with them.
    void SetDouble(double value, int decimals);
};
