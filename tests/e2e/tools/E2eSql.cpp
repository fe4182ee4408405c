// e2e_sql DATABASE STATEMENT...: runs each statement on an encrypted questionnaire database with the
// key the server uses. A statement that returns rows (SELECT, PRAGMA) prints them as one JSON array
// of objects, text in UTF-8; other statements print nothing. For the browser test, which cannot
// open SQLCipher files from Node. "SLEEP N" waits N milliseconds, so that "BEGIN IMMEDIATE" "SLEEP N"
// "COMMIT" holds the write lock as another program would. Exit status 1 with the error on stderr
// when a statement fails.

#include <cctype>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>

#include "core/DatabaseKey.h"
#include "core/SqliteConnection.h"

namespace {

std::string JsonString(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        switch (c) {
            case '"':
                quoted += "\\\"";
                break;
            case '\\':
                quoted += "\\\\";
                break;
            case '\n':
                quoted += "\\n";
                break;
            case '\r':
                quoted += "\\r";
                break;
            case '\t':
                quoted += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
                    quoted += escaped;
                } else {
                    quoted += c;
                }
        }
    }
    return quoted + "\"";
}

bool ReturnsRows(std::string_view sql) {
    std::size_t start = sql.find_first_not_of(" \t\r\n");
    std::string head(sql.substr(start == std::string_view::npos ? sql.size() : start, 6));
    for (char& c : head) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return head == "SELECT" || head == "PRAGMA";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: e2e_sql DATABASE STATEMENT...\n";
        return 2;
    }
    try {
        core::TSqliteConnection connection(argv[1], 5000, core::DatabaseKey());
        for (int i = 2; i < argc; ++i) {
            const std::string_view statement = argv[i];
            if (statement.starts_with("SLEEP ")) {
                std::this_thread::sleep_for(std::chrono::milliseconds(std::stol(argv[i] + 6)));
                continue;
            }
            if (!ReturnsRows(argv[i])) {
                connection.Execute(argv[i]);
                continue;
            }
            auto table = connection.GetTable(argv[i]);
            std::string json = "[";
            for (table->MoveFirst(); !table->Eof(); table->Next()) {
                json += table->Row() == 0 ? "{" : ",{";
                for (int column = 0; column < table->ColumnCount(); ++column) {
                    json += (column == 0 ? "" : ",") + JsonString(table->ColumnName(column)) + ":" +
                            (table->FieldIsNull(column) ? std::string("null")
                                                        : JsonString(table->FieldAsString(column)));
                }
                json += "}";
            }
            std::cout << json << "]" << std::endl;  // a caller may wait for it while a lock is held
        }
    } catch (const std::exception& error) {
        std::cerr << "e2e_sql: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
