#include "QVXSingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <cstdlib>

namespace
{
// What a later start sends; anything else is ignored.
const QByteArray RaiseMessage = "raise\n";
// A first instance that does not take the message within this time is
// hung; the later start ends anyway.
constexpr int SocketTimeoutMs = 2000;
} // namespace

QVXSingleInstance::QVXSingleInstance(const std::string& name) : m_name(name) {}

QVXSingleInstance::~QVXSingleInstance()
{
    Release();
}

std::string QVXSingleInstance::NameForDataHome(const std::string& dataHome)
{
    const QByteArray canonical = QDir(QString::fromStdString(dataHome)).absolutePath().toUtf8();
    const QByteArray hash = QCryptographicHash::hash(canonical, QCryptographicHash::Sha256).toHex().left(16);
    return "Stravo-" + hash.toStdString();
}

std::string QVXSingleInstance::RuntimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime != '\0' && QDir(runtime).exists())
        return runtime;
    return QDir::tempPath().toStdString();
}

std::string QVXSingleInstance::LockFilePath() const
{
    return RuntimeFolder() + "/" + m_name + ".lock";
}

std::string QVXSingleInstance::SocketPath() const
{
    return RuntimeFolder() + "/" + m_name + ".socket";
}

bool QVXSingleInstance::Acquire()
{
    if (m_lock)
        return true;
    auto lock = std::make_unique<QLockFile>(QString::fromStdString(LockFilePath()));
    // A lock left by a process that died is taken over.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    m_lock = std::move(lock);

    // The lock is ours, so a socket file left behind is stale.
    const QString socketPath = QString::fromStdString(SocketPath());
    QLocalServer::removeServer(socketPath);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server.get(), &QLocalServer::newConnection, this, &QVXSingleInstance::OnNewConnection);
    // Without the socket the program still runs alone; a later start is
    // refused by the lock and only cannot raise this window.
    m_server->listen(socketPath);
    return true;
}

bool QVXSingleInstance::SignalFirstInstance()
{
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(SocketPath()));
    if (!socket.waitForConnected(SocketTimeoutMs))
        return false;
    socket.write(RaiseMessage);
    const bool sent = socket.waitForBytesWritten(SocketTimeoutMs);
    socket.disconnectFromServer();
    return sent;
}

void QVXSingleInstance::Release()
{
    if (m_server)
    {
        m_server->close();
        m_server.reset();
    }
    if (m_lock)
    {
        m_lock->unlock();
        m_lock.reset();
    }
}

void QVXSingleInstance::OnNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection())
    {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto readMessage = [this, socket]()
        {
            if (socket->canReadLine() && socket->readLine() == RaiseMessage)
                emit RaiseRequested();
        };
        connect(socket, &QLocalSocket::readyRead, this, readMessage);
        readMessage();
    }
}
