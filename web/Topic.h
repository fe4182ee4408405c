#pragma once
// One cached active topic: what the topic list shows, its finished questionnaire page and the
// questions a post is graded against.

#include <cstdint>
#include <string>
#include <vector>

#include "web/CachedPage.h"
#include "web/GradedQuestions.h"

namespace web {

struct TTopic {
    int Index = 0;  // position in the cache: the n of "Topic-n.htm"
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
    std::string CanRepost;
    std::string MarkByHand;
    std::string CreateDate;

    // The script texts of the topic list in GBK, so a list request needs no conversion.
    std::string TopicTitleScriptGbk;
    std::string NoteScriptGbk;
    std::string IntroImageGbk;
};

}  // namespace web
