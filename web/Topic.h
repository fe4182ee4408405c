#pragma once
// One cached active topic: what the topic list shows, its finished questionnaire page and the
// questions a post is graded against.

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "web/CachedPage.h"
#include "web/GradedQuestions.h"

namespace web {

struct TTopic {
    int Index = 0;  // position in the topic list of its snapshot: the n of "Topic-n.htm"; -1 unlisted
    std::int64_t TopicID = 0;
    std::int64_t QuestionnaireID = 0;
    std::string TopicTitle;
    std::string TopicTitleScript;
    std::string QuestionnaireTitle;
    std::string IntroImage;
    std::string IntroImageScript;
    std::string Note;
    std::string NoteScript;
    int TopicType = 0;  // TopicTypeCode: 1 anonymous, 2 verified, 0 other
    bool Verified = false;
    TGradedQuestions Questions;  // in the stored answer order: MNO, then SNO
    std::string Content;
    std::string Evaluation;
    std::string Score;  // "0" means not graded
    TStoredPage Page;
    std::shared_ptr<const void> PageOwner;  // keeps Page's bytes alive for every snapshot holding it
    std::string CanRepost;
    std::string MarkByHand;
    std::string CreateDate;
    // The optional opening and closing time ("yyyy-mm-dd hh:nn:ss"; empty: no limit) and their
    // moments (0: no limit). Open at StartTime itself, closed from EndTime on.
    std::string StartDate;
    std::string EndDate;
    std::time_t StartTime = 0;
    std::time_t EndTime = 0;
    // Every column the topic was built from, so a rebuild can tell an unchanged topic at a glance;
    // Order is its place among all active topics as last read.
    std::string RowKey;
    int Order = 0;
    // A digest of the page and the answers it is graded by, sent with the form and compared on
    // the post: a post from a page whose questions changed since is never graded by other answers.
    std::string Stamp;

    // The script texts of the topic list in GBK, so a list request needs no conversion.
    std::string TopicTitleScriptGbk;
    std::string NoteScriptGbk;
    std::string IntroImageGbk;
};

}  // namespace web
