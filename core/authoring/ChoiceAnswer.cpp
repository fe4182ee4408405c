/*
 * Turns an administrator's typed answer into the grader's letter list, or into a refusal in two
 * languages. Line breaks and outer blanks go first, and list separators become commas. The letters
 * are then split and each is checked against the kind's letter limit, the option count and the
 * earlier letters. The accepted indices are written back in option order.
 */
#include "core/authoring/ChoiceAnswer.h"

#include <set>

#include "core/AsciiText.h"
#include "core/Encodings.h"
#include "core/ListText.h"
#include "core/authoring/AuthoringTexts.h"

namespace core::authoring {

namespace {

TChoiceAnswer Refused(std::string english, std::string chinese) {
    return {{}, TFaultText{std::move(english), std::move(chinese)}};
}

// Whether the kind's answer is one letter; a new input fails to build here until it is decided.
bool TakesOneLetter(ChoiceInput input) {
    switch (input) {
        case ChoiceInput::None:
        case ChoiceInput::One:
            return true;
        case ChoiceInput::Many:
            return false;
    }
    // Reached only for a value outside the listed enumerators, which is then treated as taking one
    // letter.
    return true;
}

}  // namespace

TChoiceAnswer ReadChoiceAnswer(std::string_view typed, std::size_t optionCount, QuestionType type) {
    std::string text = Trim(RemoveBreaks(typed));
    // Blank input is no answer rather than a fault: stored stays empty and fault unset.
    if (text.empty()) {
        return {};
    }
    // The file's "A,C" and the column's "A`C" mean the same letters.
    for (char& c : text) {
        if (c == ListSeparator) {
            c = ',';
        }
    }
    const TSArray letters = ReadChoiceLetters(text);
    // This count check comes before any letter is examined, so "A,A" on a single choice question
    // is refused as more than one letter, not as a repeat.
    if (TakesOneLetter(KindOf(type).input) && letters.size() > 1) {
        return Refused("a single choice question has one correct letter", "单选题只有一个正确答案字母");
    }
    // The ordered set both catches repeats and sorts, so "C,A" on a check-box kind comes out as A
    // then C.
    std::set<int> chosen;
    for (const std::string& piece : letters) {
        const std::string letter = Trim(piece);
        // A piece longer than one character, such as "AB", gets index -1 and is refused like an
        // out-of-range letter.
        const int index = letter.size() == 1 ? LetterIndex(letter) : -1;
        if (index < 0 || index >= static_cast<int>(optionCount)) {
            if (optionCount == 0) {
                return Refused("\"" + letter + "\" is not the letter of an option (the question has none)",
                               "“" + letter + "”不是选项的字母（该题没有选项）");
            }
            const std::string last = OptionLetter(static_cast<int>(optionCount) - 1);
            return Refused("\"" + letter + "\" is not the letter of an option (A to " + last + ")",
                           "“" + letter + "”不是选项的字母（A 到 " + last + "）");
        }
        if (!chosen.insert(index).second) {
            return Refused("\"" + letter + "\" is given twice", "“" + letter + "”重复出现");
        }
    }
    TSArray inOrder;
    for (int index : chosen) {
        inOrder.push_back(OptionLetter(index));
    }
    return {JoinList(inOrder), std::nullopt};
}

}  // namespace core::authoring
