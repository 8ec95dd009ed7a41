// The media steps of the load (recorded audio, custom images, uploaded videos) through the load
// driver: first visits, verified and offline visits, every verdict and failure of the cache
// check, names without extension, shared file names, and downloads that cannot be used.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/codec/percent_encoding.h"
#include "engine/image/image_codec.h"
#include "engine/storage/file_io.h"
#include "load_test_environment.h"
#include "src/scene_loading/checksum_generator.h"
#include "src/scene_loading/custom_image_loading_process.h"
#include "src/scene_loading/recorded_audio_loading_process.h"
#include "src/scene_loading/uploaded_video_loading_process.h"

namespace orvana {
namespace {

using testing::LoadTestEnvironment;
using testing::TestWorld;
using testing::ViewerFixtureScreen;

// Every step posts its cache check to this one address, so replies queued for it are taken in the
// order the steps run: recordings, pictures, videos. It must agree with the function base address
// that LoadTestEnvironment configures.
constexpr const char* kFunctions = "http://functions.test/beginDownloadData";

// Reads relative to the source tree, so the working directory of the test run does not matter. A
// missing fixture gives an empty string and shows up later as a failed decode or comparison.
std::string Fixture(const std::string& name) {
    return engine::ReadWholeFile(ORVANA_SOURCE_DIR "/tests/scene_loading/fixtures/" + name)
        .value_or("");
}

// A 2 x 2 RGBA picture is 16 bytes, all set to `shade`, alpha included. Different shades give
// different file bytes, which is how a test tells a replaced copy from the old one.
std::string Png(unsigned char shade) {
    engine::Texture texture{2, 2, std::vector<unsigned char>(16, shade)};
    return engine::ImageCodec::EncodePng(texture).value_or("");
}

// Ends in a slash so that a file name can be appended and the result compared as text with a
// SavePath().
std::string Folder(const std::string& folder) {
    return engine::DataDirectory::PersistentDataPath() + "/" + folder + "/";
}

// A scene with one recording, one gallery of one picture and one video.
Json MediaDocument(const std::string& image = "pic-5.png") {
    // `image` is spliced into the JSON text unescaped, so it must not hold quotes or backslashes.
    // Recordings and videos are later looked up by the number in their name (3 and 7), pictures by
    // their interactionID (5).
    return Json::parse(R"({"name":"S","uid":"u-1","assets":{
        "recordedAudios":[{"audioIDName":"rekaman-3.mp3"}],
        "customImages":[{"interactionID":5,"imageModel":[{"imageName":")" +
                       image + R"(","imageOrder":2}]}],
        "uploadedVideos":[{"videoIDName":"video-7.mp4"}]}})");
}

// Scene and file are each encoded as one path segment, so a slash inside a name becomes %2F and
// adds no folder level. The "a" is the author the tests choose.
std::string FileAddress(const std::string& scene, const std::string& file) {
    return std::string(testing::kStorageBase) + "orvana-lab/UserData/a/" +
           engine::PercentEncodePathSegment(scene) + "/" + engine::PercentEncodePathSegment(file);
}

// Builds a cache check reply giving the same message for each file. The hash is "x" throughout,
// yet copies reported as "File same" are accepted, so the message decides and not the returned
// hash.
Json Verdicts(const std::string& message, const std::vector<std::string>& files) {
    // Made an array explicitly so that an empty file list is sent as [] and not as null.
    Json result = Json::array();
    for (const auto& file : files)
        result.push_back({{"file", file}, {"hash", "x"}, {"message", message}});
    return Json{{"result", result}};
}

// Each visit gets a world of its own, while the disk, the preferences and the queued replies in
// `env` last for the whole test; that is what lets a second visit find the copies of the first.
// `available` and `dropped` keep growing over visits, so a test clears them before checking a
// later one.
class MediaLoadingTest : public ::testing::Test {
protected:
    // A world for one opening, its media reports recorded; the listeners go with the world.
    std::unique_ptr<TestWorld> NewWorld() {
        auto world = std::make_unique<TestWorld>();
        // The listeners capture the fixture, so a world must be gone before the fixture is. The
        // worlds here are locals of Visit or of a test body, which guarantees that order.
        MediaReports::Available().AddListener(
            [this](const MediaAvailable& media) { available.push_back(media); });
        MediaReports::Dropped().AddListener(
            [this](const MediaDropped& media) { dropped.push_back(media); });
        return world;
    }

