#pragma once
// The answer sheet of one submission ("用户情况"): the result page stored for it, followed by the
// questionnaire's score standard; pictures resolve inside the Web folder.

#include <QDialog>
#include <cstdint>

#include "ui/WindowContext.h"

class QPrinter;
class QPushButton;
class QTextBrowser;

namespace stats {

class TfrmUserStats : public QDialog {
    Q_OBJECT
public:
    // The answer sheet of the participation joinUserId in the topic.
    TfrmUserStats(ui::TWindowContext& context, std::int64_t topicId, std::int64_t joinUserId,
                  QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Loads the page; errors are logged.
    void FormShow();
    // The caption and the page, printed or written to a file for its owner only; a failure is shown.
    void PrintTo(QPrinter& printer);
    void btnPrintClick();
    void btnExportPdfClick();

    ui::TWindowContext& m_context;
    std::int64_t m_topicId;
    std::int64_t m_joinUserId;
    QTextBrowser* wbEvaluation;
    QPushButton* btnPrint;
    QPushButton* btnExportPdf;
    bool m_shown = false;
};

}  // namespace stats
