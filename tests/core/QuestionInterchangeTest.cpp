// Tests of GIFT and Aiken files: each construct read into our questionnaire document, faults with their
// line, questions we cannot hold left out (or refusing the file when strict), and the GIFT round trip.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/Gbk.h"
#include "core/NumberText.h"
#include "core/authoring/QuestionInterchange.h"
#include "core/authoring/QuestionnaireFile.h"
#include "core/authoring/TextLimits.h"
#include "tests/support/TestDatabase.h"

namespace {

using namespace core::authoring;
using nlohmann::json;

// Returns the one question of a read that must succeed. It fails the test, showing the first
// fault's text, when there are faults or when the question count is not one.
json OnlyQuestion(const TConvertedDocument& converted) {
    EXPECT_TRUE(converted.faults.empty())
        << (converted.faults.empty() ? "" : converted.faults[0].ChineseText());
    // A refused read leaves the document empty, and json::parse would throw on that; "{}" turns it
    // into a plain missing-questions failure.
    const json document = json::parse(converted.document.empty() ? "{}" : converted.document);
    if (!document.contains("questions") || document["questions"].size() != 1) {
        ADD_FAILURE() << "expected one question in " << converted.document;
        return json::object();
    }
    return document["questions"][0];
}

// One GIFT construct and the question it should become; options and subScore are compared as whole
// JSON values.
struct GiftCase {
    const char* name;
    const char* gift;
    int type;
    json options;
    const char* answer;
    json subScore;  // null: no subScore key
    bool freeText;
};

// Equal positive weights become a multiple choice (type 2), whose right letters share the weight
// as subScore, so 50% gives 0.5. Unequal weights become type 3, with a score per option equal to
// the weight over 100. T and FALSE become the options 对 and 错.
TEST(GiftRead, EachConstructBecomesTheQuestionWeCanHold) {
    const GiftCase cases[] = {
        {"single choice",
         "中国的首都？{=北京 ~上海 ~广州}",
         1,
         {"北京", "上海", "广州"},
         "A",
         nullptr,
         false},
        {"several lines, feedback dropped",
         "首都？{\n  ~上海#不对\n  =北京#对\n}",
         1,
         {"上海", "北京"},
         "B",
         nullptr,
         false},
        {"equal weights: partial credit",
         "语言？{~%50%C++ ~%-100%HTML ~%50%Python}",
         2,
         {"C++", "HTML", "Python"},
         "A,C",
         0.5,
         false},
        {"other weights: a score per option",
         "满意吗？{~%100%满意 ~%50%一般 ~%0%不满意}",
         3,
         {"满意", "一般", "不满意"},
         "",
         json::array({1, 0.5, 0}),
         false},
        {"true", "地球是圆的。{T}", 1, {"对", "错"}, "A", nullptr, false},
        {"false with feedback", "太阳绕地球转。{FALSE#错了}", 1, {"对", "错"}, "B", nullptr, false},
        {"essay", "谈谈你的看法。{}", 1, json::array(), "", nullptr, true},
        {"escapes", "1 \\= 1？\\{x\\} a\\:b{=是\\~的 ~不\\#是}", 1, {"是~的", "不#是"}, "A", nullptr, false},
        {"title and plain text escaped",
         "::Q1::[plain]<b>粗</b>\\n下一行{=a ~b}",
         1,
         {"a", "b"},
         "A",
         nullptr,
         false},
        {"html kept", "::Q1::[html]<b>粗</b>{=<i>a</i> ~b}", 1, {"<i>a</i>", "b"}, "A", nullptr, false},
        {"markdown escaped", "[markdown]**a** < b{=x ~y}", 1, {"x", "y"}, "A", nullptr, false},
    };
    // Titles are matched to cases by position, so the two arrays must stay in the same order.
    // Plain and markdown text is HTML-escaped, with a backslash-n turned into <br>, while [html]
    // text is kept.
    const char* titles[] = {"中国的首都？",   "首都？",         "语言？",
                            "满意吗？",       "地球是圆的。",   "太阳绕地球转。",
                            "谈谈你的看法。", "1 = 1？{x} a:b", "&lt;b&gt;粗&lt;/b&gt;<br>下一行",
                            "<b>粗</b>",      "**a** &lt; b"};
    std::size_t i = 0;
    for (const GiftCase& c : cases) {
        SCOPED_TRACE(c.name);
        const json q = OnlyQuestion(ReadGift(c.gift, {}));
        EXPECT_EQ(q.value("title", ""), titles[i++]);
        EXPECT_EQ(q.value("type", 0), c.type);
        EXPECT_EQ(q.value("options", json()), c.options);
        EXPECT_EQ(q.value("answer", ""), c.answer);
        // A missing subScore compares as JSON null, which is the value the cases use for no key.
        EXPECT_EQ(q.contains("subScore") ? q["subScore"] : json(), c.subScore);
        EXPECT_EQ(q.value("freeText", false), c.freeText);
    }
}

// The comment lines are skipped and "$course$/top/" is dropped from the category. The doubled
// slash comes out as one slash inside the name. The fallback title applies until a title is set.
TEST(GiftRead, TitleCategoryAndScoresOfTheQuestionnaire) {
    const std::string gift =
        "// a comment\n$CATEGORY: $course$/top/期末//补考\n\n::a::一？{=x ~y}\n\n// between\n二？{~%50%x "
        "~%50%y ~z}\n\n三？{}\n";
    TInterchangeSettings settings;
    settings.fallbackTitle = "题库";
    json document = json::parse(ReadGift(gift, settings).document);
    EXPECT_EQ(document["title"], "题库");
    EXPECT_EQ(document["category"], "期末/补考");
    EXPECT_EQ(document["questions"].size(), 3u);
    EXPECT_EQ(document["score"], 2);  // one point a graded question; the essay counts nothing yet
    settings.title = "给定的标题";
    document = json::parse(ReadGift(gift, settings).document);
    EXPECT_EQ(document["title"], "给定的标题");
}

// Four kinds are left out, each with its line and kind: matching, numeric, a short answer with
// only "=" choices, and a blank in the middle of a sentence. That leaves one question. Strict
// settings turn the same four into faults and give no document.
TEST(GiftRead, KindsWeCannotHoldAreLeftOutOrRefuseTheFileWhenStrict) {
    const std::string gift =
        "配对。{=猫 -> 喵 =狗 -> 汪 ~鸭 -> 嘎}\n\n数字？{#3:1}\n\n名字？{=张三 =张3}\n\n北京是{=中国 "
        "~日本}的首都。\n\n"
        "留下的。{=a ~b}\n";
    const TConvertedDocument lenient = ReadGift(gift, {});
    ASSERT_TRUE(lenient.faults.empty());
    ASSERT_EQ(lenient.skipped.size(), 4u);
    EXPECT_NE(lenient.skipped[0].find("第 1 行"), std::string::npos);
    EXPECT_NE(lenient.skipped[0].find("匹配题"), std::string::npos);
    EXPECT_NE(lenient.skipped[1].find("第 3 行"), std::string::npos);
    EXPECT_NE(lenient.skipped[2].find("简答题"), std::string::npos);
    EXPECT_NE(lenient.skipped[3].find("填空题"), std::string::npos);
    EXPECT_EQ(json::parse(lenient.document)["questions"].size(), 1u);

    TInterchangeSettings strict;
    strict.strict = true;
    const TConvertedDocument refused = ReadGift(gift, strict);
    EXPECT_EQ(refused.faults.size(), 4u);
    EXPECT_TRUE(refused.document.empty());
}

// Each text yields exactly one fault, which must contain the line it names, and the whole text is
// refused. Weights beyond a double, 1e999 and 1e-400, are faults of their line rather than throws.
TEST(GiftRead, FaultsNameTheirLine) {
    using namespace std::string_literals;
    // The NUL case is a std::string literal, so its bytes after the \0 are kept; a char pointer
    // would end at the \0.
    const std::pair<std::string, const char*> cases[] = {
        {"a？{=x ~y}\n\n\n缺少右括号{=x ~y\n", "第 4 行"},
        {"a？{=x ~y}\n\nb？{x ~y}\n", "第 3 行"},
        {"a？{=x ~y}\n\nb？{~%200%x ~y}\n", "第 3 行"},
        {"a？{=x ~y}\n\nb？{~%1e999%x ~y}\n", "第 3 行"},
        {"a？{=x ~y}\n\nb？{~%1e-400%x =y}\n", "第 3 行"},
        {"a？{=x ~y}\n\nb？{=x ~}", "第 3 行：选项不能为空"},
        {"a？{=x ~y}\n\nb？{=x ~#只有反馈}", "第 3 行：选项不能为空"},
        {"{=x ~y}", "第 1 行"},
        {"a？{=x {~y}}", "第 1 行"},
        {"a？{=x`y ~z}", "第 1 行"},
        {"// only a comment\n", "没有可以导入的题目"},
        {"// questionnaire-server question [[[[[[1]]]]]]\na？{=x ~y}", "第 1 行"},
        {"a？{=\xff ~y}", "不是 UTF-8"},
        {"a？{=x ~y}\n\nb？{=x\0 ~y}"s, "第 3 行：有 NUL 字符"},
        {"a？{=x ~y}\n\n::::\n", "第 3 行：题目没有文字"},
    };
    for (const auto& [gift, place] : cases) {
        SCOPED_TRACE(gift);
        const TConvertedDocument converted = ReadGift(gift, {});
        ASSERT_EQ(converted.faults.size(), 1u);
        EXPECT_NE(converted.faults[0].ChineseText().find(place), std::string::npos)
            << converted.faults[0].ChineseText();
        EXPECT_TRUE(converted.document.empty());
    }
}

// Aiken options may be marked "A." or "B)", and their text is HTML-escaped. The ANSWER line gives
// the right letter of a single choice.
TEST(AikenRead, QuestionsWithTheirAnswerAndFaultsWithTheirLine) {
    const json q = OnlyQuestion(ReadAiken("中国的首都是？\nA. 北京\nB) 上海\nC. <广州>\nANSWER: A\n", {}));
    EXPECT_EQ(q["title"], "中国的首都是？");
    EXPECT_EQ(q["options"], json({"北京", "上海", "&lt;广州&gt;"}));
    EXPECT_EQ(q["answer"], "A");
    EXPECT_EQ(q["type"], 1);

    const std::pair<const char*, const char*> faults[] = {
        {"一？\nA. x\nB. \nANSWER: A\n", "第 3 行：选项不能为空"},
        {"一？\nA. x\nB. y\nANSWER: C\n", "第 4 行"},
        {"一？\nA. x\nB. y\nANSWER: A\n\n二？\nA. x\nC. y\nANSWER: A\n", "第 8 行"},
        {"一？\nA. x\nB. y\n", "第 1 行"},
        {"A. x\n", "第 1 行"},
        {"一？\nA. x\n多余的一行\nANSWER: A\n", "第 3 行"},
    };
    for (const auto& [aiken, place] : faults) {
        SCOPED_TRACE(aiken);
        const TConvertedDocument converted = ReadAiken(aiken, {});
        ASSERT_FALSE(converted.faults.empty());
        EXPECT_NE(converted.faults[0].ChineseText().find(place), std::string::npos)
            << converted.faults[0].ChineseText();
    }
}

// Reads a fixture as raw bytes from the source tree's fixture folder. An empty result fails the
// test, so a missing file is caught rather than read as an empty import.
std::string Fixture(const std::string& name) {
    std::ifstream file(std::string(QN_SOURCE_DIR) + "/tests/core/fixtures/interchange/" + name,
                       std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_FALSE(text.str().empty()) << name;
    return text.str();
}

// "type answer subScore options": a question in one line, to compare a file's questions at a glance.
std::string Summary(const json& q) {
    // Options are joined with "/", and "-" stands for no subScore. An array of scores is
    // bracketed, a single score is bare, and a free-text box adds " 框". A type 3 question with no
    // answer thus reads "3  [1,0.5,0] 上海/北京/广州", the empty answer leaving two spaces.
    std::string options;
    for (const auto& option : q.value("options", json::array())) {
        options += (options.empty() ? "" : "/") + option.get<std::string>();
    }
    std::string scores = "-";
    if (q.contains("subScore")) {
        scores.clear();
        // A single score is wrapped in a one-element array, so one loop formats both forms with
        // FormatNumber.
        for (const json& score : q["subScore"].is_array() ? q["subScore"] : json::array({q["subScore"]})) {
            scores += (scores.empty() ? "" : ",") + core::FormatNumber(score.get<double>());
        }
        scores = q["subScore"].is_array() ? "[" + scores + "]" : scores;
    }
    return std::to_string(q.value("type", 0)) + " " + q.value("answer", "") + " " + scores + " " + options +
           (q.value("freeText", false) ? " 框" : "");
}

// A fixture file and what reading it must give; an empty fault means the file is accepted.
struct CorpusCase {
    const char* file;
    std::vector<std::string> questions;  // Summary of each
    std::vector<std::string> lines;      // a text each warning or skipped line holds, in order
    std::string fault;                   // the one fault, when the file is refused
};

TEST(InterchangeCorpus, EachFileImportsAsOtherQuizSystemsReadIt) {
    const CorpusCase cases[] = {
        {"documentation.gift",
         {"1 A - 曹雪芹/罗贯中/施耐庵", "1 A - 中国/日本/印度", "1 A - 对/错", "1 B - 对/错",
          "2 A,B 0.5 二/三/四/六", "3  [1,0.5,0] 上海/北京/广州", "1  -  框", "1  -  框", "1  - ",
          "1 A - 是~的/不#是", "1 A - 甲/<b>乙</b>", "1 A - 对/错"},
         {"第 16 行：题目「一加一等于几？」是简答题", "第 18 行", "第 20 行", "第 26 行", "第 28 行"},
         ""},
        {"arrow-in-answer.gift", {"1 A - a-&gt;b/a&lt;-b"}, {}, ""},
        {"long-category.gift",
         {"1 A - 是/否"},
         {"第 1 行：类别名「Default for New Features」超过 20 个字符，缩短为「Default for New Feat」"},
         ""},
        {"long-text.gift", {"1 A - 对/错"}, {"第 1 行：题目文字超过 500 个字符"}, ""},
        {"format-tags.gift", {"1 A - blue/<i>red</i>/green"}, {}, ""},
        {"weights.gift",
         {"3  [1,0.5,-1] 满意/一般/不满意", "3  [1,-0.25] 是/不是", "2 A,B 0.25 苹果/香蕉/土豆",
          "2 A,B 0.125 二/四/三", "1 B - %abc%不是分值/x"},
         {"第 5 行：答案的分值（25%、75%）无法照样保存", "第 7 行：答案的分值（12.5%、87.5%）"},
         ""},
        {"empty-option.gift", {}, {}, "第 3 行：选项不能为空"},
        {"moodle-export.txt", {"1 A - 北京/上海"}, {}, ""},
        {"aiken-no-blank.txt", {"1 B - Incorrect/Correct/Also incorrect"}, {}, ""},
        {"unclosed-name.gift", {"1 A - x/y"}, {}, ""},
    };
    for (const CorpusCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string text = Fixture(c.file);
        // The text decides the format; the format taken from the file name serves only as the
        // fallback.
        const QuestionFileFormat format = FormatOfQuestionText(text, FormatOfQuestionFile(c.file));
        TInterchangeSettings settings;
        settings.fallbackTitle = "题库";
        const TConvertedDocument converted =
            format == QuestionFileFormat::Gift ? ReadGift(text, settings) : ReadAiken(text, settings);
        if (!c.fault.empty()) {
            ASSERT_EQ(converted.faults.size(), 1u);
            // A refused file must give exactly the expected fault text, line included.
            EXPECT_EQ(converted.faults[0].Text(), c.fault);
            continue;
        }
        ASSERT_TRUE(converted.faults.empty()) << converted.faults[0].Text();
        std::vector<std::string> questions;
        const json document = json::parse(converted.document);
        for (const json& q : document["questions"]) {
            questions.push_back(Summary(q));
        }
        EXPECT_EQ(questions, c.questions);
        // Warnings and skipped questions are compared in order by how they start (rfind at 0 is a
        // starts-with test), so a case names only the leading part of each message.
        ASSERT_EQ(converted.skipped.size(), c.lines.size()) << testing::PrintToString(converted.skipped);
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(converted.skipped[i].rfind(c.lines[i], 0), 0u) << converted.skipped[i];
        }
        // Every accepted import must also pass the questionnaire document checks.
        EXPECT_TRUE(CheckQuestionnaireDocument(converted.document).empty());
    }
}

// Text over the 500-character title limit continues in the intro instead of being lost, and the
// apostrophes come through unescaped.
TEST(InterchangeCorpus, LongTextContinuesInTheIntroAndApostrophesStayAsTyped) {
    const json q = OnlyQuestion(ReadGift(Fixture("long-text.gift"), {}));
    const std::string title = q["title"];
    const std::string intro = q["intro"];
    EXPECT_EQ(CharacterCount(title), 500u);
    EXPECT_TRUE(title.starts_with("这道题的文字很长：it's the teacher's text, don't escape it."));
    EXPECT_TRUE(intro.ends_with("Tom's end？"));
    const json document = json::parse(ReadGift(Fixture("documentation.gift"), {}).document);
    EXPECT_EQ(document["category"], "格式说明");
    EXPECT_EQ(document["score"], 9);  // the graded questions, a point each
}

// Each detection is given Json as the fallback, so "plain words", which is neither GIFT nor Aiken,
// gets it back. A comment, a $CATEGORY line or a ::name:: marks GIFT, and lettered options with an
// ANSWER line mark Aiken.
TEST(InterchangeFormat, TheContentDecidesBetweenGiftAndAiken) {
    const std::pair<const char*, QuestionFileFormat> cases[] = {
        {"::a:: b{=x ~y}", QuestionFileFormat::Gift},
        {"// x\nb？{\n=x\n~y\n}", QuestionFileFormat::Gift},
        {"$CATEGORY: a\n", QuestionFileFormat::Gift},
        {"b？\nA. x\nB. y\nANSWER: A\n", QuestionFileFormat::Aiken},
        {"plain words\n", QuestionFileFormat::Json},
    };
    for (const auto& [text, format] : cases) {
        EXPECT_EQ(FormatOfQuestionText(text, QuestionFileFormat::Json), format) << text;
    }
}

// DecodeTextFile drops a UTF-8 byte order mark, decodes GBK text, and refuses bytes that are
// neither.
TEST(QuestionFileText, UtfEightWithMarkAndGbkAreRead) {
    std::string text;
    ASSERT_TRUE(DecodeTextFile("\xEF\xBB\xBF题目", text));
    EXPECT_EQ(text, "题目");
    ASSERT_TRUE(DecodeTextFile(core::Utf8ToGbk("题目？{=对 ~错}"), text));
    EXPECT_EQ(text, "题目？{=对 ~错}");
    EXPECT_FALSE(DecodeTextFile("\xFF\xFF\xFF", text));
}

// Members are built in declaration order, so m_database must stay ahead of the attachment store
// and questionnaire file, which take its connection and folders.
class QuestionFileImportTest : public ::testing::Test {
protected:
    core::TSqliteConnection& Connection() { return m_database.Db().Connection(); }

