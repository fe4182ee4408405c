#pragma once
// --publish: publishes a questionnaire as an active topic, as the publishing window does.

#include <string>

#include "app/server/ServerOptions.h"

namespace app {

// Prints the new TopicID. Exit status: 0 done, 1 publishing failed, 2 no such questionnaire.
int RunPublish(const ServerOptions& options, const std::string& key);

}  // namespace app
