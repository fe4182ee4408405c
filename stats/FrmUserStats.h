#pragma once
// The answer sheet of one submission ("用户情况"): the result page stored for it, followed by the
// questionnaire's score standard; pictures resolve inside the Web folder.

#include <QDialog>
#include <string>

#include "ui/WindowContext.h"

class QTextBrowser;

namespace stats {

class TfrmUserStats : public QDialog {
    Q_OBJECT
public:
    TfrmUserStats(ui::TWindowContext& context, QWidget* parent = nullptr);

    std::string topicId;
    std::string joinUserId;
    QTextBrowser* wbEvaluation;

    // Loads the page; errors are logged.
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    ui::TWindowContext& m_context;
    bool m_shown = false;
};

}  // namespace stats