    // The stored columns that must survive a round trip, questions in order.
    std::string Columns(std::int64_t id) {
        // Builds one string per questionnaire so that two can be compared whole. Parts and
        // questions are concatenated in page order, and only whether MNO is non-zero is kept, so
        // the part ids of two different questionnaires do not enter.
        return Connection().GetTableString(
            "SELECT q.Title || '|' || q.Content || '|' || q.Evaluation || '|' || q.Score || '|' || c.Name || "
            "'|' || (SELECT group_concat(Title || ':' || Intro, ';') FROM QuestionPart WHERE QuestionnaireID "
            "= "
            "q.QuestionnaireID) || '|' || (SELECT group_concat(QuestionTypeID || ',' || SpecialAnswer || ',' "
            "|| Required || ',' || Title || ',' || Intro || ',' || Content || ',' || Answer || ',' || (MNO "
            "<> "
            "0) || ',' || SNO || ',' || Score || ',' || SubScore, ';') FROM (SELECT * FROM Question WHERE "
            "QuestionnaireID = q.QuestionnaireID ORDER BY MNO, SNO)) FROM Questionnaire q JOIN Category c ON "
            "c.CategoryID = q.CategoryID WHERE QuestionnaireID = ?;",
            {id});
    }

    testsupport::TestDatabase m_database;
    TAttachmentStore m_attachments{m_database.Db().Connection(), m_database.Folder().Paths().WebFolder()};
    TQuestionnaireFile m_file{m_database.Db().Connection(), m_attachments};