    // Serves the document and the three files of the scene.
    void ServeScene(const Json& document, const std::string& scene = "S",
                    const std::string& image = "pic-5.png",
                    const std::string& imageBytes = Png(9)) {
        // The document is matched by the start of its address, the media files by the whole
        // address. Tests queue the replies again before a further online visit that needs them.
        env.fake->ReplyToPrefix(FileAddress(scene, "Viewer.json"),
                                engine::FakeReply::Ok(document.dump()));
        env.fake->ReplyToUrl(FileAddress(scene, "rekaman-3.mp3"),
                             engine::FakeReply::Ok(Fixture("tone.mp3")));
        env.fake->ReplyToUrl(FileAddress(scene, image), engine::FakeReply::Ok(imageBytes));
        // Five bytes that are no real video. The video step accepts them, so unlike recordings and
        // pictures a video is stored without being decoded.
        env.fake->ReplyToUrl(FileAddress(scene, "video-7.mp4"), engine::FakeReply::Ok("VIDEO"));
    }

    // One opening of the viewer screen, to its end; returns what the steps left.
    std::shared_ptr<AssetLoadData> Visit(const std::string& scene = "S", bool offline = false) {
        LoadTestEnvironment::ChooseScene(scene, "a", offline);
        // Differs from the "u-1" inside the document, so the body of a cache check shows that the
        // id came from the preference.
        engine::PlayerPrefs::SetString(PrefsKey::SceneUID, "uid-" + scene);
        // Taken before the world exists, so that LastRequests() starts with the first request of
        // this visit.
        requests_before_ = env.fake->Requests().size();
        auto world = NewWorld();
        ViewerFixtureScreen::Register(*world);
        world->LoadScene(ViewerFixtureScreen::kName);
        world->Step();
        // EXPECT and not ASSERT, because gtest's ASSERT macros only work in functions that return
        // void. The loader is looked up anew on each frame, since it may not exist yet on the
        // early ones.
        EXPECT_TRUE(world->StepUntil([&] {
            auto* loader = ViewerFixtureScreen::Loader(*world);
            return loader && loader->IsFinishedSettingUp();
        }));
        // Returns a shared pointer copied before the local world is destroyed, so the data
        // outlives the screen that loaded it.
        return ViewerFixtureScreen::Loader(*world)->CurrentlyLoadedData();
    }

    // Requests of the last visit, as "METHOD address".
    std::vector<std::string> LastRequests() const {
        std::vector<std::string> seen;
        const auto& all = env.fake->Requests();
        // Requests for the scene document are left out, so the indexes count media traffic only:
        // for MediaDocument() on a first visit, 0 is the recording, 1 the picture and 2 the video.
        for (std::size_t i = requests_before_; i < all.size(); ++i) {
            if (all[i]->Url().find("Viewer.json") == std::string::npos)
                seen.push_back(all[i]->Method() + " " + all[i]->Url());
        }
        return seen;
    }

    // Joins each report as kind:file:source, for example "audio:rekaman-3.mp3:cache". The sources
    // the tests expect are download, cache and offline.
    std::vector<std::string> Sources() const {
        std::vector<std::string> seen;
        for (const auto& media : available)
            seen.push_back(media.kind + ":" + media.file + ":" + media.source);
        return seen;
    }

    // Fits the default MediaDocument() only. A failed ASSERT leaves this helper but not the
    // calling test; it is there to keep the [0] accesses below within range.
    static void ExpectAllThree(const AssetLoadData& data) {
        ASSERT_EQ(data.DownloadedRecordedClips.size(), 1u);
        EXPECT_EQ(data.DownloadedRecordedClips[0]->name, "rekaman-3.mp3");
        // The key 3 comes from "rekaman-3.mp3", and the lookup must give the very clip held in the
        // list, not a second decode of it.
        EXPECT_EQ(data.RecordedClipFor(3), data.DownloadedRecordedClips[0]);
        ASSERT_EQ(data.ImagesFor(5).size(), 1u);
        // The order is the document's imageOrder, 2, and not the picture's position in the list,
        // which is 0.
        EXPECT_EQ(data.ImagesFor(5)[0].Order(), 2);
        EXPECT_EQ(data.ImagesFor(5)[0].SavePath(), Folder("SavedImages") + "pic-5.png");
        EXPECT_EQ(data.VideoClipPathFor(7), Folder("SavedVideos") + "video-7.mp4");
    }

    // gtest makes a new fixture for each test, so no copies or preferences carry over from one
    // test to the next. Declared first, it is destroyed after the report lists.
    LoadTestEnvironment env;
    std::vector<MediaAvailable> available;
    std::vector<MediaDropped> dropped;

private:
    // Index into the transport's request list where the latest Visit() began. It stays 0 in a test
    // that drives its own world without calling Visit(), so LastRequests() then covers the whole
    // test.
    std::size_t requests_before_ = 0;
};

