// The sheet editor: editing, loading, saving and printing a sheet, and the service around it.

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <filesystem>
#include <fstream>

#include "core/sheet/WorkbookFile.h"
#include "core/sheet/XlsxFile.h"
#include "tests/support/TempProgramFolder.h"
#include "ui/FrmSheetEditor.h"
#include "ui/QtSheetEditor.h"
#include "ui/testing/FakeFileDialogs.h"
#include "ui/testing/FakeMessageBox.h"
#include "ui/testing/FakeModalRunner.h"
#include "ui/testing/Find.h"

using ui::testing::Find;

namespace {

// Three label and value rows. Each value keeps its leading space, and "13800138000" must come out
// as a number cell in a saved workbook.
core::Sheet Report() {
    return core::Sheet(
        {{"上线问卷", " 期末测验"}, {"问卷状态", " 【上线】 2013-01-05"}, {"编号", "13800138000"}});
}

// Reads at most length bytes. The substr to gcount makes a short or missing file give fewer bytes,
// or an empty string, instead of trailing NULs.
std::string FileStart(const std::string& path, std::size_t length) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(length, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(length));
    return bytes.substr(0, static_cast<std::size_t>(in.gcount()));
}

class SheetEditor : public ::testing::Test {
protected:
    // Each call replaces the previous editor. The request sets widths of 100 and 700 pixels, and
    // labelColumn decides whether column 0 is drawn as green labels.
    ui::TfrmSheetEditor& Editor(bool labelColumn = true) {
        ui::SheetEditorRequest request;
        request.title = "问卷统计";
        request.sheet = Report();
        request.columnPixels = {100, 700};
        request.labelColumn = labelColumn;
        // The fakes are members declared before editor, so they are destroyed after it and stay
        // valid for the editor's whole life.
        editor = std::make_unique<ui::TfrmSheetEditor>(request, files, messages, modal);
        return *editor;
    }
    // Folder() is joined directly to the name, so it ends with a separator.
    std::string PathOf(const std::string& name) const { return folder.Folder() + name; }

    testsupport::TempProgramFolder folder;
    ui::testing::TFakeFileDialogs files;
    ui::testing::TFakeMessageBox messages;
    ui::testing::TFakeModalRunner modal;
    std::unique_ptr<ui::TfrmSheetEditor> editor;
};

TEST_F(SheetEditor, ShowsTheSheetWithGreenLabelsAndGivesBackTheEditedCells) {
    auto& form = Editor();
    EXPECT_EQ(Find<QTableWidget>(&form, "grdSheet")->rowCount(), 3);
    EXPECT_EQ(Find<QTableWidget>(&form, "grdSheet")->columnCount(), 2);
    EXPECT_EQ(Find<QTableWidget>(&form, "grdSheet")->columnWidth(0), 100);
    // Label cells in column 0 show a green background with white text.
    EXPECT_EQ(Find<QTableWidget>(&form, "grdSheet")->item(0, 0)->background().color(), QColor(51, 153, 102));
    EXPECT_EQ(Find<QTableWidget>(&form, "grdSheet")->item(0, 0)->foreground().color(), QColor(Qt::white));
    EXPECT_EQ(form.Sheet(), Report());

    Find<QTableWidget>(&form, "grdSheet")->item(0, 1)->setText(QStringLiteral("改过"));
    Find<QTableWidget>(&form, "grdSheet")->setCurrentCell(2, 0);
    // The empty row added after the current row 2 makes the grid 4 rows, but Sheet() leaves it
    // out, so only the edited cell differs from Report().
    form.ac_AddRowExecute();  // an empty row at the end is not part of the sheet
    EXPECT_EQ(Find<QTableWidget>(&form, "grdSheet")->rowCount(), 4);
    auto expected = Report();
    expected.SetCell(0, 1, "改过");
    EXPECT_EQ(form.Sheet(), expected);

    Find<QTableWidget>(&form, "grdSheet")->setCurrentCell(0, 0);
    // Deleting the current row 0 moves the second row up to the top.
    form.ac_DeleteRowExecute();
    EXPECT_EQ(form.Sheet().Cell(0, 0), "问卷状态");
}

TEST_F(SheetEditor, SavesAsXlsxOrCsvAndReadsBackTheSameCells) {
    auto& form = Editor();
    // The ending of the chosen path decides the format, and each file must read back as the same
    // cells.
    for (const std::string name : {"report.xlsx", "report.csv"}) {
        files.AnswerNext(PathOf(name));
        form.ac_SaveExecute();
        EXPECT_EQ(core::ReadWorkbook(PathOf(name)), Report()) << name;
    }
    // The first save dialog proposes the report's title with the .xlsx ending as the file name.
    EXPECT_EQ(files.saveRequests.front().fileName, "问卷统计.xlsx");
    // A path without an ending is saved as xlsx, with ".xlsx" added.
    files.AnswerNext(PathOf("no-ending"));
    form.ac_SaveExecute();
    EXPECT_EQ(core::ReadWorkbook(PathOf("no-ending.xlsx")), Report());
    EXPECT_TRUE(messages.shown.empty());
}

