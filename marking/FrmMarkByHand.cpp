/*
 * Builds the hand-marking window and serves as the IMarkingView of a MarkingPresenter. Widget
 * signals become presenter calls (ChooseTopic, SetFilter, Save, Next, Previous), and the private
 * Show* overrides fill the window back in. Refresh creates the store and presenter only once the
 * database is open; CloseData drops both and returns the window to its empty state. While the
 * Show* methods refill the combo boxes, m_filling is set, so the change signals raised by clear
 * and addItem are not passed on as choices. ShowAnswer with a null item is the empty state, used
 * at construction and on close.
 */
#include "marking/FrmMarkByHand.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/NumberText.h"
#include "core/sheet/Report.h"

namespace marking {

namespace {

// Passes the byte count explicitly, so the whole string is converted, including any embedded NUL
// bytes.
QString Q(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Returns the same pointer it was given, so a widget can be created and named in one expression.
template <typename T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QString::fromUtf8(name));
    return widget;
}

// Labels show what respondents and authors typed: as text, never as HTML.
QLabel* PlainLabel(const char* name, QWidget* parent) {
    auto* label = Named(new QLabel(parent), name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

}  // namespace

TfrmMarkByHand::TfrmMarkByHand(core::TDatabaseHost& database, QWidget* parent)
    : QWidget(parent), m_database(database) {
    setObjectName(QStringLiteral("frmMarkByHand"));
    m_selTopic = Named(new QComboBox(this), "selTopic");
    m_selState = Named(new QComboBox(this), "selState");
    // Each item carries its MarkState as int data, which FilterChanged casts back. Index 0 is
    // Unmarked, and ShowFilterChoices resets the box to that index.
    m_selState->addItem(QStringLiteral("未批改"), static_cast<int>(core::marking::MarkState::Unmarked));
    m_selState->addItem(QStringLiteral("已批改"), static_cast<int>(core::marking::MarkState::Marked));
    m_selState->addItem(QStringLiteral("全部"), static_cast<int>(core::marking::MarkState::All));
    m_selQuestion = Named(new QComboBox(this), "selQuestion");
    m_selRespondent = Named(new QComboBox(this), "selRespondent");
    m_lblLeft = PlainLabel("lblLeft", this);
    m_lblPosition = PlainLabel("lblPosition", this);
    m_lblQuestion = PlainLabel("lblQuestion", this);
    m_lblRespondent = PlainLabel("lblRespondent", this);
    m_txtAnswer = Named(new QPlainTextEdit(this), "txtAnswer");
    m_txtAnswer->setReadOnly(true);
    m_txtAnswer->setFocusPolicy(Qt::ClickFocus);
    m_lblFullScore = PlainLabel("lblFullScore", this);
    m_txtPoints = Named(new QLineEdit(this), "txtPoints");
    m_txtComment = Named(new QLineEdit(this), "txtComment");
    m_btnSave = Named(new QPushButton(QStringLiteral("保存并下一份"), this), "btnSave");
    m_btnPrevious = Named(new QPushButton(QStringLiteral("上一份"), this), "btnPrevious");
    m_btnNext = Named(new QPushButton(QStringLiteral("下一份"), this), "btnNext");
    m_lblStatus = PlainLabel("lblStatus", this);
    m_lblStatus->setStyleSheet(QStringLiteral("color: #b00000"));

    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("问卷"), this));
    filters->addWidget(m_selTopic, 2);
    filters->addWidget(m_selState);
    filters->addWidget(m_selQuestion, 1);
    filters->addWidget(m_selRespondent, 1);
    filters->addWidget(m_lblLeft);
    auto* marks = new QFormLayout;
    marks->addRow(QStringLiteral("评分"), m_txtPoints);
    marks->addRow(QStringLiteral("评语"), m_txtComment);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_btnPrevious);
    buttons->addWidget(m_btnNext);
    buttons->addStretch();
    buttons->addWidget(m_lblPosition);
    buttons->addWidget(m_btnSave);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(m_lblQuestion);
    layout->addWidget(m_lblRespondent);
    layout->addWidget(m_txtAnswer, 1);
    layout->addWidget(m_lblFullScore);
    layout->addLayout(marks);
    layout->addWidget(m_lblStatus);
    layout->addLayout(buttons);

    // A topic change goes straight to ChooseTopic with the topic id stored as item data, not
    // through FilterChanged. The change is ignored while the lists are being filled and before a
    // presenter exists.
    connect(m_selTopic, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling && m_presenter) {
            m_presenter->ChooseTopic(m_selTopic->currentData().toLongLong());
        }
    });
    // The three filters share one handler, which reads all three boxes each time. A change to any
    // one of them sends the whole filter.
    for (QComboBox* filter : {m_selState, m_selQuestion, m_selRespondent}) {
        connect(filter, &QComboBox::currentIndexChanged, this, [this] { FilterChanged(); });
    }
    // Enter in either box saves: a marker types the points, presses Enter and meets the next answer.
    connect(m_txtPoints, &QLineEdit::returnPressed, this, [this] { SaveClicked(); });
    connect(m_txtComment, &QLineEdit::returnPressed, this, [this] { SaveClicked(); });
    connect(m_btnSave, &QPushButton::clicked, this, [this] { SaveClicked(); });
    // The buttons are enabled only by ShowAnswer, but the presenter check still covers clicks
    // after CloseData has reset it.
    connect(m_btnNext, &QPushButton::clicked, this, [this] {
        if (m_presenter) {
            m_presenter->Next();
        }
    });
    connect(m_btnPrevious, &QPushButton::clicked, this, [this] {
        if (m_presenter) {
            m_presenter->Previous();
        }
    });
    // Starts in the empty state: inputs are disabled and, with no topics listed yet, the question
    // label shows the NoMarkTopics text.
    ShowAnswer(nullptr, 0, 0);
}