// The Base64 text is of the 16 raw digest bytes, hence 24 characters ending in "==", and not of
// the 32 hex digits.
TEST(ChecksumGeneratorTest, Base64OfTheMd5OfTheFileBytes) {
    testing::TempDataDirectory dir;
    const std::string path = dir.Persistent() + "/abc.bin";
    ASSERT_EQ(engine::WriteFileAtomically(path, "abc"), "");
    EXPECT_EQ(ChecksumGenerator::GenerateBase64FromMD5(path), "kAFQmDzST7DWlj99KOF/cg==");
    // Larger than one read chunk.
    ASSERT_EQ(engine::WriteFileAtomically(path, std::string(3 << 20, 'a')), "");
    // 3 << 20 is 3,145,728 bytes, so the digest is right only if every chunk is fed in, in order.
    EXPECT_EQ(ChecksumGenerator::GenerateBase64FromMD5(path), "ahGohys2NDeZoVYXvqeM7w==");
    // An unreadable path gives an empty string instead of an exception, so callers have to treat
    // "" as "no checksum".
    EXPECT_EQ(ChecksumGenerator::GenerateBase64FromMD5(dir.Persistent() + "/missing"), "");
    EXPECT_EQ(ChecksumGenerator::GenerateBase64FromMD5(dir.Persistent()), "")
        << "a folder is not a file";
}

