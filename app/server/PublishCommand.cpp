/*
 * Publishes a questionnaire as a topic from the command line. Publish builds a topic record from
 * the options and checks its schedule before touching the database: each date needs a time, the
 * pair must pass CheckSchedule, and the end must lie after now. It then opens the folder's
 * database through CommandDatabase and checks that the questionnaire exists. Finally it stores the
 * topic with the current time as text and prints what TTopicStore::Publish returns. RunPublish
 * wraps Publish so that an exception from opening the database becomes one line and BadInput.
 */
#include "app/server/PublishCommand.h"

#include <ctime>
#include <iostream>

#include "app/server/CommandDatabase.h"
#include "app/server/CommandExitCode.h"
#include "core/AsciiText.h"
#include "core/DateText.h"
#include "core/authoring/TopicStore.h"

namespace app {

using namespace command_exit;

namespace {

// --start and --end take a date and a time, as stored; the windows also take a date alone (its
// midnight), which a script is more likely to mean as a mistake.
std::optional<std::string> MissingTime(const char* option, const std::string& text) {
    // Empty text means no date was given, and text containing a space is taken to hold a date and
    // a time; both pass. Only a single word, such as a date with no time, is refused with a
    // message naming the option.
    const std::string trimmed = core::Trim(text);
    if (trimmed.empty() || trimmed.find(' ') != std::string::npos) {
        return std::nullopt;
    }
    return std::string(option) + " needs a date and a time (\"yyyy-mm-dd hh:nn:ss\"), not \"" + trimmed +
           "\"";
}

// A topic published to close before now would never be seen.
std::optional<std::string> EndInThePast(const std::string& end) {
    if (end.empty()) {
        return std::nullopt;
    }
    // With tm_isdst set to -1, mktime works out for itself whether daylight saving applies, so the
    // end is read as local time before it is compared with the current time.
    std::tm parts = core::ParseDateTime(end);
    parts.tm_isdst = -1;
    // Only an end strictly after the current moment passes. An end equal to now counts as past.
    if (std::mktime(&parts) > std::time(nullptr)) {
        return std::nullopt;
    }
    return "--end \"" + end + "\" is in the past: the topic would be closed from the start";
}

// Stops at the first refusal, in this order: the form of --start, the form of --end, the pair
// through CheckSchedule, and then the end against the current time.
std::optional<std::string> ScheduleRefusal(core::authoring::TTopicRecord& topic) {
    if (auto refused = MissingTime("--start", topic.startDate)) {
        return refused;
    }
    if (auto refused = MissingTime("--end", topic.endDate)) {
        return refused;
    }
    if (auto refused = core::authoring::CheckSchedule(topic.startDate, topic.endDate)) {
        return refused;
    }
    return EndInThePast(topic.endDate);
}

int Publish(const ServerOptions& options, const std::string& key) {
    core::authoring::TTopicRecord topic;
    topic.questionnaireId = *options.publish;
    topic.title = options.title;
    topic.topicTypeId = options.publishVerified ? 2 : 1;
    topic.canRepost = options.publishCanRepost;
    topic.markByHand = options.publishMarkByHand;
    topic.startDate = options.publishStart;
    topic.endDate = options.publishEnd;
    // Schedule problems are found before the database is opened. A wrong date is therefore refused
    // with BadInput even in a folder with no database, and nothing is written.
    if (const auto refused = ScheduleRefusal(topic)) {
        std::cerr << "questionnaire-server: " << *refused << std::endl;
        return BadInput;
    }
    CommandDatabase database(options.home, key);
    if (!database.Open()) {
        return BadInput;
    }
    core::authoring::TAttachmentStore attachments(database.Db().Connection(), database.Paths().WebFolder());
    core::authoring::TTopicStore topics(database.Db().Connection(), attachments);
    try {
        // An id for which no questionnaire title is found is reported by number as BadInput,
        // before Publish is tried.
        if (!topics.QuestionnaireTitle(topic.questionnaireId)) {
            std::cerr << "questionnaire-server: no questionnaire has the id " << topic.questionnaireId
                      << std::endl;
            return BadInput;
        }
        std::cout << topics.Publish(topic, core::NowText()) << std::endl;
        return Success;
    } catch (const std::exception& error) {
        database.Log().Log(error.what());
        std::cerr << "questionnaire-server: 问卷上线失败: " << error.what() << std::endl;
        return Refused;
    }
}

}  // namespace

int RunPublish(const ServerOptions& options, const std::string& key) {
    // Catches exceptions raised outside Publish's own try block, such as those from constructing
    // or opening CommandDatabase or from building the stores. Each becomes one line and BadInput.
    try {
        return Publish(options, key);
    } catch (const std::exception& error) {
        // The database could not be opened (a locked or damaged file).
        std::cerr << "questionnaire-server: " << error.what() << std::endl;
        return BadInput;
    }
}

}  // namespace app
