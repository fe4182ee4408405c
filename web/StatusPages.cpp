/*
 * Builds the site's error pages from a fixed table of status titles and explanations, with general
 * texts for any code not listed, and fills the result template through FillPage.
 * BuildRefusedPostPage adds, for a post that was not stored, the escaped message, an optional
 * resend form rebuilt from the posted fields, and links back to the topic or the login page.
 */
#include "web/StatusPages.h"

#include <utility>

#include "core/AsciiText.h"
#include "core/TextEscaping.h"

namespace web {

namespace {

struct TStatusText {
    int status;
    const char* title;
    const char* explanation;
};

// Each status appears once; a code absent from the table, such as 418, gets the general title and
// explanation of StatusTitle and StatusExplanation.
constexpr TStatusText StatusTexts[] = {
    {400, "请求有误", "服务器无法读懂这个请求。"},
    {403, "禁止访问", "您没有权限访问这个网页。"},
    {404, "HTTP 404 - 未找到文件", "您要查看的网页可能已被删除、名称已被更改，或者暂时不可用。"},
    {405, "不支持的请求方式", "这个网址不接受这种请求方式。"},
    {409, "内容已经改变", "您提交的内容所依据的网页已经改变。"},
    {413, "提交的内容太大", "请求的内容超过了服务器接受的大小。"},
    {414, "网址太长", "请求的网址超过了服务器接受的长度。"},
    {431, "请求头太大", "请求的头部超过了服务器接受的大小。"},
    {500, "服务器内部错误", "服务器处理请求时出错。"},
    {503, "服务暂时不可用", "服务器正忙或正在停止，请稍后再试。"},
};

const TStatusText* FindText(int status) {
    for (const TStatusText& text : StatusTexts) {
        if (text.status == status) {
            return &text;
        }
    }
    return nullptr;
}

// Only 403, 409 and 503 have titles of their own; 400, the default status of TRefusedPost, and
// every other code share the last one.
std::string PostTitle(int status) {
    switch (status) {
        case 403:
            return "此问卷现在不能作答";
        case 409:
            return "问卷已经修改";
        case 503:
            return "答卷暂时无法保存";
        default:
            return "答卷没有保存";
    }
}

// The title marker gets the title with a fixed suffix and the subtitle marker the bare title;
// content is inserted as given, so callers escape it first.
std::string FillPage(const TQuestionnaire& engine, const std::string& title, const std::string& content) {
    return TQuestionnaire::FillTemplate(
        engine.Template("Result.htm"),
        {{"#标题#", title + " - 墨禾在线问卷"}, {"#子标题#", title}, {"#内容#", content}});
}

std::string ResendForm(const TParameters& fields) {
    // Sent as typed, like the questionnaire's own form; the browser fills in "_charset_".
    std::string form =
        "<form method=\"POST\" action=\"PostQuestionnaire\" id=\"Resubmit\" accept-charset=\"UTF-8\">"
        "<input type=\"hidden\" name=\"_charset_\">";
    // Names and values come from the refused request and are HTML-escaped; a posted _charset_ is
    // dropped because the form opens with its own, and both skipped names match in any letter
    // case.
    for (const auto& [name, value] : fields) {
        // The peer's address is the server's to set.
        if (core::LowerAscii(name) == "ip" || core::LowerAscii(name) == "_charset_") {
            continue;
        }
        form += "<input type=\"hidden\" name=\"" + core::HtmlEscape(name) + "\" value=\"" +
                core::HtmlEscape(value) + "\">";
    }
    return form + "<input type=\"submit\" value=\"重新提交\"></form>";
}

}  // namespace

std::string StatusTitle(int status) {
    const TStatusText* text = FindText(status);
    return text ? text->title : "请求未能完成";
}

std::string StatusExplanation(int status) {
    const TStatusText* text = FindText(status);
    return text ? text->explanation : "服务器未能完成这个请求。";
}

std::string BuildStatusPage(const TQuestionnaire& engine, int status, const std::string& detailHtml) {
    // The not-found words name the document themselves; other details follow the explanation.
    std::string content =
        status == 404 && !detailHtml.empty() ? std::string() : "<p>" + StatusExplanation(status) + "</p>";
    // Example: status 404 with a detail gives only the detail paragraph; 500 without one gives
    // only the explanation paragraph.
    if (!detailHtml.empty()) {
        content += "<p>" + detailHtml + "</p>";
    }
    return FillPage(engine, StatusTitle(status), content);
}

std::string BuildRefusedPostPage(const TQuestionnaire& engine, const TRefusedPost& refused) {
    std::string content = "<p class=\"notice\" role=\"alert\">" + core::HtmlEscape(refused.message) + "</p>";
    content += "<p>您的答案没有丢失，仍保存在这台设备的浏览器里。</p>";
    if (!refused.resend.empty()) {
        content +=
            "<p>请稍后点“重新提交”，再次发送同一份答卷（不会重复保存）。</p>" + ResendForm(refused.resend);
    }
    content += "<p>";
    if (refused.topicId > 0) {
        content += "<a href=\"Topic.htm?TopicID=" + std::to_string(refused.topicId) + "\">返回问卷</a>";
    }
    if (refused.loginLink) {
        content += "　<a href=\"Login.htm\">登录</a>";
    }
    content += "</p><span id=\"PostRefused\" hidden></span>";
    return FillPage(engine, PostTitle(refused.status), content);
}

}  // namespace web
