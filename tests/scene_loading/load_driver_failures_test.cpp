// Every way a scene load stops at a dialog that leads back to the gallery, and what it reports.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/assets/archive_cache.h"
#include "engine/storage/file_io.h"
#include "load_driver_test_fixture.h"
#include "src/scene_loading/scene_load_driver.h"

namespace orvana {
namespace {

using testing::DocumentWithPlayerAt;
using testing::Driver;
using testing::LoadDriverTest;
using testing::LoadTestEnvironment;

// --- the load stops at a dialog whose one button leads back to the gallery

struct FailureCase {
    // Also becomes the test's name, with spaces turned into underscores, so it must be unique and
    // hold only letters, digits and spaces.
    const char* name;
    bool offline;
    std::optional<engine::FakeReply> reply;  // online cases
    // The cases that set this are all offline, where the saved file is the only source of the
    // document.
    std::optional<std::string> savedBytes;   // raw "scene.dat" instead of a saved document
    std::string_view message;
    std::string_view button;
    // Each must equal a whole log text, not a part of one. An empty list checks nothing about the
    // log.
    std::vector<std::string> logFileLines;  // expected among the log file's texts
};

// A saved-file store file holding a list of names, where the scene document is expected.
std::string SavedFileOfAnotherType() {
    // The bytes are well-formed CBOR, so the load has to refuse the file for what it holds and not
    // for failing to decode.
    const std::vector<std::uint8_t> bytes =
        Json::to_cbor(Json{{"type", "list<string>"}, {"value", {"a", "b"}}});
    return std::string(bytes.begin(), bytes.end());
}

// A scene document with `objects` 3D objects and `interactions` interactions.
Json SceneWith(std::size_t objects, std::size_t interactions) {
    // Starts from a document that loads, so only the two counts can cause a refusal.
    Json document = DocumentWithPlayerAt(0);
    Json& assets = document["assets"];
    // Set explicitly so that a count of zero gives an empty array instead of a missing key.
    assets["objects"] = Json::array();
    for (std::size_t i = 0; i < objects; ++i)
        assets["objects"].push_back({{"id", i}, {"name", "o"}});
    assets["interactions"] = Json::array();
    for (std::size_t i = 0; i < interactions; ++i)
        assets["interactions"].push_back({{"id", i}, {"Type", 0}});
    return document;
}

// Encodes a document as the bytes of a saved file. Going through iterators keeps zero bytes, which
// a C string would cut at.
std::string SavedFileOf(const Json& document) {
    const std::vector<std::uint8_t> bytes = Json::to_cbor(document);
    return std::string(bytes.begin(), bytes.end());
}

// GoogleTest finds this through the namespace of FailureCase and uses it to describe a parameter.
// Without it a failure would print the struct's raw bytes.
void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

// LoadDriverTest is already a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class LoadFailureTest : public LoadDriverTest, public ::testing::WithParamInterface<FailureCase> {};

// Runs one case from start to gallery: prepare the saved copy and the reply, open the screen, wait
// for the dialog, check that nothing was loaded or reported as loaded, then press the only button.
TEST_P(LoadFailureTest, ShowsItsDialogKeepsTheSavedCopyAndLeadsToTheGallery) {
    const FailureCase& c = GetParam();
    // The player stands at x = 7, a value no failing reply carries, so an overwritten copy would
    // be noticed.
    const Json previous = DocumentWithPlayerAt(7);
    // Three starting points: raw bytes in place of the saved file, a good saved copy for online
    // cases, and no file at all for the offline case that was never downloaded.
    if (c.savedBytes) {
        ASSERT_EQ(engine::WriteFileAtomically(
                      std::filesystem::path(Driver::SavedSceneDirectory("S")) / "scene.dat",
                      *c.savedBytes),
                  "");
    } else if (!c.offline) {
        LoadTestEnvironment::SaveSceneDocument("S", previous);
    }
    LoadTestEnvironment::ChooseScene("S", "a", c.offline);
    if (c.reply)
        env.fake->ReplyToPrefix(testing::kStorageBase, *c.reply);

    Open();
    ASSERT_TRUE(world.StepUntil([&] { return env.dialogs->IsOpen(); }));
    // Extra frames give a second dialog or a late completion time to appear before the checks
    // below.
    world.StepFrames(10);

    const engine::Dialog* dialog = env.dialogs->Current();
    EXPECT_EQ(dialog->message, c.message);
    EXPECT_EQ(dialog->buttons, std::vector<std::string>{std::string(c.button)});
    EXPECT_EQ(env.dialogs->History().size(), 1u);
    // Both are checked because they differ: Finished reads a process-wide flag, while completions
    // counts the calls of this screen's own listener.
    EXPECT_FALSE(Finished());
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(Loader()->CurrentlyLoadedData()->LoadedSceneInfo.has_value())
        << "the chain did not run";
    EXPECT_TRUE(env.EventsNamed("Assets Loading Data").empty());
    // Other log texts may stand around the expected one; neither order nor number is checked.
    for (const std::string& line : c.logFileLines)
        EXPECT_NE(std::find(env.LogFile().begin(), env.LogFile().end(), line), env.LogFile().end())
            << line;
    // Only these cases had a good copy saved above. A bad reply must not replace it, or the scene
    // would be lost for offline use.
    if (!c.offline && !c.savedBytes) {
        EXPECT_EQ(LoadTestEnvironment::SavedSceneDocument("S"), previous)
            << "the copy of the last good visit stays";
    }

    // Leaving is tested through the button itself, with two frames for the gallery to become the
    // active screen.
    EXPECT_TRUE(env.dialogs->Press(c.button));
    world.StepFrames(2);
    EXPECT_EQ(world.ActiveScreen(), "Gallery");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadFailureTest,
    ::testing::Values(
        FailureCase{"network error",
                    false,
                    engine::FakeReply::NetworkError("Could not resolve host"),
                    std::nullopt,
                    Driver::kNetworkErrorMessage,
                    "Okay",
                    {"Load Asset Error : Could not resolve host"}},
        FailureCase{"empty reply",
                    false,
                    engine::FakeReply::Ok(""),
                    std::nullopt,
                    Driver::kEmptyReplyMessage,
                    "Retry Login",
                    {}},
        FailureCase{"offline without saved copy",
                    true,
                    std::nullopt,
                    std::nullopt,
                    Driver::kNotDownloadedMessage,
                    "Okay",
                    {}},
        FailureCase{"reply is not JSON",
                    false,
                    engine::FakeReply::Ok("<html>busy</html>"),
                    std::nullopt,
                    Driver::kUnreadableMessage,
                    "Okay",
                    {"Load Asset Error : Scene document is not readable: line 1, column 1: "
                     "syntax error while parsing value - invalid literal; last read: '<'"}},
        // The log says where a hand-edited document breaks; the student's dialog stays the same.
        FailureCase{"document with a syntax error",
                    false,
                    engine::FakeReply::Ok("{\n  \"assets\": {\n    \"sky\": {\"name\": \"x\",}\n}"),
                    std::nullopt,
                    Driver::kUnreadableMessage,
                    "Okay",
                    {"Load Asset Error : Scene document is not readable: line 3, column 25, at "
                     "assets.sky: syntax error while parsing object key - unexpected '}'; "
                     "expected string literal"}},
        FailureCase{"reply root is not an object",
                    false,
                    engine::FakeReply::Ok("[1, 2, 3]"),
                    std::nullopt,
                    Driver::kUnreadableMessage,
                    "Okay",
                    {"Load Asset Error : Scene document is not readable: its top level is an "
                     "array, not an object"}},
        FailureCase{"error status with a JSON body",
                    false,
                    engine::FakeReply::Status(404, R"({"error":"not found"})"),
                    std::nullopt,
                    Driver::kUnreadableMessage,
                    "Okay",
                    {"Load Asset Error : Scene document request failed with HTTP status 404"}},
        // Only a 200 reply is the document; a JSON object with another success status is not.
        FailureCase{"partial content",
                    false,
                    engine::FakeReply::Status(206, R"({"name":"part"})"),
                    std::nullopt,
                    Driver::kUnreadableMessage,
                    "Okay",
                    {"Load Asset Error : Scene document request failed with HTTP status 206"}},
        FailureCase{"no content with a body",
                    false,
                    engine::FakeReply::Status(204, R"({"name":"none"})"),
                    std::nullopt,
                    Driver::kUnreadableMessage,
                    "Okay",
                    {"Load Asset Error : Scene document request failed with HTTP status 204"}},
        FailureCase{"redirect without location",
                    false,
                    engine::FakeReply::Status(302, R"({"name":"moved"})"),
                    std::nullopt,
                    Driver::kUnreadableMessage,
                    "Okay",
                    {"Load Asset Error : Scene document request failed with HTTP status 302"}},
        FailureCase{"empty server failure",
                    false,
                    engine::FakeReply::Status(502, ""),
                    std::nullopt,
                    Driver::kNetworkErrorMessage,
                    "Okay",
                    {"Load Asset Error : HTTP error 502"}},
        FailureCase{"offline saved copy is damaged",
                    true,
                    std::nullopt,
                    std::string("\xff\x00garbage", 9),
                    Driver::kUnreadableMessage,
                    "Okay",
                    {"Load Asset Error : Saved scene document is not readable"}},
        FailureCase{"offline saved copy holds another type",
                    true,
                    std::nullopt,
                    SavedFileOfAnotherType(),
                    Driver::kUnreadableMessage,
                    "Okay",
                    {"Load Asset Error : Saved scene document is not readable"}},
        // Scenes that could not be placed within a minute, one object or interaction a frame.
        FailureCase{"too many objects",
                    false,
                    engine::FakeReply::Ok(SceneWith(Driver::kMaxSceneObjects + 1, 0).dump()),
                    std::nullopt,
                    Driver::kUnreadableMessage,
                    "Okay",
                    {"Load Asset Error : Scene document's \"assets.objects\" holds 1001 entries, "
                     "more than the 1000 a scene may have"}},
        FailureCase{"too many interactions",
                    false,
                    engine::FakeReply::Ok(SceneWith(0, Driver::kMaxSceneInteractions + 1).dump()),
                    std::nullopt,
                    Driver::kUnreadableMessage,
                    "Okay",
                    {"Load Asset Error : Scene document's \"assets.interactions\" holds 2001 "
                     "entries, more than the 2000 a scene may have"}},
        FailureCase{"offline saved copy with too many interactions",
                    true,
                    std::nullopt,
                    SavedFileOf(SceneWith(0, Driver::kMaxSceneInteractions + 1)),
                    Driver::kUnreadableMessage,
                    "Okay",
                    {"Load Asset Error : Scene document's \"assets.interactions\" holds 2001 "
                     "entries, more than the 2000 a scene may have"}}),
    [](const auto& test_info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "network
        // error" becomes "network_error".
        std::string name = test_info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// The counterpart of the two cases that are one over: a document with exactly the maximum of both
// is accepted, so the caps are inclusive.
TEST_F(LoadDriverTest, AScenePlacedWithinAMinuteAtTheCapsLoads) {
    LoadTestEnvironment::ChooseScene("S", "a");
    env.fake->ReplyToPrefix(
        testing::kStorageBase,
        engine::FakeReply::Ok(
            SceneWith(Driver::kMaxSceneObjects, Driver::kMaxSceneInteractions).dump()));
    Open();
    // LoadEnded asks this screen's driver, so a flag left set by an earlier load cannot end the
    // wait too soon.
    ASSERT_TRUE(world.StepUntil([&] { return LoadEnded(); }));
    EXPECT_TRUE(env.dialogs->History().empty());
    // The full count shows that the list was taken whole and not cut to fit.
    EXPECT_EQ(Loader()->CurrentlyLoadedData()->LoadedSceneInfo->assets.objects.size(),
              Driver::kMaxSceneObjects);
}

// The same failure goes to two more places than the log file: an analytics event and the engine's
// error log, each exactly once.
TEST_F(LoadDriverTest, NetworkErrorIsReportedToAnalyticsAndTheEngineLog) {
    LoadTestEnvironment::ChooseScene("S", "a");
    env.fake->ReplyToPrefix(testing::kStorageBase,
                            engine::FakeReply::NetworkError("Connection timed out"));
    Open();
    ASSERT_TRUE(world.StepUntil([&] { return env.dialogs->IsOpen(); }));

    const auto events = env.EventsNamed("Assets Loading Network Error");
    // Asserted, not just expected, because the lines below index the first event and its first
    // parameter.
    ASSERT_EQ(events.size(), 1u);
    ASSERT_EQ(events[0].parameters.size(), 1u);
    EXPECT_EQ(events[0].parameters[0].first, "network Error");
    // The engine log uses the prefix "error : ", unlike the log file's "Load Asset Error : ".
    EXPECT_EQ(env.engineErrors, std::vector<std::string>{"error : Connection timed out"});
}

TEST_F(LoadDriverTest, OversizedDocumentIsRefusedAndTheSavedCopyStays) {
    const Json previous = DocumentWithPlayerAt(7);
    LoadTestEnvironment::SaveSceneDocument("S", previous);
    LoadTestEnvironment::ChooseScene("S", "a");
    // The body is valid JSON, so only its size can be the reason for refusal. The opening has 9
    // bytes and the ending 2, which puts the whole 11 bytes over the limit.
    std::string huge = R"({"name":")";
    huge.append(Driver::kMaxSceneDocumentBytes, 'x');
    huge.append(R"("})");
    env.fake->ReplyToPrefix(testing::kStorageBase, engine::FakeReply::Ok(std::move(huge)));

    Open();
    ASSERT_TRUE(world.StepUntil([&] { return env.dialogs->IsOpen(); }));
    EXPECT_EQ(env.dialogs->Current()->message, Driver::kUnreadableMessage);
    // The refusal must come before the reply is saved, or the good copy would be gone.
    EXPECT_EQ(LoadTestEnvironment::SavedSceneDocument("S"), previous);
    EXPECT_FALSE(Loader()->CurrentlyLoadedData()->LoadedSceneInfo.has_value());
}

TEST_F(LoadDriverTest, EmptyReplyAsksTheGalleryToSignOut) {
    LoadTestEnvironment::ChooseScene("S", "a");
    env.fake->ReplyToPrefix(testing::kStorageBase, engine::FakeReply::Ok(""));
    Open();
    ASSERT_TRUE(world.StepUntil([&] { return env.dialogs->IsOpen(); }));
    // The request to sign out is stored by the time the dialog opens, before its button is
    // pressed.
    EXPECT_EQ(engine::PlayerPrefs::GetString(PrefsKey::ShouldLogout), "true");
}

// The body is empty here as well, but the error status makes it a server failure and not a lost
// session. The user must therefore see the network message and stay signed in.
TEST_F(LoadDriverTest, EmptyServerFailureKeepsTheSession) {
    LoadTestEnvironment::ChooseScene("S", "a");
    for (long status : {500, 502, 503, 504}) {
        SCOPED_TRACE(status);
        env.fake->ReplyToPrefix(testing::kStorageBase, engine::FakeReply::Status(status, ""));
        Open();
        ASSERT_TRUE(world.StepUntil([&] { return env.dialogs->IsOpen(); }));
        EXPECT_EQ(env.dialogs->Current()->message, Driver::kNetworkErrorMessage);
        // Checks for the key itself, so storing even "false" would fail.
        EXPECT_FALSE(engine::PlayerPrefs::HasKey(PrefsKey::ShouldLogout));
        // The dialog has to be closed in each round; if it stayed open, the next wait would end at
        // once on the old one.
        ASSERT_TRUE(env.dialogs->Press("Okay"));
        world.StepFrames(2);
    }
    // One event for each of the four statuses, counted over all rounds.
    EXPECT_EQ(env.EventsNamed("Assets Loading Network Error").size(), 4u);
}

TEST_F(LoadDriverTest, AnUnusableArchiveCacheIsReportedOnceInsteadOfWaiting) {
    // The document is good and read offline, which leaves the cache as the only thing that can
    // stop the load.
    LoadTestEnvironment::SaveSceneDocument("S", DocumentWithPlayerAt(0));
    LoadTestEnvironment::ChooseScene("S", "a", /*offline=*/true);
    // The folder has to go first, since a file cannot take the place of a directory. With a plain
    // file at that path, nothing can be stored beneath it.
    std::filesystem::remove_all(engine::ArchiveCache::Directory());
    ASSERT_EQ(engine::WriteFileAtomically(engine::ArchiveCache::Directory(), "not a folder"), "");

    Open();
    // The limit of 10 makes the test fail if the load waits for archives that can never arrive
    // instead of giving up promptly.
    ASSERT_TRUE(world.StepUntil([&] { return env.dialogs->IsOpen(); }, 10));
    // Thirty more frames would reveal a driver that reports the same problem again on later
    // frames.
    world.StepFrames(30);
    EXPECT_EQ(env.dialogs->History().size(), 1u);
    EXPECT_EQ(env.dialogs->Current()->message, Driver::kUnreadableMessage);
    // Matched by its beginning only, because the reason that follows is not fixed by this test.
    const auto reported = std::count_if(env.LogFile().begin(), env.LogFile().end(), [](auto& t) {
        return t.starts_with("Load Asset Error : Archive cache unusable: ");
    });
    EXPECT_EQ(reported, 1);
    EXPECT_FALSE(Finished());
}

}  // namespace
}  // namespace orvana
