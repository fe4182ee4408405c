#pragma once
// The rules that keep the required selector of the question editor in agreement with the options
// and the feedback box. Indexes: 0 nothing required, 1 an option, 2 the free text, 3 both.

namespace core::authoring {

// The index the selector shows after the administrator picked `picked`.
int RequiredAfterPick(int picked, bool optionsPresent, bool feedbackOn);
// The index after the options text changed (`optionsPresent` is its state now).
int RequiredAfterOptionsChange(int current, bool optionsPresent, bool feedbackOn);
// The index after the feedback box was clicked (`feedbackOn` is its state now).
int RequiredAfterFeedbackClick(int current, bool optionsPresent, bool feedbackOn);

}  // namespace core::authoring
