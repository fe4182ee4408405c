#include "app/server/PublishCommand.h"

#include <iostream>

#include "app/server/CommandDatabase.h"
#include "core/DateText.h"
#include "core/authoring/TopicStore.h"

namespace app {

namespace {

int Publish(const ServerOptions& options, const std::string& key) {
    CommandDatabase database(options.home, key);
    if (!database.Open()) {
        return 1;
    }
    core::authoring::TAttachmentStore attachments(database.Db().Connection(), database.Paths().WebFolder());
    core::authoring::TTopicStore topics(database.Db().Connection(), attachments);
    core::authoring::TTopicRecord topic;
    topic.questionnaireId = *options.publish;
    topic.title = options.title;
    topic.topicTypeId = options.publishVerified ? 2 : 1;
    topic.canRepost = options.publishCanRepost;
    topic.markByHand = options.publishMarkByHand;
    topic.startDate = options.publishStart;
    topic.endDate = options.publishEnd;
    if (const auto refused = core::authoring::CheckSchedule(topic.startDate, topic.endDate)) {
        std::cerr << "questionnaire-server: " << *refused << std::endl;
        return 2;
    }
    try {
        if (!topics.QuestionnaireTitle(topic.questionnaireId)) {
            std::cerr << "questionnaire-server: no questionnaire has the id " << topic.questionnaireId
                      << std::endl;
            return 2;
        }
        std::cout << topics.Publish(topic, core::NowText()) << std::endl;
        return 0;
    } catch (const std::exception& error) {
        database.Log().Log(error.what());
        std::cerr << "questionnaire-server: 问卷上线失败: " << error.what() << std::endl;
        return 1;
    }
}

}  // namespace

int RunPublish(const ServerOptions& options, const std::string& key) {
    try {
        return Publish(options, key);
    } catch (const std::exception& error) {
        std::cerr << "questionnaire-server: " << error.what() << std::endl;
        return 1;
    }
}

}  // namespace app
