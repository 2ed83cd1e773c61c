/*
 * Keeps the texts in one map that Register writes and Load reads, each holding the same mutex
 * throughout.
 */
#include "QVXStringTable.h"

#include <mutex>
#include <unordered_map>

namespace
{
std::mutex tableMutex;

std::unordered_map<int, std::string>& Texts()
{
    // Built on first use, so even a Register during static initialisation finds a ready map.
    static std::unordered_map<int, std::string> texts;
    return texts;
}
} // namespace

void QVXStringTable::Register(int id, const std::string& text)
{
    std::lock_guard<std::mutex> lock(tableMutex);
    Texts()[id] = text;
}

bool QVXStringTable::Load(int id, std::string& text)
{
    std::lock_guard<std::mutex> lock(tableMutex);
    auto found = Texts().find(id);
    if (found == Texts().end())
    {
        text.clear();
        return false;
    }
    text = found->second;
    return true;
}
