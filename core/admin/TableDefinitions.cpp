/*
 * Builds the definition of every data set once and serves it by data set. The rows sit in a vector
 * whose index must equal the enum value, and MakeDefinitions checks this before anything reads
 * them. Lookup tables share a helper that derives the key, the query and the two default columns
 * from the table name. The other tables are spelled out with designated initializers, so any
 * member left out keeps the header's default. SearchQuery turns a browser's search description
 * into SQL, following references through other definitions until it reaches the table whose
 * columns are matched.
 */
#include "core/admin/TableDefinitions.h"

#include <stdexcept>

namespace core::admin {

namespace {

// A checkbox column; its lookup keeps the TColumn default, which is read only for Lookup columns.
TColumn Check(const char* field, const char* title) {
    return {field, title, TColumnKind::CheckBox};
}

// A column whose value is picked from the drop-down list named by lookup.
TColumn Pick(const char* field, const char* title, TLookup lookup) {
    return {field, title, TColumnKind::Lookup, lookup};
}

// The plain tables of the lookup lists: all columns, all rows at once.
// Columns titled in Chinese: the key "ID", the name "名称" (the version table lists its own).
TTableDefinition LookupTable(TDataSet dataSet, const char* title, const char* table, TPostRule post,
                             TDeleteRule deleteRule = {}, std::vector<TColumn> columns = {}) {
    // The key and query are derived from the table name, e.g. "QuestionType" gives the key
    // "QuestionTypeID" and "SELECT * FROM QuestionType".
    const std::string name(table);
    // A caller's own column list replaces the two defaults entirely, as the version table's does;
    // the default key column is named like the derived key.
    if (columns.empty()) {
        columns = {{name + "ID", "ID"}, {"Name", "名称"}};
    }
    // No order is given, so rows come in storage order; editable stays true and the browser stays
    // a plain grid.
    return {.dataSet = dataSet,
            .title = title,
            .table = name,
            .key = name + "ID",
            .defaultQuery = "SELECT * FROM " + name,
            .readsInPages = false,
            .columns = std::move(columns),
            .post = std::move(post),
            .deleteRule = std::move(deleteRule)};
}

// The User columns a search matches; Password, Photo, Birthday and Note are left out.
const std::vector<std::string> UserSearchColumns = {"Username", "Nickname", "ID", "Name", "Unit", "Address",
                                                    "EMail",    "Phone",    "QQ", "MSN",  "IP"};

// The rows must be pushed in the enum's order; the checks at the end throw when they are not.
std::vector<TTableDefinition> MakeDefinitions() {
    std::vector<TTableDefinition> rows;
    // Empty UpdateDate is filled with the current time; the version table has no delete rule, and
    // its five columns list Name before the key.
    rows.push_back(LookupTable(TDataSet::DBVersion, "数据库版本", "DBVersion",
                               {{{"UpdateDate", NowDefault}},
                                {"Name", "MainVersion", "SubVersion"},
                                "数据库名称、主版本号、子版本号不能为空。"},
                               {},
                               {{"Name", "名称"},
                                {"DBVersionID", "ID"},
                                {"MainVersion", "主版本号"},
                                {"SubVersion", "子版本号"},
                                {"UpdateDate", "更新日期"}}));
    // The type is kept while any Question still refers to it: the count binds this row's key to
    // the single ?.
    rows.push_back(
        LookupTable(TDataSet::QuestionType, "问题类型", "QuestionType", {{}, {"Name"}, "问题类型不能为空。"},
                    {"SELECT COUNT(*) FROM Question WHERE QuestionTypeID = ?", "请先删除该题型下的问题。"}));
    rows.push_back(
        LookupTable(TDataSet::TopicType, "问卷类型", "TopicType", {{}, {"Name"}, "问卷类型不能为空。"},
                    {"SELECT COUNT(*) FROM Topic WHERE TopicTypeID = ?", "请先删除该类型下的问卷。"}));
    rows.push_back(LookupTable(
        TDataSet::AttachmentType, "附件类型", "AttachmentType", {{}, {"Name"}, "附件类型不能为空。"},
        {"SELECT COUNT(*) FROM Attachment WHERE AttachmentTypeID = ?", "请先删除该类型下的附件。"}));
    // A read-only view over a join; table and key still name Attachment, and the Name column
    // carries the attachment type's name through its alias. Rows are read in pages, newest first.
    rows.push_back({.dataSet = TDataSet::Attachment,
                    .title = "附件浏览",
                    .table = "Attachment",
                    .key = "AttachmentID",
                    .defaultQuery =
                        "SELECT a.AttachmentID AS AttachmentID, t.Name AS Name, a.FilePath AS FilePath, "
                        "a.OrignFilename AS OrignFilename FROM Attachment a JOIN AttachmentType t "
                        "ON a.AttachmentTypeID = t.AttachmentTypeID",
                    .order = "AttachmentID DESC",
                    .editable = false,
                    .columns = {{"AttachmentID", "ID"},
                                {"Name", "附件类型"},
                                {"FilePath", "文件路径"},
                                {"OrignFilename", "原文件名"}}});
    // Read-only, in storage order, with no browser tool bar.
    rows.push_back({.dataSet = TDataSet::Category,
                    .title = "问卷类别",
                    .table = "Category",
                    .key = "CategoryID",
                    .defaultQuery = "SELECT * FROM Category",
                    .editable = false,
                    .columns = {{"CategoryID", "ID"}, {"ParentID", "上级ID"}, {"Name", "名称"}}});
    // The defaults fill flags and numbers with 0, including MaxChoiceCount, which has no visible
    // column. The filter has no toggle caption, so it keeps the rows whose QuestionnaireID equals
    // the current row's.
    rows.push_back({.dataSet = TDataSet::Question,
                    .title = "问题管理",
                    .table = "Question",
                    .key = "QuestionID",
                    .defaultQuery = "SELECT * FROM Question",
                    .order = "QuestionID DESC",
                    .columns = {{"QuestionID", "ID"},
                                Pick("QuestionnaireID", "问卷ID", TLookup::Questionnaire),
                                Pick("QuestionTypeID", "题型ID", TLookup::QuestionType),
                                Check("SpecialAnswer", "反馈"),
                                {"Title", "题目"},
                                {"Intro", "说明"},
                                {"Content", "选项"},
                                {"Answer", "答案"},
                                {"MNo", "大题"},
                                {"SNo", "题号"},
                                {"Score", "分值"},
                                {"SubScore", "附加"},
                                {"Required", "必做"}},
                    .post = {{{"SpecialAnswer", "0"},
                              {"MNo", "0"},
                              {"Required", "0"},
                              {"MaxChoiceCount", "0"},
                              {"Score", "0"}},
                             {"QuestionnaireID", "QuestionTypeID", "Title", "SNo"},
                             "问卷原型、题型、标题、题号不能为空。"},
                    .browser = {.shown = true,
                                .findCaption = "查找问题",
                                .fetchAllCaption = "全部问题",
                                .search = {.columns = {"Title", "Content", "Answer"}},
                                .filter = {"问卷过滤", "QuestionnaireID"}}});
    // Deleting a questionnaire goes through the questionnaire deletion, and afterwards the
    // Question data set is read again, since the triggers removed its questions.
    rows.push_back({.dataSet = TDataSet::Questionnaire,
                    .title = "问卷原型",
                    .table = "Questionnaire",
                    .key = "QuestionnaireID",
                    .defaultQuery = "SELECT * FROM Questionnaire",
                    .order = "QuestionnaireID DESC",
                    .columns = {{"QuestionnaireID", "ID"},
                                Pick("CategoryID", "类别ID", TLookup::Category),
                                {"Title", "标题"},
                                {"Content", "说明"},
                                {"Evaluation", "评分标准"},
                                {"Score", "总分"},
                                {"CreateDate", "创建日期"}},
                    .post = {{{"CreateDate", NowDefault}, {"Score", "0"}},
                             {"CategoryID", "Title"},
                             "类别、标题不能为空。"},
                    .deletesQuestionnaires = true,
                    .marksListsStale = true,
                    .browser = {.shown = true,
                                .findCaption = "查找问卷",
                                .fetchAllCaption = "全部问卷",
                                .search = {.columns = {"Title", "Content", "Evaluation"}},
                                .filter = {"问卷过滤", "CategoryID"},
                                .refreshAfterDelete = {TDataSet::Question},
                                .refreshAfterDeleteAll = {TDataSet::Question}}});
    // The fourth post member turns on the schedule check for StartDate and EndDate. The filter has
    // a toggle caption, so it alternates between the rows with Active 0 and those with Active 1.
    rows.push_back({.dataSet = TDataSet::Topic,
                    .title = "问卷在线",
                    .table = "Topic",
                    .key = "TopicID",
                    .defaultQuery = "SELECT * FROM Topic",
                    .order = "TopicID DESC",
                    .columns = {{"TopicID", "ID"},
                                Pick("TopicTypeID", "类别ID", TLookup::TopicType),
                                Pick("QuestionnaireID", "问卷ID", TLookup::Questionnaire),
                                {"TopicGroupID", "分组"},
                                Check("CanRepost", "允许重做"),
                                Check("MarkByHand", "人工批卷"),
                                {"Title", "标题"},
                                {"IntroImage", "图片"},
                                {"Note", "说明"},
                                {"Evaluation", "批注"},
                                {"CreateDate", "上线日期"},
                                Check("Active", "激活"),
                                {"StartDate", "开始时间"},
                                {"EndDate", "结束时间"}},
                    .post = {{{"Active", "0"},
                              {"CanRepost", "0"},
                              {"MarkByHand", "0"},
                              {"TopicGroupID", "0"},
                              {"CreateDate", NowDefault}},
                             {"TopicTypeID", "QuestionnaireID", "Title"},
                             "问卷类型、原型、标题不能为空。",
                             true},
                    // The participants carry the evaluations.
                    .deleteRule = {"SELECT COUNT(*) FROM JoinUser WHERE TopicID = ?",
                                   "请先删除该问卷下的参加用户及其评价。"},
                    .marksListsStale = true,
                    .browser = {.shown = true,
                                .findCaption = "查找问卷",
                                .fetchAllCaption = "全部问卷",
                                .search = {.columns = {"Title", "Note", "Evaluation"}},
                                .filter = {"下线问卷", "Active", "上线问卷"},
                                .refreshAfterDelete = {TDataSet::Question}}});
    // Permission is defaulted to "1" although it is no column here; the password column is masked
    // and edited as a new password. Deleting users refreshes the evaluations and participants the
    // triggers took with them.
    rows.push_back(
        {.dataSet = TDataSet::User,
         .title = "用户资料",
         .table = "User",
         .key = "UserID",
         .defaultQuery = "SELECT * FROM User",
         .order = "UserID DESC",
         .columns = {{"UserID", "ID"},
                     {"Username", "用户名"},
                     {"Password", "密码", TColumnKind::Password},
                     {"Name", "姓名"},
                     {"Nickname", "昵称"},
                     {"Sex", "性别"},
                     {"ID", "编号"},
                     {"Unit", "单位"},
                     {"Address", "地址"},
                     {"EMail", "邮箱"},
                     {"Phone", "电话"},
                     {"QQ", "QQ"},
                     {"MSN", "MSN"},
                     {"IP", "IP"},
                     {"Photo", "头像"},
                     {"Birthday", "出生日期"},
                     {"Note", "个人说明"},
                     {"CreateDate", "注册日期"}},
         .post = {{{"Permission", "1"}, {"CreateDate", NowDefault}}, {"Username"}, "用户名不能为空。"},
         .browser = {.shown = true,
                     .findCaption = "查找用户",
                     .fetchAllCaption = "全部用户",
                     .search = {.columns = UserSearchColumns},
                     .refreshAfterDelete = {TDataSet::UserEvaluation, TDataSet::JoinUser},
                     .refreshAfterDeleteAll = {TDataSet::UserEvaluation, TDataSet::JoinUser}}});
    // The search goes through UserID into the User table's search columns, so typed text finds the
    // participants by their user's details.
    rows.push_back({.dataSet = TDataSet::JoinUser,
                    .title = "参加用户",
                    .table = "JoinUser",
                    .key = "JoinUserID",
                    .defaultQuery = "SELECT * FROM JoinUser",
                    .order = "JoinUserID DESC",
                    .columns = {{"JoinUserID", "ID"},
                                Pick("TopicID", "问卷ID", TLookup::Topic),
                                Pick("UserID", "用户ID", TLookup::User)},
                    .post = {{}, {"TopicID", "UserID"}, "参加问卷、用户不能为空。"},
                    .browser = {.shown = true,
                                .findCaption = "查找用户",
                                .fetchAllCaption = "全部用户",
                                // An empty box lists the anonymous participants.
                                .search = {.throughReference = true,
                                           .referenced = TDataSet::User,
                                           .emptyQuery = "SELECT * FROM JoinUser WHERE UserID = 0"},
                                .filter = {"问卷过滤", "TopicID"}}});
    // The search reaches JoinUser, which in turn reaches User, so SearchQuery nests two subqueries
    // for this table.
    rows.push_back(
        {.dataSet = TDataSet::UserEvaluation,
         .title = "用户评价",
         .table = "UserEvaluation",
         .key = "UserEvaluationID",
         .defaultQuery = "SELECT * FROM UserEvaluation",
         .order = "UserEvaluationID DESC",
         .columns = {{"UserEvaluationID", "ID"},
                     Pick("JoinUserID", "参卷ID", TLookup::JoinUser),
                     {"Score", "得分"},
                     {"QuestionScore", "各题得分"},
                     {"Answer", "答案"},
                     {"SpecialAnswer", "反馈"},
                     {"Evaluation", "评价"},
                     {"IP", "IP"},
                     {"CreateDate", "提交日期"}},
         .post = {{{"Score", "0"}, {"CreateDate", NowDefault}}, {"JoinUserID"}, "参加用户不能为空。"},
         .browser = {.shown = true,
                     .findCaption = "查找用户",
                     .fetchAllCaption = "全部用户",
                     .search = {.throughReference = true, .referenced = TDataSet::JoinUser},
                     .refreshAfterDelete = {TDataSet::JoinUser}}});
    // The rows are looked up by the enum's value: a row out of place is a programming error.
    if (rows.size() != DataSetCount) {
        // Definition indexes by enum value, so a row left out would shift every later one; e.g. 11
        // rows against 12 data sets.
        throw std::logic_error("table definitions: one row per data set expected");
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Each row must sit at the index of its own data set; the message names the misplaced
        // table.
        if (static_cast<std::size_t>(rows[i].dataSet) != i) {
            throw std::logic_error("table definitions: row of " + rows[i].table + " out of place");
        }
    }
    return rows;
}

// Any of the columns contains the bound text (?1).
std::string AnyContains(const std::vector<std::string>& columns) {
    // Every column shares the one bound parameter ?1, so the text is bound once. E.g. {"Title",
    // "Content"} gives "(Contains(Title, ?1) OR Contains(Content, ?1))".
    std::string condition;
    for (const auto& column : columns) {
        condition += std::string(condition.empty() ? "" : " OR ") + "Contains(" + column + ", ?1)";
    }
    // The parentheses keep the OR group together wherever the condition is nested.
    return "(" + condition + ")";
}

}  // namespace

const std::vector<TTableDefinition>& Definitions() {
    // A function-local static is built on first use; if MakeDefinitions throws, the exception
    // reaches that caller and the next call tries again.
    static const std::vector<TTableDefinition> rows = MakeDefinitions();
    return rows;
}

const TTableDefinition& Definition(TDataSet dataSet) {
    // at() throws std::out_of_range for a value past the vector; otherwise the index is the row,
    // which the construction checks guarantee.
    return Definitions().at(static_cast<std::size_t>(dataSet));
}

std::string SearchQuery(TDataSet dataSet) {
    const TTableDefinition& own = Definition(dataSet);
    // Follows the references to the table whose columns are searched: "X IN (SELECT X FROM T WHERE ...)"
    // once per step; the steps are bounded, so a loop in the definitions cannot run away.
    std::string opened;
    std::string closed;
    const TTableDefinition* searched = &own;
    // Trace for UserEvaluation: step 0 adds "JoinUserID IN (SELECT JoinUserID FROM JoinUser WHERE
    // ". Step 1 adds "UserID IN (SELECT UserID FROM User WHERE ". User does not search through a
    // reference, so the loop stops with two ")" pending.
    for (std::size_t step = 0; searched->browser.search.throughReference; ++step) {
        // More steps than there are data sets can only come from a reference cycle.
        if (step == DataSetCount) {
            throw std::logic_error("table definitions: the search of " + own.table + " never ends");
        }
        const TTableDefinition& next = Definition(searched->browser.search.referenced);
        opened += next.key + " IN (SELECT " + next.key + " FROM " + next.table + " WHERE ";
        closed += ")";
        searched = &next;
    }
    // Matching through IN subqueries rather than joins lists each row of the own table at most
    // once. The columns searched are those of the last table reached, e.g. User's for
    // UserEvaluation.
    return "SELECT * FROM " + own.table + " WHERE " + opened + AnyContains(searched->browser.search.columns) +
           closed;
}

}  // namespace core::admin
