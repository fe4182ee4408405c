/*
 * Builds the caption and body of one submission's result page from the database. The body holds
 * the first stored evaluation, the marks given since, and the questionnaire's own evaluation under
 * a picture. The caption holds the respondent's name, the address they submitted from and the
 * topic title.
 */
#include "core/stats/AnswerSheet.h"
#include "core/Gbk.h"

#include "core/AsciiText.h"
#include "core/SqliteTransaction.h"
#include "core/marking/MarkStore.h"
#include "core/stats/QuestionStatistics.h"

namespace core {

AnswerSheetPage BuildAnswerSheet(TSqliteConnection& connection, std::int64_t topicId, std::int64_t joinUserId,
                                 const std::string& scoreStandardImage, const std::string& webFolderUrl) {
    TTransaction transaction(connection);
    const SqlParams participation{joinUserId};
    const std::string userId =
        connection.GetTableString("SELECT UserID FROM JoinUser WHERE JoinUserID = ?", participation);
    std::string name = "匿名";
    // A user ID of "0" marks a submission without an account and keeps the default name. Any other
    // ID text is parsed as a decimal integer.
    if (userId != "0") {
        name = StoredTextToPlain(connection.GetTableString(
            "SELECT Username FROM User WHERE UserID = ?",
            {static_cast<std::int64_t>(std::strtoll(userId.c_str(), nullptr, 10))}));
    }
    // The stored result keeps the score of the moment of the post; the marks given since follow it,
    // as on the respondent's own answer page.
    std::string body = connection.GetTableString(
                           "SELECT Evaluation FROM UserEvaluation WHERE JoinUserID = ? ORDER BY "
                           "UserEvaluationID LIMIT 1",
                           participation) +
                       marking::MarksSectionHtml(connection, joinUserId);
    const std::string evaluation = connection.GetTableString(
        "SELECT q.Evaluation FROM Questionnaire q JOIN Topic t ON t.QuestionnaireID = q.QuestionnaireID "
        "WHERE t.TopicID = ?",
        {topicId});
    // A blank questionnaire evaluation adds neither the picture nor the text.
    if (!Trim(evaluation).empty()) {
        body += "<br><br><img src=\"" + scoreStandardImage + "\"><br><br>" + evaluation;
    }
    // Image sources are resolved before line breaks become <br>, and only when there is a body at
    // all.
    if (!body.empty()) {
        body = ResolveImageSources(std::move(body), "./", webFolderUrl);
        ReplaceAll(body, "\r\n", "<br>");
    }
    const std::string address = connection.GetTableString(
        "SELECT IP FROM UserEvaluation WHERE JoinUserID = ? ORDER BY UserEvaluationID LIMIT 1",
        participation);
    // The address comes from the same first evaluation row as the body. Without one, the caption
    // is just the name and the title.
    if (!address.empty()) {
        name += " (" + address + ")";
    }
    const std::string title =
        connection.GetTableString("SELECT Title FROM Topic WHERE TopicID = ?", {topicId});
    // Commits only after every read has succeeded; a throw before this point skips the commit.
    transaction.Commit();
    return {name + " - " + title, body};
}

}  // namespace core