// A saved workbook is named after the report and has the widths the window shows; its numbers
// are number cells.
TEST_F(SheetEditor, SavedXlsxHasTheReportsNameTheShownWidthsAndNumberCells) {
    auto& form = Editor();
    files.AnswerNext(PathOf("named.xlsx"));
    form.ac_SaveExecute();
    EXPECT_NE(
        core::ReadXlsxPart(PathOf("named.xlsx"), "xl/workbook.xml").value_or("").find("name=\"问卷统计\""),
        std::string::npos);
    const std::string sheet =
        core::ReadXlsxPart(PathOf("named.xlsx"), "xl/worksheets/sheet1.xml").value_or("");
    // Widths are written in character units: 100 pixels give 14.28… and 700 give 100, which fits
    // pixels divided by 7.
    EXPECT_NE(sheet.find("<col min=\"1\" max=\"1\" width=\"14.28"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("<col min=\"2\" max=\"2\" width=\"100\""), std::string::npos) << sheet;
    // The number text is written as a value element, which makes it a number cell rather than a
    // shared string.
    EXPECT_NE(sheet.find("<v>13800138000</v>"), std::string::npos) << sheet;
}

TEST_F(SheetEditor, RefusesUnknownEndingsAndReportsUnwritableFiles) {
    auto& form = Editor();
    // Three saves: the unknown .txt ending is refused with a message naming the file and writes
    // nothing, the missing folder gives an Error message, and the cancel adds nothing, so exactly
    // two messages result.
    files.AnswerNext(PathOf("report.txt"));
    form.ac_SaveExecute();
    files.AnswerNext(PathOf("missing-folder/report.xlsx"));
    form.ac_SaveExecute();
    files.AnswerNext(std::nullopt);  // cancelled: nothing happens
    form.ac_SaveExecute();
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_NE(messages.shown[0].text.find("report.txt"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(PathOf("report.txt")));
    EXPECT_EQ(messages.shown[1].kind, ui::MessageKind::Error);
}

TEST_F(SheetEditor, LoadsAWorkbookAndKeepsTheSheetWhenTheFileIsBad) {
    core::WriteWorkbook(core::Sheet({{"用户名", "电话"}, {"张三", "13800138000"}}), PathOf("users.csv"));
    folder.WriteFile("broken.xlsx", "not a zip");
    // labelColumn false: the editor is opened for plain data such as a user list.
    auto& form = Editor(false);
    files.AnswerNext(PathOf("users.csv"));
    form.ac_OpenExecute();
    EXPECT_EQ(form.Sheet(), core::Sheet({{"用户名", "电话"}, {"张三", "13800138000"}}));

    // The broken xlsx gives one message, and the sheet loaded from the CSV stays as it was.
    files.AnswerNext(PathOf("broken.xlsx"));
    form.ac_OpenExecute();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(form.Sheet().Cell(1, 0), "张三");
}

TEST_F(SheetEditor, ExportsAndPrintsToPdf) {
    auto& form = Editor();
    // Export to a path without an ending creates report.pdf.
    files.AnswerNext(PathOf("report"));
    form.ac_ExportPdfExecute();
    EXPECT_EQ(FileStart(PathOf("report.pdf"), 5), "%PDF-");

    // The fake modal runner hands the print dialog to this answer, which points the printer at a
    // PDF file and accepts, so printing writes a file the test can check.
    modal.AnswerNext([&](QDialog& dialog) {
        auto& print = dynamic_cast<QPrintDialog&>(dialog);
        print.printer()->setOutputFormat(QPrinter::PdfFormat);
        print.printer()->setOutputFileName(QString::fromStdString(PathOf("printed.pdf")));
        return int(QDialog::Accepted);
    });
    form.ac_PrintExecute();
    EXPECT_EQ(FileStart(PathOf("printed.pdf"), 5), "%PDF-");
    // Both PDFs must have only the owner's read and write bits among all permission bits.
    for (const char* name : {"report.pdf", "printed.pdf"}) {
        EXPECT_EQ(std::filesystem::status(PathOf(name)).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << name << " holds answers: its owner's only";
    }

    form.ac_PrintExecute();  // cancelled by the fake: nothing printed, no message
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SheetEditor, LongTextsWrapInTheirCellsInsteadOfBeingCut) {
    ui::SheetEditorRequest request;
    request.title = "问卷统计";
    // The text is built from two parts and is far wider than the 300-pixel column, so it must wrap
    // over several lines.
    const std::string longText =
        " 平均分【80】最高分【100】最低分【60】满分人数【1】及格人数【3】优秀人数【1】" +
        std::string("参加人数【31】，其中匿名参加【12】，验证参加【19】。");
    request.sheet = core::Sheet({{"上线问卷", " 期末测验"}, {"得分情况", longText}});
    request.columnPixels = {100, 300};
    request.labelColumn = true;
    ui::TfrmSheetEditor form(request, files, messages, modal);
    form.show();
    // Processing events lets the show finish its layout and row-height adjustments before any
    // geometry is read.
    QCoreApplication::processEvents();
    const QRect cell = Find<QTableWidget>(&form, "grdSheet")
                           ->visualRect(Find<QTableWidget>(&form, "grdSheet")->model()->index(1, 1));
    // The height the text needs is measured at the cell's width less 4 pixels of padding on each
    // side, with word wrap.
    const QRect needed =
        Find<QTableWidget>(&form, "grdSheet")
            ->fontMetrics()
            .boundingRect(cell.adjusted(4, 0, -4, 0), Qt::TextWordWrap, QString::fromStdString(longText));
    EXPECT_GE(cell.height(), needed.height()) << "the whole text stands in the cell";
    // Only the row with the long text grows; row 0 keeps its 24 pixels.
    EXPECT_EQ(Find<QTableWidget>(&form, "grdSheet")->rowHeight(0), 24) << "short rows keep their height";
}

TEST_F(SheetEditor, PrintingKeepsNumbersAndShortWordsOnOneLineAndWrapsOnlyTexts) {
    // A wide report: twelve columns on a portrait page.
    core::Sheet sheet({{"序号", "用户", "编号", "单位", "姓名", "性别", "得分", "总分", "题数", "正确",
                        "错误", "问卷标题"}});
    // Three data rows whose first eleven cells are short, and whose last cell is a long title that
    // alone may wrap.
    for (int row = 1; row <= 3; ++row) {
        sheet.AddRow({std::to_string(row * 15), "zhangsan" + std::to_string(row), "S00" + std::to_string(row),
                      "一年级二班", "张三", "男", "87.5", "100", "15", "12", "3",
                      "二〇一三年第一学期期末测验（语文、数学、英语三科合卷）"});
    }
    ui::SheetEditorRequest request;
    request.title = "答题用户";
    request.sheet = sheet;
    ui::TfrmSheetEditor form(request, files, messages, modal);
    form.show();
    // Widening column 11 to 300 pixels sets the width ratio the printed table must keep.
    Find<QTableWidget>(&form, "grdSheet")->setColumnWidth(11, 300);
    const auto document = form.PrintedDocument();
    // A4 portrait at 96 dpi less the 2 cm margins that printing adds on each side.
    constexpr double PageWidth = 794 - 2 * 76;
    document->setTextWidth(PageWidth);
    // The extra pixel allows for rounding in the layout.
    EXPECT_LE(document->size().width(), PageWidth + 1) << "the table fits the page";
    const auto frames = document->rootFrame()->childFrames();
    ASSERT_FALSE(frames.isEmpty());
    // The first child frame of the root frame must be the table itself, or the cast gives null.
    auto* table = qobject_cast<QTextTable*>(frames.front());
    ASSERT_NE(table, nullptr);
    for (int row = 0; row < table->rows(); ++row) {
        for (int column = 0; column < table->columns(); ++column) {
            const QTextBlock block = table->cellAt(row, column).firstCursorPosition().block();
            SCOPED_TRACE(block.text().toStdString());
            // Columns 0 to 10 must each fit on one line; column 11 is not checked, since it may
            // wrap.
            if (column < 11) {
                EXPECT_EQ(block.layout()->lineCount(), 1);
            }
        }
    }
    // The columns share the paper as they share the window.
    const auto widths = table->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 12);
    // The paper's width constraints keep the window's proportion: column 11 over column 0 on paper
    // matches the grid's ratio within 0.05.
    EXPECT_NEAR(widths[11].rawValue() / widths[0].rawValue(),
                double(Find<QTableWidget>(&form, "grdSheet")->columnWidth(11)) /
                    Find<QTableWidget>(&form, "grdSheet")->columnWidth(0),
                0.05);
}

TEST_F(SheetEditor, ServiceGivesTheSheetOnlyWhenAccepted) {
    // Edit runs the editor window through the modal runner. The answer below changes cell (2,1)
    // and accepts, so Edit returns the edited sheet.
    ui::TQtSheetEditor service(files, messages, modal);
    ui::SheetEditorRequest request;
    request.title = "成绩表格";
    request.sheet = Report();
    modal.AnswerNext([](QDialog& dialog) {
        Find<QTableWidget>(&dialog, "grdSheet")->item(2, 1)->setText(QStringLiteral("1"));
        return int(QDialog::Accepted);
    });
    const auto edited = service.Edit(request);
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->Cell(2, 1), "1");
    // The caption joins the editor's name and the request's title with " - ".
    EXPECT_EQ(modal.titles.back(), QStringLiteral("表格编辑器 - 成绩表格"));
    // No answer is queued for this second call, and Edit returns an empty result.
    EXPECT_FALSE(service.Edit(request));
}

}  // namespace
