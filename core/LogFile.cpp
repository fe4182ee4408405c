#include "core/LogFile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>

#include "core/DateText.h"
#include "core/Gbk.h"

namespace fs = std::filesystem;

namespace core {

namespace {

// One entry is one line: line breaks inside a message would split it.
std::string OneLine(std::string_view message) {
    std::string line(message);
    for (char& c : line) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return line;
}

std::string DayFileName(const std::tm& day) {
    char name[48];
    std::snprintf(name, sizeof name, "%04d%02d%02d.txt", day.tm_year + 1900, day.tm_mon + 1, day.tm_mday);
    return name;
}

}  // namespace

TLogFile::TLogFile(std::string folder, Clock clock, int keepDays)
    : m_folder(std::move(folder)), m_clock(std::move(clock)), m_keepDays(keepDays) {}

TLogFile::~TLogFile() {
    if (m_file != nullptr) {
        std::fclose(m_file);
    }
}

bool TLogFile::OpenDayFile(const std::tm& today) {
    std::error_code error;
    fs::create_directories(m_folder, error);
    if (!fs::is_directory(m_folder)) {
        return false;
    }
    m_file = std::fopen((m_folder + DayFileName(today)).c_str(), "ab");
    if (m_file == nullptr) {
        return false;
    }
    m_openYear = today.tm_year;
    m_openYday = today.tm_yday;
    return true;
}

void TLogFile::SetMirror(std::FILE* stream, std::string prefix) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_mirror = stream;
    m_mirrorPrefix = std::move(prefix);
}

void TLogFile::SetFilesKept(bool kept) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_filesKept = kept;
    if (!kept && m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

std::string TLogFile::LastMessage() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_lastMessage;
}

bool TLogFile::WriteDayFile(const std::string& message) {
    const std::tm now = LocalTime(m_clock());
    bool newDay = false;
    if (m_file != nullptr && (now.tm_year != m_openYear || now.tm_yday != m_openYday)) {
        std::fclose(m_file);
        m_file = nullptr;
        newDay = true;
    }
    if (m_file == nullptr && !OpenDayFile(now)) {
        return false;
    }
    if (newDay) {
        // A service runs for months: the files of days past the keep days go at each new day, not
        // only at the start.
        CleanUp();
    }
    char stamp[80];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d ", now.tm_year + 1900, now.tm_mon + 1,
                  now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
    std::string line(stamp);
    line += ' ';
    line += Utf8ToGbk(message);
    line += "\r\n";
    // A failed write loses this entry only; logging never fails its caller.
    std::fwrite(line.data(), 1, line.size(), m_file);
    std::fflush(m_file);
    return true;
}

bool TLogFile::Log(std::string_view message) {
    try {
        std::lock_guard<std::mutex> guard(m_lock);
        const std::string text = OneLine(message);
        m_lastMessage = text;
        if (m_mirror != nullptr) {
            // One write per line, so lines of different threads and processes never mix.
            const std::string line = m_mirrorPrefix + text + "\n";
            std::fwrite(line.data(), 1, line.size(), m_mirror);
            std::fflush(m_mirror);
        }
        return m_filesKept ? WriteDayFile(text) : m_mirror != nullptr;
    } catch (...) {
        return false;
    }
}

bool TLogFile::LogToFiles(std::string_view message) {
    try {
        std::lock_guard<std::mutex> guard(m_lock);
        return !m_filesKept || WriteDayFile(OneLine(message));
    } catch (...) {
        return false;
    }
}

bool TLogFile::CleanUp() {
    try {
        std::error_code error;
        if (!fs::is_directory(m_folder, error)) {
            return false;
        }
        const std::time_t limit = m_clock() - static_cast<std::time_t>(m_keepDays) * 24 * 60 * 60;
        const std::string oldestKept = DayFileName(LocalTime(limit));
        static const std::regex dayFile(R"(\d{8}\.txt)");
        for (const auto& entry : fs::directory_iterator(m_folder, error)) {
            const std::string name = entry.path().filename().string();
            // Day file names sort like their dates, so a plain comparison finds the old ones.
            if (entry.is_regular_file(error) && std::regex_match(name, dayFile) && name < oldestKept) {
                fs::remove(entry.path(), error);
            }
        }
    } catch (...) {
        // Clean-up is best effort.
    }
    return false;
}

}  // namespace core