// A float takes 4 bytes, so the float byte count divided by 4 and by the channels is the number of
// samples per channel; for this mono clip that is simply samples.size().
TEST(RecordedAudioClipTest, ClipLengthIsTheDecodedFloatBytesOverFourOverChannels) {
    testing::TempDataDirectory dir;
    const std::string path = dir.Persistent() + "/tone.mp3";
    ASSERT_EQ(engine::WriteFileAtomically(path, Fixture("tone.mp3")), "");
    auto clip = RecordedAudioLoadingProcess::LoadAudioClip(path, "rekaman-12.mp3");
    ASSERT_TRUE(clip);
    // The clip is named after the second argument, not after tone.mp3 on disk. The number that
    // RecordedClipFor() goes by is therefore the one in the document's name.
    EXPECT_EQ(clip->name, "rekaman-12.mp3");
    EXPECT_EQ(clip->channels, 1);
    EXPECT_EQ(clip->frequency, 22050);
    const std::size_t floatBytes = clip->samples.size() * sizeof(float);
    EXPECT_EQ(clip->SamplesPerChannel(), static_cast<long>(floatBytes / 4 / clip->channels));
    // Half a second of tone, plus the encoder's padding frames.
    EXPECT_GE(clip->Length(), 0.5f);
    // At 22050 Hz the two bounds are 11025 and about 14332 samples, which leaves some 3300 samples
    // for padding.
    EXPECT_LT(clip->Length(), 0.65f);

    // The file exists and can be read but not decoded: the result is a null clip, with the reason
    // in `error`.
    ASSERT_EQ(engine::WriteFileAtomically(path, "not an mp3 at all"), "");
    std::string error;
    EXPECT_FALSE(RecordedAudioLoadingProcess::LoadAudioClip(path, "x", &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(MediaLoadingTest, FirstVisitDownloadsThenASecondVerifiesWithoutDownloading) {
    ServeScene(MediaDocument());
    auto first = Visit();
    ExpectAllThree(*first);
    // With no copies on disk there is nothing to verify, so no cache check is sent and the
    // downloads follow the order of the chain: recordings, pictures, videos.
    EXPECT_EQ(LastRequests(), (std::vector<std::string>{"GET " + FileAddress("S", "rekaman-3.mp3"),
                                                        "GET " + FileAddress("S", "pic-5.png"),
                                                        "GET " + FileAddress("S", "video-7.mp4")}));
    EXPECT_EQ(Sources(),
              (std::vector<std::string>{"audio:rekaman-3.mp3:download", "image:pic-5.png:download",
                                        "video:video-7.mp4:download"}));
    // The third report is the video's, and "VIDEO" is 5 bytes.
    EXPECT_EQ(available[2].bytes, 5u);
    EXPECT_EQ(*engine::ReadWholeFile(Folder("SavedVideos") + "video-7.mp4"), "VIDEO");
    EXPECT_EQ(engine::ReadWholeFile(Folder("SavedImages") + "pic-5.png"), Png(9))
        << "a name with extension keeps the bytes received";
    ASSERT_EQ(first->DecodedPictures.count(Folder("SavedImages") + "pic-5.png"), 1u)
        << "the picture decoded to accept the download goes on to its gallery";
    EXPECT_EQ(first->DecodedPictures.begin()->second->width, 2);

    // From here only the document and the verdicts are served, so the second visit has to make do
    // with the copies on disk.
    available.clear();
    env.fake->ReplyToPrefix(FileAddress("S", "Viewer.json"),
                            engine::FakeReply::Ok(MediaDocument().dump()));
    // One reply per check, each naming a single file, because each media step sends a check of its
    // own for the files in its list.
    for (const char* file : {"rekaman-3.mp3", "pic-5.png", "video-7.mp4"})
        env.fake->ReplyToUrl(kFunctions,
                             engine::FakeReply::Ok(Verdicts("File same", {file}).dump()));
    auto second = Visit();
    ExpectAllThree(*second);
    const auto calls = LastRequests();
    ASSERT_EQ(calls.size(), 3u) << "three cache checks, no download";
    for (const auto& call : calls)
        EXPECT_EQ(call, std::string("POST ") + kFunctions);
    // The last check is the video step's. It must carry the hash of the local copy, computed here
    // from the same file, and the scene id from the preference.
    const Json body = Json::parse(env.fake->Requests().back()->Body());
    EXPECT_EQ(body["data"]["scene_uid"], "uid-S");
    EXPECT_EQ(body["data"]["items"], Json::parse(R"([{"file":"video-7.mp4","hash":")" +
                                                 ChecksumGenerator::GenerateBase64FromMD5(
                                                     Folder("SavedVideos") + "video-7.mp4") +
                                                 R"("}])"));
    EXPECT_EQ(Sources(),
              (std::vector<std::string>{"audio:rekaman-3.mp3:cache", "image:pic-5.png:cache",
                                        "video:video-7.mp4:cache"}));
    EXPECT_TRUE(dropped.empty());
    EXPECT_TRUE(second->DecodedPictures.empty()) << "a verified copy is decoded by its gallery";
}

// The decoded pictures handed on to placement are bounded: beyond the budget the gallery decodes
// the file itself.
TEST_F(MediaLoadingTest, DecodedPicturesHandedOnStayWithinTheirBudget) {
    // The document has no recordings and no videos; those steps must pass over the absent lists
    // for the visit to end.
    const Json document = Json::parse(R"({"name":"S","uid":"u-1","assets":{
        "customImages":[{"interactionID":5,"imageModel":[{"imageName":"a.png","imageOrder":1},
            {"imageName":"b.png","imageOrder":2},{"imageName":"c.png","imageOrder":3}]}]}})");
    env.fake->ReplyToPrefix(FileAddress("S", "Viewer.json"),
                            engine::FakeReply::Ok(document.dump()));
    // 2048 x 2048 RGBA8 is 16 MiB: two fit the budget, the third does not.
    const engine::Texture large{2048, 2048, std::vector<unsigned char>(2048u * 2048u * 4u, 7)};
    const std::string png = engine::ImageCodec::EncodePng(large).value_or("");
    for (const char* file : {"a.png", "b.png", "c.png"})
        env.fake->ReplyToUrl(FileAddress("S", file), engine::FakeReply::Ok(png));
    auto data = Visit();
    // The budget limits the decoded textures only: all three pictures are still saved and listed
    // for their gallery.
    EXPECT_EQ(data->ImagesFor(5).size(), 3u);
    // Ties the constant to the picture size, 2 x 16,777,216 = 33,554,432 bytes. If the budget is
    // changed, this fails first and shows that the sizes above need adapting.
    ASSERT_EQ(CustomImageLoadingProcess::kHandedOnBytes, 2 * large.rgba.size());
    EXPECT_EQ(data->DecodedPictures.size(), 2u);
    // Pictures are taken up in the document's order, so the first two use up the budget and the
    // last goes without.
    EXPECT_FALSE(data->DecodedPictures.contains(Folder("SavedImages") + "c.png"));
}

TEST_F(MediaLoadingTest, OfflineUsesLocalCopiesAndLogsWhatWasNeverDownloaded) {
    ServeScene(MediaDocument());
    Visit();
    // Replaces the saved scene document after the online visit. The offline visit works from this
    // copy, as its request for never-6.png shows. No reply is queued for that picture, so its
    // download fails.
    LoadTestEnvironment::SaveSceneDocument("S", MediaDocument("never-6.png"));
    available.clear();

    auto data = Visit("S", /*offline=*/true);
    EXPECT_EQ(LastRequests(), std::vector<std::string>{"GET " + FileAddress("S", "never-6.png")})
        << "only the missing picture is tried";
    EXPECT_EQ(Sources(), (std::vector<std::string>{"audio:rekaman-3.mp3:offline",
                                                   "video:video-7.mp4:offline"}));
    EXPECT_EQ(data->DownloadedRecordedClips.size(), 1u);
    // The document no longer names pic-5.png, so the copy made by the first visit does not stand
    // in for the missing picture.
    EXPECT_TRUE(data->ImagesFor(5).empty());
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].file, "never-6.png");
    ASSERT_FALSE(env.LogFile().empty());
    // rfind with position 0 can only match at the start, so this is a prefix test; the rest of the
    // line depends on the failure.
    EXPECT_EQ(env.LogFile().back().rfind("Custom Image Load Error : ", 0), 0u)
        << env.LogFile().back();
}