    // Inserts one questionnaire with one part and seven questions that stress the exporters. They
    // include GIFT special characters in a title, options beginning with "%" or "[", and a
    // multiple choice. There is also a special choice with extra scores, a true-false, a free-text
    // question, a description without options and an arrow in an option. The questionnaire refers
    // to category 3 as the inserted category.
    void InsertSample() {
        Connection().ExecuteScript(
            "INSERT INTO Category (ParentID, Name) VALUES (1, '小测/一');"
            "INSERT INTO Questionnaire (CategoryID, Title, Content, Evaluation, Score, CreateDate) VALUES "
            "(3, "
            "'样卷', '说明<br>两行', '答案', 100, '2024-01-01 00:00:00');"
            "INSERT INTO QuestionPart (QuestionnaireID, Title, Intro) VALUES (1, '第一部分', '介绍<br>二');"
            "INSERT INTO Question (QuestionnaireID, QuestionTypeID, SpecialAnswer, Required, MaxChoiceCount, "
            "Title, Intro, Content, Answer, MNO, SNO, Score, SubScore) VALUES "
            "(1, 1, 0, 1, 0, '单选 {题} #1: a=b ~c \\ d', '', '%甲`乙`[丙]', 'B', 1, 1, 10, ''),"
            "(1, 2, 1, 3, 0, '多选题', '可多选<br>二', '%50 以上`B`C`D', 'A`C', 1, 2, 10, '3'),"
            "(1, 3, 1, 2, 0, '特殊题', '', '好`中`%差', '', 0, 3, 10, '10`5.5`-2'),"
            "(1, 1, 0, 0, 0, '判断', '', '对`错', 'B', 0, 4, 2, ''),"
            "(1, 1, 1, 2, 0, '问答', '', '', '', 0, 5, 0, ''),"
            "(1, 1, 0, 0, 0, '说明文字', '', '', '', 0, 6, 0, ''),"
            "(1, 1, 0, 0, 0, '箭头', '', 'a->b`c', 'A', 0, 7, 1, '');");
    }

