#pragma once
// The editors a window may open, one interface per kind. Required: a window that has an editor
// entry always has the editor behind it.

#include "ui/PublishEditor.h"
#include "ui/QuestionnaireEditor.h"
#include "ui/TopicEditor.h"

namespace ui {

struct TEditors {
    IQuestionnaireEditor& questionnaire;
    IPublishEditor& publish;
    ITopicEditor& topic;
};

}  // namespace ui
