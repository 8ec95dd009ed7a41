// content.json as a teacher edits it by hand: every fault is reported at once, each at the line
// and column of the value at fault, and loading refuses the file listing them all.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "backend/content_store.h"
#include "tests/backend/backend_fixture.h"

namespace orvana::backend::testing {
namespace {

const char* const kValidContent = R"({
  "users": [
    {"uid": "guru", "name": "Bu Guru", "email": "guru@example.org"}
  ],
  "classrooms": [
    {"uid": "kls", "name": "Kelas", "author": "Bu Guru", "owner_uid": "guru",
     "code": "123456", "scenes": ["scn-a"], "members": ["guru"]}
  ],
  "scenes": [
    {"uid": "scn-a", "name": "Kubus", "owner_uid": "guru", "author": "Bu Guru",
     "quiz": {"question_time_limit_minutes": 5,
              "questions": [{"text": "?", "choices": ["a", "b"], "answers": [1]}]}}
  ]
})";

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

// The text at a problem's line and column, to its line's end.
std::string TextAt(const std::string& text, const ContentProblem& problem) {
    std::istringstream lines(text);
    std::string line;
    for (std::size_t i = 0; i < problem.at.line; ++i)
        std::getline(lines, line);
    return problem.at.column >= 1 ? line.substr(problem.at.column - 1) : "";
}

std::vector<ContentProblem> ReadProblems(const std::filesystem::path& dir,
                                         const std::string& text) {
    std::ofstream(dir / "content.json") << text;
    std::vector<ContentProblem> problems;
    ContentStore::Read(dir / "content.json", "content.json", problems);
    return problems;
}

TEST(ContentChecks, EachFaultIsPlacedAtItsValue) {
    auto dir = TestBackend::NewTempDir("content");
    EXPECT_TRUE(ReadProblems(dir, kValidContent).empty());
    struct Case {
        std::string from, to;
        std::string message;
        std::string at;
    } cases[] = {
        {"\"code\": \"123456\"", "\"code\": \"12ab\"",
         "classrooms[0].code must be a string of digits", "\"12ab\""},
        {"\"code\": \"123456\"", "\"code\": 123456", "classrooms[0].code must be a string",
         "123456"},
        {"\"question_time_limit_minutes\": 5", "\"question_time_limit_minutes\": \"5\"",
         "scenes[0].quiz.question_time_limit_minutes must be a whole number", "\"5\""},
        {"\"answers\": [1]", "\"answers\": [2]",
         "scenes[0].quiz.questions[0].answers[0] names a choice that does not exist", "2]"},
        {"\"name\": \"Kubus\"", "\"name\": \"a/b\"",
         "scenes[0].name must be usable as one folder name", "\"a/b\""},
        {"\"members\": [\"guru\"]", "\"members\": [\"murid\"]",
         "classrooms[0].members names unknown user murid", "[\"murid\"]"},
        {"\"author\": \"Bu Guru\",\n     \"quiz\"", "\"quiz\"", "scenes[0].author is missing",
         "{\"uid\": \"scn-a\""},
        {"\"scenes\": [\"scn-a\"]", "\"scenes\": [\"scn-a\",]",
         "syntax error while parsing value - unexpected ']'; expected '[', '{', or a literal "
         "(in classrooms[0].scenes[1])",
         "]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        const std::string text = Replaced(kValidContent, c.from, c.to);
        const auto problems = ReadProblems(dir, text);
        ASSERT_EQ(problems.size(), 1u) << problems[0].ToString();
        EXPECT_TRUE(problems[0].IsError());
        EXPECT_NE(problems[0].message.find(c.message), std::string::npos) << problems[0].message;
        EXPECT_EQ(TextAt(text, problems[0]).substr(0, c.at.size()), c.at) << problems[0].ToString();
    }
}

TEST(ContentChecks, LoadingListsEveryProblemNotOnlyTheFirst) {
    auto dir = TestBackend::NewTempDir("content");
    std::string text = Replaced(kValidContent, "\"code\": \"123456\"", "\"code\": \"x\"");
    text = Replaced(text, "\"uid\": \"scn-a\", \"name\": \"Kubus\"",
                    "\"uid\": \"scn-a\", \"name\": \"..\"");
    text = Replaced(text, "\"answers\": [1]", "\"answers\": []");
    std::ofstream(dir / "content.json") << text;
    try {
        ContentStore::Load(dir / "content.json");
        FAIL() << "a faulty content file loads";
    } catch (const std::runtime_error& error) {
        const std::string file = (dir / "content.json").string();
        EXPECT_EQ(std::string(error.what()),
                  file + ":7:14: error: classrooms[0].code must be a string of digits\n" + file +
                      ":10:30: error: scenes[0].name must be usable as one folder name " +
                      "(no '/', '\\', '..')\n" + file +
                      ":12:77: error: scenes[0].quiz.questions[0].answers must name at least " +
                      "one correct choice");
    }
    std::ofstream(dir / "content.json") << "[1,";
    EXPECT_THROW(ContentStore::Load(dir / "content.json"), std::runtime_error);
}

}  // namespace
}  // namespace orvana::backend::testing
