// Tests of publishing and topic editing.

#include <gtest/gtest.h>

#include "core/authoring/TopicStore.h"
#include "tests/support/TestDatabase.h"

namespace {

using namespace core::authoring;

// Each test gets a fresh database with one questionnaire and a picture file to attach. Members are
// built in declaration order, so m_database exists before m_attachments and m_store take its
// connection and web folder. The constructor body runs after all of them.
class TopicStoreTest : public ::testing::Test {
protected:
    TopicStoreTest() {
        Connection().Execute(
            "INSERT INTO Questionnaire (CategoryID, Title, Score, CreateDate) VALUES (1, '原型', 0, "
            "'2024-01-01');");
        // The questionnaire id that every test's topics belong to.
        m_questionnaireId = Connection().LastInsertRowId();
        m_database.Folder().WriteFile("in/pic.jpg", "jpeg");
        m_picture = m_database.Folder().Folder() + "in/pic.jpg";
    }
    core::TSqliteConnection& Connection() { return m_database.Db().Connection(); }

    testsupport::TestDatabase m_database;
    TAttachmentStore m_attachments{m_database.Db().Connection(), m_database.Folder().Paths().WebFolder()};
    TTopicStore m_store{m_database.Db().Connection(), m_attachments};
    std::int64_t m_questionnaireId = 0;
    std::string m_picture;
};

TEST_F(TopicStoreTest, PublishWithDefaultsAndAnEmptyTitle) {
    TTopicRecord topic;
    topic.questionnaireId = m_questionnaireId;
    topic.title = "  ";
    topic.note = " 一\r\n二 ";
    // The blank title is replaced by the questionnaire's title "原型". The note loses its outer
    // blanks but keeps its inner line break.
    const std::int64_t id = m_store.Publish(topic, "2024-02-02 10:00:00");
    // Reading the expected row: Active 1, CanRepost 0, MarkByHand 0 and TopicGroupID 0 run
    // together as "1000". Then come an empty IntroImage, TopicTypeID 1, the given CreateDate and a
    // NULL Evaluation.
    EXPECT_EQ(
        Connection().GetTableString(
            "SELECT Title || '|' || Note || '|' || Active || CanRepost || MarkByHand || TopicGroupID || '|' "
            "|| "
            "IntroImage || '|' || TopicTypeID || '|' || CreateDate || '|' || ifnull(Evaluation, 'null') FROM "
            "Topic WHERE TopicID = ?;",
            {id}),
        "原型|一\r\n二|1000||1|2024-02-02 10:00:00|null");
}

TEST_F(TopicStoreTest, AFailedPublishThrowsAndStoresNothing) {
    TTopicRecord topic;
    topic.questionnaireId = m_questionnaireId + 1;
    // First a questionnaire id with no row is used. The trigger then aborts every insert into
    // Topic, so even a valid publish throws. The final count shows that neither attempt left a
    // row.
    EXPECT_THROW(m_store.Publish(topic, "now"), core::SqliteError);
    Connection().ExecuteScript(
        "CREATE TRIGGER NoTopics BEFORE INSERT ON Topic BEGIN SELECT RAISE(ABORT, 'no'); END;");
    topic.questionnaireId = m_questionnaireId;
    EXPECT_THROW(m_store.Publish(topic, "now"), core::SqliteError);
    EXPECT_EQ(Connection().GetTableInt("SELECT count(*) FROM Topic;"), 0);
}

TEST_F(TopicStoreTest, PendingNotePictureMovesToTheTopicsPrefix) {
    const std::string q = std::to_string(m_questionnaireId);
    // The picture is stored with topic id "0" because the topic has no id until Publish returns.
    const TAttachment picture = m_attachments.Insert({OwnerKind::Topic, "0", q}, MediaKind::Image, m_picture);
    TTopicRecord topic;
    topic.questionnaireId = m_questionnaireId;
    topic.note = "图：" + picture.html;
    // The extra argument lists the pending files. Publish renames each file to the prefix built
    // from the questionnaire and new topic ids, and rewrites the note's HTML to the new path. The
    // assertions below show the old file is gone.
    const std::int64_t id = m_store.Publish(topic, "now", {{picture.filePath}, {}});
    const std::string prefix = "Topic_" + q + "_" + std::to_string(id) + "_";
    const std::string note = m_store.Load(id)->note;
    EXPECT_NE(note.find("/Attachment/Topic/" + prefix), std::string::npos) << note;
    const std::string path = Connection().GetTableString("SELECT FilePath FROM Attachment;");
    EXPECT_NE(path.find(prefix), std::string::npos);
    EXPECT_TRUE(m_database.Folder().Exists("Web/" + path));
    EXPECT_FALSE(m_database.Folder().Exists("Web/" + picture.filePath));
}

TEST_F(TopicStoreTest, SaveKeepsLineBreaksAndLoadsBack) {
    TTopicRecord topic;
    topic.questionnaireId = m_questionnaireId;
    const std::int64_t id = m_store.Publish(topic, "now");
    TTopicRecord edited = *m_store.Load(id);
    edited.title = " 新 ";
    edited.note = "一\r\n二";
    edited.evaluation = "批注";
    edited.topicTypeId = 2;
    edited.active = false;
    edited.canRepost = true;
    // The edited record comes from Load, so the fields left unset here still hold their stored
    // values.
    EXPECT_TRUE(m_store.Save(id, edited, "2025-01-01 00:00:00"));
    const TTopicRecord loaded = *m_store.Load(id);
    // Save trims the title but keeps the line break inside the note.
    EXPECT_EQ(loaded.title, "新");
    EXPECT_EQ(loaded.note, "一\r\n二");
    EXPECT_EQ(loaded.evaluation, "批注");
    EXPECT_EQ(loaded.topicTypeId, 2);
    EXPECT_FALSE(loaded.active);
    EXPECT_TRUE(loaded.canRepost);
    // An id with no row makes Save return false rather than throw.
    EXPECT_FALSE(m_store.Save(id + 1, edited, "x"));
}

TEST_F(TopicStoreTest, SavedIntroImageReplacesAndClearsTheTopicsOwnPicture) {
    TTopicRecord topic;
    topic.questionnaireId = m_questionnaireId;
    const std::int64_t id = m_store.Publish(topic, "now");
    // This time the owner carries the topic's real id, so the picture counts as the topic's own.
    const TAttachmentOwner owner{OwnerKind::Topic, std::to_string(id), std::to_string(m_questionnaireId)};
    const std::string first = m_attachments.Insert(owner, MediaKind::Image, m_picture).filePath;
    // The optional last argument sets IntroImage, and leaving it out keeps the current picture. A
    // new picture deletes the previous file. An empty string clears the field and deletes both the
    // file and its Attachment row.
    ASSERT_TRUE(m_store.Save(id, topic, "now", first));
    EXPECT_EQ(m_store.Load(id)->introImage, first);
    EXPECT_TRUE(m_store.Save(id, topic, "now"));  // no picture given: the picture stays
    EXPECT_EQ(m_store.Load(id)->introImage, first);

    const std::string second = m_attachments.Insert(owner, MediaKind::Image, m_picture).filePath;
    ASSERT_TRUE(m_store.Save(id, topic, "now", second));
    EXPECT_FALSE(m_database.Folder().Exists("Web/" + first));
    EXPECT_TRUE(m_database.Folder().Exists("Web/" + second));
    ASSERT_TRUE(m_store.Save(id, topic, "now", std::string()));
    EXPECT_EQ(m_store.Load(id)->introImage, "");
    EXPECT_FALSE(m_database.Folder().Exists("Web/" + second));
    EXPECT_EQ(Connection().GetTableInt("SELECT count(*) FROM Attachment;"), 0);

    // A picture set by other means is not the topic's own: it may be shared, so it stays.
    m_database.Folder().WriteFile("Web/Template/Default/shared.png", "png");
    ASSERT_TRUE(m_store.Save(id, topic, "now", std::string("Template/Default/shared.png")));
    ASSERT_TRUE(m_store.Save(id, topic, "now", std::string()));
    EXPECT_TRUE(m_database.Folder().Exists("Web/Template/Default/shared.png"));
}

}  // namespace

