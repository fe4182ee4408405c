#pragma once
// The address's QR code on the whole screen, for a projector; a click or Esc closes it.

#include <QWidget>
#include <string>

#include "core/QrCode.h"

namespace console {

class TfrmAddressQr : public QWidget {
    Q_OBJECT

public:
    // A window of its own (deleted when closed), on the screen of parent.
    TfrmAddressQr(core::QrMatrix matrix, std::string url, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    core::QrMatrix m_matrix;
    std::string m_url;
};

}  // namespace console
