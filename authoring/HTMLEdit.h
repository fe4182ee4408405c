#pragma once
// THTMLEdit: the editor of every rich text. A tool bar of thirteen buttons over a text box; the
// buttons wrap the selection in HTML tags or insert fragments, the four media buttons report their
// clicks to the owning window, which inserts what the attachment routine returns.

#include <QString>
#include <QWidget>
#include <array>

#include "ui/ColorDialog.h"
#include "ui/InputBox.h"

class QPlainTextEdit;
class QToolBar;
class QToolButton;

namespace authoring {

class THTMLEdit : public QWidget {
    Q_OBJECT

public:
    // The buttons in tool bar order; each is named after its glyph.
    enum Button { Bold, Italic, Underline, Sup, Sub, Blank, FontColor, URL, Table, Image, Flash, WMV, RM };
    static constexpr int ButtonCount = 13;

    THTMLEdit(ui::IColorDialog& colors, ui::IInputBox& input, QWidget* parent = nullptr);

    // The text with CR LF line breaks.
    QString Text() const;
    // A non-empty text replaces the content, every "<br>" (any case) shown as a line break; an
    // empty text leaves the content as it is.
    void SetText(const QString& text);
    // Replaces the selection (or inserts at the caret).
    void InsertText(const QString& text);
    void SetReadOnly(bool readOnly);

    QToolButton* ButtonAt(Button button) const { return m_buttons[static_cast<std::size_t>(button)]; }
    QPlainTextEdit* Memo() const { return m_memo; }

signals:
    void OnChange();
    void OnImageButtonClick(QToolButton* sender);
    void OnFlashButtonClick(QToolButton* sender);
    void OnWMVButtonClick(QToolButton* sender);
    void OnRMButtonClick(QToolButton* sender);

private:
    void RunCommand(Button button);
    QString TrimmedSelection() const;
    void ReplaceSelection(const std::optional<std::string>& replacement);

    ui::IColorDialog& m_colors;
    ui::IInputBox& m_input;
    QToolBar* m_toolBar;
    QPlainTextEdit* m_memo;
    std::array<QToolButton*, ButtonCount> m_buttons{};
};

}  // namespace authoring
