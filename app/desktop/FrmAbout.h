#pragma once
// The About box: the maker's products and the support links.

#include <QDialog>

namespace app {

class TfrmAbout : public QDialog {
    Q_OBJECT

public:
    explicit TfrmAbout(QWidget* parent = nullptr);
};

}  // namespace app
