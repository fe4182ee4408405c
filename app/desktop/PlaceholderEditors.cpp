/*
 * Implements the three editor interfaces with one modal notice. Each entry point builds a caption
 * and a subject naming the questionnaire or topic id and passes them to Open. Open shows a dialog
 * with the subject and a fixed Chinese note through the modal runner. The editing entries then
 * return no id, so callers receive std::nullopt.
 */
#include "app/desktop/PlaceholderEditors.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace app {

// The dialog lives on the stack, and the layout, label and button box are its Qt children, so all
// of them are deleted when it goes out of scope; m_parent only places the window over its owner.
void TPlaceholderEditors::Open(const QString& caption, const QString& subject) {
    QDialog dialog(m_parent);
    dialog.setWindowTitle(caption);
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QLabel(subject + QStringLiteral("\n\n此编辑窗口尚未提供，未做任何修改。"), &dialog);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    // The Close button emits rejected, and reject ends the modal run; without this connection the
    // button would not close the window.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // The dialog goes to the injected runner rather than to exec, so the runner decides how the
    // modal loop is run.
    m_modal.Run(dialog);
}

std::optional<std::int64_t> TPlaceholderEditors::CreateQuestionnaire() {
    Open(QStringLiteral("问卷创建"), QStringLiteral("新问卷"));
    return std::nullopt;
}

std::optional<std::int64_t> TPlaceholderEditors::EditQuestionnaire(std::int64_t questionnaireId) {
    Open(QStringLiteral("问卷编辑"), QStringLiteral("问卷 %1").arg(questionnaireId));
    return std::nullopt;
}

void TPlaceholderEditors::ViewQuestionnaire(std::int64_t questionnaireId) {
    Open(QStringLiteral("问卷查看"), QStringLiteral("问卷 %1").arg(questionnaireId));
}

std::optional<std::int64_t> TPlaceholderEditors::PublishQuestionnaire(std::int64_t questionnaireId,
                                                                      const std::string& title) {
    Open(QStringLiteral("问卷上线"),
         QStringLiteral("问卷 %1：%2").arg(questionnaireId).arg(QString::fromStdString(title)));
    return std::nullopt;
}

std::optional<std::int64_t> TPlaceholderEditors::EditTopic(std::int64_t topicId) {
    Open(QStringLiteral("上线问卷编辑"), QStringLiteral("上线问卷 %1").arg(topicId));
    return std::nullopt;
}

void TPlaceholderEditors::ViewTopic(std::int64_t topicId) {
    Open(QStringLiteral("上线问卷查看"), QStringLiteral("上线问卷 %1").arg(topicId));
}

}  // namespace app
