/*
 * Reads a numeric edit clamped to a range and writes rounded decimals to it.
 */
#include "QVXVTKEdit.h"

#include "QVXAssert.h"
#include "QVXGlobalHelpers.h"

#include <algorithm>

QVXVTKEdit::QVXVTKEdit(QWidget* parent) : QVXNumEdit(parent) {}

QVXVTKEdit::~QVXVTKEdit() = default;

int QVXVTKEdit::GetEditVal(int min, int max) const
{
    // std::clamp is undefined for reversed limits, so they are tested first. With limits 1 and 10
    // a text of 25 gives 10.
    if (max < min)
    {
        QVX_REPORT("Min: %d > max: %d.", min, max);
        return -1;
    }
    return std::clamp(GetInt(), min, max);
}

double QVXVTKEdit::GetEditFPVal(double min, double max) const
{
    if (min > max)
    {
        QVX_REPORT("Min: %lf > max: %lf.", min, max);
        return 0.0;
    }
    return std::clamp(GetDouble(), min, max);
}

void QVXVTKEdit::SetEditFPVal(double value, int decimals)
{
    RoundToDecimals(value, decimals);
    setText(QString::fromStdString(FormatLocaleDecimal(std::max(0, decimals), value, false)));
}
