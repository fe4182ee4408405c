#pragma once
// At most so many self-registrations per address in any hour, so one visitor cannot fill the user
// table. Memory is bounded: a full table drops the addresses whose registrations have all expired,
// then the address that registered longest ago.

#include <cstddef>
#include <ctime>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/Clock.h"

namespace web {

class TRegistrationLimit {
public:
    static constexpr std::time_t WindowSeconds = 60 * 60;

    // perHour 0: no limit.
    TRegistrationLimit(unsigned perHour, core::Clock clock, std::size_t maxAddresses = 10000);

    // Takes a place for one registration from the address; false when its hour is full.
    bool TryTake(const std::string& address);
    // Gives back the place of a registration that was not made after all (a name already taken).
    void GiveBack(const std::string& address);

    unsigned PerHour() const { return m_perHour; }

private:
    void DropExpired(std::deque<std::time_t>& times, std::time_t now) const;
    void MakeRoom(std::time_t now);

    const unsigned m_perHour;
    const core::Clock m_clock;
    const std::size_t m_maxAddresses;
    std::mutex m_mutex;
    std::unordered_map<std::string, std::deque<std::time_t>> m_times;
};

}  // namespace web