namespace {

// CheckSchedule takes both times by reference and normalises accepted ones in place: blanks are
// trimmed and a bare date becomes midnight. It returns a message only when refusing. An empty time
// means no limit, and an end equal to the start is refused, so the end must be strictly later.
TEST(TopicSchedule, TimesAreNormalisedAndAnEndNotAfterTheStartIsRefused) {
    struct Case {
        std::string start, end;
        std::string storedStart, storedEnd;
        const char* refusal;  // part of the message, nullptr when accepted
    } cases[] = {
        {"", "", "", "", nullptr},
        {" 2030-05-01 ", "", "2030-05-01 00:00:00", "", nullptr},
        {"2030-05-01 08:00:00", "2030-05-01 08:00:01", "2030-05-01 08:00:00", "2030-05-01 08:00:01", nullptr},
        {"", "2030-05-01 08:00:00", "", "2030-05-01 08:00:00", nullptr},
        {"2030-05-01 08:00:00", "2030-05-01 08:00:00", "", "", "结束时间必须晚于开始时间"},
        {"2030-05-02", "2030-05-01", "", "", "结束时间必须晚于开始时间"},
        {"明天", "", "", "", "开始时间“明天”不是有效的时间"},
        {"", "2030-13-01", "", "", "结束时间“2030-13-01”不是有效的时间"},
        // The moments a schedule can hold: from the first second of 1970 to the last of 9999.
        {"1970-01-01 00:00:00", "9999-12-31 23:59:59", "1970-01-01 00:00:00", "9999-12-31 23:59:59", nullptr},
        {"1969-12-31 23:59:59", "", "", "",
         "开始时间“1969-12-31 23:59:59”不在 1970-01-01 00:00:00 到 9999-12-31 23:59:59 之间"},
        {"", "0001-01-01", "", "", "结束时间“0001-01-01”不在 1970-01-01 00:00:00"},
    };
    // Each case is copied, so the in-place normalisation changes only the copy, which is then
    // compared with the stored fields.
    for (Case c : cases) {
        const auto refused = CheckSchedule(c.start, c.end);
        if (c.refusal == nullptr) {
            EXPECT_FALSE(refused.has_value()) << c.start << " / " << c.end << ": " << refused.value_or("");
            EXPECT_EQ(c.start, c.storedStart);
            EXPECT_EQ(c.end, c.storedEnd);
        } else {
            ASSERT_TRUE(refused.has_value()) << c.start << " / " << c.end;
            EXPECT_NE(refused->find(c.refusal), std::string::npos) << *refused;
        }
    }
}

// An empty start or end is stored as NULL, so the queries show it through IFNULL.
TEST(TopicSchedule, PublishAndSaveStoreTheTimesAndNullForNoLimit) {
    testsupport::TestDatabase database;
    auto& connection = database.Db().Connection();
    connection.Execute(
        "INSERT INTO Questionnaire (CategoryID, Title, CreateDate) VALUES (1, '问卷', '2013-01-01 "
        "00:00:00')");
    TAttachmentStore attachments(connection, database.Folder().Paths().WebFolder());
    TTopicStore store(connection, attachments);
    TTopicRecord topic;
    topic.questionnaireId = connection.LastInsertRowId();
    topic.startDate = "2030-05-01 08:00:00";
    const std::int64_t id = store.Publish(topic, "2013-01-01 00:00:00");
    EXPECT_EQ(connection.GetTableString("SELECT StartDate || '|' || IFNULL(EndDate, 'NULL') FROM Topic"),
              "2030-05-01 08:00:00|NULL");
    auto loaded = store.Load(id);
    ASSERT_TRUE(loaded.has_value());
    loaded->startDate = "";
    loaded->endDate = "2030-06-01 00:00:00";
    // Clearing the start and setting an end on Save swaps which column is NULL.
    ASSERT_TRUE(store.Save(id, *loaded, "2013-01-02 00:00:00"));
    EXPECT_EQ(connection.GetTableString("SELECT IFNULL(StartDate, 'NULL') || '|' || EndDate FROM Topic"),
              "NULL|2030-06-01 00:00:00");
}

}  // namespace
