#pragma once
// What the server console needs of the questionnaire service: the page engine's settings, start and
// stop, and its few helpers. The real one wraps the page engine and the HTTP server; tests use a fake.

#include <cstdint>
#include <string>

namespace core {
class TSqliteDB;
}

namespace console {

class IServiceController {
public:
    virtual ~IServiceController() = default;

    // The HTTP server listens.
    virtual bool Active() const = 0;
    virtual void SetAddress(const std::string& ip, int port) = 0;
    virtual void SetDefaultTemplate() = 0;
    virtual void ClearHomePage() = 0;
    // Whether respondents may create their own accounts; taken at the next start.
    virtual void SetRegistrationAllowed(bool allowed) = 0;
    // Loads the templates, builds the page cache and activates the server; false when anything
    // failed (the reason is in the log).
    virtual bool Start() = 0;
    // Deactivates the server; false (and a log line) when that failed.
    virtual bool Stop() = 0;
    virtual std::string GuestNavigation() const = 0;
    virtual std::string UserNavigation() const = 0;
    virtual bool SetTopicActive(std::int64_t topicId, int active) = 0;
    // The program itself saved, published or deleted what the web shows: a running service shows
    // it now rather than at its next check for changes.
    virtual void ContentChanged() = 0;

    // The page engine works on one database object: it is released before that object is closed
    // and made anew over the new one, so no page of old data stays cached.
    virtual void Release() = 0;
    virtual void Renew(core::TSqliteDB& db) = 0;
};

}  // namespace console
