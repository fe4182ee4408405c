/*
 * The topic settings that both the publish and edit windows show: group, type, three switches,
 * start and end time, and an intro picture with a right-click menu. It holds no topic itself. The
 * owning window fills it through the setters, reads it through the getters, and handles its three
 * signals for the questionnaire button and the picture menu's two entries. The types given to
 * SetTopicTypes are kept so a selected row can be turned back into a type id.
 */
#include "authoring/TopicControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace authoring {

namespace {

// The picture box and the built-in picture are both this many pixels square.
constexpr int PictureSize = 120;
// Room for a time with a few stray blanks; the presenter trims and reads it.
constexpr int ScheduleLength = 40;

QLineEdit* ScheduleField(QWidget* parent) {
    // The field only holds text; the placeholder shows the expected layout and, as the tooltip
    // says, an empty field means no limit.
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(QStringLiteral("yyyy-mm-dd hh:nn:ss"));
    field->setToolTip(QStringLiteral("空：不限"));
    field->setMaxLength(ScheduleLength);
    return field;
}

// The built-in "IntroImage" picture.
QPixmap BuiltInPicture() {
    // Drawn when no file can be shown: a framed square with a centred label.
    QPixmap picture(PictureSize, PictureSize);
    picture.fill(QColor(0xE8, 0xEE, 0xF4));
    QPainter painter(&picture);
    painter.setPen(QColor(0x6A, 0x8C, 0xAF));
    // The frame ends at PictureSize - 1 so its right and bottom edges fall inside the pixmap.
    painter.drawRect(0, 0, PictureSize - 1, PictureSize - 1);
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("问卷"));
    return picture;
}

}  // namespace

TTopicControls::TTopicControls(QWidget* parent) : QWidget(parent) {
    selTopicGroup = new QComboBox(this);
    selTopicGroup->addItem(QStringLiteral("默认"));
    // The group list holds one fixed entry and can't be changed.
    selTopicGroup->setEnabled(false);
    btnQuestionnaire = new QPushButton(QStringLiteral("问卷原型"), this);
    selTopicType = new QComboBox(this);
    chkActive = new QCheckBox(QStringLiteral("激活"), this);
    chkCanRepost = new QCheckBox(QStringLiteral("允许重做"), this);
    chkMarkByHand = new QCheckBox(QStringLiteral("人工批卷"), this);
    chkMarkByHand->setToolTip(QStringLiteral("问答题的答案由人在“问卷手动批改”中评分，评分计入总分"));
    m_startDate = ScheduleField(this);
    m_endDate = ScheduleField(this);
    imgIntroImage = new QLabel(this);
    imgIntroImage->setFixedSize(PictureSize, PictureSize);
    imgIntroImage->setScaledContents(true);
    // Right-clicks go to the lambda below rather than to a default menu.
    imgIntroImage->setContextMenuPolicy(Qt::CustomContextMenu);
    mnuIntroImage = new QMenu(this);
    mnuAddImage = mnuIntroImage->addAction(QStringLiteral("设置图片"));
    mnuDelImage = mnuIntroImage->addAction(QStringLiteral("清除图片"));
    // Names each widget, menu and action in one pass.
    for (auto [object, name] :
         std::initializer_list<std::pair<QObject*, const char*>>{{selTopicGroup, "selTopicGroup"},
                                                                 {btnQuestionnaire, "btnQuestionnaire"},
                                                                 {selTopicType, "selTopicType"},
                                                                 {chkActive, "chkActive"},
                                                                 {chkCanRepost, "chkCanRepost"},
                                                                 {chkMarkByHand, "chkMarkByHand"},
                                                                 {m_startDate, "txtStartDate"},
                                                                 {m_endDate, "txtEndDate"},
                                                                 {imgIntroImage, "imgIntroImage"},
                                                                 {mnuIntroImage, "mnuIntroImage"},
                                                                 {mnuAddImage, "mnuAddImage"},
                                                                 {mnuDelImage, "mnuDelImage"}}) {
        object->setObjectName(name);
    }
    connect(imgIntroImage, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { mnuIntroImage->popup(imgIntroImage->mapToGlobal(at)); });
    // Signal-to-signal connects: the owning window handles the click and both menu entries.
    connect(btnQuestionnaire, &QPushButton::clicked, this, &TTopicControls::QuestionnaireClicked);
    connect(mnuAddImage, &QAction::triggered, this, &TTopicControls::AddPictureChosen);
    connect(mnuDelImage, &QAction::triggered, this, &TTopicControls::DeletePictureChosen);

    auto* form = new QFormLayout;
    auto* groupRow = new QHBoxLayout;
    groupRow->addWidget(selTopicGroup, 1);
    groupRow->addWidget(btnQuestionnaire);
    form->addRow(QStringLiteral("分组"), groupRow);
    form->addRow(QStringLiteral("类别"), selTopicType);
    auto* switches = new QHBoxLayout;
    switches->addWidget(chkActive);
    switches->addWidget(chkCanRepost);
    switches->addWidget(chkMarkByHand);
    switches->addStretch();
    form->addRow(QString(), switches);
    form->addRow(QStringLiteral("开始时间"), m_startDate);
    form->addRow(QStringLiteral("结束时间"), m_endDate);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(form, 1);
    layout->addWidget(imgIntroImage);
    // Starts with the built-in picture until a window shows a file.
    ShowPicture({});
}

