/*
 * Keeps what a window sets so it can read it back through the getters, and counts for tests: shows
 * counts Show calls, and eventRuns counts ProcessEvents calls.
 */
#pragma once
// A progress dialog that only records: range, position, how often it was shown and stepped.

#include <string>

#include "ui/ProgressDialog.h"

namespace ui::testing {

class TFakeProgressDialog : public IProgressDialog {
public:
    void SetRange(int minimum, int maximum) override {
        m_minimum = minimum;
        m_maximum = maximum;
    }
    int Minimum() const override { return m_minimum; }
    int Maximum() const override { return m_maximum; }
    void SetPosition(int position) override {
        m_position = position;
        // Keeps the peak even when the position later drops back: positions 0, 5, 3 leave 5.
        // Starting at 0, it stays 0 if every position is negative.
        if (position > highestPosition) {
            highestPosition = position;
        }
    }
    int Position() const override { return m_position; }
    void SetText(const std::string& value) override { text = value; }
    void Show() override {
        m_visible = true;
        ++shows;
    }
    void Hide() override { m_visible = false; }
    bool Visible() const override { return m_visible; }
    void ProcessEvents() override { ++eventRuns; }

    std::string text;
    int shows = 0;
    int eventRuns = 0;
    int highestPosition = 0;

private:
    int m_minimum = 0;
    int m_maximum = 100;
    int m_position = 0;
    bool m_visible = false;
};

}  // namespace ui::testing
