#pragma once

#include <string>
#include <vector>

// The newest lines of a log, kept in memory and written to a text file on
// demand. The lines are allocated up front; adding a line replaces one.
// A ring belongs to one thread.
class QVXLogRing
{
public:
    static constexpr int DEFAULT_CAPACITY = 1024;

    QVXLogRing();

    void AddLine(const std::string& line);
    int GetCount() const;
    // Forgets the lines; they stay allocated.
    void Clear();
    void SetCapacity(int capacity);
    // Creates the file anew with the lines, oldest first, each ending in
    // "\n". Nothing happens for an empty ring or an empty path.
    void WriteToFile(const std::string& path) const;

private:
    bool m_full = false;
    int m_writeIndex = 0;
    std::vector<std::string> m_lines;
};

// Where a log file that the hardware layer names by a Windows path ("C:/VKTRLog.txt")
// or by a settings value lives: the file name alone, made safe, in the data
// home. Empty when no usable file name is left.
std::string QVXLogFilePath(const std::string& fileName);
