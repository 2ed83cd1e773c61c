#include "QVXNumEdit.h"

#include "QVXFormat.h"
#include "QVXGlobalHelpers.h"

#include <locale.h>

#include <climits>
#include <cstdlib>

namespace
{
// Switches this thread to the "C" locale while it lives, so that the C
// library's number conversions use "." even when a program has left the
// process locale at the user's.
class CNumericLocale
{
public:
    CNumericLocale()
    {
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
        if (cLocale != locale_t(0))
            m_previous = uselocale(cLocale);
    }
    ~CNumericLocale()
    {
        if (m_previous != locale_t(0))
            uselocale(m_previous);
    }
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t m_previous = locale_t(0);
};
} // namespace

QVXNumEdit::QVXNumEdit(QWidget* parent) : QLineEdit(parent) {}

QVXNumEdit::~QVXNumEdit() = default;

int QVXNumEdit::GetInt() const
{
    std::string shown = text().toStdString();
    long number;
    {
        CNumericLocale cLocale;
        number = std::strtol(shown.c_str(), nullptr, 10);
    }
    // strtol saturates at the limits of long; an int saturates the same way.
    if (number > INT_MAX)
        return INT_MAX;
    if (number < INT_MIN)
        return INT_MIN;
    return static_cast<int>(number);
}

void QVXNumEdit::SetInt(int value)
{
    SetInt(value, 1);
}

void QVXNumEdit::SetInt(int value, int digits)
{
    std::string shown;
    {
        CNumericLocale cLocale;
        shown = QVXFormat("%.*d", digits, value);
    }
    setText(QString::fromStdString(shown));
}

double QVXNumEdit::GetDouble() const
{
    std::string shown = text().toStdString();
    CNumericLocale cLocale;
    return std::strtod(shown.c_str(), nullptr);
}

void QVXNumEdit::SetDouble(double value, int decimals)
{
    // Negative decimals are reported and leave the value unrounded; printf
    // then takes the precision as omitted and shows six decimals.
    RoundToDecimals(value, decimals);
    std::string shown;
    {
        CNumericLocale cLocale;
        shown = QVXFormat("%.*f", decimals, value);
    }
    setText(QString::fromStdString(shown));
}
