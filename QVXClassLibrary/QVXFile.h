#pragma once

#include "QVXLine.h"

#include <cstdio>
#include <string>

// Open types of QVXFile::OpenFile. Every open is for exclusive use.
enum QVX_FILE_OPEN_TYPE
{
    QVX_OPEN_TEXT_READ = 0,
    QVX_OPEN_TEXT_WRITE = 1,
    QVX_OPEN_BINARY_READ = 2,
    QVX_OPEN_BINARY_WRITE = 3,
    QVX_OPEN_TEXT_APPEND = 4,
    QVX_OPEN_BINARY_APPEND = 5,
    QVX_OPEN_TEXT_READ_WRITE = 6,
    QVX_OPEN_BINARY_READ_WRITE = 7,
};

// A text file read and written line by line: configuration, rule and log
// files. The path is held as a folder and a file name; the last line read is
// handed to an embedded tokenizer.
class QVXFile
{
public:
    QVXFile() = default;
    virtual ~QVXFile();
    QVXFile(const QVXFile&) = delete;
    QVXFile& operator=(const QVXFile&) = delete;

    virtual bool GetPathName(std::string& out) const;
    virtual void ClearOpenFlag();
    virtual bool CreateEmpty();
    virtual bool CloseFile();
    virtual bool RemoveFile();
    virtual QVXLine* GetLine();
    virtual bool GetName(std::string& out) const;
    virtual bool GetFolder(std::string& out) const;
    virtual bool IsOpen();
    virtual bool OpenFile(int type);
    virtual bool ReadLine(std::string& out);
    virtual bool ReadRawLine(std::string& out);
    virtual void RenameFile(const std::string& newName);
    virtual void SetName(const std::string& name);
    virtual void SetPathName(const std::string& path);
    virtual void SetFolder(const std::string& folder);
    virtual void SetOpenFlag();
    virtual bool WriteLine(const std::string& text);
    virtual void SetHidden();

    // How long OpenFile waits for another holder to release the file before
    // it fails; 0 (the default) fails at once.
    void SetExclusiveWait(int milliseconds) { m_exclusiveWaitMilliseconds = milliseconds; }

    // Writes what is buffered through to the file.
    bool Flush();

private:
    enum class StreamAccess
    {
        None,
        Read,
        Write,
    };

    // Readies the stream for a read after a write or the other way round.
    bool PrepareFor(StreamAccess access);

    bool m_open = false;
    std::string m_name;
    std::string m_folder;
    QVXLine m_line;
    FILE* m_stream = nullptr;
    int m_exclusiveWaitMilliseconds = 0;
    StreamAccess m_lastAccess = StreamAccess::None;
    bool m_textMode = false;
};
