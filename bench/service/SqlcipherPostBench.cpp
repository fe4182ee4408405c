// The reference for the post benchmark: the transaction a stored post makes (one JoinUser insert,
// one UserEvaluation insert, one commit), run in a loop straight on SQLCipher with the key and the
// settings of the server's connection (SYNCHRONOUS=NORMAL, temp_store MEMORY, rollback journal).
//
//   service_sqlcipher_post_bench --database FILE [--seconds 10] [--wal]
//       copies the newest stored evaluation (the values a real post wrote) and inserts it again and
//       again; prints "transactions=N seconds=S rate=R cpu_us=C" (C: CPU time per transaction).
//       --wal: the same loop in write-ahead-log mode with SYNCHRONOUS=FULL (one transaction per post,
//       no grouping), what the log alone gives.
//   service_sqlcipher_post_bench --database FILE --count
//       prints the number of UserEvaluation rows, so the benchmark can tell stored posts from
//       answered ones.

#include <sqlcipher/sqlite3.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/DatabaseKey.h"

namespace {

struct Database {
    sqlite3* handle = nullptr;
    ~Database() { sqlite3_close_v2(handle); }
};

[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
    throw std::runtime_error(what + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}

void Exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        Fail(db, sql);
    }
}

sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        Fail(db, sql);
    }
    return statement;
}

void Open(Database& db, const std::string& path) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db.handle, flags, nullptr) != SQLITE_OK) {
        Fail(db.handle, "open " + path);
    }
    sqlite3_busy_timeout(db.handle, 5000);
    const std::string key = core::DatabaseKey();
    if (sqlite3_key(db.handle, key.data(), static_cast<int>(key.size())) != SQLITE_OK) {
        Fail(db.handle, "key");
    }
    Exec(db.handle, "PRAGMA temp_store = MEMORY; SELECT count(*) FROM sqlite_master;");
}

// The journal of the measured loop; the copy of the database it runs on is its own.
void UseJournal(sqlite3* db, bool wal) {
    Exec(db, wal ? "PRAGMA journal_mode = WAL; PRAGMA SYNCHRONOUS=FULL;"
                 : "PRAGMA journal_mode = DELETE; PRAGMA SYNCHRONOUS=NORMAL;");
}

double CpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The text columns of the newest evaluation, bound as they were stored (GBK bytes).
struct StoredValues {
    double score = 0;
    std::vector<std::string> texts;  // QuestionScore, Answer, SpecialAnswer, Evaluation, IP
};

StoredValues NewestEvaluation(sqlite3* db) {
    sqlite3_stmt* statement = Prepare(db,
                                      "SELECT Score, QuestionScore, Answer, SpecialAnswer, Evaluation, IP "
                                      "FROM UserEvaluation ORDER BY UserEvaluationID DESC LIMIT 1;");
    if (sqlite3_step(statement) != SQLITE_ROW) {
        sqlite3_finalize(statement);
        throw std::runtime_error("the database holds no stored post to copy");
    }
    StoredValues values;
    values.score = sqlite3_column_double(statement, 0);
    for (int column = 1; column <= 5; ++column) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_blob(statement, column));
        values.texts.emplace_back(text ? text : "",
                                  static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
    }
    sqlite3_finalize(statement);
    return values;
}

void Measure(sqlite3* db, double seconds) {
    const StoredValues values = NewestEvaluation(db);
    sqlite3_stmt* joinUser = Prepare(db, "INSERT INTO JoinUser (UserID, TopicID) VALUES (0, 1);");
    sqlite3_stmt* evaluation =
        Prepare(db,
                "INSERT INTO UserEvaluation (JoinUserID, Score, QuestionScore, Answer, "
                "SpecialAnswer, Evaluation, IP, CreateDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?);");
    const std::string now = "2026-01-01 12:00:00";
    long long transactions = 0;
    const double cpuBefore = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const auto until = start + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        Exec(db, "BEGIN TRANSACTION;");
        if (sqlite3_step(joinUser) != SQLITE_DONE) {
            Fail(db, "insert JoinUser");
        }
        sqlite3_reset(joinUser);
        sqlite3_bind_int64(evaluation, 1, sqlite3_last_insert_rowid(db));
        sqlite3_bind_double(evaluation, 2, values.score);
        for (int i = 0; i < 5; ++i) {
            sqlite3_bind_text(evaluation, 3 + i, values.texts[i].data(),
                              static_cast<int>(values.texts[i].size()), SQLITE_STATIC);
        }
        sqlite3_bind_text(evaluation, 8, now.data(), static_cast<int>(now.size()), SQLITE_STATIC);
        if (sqlite3_step(evaluation) != SQLITE_DONE) {
            Fail(db, "insert UserEvaluation");
        }
        sqlite3_reset(evaluation);
        Exec(db, "COMMIT;");
        ++transactions;
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = CpuSeconds() - cpuBefore;
    sqlite3_finalize(joinUser);
    sqlite3_finalize(evaluation);
    std::printf("transactions=%lld seconds=%.2f rate=%.1f cpu_us=%.1f\n", transactions, elapsed,
                static_cast<double>(transactions) / elapsed, cpu / static_cast<double>(transactions) * 1e6);
}

}  // namespace

int main(int argc, char** argv) {
    std::string path;
    double seconds = 10;
    bool count = false;
    bool wal = false;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--database" && i + 1 < argc) {
            path = argv[++i];
        } else if (argument == "--seconds" && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (argument == "--count") {
            count = true;
        } else if (argument == "--wal") {
            wal = true;
        } else {
            std::fprintf(
                stderr,
                "usage: service_sqlcipher_post_bench --database FILE [--seconds N [--wal] | --count]\n");
            return 2;
        }
    }
    if (path.empty()) {
        std::fprintf(stderr, "service_sqlcipher_post_bench: --database is needed\n");
        return 2;
    }
    try {
        Database db;
        Open(db, path);
        if (count) {
            sqlite3_stmt* statement = Prepare(db.handle, "SELECT count(*) FROM UserEvaluation;");
            sqlite3_step(statement);
            std::printf("%lld\n", static_cast<long long>(sqlite3_column_int64(statement, 0)));
            sqlite3_finalize(statement);
        } else {
            UseJournal(db.handle, wal);
            Measure(db.handle, seconds);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "service_sqlcipher_post_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