TfrmMarkByHand::~TfrmMarkByHand() = default;

// Does nothing while the database is closed. The store and presenter are built once, on the
// connection open at that time, and kept until CloseData; Load runs on every call.
void TfrmMarkByHand::Refresh() {
    if (!m_database.IsOpen()) {
        return;
    }
    if (!m_presenter) {
        m_store = std::make_unique<core::marking::MarkStore>(m_database.Db().Connection());
        core::marking::IMarkingView& view = *this;  // a private base: converted here, where it is reachable
        m_presenter = std::make_unique<core::marking::MarkingPresenter>(*m_store, view);
    }
    m_presenter->Load();
}

void TfrmMarkByHand::CloseData() {
    // The presenter goes first because it was built on *m_store, so it never outlives the store it
    // was handed.
    m_presenter.reset();
    m_store.reset();
    ShowAnswer(nullptr, 0, 0);
}

void TfrmMarkByHand::OpenData() {
    // A hidden window is not loaded here; it loads on its next Refresh.
    if (isVisible()) {
        Refresh();
    }
}

void TfrmMarkByHand::ShowTopics(const std::vector<core::marking::MarkTopic>& topics) {
    // Without the flag, clear() and the first addItem would emit currentIndexChanged and call
    // ChooseTopic mid-fill. A topic with id 12 and title "A" is listed as "12 A" with data 12.
    m_filling = true;
    m_selTopic->clear();
    for (const core::marking::MarkTopic& topic : topics) {
        m_selTopic->addItem(Q(std::to_string(topic.topicId) + " " + topic.title),
                            QVariant::fromValue<qlonglong>(topic.topicId));
    }
    m_filling = false;
}

