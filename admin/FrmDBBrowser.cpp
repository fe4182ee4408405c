#include "admin/FrmDBBrowser.h"

#include <QBoxLayout>

#include "admin/LookupDelegate.h"
#include "core/AsciiText.h"
#include "core/admin/ListedRowDeletion.h"
#include "core/admin/QuestionnaireDeletion.h"

namespace admin {

namespace {

using core::MessageKind;
using core::admin::TDataSet;

struct TBrowserText {
    const char* dataSet;
    const char* title;
    const char* find;
    const char* fetchAll;
    const char* filter;        // nullptr: no filter action
    const char* filterColumn;  // the key of the current row that "问卷过滤" filters by
};

const TBrowserText& Text(TBrowserKind kind) {
    static const TBrowserText texts[] = {
        {"qryUser", "用户资料", "查找用户", "全部用户", nullptr, nullptr},
        {"qryJoinUser", "参加用户", "查找用户", "全部用户", "问卷过滤", "TopicID"},
        {"qryUserEvaluation", "用户评价", "查找用户", "全部用户", nullptr, nullptr},
        {"qryQuestion", "问题管理", "查找问题", "全部问题", "问卷过滤", "QuestionnaireID"},
        {"qryQuestionnaire", "问卷原型", "查找问卷", "全部问卷", "问卷过滤", "CategoryID"},
        {"qryTopic", "问卷在线", "查找问卷", "全部问卷", "下线问卷", "Active"},
    };
    return texts[static_cast<int>(kind)];
}

// Any of the columns contains the text (?1 is "%" + text + "%"; % and _ in it act as wildcards).
std::string AnyContains(const std::vector<const char*>& columns) {
    std::string condition;
    for (const char* column : columns) {
        condition += (condition.empty() ? "" : " OR ") + std::string(column) + " LIKE ?1";
    }
    return "(" + condition + ")";
}

const std::string& UserMatch() {
    static const std::string match = AnyContains(
        {"Username", "Nickname", "ID", "Name", "Unit", "Address", "EMail", "Phone", "QQ", "MSN", "IP"});
    return match;
}

// The search query of a browser for a non-empty text; each row is listed once, as the subqueries
// select rows of the browser's own table.
std::string SearchQuery(TBrowserKind kind) {
    switch (kind) {
        case TBrowserKind::User:
            return "SELECT * FROM User WHERE " + UserMatch();
        case TBrowserKind::JoinUser:
            return "SELECT * FROM JoinUser WHERE UserID IN (SELECT UserID FROM User WHERE " + UserMatch() +
                   ")";
        case TBrowserKind::UserEvaluation:
            return "SELECT * FROM UserEvaluation WHERE JoinUserID IN (SELECT JoinUserID FROM JoinUser WHERE "
                   "UserID "
                   "IN (SELECT UserID FROM User WHERE " +
                   UserMatch() + "))";
        case TBrowserKind::Question:
            return "SELECT * FROM Question WHERE " + AnyContains({"Title", "Content", "Answer"});
        case TBrowserKind::Questionnaire:
            return "SELECT * FROM Questionnaire WHERE " + AnyContains({"Title", "Content", "Evaluation"});
        case TBrowserKind::Topic:
            return "SELECT * FROM Topic WHERE " + AnyContains({"Title", "Note", "Evaluation"});
    }
    return {};
}

std::vector<std::pair<std::string, std::string>> ColumnTitles(TBrowserKind kind) {
    switch (kind) {
        case TBrowserKind::User:
            return {{"UserID", "ID"},         {"Username", "用户名"}, {"Password", "密码"},
                    {"Name", "姓名"},         {"Nickname", "昵称"},   {"Sex", "性别"},
                    {"ID", "编号"},           {"Unit", "单位"},       {"Address", "地址"},
                    {"EMail", "邮箱"},        {"Phone", "电话"},      {"QQ", "QQ"},
                    {"MSN", "MSN"},           {"IP", "IP"},           {"Photo", "头像"},
                    {"Birthday", "出生日期"}, {"Note", "个人说明"},   {"CreateDate", "注册日期"}};
        case TBrowserKind::JoinUser:
            return {{"JoinUserID", "ID"}, {"TopicID", "问卷ID"}, {"UserID", "用户ID"}};
        case TBrowserKind::UserEvaluation:
            return {{"UserEvaluationID", "ID"}, {"JoinUserID", "参卷ID"},
                    {"Score", "得分"},          {"QuestionScore", "各题得分"},
                    {"Answer", "答案"},         {"SpecialAnswer", "反馈"},
                    {"Evaluation", "评价"},     {"IP", "IP"},
                    {"CreateDate", "提交日期"}};
        case TBrowserKind::Question:
            return {{"QuestionID", "ID"},
                    {"QuestionnaireID", "问卷ID"},
                    {"QuestionTypeID", "题型ID"},
                    {"SpecialAnswer", "反馈"},
                    {"Title", "题目"},
                    {"Intro", "说明"},
                    {"Content", "选项"},
                    {"Answer", "答案"},
                    {"MNo", "大题"},
                    {"SNo", "题号"},
                    {"Score", "分值"},
                    {"SubScore", "附加"},
                    {"Required", "必做"}};
        case TBrowserKind::Questionnaire:
            return {{"QuestionnaireID", "ID"}, {"CategoryID", "类别ID"},   {"Title", "标题"},
                    {"Content", "说明"},       {"Evaluation", "评分标准"}, {"Score", "总分"},
                    {"CreateDate", "创建日期"}};
        case TBrowserKind::Topic: {
            std::vector<std::pair<std::string, std::string>> titles;
            for (const char* field :
                 {"TopicID", "TopicTypeID", "QuestionnaireID", "TopicGroupID", "CanRepost", "MarkByHand",
                  "Title", "IntroImage", "Note", "Evaluation", "CreateDate", "Active"}) {
                titles.emplace_back(field, field);
            }
            return titles;
        }
    }
    return {};
}

// The columns edited through a drop-down list over a lookup table.
std::vector<std::pair<std::string, core::admin::TLookup>> Lookups(TBrowserKind kind) {
    using core::admin::TLookup;
    switch (kind) {
        case TBrowserKind::JoinUser:
            return {{"TopicID", TLookup::Topic}, {"UserID", TLookup::User}};
        case TBrowserKind::UserEvaluation:
            return {{"JoinUserID", TLookup::JoinUser}};
        case TBrowserKind::Question:
            return {{"QuestionTypeID", TLookup::QuestionType}, {"QuestionnaireID", TLookup::Questionnaire}};
        case TBrowserKind::Questionnaire:
            return {{"CategoryID", TLookup::Category}};
        case TBrowserKind::Topic:
            return {{"TopicTypeID", TLookup::TopicType}, {"QuestionnaireID", TLookup::Questionnaire}};
        case TBrowserKind::User:
            return {};
    }
    return {};
}

// Data sets refreshed after a navigator deletion, and after "删除全部".
std::vector<std::string> RefreshedAfterNavigatorDelete(TBrowserKind kind) {
    switch (kind) {
        case TBrowserKind::User:
            return {"qryUserEvaluation", "qryJoinUser"};
        case TBrowserKind::UserEvaluation:
            return {"qryJoinUser"};
        case TBrowserKind::Questionnaire:
        case TBrowserKind::Topic:
            return {"qryQuestion"};
        default:
            return {};
    }
}

std::vector<std::string> RefreshedAfterDeleteAll(TBrowserKind kind) {
    switch (kind) {
        case TBrowserKind::User:
            return {"qryUser", "qryUserEvaluation", "qryJoinUser"};
        case TBrowserKind::Questionnaire:
            return {"qryQuestionnaire", "qryQuestion"};
        default:
            return {BrowserDataSet(kind)};
    }
}

TDataSet RulesOf(TBrowserKind kind) {
    switch (kind) {
        case TBrowserKind::User:
            return TDataSet::User;
        case TBrowserKind::JoinUser:
            return TDataSet::JoinUser;
        case TBrowserKind::UserEvaluation:
            return TDataSet::UserEvaluation;
        case TBrowserKind::Question:
            return TDataSet::Question;
        case TBrowserKind::Questionnaire:
            return TDataSet::Questionnaire;
        case TBrowserKind::Topic:
            return TDataSet::Topic;
    }
    return TDataSet::User;
}

}  // namespace

const char* BrowserDataSet(TBrowserKind kind) {
    return Text(kind).dataSet;
}

const char* BrowserTitle(TBrowserKind kind) {
    return Text(kind).title;
}

TfrmDBBrowser::TfrmDBBrowser(TBrowserKind kind, TdmMain& dataModule, ui::IMessageBox& messages,
                             ui::IProgressDialog& progress, QWidget* parent)
    : TfrmDBAdmin(messages, false, parent), m_kind(kind), m_data(dataModule), m_progress(progress) {
    const TBrowserText& text = Text(kind);
    setWindowTitle(QString::fromUtf8(text.title));
    tbrBrowser = new QToolBar(this);
    tbrBrowser->setObjectName(QStringLiteral("tbrBrowser"));
    txtFind = new QLineEdit(tbrBrowser);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    txtFind->setMaximumWidth(220);
    tbrBrowser->addWidget(txtFind);
    ac_Find = tbrBrowser->addAction(QString::fromUtf8(text.find));
    ac_FetchAll = tbrBrowser->addAction(QString::fromUtf8(text.fetchAll));
    if (text.filter) {
        ac_Filter = tbrBrowser->addAction(QString::fromUtf8(text.filter));
        connect(ac_Filter, &QAction::triggered, this, [this] { ac_FilterExecute(); });
    }
    ac_DeleteAll = tbrBrowser->addAction(QStringLiteral("删除全部"));
    if (kind == TBrowserKind::User) {
        act_AddUsers = tbrBrowser->addAction(QStringLiteral("批量导入"));
        connect(act_AddUsers, &QAction::triggered, this, [this] {
            m_openImport();
            try {
                m_data.RefreshIfOpen("qryUser");
            } catch (const std::exception& error) {
                Messages().Tell(MessageKind::Error, error.what());
            }
        });
    }
    connect(ac_Find, &QAction::triggered, this, [this] { ac_FindExecute(); });
    connect(txtFind, &QLineEdit::returnPressed, this, [this] { ac_FindExecute(); });
    connect(ac_FetchAll, &QAction::triggered, this, [this] { ac_FetchAllExecute(); });
    connect(ac_DeleteAll, &QAction::triggered, this, [this] { ac_DeleteAllExecute(); });
    static_cast<QBoxLayout*>(layout())->insertWidget(0, tbrBrowser);

    SetDataSet(&dataModule.DataSet(text.dataSet));
    SetUpColumns();
}

void TfrmDBBrowser::SetUpColumns() {
    const auto titles = ColumnTitles(m_kind);
    SetColumnTitles(titles);
    std::vector<std::string> order;
    for (const auto& [field, title] : titles) {
        order.push_back(field);
    }
    SetColumnOrder(std::move(order));
    for (const auto& [field, lookup] : Lookups(m_kind)) {
        SetFieldDelegate(field, new TLookupDelegate(m_data.Host().database, lookup, Messages()));
    }
    auto& dataSet = *DataSet();
    if (m_kind == TBrowserKind::User) {
        dataSet.SetPasswordField("Password");
    } else if (m_kind == TBrowserKind::Question) {
        dataSet.SetCheckBoxField("SpecialAnswer");
    } else if (m_kind == TBrowserKind::Topic) {
        for (const char* field : {"Active", "CanRepost", "MarkByHand"}) {
            dataSet.SetCheckBoxField(field);
        }
    }
}

void TfrmDBBrowser::WithMainDisabled(const std::function<void()>& work) {
    m_enableMain(false);
    try {
        work();
    } catch (const std::exception& error) {
        DataSet()->Close();
        Messages().Tell(MessageKind::Error, error.what());
    }
    m_enableMain(true);
}

void TfrmDBBrowser::ac_FindExecute() {
    WithMainDisabled([this] {
        const std::string text = core::Trim(txtFind->text().toStdString());
        if (text.empty()) {
            // An empty box lists the anonymous participants in the participant browser.
            DataSet()->SetQuery(m_kind == TBrowserKind::JoinUser ? "SELECT * FROM JoinUser WHERE UserID = 0"
                                                                 : DataSet()->Definition().defaultQuery);
        } else {
            DataSet()->SetQuery(SearchQuery(m_kind), {"%" + text + "%"});
        }
    });
}

void TfrmDBBrowser::ac_FetchAllExecute() {
    WithMainDisabled([this] {
        txtFind->clear();
        DataSet()->SetDefaultQuery();
    });
}

void TfrmDBBrowser::ac_FilterExecute() {
    WithMainDisabled([this] {
        if (m_kind == TBrowserKind::Topic) {
            const bool showInactive = ac_Filter->text() == QStringLiteral("下线问卷");
            DataSet()->SetFilter("Active", showInactive ? "0" : "1");
            ac_Filter->setText(showInactive ? QStringLiteral("上线问卷") : QStringLiteral("下线问卷"));
            return;
        }
        const std::string value = DataSet()->FieldText(CurrentRow(), Text(m_kind).filterColumn);
        if (!core::Trim(value).empty()) {
            DataSet()->SetFilter(Text(m_kind).filterColumn, value);
        }
    });
}

void TfrmDBBrowser::ac_DeleteAllExecute() {
    if (!Messages().Ask(MessageKind::Confirmation, "确定删除全部记录？")) {
        return;
    }
    setEnabled(false);
    try {
        const std::vector<std::int64_t> keys = DataSet()->AllKeys();
        ui::ProgressHider hider(m_progress);
        m_progress.SetRange(0, static_cast<int>(keys.size()));
        m_progress.SetPosition(0);
        m_progress.Show();
        ui::StepProgress(m_progress);
        grdData->setUpdatesEnabled(false);
        core::admin::TListedRowDeletion rows(m_data.Host().Db());
        core::admin::TQuestionnaireDeletion questionnaires(m_data.Host().Db(),
                                                           m_data.Host().attachmentFolder);
        for (const std::int64_t key : keys) {
            if (m_kind == TBrowserKind::Questionnaire) {
                if (Messages().Ask(MessageKind::Warning, core::admin::QuestionnaireDeleteQuestionFor(key))) {
                    questionnaires.Delete(key);
                }
            } else {
                rows.Delete(RulesOf(m_kind), key);
            }
            ui::StepProgress(m_progress);
        }
        if (m_kind == TBrowserKind::Questionnaire || m_kind == TBrowserKind::Topic) {
            m_data.Host().markListsStale();
        }
        grdData->setUpdatesEnabled(true);
        RefreshAll(RefreshedAfterDeleteAll(m_kind));
    } catch (const std::exception& error) {
        grdData->setUpdatesEnabled(true);
        Messages().Tell(MessageKind::Error, error.what());
    }
    setEnabled(true);
}

void TfrmDBBrowser::AfterNavigatorDelete() {
    RefreshAll(RefreshedAfterNavigatorDelete(m_kind));
}

void TfrmDBBrowser::RefreshAll(const std::vector<std::string>& names) {
    for (const auto& name : names) {
        m_data.RefreshIfOpen(name);
    }
}

}  // namespace admin
