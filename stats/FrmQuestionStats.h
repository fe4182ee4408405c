#pragma once
// "答题统计": one question of a topic as the respondents answered it: the question with its
// correct choices ticked, a bar chart of the picks per choice and a pie chart of the classes.
// Both charts can be saved as PNG and printed.

#include <QDialog>
#include <string>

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
    TfrmQuestionStats(ui::TWindowContext& context, QWidget* parent = nullptr);

    std::string topicId;
    std::string questionId;

    QTextBrowser* wbChoice;
    QChartView* chtChoiceCount;
    QChartView* chtResult;
    QAction* ac_SavePicture;
    QAction* ac_Print;

    // Loads, counts and draws; errors are logged and what was drawn stays.
    void FormShow();
    void ac_SavePictureExecute();
    void ac_PrintExecute();
    // Both charts side by side, as saved and printed.
    QPixmap ChartsPicture() const;
    void PrintTo(QPrinter& printer) const;
    const core::QuestionStatistics& Statistics() const { return m_statistics; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void DrawBars();
    void DrawSlices();

    ui::TWindowContext& m_context;
    core::QuestionStatistics m_statistics;
    bool m_shown = false;
};

}  // namespace stats
