// Tests of questionnaire files: the round trip, the checks with their places, attachments.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "core/authoring/Base64.h"
#include "core/authoring/QuestionnaireFile.h"
#include "tests/support/TestDatabase.h"

namespace {

using namespace core::authoring;
using nlohmann::json;

// A questionnaire of every question type, with a part, as the windows store it.
const char* const SampleRows =
    "INSERT INTO Category (ParentID, Name) VALUES (1, '小测');"
    "INSERT INTO Questionnaire (CategoryID, Title, Content, Evaluation, Score, CreateDate) VALUES (3, "
    "'样卷', "
    "'说明\r\n两行', '答案', 30, '2024-01-01 00:00:00');"
    "INSERT INTO QuestionPart (QuestionnaireID, Title, Intro) VALUES (1, '第一部分', '介绍<br>二');"
    "INSERT INTO Question (QuestionnaireID, QuestionTypeID, SpecialAnswer, Required, MaxChoiceCount, Title, "
    "Intro, "
    "Content, Answer, MNO, SNO, Score, SubScore) VALUES "
    "(1, 1, 0, 1, 0, '单选题', '', '甲`乙`丙', 'B', 1, 1, 10, ''),"
    "(1, 2, 1, 3, 0, '多选题', '可多选<br>二', 'A`B`C`D', 'A`C', 1, 2, 10, '5'),"
    "(1, 3, 1, 2, 0, '特殊题', '', '好`中`差', '', 0, 3, 10, '10`5.5`0'),"
    "(1, 1, 0, 0, 0, '无选项', '', '', '', 0, 4, 0, '');";

// Builds a text of `times` copies, and an empty text when times is 0 or less. The tests use it to
// get texts exactly at or just past a limit counted in characters. "题" is one character but three
// UTF-8 bytes.
std::string Repeat(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

// The attachment store and the file object both work on the test database's connection.
class QuestionnaireFileTest : public ::testing::Test {
protected:
    // Both helpers below read the stored rows through this connection.
    core::TSqliteConnection& Connection() { return m_database.Db().Connection(); }

    // Every stored column but the keys and CreateDate, parts by place and questions in order.
    std::string Snapshot(std::int64_t id) {
        // The first line of the snapshot is the category name and the questionnaire's texts and
        // score, joined by "|". IDs and CreateDate are left out so that two copies can compare
        // equal.
        std::string rows = Connection().GetTableString(
            "SELECT c.Name || '|' || q.Title || '|' || q.Content || '|' || q.Evaluation || '|' || q.Score "
            "FROM "
            "Questionnaire q JOIN Category c ON c.CategoryID = q.CategoryID WHERE QuestionnaireID = ?;",
            {id});
        // Parts are listed in QuestionPartID order, which is the order they were inserted.
        auto parts = Connection().GetTable(
            "SELECT Title || '|' || Intro FROM QuestionPart WHERE QuestionnaireID = ? ORDER BY "
            "QuestionPartID;",
            {id});
        for (; !parts->Eof(); parts->Next()) {
            rows += "\n" + parts->FieldAsString(0);
        }
        // A question's part is shown as the count of this questionnaire's parts with an id not
        // above its MNO, which is its 1-based place, and 0 when MNO is 0. For example, part id 1
        // in the sample and part id 2 in a copy both show as 1.
        auto questions = Connection().GetTable(
            "SELECT QuestionTypeID, SpecialAnswer, Required, MaxChoiceCount, Title, Intro, Content, Answer, "
            "(SELECT count(*) FROM QuestionPart p WHERE p.QuestionnaireID = q.QuestionnaireID AND "
            "p.QuestionPartID <= "
            "q.MNO AND q.MNO <> 0), SNO, Score, SubScore FROM Question q WHERE QuestionnaireID = ? ORDER BY "
            "SNO;",
            {id});
        for (; !questions->Eof(); questions->Next()) {
            rows += "\n";
            // Every column, the last included, is followed by "|".
            for (int c = 0; c < questions->ColumnCount(); ++c) {
                rows += questions->FieldAsString(c) + "|";
            }
        }
        return rows;
    }

    // The fixed creation date lets the tests see that an import stamps its own date instead of the
    // exported one.
    TImportResult Import(const std::string& document) {
        return m_file.Import(document, "2025-01-01 00:00:00");
    }

    // Members are built in the order they are declared, so the database exists before the
    // attachment store and the file object use its connection.
    testsupport::TestDatabase m_database;
    TAttachmentStore m_attachments{m_database.Db().Connection(), m_database.Folder().Paths().WebFolder()};
    TQuestionnaireFile m_file{m_database.Db().Connection(), m_attachments};
};

TEST_F(QuestionnaireFileTest, ExportThenImportStoresEqualColumns) {
    // The script creates category 3 and questionnaire 1 with one part and four questions.
    Connection().ExecuteScript(SampleRows);
    const std::string document = m_file.Export(1);
    const json parsed = json::parse(document);
    // The category is exported by name, not by CategoryID.
    EXPECT_EQ(parsed["category"], "小测");
    // In the order of the questionnaire page: questions without a part first, then by number.
    const json& questions = parsed["questions"];
    // The first question is SNO 3, which has no part. Its SubScore "10`5.5`0" is exported as an
    // array of numbers.
    EXPECT_EQ(questions[0]["subScore"], json({10, 5.5, 0}));
    // The options are the Content split at each backtick, so "好`中`差" gives 3.
    EXPECT_EQ(questions[0]["options"].size(), 3u);
    EXPECT_EQ(questions[0]["part"], 0);
    // The fourth question is SNO 2, the multiple choice question in part 1. Its answer "A`C" is
    // written with a comma.
    EXPECT_EQ(questions[3]["answer"], "A,C");
    // A one-value SubScore "5" is exported as the plain number 5, not as an array.
    EXPECT_EQ(questions[3]["subScore"], 5);
    // "part" is the part's place in the file, not its QuestionPartID.
    EXPECT_EQ(questions[3]["part"], 1);

    const TImportResult result = Import(document);
    ASSERT_TRUE(result.faults.empty()) << result.faults.front().Text();
    // An import always makes a new questionnaire and never overwrites the one it came from.
    EXPECT_NE(result.questionnaireId, 1);
    EXPECT_EQ(Snapshot(result.questionnaireId), Snapshot(1));
    EXPECT_EQ(Connection().GetTableString("SELECT CreateDate FROM Questionnaire WHERE QuestionnaireID = ?;",
                                          {result.questionnaireId}),
              "2025-01-01 00:00:00");
    // Exporting an id with no questionnaire throws std::invalid_argument.
    EXPECT_THROW(m_file.Export(99), std::invalid_argument);
}

TEST_F(QuestionnaireFileTest, ImportStoresWhatTheEditorsWould) {
    // One document exercises each conversion the editors apply. The title is trimmed, the category
    // is new, the intro and an option hold line breaks, and the answer is lower case, unsorted and
    // spaced.
    const TImportResult result = Import(R"({"format":1, "title":" 新卷 ", "category":"新类",
        "parts":[{"title":"部分","intro":"一\n二"}],
        "questions":[{"part":1, "sno":2, "type":2, "title":"多选", "options":["甲","乙\r\n续","丙"],
                      "answer":"c, a", "score":4, "subScore":1.50, "required":1}]})");
    ASSERT_TRUE(result.faults.empty()) << result.faults.front().Text();
    EXPECT_EQ(Connection().GetTableString("SELECT Title FROM Questionnaire;"), "新卷");
    // A category the database does not have is created at the top level, with ParentID 0.
    EXPECT_EQ(Connection().GetTableInt("SELECT ParentID FROM Category WHERE Name = '新类';"), 0);
    EXPECT_EQ(Connection().GetTableString("SELECT Intro FROM QuestionPart;"), "一<br>二");
    // The expected text shows several conversions at once. The CRLF in an option becomes <br>, "c,
    // a" becomes "A`C" and 1.50 becomes "1.5". The score 4 comes back as "4.0" through SQLite's
    // concatenation of a real. The last value is 1 because MNO holds the new part's id.
    EXPECT_EQ(
        Connection().GetTableString("SELECT Content || '|' || Answer || '|' || SubScore || '|' || Score || "
                                    "'|' || SpecialAnswer || '|' "
                                    "|| (MNO = (SELECT QuestionPartID FROM QuestionPart)) FROM Question;"),
        "甲`乙<br>续`丙|A`C|1.5|4.0|0|1");
}

TEST_F(QuestionnaireFileTest, EveryFaultIsReportedWithItsPlaceAndNothingIsStored) {
    // 27 options is one more than the letters A to Z.
    const std::string tooMany = json(std::vector<std::string>(27, "x")).dump();
    std::string tooManyValues;
    // The array becomes "[0" followed by a million ",0", so it holds 1000001 numbers.
    for (int i = 0; i < 1000000; ++i) {
        tooManyValues += ",0";
    }
    struct Case {
        std::string document;
        std::string fault;
    };
    // Each case pairs a document with the start of the fault it must produce. The cases cover keys
    // that differ only in case, an empty key, a part number when the file has no parts, a repeated
    // letter in another case, an invalid UTF-8 byte, deep nesting, NUL characters, and lengths
    // counted in characters.
    const std::vector<Case> cases = {
        {"not json", "(document): not valid UTF-8 JSON"},
        {"{\"format\":1, \"title\":\"\\u00e9\xff\"}", "(document): not valid UTF-8 JSON"},
        {R"({"format":2, "title":"t"})", "format: must be 1"},
        {R"({"format":1})", "title: missing"},
        {R"({"format":1, "title":"t", "Title":"x"})", "Title: unknown key"},
        {R"({"format":1, "title":"t", "":"x"})", "\"\": unknown key"},
        {R"({"format":1, "title":"t", "questions":[{"type":4, "title":"q"}]})",
         "questions[0].type: must be a whole number from 1 to 3"},
        {R"({"format":1, "title":"t", "questions":[{"title":"q"}]})", "questions[0].type: missing"},
        {R"({"format":1, "title":"t", "questions":[{"type":1, "title":"q", "part":1}]})",
         "questions[0].part: must be a whole number from 0 to 0"},
        {R"({"format":1, "title":"t", "questions":[{"type":1,"title":"q"},{"type":1,"title":"q","options":["a","b"],"answer":"C"}]})",
         "questions[1].answer: \"C\" is not the letter of an option (A to B)"},
        {R"({"format":1, "title":"t", "questions":[{"type":1, "title":"q", "options":["a","b"], "answer":"A,B"}]})",
         "questions[0].answer: a single choice question has one correct letter"},
        {R"({"format":1, "title":"t", "questions":[{"type":2, "title":"q", "options":["a","b"], "answer":"A,a"}]})",
         "questions[0].answer: \"a\" is given twice"},
        {R"({"format":1, "title":"t", "questions":[{"type":2, "title":"q", "options":)" + tooMany + "}]}",
         "questions[0].options: at most 26 options (A to Z)"},
        {R"({"format":1, "title":"t", "questions":[{"type":1, "title":"q", "options":["a`b"]}]})",
         "questions[0].options[0]: must not contain the character `"},
        {R"({"format":1, "title":"t", "questions":[{"type":2, "title":"q", "options":["a"], "subScore":[1]}]})",
         "questions[0].subScore: must be a number for a multiple choice question"},
        {R"({"format":1, "title":"t", "questions":[{"type":3, "title":"q", "options":["a"], "subScore":[1,2]}]})",
         "questions[0].subScore: has more numbers than the question has options"},
        {R"({"format":1, "title":"t", "questions":[{"type":1, "title":"q", "subScore":1}]})",
         "questions[0].subScore: only multiple choice (2) and special single choice (3) questions have one"},
        {R"({"format":1, "title":"t", "questions":[{"type":1, "title":"q", "required":1}]})",
         "questions[0].required: an option cannot be required of a question without options"},
        {R"({"format":1, "title":"t", "questions":[{"type":1, "title":"q", "options":["a"], "required":3}]})",
         "questions[0].required: the free text cannot be required when freeText is false"},
        {R"({"format":1, "title":"t", "questions":[{"type":1, "title":"q", "score":"5"}]})",
         "questions[0].score: must be a number"},
        {R"({"format":1, "title":"t", "questions":[{"type":1, "title":" ", "sno":-1}]})",
         "questions[0].sno: must be a whole number from 0 to 2147483647"},
        {R"({"format":1, "title":"t", "attachments":[{"path":"../../x.png", "data":"AAAA"}]})",
         "attachments[0].path: must be Attachment/Questionnaire/<name> or Attachment/Question/<name>"},
        {R"({"format":1, "title":"t", "attachments":[{"path":"Attachment/Question/x.html", "data":"AAAA"}]})",
         "attachments[0].path: must name a picture, .swf, .wmv, .rm or .rmvb file"},
        {R"({"format":1, "title":"t", "attachments":[{"path":"Attachment/Question/x.png", "data":"A*=="}]})",
         "attachments[0].data: must be base64"},
        // Hostile shapes: refused with the place before any value is built.
        {R"({"format":1, "title":"t", "parts":)" + std::string(100000, '[') + std::string(100000, ']') + "}",
         "parts[0][0][0]: nested deeper than a questionnaire file goes"},
        {R"({"format":1, "title":"t", "questions":[{"type":1, "title":"q", "options":[{"x":1}]}]})",
         "questions[0].options[0]: nested deeper than a questionnaire file goes"},
        {"[0" + tooManyValues + "]", "(document): holds more than 1000000 values"},
        {R"({"format":1, "title":"a\u0000b"})", "title: must not contain the character NUL"},
        {R"({"format":1, "title":"t", "questions":[{"type":1, "title":"q", "options":["a","b\u0000c"]}]})",
         "questions[0].options[1]: must not contain the character NUL"},
        {R"({"format":1, "title":"t", "ti\u0000tle":1})", "ti\\u0000tle: must not contain the character NUL"},
        // Texts longer than their columns (characters, not bytes).
        {R"({"format":1, "title":")" + Repeat("题", 501) + "\"}", "title: longer than 500 characters"},
        {R"({"format":1, "title":"t", "category":")" + Repeat("类", 21) + "\"}",
         "category: longer than 20 characters"},
        {R"({"format":1, "title":"t", "parts":[{"title":"p", "intro":")" + Repeat("x", 100001) + "\"}]}",
         "parts[0].intro: longer than 100000 characters"},
        {R"({"format":1, "title":"t", "questions":[{"type":1, "title":"q", "options":[")" +
             Repeat("x", 60000) + R"(", ")" + Repeat("y", 60000) + "\"]}]}",
         "questions[0].options: longer than 100000 characters"},
        {R"({"format":1, "title":"t", "attachments":[{"path":"Attachment/Question/x.png", "name":")" +
             Repeat("名", 256) + R"(", "data":"AAAA"}]})",
         "attachments[0].name: longer than 255 characters"},
    };
    // Every case goes through the same import. Later cases must not be affected by earlier ones,
    // which holds only if failed imports store nothing.
    for (const Case& c : cases) {
        const TImportResult result = Import(c.document);
        // A questionnaireId of 0 means nothing was stored.
        EXPECT_EQ(result.questionnaireId, 0) << c.document;
        // The fault only has to start with the expected text, so a fault that adds detail after it
        // still matches.
        const bool found = std::any_of(result.faults.begin(), result.faults.end(),
                                       [&](const TFileFault& f) { return f.Text().rfind(c.fault, 0) == 0; });
        EXPECT_TRUE(found) << c.document << "\nwanted: " << c.fault
                           << "\ngot: " << (result.faults.empty() ? "nothing" : result.faults.front().Text());
        // The window shows every fault in Chinese.
        for (const TFileFault& fault : result.faults) {
            EXPECT_FALSE(fault.chinese.empty()) << fault.Text();
            EXPECT_NE(fault.chinese, fault.english) << fault.Text();
        }
    }
    // After every case has failed, the database has no questionnaire or attachment row, so no case
    // stored part of its rows.
    EXPECT_EQ(Connection().GetTableInt("SELECT count(*) FROM Questionnaire;"), 0);
    EXPECT_EQ(Connection().GetTableInt("SELECT count(*) FROM Attachment;"), 0);
}

