#pragma once
// The shared progress dialog: a range, a position and a line of text, centred over the main
// window, without a cancel button.

#include <string>

namespace ui {

class IProgressDialog {
public:
    virtual ~IProgressDialog() = default;
    virtual void SetRange(int minimum, int maximum) = 0;
    virtual int Minimum() const = 0;
    virtual int Maximum() const = 0;
    virtual void SetPosition(int position) = 0;
    virtual int Position() const = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool Visible() const = 0;
    // Lets pending window events run, so the dialog repaints during long work on the main thread.
    virtual void ProcessEvents() = 0;
};

// Position + 1, then pending events run.
void StepProgress(IProgressDialog& progress);
// Position + 1, back to the minimum once the maximum is reached (for work of unknown length).
void CycleProgress(IProgressDialog& progress);

// Hides the dialog when the work ends, on every path.
class ProgressHider {
public:
    explicit ProgressHider(IProgressDialog& progress) : m_progress(progress) {}
    ~ProgressHider() { m_progress.Hide(); }
    ProgressHider(const ProgressHider&) = delete;
    ProgressHider& operator=(const ProgressHider&) = delete;

private:
    IProgressDialog& m_progress;
};

}  // namespace ui
