#include "console/AddressQrPanel.h"

#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "console/FrmAddressQr.h"
#include "console/QrImage.h"

namespace console {

TAddressQrPanel::TAddressQrPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("pnlAddressQr");
    imgQr = new QLabel(this);
    imgQr->setObjectName("imgQr");
    imgQr->setFixedSize(CodeSide, CodeSide);
    imgQr->setAlignment(Qt::AlignCenter);
    imgQr->setToolTip(QStringLiteral("用手机扫描即可打开问卷"));

    lblAddress = new QLabel(this);
    lblAddress->setObjectName("lblAddress");
    lblAddress->setAlignment(Qt::AlignCenter);
    lblAddress->setTextInteractionFlags(Qt::TextSelectableByMouse);

    btnFullScreen = new QToolButton(this);
    btnFullScreen->setObjectName("btnFullScreen");
    btnFullScreen->setText(QStringLiteral("全屏显示"));
    btnFullScreen->setToolTip(QStringLiteral("在整个屏幕上显示二维码，便于投影"));
    btnFullScreen->setIcon(style()->standardIcon(QStyle::SP_TitleBarMaxButton));
    btnFullScreen->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(btnFullScreen, &QToolButton::clicked, this, [this] { btnFullScreenClick(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(imgQr, 0, Qt::AlignHCenter);
    layout->addWidget(lblAddress);
    layout->addWidget(btnFullScreen, 0, Qt::AlignHCenter);
    ShowAddress({});
}

void TAddressQrPanel::ShowAddress(const std::string& url) {
    m_url = url;
    m_matrix.reset();
    if (!url.empty()) {
        m_matrix = core::EncodeQr(url);
    }
    if (m_matrix) {
        imgQr->setPixmap(QPixmap::fromImage(DrawQr(*m_matrix, ModulePixelsFor(*m_matrix, CodeSide))));
        lblAddress->setText(QString::fromStdString(url));
    } else {
        imgQr->clear();
        lblAddress->setText(QStringLiteral("地址或端口无效"));
    }
    btnFullScreen->setEnabled(m_matrix.has_value());
}

void TAddressQrPanel::btnFullScreenClick() {
    if (!m_matrix) {
        return;
    }
    auto* window = new TfrmAddressQr(*m_matrix, m_url, this);
    // The screen's size first: a window manager that ignores full screen still gets a large code.
    window->setGeometry(screen()->geometry());
    window->showFullScreen();
}

}  // namespace console