    // Exports questionnaire 1 in the format that the path's ending selects, keeping the questions
    // left out in m_leftOut for the tests to check.
    std::string Export(const char* path) {
        std::vector<std::string> leftOut;
        std::string text = ExportQuestionFile(m_file, path, 1, leftOut);
        m_leftOut = leftOut;
        return text;
    }

    // The answers of the stored questions, in page order: "type answer subScore".
    std::string Answers(std::int64_t id) {
        // Holds answers, extra scores and options only, so the edit test can see which of them
        // came from the file's text.
        return Connection().GetTableString(
            "SELECT group_concat(QuestionTypeID || ' ' || Answer || ' ' || SubScore || ' ' || Content, ';') "
            "FROM "
            "(SELECT * FROM Question WHERE QuestionnaireID = ? ORDER BY MNO, SNO);",
            {id});
    }

    std::vector<std::string> m_leftOut;
};

TEST_F(QuestionFileImportTest, GiftExportImportsBackAnEqualQuestionnaire) {
    InsertSample();
    const std::string gift = Export("out.gift");
    // {F} is the false answer of the true-false question 判断.
    EXPECT_NE(gift.find("{F}"), std::string::npos);
    // Texts that other readers would take for a weight or a format tag, written so that they read them whole.
    EXPECT_NE(gift.find("~%0%%甲"), std::string::npos) << gift;
    EXPECT_NE(gift.find("~[html][丙]"), std::string::npos) << gift;
    EXPECT_NE(gift.find("~%50%%50 以上"), std::string::npos) << gift;
    EXPECT_NE(gift.find("=a-&gt;b"), std::string::npos) << gift;
    // The slash in the category name is doubled, which the reader takes back as one slash.
    EXPECT_NE(gift.find("$CATEGORY: 小测//一"), std::string::npos);
    const TQuestionFileImport imported =
        ImportQuestionFile(m_file, "back.gift", gift, {}, "2025-01-01 00:00:00");
    ASSERT_TRUE(imported.faults.empty()) << imported.faults[0].Text();
    EXPECT_TRUE(imported.skipped.empty()) << imported.skipped[0];
    ASSERT_NE(imported.questionnaireId, 0);
    // The reimport must store every compared column exactly as the original has it.
    EXPECT_EQ(Columns(imported.questionnaireId), Columns(1));

    // Without our comments another system still sees each question's kind and right answers.
    std::string plain;
    std::istringstream lines(gift);
    // Dropping our "// " comment lines removes the stored placement, so ReadGift judges each
    // question from its GIFT text alone.
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("// ", 0) != 0) {
            plain += line + "\n";
        }
    }
    const TConvertedDocument other = ReadGift(plain, {});
    ASSERT_TRUE(other.faults.empty());
    const json questions = json::parse(other.document)["questions"];
    ASSERT_EQ(questions.size(), 7u);
    // In page order: the questions without a part first. The best option of a special single choice is the
    // one "=" answer; 5.5 of 10 is no grade others take.
    EXPECT_EQ(Summary(questions[0]), "3  [1,0.6,-0.2] 好/中/%差");
    EXPECT_EQ(Summary(questions[1]), "1 B - 对/错");
    EXPECT_EQ(Summary(questions[2]), "1  -  框");
    EXPECT_EQ(Summary(questions[3]), "1  - ");
    EXPECT_EQ(Summary(questions[4]), "1 A - a-&gt;b/c");
    EXPECT_EQ(Summary(questions[5]), "1 B - %甲/乙/[丙]");
    EXPECT_EQ(Summary(questions[6]), "2 A,C 0.5 %50 以上/B/C/D");
}

