#pragma once
// Every table the data administration shows, one definition each: what is read and in which order,
// how its columns are titled and edited, the rules a record passes before it is stored or deleted,
// and what the table browser over it offers. The record set, the data module, the browser windows
// and the record rules all read these rows instead of keeping facts of their own.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "core/admin/LookupLists.h"

namespace core::admin {

// The data sets, in the order the data module opens them.
enum class TDataSet {
    DBVersion,
    QuestionType,
    TopicType,
    AttachmentType,
    Attachment,
    Category,
    Question,
    Questionnaire,
    Topic,
    User,
    JoinUser,
    UserEvaluation
};
inline constexpr std::size_t DataSetCount = 12;

enum class TColumnKind {
    Text,
    CheckBox,  // 1 ticked, 0 not
    Password,  // a hash, shown as a mask and edited as a new password
    Lookup     // picked from a drop-down list over another table
};

// A column a browser shows; the columns listed are shown in their order, the others hidden.
struct TColumn {
    std::string field{};
    std::string title{};
    TColumnKind kind = TColumnKind::Text;
    TLookup lookup = TLookup::Topic;  // for TColumnKind::Lookup only
};

// Before a record is stored: empty defaulted fields are filled ("now": the current time), then the
// required fields are tested and the refusal is shown when one is empty.
struct TPostRule {
    std::vector<std::pair<std::string, std::string>> defaults{};
    std::vector<std::string> required{};
    std::string refusal{};
    // StartDate and EndDate pass the publishing window's check (a date and time each, the end after
    // the start), with its message, and are stored in its form.
    bool checksSchedule = false;
};
inline constexpr const char* NowDefault = "now";

// Before a row is deleted: a count of the rows that depend on it (the key bound); a row with
// dependants is kept and the refusal shown. No count: nothing is tested.
struct TDeleteRule {
    std::string countSql{};
    std::string refusal{};
};

// The search of a browser's "查找": any of the columns contains the text; a table that holds a
// reference to the searched rows instead searches the referenced table's columns through it.
struct TSearch {
    std::vector<std::string> columns{};
    bool throughReference = false;
    TDataSet referenced = TDataSet::User;  // searched through this column of ours: its key
    std::string emptyQuery{};              // what an empty box lists; empty: the default query
};

// The browser's filter action. With a toggle caption it alternates between the rows whose column
// is 0 (while the first caption shows) and those where it is 1; otherwise it keeps the rows whose
// column equals the current row's.
struct TFilterAction {
    std::string caption{};  // empty: no filter action
    std::string column{};
    std::string toggledCaption{};
};

struct TBrowser {
    bool shown = false;  // a table browser with a tool bar; otherwise a plain grid
    std::string findCaption{};
    std::string fetchAllCaption{};
    TSearch search{};
    TFilterAction filter{};
    // Read again after a row was deleted through the navigator, and after "删除全部" (besides the
    // browser's own data set): what the database's triggers took with the rows.
    std::vector<TDataSet> refreshAfterDelete{};
    std::vector<TDataSet> refreshAfterDeleteAll{};
};

struct TTableDefinition {
    TDataSet dataSet;
    std::string title{};             // the window and its entry, e.g. "用户资料"
    std::string table{};             // the table edited, e.g. "User"
    std::string key{};               // its key column, e.g. "UserID"
    std::string defaultQuery{};      // the rows without order, e.g. "SELECT * FROM User"
    std::string order{};             // e.g. "UserID DESC"; empty: storage order
    bool readsInPages = true;        // 100 rows at a time, else all at once
    bool editable = true;            // false: a read-only view
    std::vector<TColumn> columns{};  // empty: every field in storage order, titled by its name
    TPostRule post{};
    TDeleteRule deleteRule{};
    // Deleting goes through TQuestionnaireDeletion (attachments too), after a question.
    bool deletesQuestionnaires = false;
    // Posting or deleting a row makes the console's lists stale.
    bool marksListsStale = false;
    TBrowser browser{};
};

// The definition of a data set; every data set has one.
const TTableDefinition& Definition(TDataSet dataSet);
// All definitions, in the order of the enum.
const std::vector<TTableDefinition>& Definitions();

// The query of a browser's search for a non-empty text: one bound value, the text, matched by the
// connection's Contains (the paged lists' LikeContains, so % and _ in it act as wildcards and
// Chinese is found); each row of the browser's table is listed once.
std::string SearchQuery(TDataSet dataSet);

}  // namespace core::admin
