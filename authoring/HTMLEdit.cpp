/*
 * A text box under a row of thirteen tool buttons, one per Button value. Each click goes to
 * RunCommand, which either passes the selection through an HTML helper and replaces it with the
 * result, or, for the four media buttons, emits a signal carrying the button. Text enters and
 * leaves with CR LF line breaks while the box itself holds LF, so Text, SetText, InsertText and
 * the selection reader each convert.
 */
#include "authoring/HTMLEdit.h"

#include <QFont>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/AsciiText.h"
#include "core/authoring/AuthoringTexts.h"
#include "core/authoring/HtmlEditCommands.h"

namespace authoring {

namespace {

// Used in a table with one entry per button in Button order, so entry i dresses the button for
// Button value i.
struct TButtonLook {
    const char* name;
    const char* glyph;
    const char* hint;
};

// Glyphs drawn as text, one per button, under the button's name.
constexpr TButtonLook ButtonLooks[THTMLEdit::ButtonCount] = {
    {"Bold", "B", "粗体"},  {"Italic", "I", "斜体"}, {"Underline", "U", "下划线"},   {"Sup", "x²", "上标"},
    {"Sub", "x₂", "下标"},  {"Blank", "␣", "空格"},  {"FontColor", "A", "字体颜色"}, {"URL", "@", "链接"},
    {"Table", "▦", "表格"}, {"Image", "图", "图片"}, {"Flash", "F", "Flash 动画"},   {"WMV", "▶", "WMV 视频"},
    {"RM", "R", "RM 视频"},
};

constexpr int ButtonWidth = 26;

// Decodes the UTF-8 bytes the core helpers return.
QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

THTMLEdit::THTMLEdit(ui::IColorDialog& colors, ui::IInputBox& input, QWidget* parent)
    : QWidget(parent),
      m_colors(colors),
      m_input(input),
      m_toolBar(new QToolBar(this)),
      m_memo(new QPlainTextEdit(this)) {
    resize(300, 150);
    m_toolBar->setFocusPolicy(Qt::NoFocus);
    m_toolBar->setObjectName("ToolBar");
    m_memo->setObjectName("Memo");
    for (int i = 0; i < ButtonCount; ++i) {
        auto* button = new QToolButton(m_toolBar);
        button->setObjectName(ButtonLooks[i].name);
        button->setText(QString::fromUtf8(ButtonLooks[i].glyph));
        button->setToolTip(QString::fromUtf8(ButtonLooks[i].hint));
        button->setAutoRaise(true);
        button->setFixedWidth(ButtonWidth);
        // Neither the tool bar nor its buttons take focus, so a click leaves the caret and
        // selection in the text box.
        button->setFocusPolicy(Qt::NoFocus);
        QFont font = button->font();
        // The Bold, Italic and Underline buttons show their own style.
        font.setBold(i == Bold);
        font.setItalic(i == Italic);
        font.setUnderline(i == Underline);
        button->setFont(font);
        m_toolBar->addWidget(button);
        m_buttons[static_cast<std::size_t>(i)] = button;
        // i is captured by value, so each button runs its own command.
        connect(button, &QToolButton::clicked, this, [this, i] { RunCommand(static_cast<Button>(i)); });
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_memo);
    // Every edit of the box is re-emitted as OnChange.
    connect(m_memo, &QPlainTextEdit::textChanged, this, &THTMLEdit::OnChange);
}

QString THTMLEdit::Text() const {
    QString text = m_memo->toPlainText();
    // The box holds LF breaks, so "a\nb" is returned as "a\r\nb".
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text;
}

void THTMLEdit::SetText(const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    QString shown = FromUtf8(core::authoring::HtmlToBreaks(text.toStdString()));
    // Any CR LF is reduced to LF for the box; "a<br>b" thus shows as two lines, and Text later
    // returns "a\r\nb".
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_memo->setPlainText(shown);
}

void THTMLEdit::InsertText(const QString& text) {
    QString inserted = text;
    // CR LF in the fragment becomes LF, as in SetText.
    inserted.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_memo->textCursor().insertText(inserted);
}

void THTMLEdit::SetReadOnly(bool readOnly) {
    m_memo->setReadOnly(readOnly);
    // The media buttons too: an attachment writes a file and a row.
    for (QToolButton* button : m_buttons) {
        button->setEnabled(!readOnly);
    }
}

QString THTMLEdit::TrimmedSelection() const {
    QString selected = m_memo->textCursor().selectedText();
    // selectedText marks line breaks with U+2029; they become CR LF to match Text.
    selected.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    return selected;
}

void THTMLEdit::ReplaceSelection(const std::optional<std::string>& replacement) {
    // When a helper gives no text, the selection stays as it is.
    if (replacement) {
        InsertText(FromUtf8(*replacement));
    }
}

void THTMLEdit::RunCommand(Button button) {
    using core::authoring::HtmlCommand;
    const std::string selection = TrimmedSelection().toStdString();
    switch (button) {
        case Bold:
        case Italic:
        case Underline:
        case Sup:
        case Sub:
        case Blank:
        case Table: {
            static constexpr HtmlCommand Commands[] = {HtmlCommand::Bold,      HtmlCommand::Italic,
                                                       HtmlCommand::Underline, HtmlCommand::Sup,
                                                       HtmlCommand::Sub,       HtmlCommand::Blank};
            // Commands is indexed by the Button value, which works for Bold to Blank (0 to 5);
            // Table, value 8, lies past the array and is mapped on its own.
            const HtmlCommand command = button == Table ? HtmlCommand::Table : Commands[button];
            ReplaceSelection(core::authoring::HtmlCommandText(command, selection));
            break;
        }
        case FontColor:
            // Colour and link need a selection that isn't only blanks; otherwise the click does
            // nothing and no dialog opens.
            if (!core::Trim(selection).empty()) {
                ReplaceSelection(core::authoring::FontColorText(
                    selection, m_colors.PickColor("HTML文本编辑器 - 设置字体颜色")));
            }
            break;
        case URL:
            if (!core::Trim(selection).empty()) {
                ReplaceSelection(core::authoring::LinkText(
                    selection, m_input.Ask("HTML文本编辑器 - 创建链接", "请输入链接地址：",
                                           core::authoring::DefaultLinkAddress)));
            }
            break;
        case Image:
            // The media kinds are left to the owning window, which is told which button was
            // pressed.
            emit OnImageButtonClick(ButtonAt(button));
            break;
        case Flash:
            emit OnFlashButtonClick(ButtonAt(button));
            break;
        case WMV:
            emit OnWMVButtonClick(ButtonAt(button));
            break;
        case RM:
            emit OnRMButtonClick(ButtonAt(button));
            break;
    }
}

}  // namespace authoring
