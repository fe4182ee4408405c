#include "core/Encodings.h"

#include <set>

#include "core/AsciiText.h"
#include "core/ListText.h"
#include "core/NumberText.h"

namespace core {

namespace {

std::string Join(const TSArray& items, char separator) {
    std::size_t size = items.empty() ? 0 : items.size() - 1;
    for (const auto& item : items)
        size += item.size();
    std::string result;
    result.reserve(size);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i != 0)
            result.push_back(separator);
        result += items[i];
    }
    return result;
}

}  // namespace

TSArray ReadOptions(std::string_view content) {
    return SplitList(content, ListSeparator);
}

std::size_t CountOptions(std::string_view content) {
    return CountListItems(content, ListSeparator);
}

TSArray ReadList(std::string_view column) {
    return SplitList(column, ListSeparator);
}

std::string JoinList(const TSArray& items) {
    return Join(items, ListSeparator);
}

std::string JoinScores(const TFArray& scores) {
    std::string result;
    for (std::size_t i = 0; i < scores.size(); ++i) {
        if (i != 0)
            result.push_back(ListSeparator);
        result += FormatNumber(scores[i]);
    }
    return result;
}

TFArray ReadScores(std::string_view subScore) {
    return SplitListToFloats(subScore, ListSeparator);
}

TSArray ReadChoiceLetters(std::string_view item) {
    return SplitList(item, ',');
}

std::string JoinChoiceLetters(const TSArray& letters) {
    return Join(letters, ',');
}

std::string CleanFreeText(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c == ListSeparator)
            c = ' ';
    }
    return Trim(result);
}

std::string JoinFreeTexts(const TSArray& items) {
    TSArray cleaned;
    cleaned.reserve(items.size());
    bool anyText = false;
    for (const auto& item : items) {
        cleaned.push_back(CleanFreeText(item));
        if (!cleaned.back().empty())
            anyText = true;
    }
    return anyText ? JoinList(cleaned) : std::string();
}

ChoiceVerdict JudgeMultipleChoice(std::string_view item, std::string_view answer) {
    // An unanswered question is never correct (the scoring does not judge empty items).
    if (item.empty())
        return ChoiceVerdict::Wrong;

    // 1. The item with its commas turned into list separators equals Answer, ignoring case.
    std::string asList(item);
    for (char& c : asList) {
        if (c == ',')
            c = ListSeparator;
    }
    if (EqualsNoCase(asList, answer))
        return ChoiceVerdict::Correct;

    // 2. A chosen letter that does not occur anywhere in the text of Answer (case-sensitive
    //    substring search; an empty letter occurs nowhere).
    const TSArray letters = ReadChoiceLetters(item);
    if (letters.empty())
        return ChoiceVerdict::Wrong;  // a blank item chose nothing
    for (const auto& letter : letters) {
        if (letter.empty() || answer.find(letter) == std::string_view::npos)
            return ChoiceVerdict::Wrong;
    }

    // 3. As many chosen letters as Answer has items: correct; otherwise partly correct. Repeated
    //    letters count once, so a crafted post "A,A" cannot pass for the two letters of "A`C".
    const std::set<std::string> distinct(letters.begin(), letters.end());
    const std::size_t answerItems = ReadList(answer).size();
    return distinct.size() == answerItems ? ChoiceVerdict::Correct : ChoiceVerdict::Partial;
}

}  // namespace core
