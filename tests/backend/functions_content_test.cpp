// The cloud functions that serve content: scene lists and documents, translations, the media cache
// check and video links.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "backend/digest.h"
#include "tests/backend/functions_fixture.h"

namespace orvana::backend::testing {
namespace {

using nlohmann::json;

TEST_F(FunctionsTest, SceneListsFollowMembershipOwnershipAndLanguage) {
    // The same classroom is asked for by several accounts below: budi_ and teacher_ get the list,
    // while dewi_ is refused.
    Reply classroom =
        backend_.Call("viewerGetSceneListFromClassroomID", {{"classroom_uid", "c-open"}}, budi_);
    ASSERT_EQ(classroom.status, 200) << classroom.text;
    const json& scenes = classroom.json["result"]["scene_list"];
    ASSERT_EQ(scenes.size(), 2u);
    // The whole object is compared, so a field added to or dropped from a list entry fails here,
    // and so does a change in the order of the scenes.
    EXPECT_EQ(scenes[0], (json{{"uid", "sc-quiz"},
                               {"name", "Sistem Tata Surya"},
                               {"owner_uid", "t-ayu"},
                               {"author", "Ayu Lestari"},
                               {"description", "Planets"}}));
    EXPECT_EQ(scenes[1]["uid"], "sc-retake");
    // List calls carry a cache-busting query, which changes nothing.
    Reply busted = backend_.Post("/functions/viewerGetSceneListFromClassroomID?p=12345671234567",
                                 R"({"data": {"classroom_uid": "c-open"}})", "application/json",
                                 {{"Authorization", "Bearer " + budi_}});
    EXPECT_EQ(busted.json, classroom.json);
    ExpectError(
        backend_.Call("viewerGetSceneListFromClassroomID", {{"classroom_uid", "c-open"}}, dewi_),
        403, "PERMISSION_DENIED");
    EXPECT_EQ(
        backend_.Call("viewerGetSceneListFromClassroomID", {{"classroom_uid", "c-open"}}, teacher_)
            .status,
        200);
    // An unknown classroom gives 404 and not 403, even though the caller is a member of no such
    // classroom.
    ExpectError(
        backend_.Call("viewerGetSceneListFromClassroomID", {{"classroom_uid", "nope"}}, budi_), 404,
        "NOT_FOUND");

    // This call takes no classroom; the list depends on the caller's token alone. An account
    // without scenes gets an empty array with the same shape, not null or an error.
    Reply own = backend_.Call("creatorGetSceneList", json::object(), teacher_);
    EXPECT_EQ(own.json["result"]["scene_list"].size(), 4u) << own.text;
    EXPECT_EQ(
        backend_.Call("creatorGetSceneList", json::object(), budi_).json["result"]["scene_list"],
        json::array());

    // Both calls use the same account, so the differing descriptions can come only from the
    // language argument.
    Reply demo_en = backend_.Call("viewerGetSceneDemo", {{"language", "english"}}, dewi_);
    Reply demo_id = backend_.Call("viewerGetSceneDemo", {{"language", "indonesian"}}, dewi_);
    ASSERT_EQ(demo_en.json["result"]["scene_list"].size(), 1u) << demo_en.text;
    EXPECT_EQ(demo_en.json["result"]["scene_list"][0]["description"], "Demo EN");
    EXPECT_EQ(demo_id.json["result"]["scene_list"][0]["description"], "Demo ID");
}

TEST_F(FunctionsTest, SceneDataIsTheStoredSceneDocument) {
    // dewi_ is refused the list of c-open, which contains sc-quiz, yet reads the document by its
    // uid: this call does not depend on that membership.
    Reply scene = backend_.Call("viewerGetSceneData", {{"scene_uid", "sc-quiz"}}, dewi_);
    ASSERT_EQ(scene.status, 200) << scene.text;
    EXPECT_EQ(scene.json["result"]["name"], "Sistem Tata Surya");
    EXPECT_EQ(scene.json["result"]["uid"], "sc-quiz");
    // sc-demo is answered just like a uid that does not exist.
    ExpectError(backend_.Call("viewerGetSceneData", {{"scene_uid", "sc-demo"}}, dewi_), 404,
                "NOT_FOUND");
    ExpectError(backend_.Call("viewerGetSceneData", {{"scene_uid", "unknown"}}, dewi_), 404,
                "NOT_FOUND");
}

TEST_F(FunctionsTest, TranslationsListEachKnownNameOnce) {
    // Three names go in and one entry comes out: the second Sun is merged and Pluto, which has no
    // translation, is left out without an error. Callers must therefore match entries by the
    // original field and not by position.
    Reply reply =
        backend_.Call("getTranslatedObject",
                      {{"object", {"Sun", "Pluto", "Sun"}}, {"language", "indonesian"}}, dewi_);
    ASSERT_EQ(reply.status, 200) << reply.text;
    EXPECT_EQ(reply.json["result"],
              (json{{"objList",
                     {{{"original", "Sun"}, {"english", "Sun"}, {"indonesian", "Matahari"}}}}}));
    // The argument must be a list, and a list of strings: a bare string and a list of numbers are
    // both refused.
    ExpectError(backend_.Call("getTranslatedObject", {{"object", "Sun"}}, dewi_), 400,
                "INVALID_ARGUMENT");
    ExpectError(backend_.Call("getTranslatedObject", {{"object", {1, 2}}}, dewi_), 400,
                "INVALID_ARGUMENT");
}

TEST_F(FunctionsTest, MediaCacheCheckComparesWithTheStoredFiles) {
    std::string right = Md5Base64("0123456789");
    // The five items are a match, a well-formed but wrong hash, a missing file, a path that climbs
    // out of the scene folder and a path that goes on past a file name. Each gets its own verdict
    // in request order, so one bad item does not fail the whole call.
    Reply reply = backend_.Call("beginDownloadData",
                                {{"scene_uid", "sc-quiz"},
                                 {"items",
                                  {{{"file", "photo.png"}, {"hash", right}},
                                   {{"file", "photo.png"}, {"hash", "AAAAAAAAAAAAAAAAAAAAAA=="}},
                                   {{"file", "missing.png"}, {"hash", right}},
                                   {{"file", "../../../../secret.txt"}, {"hash", right}},
                                   {{"file", "Viewer.json/.."}, {"hash", right}}}}},
                                budi_);
    ASSERT_EQ(reply.status, 200) << reply.text;
    const json& verdicts = reply.json["result"];
    ASSERT_EQ(verdicts.size(), 5u);
    // An MD5 digest has 16 bytes, which Base64 writes as 24 characters including the padding.
    EXPECT_EQ(right.size(), 24u);
    EXPECT_EQ(verdicts[0],
              (json{{"file", "photo.png"}, {"hash", right}, {"message", "File same"}}));
    // The returned hash is that of the stored file and not the one the client sent, so the client
    // learns what it should hold.
    EXPECT_EQ(verdicts[1],
              (json{{"file", "photo.png"}, {"hash", right}, {"message", "File different"}}));
    EXPECT_EQ(verdicts[2]["message"], "File not exist");
    EXPECT_EQ(verdicts[3]["message"], "File not exist");
    EXPECT_EQ(verdicts[4]["message"], "File not exist");
    // A file replaced on disk is checked anew.
    std::ofstream(backend_.DataDir() /
                  "storage/orvana-lab/UserData/t-ayu/Sistem Tata Surya/photo.png")
        << "new picture";
    // The stream above is a temporary, closed at the end of its statement, so the new content is
    // on disk before this call. The client sends the old hash again and must now get the new one
    // back.
    Reply again = backend_.Call(
        "beginDownloadData",
        {{"scene_uid", "sc-quiz"}, {"items", {{{"file", "photo.png"}, {"hash", right}}}}}, budi_);
    EXPECT_EQ(again.json["result"][0], (json{{"file", "photo.png"},
                                             {"hash", Md5Base64("new picture")},
                                             {"message", "File different"}}));
    // The scene is looked up even when there are no items to check, so an unknown uid gives 404
    // and not an empty list.
    ExpectError(
        backend_.Call("beginDownloadData", {{"scene_uid", "x"}, {"items", json::array()}}, budi_),
        404, "NOT_FOUND");
    ExpectError(
        backend_.Call("beginDownloadData", {{"scene_uid", "sc-quiz"}, {"items", {1}}}, budi_), 400,
        "INVALID_ARGUMENT");
}

// Verdicts follow the disk: names match exactly (with or without extension), and a file added,
// or replaced by one of the same size and modification time, is checked anew.
TEST_F(FunctionsTest, MediaCacheCheckFollowsFilesAddedOrReplacedOnDisk) {
    // The folder is made up of the scene's owner and its name, as listed for sc-quiz.
    const std::filesystem::path folder =
        backend_.DataDir() / "storage/orvana-lab/UserData/t-ayu/Sistem Tata Surya";
    // Asks about a single file, with the hash of the bytes a client would hold, and returns the
    // verdict text.
    auto check = [&](const std::string& file, const std::string& bytes) {
        Reply reply = backend_.Call(
            "beginDownloadData",
            {{"scene_uid", "sc-quiz"}, {"items", {{{"file", file}, {"hash", Md5Base64(bytes)}}}}},
            budi_);
        EXPECT_EQ(reply.status, 200) << reply.text;
        return reply.json["result"][0]["message"].get<std::string>();
    };
    // This must run before the file is created: it gives the server a miss that it must not
    // remember for the next check of the same name.
    EXPECT_EQ(check("poster", "first"), "File not exist");
    std::ofstream(folder / "poster") << "first";
    std::ofstream(folder / "poster.png") << "other";
    EXPECT_EQ(check("poster", "first"), "File same") << "a file added while running";
    // The hash sent is that of poster, so ignoring the extension would wrongly give File same.
    EXPECT_EQ(check("poster.png", "first"), "File different") << "a name is matched exactly";

    // The time is read before the swap and put on the replacement, and secon has five bytes like
    // first, so neither size nor time tells the two files apart.
    const auto modified = std::filesystem::last_write_time(folder / "poster");
    std::ofstream(folder / "poster.new") << "secon";
    std::filesystem::last_write_time(folder / "poster.new", modified);
    // The rename puts a different file under the old name instead of rewriting the old one. A hash
    // remembered by name, size and time alone would still answer File same below.
    std::filesystem::rename(folder / "poster.new", folder / "poster");
    EXPECT_EQ(check("poster", "first"), "File different")
        << "replaced by a file of the same size and time";
    // The opposite check proves that the new content was hashed, and not merely that the old hash
    // was dropped.
    EXPECT_EQ(check("poster", "secon"), "File same");
}

TEST_F(FunctionsTest, VideoLinkResolvesToTheStoredMp4) {
    Reply reply = backend_.Call("getMP4URL", {{"url", "https://youtu.be/clip"}}, budi_);
    ASSERT_EQ(reply.status, 200) << reply.text;
    // The port is picked at run time, so the expected address is built from it. The same prefix is
    // cut off again below, because Get takes only a path.
    std::string base = "http://127.0.0.1:" + std::to_string(backend_.Port());
    std::string url = reply.json["result"]["url"];
    EXPECT_EQ(url, base + "/storage/orvana-lab/Videos/clip%201.mp4");
    // Fetching the returned link as it stands shows that its %20 leads back to the file name with
    // a space.
    Reply video = backend_.Get(url.substr(base.size()));
    EXPECT_EQ(video.status, 200);
    EXPECT_EQ(video.text.size(), 100000u);
    ExpectError(backend_.Call("getMP4URL", {{"url", "https://youtu.be/other"}}, budi_), 404,
                "NOT_FOUND");
}

}  // namespace
}  // namespace orvana::backend::testing
