#include "app/desktop/FrmAbout.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/desktop/ProgramTexts.h"

namespace app {

namespace {

QGroupBox* ProductGroup(QWidget* parent, const QString& name, const QString& description, const QIcon& icon) {
    auto* group = new QGroupBox(name, parent);
    auto* layout = new QGridLayout(group);
    auto* picture = new QLabel(group);
    picture->setPixmap(icon.pixmap(32, 32));
    layout->addWidget(picture, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(new QLabel(description, group), 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("版权所有 © 墨禾软件"), group), 1, 1);
    layout->setColumnStretch(1, 1);
    return group;
}

// The target and the visible text are both HTML-escaped before they go into the anchor, so an & or
// < in either cannot break the markup. The label passes clicks to the system's link handler.
QLabel* Link(QWidget* parent, const std::string& target, const std::string& text) {
    auto* label = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>")
                                 .arg(QString::fromStdString(target).toHtmlEscaped(),
                                      QString::fromStdString(text).toHtmlEscaped()),
                             parent);
    label->setOpenExternalLinks(true);
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    return label;
}

}  // namespace

// The layout's SetFixedSize constraint below makes the dialog take exactly the size its contents
// need.
TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName("frmAbout");
    setWindowTitle(QStringLiteral("墨禾系列软件"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ProductGroup(this, QStringLiteral("墨禾问卷在线"),
                                   QStringLiteral("局域网与互联网上的在线问卷、测验与评分服务器。"),
                                   style()->standardIcon(QStyle::SP_ComputerIcon)));
    auto* support = new QGroupBox(QStringLiteral("技术支持"), this);
    auto* supportLayout = new QGridLayout(support);
    supportLayout->addWidget(new QLabel(QStringLiteral("官方网站"), support), 0, 0);
    const std::string website = WebsiteLink();
    supportLayout->addWidget(Link(support, website, website), 0, 1);
    supportLayout->addWidget(new QLabel(QStringLiteral("电子邮件"), support), 1, 0);
    const std::string mail = MailLink();
    // The mail link is shown without its scheme: for "scheme:rest" the text is "rest". Without a
    // colon, find gives npos, npos + 1 wraps to 0, and the whole string is shown.
    supportLayout->addWidget(Link(support, mail, mail.substr(mail.find(':') + 1)), 1, 1);
    supportLayout->setColumnStretch(1, 1);
    layout->addWidget(support);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace app
