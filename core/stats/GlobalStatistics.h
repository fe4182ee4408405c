#pragma once
// The summary sheets of the whole server and of one published questionnaire (topic).

#include <cstdint>
#include <string>

#include "core/SqliteConnection.h"
#include "core/stats/SummarySheet.h"

namespace core {

// What the server sheet tells about the service: address, port and template as configured.
struct ServerState {
    std::string address;
    std::string port;
    std::string templateName;
    bool running = false;
};

// The builders fill `sheet` row by row inside one read transaction (which holds the
// connection's request lock), so a failure leaves the rows built so far; they throw on a
// database error and for a topic that does not exist.
void BuildServerSheet(TSqliteConnection& connection, const ServerState& server, SummarySheet& sheet);
void BuildTopicSheet(TSqliteConnection& connection, std::int64_t topicId, SummarySheet& sheet);

// True when the topic exists (for callers that must tell bad input from failures).
bool TopicExists(TSqliteConnection& connection, std::int64_t topicId);

}  // namespace core
