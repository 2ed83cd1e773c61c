/*
 * Writes optional text dumps of strap calculations: Prefix names a calculation's files, and each
 * object opens one of them and ignores writes if that did not succeed.
 */
#include "QVXStrapDump.h"

#include "QVXFormat.h"
#include "QVXPaths.h"

#include <atomic>

namespace
{
// Atomic, so threads may switch and read it without a lock.
std::atomic<bool> s_enabled{false};
} // namespace

void QVXStrapDump::SetEnabled(bool on)
{
    s_enabled = on;
}

bool QVXStrapDump::IsEnabled()
{
    return s_enabled;
}

std::string QVXStrapDump::Folder()
{
    return QVXDataHome() + "StrapDumps/";
}

std::string QVXStrapDump::Prefix(const char* testName, const QVXOleDateTime& effortTime)
{
    if (!IsEnabled())
        return std::string();
    const std::string folder = Folder();
    std::string error;
    if (!QVXCreateFolders(folder, error))
        return std::string();
    // Times go down to the second, so recalculating the same effort yields the same names and
    // overwrites its earlier dumps.
    return folder + QVXFormat("%s_%02d_%02d_%04d_%02d_%02d_%02d", testName, effortTime.GetMonth(),
                              effortTime.GetDay(), effortTime.GetYear(), effortTime.GetHour(),
                              effortTime.GetMinute(), effortTime.GetSecond());
}

QVXStrapDump::QVXStrapDump(const std::string& prefix, const char* suffix, const char* heading)
{
    if (prefix.empty())
        return;
    m_file.SetPathName(prefix + suffix);
    if (m_file.OpenFile(QVX_OPEN_TEXT_WRITE))
        m_file.WriteLine(heading);
}

void QVXStrapDump::Write(const std::string& text)
{
    if (m_file.IsOpen())
        m_file.WriteLine(text);
}
