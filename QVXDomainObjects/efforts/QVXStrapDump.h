#pragma once

#include "QVXFile.h"
#include "QVXOleDateTime.h"

#include <string>

// The text files in which the strap calculations show their working. They
// are off unless switched on, go to the "StrapDumps" folder under the data
// home, and are named by test and effort time only, never by patient.
class QVXStrapDump
{
public:
    // One switch for the whole program; off until a service screen turns it
    // on.
    static void SetEnabled(bool on);
    static bool IsEnabled();
    // The folder the files go to, ending in "/".
    static std::string Folder();
    // The common start of one calculation's file names, such as
    // ".../StrapTGV_12_31_2026_09_15_00"; empty when the dumps are off or the
    // folder cannot be made.
    static std::string Prefix(const char* testName, const QVXOleDateTime& effortTime);

    // Creates (truncates) prefix + suffix and writes the heading; with an
    // empty prefix, or when the file cannot be created, nothing is written
    // and the calculation goes on without it.
    QVXStrapDump(const std::string& prefix, const char* suffix, const char* heading);
    QVXStrapDump(const QVXStrapDump&) = delete;
    QVXStrapDump& operator=(const QVXStrapDump&) = delete;

    bool IsOpen() { return m_file.IsOpen(); }
    void Write(const std::string& text);
    // For writers that take the file itself (text tables).
    QVXFile& GetFile() { return m_file; }

private:
    QVXFile m_file;
};
