#pragma once
// The checks a sheet of users passes before any of them is registered: the layout and header
// row, NUL bytes in any cell, empty, unusable and repeated names, names already registered,
// passwords (the rules of registration, so every imported account can log in), sex codes and
// birth dates. Every fault is a message line; the cells at fault are listed so a window can mark
// them.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "core/LogFile.h"
#include "core/SqliteConnection.h"
#include "core/admin/ImportSheet.h"

namespace core::admin {

// The fourteen header cells a user sheet starts with, in column order A to N.
inline constexpr std::array<const char*, 14> UserImportHeaders = {
    "用户名", "密码",     "姓名", "性别",  "编号", "单位", "地址",
    "电话",   "出生日期", "昵称", "EMail", "QQ",   "MSN",  "个人说明"};

enum UserImportColumn {
    ColUsername = 0,
    ColPassword,
    ColName,
    ColSex,
    ColId,
    ColUnit,
    ColAddress,
    ColPhone,
    ColBirthday,
    ColNickname,
    ColEMail,
    ColQQ,
    ColMSN,
    ColNote
};

inline constexpr const char* LayoutFault = "数据不符合用户注册表格格式规范";
inline constexpr const char* HeaderFault =
    "标题列有误：用户名、密码、姓名、性别、编号、单位、地址、电话、出生日期、昵称、EMail、QQ、MSN、个人说明";
inline constexpr const char* ExistenceCheckFault = "检查已注册用户失败，未导入任何用户。";

// At most this many fault lines are listed; a last line says how many more there are.
inline constexpr std::size_t MaxFaultLines = 500;
// A repeated name lists at most this many of its cells and says how many there are in all.
inline constexpr std::size_t MaxListedDuplicates = 10;

struct TImportValidation {
    std::vector<std::string> lines;          // in the order found
    std::vector<TCellPosition> faultyCells;  // to be marked red; earlier marks are not included
    std::size_t unlisted = 0;                // faults past MaxFaultLines, counted only
    bool Passed() const { return lines.empty(); }
    // The lines, one a line, without a trailing line break.
    std::string Message() const;
    // A fault line, or a count of one when MaxFaultLines are listed already.
    void Add(std::string line);
    // After the last fault: the line that counts the unlisted ones.
    void Close();
};

class TUserImportValidator {
public:
    TUserImportValidator(TSqliteConnection& connection, TLogFile& log)
        : m_connection(connection), m_log(log) {}

    TImportValidation Validate(const TImportSheet& sheet);

private:
    bool CheckHeader(const TImportSheet& sheet, TImportValidation& result) const;
    void CheckTexts(const TImportSheet& sheet, TImportValidation& result) const;
    void CheckNames(const TImportSheet& sheet, TImportValidation& result) const;
    void CheckValues(const TImportSheet& sheet, TImportValidation& result);

    TSqliteConnection& m_connection;
    TLogFile& m_log;
};

// Upper and lower case of A to Z compare equal; every other byte compares as it is.
std::string FoldLatinCase(std::string_view text);

}  // namespace core::admin
