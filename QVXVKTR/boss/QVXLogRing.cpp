/*
 * Keeps the latest log lines in a fixed number of strings: AddLine overwrites the oldest once the
 * ring has wrapped, and WriteToFile puts the lines back in order. QVXLogFilePath turns a
 * configured name into a path in the data home.
 */
#include "QVXLogRing.h"

#include "QVXFile.h"
#include "QVXGlobalHelpers.h"
#include "QVXPaths.h"

#include <algorithm>
#include <cctype>
#include <new>

QVXLogRing::QVXLogRing() : m_lines(DEFAULT_CAPACITY) {}

void QVXLogRing::AddLine(const std::string& line)
{
    int capacity = int(m_lines.size());
    if (m_writeIndex < capacity)
        m_lines[m_writeIndex] = line;
    // With no capacity the index returns to 0 at once and GetCount stays 0, so adding is harmless.
    if (++m_writeIndex >= capacity)
    {
        m_full = true;
        m_writeIndex = 0;
    }
}

int QVXLogRing::GetCount() const
{
    return m_full ? int(m_lines.size()) : m_writeIndex;
}

void QVXLogRing::Clear()
{
    m_writeIndex = 0;
    m_full = false;
}

void QVXLogRing::SetCapacity(int capacity)
{
    Clear();
    m_lines.clear();
    // The capacity comes from the settings: one the memory cannot hold
    // leaves the ring without lines rather than ending the program.
    try
    {
        m_lines.resize(size_t(std::max(capacity, 0)));
    }
    catch (const std::bad_alloc&)
    {
        m_lines.clear();
    }
}

void QVXLogRing::WriteToFile(const std::string& path) const
{
    int count = GetCount();
    if (count == 0 || path.empty())
        return;
    QVXFile file;
    file.SetPathName(path);
    if (!file.OpenFile(QVX_OPEN_TEXT_WRITE))
        return;
    int capacity = int(m_lines.size());
    // Once wrapped, the next slot to write holds the oldest line: after four lines in a ring of
    // three, the order is 1, 2, 0.
    int first = m_full ? m_writeIndex : 0;
    for (int i = 0; i < count; ++i)
        file.WriteLine(m_lines[(first + i) % capacity] + "\n");
    file.CloseFile();
}

std::string QVXLogFilePath(const std::string& fileName)
{
    std::string name = fileName.substr(fileName.find_last_of("/\\") + 1);
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':')
        name.erase(0, 2);
    name = SanitizeFileNamePart(name);
    return name.empty() ? std::string() : QVXDataHome() + name;
}
