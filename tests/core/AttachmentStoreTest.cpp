// Tests of attachment files: names, rows, pending owners and the questionnaire's delete rule.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/authoring/AttachmentStore.h"
#include "core/authoring/QuestionnaireDraft.h"
#include "tests/support/TestDatabase.h"

namespace {

using namespace core::authoring;

// Writes one picture with a non-ASCII name and an upper-case extension into the test folder;
// m_source is its full path for every Insert.
class AttachmentStoreTest : public ::testing::Test {
protected:
    AttachmentStoreTest() {
        m_database.Folder().WriteFile("pictures/照片.PNG", "png bytes");
        m_source = m_database.Folder().Folder() + "pictures/照片.PNG";
    }
    core::TSqliteConnection& Connection() { return m_database.Db().Connection(); }
    // Attachment file paths are relative to the Web folder, so the check prefixes them with
    // "Web/".
    bool FileExists(const std::string& filePath) { return m_database.Folder().Exists("Web/" + filePath); }

    testsupport::TestDatabase m_database;
    // Declared after m_database so that it is constructed after it; members initialise in
    // declaration order, and the store needs that connection and folder.
    TAttachmentStore m_store{m_database.Db().Connection(), m_database.Folder().Paths().WebFolder()};
    std::string m_source;
};

TEST_F(AttachmentStoreTest, PrefixesFollowTheOwner) {
    // A prefix is the kind name, then the id, then an underscore; an empty id is written as 0. For
    // a topic the third field comes first: {Topic, "9", "5"} gives "Topic_5_9_". Only the empty id
    // counts as pending here; "3" does not.
    EXPECT_EQ(AttachmentPrefix({OwnerKind::Questionnaire, "5", {}}), "Questionnaire_5_");
    EXPECT_EQ(AttachmentPrefix({OwnerKind::Question, "", {}}), "Question_0_");
    EXPECT_EQ(AttachmentPrefix({OwnerKind::Topic, "9", "5"}), "Topic_5_9_");
    EXPECT_TRUE(IsPendingOwner({OwnerKind::Question, "", {}}));
    EXPECT_FALSE(IsPendingOwner({OwnerKind::Question, "3", {}}));
}

TEST_F(AttachmentStoreTest, CopiesUnderTheOwnersPrefixWithARowAndServedHtml) {
    // The same source inserted twice must get two distinct stored names, so a second copy never
    // overwrites the first.
    const TAttachment first = m_store.Insert({OwnerKind::Question, "5", {}}, MediaKind::Image, m_source);
    const TAttachment second = m_store.Insert({OwnerKind::Question, "5", {}}, MediaKind::Image, m_source);
    EXPECT_NE(first.filePath, second.filePath);
    EXPECT_EQ(first.filePath.rfind("Attachment/Question/Question_5_", 0), 0u) << first.filePath;
    // The stored name has a lower-case extension, while the row keeps the original name as typed,
    // ".PNG" included.
    EXPECT_TRUE(first.filePath.ends_with(".png"));
    EXPECT_EQ(m_database.Folder().ReadFile("Web/" + first.filePath), "png bytes");
    EXPECT_EQ(first.html, "<img src=\"/" + first.filePath + "\" border=\"0\">");
    auto row = Connection().GetTable(
        "SELECT AttachmentTypeID, OrignFilename FROM Attachment WHERE FilePath = ?;", {first.filePath});
    ASSERT_FALSE(row->Eof());
    EXPECT_EQ(row->FieldAsInteger(0), 3);
    EXPECT_EQ(row->FieldAsString(1), "照片.PNG");
}

// A file type that does not match its kind, a kind that does not accept the file, and a missing
// file all throw. The final count shows that no Attachment row is left behind by these failures.
TEST_F(AttachmentStoreTest, RefusesOtherFileKindsAndMissingFiles) {
    m_database.Folder().WriteFile("pictures/page.html", "<script>");
    EXPECT_THROW(m_store.Insert({OwnerKind::Question, "5", {}}, MediaKind::Image,
                                m_database.Folder().Folder() + "pictures/page.html"),
                 AttachmentError);
    EXPECT_THROW(m_store.Insert({OwnerKind::Question, "5", {}}, MediaKind::Flash, m_source), AttachmentError);
    EXPECT_THROW(m_store.Insert({OwnerKind::Question, "5", {}}, MediaKind::Image, m_source + ".gone.png"),
                 AttachmentError);
    // The extension check ignores case: ".RMVB" is accepted for RM.
    EXPECT_TRUE(AcceptsFile(MediaKind::RM, "film.RMVB"));
    EXPECT_TRUE(AcceptsFile(MediaKind::WMV, "a.wmv"));
    EXPECT_EQ(Connection().GetTableInt("SELECT count(*) FROM Attachment;"), 0);
}

// Files inserted in the create window (id "0") end under the saved questionnaire's prefix, so the
// questionnaire's delete rule finds them; files no text refers to any more are removed.
TEST_F(AttachmentStoreTest, PendingFilesMoveToTheSavedQuestionnaire) {
    // Three pending files: header is referenced only by the questionnaire text, inQuestion only by
    // the question text, and dropped by nothing. Both id "0" and an empty id are used as pending
    // owners.
    TQuestionnaireDraft draft;
    const TAttachment header =
        m_store.Insert({OwnerKind::Questionnaire, "0", {}}, MediaKind::Image, m_source);
    const TAttachment inQuestion = m_store.Insert({OwnerKind::Question, "0", {}}, MediaKind::Image, m_source);
    const TAttachment dropped = m_store.Insert({OwnerKind::Question, "", {}}, MediaKind::Image, m_source);
    // Save looks only at files registered here, so each insert must also be added to the draft.
    for (const TAttachment* a : {&header, &inQuestion, &dropped}) {
        draft.AddPendingAttachment(a->filePath);
    }
    TQuestion question;
    question.Title = "q";
    question.Content = "甲`" + inQuestion.html;
    draft.AddQuestion(question);
    TQuestionnaireHeader text;
    text.categoryId = 1;
    text.title = "t";
    text.content = "看图：" + header.html;

    // After the save, both texts point at paths under the new id. The old header file is gone
    // because it was moved, and dropped is deleted outright. That leaves two rows: one under the
    // questionnaire prefix and one under the question prefix.
    const std::int64_t id = draft.Save(Connection(), text, "2024-01-01 00:00:00", &m_store);
    const std::string n = std::to_string(id);
    const std::string content = Connection().GetTableString("SELECT Content FROM Questionnaire;");
    const std::string options = Connection().GetTableString("SELECT Content FROM Question;");
    EXPECT_NE(content.find("/Attachment/Questionnaire/Questionnaire_" + n + "_"), std::string::npos)
        << content;
    EXPECT_NE(options.find("/Attachment/Question/Question_" + n + "_"), std::string::npos) << options;
    EXPECT_FALSE(FileExists(header.filePath));
    EXPECT_FALSE(FileExists(dropped.filePath));
    EXPECT_EQ(Connection().GetTableInt("SELECT count(*) FROM Attachment WHERE instr(FilePath, ?) > 0;",
                                       {"Questionnaire_" + n + "_"}),
              1);
    EXPECT_EQ(Connection().GetTableInt("SELECT count(*) FROM Attachment;"), 2);
    const std::string movedPath = Connection().GetTableString(
        "SELECT FilePath FROM Attachment WHERE instr(FilePath, ?) > 0;", {"Question_" + n + "_"});
    EXPECT_TRUE(FileExists(movedPath));
}

TEST_F(AttachmentStoreTest, DiscardedDraftLeavesNoFile) {
    TQuestionnaireDraft draft;
    // Discard removes both the file and its row, so a cancelled create window leaves nothing
    // behind.
    const TAttachment pending = m_store.Insert({OwnerKind::Question, "0", {}}, MediaKind::Image, m_source);
    draft.AddPendingAttachment(pending.filePath);
    draft.Discard(&m_store);
    EXPECT_FALSE(FileExists(pending.filePath));
    EXPECT_EQ(Connection().GetTableInt("SELECT count(*) FROM Attachment;"), 0);
}

TEST_F(AttachmentStoreTest, AFailedSaveKeepsThePendingFilesWhereTheyWere) {
    // The trigger aborts every Question insert, so Save throws after the questionnaire row has
    // been attempted.
    Connection().ExecuteScript(
        "CREATE TRIGGER NoQuestions BEFORE INSERT ON Question BEGIN SELECT RAISE(ABORT, 'no'); END;");
    TQuestionnaireDraft draft;
    const TAttachment pending = m_store.Insert({OwnerKind::Question, "0", {}}, MediaKind::Image, m_source);
    draft.AddPendingAttachment(pending.filePath);
    TQuestion question;
    question.Title = pending.html;
    draft.AddQuestion(question);
    TQuestionnaireHeader header;
    header.title = "t";
    EXPECT_THROW(draft.Save(Connection(), header, "2024-01-01 00:00:00", &m_store), core::SqliteError);
    // After the failure, the file still sits at its pending path and its row still names that
    // path.
    EXPECT_TRUE(FileExists(pending.filePath));
    EXPECT_EQ(Connection().GetTableString("SELECT FilePath FROM Attachment;"), pending.filePath);
}

}  // namespace