// The kinds that take a SubScore are named from the kind table, in both languages.
TEST_F(QuestionnaireFileTest, ASubScoreOnASingleChoiceNamesTheKindsThatTakeOne) {
    const TImportResult result =
        Import(R"({"format":1, "title":"t", "questions":[{"type":1, "title":"q", "subScore":1}]})");
    // A SubScore on a single choice question gives exactly one fault.
    ASSERT_EQ(result.faults.size(), 1u);
    // The Chinese text uses the full-width colon after the place.
    EXPECT_EQ(result.faults.front().ChineseText(),
              "questions[0].subScore：只有多选题（2）和特殊单选题（3）才有附加分值");
}

// The limits are inclusive: exactly 500 characters of title and 20 of category are accepted and
// stored unchanged.
TEST_F(QuestionnaireFileTest, TextsUpToTheirLimitsAreStoredWhole) {
    const TImportResult result = Import(R"({"format":1, "title":")" + Repeat("题", 500) +
                                        R"(", "category":")" + Repeat("类", 20) + "\"}");
    ASSERT_TRUE(result.faults.empty()) << result.faults.front().Text();
    EXPECT_EQ(Connection().GetTableString("SELECT Title FROM Questionnaire;"), Repeat("题", 500));
}

// The 300 unknown keys give 300 faults. The list holds MaxListedFileFaults of them plus one
// summary fault that counts the rest, given here as 100.
TEST_F(QuestionnaireFileTest, AFileWithVeryManyFaultsListsTheFirstAndCountsTheRest) {
    std::string document = R"({"format":1, "title":"t")";
    for (int i = 0; i < 300; ++i) {
        document += ", \"k" + std::to_string(i) + "\":1";
    }
    const TImportResult result = Import(document + "}");
    ASSERT_EQ(result.faults.size(), MaxListedFileFaults + 1);
    EXPECT_EQ(result.faults.front().Text(), "k0: unknown key");
    EXPECT_EQ(result.faults.back().Text(), "(document): and 100 more faults");
    EXPECT_EQ(result.faults.back().ChineseText(), "(document)：另有 100 处错误");
}

