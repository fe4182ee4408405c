/*
 * Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so C3 A9 counts as one.
 */
#include "core/authoring/TextLimits.h"

namespace core::authoring {

std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

}  // namespace core::authoring
