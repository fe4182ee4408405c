/*
 * Stands in for the questionnaire service in console tests: each call is counted or its arguments
 * kept in public fields that the test reads afterwards, and the test sets startSucceeds and
 * stopSucceeds to decide how Start and Stop end. Renew hands it the database that SetTopicActive
 * writes to and Release drops it, so topic activation reaches a table only between a Renew and the
 * next Release.
 */
#pragma once
// A questionnaire service that never listens: start succeeds or fails on request and every call is
// recorded. Topic activation goes to the database as the page engine writes it.

#include <cstdint>
#include <string>

#include "console/ServiceController.h"
#include "core/SqliteDB.h"

namespace guitest {

class TFakeService : public console::IServiceController {
public:
    bool Active() const override { return active; }
    void SetAddress(const std::string& address, int portNumber) override {
        ip = address;
        port = portNumber;
    }
    void SetDefaultTemplate() override { ++templateSets; }
    void ClearHomePage() override { ++homePageClears; }
    void SetRegistrationAllowed(bool allowed) override { registrationAllowed = allowed; }
    bool Start() override {
        ++starts;
        active = startSucceeds;
        return startSucceeds;
    }
    bool Stop() override {
        ++stops;
        // A failed stop leaves the service running, so Active reports true until a stop succeeds.
        active = !stopSucceeds;
        return stopSucceeds;
    }
    std::string GuestNavigation() const override { return "guest-navigation"; }
    std::string UserNavigation() const override { return "user-navigation"; }
    bool SetTopicActive(std::int64_t topicId, int activeValue) override {
        // Without a database, before the first Renew or after a Release, the call returns false
        // and nothing is written.
        return db && db->ExecInTransaction("UPDATE Topic SET Active = ? WHERE TopicID = ?",
                                           {static_cast<std::int64_t>(activeValue), topicId});
    }
    void ContentChanged() override { ++contentChanges; }
    void Release() override {
        ++releases;
        db = nullptr;
    }
    void Renew(core::TSqliteDB& database) override {
        ++renewals;
        db = &database;
    }

    bool active = false;
    bool startSucceeds = true;
    bool stopSucceeds = true;
    std::string ip;
    int port = 0;
    int templateSets = 0;
    int homePageClears = 0;
    bool registrationAllowed = false;
    int starts = 0;
    int stops = 0;
    int releases = 0;
    int renewals = 0;
    int contentChanges = 0;
    core::TSqliteDB* db = nullptr;
};

}  // namespace guitest
