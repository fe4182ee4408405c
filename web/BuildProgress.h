#pragma once
// How the page engine reports the progress of a cache build: the desktop program shows its
// progress dialog, the headless server passes nothing.

namespace web {

class IBuildProgress {
public:
    virtual ~IBuildProgress() = default;
    virtual void Show(int minimum, int maximum) = 0;
    virtual void Step() = 0;
    // Clears the dialog's text and hides it.
    virtual void Hide() = 0;
};

}  // namespace web
