#pragma once
// The controls both topic windows share: group, type, the three switches, the opening and closing
// times, the questionnaire preview button and the picture with its menu.

#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "core/authoring/QuestionnaireStore.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace authoring {

// Opens the questionnaire view-only for the "问卷原型" button, as a modal child of the window over
// which it shows. The window stays shown: hiding a modal dialog ends its run.
using TPreview = std::function<void(std::int64_t questionnaireId, QWidget* over)>;

class TTopicControls : public QWidget {
    Q_OBJECT

public:
    explicit TTopicControls(QWidget* parent);

    void SetTopicTypes(const std::vector<core::authoring::TNamedId>& types, int selected);
    std::int64_t SelectedTopicType() const;
    // Shows the picture file, or the built-in picture when the path is empty or unreadable.
    void ShowPicture(const QString& file);
    // The opening and closing times as typed ("yyyy-mm-dd hh:nn:ss", empty: no limit); the
    // presenter reads and refuses them, the controls only hold the text.
    void SetSchedule(const std::string& startDate, const std::string& endDate);
    std::string StartDate() const;
    std::string EndDate() const;
    void SetScheduleReadOnly(bool readOnly);
    // The three switches, as the topic stores them.
    bool Active() const;
    void SetActive(bool active);
    bool CanRepost() const;
    void SetCanRepost(bool canRepost);
    bool MarkByHand() const;
    void SetMarkByHand(bool markByHand);
    // The row of the chosen type, to tell an edited window from the one loaded.
    int TopicTypeIndex() const;
    // A view-only window shows the picture but offers no change of it.
    void SetPictureEditable(bool editable);

signals:
    void QuestionnaireClicked();
    void AddPictureChosen();
    void DeletePictureChosen();

private:
    QComboBox* selTopicGroup;
    QPushButton* btnQuestionnaire;
    QComboBox* selTopicType;
    QCheckBox* chkActive;
    QCheckBox* chkCanRepost;
    QCheckBox* chkMarkByHand;
    QLabel* imgIntroImage;
    QMenu* mnuIntroImage;
    QAction* mnuAddImage;
    QAction* mnuDelImage;
    std::vector<core::authoring::TNamedId> m_types;
    QLineEdit* m_startDate;
    QLineEdit* m_endDate;
};

}  // namespace authoring
