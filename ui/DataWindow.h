#pragma once
// A window that reads the database file while it is open. The main window closes every such window
// before maintenance moves, replaces or compacts the file, and opens them again afterwards.

namespace ui {

class IDataWindow {
public:
    virtual ~IDataWindow() = default;
    // Lets go of every result and connection it holds on the file.
    virtual void CloseData() = 0;
    // Reads the file again (it may be another file now).
    virtual void OpenData() = 0;
};

}  // namespace ui
