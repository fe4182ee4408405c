#pragma once
// What database maintenance needs of the program around it.

namespace core {
class TSqliteDB;
}

namespace console {

class IMaintenanceHost {
public:
    virtual ~IMaintenanceHost() = default;
    virtual void SetMainWindowEnabled(bool enabled) = 0;
    // Every open data window lets go of the file, and reads it again afterwards.
    virtual void CloseDataWindows() = 0;
    virtual void OpenDataWindows() = 0;
    virtual bool DatabaseOpen() const = 0;
    // Only while open.
    virtual core::TSqliteDB& Database() = 0;
    // Releases the page engine and the database object, so the file can be moved or replaced.
    virtual void CloseDatabase() = 0;
    // A new database object on the database path with the request lock, and a new page engine
    // over it. Throws when the file cannot be opened.
    virtual void OpenDatabase() = 0;
    // The category selector and both lists loaded again, page 1 shown.
    virtual void ReloadLists() = 0;
};

}  // namespace console
