#pragma once
// The console's tool bar: the listening address, the port, the template, the service button and
// the maintenance button, with the input rules of the address and port boxes.

#include <QWidget>
#include <string>
#include <vector>

#include "core/ConfigStore.h"

class QAction;
class QComboBox;
class QLineEdit;
class QToolButton;

namespace console {

class TServiceBar : public QWidget {
    Q_OBJECT

public:
    explicit TServiceBar(QWidget* parent = nullptr);

    // The stored settings: the address when it is one of the entries exactly, the port, the template.
    void ReadSettings(const core::ServiceConfig& config, std::vector<std::string> addresses);
    // The service action's caption and image for the state.
    void ShowServiceState(bool running);
    // The address, port, template and maintenance controls.
    void SetSettingsEnabled(bool enabled);

    void selIPExit();
    void txtPortExit();
    void txtPortChange();

    QComboBox* selIP = nullptr;
    QLineEdit* txtPort = nullptr;
    QComboBox* selTemplate = nullptr;
    QToolButton* btnService = nullptr;
    QToolButton* btnQuick = nullptr;
    QAction* ac_Service = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace console
