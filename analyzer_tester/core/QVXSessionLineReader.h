#pragma once

#include <cstdint>
#include <fstream>
#include <string>

// Reads a text file line by line with a bound on each line's length, and
// knows where it stands, so that a reader can estimate what is left and go
// back. A carriage return before the line feed is dropped.
class QVXSessionLineReader
{
public:
    QVXSessionLineReader(const std::string& path, size_t maximumLineLength);

    bool IsOpen() const { return m_file.is_open(); }
    // False at the end of the file, or for a line longer than the bound
    // (then TooLong() says so).
    bool ReadLine(std::string& line);
    bool TooLong() const { return m_tooLong; }
    int64_t Position();
    bool Seek(int64_t position);
    int64_t Length() const { return m_length; }
    int64_t Remaining();

private:
    std::ifstream m_file;
    size_t m_maximumLineLength;
    int64_t m_length = 0;
    bool m_tooLong = false;
};
