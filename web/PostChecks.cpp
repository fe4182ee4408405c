#include "web/PostChecks.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/AsciiText.h"
#include "core/Encodings.h"
#include "core/ListText.h"

namespace web {

namespace {

// What a post sent for one question.
struct TQuestionPost {
    const TGradedQuestion* question = nullptr;
    std::vector<std::string> letters;
    std::string text;
};

bool IsHex(const std::string& text, std::size_t length) {
    return text.size() == length && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

core::ChoiceInput InputOf(const TGradedQuestion& question) {
    return core::KindOf(question.QuestionType).input;
}

bool OffersChoice(const TGradedQuestion& question) {
    return InputOf(question) != core::ChoiceInput::None && question.OptionCount > 0;
}

// Blank as the page's check sees it: nothing but white space (ASCII, no-break and ideographic).
bool IsBlank(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (std::string_view(" \t\r\n\f\v").find(text[i]) != std::string_view::npos) {
            ++i;
        } else if (text.substr(i, 2) == "\xC2\xA0") {
            i += 2;
        } else if (text.substr(i, 3) == "\xE3\x80\x80") {
            i += 3;
        } else {
            return false;
        }
    }
    return true;
}

bool MissesRequiredChoice(const TQuestionPost& post) {
    return core::RequiresChoice(post.question->Required) && OffersChoice(*post.question) &&
           post.letters.empty();
}

bool MissesRequiredText(const TQuestionPost& post) {
    return core::RequiresFreeText(post.question->Required) && post.question->HasTextBox && IsBlank(post.text);
}

bool HasForeignLetter(const TQuestionPost& post) {
    if (!post.letters.empty() && !OffersChoice(*post.question)) {
        return true;
    }
    const int options = static_cast<int>(post.question->OptionCount);
    return std::any_of(post.letters.begin(), post.letters.end(), [options](const std::string& letter) {
        for (int k = 0; k < options; ++k) {
            if (letter == core::OptionLetter(k)) {
                return false;
            }
        }
        return true;
    });
}

bool HasSeveralLettersForOne(const TQuestionPost& post) {
    if (InputOf(*post.question) == core::ChoiceInput::One) {
        return post.letters.size() > 1;
    }
    // Check boxes send each chosen option once.
    std::vector<std::string> sorted = post.letters;
    std::sort(sorted.begin(), sorted.end());
    return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
}

// Tab and line breaks are what a text box holds; any other control character (a NUL above all)
// comes from no typing and would cut or garble the stored text.
bool HasControlCharacter(const TQuestionPost& post) {
    return std::any_of(post.text.begin(), post.text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte == 0x7F;
    });
}

struct TQuestionCheck {
    bool (*fails)(const TQuestionPost&);
    const char* what;  // follows "第 n 题"
};

// The checks of one question, in the order the respondent would mend them: what the page itself
// asks first.
constexpr TQuestionCheck QuestionChecks[] = {
    {MissesRequiredChoice, "是必选题，答卷中没有它的选择"},
    {MissesRequiredText, "是必填题，答卷中没有填写它的内容"},
    {HasForeignLetter, "收到了不是本题选项的答案"},
    {HasSeveralLettersForOne, "收到了重复的选择，或单选题收到了不止一个选项"},
    {HasControlCharacter, "的文字中含有不能保存的控制字符"},
};

constexpr const char* NotStored = "，您的答案没有保存。";

std::optional<TPostRefusal> CheckForm(const TTopic& topic, const TParameters& parameters) {
    std::string stamp;
    std::string submissionId;
    bool stampSent = false;
    for (const auto& [name, value] : parameters) {
        const std::string field = core::LowerAscii(name);
        if (field == "pagestamp" && !stampSent) {
            stamp = value;
            stampSent = true;
        } else if (field == "submissionid" && submissionId.empty()) {
            submissionId = value;
            if (!IsSubmissionIdShape(submissionId)) {
                return TPostRefusal{400, std::string("答卷的提交编号无效") + NotStored};
            }
        }
    }
    // An old or cut-off page sends no stamp: what it shows cannot be told from today's questions.
    if (!IsPageStampShape(stamp)) {
        return TPostRefusal{400, std::string("答卷缺少问卷页面的标记，可能来自不完整的页面") + NotStored};
    }
    if (stamp != topic.Stamp) {
        return TPostRefusal{409, "此问卷在您作答期间已经修改，您的答案没有保存，请重新打开问卷作答。"};
    }
    return std::nullopt;
}

}  // namespace

bool IsPageStampShape(const std::string& stamp) {
    return IsHex(stamp, 16);
}

bool IsSubmissionIdShape(const std::string& submissionId) {
    return IsHex(submissionId, 32);
}

std::optional<TPostRefusal> CheckPost(const TTopic& topic, const TParameters& parameters) {
    if (auto refused = CheckForm(topic, parameters)) {
        return refused;
    }
    std::vector<TQuestionPost> posts(topic.Questions.size());
    std::unordered_map<std::string, std::size_t> choiceFields;
    std::unordered_map<std::string, std::size_t> textFields;
    for (std::size_t i = 0; i < topic.Questions.size(); ++i) {
        const std::string id = std::to_string(topic.Questions[i].QuestionID);
        posts[i].question = &topic.Questions[i];
        choiceFields.emplace("questionid-" + id, i);
        textFields.emplace("specialanswer-" + id, i);
    }
    for (const auto& [name, value] : parameters) {
        const std::string field = core::LowerAscii(name);
        if (const auto choice = choiceFields.find(field); choice != choiceFields.end()) {
            posts[choice->second].letters.push_back(value);
        } else if (const auto text = textFields.find(field); text != textFields.end()) {
            posts[text->second].text = value;  // a later one replaces an earlier one, as stored
        }
    }
    // Question by question, as the page checks them, so the first question to mend is named.
    for (const TQuestionPost& post : posts) {
        for (const TQuestionCheck& check : QuestionChecks) {
            if (check.fails(post)) {
                return TPostRefusal{400, "第 " + std::string(topic.Questions.Sno(*post.question)) + " 题" +
                                             check.what + NotStored};
            }
        }
    }
    return std::nullopt;
}

}  // namespace web
