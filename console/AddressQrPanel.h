#pragma once
// The address respondents open, as a QR code big enough to scan from a projector, the address in
// text under it and a button that shows it full screen.

#include <QWidget>
#include <optional>
#include <string>

#include "core/QrCode.h"

class QLabel;
class QToolButton;

namespace console {

class TAddressQrPanel : public QWidget {
    Q_OBJECT

public:
    explicit TAddressQrPanel(QWidget* parent = nullptr);

    // url: the address to show; empty shows no code (the boxes hold no usable address).
    void ShowAddress(const std::string& url);
    const std::string& Address() const { return m_url; }

    void btnFullScreenClick();

    // Pixels per side of the code in the console.
    static constexpr int CodeSide = 150;

private:
    QLabel* m_imgQr = nullptr;
    QLabel* m_lblAddress = nullptr;
    QToolButton* m_btnFullScreen = nullptr;

    std::string m_url;
    std::optional<core::QrMatrix> m_matrix;
};

}  // namespace console
