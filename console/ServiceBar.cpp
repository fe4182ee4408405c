/*
 * Builds the service tool bar and keeps its inputs within rules. The address box is an editable
 * combo of the machine's addresses whose typed text is never inserted as an entry; the port box
 * keeps only digits. Key presses in both go through eventFilter, which drops printable characters
 * the box does not accept. Losing focus runs selIPExit or txtPortExit to restore a usable value.
 * Every change of address or port text redraws the QR panel, using the scheme and address list
 * saved by ReadSettings. While the service runs, SetSettingsEnabled locks the settings and shows
 * the refusal in their tool tips and in the hint line.
 */
#include "console/ServiceBar.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "console/AddressQrPanel.h"
#include "console/ServiceSettings.h"
#include "core/AddressText.h"
#include "ui/QtText.h"

using ui::Q;

namespace console {

namespace {

// Where a control keeps its own tool tip while the service's refusal is shown instead.
constexpr const char* OwnToolTip = "qnOwnToolTip";

// Keys such as Backspace, the arrows or Enter give empty or non-printable text and pass through
// unchecked; only printable characters are tested against the box's rules.
bool IsTypedCharacter(const QString& text) {
    return !text.isEmpty() && text.at(0).isPrint();
}

}  // namespace

TServiceBar::TServiceBar(std::function<void()> serviceClicked, QMenu* maintenance, QWidget* parent)
    : QWidget(parent) {
    m_selIP = new QComboBox(this);
    m_selIP->setObjectName("selIP");
    m_selIP->setEditable(true);
    m_selIP->setInsertPolicy(QComboBox::NoInsert);
    m_selIP->setMinimumContentsLength(15);
    // The filter is installed on both the combo and its line edit, since key and focus events can
    // arrive at either object.
    m_selIP->installEventFilter(this);
    m_selIP->lineEdit()->installEventFilter(this);

    m_txtPort = new QLineEdit(QString::fromLatin1(DefaultPortText), this);
    m_txtPort->setObjectName("txtPort");
    m_txtPort->setFixedWidth(60);
    m_txtPort->setMaxLength(5);
    m_txtPort->installEventFilter(this);
    // textChanged also fires for setText, including the one txtPortChange makes itself. That
    // second pass finds only digits and changes nothing, so it does not recurse further.
    connect(m_txtPort, &QLineEdit::textChanged, this, [this] { txtPortChange(); });

    m_selTemplate = new QComboBox(this);
    m_selTemplate->setObjectName("selTemplate");
    m_selTemplate->addItem(QStringLiteral("Default"));
    m_selTemplate->model()->sort(0);
    m_selTemplate->setCurrentIndex(0);

    m_chkRegistration = new QCheckBox(QStringLiteral("允许自助注册"), this);
    m_chkRegistration->setObjectName("chkRegistration");
    m_chkRegistration->setToolTip(QStringLiteral("答卷人可以自己注册账号；关闭时只有管理员建立的用户能登录"));

    m_acService = new QAction(style()->standardIcon(QStyle::SP_MediaPlay), QStringLiteral("开始服务"), this);
    m_acService->setObjectName("ac_Service");
    // The callback is attached to the action, so the button and any other entry using this action
    // run it.
    connect(m_acService, &QAction::triggered, this, std::move(serviceClicked));
    m_btnService = new QToolButton(this);
    m_btnService->setObjectName("btnService");
    m_btnService->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_btnService->setDefaultAction(m_acService);

    m_btnQuick = new QToolButton(this);
    m_btnQuick->setObjectName("btnQuick");
    m_btnQuick->setText(QStringLiteral("数据库维护"));
    m_btnQuick->setIcon(style()->standardIcon(QStyle::SP_DriveHDIcon));
    m_btnQuick->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_btnQuick->setPopupMode(QToolButton::InstantPopup);
    m_btnQuick->setMenu(maintenance);

    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("服务器"), this));
    controls->addWidget(m_selIP);
    controls->addWidget(m_txtPort);
    controls->addSpacing(8);
    controls->addWidget(new QLabel(QStringLiteral("模板"), this));
    controls->addWidget(m_selTemplate);
    controls->addSpacing(8);
    controls->addWidget(m_chkRegistration);
    controls->addSpacing(8);
    controls->addWidget(m_btnService);
    controls->addWidget(m_btnQuick);
    controls->addStretch(1);

    m_lblHint = new QLabel(this);
    m_lblHint->setObjectName("lblServiceHint");
    m_lblHint->setWordWrap(true);
    // The hint starts in its stopped wording until SetSettingsEnabled reports a running service.
    ShowHint(false);
    auto* left = new QVBoxLayout;
    left->addLayout(controls);
    left->addWidget(m_lblHint);
    left->addStretch(1);

    // The code sits beside the address selector and follows what it and the port box hold.
    m_pnlAddressQr = new TAddressQrPanel(this);
    connect(m_selIP, &QComboBox::currentTextChanged, this, [this] { UpdateAddressQr(); });
    connect(m_txtPort, &QLineEdit::textChanged, this, [this] { UpdateAddressQr(); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(left, 1);
    layout->addWidget(m_pnlAddressQr, 0, Qt::AlignTop);
}

void TServiceBar::ReadSettings(const core::ServiceConfig& config, std::vector<std::string> addresses) {
    // With no machine addresses, loopback becomes the only entry, so the selector and the QR code
    // always have an address to show.
    if (addresses.empty()) {
        addresses.push_back("127.0.0.1");
    }
    for (const std::string& address : addresses) {
        m_selIP->addItem(Q(address));
    }
    m_selIP->setCurrentIndex(AddressIndex(addresses, config.ip));
    m_txtPort->setText(QString::number(config.port));
    const int templateIndex = m_selTemplate->findText(Q(config.templateName), Qt::MatchExactly);
    if (templateIndex >= 0) {
        m_selTemplate->setCurrentIndex(templateIndex);
    }
    m_chkRegistration->setChecked(config.allowRegistration);
    // A configured certificate makes the QR address use HTTPS.
    m_https = !config.tlsCertificate.empty();
    // Kept for the later redraws that every address or port edit triggers.
    m_machineAddresses = std::move(addresses);
    // Filling the boxes above already fired redraws before m_https and the address list were
    // stored; this call redraws with the final values.
    UpdateAddressQr();
}

void TServiceBar::UpdateAddressQr() {
    m_pnlAddressQr->ShowAddress(AddressForQr(m_selIP->currentText().toStdString(),
                                             m_txtPort->text().toStdString(), m_https, m_machineAddresses));
}

void TServiceBar::ShowServiceState(bool running) {
    m_acService->setIcon(style()->standardIcon(running ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay));
    m_acService->setText(running ? QStringLiteral("停止服务") : QStringLiteral("开始服务"));
}

QString TServiceBar::AddressText() const {
    return m_selIP->currentText();
}

QString TServiceBar::PortText() const {
    return m_txtPort->text();
}

QString TServiceBar::TemplateText() const {
    return m_selTemplate->currentText();
}

bool TServiceBar::RegistrationAllowed() const {
    return m_chkRegistration->isChecked();
}

void TServiceBar::FocusPort() {
    m_txtPort->setFocus();
}

void TServiceBar::SetServiceEnabled(bool enabled) {
    // The action, not only the button: the button takes the action's state whenever the action changes.
    m_acService->setEnabled(enabled);
}

void TServiceBar::EnableServiceAfter(int milliseconds) {
    m_btnService->setDefaultAction(m_acService);
    // The action is the timer's context object, so the callback does not run if the action is
    // destroyed first.
    QTimer::singleShot(milliseconds, m_acService, [action = m_acService] { action->setEnabled(true); });
}

void TServiceBar::CopyServiceLook(QAction& entry) const {
    entry.setText(m_acService->text());
    entry.setIcon(m_acService->icon());
}

void TServiceBar::SetSettingsEnabled(bool enabled) {
    for (QWidget* control : {static_cast<QWidget*>(m_selIP), static_cast<QWidget*>(m_txtPort),
                             static_cast<QWidget*>(m_selTemplate), static_cast<QWidget*>(m_chkRegistration),
                             static_cast<QWidget*>(m_btnQuick)}) {
        // The tool tip a control had before is kept in a property, so stopping the service gives it back.
        if (!enabled && !control->property(OwnToolTip).isValid()) {
            // Only the first disable saves the tool tip. The property stays set afterwards, so a
            // second disable in a row does not save the refusal text as the control's own, and
            // enabling restores the saved tip.
            control->setProperty(OwnToolTip, control->toolTip());
        }
        control->setToolTip(enabled ? control->property(OwnToolTip).toString()
                                    : QString::fromUtf8(RunningRefusal));
        control->setEnabled(enabled);
    }
    // The hint line follows the settings: locked settings mean a running service and the refusal
    // wording.
    ShowHint(!enabled);
}

void TServiceBar::ShowHint(bool running) {
    m_lblHint->setText(
        running ? QString::fromUtf8(RunningRefusal) +
                      QStringLiteral("：地址、端口、模板、自助注册和数据库维护。问卷和上线问卷"
                                     "照常编辑、上线和删除，改动立即到达网页。")
                : QStringLiteral("服务启动后，答卷人在浏览器中打开右边的地址，或用手机扫描二维码。"));
}

bool TServiceBar::eventFilter(QObject* watched, QEvent* event) {
    const bool address = watched == m_selIP || watched == m_selIP->lineEdit();
    if (event->type() == QEvent::KeyPress && (address || watched == m_txtPort)) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (IsTypedCharacter(text)) {
            const char32_t character = text.toUcs4().value(0);
            // Returning true swallows the key, so a letter typed into the port box never reaches
            // it; accepted keys fall through to normal handling.
            if (!(address ? AcceptsAddressCharacter(character) : AcceptsPortCharacter(character))) {
                return true;
            }
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Focus leaving either the combo or its line edit counts as leaving the address box.
        if (address) {
            selIPExit();
        } else if (watched == m_txtPort) {
            txtPortExit();
        }
    }
    // Events that were not swallowed go on to the base filter, so the boxes still receive them.
    return QWidget::eventFilter(watched, event);
}

void TServiceBar::selIPExit() {
    // Text that is not a valid IPv4 address falls back to the first entry, both as the selection
    // and as the edit text, because with NoInsert the typed text is not an entry. An empty
    // selector keeps the text as typed.
    if (!core::IsValidIPv4(m_selIP->currentText().toStdString()) && m_selIP->count() > 0) {
        m_selIP->setCurrentIndex(0);
        m_selIP->setEditText(m_selIP->itemText(0));
    }
}

void TServiceBar::txtPortExit() {
    // Trimmed text goes through PortTextOnLeave. setText runs only when the result differs, which
    // avoids a textChanged signal and a QR redraw for an unchanged port.
    const QString text = Q(PortTextOnLeave(m_txtPort->text().trimmed().toStdString()));
    if (text != m_txtPort->text()) {
        m_txtPort->setText(text);
    }
}

void TServiceBar::txtPortChange() {
    const QString digits = Q(DigitsOnly(m_txtPort->text().toStdString()));
    if (digits != m_txtPort->text()) {
        // The cursor keeps its place, capped at the new length. Pasting "8a0" leaves the cursor at
        // 3; the box becomes "80" and the cursor moves to 2.
        const int cursor = m_txtPort->cursorPosition();
        m_txtPort->setText(digits);
        m_txtPort->setCursorPosition(std::min<int>(cursor, digits.size()));
    }
}

}  // namespace console
