/*
 * Treats the required index as bits (1 an option, 2 the free text, 3 both) and drops each bit
 * whose source is absent. A pick keeps only the bits whose source exists, and a change to the
 * options or to the feedback box clears only its own bit.
 */
#include "core/authoring/RequiredRules.h"

namespace core::authoring {

int RequiredAfterPick(int picked, bool optionsPresent, bool feedbackOn) {
    switch (picked) {
        case 1:
            return optionsPresent ? 1 : 0;
        case 2:
            return feedbackOn ? 2 : 0;
        case 3:
            // With options present but feedback off, a pick of 3 gives 1 + 0 = 1.
            return (optionsPresent ? 1 : 0) + (feedbackOn ? 2 : 0);
        default:
            return picked;
    }
}

int RequiredAfterOptionsChange(int current, bool optionsPresent, bool feedbackOn) {
    if (optionsPresent) {
        return current;
    }
    if (current == 1) {
        return 0;
    }
    if (current == 3) {
        return feedbackOn ? 2 : 0;
    }
    return current;
}

int RequiredAfterFeedbackClick(int current, bool optionsPresent, bool feedbackOn) {
    if (feedbackOn) {
        return current;
    }
    if (current == 2) {
        return 0;
    }
    if (current == 3) {
        return optionsPresent ? 1 : 0;
    }
    return current;
}

}  // namespace core::authoring