TEST_F(MediaLoadingTest, FileDifferentDownloadsAgainIntoTheSamePath) {
    ServeScene(MediaDocument());
    Visit();
    available.clear();
    // The picture now has other bytes on the server. The replies queued for the recording and the
    // video stay unused, since neither "File same" nor "File not exist" starts a download.
    ServeScene(MediaDocument(), "S", "pic-5.png", Png(200));
    env.fake->ReplyToUrl(kFunctions,
                         engine::FakeReply::Ok(Verdicts("File same", {"rekaman-3.mp3"}).dump()));
    env.fake->ReplyToUrl(kFunctions,
                         engine::FakeReply::Ok(Verdicts("File different", {"pic-5.png"}).dump()));
    env.fake->ReplyToUrl(kFunctions,
                         engine::FakeReply::Ok(Verdicts("File not exist", {"video-7.mp4"}).dump()));
    auto data = Visit();
    EXPECT_EQ(engine::ReadWholeFile(Folder("SavedImages") + "pic-5.png"), Png(200));
    ASSERT_EQ(data->ImagesFor(5).size(), 1u);
    EXPECT_EQ(data->ImagesFor(5)[0].SavePath(), Folder("SavedImages") + "pic-5.png");
    EXPECT_EQ(Sources(),
              (std::vector<std::string>{"audio:rekaman-3.mp3:cache", "image:pic-5.png:download"}));
    // Such a file is neither used from the local copy nor asked for again; it is only reported,
    // with message and file name together as the name of the event's parameter.
    EXPECT_TRUE(data->DownloadedVideoClipPaths.empty()) << "a file gone from the server";
    const auto missing = env.EventsNamed("Uploaded Video Loading Error");
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].parameters[0].first, "File not exist : video-7.mp4");
}

// A check that fails: network and HTTP errors fetch every checked file again; an error reply
// drops the unverified copies.
TEST_F(MediaLoadingTest, FailedCacheChecksRedownloadOrDrop) {
    // `parameter` is the name expected on the first parameter of the analytics event;
    // `redownloads` tells whether the failure leads to a new fetch or to the copies being dropped.
    struct Case {
        engine::FakeReply reply;
        std::string parameter;
        bool redownloads;
    };
    const std::vector<Case> cases = {
        {engine::FakeReply::NetworkError(), "Network Error", true},
        {engine::FakeReply::Status(500, "down"), "Http Error", true},
        {engine::FakeReply::Ok(R"({"error":{"status":"INTERNAL","message":"m"}})"),
         "Checksum Error", false},
    };
    // The cases share the copies made here. The first two fetch them anew, so the last case still
    // has unverified copies to drop.
    ServeScene(MediaDocument());
    Visit();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameter);
        available.clear();
        dropped.clear();
        env.analytics->Clear();
        if (c.redownloads)
            ServeScene(MediaDocument());
        else
            env.fake->ReplyToPrefix(FileAddress("S", "Viewer.json"),
                                    engine::FakeReply::Ok(MediaDocument().dump()));
        // Three replies, because the recording, picture and video steps each send one check.
        env.fake->ReplyToUrl(kFunctions, c.reply, 3);
        auto data = Visit();
        if (c.redownloads) {
            ExpectAllThree(*data);
            // Three failed checks plus three downloads.
            EXPECT_EQ(LastRequests().size(), 6u);
        } else {
            EXPECT_TRUE(data->DownloadedRecordedClips.empty());
            EXPECT_TRUE(data->ImagesFor(5).empty());
            EXPECT_TRUE(data->DownloadedVideoClipPaths.empty());
            EXPECT_EQ(dropped.size(), 3u);
        }
        // The event names differ only in the case of one letter or in a word: network and HTTP
        // failures use one set, an error reply the other. EventsNamed() compares exactly, so a
        // wrong capital finds no event.
        for (const char* category :
             {c.redownloads ? "Recorded Audio Error" : "Recorded Audio error",
              c.redownloads ? "Custom Image Error" : "Custom Image error",
              c.redownloads ? "Uploaded Video Loading Error" : "Uploaded Video error"}) {
            const auto events = env.EventsNamed(category);
            ASSERT_EQ(events.size(), 1u) << category;
            EXPECT_EQ(events[0].parameters[0].first, c.parameter);
        }
        if (!c.redownloads) {
            // The value is the reply's inner "error" object written out as JSON text, without the
            // outer key.
            EXPECT_EQ(std::get<std::string>(
                          env.EventsNamed("Custom Image error")[0].parameters[0].second),
                      R"({"status":"INTERNAL","message":"m"})");
        }
    }
}

