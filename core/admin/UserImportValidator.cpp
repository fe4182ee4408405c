#include "core/admin/UserImportValidator.h"

#include <unordered_map>
#include <unordered_set>

#include "core/TextHelpers.h"
#include "core/admin/ImportDate.h"

namespace core::admin {

namespace {

std::unordered_set<std::string> RegisteredNames(TSqliteConnection& connection) {
    auto table = connection.GetTable("SELECT Username FROM User");
    std::unordered_set<std::string> names;
    names.reserve(static_cast<size_t>(table->RowCount()));
    for (table->MoveFirst(); !table->Eof(); table->Next()) {
        names.insert(FoldLatinCase(table->FieldAsString(0)));
    }
    return names;
}

}  // namespace

std::string FoldLatinCase(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return folded;
}

std::string TImportValidation::Message() const {
    std::string message;
    for (const auto& line : lines) {
        if (!message.empty()) {
            message += '\n';
        }
        message += line;
    }
    return message;
}

TImportValidation TUserImportValidator::Validate(const TImportSheet& sheet) {
    TImportValidation result;
    if (sheet.size() < 2 || SheetColumnCount(sheet) < static_cast<int>(UserImportHeaders.size())) {
        result.lines.push_back(LayoutFault);
        return result;
    }
    if (!CheckHeader(sheet, result)) {
        return result;
    }
    CheckNames(sheet, result);
    if (!result.Passed()) {
        return result;
    }
    CheckValues(sheet, result);
    return result;
}

bool TUserImportValidator::CheckHeader(const TImportSheet& sheet, TImportValidation& result) const {
    for (int column = 0; column < static_cast<int>(UserImportHeaders.size()); ++column) {
        if (FoldLatinCase(Trim(SheetCell(sheet, 0, column))) != FoldLatinCase(UserImportHeaders[column])) {
            result.faultyCells.push_back({column, 0});
        }
    }
    if (!result.faultyCells.empty()) {
        result.lines.push_back(HeaderFault);
    }
    return result.Passed();
}

void TUserImportValidator::CheckNames(const TImportSheet& sheet, TImportValidation& result) const {
    const int rows = static_cast<int>(sheet.size());
    std::vector<std::string> names(rows);
    for (int row = 1; row < rows; ++row) {
        names[row] = Trim(SheetCell(sheet, row, ColUsername));
        if (names[row].empty()) {
            result.lines.push_back(CellReference({ColUsername, row}) + ":用户名不能为空");
        }
    }
    // Every pair of equal names in the order of a check of all pairs (first row ascending, then
    // second row ascending), found through the rows of each name instead of comparing all pairs.
    std::unordered_map<std::string, std::vector<int>> rowsByName;
    std::vector<std::pair<const std::vector<int>*, size_t>> place(rows, {nullptr, 0});
    for (int row = 1; row < rows; ++row) {
        auto& sameName = rowsByName[FoldLatinCase(names[row])];
        sameName.push_back(row);
    }
    for (auto& [name, sameName] : rowsByName) {
        for (size_t i = 0; i < sameName.size(); ++i) {
            place[sameName[i]] = {&sameName, i};
        }
    }
    for (int first = 1; first < rows; ++first) {
        const auto& [sameName, index] = place[first];
        for (size_t later = index + 1; later < sameName->size(); ++later) {
            const int second = (*sameName)[later];
            result.lines.push_back("[" + CellReference({ColUsername, first}) + "][" +
                                   CellReference({ColUsername, second}) + "]:存在重复用户名【" +
                                   names[first] + "】");
            result.faultyCells.push_back({ColUsername, first});
            result.faultyCells.push_back({ColUsername, second});
        }
    }
}

void TUserImportValidator::CheckValues(const TImportSheet& sheet, TImportValidation& result) {
    std::unordered_set<std::string> registered;
    try {
        registered = RegisteredNames(m_connection);
    } catch (const std::exception& error) {
        // Without the list of registered names no row can be said to be new.
        m_log.Log(error.what());
        result.lines.push_back(ExistenceCheckFault);
        return;
    }
    for (int row = 1; row < static_cast<int>(sheet.size()); ++row) {
        if (registered.count(FoldLatinCase(Trim(SheetCell(sheet, row, ColUsername)))) > 0) {
            result.faultyCells.push_back({ColUsername, row});
            result.lines.push_back(CellReference({ColUsername, row}) + ":用户已存在");
        }
        const std::string sex = Trim(SheetCell(sheet, row, ColSex));
        if (sex != "男" && sex != "女") {
            result.faultyCells.push_back({ColSex, row});
            result.lines.push_back(CellReference({ColSex, row}) + ":性别有误");
        }
        const std::string birthday = Trim(SheetCell(sheet, row, ColBirthday));
        if (!birthday.empty() && !ParseImportDate(birthday)) {
            result.faultyCells.push_back({ColBirthday, row});
            result.lines.push_back(CellReference({ColBirthday, row}) + ":出生日期有误");
        }
    }
}

}  // namespace core::admin
