/*
 * Paints a QR matrix full screen on white, scaled to the window, with its address below in large
 * type. A mouse release, Esc, Space or Return closes it.
 */
#include "console/FrmAddressQr.h"

#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

#include "console/QrImage.h"

namespace console {

TfrmAddressQr::TfrmAddressQr(core::QrMatrix matrix, std::string url, QWidget* parent)
    : QWidget(parent, Qt::Window), m_matrix(std::move(matrix)), m_url(std::move(url)) {
    setObjectName("frmAddressQr");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("扫码答卷"));
    setCursor(Qt::PointingHandCursor);
}

void TfrmAddressQr::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // The code takes most of the smaller side; the address goes under it in large type.
    const int textHeight = std::max(24, height() / 12);
    // Example: on a 1920x1080 window, textHeight is max(24, 90) = 90, and side is min(1920, 990) *
    // 9 / 10 = 891 pixels.
    const int side = std::min(width(), height() - textHeight) * 9 / 10;
    const QImage code = DrawQr(m_matrix, ModulePixelsFor(m_matrix, side));
    // Centres the code horizontally and within the space above the text band. The text band is
    // drawn directly under the code.
    const QPoint origin((width() - code.width()) / 2, (height() - textHeight - code.height()) / 2);
    painter.drawImage(origin, code);
    QFont font = painter.font();
    font.setPixelSize(textHeight * 2 / 3);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, origin.y() + code.height(), width(), textHeight), Qt::AlignCenter,
                     QString::fromStdString(m_url));
}

void TfrmAddressQr::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) {
        close();
        return;
    }
    // Other keys go to the base class unchanged.
    QWidget::keyPressEvent(event);
}

void TfrmAddressQr::mouseReleaseEvent(QMouseEvent*) {
    // Any button release closes the window, and WA_DeleteOnClose then deletes it.
    close();
}

}  // namespace console
