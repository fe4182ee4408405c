#include "authoring/DialogButtons.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace authoring {

TDialogButtons MakeDialogButtons(QWidget* parent, const QString& okCaption) {
    auto* ok = new QPushButton(okCaption, parent);
    ok->setObjectName("btnOK");
    auto* cancel = new QPushButton(QStringLiteral("关闭"), parent);
    cancel->setObjectName("btnCancel");
    cancel->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    row->addStretch();
    return {ok, cancel, row};
}

}  // namespace authoring