TEST_F(QuestionFileImportTest, AQuestionEditedInTheFileIsReadFromItsText) {
    InsertSample();
    std::string gift = Export("out.gift");
    // Each replacement must find its text, so a change in the export's layout shows up as a
    // failure rather than an edit that never happened.
    auto replace = [&](const std::string& from, const std::string& to) {
        const std::size_t at = gift.find(from);
        ASSERT_NE(at, std::string::npos) << from << gift;
        gift.replace(at, from.size(), to);
    };
    // The right answer moved from 乙 to [丙]; the special single choice cut to two options, its second
    // weight changed; the true-false question deleted.
    replace("\t=乙\n\t~[html][丙]", "\t~乙\n\t=[html][丙]");
    replace("\t~%60%中\n\t~%-20%%差", "\t~%25%中");
    // The true-false question is cut out from our comment before its "::Q4::" name through the
    // blank line that ends it, so neither its text nor its placement remains.
    const std::size_t judged = gift.find("::Q4::");
    gift.erase(gift.rfind("// questionnaire-server question", judged),
               gift.find("\n\n", judged) + 2 - gift.rfind("// questionnaire-server question", judged));
    const TQuestionFileImport imported =
        ImportQuestionFile(m_file, "edited.gift", gift, {}, "2025-01-01 00:00:00");
    ASSERT_TRUE(imported.faults.empty()) << imported.faults[0].Text();
    // Only the two questions whose text changed are reported, each with its line; the deleted one
    // leaves no message.
    ASSERT_EQ(imported.skipped.size(), 2u);
    for (const std::string& line : imported.skipped) {
        EXPECT_TRUE(line.ends_with("行：题目已在文件中修改，按文件中的答案导入")) << line;
        EXPECT_TRUE(line.starts_with("第 ")) << line;
    }
    // Number, part and required state still come from our comment; the answers and scores from the text.
    EXPECT_EQ(Answers(imported.questionnaireId),
              "3  1`0.25 好`中;1   ;1   ;1 A  a->b`c;1 C  %甲`乙`[丙];2 A`C 3 %50 以上`B`C`D");
    // Six questions remain, with SNO 4 gone, and each keeps the required state and part membership
    // written in its comment.
    EXPECT_EQ(Connection().GetTableString(
                  "SELECT group_concat(Required || ':' || (MNO <> 0), ',') FROM (SELECT * FROM Question "
                  "WHERE QuestionnaireID = ? ORDER BY SNO);",
                  {imported.questionnaireId}),
              "1:1,3:1,2:0,2:0,0:0,0:0");  // a point each for the edited ones, so the total is their sum
    // 13 is 1 each for the edited special choice and single choice, 1 for the arrow question and
    // 10 for the untouched multiple choice; the free-text question and the description add
    // nothing.
    EXPECT_EQ(Connection().GetTableString("SELECT Score FROM Questionnaire WHERE QuestionnaireID = ?;",
                                          {imported.questionnaireId}),
              "13");
}

