#include "ui/LocalAddresses.h"

#include <QHostAddress>
#include <QNetworkInterface>

namespace ui {

std::vector<std::string> LocalIPv4Addresses() {
    std::vector<std::string> addresses;
    bool loopback = false;
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.protocol() != QAbstractSocket::IPv4Protocol) {
            continue;
        }
        if (address.isLoopback()) {
            loopback = true;
            continue;
        }
        addresses.push_back(address.toString().toStdString());
    }
    if (loopback || addresses.empty()) {
        addresses.push_back("127.0.0.1");
    }
    return addresses;
}

}  // namespace ui