TEST_F(MediaLoadingTest, ANameWithoutExtensionIsStoredAsPngAndFetchedOnEveryVisit) {
    const std::string picture = Png(40);
    ServeScene(MediaDocument("poster"), "S", "poster", picture);
    auto data = Visit();
    ASSERT_EQ(data->ImagesFor(5).size(), 1u);
    // Only the path on disk gains ".png"; the address asked for keeps the bare "poster".
    const std::string path = Folder("SavedImages") + "poster.png";
    EXPECT_EQ(data->ImagesFor(5)[0].SavePath(), path);
    EXPECT_TRUE(engine::ImageCodec::LooksLikePng(engine::ReadWholeFile(path).value_or("")))
        << "the decoded picture is stored as PNG";
    EXPECT_FALSE(std::filesystem::exists(Folder("SavedImages") + "poster"));

    ServeScene(MediaDocument("poster"), "S", "poster", picture);
    // Two replies are enough: the recording and the video are checked, while the poster sends no
    // check because no copy is found under its bare name.
    env.fake->ReplyToUrl(kFunctions, engine::FakeReply::Ok(Verdicts("File same", {}).dump()), 2);
    Visit();
    // Index 0 is the check of the recording, so 1 is the first request the picture step makes.
    EXPECT_EQ(LastRequests()[1], "GET " + FileAddress("S", "poster"))
        << "the copy is looked for without its extension, so it is fetched again";
}

// The media folders are not split by scene, so files of the same name in scenes A and B are one
// file on disk. B therefore finds the copies that A downloaded and only has to verify them.
TEST_F(MediaLoadingTest, TwoScenesShareOneCopyVerifiedAgainstTheSceneBeingLoaded) {
    ServeScene(MediaDocument(), "A");
    Visit("A");
    ServeScene(MediaDocument(), "B");
    env.fake->ReplyToUrl(kFunctions,
                         engine::FakeReply::Ok(Verdicts("File same", {"rekaman-3.mp3"}).dump()));
    env.fake->ReplyToUrl(kFunctions,
                         engine::FakeReply::Ok(Verdicts("File same", {"pic-5.png"}).dump()));
    env.fake->ReplyToUrl(kFunctions,
                         engine::FakeReply::Ok(Verdicts("File same", {"video-7.mp4"}).dump()));
    auto data = Visit("B");
    ExpectAllThree(*data);
    // RequestsTo() covers the whole test, but the visit to A had no copies and sent no check, so
    // every entry belongs to B.
    for (const auto& request : env.fake->RequestsTo(kFunctions))
        EXPECT_EQ(Json::parse(request->Body())["data"]["scene_uid"], "uid-B");
    EXPECT_EQ(LastRequests().size(), 3u) << "no download for the shared files";
}

// A download that cannot be used never replaces the good copy, and leaves nothing behind.
TEST_F(MediaLoadingTest, AnUnusableDownloadKeepsTheOldCopy) {
    ServeScene(MediaDocument());
    Visit();
    env.fake->ReplyToPrefix(FileAddress("S", "Viewer.json"),
                            engine::FakeReply::Ok(MediaDocument().dump()));
    // Three kinds of failure: bytes that do not decode as audio, a page in place of a picture, and
    // a video that stops after 40 of its 100 bytes.
    env.fake->ReplyToUrl(FileAddress("S", "rekaman-3.mp3"), engine::FakeReply::Ok("noise"));
    env.fake->ReplyToUrl(FileAddress("S", "pic-5.png"), engine::FakeReply::Ok("<html>"));
    env.fake->ReplyToUrl(FileAddress("S", "video-7.mp4"),
                         engine::FakeReply::Ok(std::string(100, 'v')).StallAfterBytes(40));
    for (const char* file : {"rekaman-3.mp3", "pic-5.png"})
        env.fake->ReplyToUrl(kFunctions,
                             engine::FakeReply::Ok(Verdicts("File different", {file}).dump()));
    // The video's check fails on the network, which leads to a new download just as "File
    // different" does.
    env.fake->ReplyToUrl(kFunctions, engine::FakeReply::NetworkError());
    dropped.clear();

    // Visit() cannot be used, as the stalled video keeps the load from ever finishing. A fixed
    // number of frames is run instead, and the scene id set by the earlier Visit() still holds.
    auto world = NewWorld();
    LoadTestEnvironment::ChooseScene("S", "a");
    ViewerFixtureScreen::Register(*world);
    world->LoadScene(ViewerFixtureScreen::kName);
    world->StepFrames(200);
    ASSERT_EQ(dropped.size(), 2u) << "the stalled video is still on its way";
    world.reset();  // leaving the screen mid-download

    EXPECT_EQ(engine::ReadWholeFile(Folder("SavedAudios") + "rekaman-3.mp3"), Fixture("tone.mp3"));
    EXPECT_EQ(engine::ReadWholeFile(Folder("SavedImages") + "pic-5.png"), Png(9));
    EXPECT_EQ(engine::ReadWholeFile(Folder("SavedVideos") + "video-7.mp4"), "VIDEO");
    // A count of exactly one entry also catches a temporary file left by a rejected or interrupted
    // download.
    for (const char* folder : {"SavedAudios", "SavedImages", "SavedVideos"})
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder(folder)), {}), 1)
            << folder << " holds only the copy";
    EXPECT_EQ(dropped[0].kind, "audio");
    EXPECT_EQ(dropped[1].kind, "image");
}

