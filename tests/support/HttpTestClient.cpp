/*
 * Speaks HTTP/1.1 to a server on the loopback address over one blocking socket per client object.
 * Request builds the request text, SendRaw writes all of it, and ReadResponse parses the status
 * line and headers and then the body, pulling bytes through FillBuffer, which waits at most the
 * client's time-out for each read. Bytes read past one response stay in m_buffer, so the next
 * response on the same connection is parsed from there, which is what lets keep-alive be tested.
 * Get and Post each open and close their own connection.
 */
#include "tests/support/HttpTestClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace testsupport {

namespace {

// Compares views of equal length without regard to case; strncasecmp is given the exact length, so
// neither view needs a terminating null.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

std::string HttpTestResponse::Header(std::string_view name) const {
    for (const auto& [headerName, value] : headers) {
        if (EqualsNoCase(headerName, name)) {
            return value;
        }
    }
    return {};
}

bool HttpTestResponse::HasHeader(std::string_view name) const {
    for (const auto& header : headers) {
        if (EqualsNoCase(header.first, name)) {
            return true;
        }
    }
    return false;
}

HttpTestClient::HttpTestClient(int port, int timeoutMs) : m_timeoutMs(timeoutMs) {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        throw std::runtime_error("socket failed");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        int error = errno;
        ::close(m_fd);
        throw std::runtime_error(std::string("connect failed: ") + std::strerror(error));
    }
}

HttpTestClient::~HttpTestClient() {
    ::close(m_fd);
}

void HttpTestClient::SendRaw(std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error here instead of a SIGPIPE that
        // would end the test process; partial sends loop until every byte is out.
        ssize_t sent = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) {
            throw std::runtime_error("send failed");
        }
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
}

// Reads more bytes into the buffer; false when the server closed the connection.
bool HttpTestClient::FillBuffer() {
    pollfd waitFor{m_fd, POLLIN, 0};
    int ready = ::poll(&waitFor, 1, m_timeoutMs);
    // Zero means the time-out passed with nothing to read, and a negative value is a poll error;
    // both throw.
    if (ready <= 0) {
        throw std::runtime_error("timed out waiting for the server");
    }
    char chunk[16384];
    ssize_t got = ::recv(m_fd, chunk, sizeof chunk, 0);
    // A reset counts as the server closing, the same as a zero-byte read.
    if (got < 0 && errno == ECONNRESET) {
        return false;
    }
    if (got < 0) {
        throw std::runtime_error("recv failed");
    }
    m_buffer.append(chunk, static_cast<size_t>(got));
    return got > 0;
}

HttpTestResponse HttpTestClient::ReadResponse(bool toHead) {
    size_t headEnd;
    while ((headEnd = m_buffer.find("\r\n\r\n")) == std::string::npos) {
        if (!FillBuffer()) {
            throw std::runtime_error("connection closed before a response");
        }
    }
    HttpTestResponse response;
    // The head keeps the last header's \r\n so every header line, the last included, ends in one,
    // which the loop below relies on; the erase also drops the blank line.
    std::string head = m_buffer.substr(0, headEnd + 2);
    m_buffer.erase(0, headEnd + 4);
    size_t lineEnd = head.find("\r\n");
    std::string statusLine = head.substr(0, lineEnd);
    size_t space = statusLine.find(' ');
    // The status is the number after the first space, e.g. "HTTP/1.1 404 Not Found" gives 404; a
    // line without a space gives 0.
    response.status = space == std::string::npos ? 0 : std::atoi(statusLine.c_str() + space + 1);
    for (size_t start = lineEnd + 2; start < head.size();) {
        size_t end = head.find("\r\n", start);
        std::string line = head.substr(start, end - start);
        start = end + 2;
        size_t colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        // Spaces after the colon are skipped, so "Content-Length:  12" stores "12"; a header with
        // nothing after the colon stores an empty value.
        size_t valueStart = line.find_first_not_of(' ', colon + 1);
        response.headers.emplace_back(line.substr(0, colon),
                                      valueStart == std::string::npos ? "" : line.substr(valueStart));
    }
    // HEAD, 304 and 204 responses end at the blank line, so no body is read and any bytes that
    // follow stay buffered.
    if (toHead || response.status == 304 || response.status == 204) {
        return response;
    }
    if (response.HasHeader("Content-Length")) {
        size_t length = std::strtoull(response.Header("Content-Length").c_str(), nullptr, 10);
        while (m_buffer.size() < length) {
            if (!FillBuffer()) {
                throw std::runtime_error("connection closed inside a body");
            }
        }
        response.body = m_buffer.substr(0, length);
        m_buffer.erase(0, length);
    } else if (EqualsNoCase(response.Header("Transfer-Encoding"), "chunked")) {
        throw std::runtime_error("chunked responses are not supported by the test client");
    } else {
        // Without a length the body runs until the server closes the connection.
        while (FillBuffer()) {
        }
        response.body.swap(m_buffer);
    }
    return response;
}

HttpTestResponse HttpTestClient::Request(std::string_view method, std::string_view target,
                                         std::string_view body, std::string_view extraHeaders) {
    std::string request =
        std::string(method) + " " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    request += extraHeaders;
    // POST gets a Content-Length even when its body is empty, in which case it is 0.
    if (!body.empty() || method == "POST") {
        request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    request += "\r\n";
    request += body;
    SendRaw(request);
    return ReadResponse(method == "HEAD");
}

bool HttpTestClient::WaitClosed(int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd waitFor{m_fd, POLLIN, 0};
        if (::poll(&waitFor, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        char chunk[4096];
        ssize_t got = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (got <= 0) {
            return true;
        }
    }
}

HttpTestResponse HttpTestClient::Get(int port, std::string_view target, std::string_view extraHeaders) {
    HttpTestClient client(port);
    return client.Request("GET", target, {}, extraHeaders);
}

HttpTestResponse HttpTestClient::Post(int port, std::string_view target, std::string_view body,
                                      std::string_view contentType, std::string_view extraHeaders) {
    HttpTestClient client(port);
    std::string headers = "Content-Type: " + std::string(contentType) + "\r\n" + std::string(extraHeaders);
    return client.Request("POST", target, body, headers);
}

}  // namespace testsupport