TEST(GiftRead, AnEarlierExportsCommentWithoutDigestKeepsOnlyThePlacement) {
    const TConvertedDocument converted = ReadGift(
        "// questionnaire-server question {\"sno\":7,\"answer\":\"B\",\"score\":10}\n一？{=a ~b}\n", {});
    const json q = OnlyQuestion(converted);
    EXPECT_EQ(q["sno"], 7);
    EXPECT_EQ(q["answer"], "A");
    EXPECT_EQ(q["score"], 1);
    ASSERT_EQ(converted.skipped.size(), 1u);
    EXPECT_EQ(converted.skipped[0], "第 2 行：注释来自较早的导出，无法确认题目未被修改，按文件中的答案导入");
}

// Sixty repeats of ten characters make a 600-character title. The first 500 characters, 1500 UTF-8
// bytes at three to a character, stay in the title. The remaining 100 go before the comment's
// intro, joined to it by <br>.
TEST(GiftRead, AnEditedTextTooLongForATitleContinuesBeforeTheNotedIntro) {
    std::string title;
    for (int i = 0; i < 60; ++i) {
        title += "一二三四五六七八九十";
    }
    const json q = OnlyQuestion(ReadGift(
        "// questionnaire-server question {\"intro\":\"说明\",\"digest\":\"0\"}\n" + title + "{=a ~b}\n",
        {}));
    EXPECT_EQ(q["title"], title.substr(0, 1500));
    EXPECT_EQ(q["intro"], title.substr(1500) + "<br>说明");
}