// Downloads run a few at a time, ahead of their turn, and are taken up in the document's order
// however their replies arrive: the first recording is the slowest and the third fails.
TEST_F(MediaLoadingTest, DownloadsOverlapAndAreTakenUpInTheDocumentsOrder) {
    // Six files, so that more are waiting than may be fetched at once, and a finished download has
    // to make room for the next.
    const std::vector<std::string> files = {"rekaman-1.mp3", "rekaman-2.mp3", "rekaman-3.mp3",
                                            "rekaman-4.mp3", "rekaman-5.mp3", "rekaman-6.mp3"};
    Json document = Json::parse(R"({"name":"S","uid":"u-1","assets":{"recordedAudios":[]}})");
    for (const auto& file : files)
        document["assets"]["recordedAudios"].push_back({{"audioIDName", file}});
    env.fake->ReplyToPrefix(FileAddress("S", "Viewer.json"),
                            engine::FakeReply::Ok(document.dump()));
    // Held back for 30 polls while later recordings can already arrive; taking them up by arrival
    // would put this one behind them.
    env.fake->ReplyToUrl(FileAddress("S", files[0]),
                         engine::FakeReply::Ok(Fixture("tone.mp3")).DelayPolls(30));
    env.fake->ReplyToUrl(FileAddress("S", files[2]), engine::FakeReply::Status(404, "gone"));
    for (std::size_t i : {1, 3, 4, 5})
        env.fake->ReplyToUrl(FileAddress("S", files[i]),
                             engine::FakeReply::Ok(Fixture("tone.mp3")));

    LoadTestEnvironment::ChooseScene("S", "a");
    auto world = NewWorld();
    ViewerFixtureScreen::Register(*world);
    world->LoadScene(ViewerFixtureScreen::kName);
    // The peak has to be sampled on every frame, so the test drives the world itself instead of
    // calling Visit().
    int mostAtOnce = 0;
    ASSERT_TRUE(world->StepUntil([&] {
        mostAtOnce = std::max(mostAtOnce, engine::Http::ActiveCount());
        auto* loader = ViewerFixtureScreen::Loader(*world);
        return loader && loader->IsFinishedSettingUp();
    }));
    // Equality checks both sides: the limit is reached, and no sampled frame exceeds it.
    EXPECT_EQ(mostAtOnce, static_cast<int>(MediaLoadingProcess::kDownloadsAtOnce));
    std::vector<std::string> expected;
    for (const auto& file : files)
        expected.push_back("GET " + FileAddress("S", file));
    EXPECT_EQ(LastRequests(), expected) << "each file once, sent in the document's order";

    // A reference into the data the loader holds, valid only while `world` keeps the loader alive.
    const auto& clips =
        ViewerFixtureScreen::Loader(*world)->CurrentlyLoadedData()->DownloadedRecordedClips;
    std::vector<std::string> names;
    for (const auto& clip : clips)
        names.push_back(clip->name);
    // The recording answered with 404 is skipped without leaving a gap or a null clip, and those
    // after it keep their order.
    EXPECT_EQ(names, (std::vector<std::string>{files[0], files[1], files[3], files[4], files[5]}));
    EXPECT_EQ(Sources().front(), "audio:rekaman-1.mp3:download") << "the slow one first";
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].file, files[2]);
    ASSERT_EQ(env.LogFile().size(), 1u);
    EXPECT_EQ(env.LogFile()[0].rfind("Download Recorded Audio Error : ", 0), 0u);
}

