/*
 * Lets one copy run per folder and user: the copy that gets the lock file listens on a local
 * socket, and a later copy connects, sends an activate line and waits for an "ok" line. The first
 * copy answers that line by emitting ActivationRequested, replies, then closes the connection.
 */
#include "ui/SingleInstance.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

namespace ui {

namespace {

const QByteArray ActivateRequest = "activate\n";
const QByteArray ActivateReply = "ok\n";

}  // namespace

TSingleInstance::TSingleInstance(const std::string& programFolder, const std::string& lockPath,
                                 QObject* parent)
    : QObject(parent), m_name(ChannelName(programFolder)), m_lock(lockPath) {}

TSingleInstance::~TSingleInstance() = default;

// E.g. a folder and a symlink to it give the same name; when canonicalPath fails, as for a missing
// folder, the cleaned path is hashed instead. Only the first 24 hex characters of the SHA-256 are
// used.
QString TSingleInstance::ChannelName(const std::string& programFolder) {
    // The canonical folder, so two spellings of one folder meet; the user id, so two users'
    // copies on one machine never talk to each other.
    QString folder = QDir(QString::fromStdString(programFolder)).canonicalPath();
    if (folder.isEmpty()) {
        folder = QDir::cleanPath(QString::fromStdString(programFolder));
    }
    const QByteArray hash =
        QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return QStringLiteral("questionnaire-%1-%2").arg(getuid()).arg(QString::fromLatin1(hash));
}

bool TSingleInstance::Acquire(int timeoutMs) {
    if (m_lock.TryAcquire()) {
        // A socket file left by a copy that crashed would block listen; the lock proves it is stale.
        QLocalServer::removeServer(m_name);
        m_server = std::make_unique<QLocalServer>();
        // UserAccessOption restricts the socket to the same user.
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        m_server->listen(m_name);
        connect(m_server.get(), &QLocalServer::newConnection, this, &TSingleInstance::AcceptConnections);
        return true;
    }
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (socket.waitForConnected(timeoutMs)) {
        socket.write(ActivateRequest);
        socket.waitForBytesWritten(timeoutMs);
        // Reads until the reply's length has arrived or a wait times out, since the reply may come
        // in pieces.
        while (socket.bytesAvailable() < ActivateReply.size() && socket.waitForReadyRead(timeoutMs)) {
        }
        m_handedOver = socket.readAll().startsWith(ActivateReply);
    }
    return false;
}

void TSingleInstance::AcceptConnections() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A partial line waits for the next readyRead; any complete line other than the
            // request just ends the connection.
            if (!socket->canReadLine()) {
                return;
            }
            if (socket->readLine() == ActivateRequest) {
                emit ActivationRequested();
                socket->write(ActivateReply);
                socket->flush();
            }
            socket->disconnectFromServer();
        });
    }
}

}  // namespace ui
