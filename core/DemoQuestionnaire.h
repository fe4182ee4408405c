#pragma once
// A small published sample questionnaire, so a new installation shows a working quiz at once.

#include "core/SqliteConnection.h"

namespace core {

// Adds the sample questionnaire with its part, its four questions (each type, a free-text box,
// required answers) and one active anonymous topic, in one transaction. Does nothing and returns
// false when the database already holds a questionnaire.
bool AddDemoQuestionnaire(TSqliteConnection& connection);

}  // namespace core