// Aiken holds single choices only, so four questions are left out: the special choice, the
// multiple choice, the free-text question and the description. Questions outside a part come
// first. The arrow is written raw and comes back HTML-escaped.
TEST_F(QuestionFileImportTest, AikenExportHoldsTheSingleChoiceQuestionsAndReadsBack) {
    InsertSample();
    const std::string aiken = Export("out.txt");
    EXPECT_EQ(aiken,
              "判断\nA. 对\nB. 错\nANSWER: B\n\n箭头\nA. a->b\nB. c\nANSWER: A\n\n"
              "单选 {题} #1: a=b ~c \\ d\nA. %甲\nB. 乙\nC. [丙]\nANSWER: B\n\n");
    ASSERT_EQ(m_leftOut.size(), 4u);
    EXPECT_EQ(m_leftOut[0], "第 3 题「特殊题」不是单选题，Aiken 只有单选题，未导出");
    const TQuestionFileImport imported =
        ImportQuestionFile(m_file, "back.txt", aiken, {}, "2025-01-01 00:00:00");
    ASSERT_TRUE(imported.faults.empty()) << imported.faults[0].Text();
    EXPECT_EQ(Answers(imported.questionnaireId), "1 B  对`错;1 A  a-&gt;b`c;1 B  %甲`乙`[丙]");
}

