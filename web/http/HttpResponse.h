#pragma once
// One answer: status, content type, body bytes (already GBK or binary) or an open file, and extra
// headers. The server adds "Server", "Content-Length" and the session cookie.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "web/http/FileBody.h"

namespace web {

class HttpResponse {
public:
    static constexpr const char* HtmlType = "text/html; charset=gb2312";
    static constexpr const char* TextType = "text/plain; charset=gb2312";

    HttpResponse() = default;
    HttpResponse(int status, std::string contentType, std::string body);

    // A GBK page.
    static HttpResponse Html(std::string gbkBody, int status = 200);
    // A short GBK text, for error answers.
    static HttpResponse Text(int status, std::string gbkBody);
    // Status 302 with a Location header.
    static HttpResponse Redirect(std::string location);

    int Status() const { return m_status; }
    void SetStatus(int status) { m_status = status; }
    const std::string& ContentType() const { return m_contentType; }
    void SetContentType(std::string contentType) { m_contentType = std::move(contentType); }
    const std::string& Body() const { return m_body; }
    void SetBody(std::string body) { m_body = std::move(body); }
    // Moves the body out, leaving it empty.
    std::string TakeBody() { return std::move(m_body); }

    // A body shared with a cache that outlives the response: sent without a copy. When set, Body()
    // is ignored.
    const std::shared_ptr<const std::string>& SharedBody() const { return m_sharedBody; }
    void SetSharedBody(std::shared_ptr<const std::string> body) { m_sharedBody = std::move(body); }

    // When set, the file's bytes are the body and Body() is ignored.
    const std::shared_ptr<const FileBody>& File() const { return m_file; }
    void SetFile(std::shared_ptr<const FileBody> file) { m_file = std::move(file); }

    const std::vector<std::pair<std::string, std::string>>& Headers() const { return m_headers; }
    void AddHeader(std::string name, std::string value);
    // The first header of that name (compared without regard to case), empty when there is none.
    std::string Header(std::string_view name) const;

private:
    int m_status = 200;
    std::string m_contentType = HtmlType;
    std::string m_body;
    std::shared_ptr<const std::string> m_sharedBody;
    std::shared_ptr<const FileBody> m_file;
    std::vector<std::pair<std::string, std::string>> m_headers;
};

}  // namespace web
