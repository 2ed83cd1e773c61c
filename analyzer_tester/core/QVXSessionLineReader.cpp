/*
 * Reads lines byte by byte straight from the stream buffer, so reaching the end sets no stream
 * flags that would block a later Seek. Position and Seek work on the same buffer, and Remaining
 * measures against the length taken at opening. After an overlong line, ReadLine keeps failing,
 * even after a Seek.
 */
#include "QVXSessionLineReader.h"

#include <filesystem>

QVXSessionLineReader::QVXSessionLineReader(const std::string& path, size_t maximumLineLength)
    : m_maximumLineLength(maximumLineLength)
{
    std::error_code code;
    if (!std::filesystem::is_regular_file(path, code))
        return;
    // Binary mode keeps positions as plain byte offsets, comparable with file_size.
    m_file.open(path, std::ios::in | std::ios::binary);
    const auto size = std::filesystem::file_size(path, code);
    m_length = code ? 0 : int64_t(size);
}

bool QVXSessionLineReader::ReadLine(std::string& line)
{
    line.clear();
    if (!m_file.is_open() || m_tooLong)
        return false;
    std::streambuf* buffer = m_file.rdbuf();
    bool readAny = false;
    for (;;)
    {
        const int next = buffer->sbumpc();
        if (next == std::char_traits<char>::eof())
            break;
        readAny = true;
        if (next == '\n')
            break;
        // The line feed was handled above, so text of exactly the bound still passes.
        if (line.size() >= m_maximumLineLength)
        {
            m_tooLong = true;
            return false;
        }
        line.push_back(char(next));
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // Tells a blank line (true, empty text) from the end of the file.
    return readAny;
}

int64_t QVXSessionLineReader::Position()
{
    return int64_t(m_file.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in));
}

bool QVXSessionLineReader::Seek(int64_t position)
{
    return m_file.rdbuf()->pubseekpos(position, std::ios::in) == std::streampos(position);
}

int64_t QVXSessionLineReader::Remaining()
{
    const int64_t position = Position();
    return position < 0 || position > m_length ? 0 : m_length - position;
}
