// The sheet editor: editing, loading, saving and printing a sheet, and the service around it.

#include <gtest/gtest.h>

#include <QPrintDialog>
#include <QPrinter>
#include <QTableWidget>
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

namespace {

core::Sheet Report() {
    return core::Sheet(
        {{"上线问卷", " 期末测验"}, {"问卷状态", " 【上线】 2013-01-05"}, {"编号", "13800138000"}});
}

std::string FileStart(const std::string& path, std::size_t length) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(length, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(length));
    return bytes.substr(0, static_cast<std::size_t>(in.gcount()));
}

class SheetEditor : public ::testing::Test {
protected:
    ui::TfrmSheetEditor& Editor(bool labelColumn = true) {
        ui::SheetEditorRequest request;
        request.title = "问卷统计";
        request.sheet = Report();
        request.columnPixels = {100, 700};
        request.labelColumn = labelColumn;
        editor = std::make_unique<ui::TfrmSheetEditor>(request, files, messages, modal);
        return *editor;
    }
    std::string PathOf(const std::string& name) const { return folder.Folder() + name; }

    testsupport::TempProgramFolder folder;
    ui::testing::TFakeFileDialogs files;
    ui::testing::TFakeMessageBox messages;
    ui::testing::TFakeModalRunner modal;
    std::unique_ptr<ui::TfrmSheetEditor> editor;
};

TEST_F(SheetEditor, ShowsTheSheetWithGreenLabelsAndGivesBackTheEditedCells) {
    auto& form = Editor();
    EXPECT_EQ(form.grdSheet->rowCount(), 3);
    EXPECT_EQ(form.grdSheet->columnCount(), 2);
    EXPECT_EQ(form.grdSheet->columnWidth(0), 100);
    EXPECT_EQ(form.grdSheet->item(0, 0)->background().color(), QColor(51, 153, 102));
    EXPECT_EQ(form.grdSheet->item(0, 0)->foreground().color(), QColor(Qt::white));
    EXPECT_EQ(form.Sheet(), Report());

    form.grdSheet->item(0, 1)->setText(QStringLiteral("改过"));
    form.grdSheet->setCurrentCell(2, 0);
    form.ac_AddRowExecute();  // an empty row at the end is not part of the sheet
    EXPECT_EQ(form.grdSheet->rowCount(), 4);
    auto expected = Report();
    expected.SetCell(0, 1, "改过");
    EXPECT_EQ(form.Sheet(), expected);

    form.grdSheet->setCurrentCell(0, 0);
    form.ac_DeleteRowExecute();
    EXPECT_EQ(form.Sheet().Cell(0, 0), "问卷状态");
}

TEST_F(SheetEditor, SavesAsXlsxOrCsvAndReadsBackTheSameCells) {
    auto& form = Editor();
    for (const std::string name : {"report.xlsx", "report.csv"}) {
        files.AnswerNext(PathOf(name));
        form.ac_SaveExecute();
        EXPECT_EQ(core::ReadWorkbook(PathOf(name)), Report()) << name;
    }
    EXPECT_EQ(files.saveRequests.front().fileName, "问卷统计.xlsx");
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
    EXPECT_NE(sheet.find("<col min=\"1\" max=\"1\" width=\"14.28"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("<col min=\"2\" max=\"2\" width=\"100\""), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("<v>13800138000</v>"), std::string::npos) << sheet;
}

TEST_F(SheetEditor, RefusesUnknownEndingsAndReportsUnwritableFiles) {
    auto& form = Editor();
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
    auto& form = Editor(false);
    files.AnswerNext(PathOf("users.csv"));
    form.ac_OpenExecute();
    EXPECT_EQ(form.Sheet(), core::Sheet({{"用户名", "电话"}, {"张三", "13800138000"}}));

    files.AnswerNext(PathOf("broken.xlsx"));
    form.ac_OpenExecute();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(form.Sheet().Cell(1, 0), "张三");
}

TEST_F(SheetEditor, ExportsAndPrintsToPdf) {
    auto& form = Editor();
    files.AnswerNext(PathOf("report"));
    form.ac_ExportPdfExecute();
    EXPECT_EQ(FileStart(PathOf("report.pdf"), 5), "%PDF-");

    modal.AnswerNext([&](QDialog& dialog) {
        auto& print = dynamic_cast<QPrintDialog&>(dialog);
        print.printer()->setOutputFormat(QPrinter::PdfFormat);
        print.printer()->setOutputFileName(QString::fromStdString(PathOf("printed.pdf")));
        return int(QDialog::Accepted);
    });
    form.ac_PrintExecute();
    EXPECT_EQ(FileStart(PathOf("printed.pdf"), 5), "%PDF-");

    form.ac_PrintExecute();  // cancelled by the fake: nothing printed, no message
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SheetEditor, ServiceGivesTheSheetOnlyWhenAccepted) {
    ui::TQtSheetEditor service(files, messages, modal);
    ui::SheetEditorRequest request;
    request.title = "成绩表格";
    request.sheet = Report();
    modal.AnswerNext([](QDialog& dialog) {
        dynamic_cast<ui::TfrmSheetEditor&>(dialog).grdSheet->item(2, 1)->setText(QStringLiteral("1"));
        return int(QDialog::Accepted);
    });
    const auto edited = service.Edit(request);
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->Cell(2, 1), "1");
    EXPECT_EQ(modal.titles.back(), QStringLiteral("表格编辑器 - 成绩表格"));
    EXPECT_FALSE(service.Edit(request));
}

}  // namespace
