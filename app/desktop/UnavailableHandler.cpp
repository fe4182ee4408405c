/*
 * Answers every request with status 503 and a fixed Chinese text converted to GBK bytes.
 */
#include "app/desktop/UnavailableHandler.h"

#include "core/Gbk.h"

namespace app {

web::HttpResponse TUnavailableHandler::Handle(const web::HttpRequest&) {
    return web::HttpResponse::Text(503, core::Utf8ToGbk("问卷页面服务尚未接入此程序。"));
}

}  // namespace app
