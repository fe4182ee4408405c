// Serves one page from memory through web::HttpServer, for the load benchmark next to nginx.
// Usage: http_static_page_server --page FILE [--ip 127.0.0.1] [--port 0] [--polling-threads 1]
// Prints the bound port on the first line of stdout, then serves until SIGINT or SIGTERM.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "web/http/HttpServer.h"

namespace {

// Answers "/" with a copy of the page, as the dispatcher copies a cached page to fill it in.
class PageHandler : public web::IHttpHandler {
public:
    explicit PageHandler(std::string page) : m_page(std::move(page)) {}

    web::HttpResponse Handle(const web::HttpRequest& request) override {
        if (request.Document() == "/") {
            return web::HttpResponse::Html(m_page);
        }
        return web::HttpResponse::Text(404, "not found");
    }

    void OnException(const std::string& message) override { std::cerr << message << '\n'; }

private:
    std::string m_page;
};

struct Options {
    std::string page;
    std::string ip = "127.0.0.1";
    int port = 0;
    unsigned pollingThreads = 1;
};

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string_view name = argv[i];
        std::string value = argv[i + 1];
        if (name == "--page") {
            options.page = value;
        } else if (name == "--ip") {
            options.ip = value;
        } else if (name == "--port") {
            options.port = std::atoi(value.c_str());
        } else if (name == "--polling-threads") {
            options.pollingThreads = static_cast<unsigned>(std::atoi(value.c_str()));
        }
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    Options options = ParseOptions(argc, argv);
    std::ifstream in(options.page, std::ios::binary);
    if (!in) {
        std::cerr
            << "usage: http_static_page_server --page FILE [--ip IP] [--port N] [--polling-threads N]\n";
        return 2;
    }
    std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    // Blocked before the server starts its threads, so only sigwait below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    PageHandler handler(std::move(page));
    web::HttpServerLimits limits;
    limits.pollingThreads = options.pollingThreads;
    web::HttpServer server(handler, limits);
    try {
        server.SetBinding(options.ip, options.port);
        server.Activate();
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    std::cout << server.BoundPort() << std::endl;
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.Deactivate();
    return 0;
}
