// Feeds arbitrary form bodies, decoded as the server decodes them, to the checks a post must pass
// before it is graded, against a small topic of each kind of question. The checks must answer every
// input with a verdict: a refusal carries a status and a message in UTF-8.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/Gbk.h"
#include "web/PostChecks.h"
#include "web/http/RequestDecoder.h"

namespace {

constexpr std::size_t MaxParameters = 64;

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

web::TTopic MakeTopic() {
    web::TTopic topic;
    topic.TopicID = 1;
    topic.Stamp = "0123456789abcdef";
    const core::QuestionType types[] = {core::QuestionType::SingleChoice, core::QuestionType::MultipleChoice,
                                        core::QuestionType::SpecialSingleChoice, core::QuestionType::Other};
    for (int i = 0; i < 4; ++i) {
        web::TQuestion question;
        question.QuestionID = i + 1;
        question.QuestionType = types[i];
        question.SpecialAnswer = i % 2;
        question.Required = i;
        question.Content = i == 3 ? "" : "甲`乙`丙";
        question.SNO = std::to_string(i + 1);
        question.Answer = "A";
        question.Score = 1;
        topic.Questions.Add(question);
    }
    return topic;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const web::TTopic topic = MakeTopic();
    std::vector<web::HttpParameter> decoded;
    try {
        web::AppendParameters(std::string_view(reinterpret_cast<const char*>(data), size), decoded,
                              MaxParameters);
    } catch (const web::RequestDecodeError&) {
        return 0;
    }
    web::TParameters parameters;
    for (web::HttpParameter& parameter : decoded) {
        parameters.emplace_back(std::move(parameter.name), std::move(parameter.value));
    }
    if (const auto refused = web::CheckPost(topic, parameters)) {
        Check(refused->status == 400 || refused->status == 409);
        Check(!refused->message.empty() && core::IsValidUtf8(refused->message));
    }
    return 0;
}
