#pragma once

#include <string>
#include <vector>

// An array of doubles laid over a range [lowerBound, upperBound]: index i
// stands for x = i / scale + lowerBound.
class QVXDoubleArray
{
public:
    QVXDoubleArray() = default;
    virtual ~QVXDoubleArray();

    // Sets the bounds and count; every value becomes 1.0.
    void Setup(int count, double lowerBound, double upperBound);
    // Keeps the values there are, zero-fills new ones.
    void Resize(int count);
    // Stores only inside the array.
    void Set(int index, double value);
    double Get(int index) const;
    int GetSize() const { return int(m_values.size()); }
    void CopyTo(std::vector<double>& values) const { values = m_values; }
    void CopyFrom(const std::vector<double>& values);
    // One number a line (a line that is not a number reads 0), at most
    // maxLines lines when maxLines > 0; the array holds exactly the lines
    // read. False when the file cannot be opened or reading fails.
    bool LoadFromFile(const std::string& path, int maxLines);
    bool LoadFile(const std::string& path, int maxLines) { return LoadFromFile(path, maxLines); }

    double GetLowerBound() const { return m_lowerBound; }
    double GetUpperBound() const { return m_upperBound; }
    int GetLastIndex() const { return int(m_values.size()) - 1; }
    double GetScale() const { return m_scale; }

private:
    void UpdateScale();

    std::vector<double> m_values;
    double m_lowerBound = 0.0;
    double m_upperBound = 0.0;
    double m_scale = 0.0;
};
