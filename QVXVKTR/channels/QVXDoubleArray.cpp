/*
 * Holds values at evenly spaced positions of a range and keeps the scale that converts between
 * position and index. Setup, Resize and CopyFrom change the count and so finish with UpdateScale.
 * Set and Get ignore the range and check only the index.
 */
#include "QVXDoubleArray.h"

#include <cstdlib>
#include <fstream>

QVXDoubleArray::~QVXDoubleArray() = default;

void QVXDoubleArray::Setup(int count, double lowerBound, double upperBound)
{
    m_lowerBound = lowerBound;
    m_upperBound = upperBound;
    m_values.assign(size_t(count > 0 ? count : 0), 1.0);
    UpdateScale();
}

void QVXDoubleArray::Resize(int count)
{
    m_values.resize(size_t(count > 0 ? count : 0), 0.0);
    UpdateScale();
}

void QVXDoubleArray::Set(int index, double value)
{
    if (index >= 0 && index <= GetLastIndex())
        m_values[size_t(index)] = value;
}

double QVXDoubleArray::Get(int index) const
{
    return index >= 0 && index <= GetLastIndex() ? m_values[size_t(index)] : 0.0;
}

void QVXDoubleArray::CopyFrom(const std::vector<double>& values)
{
    m_values = values;
    UpdateScale();
}

bool QVXDoubleArray::LoadFromFile(const std::string& path, int maxLines)
{
    std::ifstream in(path);
    if (!in)
        return false;
    // Lines gather in a local list, so a failed read leaves the array as it was.
    std::vector<double> values;
    std::string line;
    while ((maxLines <= 0 || int(values.size()) < maxLines) && std::getline(in, line))
        values.push_back(std::strtod(line.c_str(), nullptr));
    if (in.bad())
        return false;
    CopyFrom(values);
    return true;
}

void QVXDoubleArray::UpdateScale()
{
    int last = GetLastIndex();
    // Eleven values over 0 to 5 give 10 / 5 = 2 entries per unit; a single value or an empty range
    // gives 0 instead of a division by zero.
    m_scale = last >= 1 && m_upperBound != m_lowerBound ? last / (m_upperBound - m_lowerBound) : 0.0;
}
