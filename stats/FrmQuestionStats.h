#pragma once
// "答题统计": one question of a topic as the respondents answered it: the question with its
// correct choices ticked, a bar chart of the picks per choice and a pie chart of the classes.
// Both charts can be saved as PNG and printed.

#include <QDialog>
#include <cstdint>

#include "core/stats/QuestionStatistics.h"
#include "ui/WindowContext.h"

class QAction;
class QTextBrowser;
class QPrinter;

class QChartView;

namespace stats {

class TfrmQuestionStats : public QDialog {
    Q_OBJECT
public:
    TfrmQuestionStats(ui::TWindowContext& context, std::int64_t topicId, std::int64_t questionId,
                      QWidget* parent = nullptr);

    // Both charts side by side, as saved and printed.
    QPixmap ChartsPicture() const;
    void PrintTo(QPrinter& printer) const;
    const core::QuestionStatistics& Statistics() const { return m_statistics; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Loads, counts and draws; errors are logged and what was drawn stays.
    void FormShow();
    void ac_SavePictureExecute();
    void ac_PrintExecute();
    void DrawBars();
    void DrawSlices();

    ui::TWindowContext& m_context;
    std::int64_t m_topicId;
    std::int64_t m_questionId;
    QTextBrowser* wbChoice;
    QChartView* chtChoiceCount;
    QChartView* chtResult;
    QAction* ac_SavePicture;
    QAction* ac_Print;
    core::QuestionStatistics m_statistics;
    bool m_shown = false;
};

}  // namespace stats
