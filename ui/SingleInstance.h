#pragma once
// One running desktop program per program folder. The first copy holds the folder's lock file and
// listens on a local socket named after the folder; a later copy finds the lock taken, asks the
// first copy through the socket to come to the front, and ends without a window.

#include <QObject>
#include <QString>
#include <memory>
#include <string>

#include "core/InstanceLock.h"

class QLocalServer;

namespace ui {

class TSingleInstance : public QObject {
    Q_OBJECT

public:
    // programFolder ends in "/"; lockPath is the folder's lock file.
    TSingleInstance(const std::string& programFolder, const std::string& lockPath, QObject* parent = nullptr);
    ~TSingleInstance() override;

    // True when this copy is the first: it then holds the lock and listens for later copies. False
    // when another copy runs; that copy has been asked to come to the front (when it answers
    // within timeoutMs).
    bool Acquire(int timeoutMs = 3000);
    // True after a later copy's request was answered by the first copy.
    bool HandedOver() const { return m_handedOver; }

    // The local socket name for a program folder: the same folder gives the same name.
    static QString ChannelName(const std::string& programFolder);

signals:
    // A later copy asked this one to come to the front.
    void ActivationRequested();

private:
    void AcceptConnections();

    QString m_name;
    core::InstanceLock m_lock;
    std::unique_ptr<QLocalServer> m_server;
    bool m_handedOver = false;
};

}  // namespace ui