TEST_F(QuestionnaireFileTest, AFileTooLargeOrNoFileAtAllIsRefusedUnread) {
    namespace fs = std::filesystem;
    const std::string folder = m_database.Folder().Folder();
    m_database.Folder().WriteFile("big.json", "{}");
    // The file grows to one byte past MaxQuestionnaireFileBytes without data being written, so the
    // size check alone has to refuse it.
    fs::resize_file(folder + "big.json", MaxQuestionnaireFileBytes + 1);  // sparse: nothing is written
    // Two links that point at each other can never resolve to a file.
    fs::create_symlink(folder + "loop-b.json", folder + "loop-a.json");
    fs::create_symlink(folder + "loop-a.json", folder + "loop-b.json");
    // A folder with a .json name also has to be refused.
    fs::create_directory(folder + "folder.json");
    const struct {
        std::string path;
        const char* english;
    } cases[] = {{folder + "big.json", "is 64.1 MB, larger than the 64 MB"},
                 {folder + "loop-a.json", "cannot read"},
                 {folder + std::string(300, 'x') + ".json", "cannot read"},
                 {folder + "folder.json", "cannot read"},
                 {folder + "missing.json", "cannot read"}};
    // Each path must make ReadQuestionnaireFileText throw QuestionnaireFileError, with the
    // expected English and a Chinese text. Returning normally counts as a failure. One of the
    // paths has a 300-character name, longer than a single file name may usually be.
    for (const auto& c : cases) {
        try {
            ReadQuestionnaireFileText(c.path);
            ADD_FAILURE() << c.path << " was read";
        } catch (const QuestionnaireFileError& error) {
            EXPECT_NE(std::string(error.what()).find(c.english), std::string::npos) << error.what();
            EXPECT_FALSE(error.Chinese().empty());
        }
    }
    m_database.Folder().WriteFile("small.json", "{\"format\":1}");
    // A small file comes back byte for byte.
    EXPECT_EQ(ReadQuestionnaireFileText(folder + "small.json"), "{\"format\":1}");
}

