// Statistics benchmark: one topic with many stored answers, and the statistics a window or a
// report computes over it, side by side with a raw read of the same rows (sqlite3 C API):
//   - question statistics of one question (the last of the answer list)  vs  the raw read of the
//     topic's answers: first after a write to the database (the topic's answers are read), then
//     of another question while nothing changed (the tally of the answers is reused);
//   - the counts of all questions in one pass (the questions report), in the same two ways;
//   - the server, topic and user summary sheets;
//   - questionnaire-server --report questions, as a separate process.
// Usage: stats_bench [answers] [questions]

#include <sqlcipher/sqlite3.h>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>

#include "bench/SilentPrompt.h"
#include "core/AdminPrompt.h"
#include "core/DatabaseSchema.h"
#include "core/LogFile.h"
#include "core/ProgramPaths.h"
#include "core/SqliteConnection.h"
#include "core/stats/GlobalStatistics.h"
#include "core/stats/QuestionStatistics.h"
#include "core/stats/StatsReports.h"
#include "core/stats/UserStatistics.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* BenchKey = "bench-key";
constexpr int Users = 1000;

using bench::SilentPrompt;

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best of a few runs: the figure least disturbed by other work on the machine.
double Best(int runs, const std::function<void()>& work) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        best = std::min(best, Seconds(work));
    }
    return best;
}

// The same, with `change` run untimed before each run: a write that makes the statistics read the
// stored answers again instead of reusing what they read before.
double BestAfterChange(int runs, const std::function<void()>& change, const std::function<void()>& work) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        change();
        best = std::min(best, Seconds(work));
    }
    return best;
}

void Check(int code, sqlite3* db) {
    if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW) {
        throw std::runtime_error(sqlite3_errmsg(db));
    }
}

sqlite3* OpenRaw(const std::string& path) {
    sqlite3* db = nullptr;
    Check(sqlite3_open(path.c_str(), &db), db);
    Check(sqlite3_key(db, BenchKey, static_cast<int>(std::strlen(BenchKey))), db);
    return db;
}

// Questions of the three types in turn, four choices each, two parts; returns the topic.
std::int64_t WriteQuestionnaire(core::TSqliteConnection& connection, int questions) {
    connection.Execute(
        "INSERT INTO Questionnaire (CategoryID, Title, Content, Evaluation, Score, CreateDate) "
        "VALUES (1, '期末测验', '', '', 100, '2024-01-01 08:00:00')");
    const std::int64_t questionnaire = connection.LastInsertRowId();
    std::int64_t parts[2];
    for (auto& part : parts) {
        connection.Execute("INSERT INTO QuestionPart (QuestionnaireID, Title, Intro) VALUES (?, '部分', '')",
                           {questionnaire});
        part = connection.LastInsertRowId();
    }
    for (int i = 0; i < questions; ++i) {
        const std::int64_t type = i % 3 + 1;
        connection.Execute(
            "INSERT INTO Question (QuestionnaireID, QuestionTypeID, SpecialAnswer, Required, MaxChoiceCount, "
            "Title, "
            "Intro, Content, Answer, MNo, SNo, Score, SubScore) VALUES (?, ?, 0, 0, 0, ?, '', '甲`乙`丙`丁', "
            "?, ?, ?, 2, ?)",
            {questionnaire, type, "第" + std::to_string(i + 1) + "题", std::string(type == 1 ? "B" : "A`C"),
             parts[i < questions / 2 ? 0 : 1], std::int64_t{i + 1},
             std::string(type == 3 ? "0`1`2`1" : "1")});
    }
    connection.Execute(
        "INSERT INTO Topic (TopicTypeID, QuestionnaireID, TopicGroupID, CanRepost, MarkByHand, Title, Note, "
        "Evaluation, CreateDate, Active) VALUES (1, ?, 0, 1, 0, '期末测验', '', '', '2024-02-01 09:00:00', "
        "1)",
        {questionnaire});
    return connection.LastInsertRowId();
}

