/*
 * Shows the answer sheet of one participation in a topic. On the first showing the page is built
 * from the database and placed in a text browser, and the page's caption becomes the window title.
 * Both "打印..." and "导出 PDF..." pass a configured QPrinter to PrintTo, which prints the window
 * title as a heading above the browser's document. Errors while loading are only logged, while
 * errors while printing are shown to the user.
 */
#include "stats/FrmUserStats.h"

#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include "core/stats/AnswerSheet.h"
#include "ui/PrivatePrinting.h"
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
    layout->addWidget(wbEvaluation, 1);
    btnPrint = new QPushButton(QStringLiteral("打印..."), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnExportPdf = new QPushButton(QStringLiteral("导出 PDF..."), this);
    btnExportPdf->setObjectName(QStringLiteral("btnExportPdf"));
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(6, 4, 6, 6);
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnExportPdf);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmUserStats::btnPrintClick);
    connect(btnExportPdf, &QPushButton::clicked, this, &TfrmUserStats::btnExportPdfClick);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmUserStats::PrintTo(QPrinter& printer) {
    try {
        // The caption heads the page: who answered, from where, which topic.
        QTextDocument page;
        // The title is HTML-escaped so that characters such as "<" or "&" in the caption print
        // literally and do not become markup.
        page.setHtml(QStringLiteral("<h3>") + windowTitle().toHtmlEscaped() + QStringLiteral("</h3>") +
                     wbEvaluation->document()->toHtml());
        // The callback captures page by reference, and page lives only inside this try block, so
        // the printing has to happen within this call.
        ui::PrintPrivately(printer, [&page](QPrinter& target) { page.print(&target); });
    } catch (const std::exception& error) {
        m_context.services.messages.Tell(ui::MessageKind::Error, error.what());
    }
}

void TfrmUserStats::btnPrintClick() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("打印"));
    // The printer is only used when the dialog returns Accepted; cancelling prints nothing.
    if (m_context.services.modal.Run(dialog) == QDialog::Accepted) {
        PrintTo(printer);
    }
}

void TfrmUserStats::btnExportPdfClick() {
    QString proposed = windowTitle();
    // The window title becomes the proposed file name, so a "/" in it would read as a folder
    // separator; for example "A/B" is offered as "A_B.pdf".
    proposed.replace(QLatin1Char('/'), QLatin1Char('_'));
    auto path = m_context.services.files.SaveFile({.title = "导出 PDF",
                                                   .folder = "",
                                                   .fileName = proposed.toStdString() + ".pdf",
                                                   .filter = "PDF 文件 (*.pdf)"});
    if (!path) {
        return;
    }
    // The extension check ignores case, so "x.PDF" is kept as it is, while "x" becomes "x.pdf".
    if (!QString::fromStdString(*path).endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        *path += ".pdf";
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(*path));
    PrintTo(printer);
}

void TfrmUserStats::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // m_shown makes the page load only once, so hiding and showing the dialog again does not query
    // the database again.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmUserStats::FormShow() {
    try {
        // Throwing sends the closed-database case through the same log path, and the dialog then
        // keeps its empty browser and the title "用户情况".
        if (!m_context.database.IsOpen()) {
            throw std::runtime_error("数据库未打开");
        }
        const core::AnswerSheetPage page =
            core::BuildAnswerSheet(m_context.database.Db().Connection(), m_topicId, m_joinUserId,
                                   ScoreStandardImage, m_context.paths.WebFolder());
        wbEvaluation->setHtml(QString::fromStdString(web::TQuestionnaire::WrapPreview(page.bodyHtml)));
        // The title is set from the caption because PrintTo and the PDF file name both reuse it.
        setWindowTitle(QString::fromStdString(page.caption));
    } catch (const std::exception& error) {
        m_context.log.Log(error.what());
    }
}

}  // namespace stats
