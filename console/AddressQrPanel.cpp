/*
 * Shows the service address as a QR code, the address as selectable text under it, and a button
 * that opens the code full screen. ShowAddress keeps the url and the encoded matrix in m_url and
 * m_matrix. The button is enabled only while a matrix exists. btnFullScreenClick gives a copy of
 * that matrix and the url to a separate full-screen window.
 */
#include "console/AddressQrPanel.h"

#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "console/FrmAddressQr.h"
#include "console/QrImage.h"
#include "core/PhoneAddress.h"

namespace console {

TAddressQrPanel::TAddressQrPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("pnlAddressQr");
    m_imgQr = new QLabel(this);
    m_imgQr->setObjectName("imgQr");
    m_imgQr->setFixedSize(CodeSide, CodeSide);
    m_imgQr->setAlignment(Qt::AlignCenter);
    m_imgQr->setToolTip(QStringLiteral("用手机扫描即可打开问卷"));

    m_lblAddress = new QLabel(this);
    m_lblAddress->setObjectName("lblAddress");
    m_lblAddress->setAlignment(Qt::AlignCenter);
    m_lblAddress->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_lblAddress->setWordWrap(true);

    m_btnFullScreen = new QToolButton(this);
    m_btnFullScreen->setObjectName("btnFullScreen");
    m_btnFullScreen->setText(QStringLiteral("全屏显示"));
    m_btnFullScreen->setToolTip(QStringLiteral("在整个屏幕上显示二维码，便于投影"));
    m_btnFullScreen->setIcon(style()->standardIcon(QStyle::SP_TitleBarMaxButton));
    m_btnFullScreen->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(m_btnFullScreen, &QToolButton::clicked, this, [this] { btnFullScreenClick(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_imgQr, 0, Qt::AlignHCenter);
    layout->addWidget(m_lblAddress);
    layout->addWidget(m_btnFullScreen, 0, Qt::AlignHCenter);
    // Starts in the empty state: no code, the invalid-address text, and a disabled full-screen
    // button.
    ShowAddress({});
}

void TAddressQrPanel::ShowAddress(const std::string& url) {
    m_url = url;
    // Cleared first, so an empty, loopback or unencodable address never keeps the code of the
    // address shown before.
    m_matrix.reset();
    const std::string host = core::UrlHost(url);
    // A loopback host is never encoded. Instead, the label shows the refusal text built for that
    // host.
    const bool loopback = !url.empty() && core::IsLoopbackHost(host);
    if (!url.empty() && !loopback) {
        m_matrix = core::EncodeQr(url);
    }
    if (loopback) {
        m_imgQr->clear();
        m_lblAddress->setText(QString::fromStdString(core::LoopbackQrRefusalZh(host)));
    } else if (m_matrix) {
        m_imgQr->setPixmap(QPixmap::fromImage(DrawQr(*m_matrix, ModulePixelsFor(*m_matrix, CodeSide))));
        m_lblAddress->setText(QString::fromStdString(url));
    } else {
        m_imgQr->clear();
        m_lblAddress->setText(QStringLiteral("地址或端口无效"));
    }
    // The full-screen window draws from m_matrix, so the button follows whether a matrix was made
    // for this address.
    m_btnFullScreen->setEnabled(m_matrix.has_value());
}

void TAddressQrPanel::btnFullScreenClick() {
    if (!m_matrix) {
        return;
    }
    // Parented to the panel and deleted when closed, so each click makes a new window that holds
    // its own copy of the matrix.
    auto* window = new TfrmAddressQr(*m_matrix, m_url, this);
    // The screen's size first: a window manager that ignores full screen still gets a large code.
    window->setGeometry(screen()->geometry());
    window->showFullScreen();
}

}  // namespace console