TEST_F(QuestionnaireFileTest, AttachmentsTravelInsideTheFileAndGetNewNames) {
    Connection().ExecuteScript(SampleRows);
    // The explicit length of 9 keeps the NUL and control bytes in the picture data.
    m_database.Folder().WriteFile("in/logo.gif", std::string("GIF89a\0\1\2", 9));
    const TAttachment picture = m_attachments.Insert({OwnerKind::Question, "1", {}}, MediaKind::Image,
                                                     m_database.Folder().Folder() + "in/logo.gif");
    // A second copy of the same picture is stored, but no text refers to it.
    m_attachments.Insert({OwnerKind::Question, "1", {}}, MediaKind::Image,
                         m_database.Folder().Folder() + "in/logo.gif");
    // Only SNO 1's intro holds the first picture's HTML.
    Connection().Execute("UPDATE Question SET Intro = ? WHERE SNO = 1;", {picture.html});

    const std::string document = m_file.Export(1);
    const json parsed = json::parse(document);
    // Only the file that a text refers to travels, so the second copy is left out.
    ASSERT_EQ(parsed["attachments"].size(), 1u);  // only the file a text refers to
    EXPECT_EQ(parsed["attachments"][0]["path"], picture.filePath);
    EXPECT_EQ(parsed["attachments"][0]["name"], "logo.gif");

    const TImportResult result = Import(document);
    ASSERT_TRUE(result.faults.empty()) << result.faults.front().Text();
    // Imported attachments are renamed with the new questionnaire's id.
    const std::string prefix = "Attachment/Question/Question_" + std::to_string(result.questionnaireId) + "_";
    const std::string newPath = Connection().GetTableString(
        "SELECT FilePath FROM Attachment WHERE instr(FilePath, ?) > 0;", {prefix});
    ASSERT_FALSE(newPath.empty());
    EXPECT_EQ(m_database.Folder().ReadFile("Web/" + newPath), std::string("GIF89a\0\1\2", 9));
    // The intro is rewritten to point at the renamed file.
    EXPECT_EQ(Connection().GetTableString("SELECT Intro FROM Question WHERE QuestionnaireID = ? AND SNO = 1;",
                                          {result.questionnaireId}),
              "<img src=\"/" + newPath + "\" border=\"0\">");
}

TEST(Base64, EncodesAndDecodesEveryLength) {
    // The 12 bytes include NUL and 0xff, and encoding every prefix from 0 to 12 bytes covers each
    // padding case.
    const std::string bytes("\0\xff\x10 base64!", 12);
    for (std::size_t n = 0; n <= bytes.size(); ++n) {
        const std::string part = bytes.substr(0, n);
        EXPECT_EQ(DecodeBase64(EncodeBase64(part)), part) << n;
    }
    // "Man" needs no padding, while "Ma" needs one "=".
    EXPECT_EQ(EncodeBase64("Man"), "TWFu");
    EXPECT_EQ(EncodeBase64("Ma"), "TWE=");
    // These inputs are refused: a length that is not a multiple of 4, padding in the middle, too
    // much padding, a trailing newline, and "-", which is outside the standard alphabet.
    for (const char* bad : {"TWE", "TW=u", "T===", "TWFu\n", "TW-u"}) {
        EXPECT_FALSE(DecodeBase64(bad)) << bad;
    }
}

}  // namespace
