/*
 * Connects the four media signals of each HTML editor to Insert. Insert runs one insertion from
 * file choice to inserted HTML, building its prompt, attachment store and routine afresh from the
 * context on every click.
 */
#include "authoring/MediaInserter.h"

#include <QToolButton>

#include "core/authoring/AttachmentRoutine.h"
#include "ui/AdminPromptAdapter.h"

namespace authoring {

using core::authoring::MediaKind;

void TMediaInserter::Connect(THTMLEdit* edit) {
    // edit is the context object, so the connections end when the editor is destroyed.
    QObject::connect(edit, &THTMLEdit::OnImageButtonClick, edit,
                     [this, edit](QToolButton* button) { Insert(edit, button, MediaKind::Image); });
    QObject::connect(edit, &THTMLEdit::OnFlashButtonClick, edit,
                     [this, edit](QToolButton* button) { Insert(edit, button, MediaKind::Flash); });
    QObject::connect(edit, &THTMLEdit::OnWMVButtonClick, edit,
                     [this, edit](QToolButton* button) { Insert(edit, button, MediaKind::WMV); });
    QObject::connect(edit, &THTMLEdit::OnRMButtonClick, edit,
                     [this, edit](QToolButton* button) { Insert(edit, button, MediaKind::RM); });
}

void TMediaInserter::Insert(THTMLEdit* edit, QToolButton* button, MediaKind media) {
    static const char* const Names[] = {"", "图片", "Flash 动画", "WMV 视频", "RM 视频"};
    // The button stays disabled while the file dialog and the copy run, and is enabled again on
    // every path, a cancelled dialog included.
    button->setEnabled(false);
    // Names is indexed by the MediaKind value.
    const std::string kind = Names[static_cast<int>(media)];
    const auto path =
        m_context.services.files.OpenFile({"插入" + kind, m_context.paths.ProgramFolder(), "",
                                           kind + " (" + core::authoring::AttachmentFilter(media) + ")"});
    if (path) {
        ui::TAdminPromptAdapter prompt(m_context.services.messages, m_context.services.progress);
        core::authoring::TAttachmentStore store(m_context.database.Db().Connection(),
                                                m_context.paths.WebFolder());
        core::authoring::TAttachmentRoutine routine(store, prompt, m_context.log);
        // The owner and pending list are read now, not at Connect, so they reflect the window's
        // state at the click.
        const std::string html = routine.Insert(m_owner(), media, *path, m_pending());
        if (!html.empty()) {
            edit->InsertText(QString::fromStdString(html));
        }
    }
    button->setEnabled(true);
}

}  // namespace authoring
