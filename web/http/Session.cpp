/*
 * Each accessor holds the session's mutex only for its own call. Get and Snapshot return copies,
 * so the values they hand back stay valid after the lock is released.
 */
#include "web/http/Session.h"

namespace web {

Session::Session(std::string id, Values values) : m_id(std::move(id)), m_values(std::move(values)) {}

std::string Session::Get(const std::string& key) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_values.find(key);
    // An absent value and an empty value both come back as an empty string; use Has to tell them
    // apart.
    return found == m_values.end() ? std::string{} : found->second;
}

bool Session::Has(const std::string& key) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_values.count(key) != 0;
}

void Session::Set(const std::string& key, std::string value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_values[key] = std::move(value);
}

void Session::Remove(const std::string& key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_values.erase(key);
}

Session::Values Session::Snapshot() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_values;
}

}  // namespace web