// Users and stored answers through the C API (ASCII texts only, so no GBK conversion is needed).
void WriteAnswers(const std::string& path, std::int64_t topic, int answers, int questions) {
    sqlite3* db = OpenRaw(path);
    Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    for (int u = 1; u <= Users; ++u) {
        const std::string sql =
            "INSERT INTO User (Username, Sex, Birthday, IP, CreateDate, Permission) VALUES ('u" +
            std::to_string(u) +
            "', NULL, '1990-01-01 12:00:00', '10.0.0.1', "
            "'2023-05-06 07:08:09', 0)";
        Check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db);
    }
    sqlite3_stmt* join = nullptr;
    sqlite3_stmt* evaluation = nullptr;
    Check(sqlite3_prepare_v2(db, "INSERT INTO JoinUser (TopicID, UserID) VALUES (?, ?)", -1, &join, nullptr),
          db);
    Check(sqlite3_prepare_v2(
              db,
              "INSERT INTO UserEvaluation (JoinUserID, Score, QuestionScore, Answer, SpecialAnswer, "
              "Evaluation, IP, CreateDate) VALUES (?, ?, ?, ?, '', '<p>ok</p>', '10.1.2.3', "
              "'2024-03-01 10:00:00')",
              -1, &evaluation, nullptr),
          db);
    std::mt19937 random(7);
    const char* multiple[] = {"A,C", "A", "A,B", "", "C", "A,B,C,D", "B,D"};
    for (int a = 0; a < answers; ++a) {
        std::string answer;
        std::string scores;
        double total = 0;
        for (int q = 0; q < questions; ++q) {
            if (q > 0) {
                answer += '`';
                scores += '`';
            }
            const unsigned pick = random() % 7;
            answer += q % 3 == 1 ? std::string(multiple[pick])
                      : pick < 4 ? std::string(1, char('A' + pick))
                                 : "";
            const int score = static_cast<int>(random() % 3);
            total += score;
            scores += std::to_string(score);
        }
        sqlite3_bind_int64(join, 1, topic);
        sqlite3_bind_int64(join, 2, random() % 10 < 3 ? 0 : 1 + random() % Users);
        Check(sqlite3_step(join), db);
        sqlite3_reset(join);
        sqlite3_bind_int64(evaluation, 1, sqlite3_last_insert_rowid(db));
        sqlite3_bind_double(evaluation, 2, total);
        sqlite3_bind_text(evaluation, 3, scores.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(evaluation, 4, answer.c_str(), -1, SQLITE_TRANSIENT);
        Check(sqlite3_step(evaluation), db);
        sqlite3_reset(evaluation);
    }
    sqlite3_finalize(join);
    sqlite3_finalize(evaluation);
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

// The reference: the topic's answers read through the C API, nothing else.
std::size_t RawAnswerRead(const std::string& path, std::int64_t topic) {
    sqlite3* db = OpenRaw(path);
    sqlite3_stmt* statement = nullptr;
    Check(sqlite3_prepare_v2(
              db,
              "SELECT e.Answer FROM UserEvaluation e JOIN JoinUser j ON j.JoinUserID = e.JoinUserID "
              "WHERE j.TopicID = ?",
              -1, &statement, nullptr),
          db);
    sqlite3_bind_int64(statement, 1, topic);
    std::size_t bytes = 0;
    // Time only the read, not the key derivation of the open.
    const double seconds = Seconds([&] {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            bytes += static_cast<std::size_t>(sqlite3_column_bytes(statement, 0));
        }
    });
    sqlite3_finalize(statement);
    sqlite3_close(db);
    std::printf("| raw read of the topic's answers (C API, reference) | %.3f s | %zu bytes |\n", seconds,
                bytes);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int answers = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int questions = argc > 2 ? std::atoi(argv[2]) : 50;
    const fs::path folder = fs::temp_directory_path() / ("qn-stats-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const core::ProgramPaths paths(folder.string());
    core::TLogFile log(paths.LogFolder());
    SilentPrompt prompt;
    if (!core::CreateDatabase({paths.DatabasePath(), paths.DatabaseBackupPath(), BenchKey}, prompt, log)) {
        return 1;
    }
    std::int64_t topic = 0;
    {
        core::TSqliteConnection connection(paths.DatabasePath(), 1000, BenchKey);
        topic = WriteQuestionnaire(connection, questions);
    }
    const double writing = Seconds([&] { WriteAnswers(paths.DatabasePath(), topic, answers, questions); });
    std::printf("%d stored answers of %d questions written in %.1f s; database %.1f MB\n\n", answers,
                questions, writing, static_cast<double>(fs::file_size(paths.DatabasePath())) / 1e6);

    // As in the programs, the connection has the request lock and every transaction takes it.
    core::TSqliteConnection connection(paths.DatabasePath(), 1000, BenchKey, "Mutex_Questionnaire");
    const std::int64_t lastQuestion =
        connection.GetTableInt("SELECT QuestionID FROM Question ORDER BY MNo DESC, SNo DESC LIMIT 1");
    const std::int64_t firstQuestion =
        connection.GetTableInt("SELECT QuestionID FROM Question ORDER BY MNo, SNo LIMIT 1");
    // A write that changes no figure, as any post or edit would make the statistics read again.
    const auto change = [&] {
        connection.Execute("UPDATE Topic SET Note = Note WHERE TopicID = ?", {topic});
    };
    std::printf("| what | best of 3 | note |\n|---|---|---|\n");
    RawAnswerRead(paths.DatabasePath(), topic);
    // Each time is taken before its figures are printed (arguments have no order of evaluation).
    core::QuestionStatistics statistics;
    double seconds = BestAfterChange(
        3, change, [&] { statistics = core::LoadQuestionStatistics(connection, topic, lastQuestion, ""); });
    std::printf(
        "| question statistics of the last question, first after a write | %.3f s | %lld chosen, %lld not "
        "chosen |\n",
        seconds, static_cast<long long>(statistics.counts.chosen),
        static_cast<long long>(statistics.counts.notChosen));
    seconds =
        Best(3, [&] { statistics = core::LoadQuestionStatistics(connection, topic, firstQuestion, ""); });
    std::printf(
        "| question statistics of the first question, answers unchanged | %.3f s | %lld chosen, %lld not "
        "chosen |\n",
        seconds, static_cast<long long>(statistics.counts.chosen),
        static_cast<long long>(statistics.counts.notChosen));
    core::Report report;
    seconds = BestAfterChange(3, change, [&] { report = core::QuestionsReport(connection, topic); });
    std::printf(
        "| all %d questions counted in one pass (questions report), first after a write | %.3f s | %zu rows "
        "|\n",
        questions, seconds, report.sheet.RowCount());
    seconds = Best(3, [&] { report = core::QuestionsReport(connection, topic); });
    std::printf("| all %d questions counted (questions report), answers unchanged | %.3f s | %zu rows |\n",
                questions, seconds, report.sheet.RowCount());
    core::SummarySheet sheet;
    seconds = Best(3, [&] { core::BuildTopicSheet(connection, topic, sheet); });
    std::printf("| topic summary sheet | %.3f s | %s |\n", seconds, sheet.rows.at(6).value.c_str());
    seconds = Best(3, [&] {
        core::BuildServerSheet(connection, {"127.0.0.1", "80", "Default", false}, sheet);
    });
    std::printf("| server summary sheet | %.3f s | %s |\n", seconds, sheet.rows.at(5).value.c_str());
    seconds = Best(3, [&] { core::BuildUserSheet(connection, 1, std::time(nullptr), sheet); });
    std::printf("| user summary sheet | %.3f s | %s |\n", seconds, sheet.rows.at(8).value.c_str());
    seconds = Best(3, [&] { core::BuildAllUsersSheet(connection, sheet); });
    std::printf("| all-users summary sheet | %.3f s | %s |\n", seconds, sheet.rows.at(0).value.c_str());
#ifdef QN_SERVER_PROGRAM
    const std::string output = (folder / "questions.xlsx").string();
    const std::string command = std::string("QUESTIONNAIRE_DB_KEY=") + BenchKey + " '" + QN_SERVER_PROGRAM +
                                "' --home '" + folder.string() + "' --report questions --topic " +
                                std::to_string(topic) + " --output '" + output + "' > /dev/null";
    int status = 0;
    seconds = Best(3, [&] { status = std::system(command.c_str()); });
    std::printf(
        "| questionnaire-server --report questions (whole process, .xlsx) | %.3f s | exit %d, %ju bytes |\n",
        seconds, status, static_cast<std::uintmax_t>(fs::exists(output) ? fs::file_size(output) : 0));
#endif
    if (std::getenv("QN_KEEP_BENCH_FOLDER") == nullptr) {
        fs::remove_all(folder);
    } else {
        std::printf("kept %s\n", folder.c_str());
    }
    return 0;
}
