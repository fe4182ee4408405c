#pragma once
// The web address respondents open: the address the service listens on, or, when it listens on
// all of the machine's addresses, the one a phone on the same network reaches.

#include <string>
#include <vector>

namespace core {

// The machine's IPv4 addresses as the network interfaces list them (loopback included).
std::vector<std::string> MachineIPv4Addresses();

// listenIp: the configured address; empty, "0.0.0.0" or "::" means all of them, and then the first
// private LAN address of machineAddresses (10/8, 172.16/12, 192.168/16), else the first one that is
// neither loopback nor link-local, else "127.0.0.1".
std::string ReachableAddress(const std::string& listenIp, const std::vector<std::string>& machineAddresses);

// "http://host:port/", without the port when it is the scheme's default; an IPv6 host in brackets.
std::string ServiceUrl(const std::string& host, int port, bool https);

}  // namespace core