void TfrmMarkByHand::ShowFilterChoices(const std::vector<std::pair<std::int64_t, std::string>>& questions,
                                       const std::vector<std::string>& respondents) {
    m_filling = true;
    // Filtering restarts at 未批改. The first entries of the question and respondent boxes, data 0
    // and an empty string, stand for "all".
    m_selState->setCurrentIndex(0);
    m_selQuestion->clear();
    m_selQuestion->addItem(QStringLiteral("全部题目"), QVariant::fromValue<qlonglong>(0));
    for (const auto& [id, label] : questions) {
        m_selQuestion->addItem(Q(label), QVariant::fromValue<qlonglong>(id));
    }
    m_selRespondent->clear();
    m_selRespondent->addItem(QStringLiteral("全部答题人"), QString());
    for (const std::string& respondent : respondents) {
        m_selRespondent->addItem(Q(respondent), Q(respondent));
    }
    m_filling = false;
}

// position is zero-based within count answers. For example, position 0 of 3 disables Previous,
// enables Next and shows "1 / 3"; position 2 of 3 disables Next.
void TfrmMarkByHand::ShowAnswer(const core::marking::MarkItem* item, std::size_t position,
                                std::size_t count) {
    const bool shown = item != nullptr;
    m_txtPoints->setEnabled(shown);
    m_txtComment->setEnabled(shown);
    m_btnSave->setEnabled(shown);
    m_btnPrevious->setEnabled(shown && position > 0);
    m_btnNext->setEnabled(shown && position + 1 < count);
    if (!shown) {
        // Without a topic marked by hand the place of the question says why, and how to set one.
        m_lblQuestion->setText(m_selTopic->count() == 0 ? Q(core::marking::NoMarkTopics)
                                                        : QStringLiteral("没有要显示的答案"));
        m_lblRespondent->clear();
        m_txtAnswer->clear();
        m_lblFullScore->clear();
        m_lblPosition->clear();
        m_txtPoints->clear();
        m_txtComment->clear();
        return;
    }
    // The stored title is HTML; the label shows its plain text.
    m_lblQuestion->setText(Q(item->sno + "、" + core::PlainTextOfHtml(item->questionTitle)));
    m_lblRespondent->setText(Q("答题人：" + item->respondent + "　时间：" + item->time));
    m_txtAnswer->setPlainText(Q(item->text));
    m_lblFullScore->setText(Q("满分 " + core::FormatNumber(item->fullScore) + " 分（可给半分）"));
    m_lblPosition->setText(Q(std::to_string(position + 1) + " / " + std::to_string(count)));
    // An answer not yet given points shows an empty box rather than 0.
    m_txtPoints->setText(item->points ? Q(core::FormatNumber(*item->points)) : QString());
    m_txtComment->setText(Q(item->comment));
    // Focus plus select-all lets the marker type over any existing points, then press Enter to
    // save.
    m_txtPoints->setFocus();
    m_txtPoints->selectAll();
}

void TfrmMarkByHand::ShowLeft(int left) {
    m_lblLeft->setText(Q(std::to_string(left) + " 份待批改"));
}

void TfrmMarkByHand::ShowStatus(const std::string& text) {
    // The reason for an empty topic list is shown in the question's place, not as a refusal.
    m_lblStatus->setText(text == core::marking::NoMarkTopics ? QString() : Q(text));
}

// Ignored while the lists are being filled or before a presenter exists. The filter is rebuilt
// entirely from the item data of the three boxes.
void TfrmMarkByHand::FilterChanged() {
    if (m_filling || !m_presenter) {
        return;
    }
    core::marking::MarkFilter filter;
    filter.state = static_cast<core::marking::MarkState>(m_selState->currentData().toInt());
    filter.questionId = m_selQuestion->currentData().toLongLong();
    filter.respondent = m_selRespondent->currentData().toString().toStdString();
    m_presenter->SetFilter(filter);
}

// Sends the raw text of both boxes; reading the points is left to the presenter.
void TfrmMarkByHand::SaveClicked() {
    if (m_presenter) {
        m_presenter->Save(m_txtPoints->text().toStdString(), m_txtComment->text().toStdString());
    }
}

}  // namespace marking