// Only downloads a step is sure to make start early: a second entry of the same file, or a
// name the PNG copy of an earlier picture takes, finds its copy in its turn and is verified.
TEST_F(MediaLoadingTest, EntriesAnEarlierEntryMayWriteAreNotFetchedAhead) {
    // Both pairs end in one file on disk: the same recording named twice, and "poster", whose PNG
    // copy is saved as poster.png, the very name of the second picture.
    const Json document = Json::parse(R"({"name":"S","uid":"u-1","assets":{
        "recordedAudios":[{"audioIDName":"rekaman-3.mp3"},{"audioIDName":"rekaman-3.mp3"}],
        "customImages":[{"interactionID":5,"imageModel":[{"imageName":"poster","imageOrder":1},
                                                         {"imageName":"poster.png","imageOrder":2}]}]}})");
    env.fake->ReplyToPrefix(FileAddress("S", "Viewer.json"),
                            engine::FakeReply::Ok(document.dump()));
    env.fake->ReplyToUrl(FileAddress("S", "rekaman-3.mp3"),
                         engine::FakeReply::Ok(Fixture("tone.mp3")));
    env.fake->ReplyToUrl(FileAddress("S", "poster"), engine::FakeReply::Ok(Png(3)));
    env.fake->ReplyToUrl(kFunctions,
                         engine::FakeReply::Ok(Verdicts("File same", {"rekaman-3.mp3"}).dump()));
    env.fake->ReplyToUrl(kFunctions,
                         engine::FakeReply::Ok(Verdicts("File same", {"poster.png"}).dump()));
    auto data = Visit();
    // In each pair the first entry has no copy and is fetched with a GET; the second finds the
    // file just written and sends a check. Had the second been fetched ahead, a GET would stand in
    // place of the POST.
    EXPECT_EQ(LastRequests(),
              (std::vector<std::string>{
                  "GET " + FileAddress("S", "rekaman-3.mp3"), std::string("POST ") + kFunctions,
                  "GET " + FileAddress("S", "poster"), std::string("POST ") + kFunctions}));
    EXPECT_EQ(Sources(),
              (std::vector<std::string>{"audio:rekaman-3.mp3:download", "audio:rekaman-3.mp3:cache",
                                        "image:poster:download", "image:poster.png:cache"}));
    // Both entries remain in the gallery although they share one file.
    EXPECT_EQ(data->ImagesFor(5).size(), 2u);
}

// Leaving the screen while downloads are on their way cancels them and leaves no partial file.
TEST_F(MediaLoadingTest, LeavingDuringOverlappedDownloadsLeavesNothingBehind) {
    Json document = Json::parse(R"({"name":"S","uid":"u-1","assets":{"uploadedVideos":[]}})");
    for (int i = 1; i <= 6; ++i) {
        const std::string file = "video-" + std::to_string(i) + ".mp4";
        document["assets"]["uploadedVideos"].push_back({{"videoIDName", file}});
        // No download ever completes, so no slot is freed and the number on their way settles at
        // the limit.
        env.fake->ReplyToUrl(FileAddress("S", file),
                             engine::FakeReply::Ok(std::string(100, 'v')).StallAfterBytes(40));
    }
    env.fake->ReplyToPrefix(FileAddress("S", "Viewer.json"),
                            engine::FakeReply::Ok(document.dump()));
    LoadTestEnvironment::ChooseScene("S", "a");
    auto world = NewWorld();
    ViewerFixtureScreen::Register(*world);
    world->LoadScene(ViewerFixtureScreen::kName);
    world->StepFrames(50);
    EXPECT_EQ(engine::Http::ActiveCount(), static_cast<int>(MediaLoadingProcess::kDownloadsAtOnce));
    world.reset();
    // Checked straight after the world is destroyed, with no poll in between, so the cancelling
    // must be done by the teardown itself.
    EXPECT_EQ(engine::Http::ActiveCount(), 0);
    // Counts partial files too. The folder has to exist by now, because directory_iterator throws
    // on a missing one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder("SavedVideos")), {}), 0);
}

// The picture's name contains "../" twice. On disk it must end up directly in SavedImages, and in
// the address it must stay a single encoded segment.
TEST_F(MediaLoadingTest, DocumentNamesStaySafeOnDiskAndOnTheWire) {
    ServeScene(MediaDocument("../../escape.png"), "S", "../../escape.png");
    auto data = Visit();
    ASSERT_EQ(data->ImagesFor(5).size(), 1u);
    const std::filesystem::path saved = data->ImagesFor(5)[0].SavePath();
    // parent_path() drops the trailing slash, so it is added back to match Folder().
    EXPECT_EQ(saved.parent_path().string() + "/", Folder("SavedImages"));
    EXPECT_EQ(LastRequests()[1], "GET " + FileAddress("S", "../../escape.png"));
    // FileAddress() uses the engine's own encoder, so the comparison above would also pass if that
    // encoder left slashes alone; this one checks the literal text.
    EXPECT_NE(LastRequests()[1].find("..%2F..%2Fescape.png"), std::string::npos);
}

}  // namespace
}  // namespace orvana
