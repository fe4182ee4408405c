/*
 * Loads every .htm template of a folder into a map keyed by file name, expanding include lines on
 * the way: each file is read whole, checked as UTF-8, then scanned line by line, with an include
 * line replaced by the named file's raw text. Included files are not expanded in turn, so includes
 * nest one level only.
 */
#include "web/TemplateSources.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/Gbk.h"

namespace fs = std::filesystem;

namespace web {

namespace {

constexpr std::string_view IncludeStart = "<!--#include ";
constexpr std::string_view IncludeEnd = "-->";

std::string ReadWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (!core::IsValidUtf8(buffer.str())) {
        throw std::runtime_error(path.string() + " is not UTF-8");
    }
    return buffer.str();
}

// The included file's name when the line is an include, empty otherwise.
std::string IncludedName(std::string_view line) {
    // std::getline splits on \n only, so a CRLF file leaves a trailing \r that would hide the
    // closing marker; "<!--#include Head.htm-->\r" yields "Head.htm".
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    // The markers must fill the whole line; an empty name, as in "<!--#include -->", makes the
    // line ordinary text.
    if (line.size() <= IncludeStart.size() + IncludeEnd.size() ||
        line.substr(0, IncludeStart.size()) != IncludeStart ||
        line.substr(line.size() - IncludeEnd.size()) != IncludeEnd) {
        return {};
    }
    return std::string(
        line.substr(IncludeStart.size(), line.size() - IncludeStart.size() - IncludeEnd.size()));
}

std::string Expand(const fs::path& folder, const std::string& text) {
    std::string expanded;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string name = IncludedName(line);
        if (name.empty()) {
            // Ordinary lines get back the \n that getline removed, so a file without a final
            // newline gains one.
            expanded += line + "\n";
        } else if (name.find_first_of("/\\") != std::string::npos || name == "." || name == "..") {
            throw std::runtime_error("a template includes \"" + name + "\" from another folder");
        } else {
            expanded += ReadWholeFile(folder / name);
        }
    }
    return expanded;
}

}  // namespace

std::map<std::string, std::string> ReadTemplateSources(const std::string& folder) {
    std::map<std::string, std::string> templates;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() == ".htm") {
            templates[entry.path().filename().string()] = Expand(folder, ReadWholeFile(entry.path()));
        }
    }
    return templates;
}

}  // namespace web
