#pragma once
// The console's tool bar: the listening address, the port, the template, the service button and
// the maintenance button, with the input rules of the address and port boxes.

#include <QWidget>
#include <string>
#include <vector>

#include "core/ConfigStore.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;

namespace console {

class TAddressQrPanel;

class TServiceBar : public QWidget {
    Q_OBJECT

public:
    explicit TServiceBar(QWidget* parent = nullptr);

    // The stored settings: the address when it is one of the entries exactly, the port, the template,
    // whether respondents may register.
    void ReadSettings(const core::ServiceConfig& config, std::vector<std::string> addresses);
    // The service action's caption and image for the state.
    void ShowServiceState(bool running);
    // The address, port, template, registration and maintenance controls.
    void SetSettingsEnabled(bool enabled);

    void selIPExit();
    void txtPortExit();
    void txtPortChange();
    // Redraws the QR code for the address and port the boxes hold.
    void UpdateAddressQr();

    QComboBox* selIP = nullptr;
    QLineEdit* txtPort = nullptr;
    QComboBox* selTemplate = nullptr;
    QCheckBox* chkRegistration = nullptr;
    QToolButton* btnService = nullptr;
    QToolButton* btnQuick = nullptr;
    QAction* ac_Service = nullptr;
    TAddressQrPanel* pnlAddressQr = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_https = false;
    std::vector<std::string> m_machineAddresses;
};

}  // namespace console
