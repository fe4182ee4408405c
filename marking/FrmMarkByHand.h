#pragma once
// The marking window behind "问卷手动批改": the free-text answers of a topic marked by hand, one at a
// time, marked from the keyboard (type the points, Enter saves and shows the next answer).

#include <QWidget>
#include <memory>

#include "core/DatabaseHost.h"
#include "core/marking/MarkingPresenter.h"
#include "ui/DataWindow.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace marking {

class TfrmMarkByHand : public QWidget, public ui::IDataWindow, private core::marking::IMarkingView {
    Q_OBJECT
public:
    TfrmMarkByHand(core::TDatabaseHost& database, QWidget* parent = nullptr);
    ~TfrmMarkByHand() override;

    // Reads the topics and their answers again; runs each time the window is shown.
    void Refresh();

    void CloseData() override;
    void OpenData() override;

private:
    void ShowTopics(const std::vector<core::marking::MarkTopic>& topics) override;
    void ShowFilterChoices(const std::vector<std::pair<std::int64_t, std::string>>& questions,
                           const std::vector<std::string>& respondents) override;
    void ShowAnswer(const core::marking::MarkItem* item, std::size_t position, std::size_t count) override;
    void ShowLeft(int left) override;
    void ShowStatus(const std::string& text) override;

    void FilterChanged();
    void SaveClicked();

    core::TDatabaseHost& m_database;
    std::unique_ptr<core::marking::MarkStore> m_store;
    std::unique_ptr<core::marking::MarkingPresenter> m_presenter;
    bool m_filling = false;  // the lists are being filled: their change signals are not choices

    QComboBox* m_selTopic;
    QComboBox* m_selState;
    QComboBox* m_selQuestion;
    QComboBox* m_selRespondent;
    QLabel* m_lblLeft;
    QLabel* m_lblPosition;
    QLabel* m_lblQuestion;
    QLabel* m_lblRespondent;
    QPlainTextEdit* m_txtAnswer;
    QLabel* m_lblFullScore;
    QLineEdit* m_txtPoints;
    QLineEdit* m_txtComment;
    QPushButton* m_btnSave;
    QPushButton* m_btnPrevious;
    QPushButton* m_btnNext;
    QLabel* m_lblStatus;
};

}  // namespace marking
