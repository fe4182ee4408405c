#pragma once
// How long the texts of a questionnaire may be, counted in characters (what NVARCHAR(n) counts).
// Columns with a declared length keep it; the TEXT columns get caps far above any honest use, so a
// hostile file or a paste cannot put megabytes into a title that every list and page then carries.

#include <cstddef>
#include <string_view>

namespace core::authoring {

inline constexpr std::size_t MaxCategoryNameChars = 20;     // Category.Name NVARCHAR(20)
inline constexpr std::size_t MaxAttachmentNameChars = 255;  // Attachment.OrignFilename NVARCHAR(255)
inline constexpr std::size_t MaxTitleChars = 500;           // titles of questionnaires, parts, questions
inline constexpr std::size_t MaxHtmlChars = 100000;         // descriptions, answer texts, option lists
inline constexpr std::size_t MaxSubScoreChars = 1000;       // the extra scores of one question

// Characters of a UTF-8 text (bytes that do not start a sequence are not counted).
std::size_t CharacterCount(std::string_view text);

inline bool LongerThan(std::string_view text, std::size_t limit) {
    // Every character takes at least one byte: most texts are decided without counting.
    return text.size() > limit && CharacterCount(text) > limit;
}

}  // namespace core::authoring
