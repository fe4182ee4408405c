#pragma once
// A small blocking HTTP/1.1 client over a socket to 127.0.0.1, for tests of the HTTP server: raw
// requests, keep-alive, and every read bounded by a time-out.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

struct HttpTestResponse {
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first header of that name (compared without regard to case), empty when absent.
    std::string Header(std::string_view name) const;
    bool HasHeader(std::string_view name) const;
};

class HttpTestClient {
public:
    // Connects to 127.0.0.1:port; throws std::runtime_error when it cannot.
    explicit HttpTestClient(int port, int timeoutMs = 5000);
    ~HttpTestClient();
    HttpTestClient(const HttpTestClient&) = delete;
    HttpTestClient& operator=(const HttpTestClient&) = delete;

    void SendRaw(std::string_view bytes);
    // Reads one response; a response to HEAD has no body whatever its Content-Length says. Throws
    // std::runtime_error on time-out or when the server closes before a whole response.
    HttpTestResponse ReadResponse(bool toHead = false);
    // Sends one request on this connection and reads its answer. extraHeaders: lines ending in "\r\n".
    HttpTestResponse Request(std::string_view method, std::string_view target, std::string_view body = {},
                             std::string_view extraHeaders = {});
    // True when the server closes the connection within the time (bytes it sends first are dropped).
    bool WaitClosed(int timeoutMs);

    // One request on a fresh connection.
    static HttpTestResponse Get(int port, std::string_view target, std::string_view extraHeaders = {});
    static HttpTestResponse Post(int port, std::string_view target, std::string_view body,
                                 std::string_view contentType = "application/x-www-form-urlencoded",
                                 std::string_view extraHeaders = {});

private:
    bool FillBuffer();

    int m_fd = -1;
    int m_timeoutMs;
    std::string m_buffer;
};

}  // namespace testsupport
