#pragma once
// Scripted file dialogs: each dialog takes the next answer (a path, or nothing for Cancel) and
// records what it was asked.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "ui/FileDialogs.h"

namespace ui::testing {

class TFakeFileDialogs : public IFileDialogs {
public:
    void AnswerNext(std::optional<std::string> path) { m_answers.push_back(std::move(path)); }

    std::optional<std::string> SaveFile(const FileDialogRequest& request) override {
        saveRequests.push_back(request);
        return Next();
    }
    std::optional<std::string> OpenFile(const FileDialogRequest& request) override {
        openRequests.push_back(request);
        return Next();
    }

    std::vector<FileDialogRequest> saveRequests;
    std::vector<FileDialogRequest> openRequests;

private:
    std::optional<std::string> Next() {
        if (m_answers.empty()) {
            return std::nullopt;
        }
        auto answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

    std::deque<std::optional<std::string>> m_answers;
};

}  // namespace ui::testing
