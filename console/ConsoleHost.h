#pragma once
// What the server console needs of the main window around it.

namespace console {

class IConsoleHost {
public:
    virtual ~IConsoleHost() = default;
    // The notification-area icon, on while the service runs.
    virtual void SetServiceIndicator(bool running) = 0;
    virtual void SetMainWindowEnabled(bool enabled) = 0;
    // Every open data window lets go of the database file (before maintenance moves or replaces
    // it), and reads it again afterwards.
    virtual void CloseData() = 0;
    virtual void OpenData() = 0;
    // Ends the program after a failed start of the service, without saving the settings.
    virtual void EndProgram() = 0;
};

}  // namespace console
