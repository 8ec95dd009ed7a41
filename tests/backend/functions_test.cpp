// The cloud functions over HTTP: the callable protocol, bearer tokens, classrooms and the calls
// that need no token.
#include <gtest/gtest.h>

#include <regex>

#include "engine/codec/base64.h"
#include "tests/backend/functions_fixture.h"

namespace orvana::backend::testing {
namespace {

using nlohmann::json;

TEST_F(FunctionsTest, EveryFunctionRefusesBodiesOutsideTheCallableProtocol) {
    struct Case {
        const char* body;
        const char* content_type;
    };
    const Case cases[] = {
        {"not json", "application/json"},
        {"[]", "application/json"},
        {R"({"data": {}, "extra": 1})", "application/json"},
        {R"({"payload": {}})", "application/json"},
        {R"({"data": [1, 2]})", "application/json"},
        {R"({"data": "text"})", "application/json"},
        {R"({"data": {}})", "text/plain"},
        {"", "application/json"},
    };
    httplib::Headers auth{{"Authorization", "Bearer " + budi_}};
    for (const auto& name : backend_.Server().Functions().Names()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(name + " " + c.body + " " + c.content_type);
            ExpectError(backend_.Post("/functions/" + name, c.body, c.content_type, auth), 400,
                        "INVALID_ARGUMENT");
        }
        ExpectError(ToReply(backend_.Client().Get(("/functions/" + name).c_str(), auth)), 400,
                    "INVALID_ARGUMENT");
    }
    ExpectError(backend_.Call("noSuchFunction", json::object(), budi_), 404, "NOT_FOUND");
}

TEST_F(FunctionsTest, AuthorisedFunctionsRefuseMissingMalformedExpiredAndUnknownTokens) {
    std::string tampered = budi_;
    tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';
    std::string forged_payload = budi_.substr(0, budi_.find('.') + 1) +
                                 engine::Base64UrlEncode(R"({"sub":"t-ayu"})") +
                                 budi_.substr(budi_.rfind('.'));
    Account ghost{"ghost", "", "ghost@example.org", "Ghost", ""};
    const std::string tokens[] = {
        "",
        "not-a-token",
        tampered,
        forged_payload,
        backend_.TokenFor("s-budi", 2 * 3600),  // expired an hour ago
        backend_.Server().Auth().MintIdToken(ghost, AuthService::NowSeconds()),
    };
    int checked = 0;
    for (const auto& name : backend_.Server().Functions().Names()) {
        if (!backend_.Server().Functions().NeedsToken(name))
            continue;
        ++checked;
        for (const auto& token : tokens) {
            SCOPED_TRACE(name + " with token " + token);
            ExpectError(backend_.Call(name, json::object(), token), 401, "UNAUTHENTICATED");
        }
        httplib::Headers basic{{"Authorization", "Basic dXNlcjpwYXNz"}};
        ExpectError(
            backend_.Post("/functions/" + name, R"({"data":{}})", "application/json", basic), 401,
            "UNAUTHENTICATED");
    }
    EXPECT_EQ(checked, 18);

    EXPECT_EQ(backend_.Call("getCurrentTime", json::object(), "").status, 200);
    EXPECT_EQ(backend_.Call("getViewerVersion", {{"device", "android"}}, "").status, 200);
}

TEST_F(FunctionsTest, ClassroomLookupByCodeKeepsLeadingZeros) {
    Reply found = backend_.Call("viewerGetClassroomByCode",
                                {{"language", "english"}, {"classroom_code", "004711"}}, dewi_);
    ASSERT_EQ(found.status, 200) << found.text;
    EXPECT_EQ(found.json["result"], (json{{"uid", "c-open"},
                                          {"name", "Kelas 7A"},
                                          {"author", "Ayu Lestari"},
                                          {"description", ""},
                                          {"owner_uid", "t-ayu"}}));

    Reply without_zeros = backend_.Call(
        "viewerGetClassroomByCode", {{"language", "english"}, {"classroom_code", "4711"}}, dewi_);
    ExpectError(without_zeros, 404, "NOT_FOUND");
    EXPECT_EQ(without_zeros.json["error"]["message"], "No classroom has the code 4711.");
    Reply indonesian =
        backend_.Call("viewerGetClassroomByCode",
                      {{"language", "indonesian"}, {"classroom_code", "4711"}}, dewi_);
    EXPECT_EQ(indonesian.json["error"]["message"], "Tidak ada kelas dengan kode 4711.");

    for (const json& code : {json("47a1"), json(4711), json("")}) {
        ExpectError(backend_.Call("viewerGetClassroomByCode", {{"classroom_code", code}}, dewi_),
                    400, "INVALID_ARGUMENT");
    }
}

TEST_F(FunctionsTest, RegistrationRefusesClosedAndFullClassroomsWithAReadableMessage) {
    Reply closed = backend_.Call("viewerRegisterToClassroom",
                                 {{"language", "english"}, {"classroom_uid", "c-closed"}}, dewi_);
    ExpectError(closed, 403, "PERMISSION_DENIED");
    EXPECT_EQ(closed.json["error"]["message"],
              "The classroom Arsip is closed and does not accept new students.");
    Reply full = backend_.Call("viewerRegisterToClassroom",
                               {{"language", "indonesian"}, {"classroom_uid", "c-small"}}, dewi_);
    ExpectError(full, 403, "PERMISSION_DENIED");
    EXPECT_EQ(full.json["error"]["message"], "Kelas Klub sudah penuh.");
    ExpectError(backend_.Call("viewerRegisterToClassroom", {{"classroom_uid", "c-none"}}, dewi_),
                404, "NOT_FOUND");

    // A member of a full classroom registering again is no failure.
    EXPECT_EQ(backend_
                  .Call("viewerRegisterToClassroom", {{"classroom_uid", "c-small"}},
                        backend_.TokenFor("s-rina"))
                  .status,
              200);
    for (int attempt = 0; attempt < 2; ++attempt) {
        Reply joined = backend_.Call("viewerRegisterToClassroom",
                                     {{"language", "english"}, {"classroom_uid", "c-open"}}, dewi_);
        EXPECT_EQ(joined.status, 200) << joined.text;
    }
    Reply list = backend_.Call("viewerGetClassroomList", json::object(), dewi_);
    ASSERT_EQ(list.json["result"]["classroom_list"].size(), 1u) << list.text;
    EXPECT_EQ(list.json["result"]["classroom_list"][0]["uid"], "c-open");
}

TEST_F(FunctionsTest, ClassroomListShowsMembershipUntilUnregistered) {
    Reply list = backend_.Call("viewerGetClassroomList", json::object(), budi_);
    ASSERT_EQ(list.status, 200) << list.text;
    ASSERT_EQ(list.json["result"]["classroom_list"].size(), 1u);
    EXPECT_EQ(list.json["result"]["classroom_list"][0]["name"], "Kelas 7A");

    EXPECT_EQ(
        backend_.Call("viewerUnregisterClassroom", {{"classroom_uid", "c-open"}}, budi_).status,
        200);
    EXPECT_EQ(backend_.Call("viewerGetClassroomList", json::object(), budi_).json["result"],
              (json{{"classroom_list", json::array()}}));
    ExpectError(backend_.Call("viewerUnregisterClassroom", {{"classroom_uid", "c-open"}}, budi_),
                404, "NOT_FOUND");
    ExpectError(backend_.Call("viewerUnregisterClassroom", json::object(), budi_), 400,
                "INVALID_ARGUMENT");
}

TEST_F(FunctionsTest, ServerTimeAndViewerVersionNeedNoToken) {
    Reply time = backend_.Call("getCurrentTime", json::object(), "");
    ASSERT_TRUE(time.json["result"].is_string()) << time.text;
    EXPECT_TRUE(std::regex_match(time.json["result"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")));

    Reply version = backend_.Call("getViewerVersion", {{"device", "android"}}, "");
    EXPECT_EQ(version.json["result"],
              (json{{"device", "android"}, {"version", "1.4.2"}, {"force_update", true}}));
    ExpectError(backend_.Call("getViewerVersion", {{"device", "toaster"}}, ""), 404, "NOT_FOUND");
    ExpectError(backend_.Call("getViewerVersion", json::object(), ""), 400, "INVALID_ARGUMENT");
}

}  // namespace
}  // namespace orvana::backend::testing
