#include "stats/FrmQuestionStats.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLegendMarker>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrintDialog>
#include <QPrinter>
#include <QSplitter>
#include <QStackedBarSeries>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "core/stats/PreviewGlyphs.h"
#include "core/stats/StatsFormat.h"
#include "ui/PrivatePrinting.h"
#include "web/Questionnaire.h"

namespace stats {

namespace {

QColor ColourOf(std::uint32_t rgb) {
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

QChartView* EmptyChart(QWidget* parent) {
    auto* chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->setAnimationOptions(QChart::NoAnimation);
    auto* view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

double Total(const std::vector<core::ChartPoint>& points) {
    double total = 0;
    for (const auto& point : points) {
        total += point.value;
    }
    return total;
}

}  // namespace

TfrmQuestionStats::TfrmQuestionStats(ui::TWindowContext& context, std::int64_t topicId,
                                     std::int64_t questionId, QWidget* parent)
    : QDialog(parent), m_context(context), m_topicId(topicId), m_questionId(questionId) {
    setWindowTitle(QStringLiteral("答题统计"));
    setWindowFlags(Qt::Tool | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setSizeGripEnabled(true);
    resize(784, 562);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    wbChoice = new QTextBrowser(splitter);
    wbChoice->setObjectName(QStringLiteral("wbChoice"));
    wbChoice->setContextMenuPolicy(Qt::NoContextMenu);
    wbChoice->setFrameShape(QFrame::NoFrame);
    auto* charts = new QSplitter(Qt::Horizontal, splitter);
    chtChoiceCount = EmptyChart(charts);
    chtResult = EmptyChart(charts);
    chtChoiceCount->setObjectName(QStringLiteral("chtChoiceCount"));
    chtResult->setObjectName(QStringLiteral("chtResult"));
    // The pie's side is the wider one: its legend carries each class with its count and percentage,
    // and the chart gives a legend at most about 0.4 of its width.
    charts->setSizes({404, 380});
    splitter->setSizes({308, 254});
    layout->addWidget(splitter);

    ac_SavePicture = new QAction(QStringLiteral("保存图片(&S)..."), this);
    ac_Print = new QAction(QStringLiteral("打印(&P)..."), this);
    ac_SavePicture->setObjectName(QStringLiteral("ac_SavePicture"));
    ac_Print->setObjectName(QStringLiteral("ac_Print"));
    connect(ac_SavePicture, &QAction::triggered, this, &TfrmQuestionStats::ac_SavePictureExecute);
    connect(ac_Print, &QAction::triggered, this, &TfrmQuestionStats::ac_PrintExecute);
    for (QChartView* view : {chtChoiceCount, chtResult}) {
        view->setContextMenuPolicy(Qt::ActionsContextMenu);
        view->addActions({ac_SavePicture, ac_Print});
    }
}

void TfrmQuestionStats::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmQuestionStats::FormShow() {
    try {
        if (!m_context.database.IsOpen()) {
            throw std::runtime_error("数据库未打开");
        }
        m_statistics = core::LoadQuestionStatistics(m_context.database.Db().Connection(), m_topicId,
                                                    m_questionId, m_context.paths.WebFolder());
    } catch (const std::exception& error) {
        m_context.log.Log(error.what());
        return;
    }
    if (!m_statistics.found) {
        return;
    }
    setWindowTitle(QString::fromStdString(m_statistics.caption));
    const std::string page =
        web::TQuestionnaire::WrapPreview(core::DrawFormControlsAsGlyphs(m_statistics.viewHtml));
    wbChoice->setHtml(QString::fromStdString(page));
    DrawBars();
    DrawSlices();
    // A question answered by typing has no choices to count: the pie alone tells its answers.
    chtChoiceCount->setVisible(!m_statistics.bars.empty());
}

void TfrmQuestionStats::DrawBars() {
    QChart* chart = chtChoiceCount->chart();
    // A stacked series with one set per choice, non-zero only at its own letter: every bar gets its
    // own colour and the bars touch, with the letters on the bottom axis.
    auto* series = new QStackedBarSeries;
    series->setBarWidth(1.0);
    const auto& bars = m_statistics.bars;
    const double total = Total(bars);
    QStringList letters;
    for (std::size_t k = 0; k < bars.size(); ++k) {
        const QString letter = QString::fromStdString(bars[k].label);
        letters << (letter.isEmpty() ? QStringLiteral(" ") + QString::number(k + 1) : letter);
        auto* set = new QBarSet(QStringLiteral("%1: %2").arg(letter).arg(bars[k].value));
        for (std::size_t position = 0; position < bars.size(); ++position) {
            *set << (position == k ? bars[k].value : 0.0);
        }
        series->append(set);
    }
    series->setLabelsVisible(false);
    chart->addSeries(series);
    auto* axisX = new QBarCategoryAxis;
    axisX->append(letters);
    axisX->setGridLineVisible(false);
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    auto* axisY = new QValueAxis;
    const double highest =
        bars.empty() ? 0 : std::max_element(bars.begin(), bars.end(), [](auto& a, auto& b) {
                               return a.value < b.value;
                           })->value;
    // Whole-number ticks with room above the highest bar for its mark.
    const double step = std::max(1.0, std::ceil(highest / 5));
    axisY->setRange(0, std::ceil(std::max(1.0, highest * 1.15) / step) * step);
    axisY->setTickType(QValueAxis::TicksDynamic);
    axisY->setTickAnchor(0);
    axisY->setTickInterval(step);
    axisY->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
    // The percentage marks above the bars, drawn as the chart's own text items.
    for (std::size_t k = 0; k < bars.size(); ++k) {
        auto* mark = new QGraphicsSimpleTextItem(
            QString::fromStdString(core::FormatPercentMark(bars[k].value, total)), chart);
        mark->setData(0, static_cast<int>(k));
    }
    connect(chart, &QChart::plotAreaChanged, this, [chart, bars](const QRectF& area) {
        const int count = static_cast<int>(bars.size());
        double highestValue = 1;
        for (auto* axis : chart->axes(Qt::Vertical)) {
            highestValue = static_cast<QValueAxis*>(axis)->max();
        }
        for (QGraphicsItem* child : chart->childItems()) {
            auto* mark = dynamic_cast<QGraphicsSimpleTextItem*>(child);
            if (!mark || count == 0) {
                continue;
            }
            const int k = mark->data(0).toInt();
            const double barWidth = area.width() / count;
            const double top =
                area.bottom() - area.height() * bars[static_cast<std::size_t>(k)].value / highestValue;
            const QRectF size = mark->boundingRect();
            mark->setPos(area.left() + barWidth * (k + 0.5) - size.width() / 2, top - size.height() - 2);
        }
    });
}

void TfrmQuestionStats::DrawSlices() {
    QChart* chart = chtResult->chart();
    auto* series = new QPieSeries;
    const auto& slices = m_statistics.slices;
    const double total = Total(slices);
    for (const auto& point : slices) {
        const QString mark = QString::fromStdString(core::FormatPercentMark(point.value, total));
        auto* slice = series->append(mark, point.value);
        slice->setColor(ColourOf(point.color));
        slice->setBorderColor(Qt::darkGray);
        // Marks inside the pie, where the chart cannot cut them; a slice too thin to hold its mark
        // leaves it to the legend, which carries every percentage.
        slice->setLabelPosition(QPieSlice::LabelInsideHorizontal);
        // Black or white by how light the slice looks to the eye (red and green are dark, yellow and
        // white light), in a bold face that stays readable on the saturated colours.
        const QColor colour = ColourOf(point.color);
        const double luminance = 0.299 * colour.red() + 0.587 * colour.green() + 0.114 * colour.blue();
        slice->setLabelColor(luminance < 150 ? Qt::white : Qt::black);
        QFont labelFont = slice->labelFont();
        labelFont.setBold(true);
        slice->setLabelFont(labelFont);
        slice->setLabelVisible(total > 0 && point.value / total >= 0.1);
    }
    series->setPieSize(0.9);
    chart->addSeries(series);
    // One class a line on the right: a row under the pie cuts the names short ("正确…"). Each line
    // also carries the percentage, which stays readable when a thin or empty slice has no mark.
    chart->legend()->setAlignment(Qt::AlignRight);
    // The chart gives its legend at most 0.4 of its width: narrow margins leave the names room.
    chart->setMargins(QMargins(4, 4, 4, 4));
    const auto markers = chart->legend()->markers(series);
    for (qsizetype index = 0; index < markers.size() && index < static_cast<qsizetype>(slices.size());
         ++index) {
        const auto& point = slices[static_cast<std::size_t>(index)];
        markers[index]->setLabel(
            QStringLiteral("%1 %2 (%3)")
                .arg(QString::fromStdString(point.label))
                .arg(point.value)
                .arg(QString::fromStdString(core::FormatPercentMark(point.value, total))));
    }
}

QPixmap TfrmQuestionStats::ChartsPicture() const {
    const QPixmap bars = chtChoiceCount->isVisible() ? chtChoiceCount->grab() : QPixmap();
    const QPixmap pie = chtResult->grab();
    QPixmap picture(bars.width() + pie.width(), std::max(bars.height(), pie.height()));
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, bars);
    painter.drawPixmap(bars.width(), 0, pie);
    return picture;
}

void TfrmQuestionStats::ac_SavePictureExecute() {
    auto path = m_context.services.files.SaveFile(
        {.title = "保存图片", .folder = "", .fileName = "答题统计.png", .filter = "PNG 图片 (*.png)"});
    if (!path) {
        return;
    }
    if (!QString::fromStdString(*path).endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) {
        *path += ".png";
    }
    if (!ui::SavePicturePrivately(ChartsPicture(), *path)) {
        m_context.services.messages.Tell(ui::MessageKind::Error, "无法写入文件：" + *path);
    }
}

// The caption, the question as the window shows it (its text and choices, at most a third of the
// page), then the charts.
void TfrmQuestionStats::PrintTo(QPrinter& printer) const {
    QPainter painter(&printer);
    const QPixmap picture = ChartsPicture();
    const QRect page = painter.viewport();
    painter.setFont(QFont(painter.font().family(), 12));
    const int line = painter.fontMetrics().height();
    painter.drawText(QRect(page.left(), page.top(), page.width(), line), Qt::AlignLeft, windowTitle());
    painter.setFont(QFont(painter.font().family(), 10));
    const QRect room(page.left(), page.top() + line * 2, page.width(), page.height() / 3);
    const QString question = wbChoice->toPlainText().trimmed();
    const QRect used =
        painter.boundingRect(room, Qt::AlignLeft | Qt::TextWordWrap, question).intersected(room);
    painter.drawText(room, Qt::AlignLeft | Qt::TextWordWrap, question);
    const int top = used.bottom() + line;
    const QSize size = picture.size().scaled(page.width(), page.bottom() - top, Qt::KeepAspectRatio);
    painter.drawPixmap(QRect(QPoint(page.left(), top), size), picture);
}

void TfrmQuestionStats::ac_PrintExecute() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (m_context.services.modal.Run(dialog) == QDialog::Accepted) {
        try {
            ui::PrintPrivately(printer, [this](QPrinter& target) { PrintTo(target); });
        } catch (const std::exception& error) {
            m_context.services.messages.Tell(ui::MessageKind::Error, error.what());
        }
    }
}

}  // namespace stats