// An option that is only a space fails the JSON import, and the fault gives the option's path.
TEST_F(QuestionFileImportTest, AnEmptyOptionIsRefusedInOurJsonToo) {
    const std::string document =
        R"({"format":1,"title":"t","questions":[{"part":0,"sno":1,"type":1,"title":"q","options":["a"," "],"answer":"A","score":1,"required":0}]})";
    const TImportResult result = m_file.Import(document, "2025-01-01 00:00:00");
    ASSERT_EQ(result.faults.size(), 1u) << result.faults[0].Text();
    EXPECT_EQ(result.faults[0].Text(), "questions[0].options[1]: must not be empty");

    // A trailing list separator, as the editor may store it, is no option and is not exported.
    Connection().ExecuteScript(
        "INSERT INTO Questionnaire (CategoryID, Title, Content, Evaluation, Score, CreateDate) VALUES (1, "
        "'t', '', "
        "'', 0, '2024-01-01 00:00:00');"
        "INSERT INTO Question (QuestionnaireID, QuestionTypeID, SpecialAnswer, Required, MaxChoiceCount, "
        "Title, "
        "Intro, Content, Answer, MNO, SNO, Score, SubScore) VALUES (1, 1, 0, 0, 0, 'q', '', 'a`b`', 'A', 0, "
        "1, 1, "
        "'');");
    // The stored "a`b`" ends in a separator, which gives no empty third option.
    EXPECT_EQ(json::parse(m_file.Export(1))["questions"][0]["options"], json({"a", "b"}));
}

// The comment's required value 7 passes the GIFT read but fails the stored checks. Their fault
// joins the question's line, 4, with its path in the document, and nothing is stored.
TEST_F(QuestionFileImportTest, FaultsOfTheStoredChecksNameTheLineOfTheirQuestion) {
    const std::string gift =
        "一？{=x ~y}\n\n// questionnaire-server question {\"required\": 7}\n二？{=x ~y}\n";
    const TQuestionFileImport imported =
        ImportQuestionFile(m_file, "q.gift", gift, {}, "2025-01-01 00:00:00");
    ASSERT_EQ(imported.faults.size(), 1u);
    EXPECT_TRUE(imported.skipped.empty());
    EXPECT_EQ(imported.faults[0].place, "第 4 行 questions[1].required");
    EXPECT_TRUE(imported.faults[0].Text().starts_with("第 4 行 questions[1].required："))
        << imported.faults[0].Text();
    EXPECT_EQ(imported.questionnaireId, 0);
    EXPECT_EQ(Connection().GetTableInt("SELECT count(*) FROM Questionnaire;"), 0);
}

}  // namespace
