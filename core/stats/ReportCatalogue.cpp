/*
 * Keeps the one table of report kinds and answers each lookup over it: by command name, by subject
 * and menu caption, and as a joined list of command names for help text. Each row pairs an
 * optional command name and an optional menu caption with a builder that turns a ReportRequest
 * into a Report. The table is a function-local static built on the first call, so the pointers
 * that FindReport and MenuReports return stay valid until the program ends.
 */
#include "core/stats/ReportCatalogue.h"

#include <stdexcept>
#include <string>

#include "core/marking/MarkStore.h"
#include "core/marking/MarkingSheet.h"

namespace core {

namespace {

// Puts ", " between names and `last` before the final one: for {"a", "b", "c"}, "b" gets ", "
// because i + 1 is 2, not 3, and "c" gets `last`. One name gives that name alone; no names give an
// empty text.
std::string NamesInWords(const std::vector<std::string_view>& names, std::string_view last) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            text += i + 1 == names.size() ? last : ", ";
        }
        text += names[i];
    }
    return text;
}

// A null subject keeps every subject. Rows without a name are skipped because only a menu can
// reach them.
std::vector<std::string_view> CommandNames(const ReportSubject* subject) {
    std::vector<std::string_view> names;
    for (const ReportKind& kind : ReportCatalogue()) {
        if (!kind.name.empty() && (subject == nullptr || kind.subject == *subject)) {
            names.push_back(kind.name);
        }
    }
    return names;
}

// The essays of a topic marked by hand, one answer a row, for a teacher who marks in a spreadsheet.
Report MarkingSheetReport(TSqliteConnection& connection, std::int64_t topicId) {
    marking::MarkStore store(connection);
    // Checked first, so a topic that is not marked by hand fails with its number instead of
    // yielding an empty sheet; RunReport logs and shows that message.
    if (!store.IsMarkTopic(topicId)) {
        throw std::runtime_error("no topic marked by hand has the number " + std::to_string(topicId));
    }
    return marking::MarkingReport(store, topicId);
}

}  // namespace

const std::vector<ReportKind>& ReportCatalogue() {
    using S = ReportSubject;
    static const std::vector<ReportKind> catalogue{
        {"server", "", S::Server,
         [](const ReportRequest& r) {
             // This is the only builder that calls r.server, so the cost of probing the service is
             // paid only here; an empty callback gives a default ServerState.
             return ServerSheetReport(r.connection, r.server ? r.server() : ServerState{});
         }},
        {"topic", "", S::Topic, [](const ReportRequest& r) { return TopicSheetReport(r.connection, r.id); }},
        {"questions", "", S::Topic,
         [](const ReportRequest& r) { return QuestionsReport(r.connection, r.id); }},
        {"", "统计报告", S::Topic,
         [](const ReportRequest& r) { return TopicStatisticsReport(r.connection, r.id); }},
        {"respondents", "用户报告", S::Topic,
         [](const ReportRequest& r) { return RespondentsReport(r.connection, r.id); }},
        {"scores", "成绩表格", S::Topic,
         [](const ReportRequest& r) { return ScoresReport(r.connection, r.id); }},
        {"question-scores", "各题得分", S::Topic,
         [](const ReportRequest& r) { return QuestionScoresReport(r.connection, r.id); }},
        {"user", "统计报告", S::User,
         [](const ReportRequest& r) { return UserReport(r.connection, r.id, r.now); }},
        {"marking", "", S::Topic,
         [](const ReportRequest& r) { return MarkingSheetReport(r.connection, r.id); }},
    };
    return catalogue;
}

const ReportKind* FindReport(std::string_view name) {
    // Menu-only rows have empty names, so an empty command must not match them.
    if (name.empty()) {
        return nullptr;
    }
    for (const ReportKind& kind : ReportCatalogue()) {
        if (kind.name == name) {
            return &kind;
        }
    }
    return nullptr;
}

std::string ReportNames(std::string_view last) {
    return NamesInWords(CommandNames(nullptr), last);
}

std::string ReportNames(ReportSubject subject, std::string_view last) {
    return NamesInWords(CommandNames(&subject), last);
}

std::vector<const ReportKind*> MenuReports(ReportSubject subject) {
    std::vector<const ReportKind*> kinds;
    for (const ReportKind& kind : ReportCatalogue()) {
        // For Topic this yields 统计报告, 用户报告, 成绩表格 and 各题得分 in table order; User yields only the
        // user row; Server yields none.
        if (!kind.caption.empty() && kind.subject == subject) {
            kinds.push_back(&kind);
        }
    }
    return kinds;
}

}  // namespace core
