#include "console/ServiceBar.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "console/AddressQrPanel.h"
#include "console/ServiceSettings.h"
#include "core/AddressText.h"

namespace console {

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

bool IsTypedCharacter(const QString& text) {
    return !text.isEmpty() && text.at(0).isPrint();
}

}  // namespace

TServiceBar::TServiceBar(QWidget* parent) : QWidget(parent) {
    selIP = new QComboBox(this);
    selIP->setObjectName("selIP");
    selIP->setEditable(true);
    selIP->setInsertPolicy(QComboBox::NoInsert);
    selIP->setMinimumContentsLength(15);
    selIP->installEventFilter(this);
    selIP->lineEdit()->installEventFilter(this);

    txtPort = new QLineEdit(QString::fromLatin1(DefaultPortText), this);
    txtPort->setObjectName("txtPort");
    txtPort->setFixedWidth(60);
    txtPort->setMaxLength(5);
    txtPort->installEventFilter(this);
    connect(txtPort, &QLineEdit::textChanged, this, [this] { txtPortChange(); });

    selTemplate = new QComboBox(this);
    selTemplate->setObjectName("selTemplate");
    selTemplate->addItem(QStringLiteral("Default"));
    selTemplate->model()->sort(0);
    selTemplate->setCurrentIndex(0);

    chkRegistration = new QCheckBox(QStringLiteral("允许自助注册"), this);
    chkRegistration->setObjectName("chkRegistration");
    chkRegistration->setToolTip(QStringLiteral("答卷人可以自己注册账号；关闭时只有管理员建立的用户能登录"));

    ac_Service = new QAction(style()->standardIcon(QStyle::SP_MediaPlay), QStringLiteral("开始服务"), this);
    btnService = new QToolButton(this);
    btnService->setObjectName("btnService");
    btnService->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnService->setDefaultAction(ac_Service);

    btnQuick = new QToolButton(this);
    btnQuick->setObjectName("btnQuick");
    btnQuick->setText(QStringLiteral("数据库维护"));
    btnQuick->setIcon(style()->standardIcon(QStyle::SP_DriveHDIcon));
    btnQuick->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnQuick->setPopupMode(QToolButton::InstantPopup);

    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("服务器"), this));
    controls->addWidget(selIP);
    controls->addWidget(txtPort);
    controls->addSpacing(8);
    controls->addWidget(new QLabel(QStringLiteral("模板"), this));
    controls->addWidget(selTemplate);
    controls->addSpacing(8);
    controls->addWidget(chkRegistration);
    controls->addSpacing(8);
    controls->addWidget(btnService);
    controls->addWidget(btnQuick);
    controls->addStretch(1);

    auto* hint =
        new QLabel(QStringLiteral("服务启动后，答卷人在浏览器中打开右边的地址，或用手机扫描二维码。"), this);
    hint->setWordWrap(true);
    auto* left = new QVBoxLayout;
    left->addLayout(controls);
    left->addWidget(hint);
    left->addStretch(1);

    // The code sits beside the address selector and follows what it and the port box hold.
    pnlAddressQr = new TAddressQrPanel(this);
    connect(selIP, &QComboBox::currentTextChanged, this, [this] { UpdateAddressQr(); });
    connect(txtPort, &QLineEdit::textChanged, this, [this] { UpdateAddressQr(); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(left, 1);
    layout->addWidget(pnlAddressQr, 0, Qt::AlignTop);
}

void TServiceBar::ReadSettings(const core::ServiceConfig& config, std::vector<std::string> addresses) {
    if (addresses.empty()) {
        addresses.push_back("127.0.0.1");
    }
    for (const std::string& address : addresses) {
        selIP->addItem(Q(address));
    }
    selIP->setCurrentIndex(AddressIndex(addresses, config.ip));
    txtPort->setText(QString::number(config.port));
    const int templateIndex = selTemplate->findText(Q(config.templateName), Qt::MatchExactly);
    if (templateIndex >= 0) {
        selTemplate->setCurrentIndex(templateIndex);
    }
    chkRegistration->setChecked(config.allowRegistration);
    m_https = !config.tlsCertificate.empty();
    m_machineAddresses = std::move(addresses);
    UpdateAddressQr();
}

void TServiceBar::UpdateAddressQr() {
    pnlAddressQr->ShowAddress(AddressForQr(selIP->currentText().toStdString(), txtPort->text().toStdString(),
                                           m_https, m_machineAddresses));
}

void TServiceBar::ShowServiceState(bool running) {
    ac_Service->setIcon(style()->standardIcon(running ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay));
    ac_Service->setText(running ? QStringLiteral("停止服务") : QStringLiteral("开始服务"));
}

void TServiceBar::SetSettingsEnabled(bool enabled) {
    for (QWidget* control :
         {static_cast<QWidget*>(selIP), static_cast<QWidget*>(txtPort), static_cast<QWidget*>(selTemplate),
          static_cast<QWidget*>(chkRegistration), static_cast<QWidget*>(btnQuick)}) {
        control->setEnabled(enabled);
    }
}

bool TServiceBar::eventFilter(QObject* watched, QEvent* event) {
    const bool address = watched == selIP || watched == selIP->lineEdit();
    if (event->type() == QEvent::KeyPress && (address || watched == txtPort)) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (IsTypedCharacter(text)) {
            const char32_t character = text.toUcs4().value(0);
            if (!(address ? AcceptsAddressCharacter(character) : AcceptsPortCharacter(character))) {
                return true;
            }
        }
    } else if (event->type() == QEvent::FocusOut) {
        if (address) {
            selIPExit();
        } else if (watched == txtPort) {
            txtPortExit();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TServiceBar::selIPExit() {
    if (!core::IsValidIPv4(selIP->currentText().toStdString()) && selIP->count() > 0) {
        selIP->setCurrentIndex(0);
        selIP->setEditText(selIP->itemText(0));
    }
}

void TServiceBar::txtPortExit() {
    const QString text = Q(PortTextOnLeave(txtPort->text().trimmed().toStdString()));
    if (text != txtPort->text()) {
        txtPort->setText(text);
    }
}

void TServiceBar::txtPortChange() {
    const QString digits = Q(DigitsOnly(txtPort->text().toStdString()));
    if (digits != txtPort->text()) {
        const int cursor = txtPort->cursorPosition();
        txtPort->setText(digits);
        txtPort->setCursorPosition(std::min<int>(cursor, digits.size()));
    }
}

}  // namespace console
