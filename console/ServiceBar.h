#pragma once
// The console's tool bar: the listening address, the port, the template, the service button and
// the maintenance button, with the input rules of the address and port boxes.

#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "core/ConfigStore.h"

class QAction;
class QCheckBox;
class QLabel;
class QComboBox;
class QLineEdit;
class QMenu;
class QToolButton;

namespace console {

class TAddressQrPanel;

class TServiceBar : public QWidget {
    Q_OBJECT

public:
    // serviceClicked runs when the service button is pressed; the maintenance button opens the menu.
    TServiceBar(std::function<void()> serviceClicked, QMenu* maintenance, QWidget* parent);

    // The stored settings: the address when it is one of the entries exactly, the port, the template,
    // whether respondents may register.
    void ReadSettings(const core::ServiceConfig& config, std::vector<std::string> addresses);
    // The service action's caption and image for the state.
    void ShowServiceState(bool running);
    // The address, port, template, registration and maintenance controls; disabled, each says why
    // in its tool tip (RunningRefusal) and the line under the bar says it too.
    void SetSettingsEnabled(bool enabled);

    void selIPExit();
    void txtPortExit();
    void txtPortChange();
    // Redraws the QR code for the address and port the boxes hold.
    void UpdateAddressQr();

    QString AddressText() const;
    QString PortText() const;
    QString TemplateText() const;
    bool RegistrationAllowed() const;
    void FocusPort();
    // The service button: off while a start or stop is under way, then on again after the pause
    // (so a double click does not stop the service it just started).
    void SetServiceEnabled(bool enabled);
    void EnableServiceAfter(int milliseconds);
    // Gives another entry for the service the button's caption and image.
    void CopyServiceLook(QAction& entry) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowHint(bool running);

    QLabel* m_lblHint = nullptr;
    QComboBox* m_selIP = nullptr;
    QLineEdit* m_txtPort = nullptr;
    QComboBox* m_selTemplate = nullptr;
    QCheckBox* m_chkRegistration = nullptr;
    QToolButton* m_btnService = nullptr;
    QToolButton* m_btnQuick = nullptr;
    QAction* m_acService = nullptr;
    TAddressQrPanel* m_pnlAddressQr = nullptr;
    bool m_https = false;
    std::vector<std::string> m_machineAddresses;
};

}  // namespace console
