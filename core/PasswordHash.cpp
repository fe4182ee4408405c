#include "core/PasswordHash.h"

#include <sodium.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace core {

namespace {

// Costs after the usual Argon2id advice for interactive logins: 2 passes over 19 MiB.
constexpr unsigned long long OpsLimit = 2;
constexpr size_t MemLimit = 19 * 1024 * 1024;
// Each hash holds its memory for its whole run; a burst of logins on the worker pool must not
// take hundreds of such blocks at once, so only a few run together.
constexpr int MaxConcurrentHashes = 4;

class HashSlots {
public:
    void Acquire() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_free.wait(lock, [this] { return m_used < MaxConcurrentHashes; });
        ++m_used;
    }
    void Release() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            --m_used;
        }
        m_free.notify_one();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_free;
    int m_used = 0;
};

HashSlots& Slots() {
    static HashSlots slots;
    return slots;
}

class SlotGuard {
public:
    SlotGuard() { Slots().Acquire(); }
    ~SlotGuard() { Slots().Release(); }
    SlotGuard(const SlotGuard&) = delete;
    SlotGuard& operator=(const SlotGuard&) = delete;
};

void EnsureSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready) {
        throw std::runtime_error("libsodium could not be initialised");
    }
}

}  // namespace

std::string HashPassword(std::string_view password) {
    EnsureSodium();
    char hash[crypto_pwhash_STRBYTES];
    SlotGuard slot;
    if (crypto_pwhash_str_alg(hash, password.data(), password.size(), OpsLimit, MemLimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0) {
        throw std::runtime_error("Password hashing failed: out of memory");
    }
    return hash;
}

bool VerifyPassword(std::string_view password, const std::string& storedHash) {
    EnsureSodium();
    if (storedHash.rfind("$argon2id$", 0) != 0) {
        return false;
    }
    SlotGuard slot;
    return crypto_pwhash_str_verify(storedHash.c_str(), password.data(), password.size()) == 0;
}

void VerifyAgainstDummyHash(std::string_view password) {
    static const std::string dummy = HashPassword("not a password of anyone");
    VerifyPassword(password, dummy);
}

}  // namespace core
