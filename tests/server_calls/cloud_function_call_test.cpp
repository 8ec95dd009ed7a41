// The call convention with the fake transport: what goes on the wire (address, headers, body),
// how each kind of reply is classified, and waiting for a call inside a task.
#include "src/server_calls/cloud_function_call.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/storage/file_io.h"
#include "src/configuration/prefs_key.h"
#include "src/logging/log_handler.h"
#include "tests/support/call_fixture.h"

namespace orvana {
namespace {

using engine::FakeReply;
using Outcome = CloudFunctionCall::Outcome;

// Scripts a reply for an address, posts a call and checks both ends of the exchange: the request
// the transport recorded and the way the reply is read back. Most tests step the world until the
// call is done; those about addresses or refused tokens inspect the recorded requests without
// stepping. Tables of cases run inside one fixture, so a row has to clear or overwrite what the
// row before it left in the preferences and the transport. The last test waits from a coroutine
// instead of polling. The base ends in a slash, so a function name is appended directly.
constexpr const char* kFunctions = "http://127.0.0.1:8080/functions/";

class CloudFunctionCallTest : public testing::CallTest {
protected:
    // Sends the call and polls until its scripted reply has arrived.
    std::shared_ptr<CloudFunctionCall> Answered(std::shared_ptr<CloudFunctionCall> call) {
        // Ten steps bound the wait, so a call that never finishes fails the test instead of
        // hanging it. A call that is already done takes no step.
        for (int i = 0; i < 10 && !call->IsDone(); ++i)
            world.Step();
        // EXPECT rather than ASSERT, because an ASSERT macro cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(call->IsDone());
        return call;
    }
};

TEST_F(CloudFunctionCallTest, PostsTheDataWithJsonTypeAndTheBearerToken) {
    // An empty optional means absent, not blank: without a stored value the preference key is
    // missing, and without a given value the overload that takes no token is called.
    struct Case {
        const char* name;
        std::optional<std::string> stored;  // the preference "JWTToken"
        std::optional<std::string> given;   // the caller's token
        std::string authorization;
    };
    for (const Case& c :
         {Case{"stored token", "eyJ.stored", std::nullopt, "Bearer eyJ.stored"},
          Case{"no token stored", std::nullopt, std::nullopt, "Bearer "},
          Case{"caller's token wins", "eyJ.stored", "logger-token", "Bearer logger-token"}}) {
        SCOPED_TRACE(c.name);
        // The preference outlives a loop pass. Without this, "no token stored" would still find
        // "eyJ.stored" from the row before and send it.
        engine::PlayerPrefs::DeleteKey(PrefsKey::JWTToken);
        if (c.stored)
            engine::PlayerPrefs::SetString(PrefsKey::JWTToken, *c.stored);
        fake->ReplyToUrl(std::string(kFunctions) + "viewerGetClassroomList",
                         FakeReply::Ok(R"({"result":[]})"));
        OrvanaForm form;
        form.Fill("language", "English");
        auto call =
            Answered(c.given ? CloudFunctionCall::Post("viewerGetClassroomList", form, *c.given)
                             : CloudFunctionCall::Post("viewerGetClassroomList", form));
        // Requests pile up over the rows, so the newest one belongs to this row.
        const auto& request = *fake->Requests().back();
        EXPECT_EQ(request.Method(), "POST");
        EXPECT_EQ(request.Url(), std::string(kFunctions) + "viewerGetClassroomList");
        EXPECT_EQ(request.RequestHeader("Content-Type"), "application/json");
        // With no token at all the header is still sent, as "Bearer " with its trailing blank.
        EXPECT_EQ(request.RequestHeader("Authorization"), c.authorization);
        EXPECT_EQ(request.Body(), R"({"data":{"language":"English"}})");
        EXPECT_TRUE(call->IsResult());
    }
}

TEST_F(CloudFunctionCallTest, BodyNestsFormsAsObjectsAndKeepsNumbersExact) {
    OrvanaForm answer;
    answer.Fill("question", 3);
    answer.Fill("seconds", 12.5);
    OrvanaForm form;
    form.Fill("scene_uid", "s-1");
    form.Fill("question_answers", answer);
    // 0.1 has no exact binary form; the body must carry the short text that reads back to the same
    // double, not a longer expansion of it.
    form.Fill("score", 0.1);
    EXPECT_EQ(CloudFunctionCall::Body(form),
              R"({"data":{"scene_uid":"s-1","question_answers":{"question":3,"seconds":12.5},)"
              R"("score":0.1}})");
    // A call without data still sends the "data" object, so the body is never blank.
    EXPECT_EQ(CloudFunctionCall::Body(OrvanaForm()), R"({"data":{}})");
}

TEST_F(CloudFunctionCallTest, ClassifiesEveryKindOfReply) {
    // The last two fields also pin what a caller reads when the reply has no such part: an empty
    // status, and a JSON null that dumps as "null".
    struct Case {
        const char* name;
        FakeReply reply;
        Outcome outcome;
        std::string error_status;  // Error().status
        std::string result;        // Result() as text
    };
    // The rows fix the order of the decisions. A failed transport comes first, then the HTTP
    // status, so a 401 with a readable error body stays HttpError although its status text is
    // still available. Within a 200 reply "error" beats "result", and a body with neither is
    // InvalidReply. The last row is well-formed JSON of kMaxReplyBytes + 13 bytes (11 before the
    // filler, 2 after), so its size is the reason it is refused.
    const std::vector<Case> cases = {
        {"network failure", FakeReply::NetworkError(), Outcome::NetworkError, "", "null"},
        {"http error without body", FakeReply::Status(500), Outcome::HttpError, "", "null"},
        {"http error with error body",
         FakeReply::Status(401, R"({"error":{"status":"UNAUTHENTICATED","message":"expired"}})"),
         Outcome::HttpError, "UNAUTHENTICATED", "null"},
        {"result object", FakeReply::Ok(R"({"result":{"objList":["a"]}})"), Outcome::Result, "",
         R"({"objList":["a"]})"},
        {"result of another type", FakeReply::Ok(R"({"result":"12:00"})"), Outcome::Result, "",
         R"("12:00")"},
        {"error reply",
         FakeReply::Ok(R"({"error":{"status":"INVALID_CLASSROOM_CODE",)"
                       R"("message":"no such class"}})"),
         Outcome::Error, "INVALID_CLASSROOM_CODE", "null"},
        {"error wins over result",
         FakeReply::Ok(R"({"result":1,"error":{"status":"PERMISSION_DENIED"}})"), Outcome::Error,
         "PERMISSION_DENIED", "null"},
        {"not JSON", FakeReply::Ok("<html>gateway</html>"), Outcome::InvalidReply, "", "null"},
        {"empty body", FakeReply::Ok(""), Outcome::InvalidReply, "", "null"},
        {"JSON without either key", FakeReply::Ok(R"({"data":1})"), Outcome::InvalidReply, "",
         "null"},
        {"JSON array", FakeReply::Ok("[1,2]"), Outcome::InvalidReply, "", "null"},
        {"reply larger than any function sends",
         FakeReply::Ok(R"({"result":")" + std::string(CloudFunctionCall::kMaxReplyBytes, 'x') +
                       R"("})"),
         Outcome::InvalidReply, "", "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one address, so each new script has to replace the reply of the row
        // before.
        fake->ReplyToUrl(std::string(kFunctions) + "f", c.reply);
        auto call = Answered(CloudFunctionCall::Post("f"));
        EXPECT_EQ(call->GetOutcome(), c.outcome);
        EXPECT_EQ(call->Error().status, c.error_status);
        EXPECT_EQ(DumpJsonText(call->Result()), c.result);
        // Ties the two together in both directions: a network error has a text, and any other
        // outcome has none.
        EXPECT_EQ(call->IsNetworkError(), !call->NetworkErrorText().empty());
    }
}

TEST_F(CloudFunctionCallTest, ReadsTheResultIntoARecordAndTheErrorIntoItsModel) {
    fake->ReplyToUrl(std::string(kFunctions) + "err",
                     FakeReply::Ok(R"({"error":{"status":"NOT_FOUND","message":"gone"}})"));
    auto error = Answered(CloudFunctionCall::Post("err"));
    // The first argument is the code. The reply carries none, so it stays empty.
    EXPECT_EQ(error->Error(), ErrorModel::Make("", "NOT_FOUND", "gone"));

    fake->ReplyToUrl(std::string(kFunctions) + "ok",
                     FakeReply::Ok(R"({"result":{"status":"OK","message":"fine","x":1}})"));
    auto ok = Answered(CloudFunctionCall::Post("ok"));
    // Reading into a record skips the unknown key "x" and leaves the missing code empty.
    EXPECT_EQ(ok->ResultAs<ErrorModel>(), ErrorModel::Make("", "OK", "fine"));
    EXPECT_EQ(error->ResultAs<ErrorModel>(), ErrorModel()) << "no result: the empty record";
}

TEST_F(CloudFunctionCallTest, UsesTheConfiguredBasesAndFullAddresses) {
    // This base has no closing slash and the video base has one; both must give exactly one slash
    // before the function name.
    ASSERT_TRUE(ViewerSettings::Set("cloudFunctionBaseUrl", "https://functions.example/api"));
    ASSERT_TRUE(ViewerSettings::Set("videoFunctionBaseUrl", "https://video.example/"));
    ViewerSettings::Apply();
    // The returned calls are dropped and no step is made: a request is on record as soon as it is
    // posted.
    CloudFunctionCall::Post("viewerGetSceneDemo");
    CloudFunctionCall::PostVideo("getMP4URL");
    // A full address is used as it stands, with its query and without a base in front.
    CloudFunctionCall::PostTo("https://functions.example/api/creatorGetSceneList?p=1");
    // ASSERT, because the lines below index into the list.
    ASSERT_EQ(fake->Requests().size(), 3u);
    EXPECT_EQ(fake->Requests()[0]->Url(), "https://functions.example/api/viewerGetSceneDemo");
    EXPECT_EQ(fake->Requests()[1]->Url(), "https://video.example/getMP4URL");
    EXPECT_EQ(fake->Requests()[2]->Url(), "https://functions.example/api/creatorGetSceneList?p=1");
}

TEST_F(CloudFunctionCallTest, ATokenThatCouldSmuggleHeadersIsNotSent) {
    // The line break would end the Authorization line and turn the rest into a header of its own.
    // The call is refused before a request exists, so it is done without a single step and reports
    // itself as a network error with a text.
    auto call = CloudFunctionCall::Post("f", OrvanaForm(), "abc\r\nX-Evil: 1");
    EXPECT_TRUE(call->IsDone());
    EXPECT_TRUE(call->IsNetworkError());
    EXPECT_FALSE(call->NetworkErrorText().empty());
    EXPECT_TRUE(fake->Requests().empty());
}

TEST_F(CloudFunctionCallTest, TheTokenOfACallNeverReachesTheLogFile) {
    // This token lacks the dotted shape of a JWT, so a replacement that looked for that shape
    // alone would miss it.
    engine::PlayerPrefs::SetString(PrefsKey::JWTToken, "opaque-session-token-42");
    fake->ReplyToUrl(std::string(kFunctions) + "f", FakeReply::Ok(R"({"result":0})"));
    Answered(CloudFunctionCall::Post("f"));
    LogHandler::WriteToViewerLog("sent with opaque-session-token-42 attached");
    // Comparing the whole file also shows that posting the call wrote no line of its own.
    EXPECT_EQ(engine::ReadWholeFile(LogHandler::LogFilePath()), "sent with <redacted> attached");
}

// A component that waits for its call in a member coroutine, as every caller does.
class Caller : public engine::Component {
public:
    std::vector<std::string> steps;
    // The task runs at once up to its first wait, so "sent" is recorded before this returns.
    void Begin() { StartTask(Run()); }

private:
    engine::Task Run() {
        // The local pointer lives in the coroutine frame and keeps the call alive across the wait.
        auto call = CloudFunctionCall::Post("getCurrentTime");
        steps.push_back("sent");
        co_await call->Wait();
        // Expects a string result; get would throw on another JSON type. A call that ends in any
        // other outcome records "failed", so the task finishes either way.
        steps.push_back(call->IsResult() ? call->Result().get<std::string>() : "failed");
    }
};

TEST_F(CloudFunctionCallTest, ATaskResumesWhenItsCallIsDone) {
    fake->ReplyToUrl(std::string(kFunctions) + "getCurrentTime",
                     FakeReply::Ok(R"({"result":"10:30"})").DelayPolls(3));
    auto* caller = world.CreateGameObject("Caller")->AddComponent<Caller>();
    caller->Begin();
    EXPECT_EQ(caller->steps, std::vector<std::string>{"sent"});
    // Three frames do not outlast a delay of three polls; the two after them leave room for the
    // reply to arrive and the task to resume.
    Frames(3);
    EXPECT_EQ(caller->steps.size(), 1u) << "the reply is still delayed";
    Frames(2);
    EXPECT_EQ(caller->steps, (std::vector<std::string>{"sent", "10:30"}));
}

}  // namespace
}  // namespace orvana
