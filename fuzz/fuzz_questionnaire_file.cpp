// Fuzzes the questionnaire file reader (the checks of an import, without the database) and the
// reading of typed answers.
//
// Input: the whole input is a document; its first byte also picks an option count and a question
// type for reading the rest as a typed answer.
// Invariants:
// - CheckQuestionnaireDocument never crashes, whatever the nesting, size or bytes.
// - It lists at most MaxListedFileFaults faults plus one line counting the rest, and every fault
//   has a place and both texts.
// - An answer that reads has only option letters (A to the last option) joined by list
//   separators, in option order, one letter for single choice; it reads again as itself.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/ListText.h"
#include "core/QuestionKinds.h"
#include "core/authoring/ChoiceAnswer.h"
#include "core/authoring/QuestionnaireFile.h"
#include "fuzz/FuzzCheck.h"

namespace {

using namespace core::authoring;

void CheckDocument(std::string_view input) {
    const std::vector<TFileFault> faults = CheckQuestionnaireDocument(input);
    CHECK(faults.size() <= MaxListedFileFaults + 1, input);
    for (const TFileFault& fault : faults) {
        CHECK(!fault.place.empty() && !fault.english.empty() && !fault.chinese.empty(), input);
    }
}

void CheckAnswer(std::string_view input) {
    if (input.empty()) {
        return;
    }
    const std::size_t optionCount = static_cast<unsigned char>(input[0]) % 28;
    const core::QuestionType type =
        core::StoredKinds()[static_cast<unsigned char>(input[0]) / 28 % core::StoredKinds().size()].type;
    const TChoiceAnswer answer = ReadChoiceAnswer(input.substr(1), optionCount, type);
    if (answer.fault) {
        CHECK(answer.stored.empty() && !answer.fault->english.empty() && !answer.fault->chinese.empty(),
              input);
        return;
    }
    int last = -1;
    std::size_t letters = 0;
    for (std::size_t i = 0; i < answer.stored.size(); i += 2) {
        const int index = core::LetterIndex(answer.stored.substr(i, 1));
        CHECK(index > last && index < static_cast<int>(optionCount) && answer.stored[i] >= 'A', input);
        CHECK(i + 1 == answer.stored.size() || answer.stored[i + 1] == core::ListSeparator, input);
        last = index;
        ++letters;
    }
    CHECK(core::KindOf(type).input == core::ChoiceInput::Many || letters <= 1, input);
    const TChoiceAnswer again = ReadChoiceAnswer(answer.stored, optionCount, type);
    CHECK(!again.fault && again.stored == answer.stored, input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    CheckDocument(input);
    CheckAnswer(input);
    return 0;
}
