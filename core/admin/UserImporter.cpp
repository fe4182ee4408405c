/*
 * Turns a validated sheet into User rows in two phases. HashPasswords spreads the password hashing
 * of rows 1..n-1 over worker threads while the calling thread reports progress. InsertRows then
 * writes every row inside one immediate transaction, matching hashes by index: hash i belongs to
 * sheet row i+1. Import runs the two in that order, logs any exception and returns its text, and
 * reports one last step after the inserts, so the total is users + 1.
 */
#include "core/admin/UserImporter.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "core/AsciiText.h"
#include "core/DateText.h"
#include "core/PasswordHash.h"
#include "core/SqliteTransaction.h"
#include "core/admin/ImportDate.h"
#include "core/admin/UserImportValidator.h"

namespace core::admin {

namespace {

// How long the calling thread waits for a finished hash before it reports progress anyway.
constexpr auto ProgressInterval = std::chrono::milliseconds(100);

// The values of one User row, in the column order of the insert statement.
SqlParams RowValues(const TImportSheet& sheet, int row, const std::string& hash, const std::string& now) {
    // Every cell is trimmed. The sex cell also decides the Photo value: "女" gives 2 and anything
    // else gives 1.
    auto text = [&](int column) { return Trim(SheetCell(sheet, row, column)); };
    const std::string sex = text(ColSex);
    // A birthday that ParseImportDate cannot read is stored as NULL, and a readable one is stored
    // at noon of that day.
    const auto birthday = ParseImportDate(text(ColBirthday));
    return {text(ColUsername),
            hash,
            text(ColName),
            sex,
            text(ColId),
            text(ColUnit),
            text(ColAddress),
            text(ColPhone),
            birthday ? SqlValue(*birthday + " 12:00:00") : SqlValue(),
            text(ColNickname),
            text(ColEMail),
            text(ColQQ),
            text(ColMSN),
            text(ColNote),
            std::int64_t{sex == "女" ? 2 : 1},
            std::string("127.0.0.1"),
            now,
            std::int64_t{0}};
}

}  // namespace

TImportOutcome TUserImporter::Import(const TImportSheet& sheet, const TImportProgress& progress) {
    TImportOutcome outcome;
    try {
        // Hashing holds no lock: the service keeps answering while the passwords are hashed.
        const auto hashes = HashPasswords(sheet, progress);
        // Hashing finishes before the transaction opens, so the transaction is held only for the
        // inserts. An exception from either phase skips the lines below, and the transaction is
        // left uncommitted.
        InsertRows(sheet, hashes);
        outcome.succeeded = true;
        outcome.imported = static_cast<int>(hashes.size());
        if (progress) {
            // Reports done equal to total, imported + 1, matching HashPasswords' total of users +
            // 1. For example, with 50 users hashing reports at most 50 of 51, and this call
            // reports 51 of 51 after the commit.
            progress(outcome.imported + 1, outcome.imported + 1);
        }
    } catch (const std::exception& error) {
        m_log.Log(error.what());
        outcome.error = error.what();
    }
    return outcome;
}

std::vector<std::string> TUserImporter::HashPasswords(const TImportSheet& sheet,
                                                      const TImportProgress& progress) const {
    // Row 0 is the header, so a sheet of 11 rows gives 10 users and an empty sheet gives 0.
    const int users = sheet.empty() ? 0 : static_cast<int>(sheet.size()) - 1;
    std::vector<std::string> hashes(users);
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    std::mutex mutex;
    std::condition_variable changed;
    int done = 0;
    std::exception_ptr firstError;

    auto work = [&] {
        // next++ hands each index to exactly one thread. Once any hash has failed, no thread takes
        // a new index.
        for (int i = next++; i < users && !failed; i = next++) {
            try {
                hashes[i] = HashPassword(Trim(SheetCell(sheet, i + 1, ColPassword)));
            } catch (...) {
                std::lock_guard<std::mutex> lock(mutex);
                if (!firstError) {
                    firstError = std::current_exception();
                }
                failed = true;
            }
            {
                // done also counts a failed hash, so the waiting loop sees every finish. The
                // notify comes after the lock is released.
                std::lock_guard<std::mutex> lock(mutex);
                ++done;
            }
            changed.notify_one();
        }
    };
    // For example, 8 processors and 3 users give 3 threads. With 0 users one thread still starts,
    // finds no index and ends.
    unsigned threadCount = m_threads != 0 ? m_threads : std::max(1u, std::thread::hardware_concurrency());
    threadCount = std::min<unsigned>(threadCount, static_cast<unsigned>(std::max(users, 1)));
    std::vector<std::jthread> threads;
    for (unsigned t = 0; t < threadCount; ++t) {
        threads.emplace_back(work);
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The loop ends when every hash is done or one has failed. The lock is released around the
        // progress call, so a slow callback does not stop the workers from counting.
        while (done < users && !failed) {
            changed.wait_for(lock, ProgressInterval);
            const int doneNow = done;
            if (progress) {
                lock.unlock();
                progress(doneNow, users + 1);
                lock.lock();
            }
        }
    }
    // Clearing the jthreads joins them, so hashes still in flight finish before a rethrow, and
    // before the hashes vector goes away.
    threads.clear();
    if (firstError) {
        std::rethrow_exception(firstError);
    }
    return hashes;
}

void TUserImporter::InsertRows(const TImportSheet& sheet, const std::vector<std::string>& hashes) {
    const std::string now = NowText();
    TTransaction transaction(m_connection, TransactionMode::Immediate);
    // Row r uses hashes[r - 1]. `now` is read once, so every row gets the same CreateDate.
    for (int row = 1; row < static_cast<int>(sheet.size()); ++row) {
        m_connection.Execute(
            "INSERT INTO User (Username, Password, Name, Sex, ID, Unit, Address, Phone, Birthday, Nickname, "
            "EMail, QQ, MSN, Note, Photo, IP, CreateDate, Permission) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            RowValues(sheet, row, hashes[row - 1], now));
    }
    transaction.Commit();
}

}  // namespace core::admin
