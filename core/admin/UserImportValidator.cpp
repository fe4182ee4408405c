/*
 * Checks a sheet of users before any is imported and collects every fault as a message line, along
 * with the cells to mark. Validate first rejects a short sheet or a wrong header outright. After
 * that, the NUL, name and value checks all run, so every row fault is reported in one pass. Names
 * are compared with A to Z case folded, both among the sheet's rows and against the names already
 * registered. Add caps the listed lines, and Close appends the count of the rest.
 */
#include "core/admin/UserImportValidator.h"

#include <unordered_map>
#include <unordered_set>

#include "core/AsciiText.h"
#include "core/Gbk.h"
#include "core/UserAccountRules.h"
#include "core/admin/ImportDate.h"

namespace core::admin {

namespace {

// Reads every registered name once, case-folded, so each sheet row costs one hash lookup; errors
// from the connection propagate to CheckValues.
std::unordered_set<std::string> RegisteredNames(TSqliteConnection& connection) {
    auto table = connection.GetTable("SELECT Username FROM User");
    std::unordered_set<std::string> names;
    names.reserve(static_cast<size_t>(table->RowCount()));
    for (table->MoveFirst(); !table->Eof(); table->Next()) {
        names.insert(FoldLatinCase(table->FieldAsString(0)));
    }
    return names;
}

// The columns with a length of their own (the name is checked with its other rules, the sex can
// only be 男 or 女, the note has none).
constexpr std::pair<int, std::string_view> LengthCheckedColumns[] = {
    {ColName, "Name"},       {ColId, "ID"},       {ColUnit, "Unit"},
    {ColAddress, "Address"}, {ColPhone, "Phone"}, {ColNickname, "Nickname"},
    {ColEMail, "EMail"},     {ColQQ, "QQ"},       {ColMSN, "MSN"},
};

}  // namespace

// Only the bytes A to Z change, so UTF-8 bytes of Chinese text pass unchanged: "Tom" and "TOM"
// compare equal, while accented letters are not folded.
std::string FoldLatinCase(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return folded;
}

// No lines gives an empty string.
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

void TImportValidation::Add(std::string line) {
    // Once MaxFaultLines are listed, further faults only raise the count. The layout, header and
    // existence lines are pushed directly and bypass this cap.
    if (lines.size() < MaxFaultLines) {
        lines.push_back(std::move(line));
    } else {
        ++unlisted;
    }
}

// Resets the count so a second call adds nothing; e.g. 503 faults give 500 lines and one line
// counting 3.
void TImportValidation::Close() {
    if (unlisted > 0) {
        lines.push_back("……另有 " + std::to_string(unlisted) + " 处错误未列出");
        unlisted = 0;
    }
}

TImportValidation TUserImportValidator::Validate(const TImportSheet& sheet) {
    TImportValidation result;
    // At least the header row and one user row are needed, and no fewer than the fourteen header
    // columns.
    if (sheet.size() < 2 || SheetColumnCount(sheet) < static_cast<int>(UserImportHeaders.size())) {
        result.lines.push_back(LayoutFault);
        return result;
    }
    // A wrong header stops the row checks, since the columns cannot be trusted to hold what they
    // should.
    if (!CheckHeader(sheet, result)) {
        return result;
    }
    // Every fault of the rows at once: a repeated name does not hide the others.
    CheckTexts(sheet, result);
    CheckNames(sheet, result);
    CheckValues(sheet, result);
    result.Close();
    return result;
}

bool TUserImportValidator::CheckHeader(const TImportSheet& sheet, TImportValidation& result) const {
    for (int column = 0; column < static_cast<int>(UserImportHeaders.size()); ++column) {
        // Trimmed and case-folded, so " email " matches "EMail"; every wrong header cell is marked
        // on row 0.
        if (FoldLatinCase(Trim(SheetCell(sheet, 0, column))) != FoldLatinCase(UserImportHeaders[column])) {
            result.faultyCells.push_back({column, 0});
        }
    }
    if (!result.faultyCells.empty()) {
        result.lines.push_back(HeaderFault);
    }
    return result.Passed();
}

void TUserImportValidator::CheckTexts(const TImportSheet& sheet, TImportValidation& result) const {
    // A NUL ends the text for the database: "ab\0cd" would be stored as a second "ab".
    for (int row = 1; row < static_cast<int>(sheet.size()); ++row) {
        // Only the fourteen known columns are scanned; cells past them are ignored.
        for (int column = 0; column < static_cast<int>(UserImportHeaders.size()); ++column) {
            if (SheetCell(sheet, row, column).find('\0') != std::string::npos) {
                result.faultyCells.push_back({column, row});
                result.Add(CellReference({column, row}) + ":不能含有空字符（NUL）");
            }
        }
    }
}

void TUserImportValidator::CheckNames(const TImportSheet& sheet, TImportValidation& result) const {
    const int rows = static_cast<int>(sheet.size());
    // Indexed by sheet row; row 0, the header, stays empty.
    std::vector<std::string> names(rows);
    for (int row = 1; row < rows; ++row) {
        const std::string& cell = SheetCell(sheet, row, ColUsername);
        names[row] = Trim(cell);
        const TCellPosition place{ColUsername, row};
        if (names[row].empty()) {
            result.Add(CellReference(place) + ":用户名不能为空");
        } else if (cell.find('\0') != std::string::npos) {
            // reported with the other NUL bytes
        } else if (!IsAcceptableUserName(names[row])) {
            result.faultyCells.push_back(place);
            result.Add(CellReference(place) + ":用户名不能含有控制字符，首尾也不能有空格");
        } else if (Utf8CharacterCount(names[row]) > MaxUserNameLength) {
            result.faultyCells.push_back(place);
            result.Add(CellReference(place) + ":用户名不能超过 " + std::to_string(MaxUserNameLength) +
                       " 个字符");
        }
    }
    // Each repeated name once, with its cells, in the order of its first row.
    std::unordered_map<std::string, std::vector<int>> rowsByName;
    for (int row = 1; row < rows; ++row) {
        rowsByName[FoldLatinCase(names[row])].push_back(row);
    }
    for (int row = 1; row < rows; ++row) {
        const auto& sameName = rowsByName[FoldLatinCase(names[row])];
        // Reported only at a group's first row, so each repeated name yields one line. E.g. "Tom"
        // on rows 2, 5 and 9 is reported at row 2 and skipped at rows 5 and 9.
        if (sameName.size() < 2 || sameName.front() != row) {
            continue;
        }
        std::string cells;
        for (std::size_t i = 0; i < sameName.size(); ++i) {
            result.faultyCells.push_back({ColUsername, sameName[i]});
            // All repeats are marked, but only the first MaxListedDuplicates are named; 12 repeats
            // list 10 cells and then the total of 12.
            if (i < MaxListedDuplicates) {
                cells += "[" + CellReference({ColUsername, sameName[i]}) + "]";
            }
        }
        if (sameName.size() > MaxListedDuplicates) {
            cells += "……共 " + std::to_string(sameName.size()) + " 处";
        }
        result.Add(cells + ":存在重复用户名【" + names[row] + "】");
    }
}

void TUserImportValidator::CheckValues(const TImportSheet& sheet, TImportValidation& result) {
    std::unordered_set<std::string> registered;
    try {
        // On failure the fault is logged and no row is value-checked; Validate still calls Close.
        registered = RegisteredNames(m_connection);
    } catch (const std::exception& error) {
        // Without the list of registered names no row can be said to be new.
        m_log.Log(error.what());
        result.lines.push_back(ExistenceCheckFault);
        return;
    }
    for (int row = 1; row < static_cast<int>(sheet.size()); ++row) {
        // Trimmed and folded as in CheckNames, so " tom" in the sheet matches a registered "Tom".
        if (registered.count(FoldLatinCase(Trim(SheetCell(sheet, row, ColUsername)))) > 0) {
            result.faultyCells.push_back({ColUsername, row});
            result.Add(CellReference({ColUsername, row}) + ":用户已存在");
        }
        // The password is stored trimmed, so its rules apply to the trimmed text.
        const std::string password = Trim(SheetCell(sheet, row, ColPassword));
        // An else-if chain, so each password gets at most one fault line; both lengths count
        // characters.
        if (password.empty()) {
            result.faultyCells.push_back({ColPassword, row});
            result.Add(CellReference({ColPassword, row}) + ":密码不能为空");
        } else if (Utf8CharacterCount(password) < MinPasswordLength) {
            result.faultyCells.push_back({ColPassword, row});
            result.Add(CellReference({ColPassword, row}) + ":密码至少需要 " +
                       std::to_string(MinPasswordLength) + " 个字符");
        } else if (Utf8CharacterCount(password) > MaxPasswordLength) {
            result.faultyCells.push_back({ColPassword, row});
            result.Add(CellReference({ColPassword, row}) + ":密码不能超过 " +
                       std::to_string(MaxPasswordLength) + " 个字符");
        }
        // Stored trimmed, like the password: the column's length applies to the trimmed text.
        for (const auto& [column, field] : LengthCheckedColumns) {
            // An empty string from UserFieldLengthFault means the length is accepted.
            const std::string fault = UserFieldLengthFault(field, Trim(SheetCell(sheet, row, column)));
            if (!fault.empty()) {
                result.faultyCells.push_back({column, row});
                result.Add(CellReference({column, row}) + ":" + fault);
            }
        }
        const std::string sex = Trim(SheetCell(sheet, row, ColSex));
        // Only the two exact values pass after trimming; an empty cell is a fault as well.
        if (sex != "男" && sex != "女") {
            result.faultyCells.push_back({ColSex, row});
            result.Add(CellReference({ColSex, row}) + ":性别有误");
        }
        const std::string birthday = Trim(SheetCell(sheet, row, ColBirthday));
        // The birthday is optional: only a non-empty cell is parsed.
        if (!birthday.empty() && !ParseImportDate(birthday)) {
            result.faultyCells.push_back({ColBirthday, row});
            result.Add(CellReference({ColBirthday, row}) + ":出生日期有误");
        }
    }
}

}  // namespace core::admin
