#include "stats/FrmUserStats.h"

#include <QTextBrowser>
#include <QVBoxLayout>

#include "core/stats/AnswerSheet.h"
#include "web/Questionnaire.h"

namespace stats {

namespace {

// The template whose score-standard picture heads the questionnaire's evaluation text.
constexpr const char* ScoreStandardImage = "./Template/Default/Title-ScoreStandard.gif";

}  // namespace

TfrmUserStats::TfrmUserStats(ui::TWindowContext& context, std::int64_t topicId, std::int64_t joinUserId,
                             QWidget* parent)
    : QDialog(parent), m_context(context), m_topicId(topicId), m_joinUserId(joinUserId) {
    setWindowTitle(QStringLiteral("用户情况"));
    setWindowFlags(Qt::Tool | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setSizeGripEnabled(true);
    resize(784, 562);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    wbEvaluation = new QTextBrowser(this);
    wbEvaluation->setObjectName(QStringLiteral("wbEvaluation"));
    wbEvaluation->setContextMenuPolicy(Qt::NoContextMenu);
    wbEvaluation->setFrameShape(QFrame::NoFrame);
    layout->addWidget(wbEvaluation);
}

void TfrmUserStats::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmUserStats::FormShow() {
    try {
        if (!m_context.database.IsOpen()) {
            throw std::runtime_error("数据库未打开");
        }
        const core::AnswerSheetPage page =
            core::BuildAnswerSheet(m_context.database.Db().Connection(), m_topicId, m_joinUserId,
                                   ScoreStandardImage, m_context.paths.WebFolder());
        wbEvaluation->setHtml(QString::fromStdString(web::TQuestionnaire::WrapPreview(page.bodyHtml)));
        setWindowTitle(QString::fromStdString(page.caption));
    } catch (const std::exception& error) {
        m_context.log.Log(error.what());
    }
}

}  // namespace stats