void TTopicControls::SetTopicTypes(const std::vector<core::authoring::TNamedId>& types, int selected) {
    // Kept so SelectedTopicType can map a row back to its id; for example, row 2 gives
    // types[2].id.
    m_types = types;
    selTopicType->clear();
    for (const auto& type : types) {
        selTopicType->addItem(QString::fromStdString(type.name));
    }
    selTopicType->setCurrentIndex(selected);
}

std::int64_t TTopicControls::SelectedTopicType() const {
    const int index = selTopicType->currentIndex();
    // An empty list leaves no current row (-1), and then 1 is returned instead of an id.
    return index < 0 ? 1 : m_types[static_cast<std::size_t>(index)].id;
}

void TTopicControls::SetSchedule(const std::string& startDate, const std::string& endDate) {
    m_startDate->setText(QString::fromStdString(startDate));
    m_endDate->setText(QString::fromStdString(endDate));
}

std::string TTopicControls::StartDate() const {
    return m_startDate->text().toStdString();
}

std::string TTopicControls::EndDate() const {
    return m_endDate->text().toStdString();
}

void TTopicControls::SetScheduleReadOnly(bool readOnly) {
    m_startDate->setReadOnly(readOnly);
    m_endDate->setReadOnly(readOnly);
}

bool TTopicControls::Active() const {
    return chkActive->isChecked();
}

void TTopicControls::SetActive(bool active) {
    chkActive->setChecked(active);
}

bool TTopicControls::CanRepost() const {
    return chkCanRepost->isChecked();
}

void TTopicControls::SetCanRepost(bool canRepost) {
    chkCanRepost->setChecked(canRepost);
}

bool TTopicControls::MarkByHand() const {
    return chkMarkByHand->isChecked();
}

void TTopicControls::SetMarkByHand(bool markByHand) {
    chkMarkByHand->setChecked(markByHand);
}

// The row, not the id, as FieldValues compares it.
int TTopicControls::TopicTypeIndex() const {
    return selTopicType->currentIndex();
}

void TTopicControls::SetPictureEditable(bool editable) {
    // Only the menu entries are disabled; the menu itself still opens.
    mnuAddImage->setEnabled(editable);
    mnuDelImage->setEnabled(editable);
}

void TTopicControls::ShowPicture(const QString& file) {
    QPixmap picture;
    // An empty name and a file that fails to load both fall back to the built-in picture.
    if (file.isEmpty() || !picture.load(file)) {
        picture = BuiltInPicture();
    }
    imgIntroImage->setPixmap(picture);
}

}  // namespace authoring
