#pragma once

#include <QObject>

#include <memory>
#include <string>

class QLocalServer;
class QLockFile;

// Keeps the program to one running instance per name: a lock file in the
// runtime folder decides which process is first, and a local socket beside
// it lets a later start ask the first one to raise its window.
class QVXSingleInstance : public QObject
{
    Q_OBJECT

public:
    // The name becomes the lock file's and the socket's file name; it must be
    // a plain file name.
    explicit QVXSingleInstance(const std::string& name);
    ~QVXSingleInstance() override;

    // A name for the running data home, so programs on different data homes
    // do not meet.
    static std::string NameForDataHome(const std::string& dataHome);
    // $XDG_RUNTIME_DIR, or the temporary folder when it is not set.
    static std::string RuntimeFolder();

    // True when this process is now the first instance; it then listens for
    // later starts.
    bool Acquire();
    // Asks the first instance to raise its window; false when it could not
    // be reached.
    bool SignalFirstInstance();
    void Release();

    std::string LockFilePath() const;
    std::string SocketPath() const;

signals:
    // A later start asked this instance to come to the front.
    void RaiseRequested();

private:
    void OnNewConnection();

    std::string m_name;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
};
