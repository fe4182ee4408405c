#pragma once
// Finds a window's widget or action by its object name, for tests: windows keep their insides
// private and name them, so a test reaches a control the way a user names it, not through a member.

#include <QObject>
#include <stdexcept>
#include <string>

namespace ui::testing {

// The one child of `root` named `name` with type T. Throws when there is none, so a renamed or
// removed control fails the test with its name instead of crashing on a null pointer, and when
// there are several, so a test never drives a namesake in a child window by mistake.
template <typename T>
T* Find(const QObject* root, const char* name) {
    const QList<T*> found = root->findChildren<T*>(QString::fromUtf8(name));
    if (found.size() != 1) {
        throw std::logic_error(std::string(found.isEmpty() ? "no child" : "more than one child") +
                               " named '" + name + "' of the asked type in " +
                               root->objectName().toStdString());
    }
    return found.front();
}

}  // namespace ui::testing
