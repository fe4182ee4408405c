#pragma once
// One server-side session: a few named texts ("UserID", "UserName", "UserType", "Status", "URL")
// guarded by the session's own lock, so two requests of one browser never see half a change.

#include <map>
#include <mutex>
#include <string>

namespace web {

class Session {
public:
    using Values = std::map<std::string, std::string>;

    Session(std::string id, Values values);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const std::string& Id() const { return m_id; }

    // Empty when the value is absent.
    std::string Get(const std::string& key) const;
    bool Has(const std::string& key) const;
    void Set(const std::string& key, std::string value);
    void Remove(const std::string& key);
    Values Snapshot() const;

    // Runs change(values) under the session's lock, for changes of several values that belong together
    // (a logout removes the user and sets the status in one step).
    template <typename Change>
    auto Update(Change change) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return change(m_values);
    }

private:
    const std::string m_id;
    mutable std::mutex m_mutex;
    Values m_values;
};

}  // namespace web
