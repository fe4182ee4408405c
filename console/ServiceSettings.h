#pragma once
// The input rules of the service settings: what the address and port boxes accept, and which
// address and port the service may take.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace console {

inline constexpr int DefaultPort = 80;
inline constexpr const char* DefaultPortText = "80";
// Why the service settings and the maintenance menu are disabled while the service runs: they
// change what the running service is bound to, or move the database file under it.
inline constexpr const char* RunningRefusal = "服务运行时不能修改（请先停止服务）";
inline constexpr const char* PortRefusal = "端口必须是 1 到 65535 之间的数字。";
// The service needs the database; after a failed clear or restore none may be open.
inline constexpr const char* NoDatabaseRefusal =
    "没有打开的测验数据库，问卷服务器不能启动。请先用“还原数据库”还原一个备份。";

// A typed character the address box takes: digits and ".". (Backspace and other control keys are
// not typed text and always pass.)
bool AcceptsAddressCharacter(char32_t character);
// A typed character the port box takes: digits only.
bool AcceptsPortCharacter(char32_t character);
// The port box's text after a change: every character that is not a digit removed, the rest in order.
std::string DigitsOnly(std::string_view text);
// What the port box shows when it loses the focus: "80" for a blank text.
std::string PortTextOnLeave(std::string_view text);
// The port the service may listen on, or nothing for an empty box or a number outside 1..65535.
std::optional<int> PortFromText(std::string_view text);
// The web address the QR code carries for the address and port boxes' texts: the address itself,
// or the LAN address among machineAddresses when it means all of them; empty while the address or
// the port is not one the service could take.
std::string AddressForQr(std::string_view ipText, std::string_view portText, bool https,
                         const std::vector<std::string>& machineAddresses);
// The entry to select: the stored address when it is one of the entries exactly, else the first.
int AddressIndex(const std::vector<std::string>& entries, std::string_view stored);

}  // namespace console
