/*
 * Splits list texts into strings or numbers and maps option indexes to letters. SplitText is the
 * quote-aware splitter, and SplitToStrings and SplitToFloats build on it. SplitList,
 * CountListItems and SplitListToFloats split on every separator byte, with no quotes and no white
 * space.
 */
#include "core/ListText.h"

#include <algorithm>
#include <array>

#include "core/AsciiText.h"
#include "core/NumberText.h"

namespace core {

namespace {

// Each item is read by ReadNumberItem, giving one number per item in the same order.
TFArray ReadNumbers(const TSArray& items) {
    TFArray numbers;
    numbers.reserve(items.size());
    for (const auto& item : items)
        numbers.push_back(ReadNumberItem(item));
    return numbers;
}

}  // namespace

// Appends to list without clearing it and returns how many items it added.
int SplitText(std::string_view text, std::string_view separators, std::string_view white, TSArray& list) {
    if (IsBlank(text))
        return 0;

    // Only ASCII bytes act as separators or white space: a UTF-8 multi-byte character is never
    // split and is stepped over as one.
    enum : unsigned char { Sep = 1, White = 2, Break = 4, Quote = 8 };
    // Each byte has a bit set of its roles. Bytes 0x80 and above have none, so they always stay
    // inside an item.
    std::array<unsigned char, 256> kind{};
    for (char c : separators) {
        if (static_cast<unsigned char>(c) < 0x80)
            kind[static_cast<unsigned char>(c)] |= Sep;
    }
    for (char c : white) {
        if (static_cast<unsigned char>(c) < 0x80)
            kind[static_cast<unsigned char>(c)] |= White;
    }
    kind['\r'] |= Break;
    kind['\n'] |= Break;
    kind['"'] |= Quote;
    kind['\''] |= Quote;

    const std::size_t n = text.size();
    int count = 0;
    std::size_t pos = 0;
    while (true) {
        // Step 2: skip white space, CR and LF at the start of the item.
        while (pos < n && (kind[static_cast<unsigned char>(text[pos])] & (White | Break)))
            ++pos;
        // Step 3: collect the item.
        const std::size_t head = pos;
        char quote = 0;
        while (pos < n) {
            const char c = text[pos];
            const unsigned char k = kind[static_cast<unsigned char>(c)];
            // Inside quotes, separators and line breaks do not end the item, and the quote
            // characters stay in the item. A quote that is never closed runs to the end of the
            // text.
            if (quote != 0) {
                if (c == quote)
                    quote = 0;
            } else if (k & Quote) {
                quote = c;
            } else if (k & (Sep | Break)) {
                break;
            }
            ++pos;
        }
        const bool atEnd = pos >= n;
        // Step 4.
        if (pos > head || !atEnd) {
            list.emplace_back(text.substr(head, pos - head));
            ++count;
        }
        if (atEnd)
            break;
        ++pos;  // Step 5: after the character that ended the item.
    }
    // Step 6.
    if (kind[static_cast<unsigned char>(text.back())] & Sep) {
        list.emplace_back();
        ++count;
    }
    return count;
}

TSArray SplitToStrings(std::string_view text, char separator) {
    TSArray list;
    if (IsBlank(text))
        return list;
    // One separator and no white-space characters, so spaces at the start of an item are kept.
    SplitText(text, std::string_view(&separator, 1), std::string_view(), list);
    return list;
}

TFArray SplitToFloats(std::string_view text, char separator) {
    return ReadNumbers(SplitToStrings(text, separator));
}

// Every separator byte splits, so "a,,b" gives "a", "" and "b", and "a," gives "a" and "".
TSArray SplitList(std::string_view text, char separator) {
    TSArray list;
    if (IsBlank(text))
        return list;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(separator, from);
        if (at == std::string_view::npos) {
            list.emplace_back(text.substr(from));
            return list;
        }
        list.emplace_back(text.substr(from, at - from));
        from = at + 1;
    }
}

std::size_t CountListItems(std::string_view text, char separator) {
    if (IsBlank(text))
        return 0;
    // Gives the same count as SplitList: one more than the number of separators, or 0 for blank
    // text.
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), separator)) + 1;
}

TFArray SplitListToFloats(std::string_view text, char separator) {
    return ReadNumbers(SplitList(text, separator));
}

std::string OptionLetter(int index) {
    // Indexes 0..25 give "A".."Z", and anything else gives an empty string.
    if (index < 0 || index > 25)
        return {};
    return std::string(1, static_cast<char>('A' + index));
}

int LetterIndex(std::string_view text) {
    if (text.size() != 1)
        return -1;
    // Only a single-character text can give an index. The result is the letter's position from
    // "A", or -1 for anything else.
    const char c = AsciiUpper(text[0]);
    return (c >= 'A' && c <= 'Z') ? c - 'A' : -1;
}

}  // namespace core
