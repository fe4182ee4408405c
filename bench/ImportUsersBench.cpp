// The bulk user import of 10,000 users from an .xlsx file: reading, checking and inserting, with
// a naive all-pairs duplicate check timed beside ours on the same sheet as the reference.
// Usage: import_users_bench [users] [hash threads] [check-only]

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

#include "bench/SilentPrompt.h"
#include "core/AsciiText.h"
#include "core/DatabaseSchema.h"
#include "core/PasswordHash.h"
#include "core/SqliteDB.h"
#include "core/admin/UserImportValidator.h"
#include "core/admin/UserImporter.h"
#include "core/sheet/WorkbookFile.h"

namespace fs = std::filesystem;

namespace {

// steady_clock cannot jump with changes to the system clock, so the differences stay non-negative.
double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The naive check: every pair of rows compared.
int AllPairsDuplicates(const core::admin::TImportSheet& sheet) {
    // Row 0 is the header row, so comparison starts at row 1. Only the first column is compared,
    // trimmed and with Latin case folded.
    int pairs = 0;
    for (size_t first = 1; first < sheet.size(); ++first) {
        const std::string a = core::admin::FoldLatinCase(core::Trim(sheet[first][0]));
        // Each later row is compared with the current one, so n data rows cost n(n-1)/2
        // comparisons. For 10,000 users that is about 50 million.
        for (size_t second = first + 1; second < sheet.size(); ++second) {
            // Pairs are counted, not rows: a name that occurs three times adds 3.
            pairs += a == core::admin::FoldLatinCase(core::Trim(sheet[second][0])) ? 1 : 0;
        }
    }
    // The generated names are all distinct, so a run on the sheet built in main returns 0.
    return pairs;
}

}  // namespace

int main(int argc, char** argv) {
    // std::stoi throws on a non-numeric argument.
    const int users = argc > 1 ? std::stoi(argv[1]) : 10000;
    // 0 is passed through to SetThreadCount unchanged. The printout then reports
    // hardware_concurrency as the thread count.
    const unsigned threads = argc > 2 ? static_cast<unsigned>(std::stoi(argv[2])) : 0;
    // The process id in the folder name keeps concurrent runs on separate databases.
    const fs::path folder = fs::temp_directory_path() / ("import-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder / "Log");
    core::TLogFile log((folder / "Log/").string());
    const core::DatabaseLocation location{(folder / "Questionnaire.db").string(), (folder / "q.bak").string(),
                                          "bench-key"};
    bench::SilentPrompt prompt;
    core::CreateDatabase(location, prompt, log);
    core::TSqliteDB db(location.path, location.key, log);

    core::Sheet sheet;
    // The header row comes from UserImportHeaders. Each data row has 14 cells in that order. The
    // user name and the numeric field carry i, so both are unique.
    sheet.AddRow({core::admin::UserImportHeaders.begin(), core::admin::UserImportHeaders.end()});
    for (int i = 0; i < users; ++i) {
        sheet.AddRow({"用户" + std::to_string(i), "密码" + std::to_string(100000 + i), "姓名",
                      i % 2 ? "男" : "女", std::to_string(100000 + i), "单位", "地址", "13800138000",
                      "1990-02-03", "昵称", "u" + std::to_string(i) + "@example.com", "12345", "msn",
                      "说明"});
    }
    const std::string file = (folder / "users.xlsx").string();
    // The sheet is written to disk and read back, so the read time includes parsing the .xlsx.
    core::WriteWorkbook(sheet, file);

    auto start = std::chrono::steady_clock::now();
    const core::Sheet read = core::ReadWorkbook(file);
    const double readSeconds = Seconds(start);

    start = std::chrono::steady_clock::now();
    // The validator gets the database connection, so its time includes any lookups it makes there.
    const auto validation = core::admin::TUserImportValidator(db.Connection(), log).Validate(read.Rows());
    const double validateSeconds = Seconds(start);

    start = std::chrono::steady_clock::now();
    const int pairs = AllPairsDuplicates(read.Rows());
    const double allPairsSeconds = Seconds(start);

    // Any fourth argument selects check-only. The run stops before hashing and inserting and
    // removes its folder.
    if (argc > 3) {
        std::printf(
            "users %d: read .xlsx %.3f s, validate (ours) %.3f s, all-pairs reference %.3f s (%d pairs)\n",
            users, readSeconds, validateSeconds, allPairsSeconds, pairs);
        fs::remove_all(folder);
        return 0;
    }
    // Reference: one hash after another on one thread, what the import would cost without spreading.
    constexpr int ReferenceHashes = 10;
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < ReferenceHashes; ++i) {
        core::HashPassword("密码" + std::to_string(i));
    }
    const double oneHashSeconds = Seconds(start) / ReferenceHashes;

    core::admin::TUserImporter importer(db.Connection(), log);
    importer.SetThreadCount(threads);
    double hashedAt = 0;
    start = std::chrono::steady_clock::now();
    const auto outcome = importer.Import(read.Rows(), [&](int done, int total) {
        // The first progress call with done equal to total - 1 is taken as the end of hashing.
        // Whatever follows it up to the end of Import is printed as the insert.
        if (done == total - 1 && hashedAt == 0) {
            hashedAt = Seconds(start);
        }
    });
    const double importSeconds = Seconds(start);

    std::printf("users %d, processors %u, hash threads %u\n", users, std::thread::hardware_concurrency(),
                threads ? threads : std::thread::hardware_concurrency());
    std::printf("read .xlsx            %8.3f s\n", readSeconds);
    std::printf("validate (ours)       %8.3f s  (%s)\n", validateSeconds,
                validation.Passed() ? "passed" : "faults");
    std::printf("all-pairs dup check   %8.3f s  (reference, %d pairs)\n", allPairsSeconds, pairs);
    std::printf("hash passwords        %8.3f s  (one thread would take %.1f s: %.1f ms per hash)\n", hashedAt,
                oneHashSeconds * users, oneHashSeconds * 1000);
    // The insert time is the import total minus the hashing point recorded in the callback.
    std::printf("insert (one commit)   %8.3f s\n", importSeconds - hashedAt);
    std::printf("import total          %8.3f s  (%s, %d users)\n", importSeconds,
                outcome.succeeded ? "ok" : outcome.error.c_str(), outcome.imported);
    // The temporary folder is removed whatever the outcome. The exit code is 1 only when the
    // import did not succeed.
    fs::remove_all(folder);
    return outcome.succeeded ? 0 : 1;
}
