// Objects, sky and music of a scene from their archives, through the viewer screen as composed:
// archives fetched once, offline from the saved table, stalls, missing archives and manifests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <ostream>
#include <set>

#include "engine/animation/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/layer_mask.h"
#include "engine/physics/collider.h"
#include "engine/render/material_resources.h"
#include "engine/render/renderer.h"
#include "engine/storage/file_io.h"
#include "src/account/network_connection_info.h"
#include "src/configuration/constant_strings.h"
#include "src/scene_placement/placement_report.h"
#include "src/scene_placement/sky_loader.h"
#include "src/scene_runtime/orvana_object.h"
#include "src/scene_runtime/orvana_state_manager.h"
#include "tests/scene_placement/placement_fixture.h"

namespace orvana::testing {
namespace {

// Falls back to an empty string when there is no state manager or no current state, so a failed
// EXPECT_STREQ prints a readable mismatch instead of dereferencing null. The comparison reads up
// to a terminating zero, so a state's name has to be zero-terminated and outlive the call.
const char* StateName() {
    OrvanaStateManager* states = OrvanaStateManager::Instance();
    return states && states->State() ? states->State()->Name().data() : "";
}

// Counts an object as placed by its OrvanaObject component, so the container and the model's child
// nodes stay out of the result unless they carry one. The order is whatever FindObjectsOfType
// gives, and the first test depends on it.
std::vector<engine::GameObject*> PlacedObjects(engine::World& world) {
    std::vector<engine::GameObject*> placed;
    for (OrvanaObject* object : world.FindObjectsOfType<OrvanaObject>())
        placed.push_back(&object->GetGameObject());
    return placed;
}

// Both objects name the same source path, so they share one archive, while only 202 asks for
// pick-up and physics. One load therefore covers the plain and the pickable setup as well as the
// sharing of a download.
nlohmann::json FullLesson() {
    return PlacementTest::Document(
        {{"objects",
          {PlacementTest::Earth(201),
           PlacementTest::Earth(202, {{"IsPickupAble", true}, {"EnablePhysic", true}})}},
         {"sky", {{"name", "Starfield"}, {"sourcePath", "Skies/Starfield.mat"}}},
         {"bgms", {{{"name", "Calm"}, {"sourcePath", "Music/Calm.mp3"}}}}});
}

TEST_F(PlacementTest, FirstLoadFetchesEachArchiveOnceAndPlacesObjectsSkyAndMusic) {
    // The replies are served without a limit, so the request counts of 1 below come from the
    // loader and not from a transport that has run out of answers.
    Serve(FullLesson());
    ASSERT_TRUE(Load());
    EXPECT_EQ(env.dialogs->Current(), nullptr);
    EXPECT_EQ(RequestsTo("Android"), 1u);
    EXPECT_EQ(RequestsTo("models/planets/earth"), 1u) << "the same archive twice: fetched once";

    std::vector<engine::GameObject*> placed = PlacedObjects(world);
    ASSERT_EQ(placed.size(), 2u);
    // Relies on the document's order: index 0 is id 201 without flags, index 1 is id 202 with
    // both. Reordering FullLesson would swap the expectations below.
    engine::GameObject& fixed = *placed[0];
    engine::GameObject& pickable = *placed[1];
    EXPECT_EQ(fixed.Name(), "Earth(Clone)");
    EXPECT_EQ(fixed.GetTransform().Parent()->GetGameObject().Name(), "Orvana Object Container");
    // The expected position, turn and scale are the values the fixture's Earth() writes: (1, 2,
    // 3), 90 degrees about y and 2 on each axis.
    EXPECT_NEAR(glm::distance(fixed.GetTransform().Position(), engine::Vector3(1, 2, 3)), 0, 1e-5);
    EXPECT_NEAR(fixed.GetTransform().EulerAngles().y, 90, 1e-3);
    EXPECT_EQ(fixed.GetTransform().LocalScale(), engine::Vector3(2, 2, 2));
    // Without EnablePhysic in the document an object moves to the PhysicIgnored layer; the other
    // copy, which sets it, stays on layer 0.
    EXPECT_EQ(fixed.Layer(), engine::LayerMask::NameToLayer("PhysicIgnored"));
    EXPECT_EQ(pickable.Layer(), 0) << "EnablePhysic keeps the layer";
    EXPECT_EQ(fixed.GetComponent<OrvanaObject>()->ObjectName, "Earth");
    EXPECT_EQ(fixed.GetComponent<PickupInteraction>(), nullptr);
    auto* pickup = pickable.GetComponent<PickupInteraction>();
    ASSERT_NE(pickup, nullptr);
    EXPECT_FLOAT_EQ(pickup->PickupDistance, 1.5f) << "distancePick 0 holds at 1.5";
    EXPECT_EQ(pickup->PickupName, "Earth");
    ASSERT_NE(fixed.GetComponent<engine::Animator>(), nullptr);
    EXPECT_NE(fixed.GetComponent<ExplodeAnimationInteraction>(), nullptr);

    // One mesh collider per renderer; convex on the pickable copy, and on skinned parts of an
    // animated model.
    for (engine::GameObject* copy : placed) {
        std::vector<engine::MeshCollider*> colliders =
            copy->GetComponentsInChildren<engine::MeshCollider>();
        ASSERT_FALSE(colliders.empty());
        for (engine::MeshCollider* collider : colliders) {
            const bool skinned = collider->GetComponent<engine::SkinnedMeshRenderer>() != nullptr;
            // For object 201 this expects false on a plain renderer and true on a skinned one; for
            // 202 it expects true on both, since being pickable is enough.
            EXPECT_EQ(collider->convex, copy == &pickable || skinned);
            EXPECT_NE(collider->sharedMesh, nullptr);
        }
    }

    ASSERT_NE(engine::RenderSettings::Of(world).skybox, nullptr);
    // The lower-case name is that of the archive's entry, starfield.json, while the document says
    // "Starfield"; the check therefore shows that the material came out of the archive.
    EXPECT_EQ(engine::RenderSettings::Of(world).skybox->name, "starfield");
    EXPECT_STREQ(StateName(), "OrvanaNormalState");
    auto* music = world.Find("BGM Music")->GetComponent<engine::AudioSource>();
    ASSERT_NE(music->clip, nullptr);
    EXPECT_EQ(music->clip->name, "calm");
    EXPECT_TRUE(music->IsPlaying());
}

TEST_F(PlacementTest, OfflineRunsUseTheSavedTableAndTheCachedArchives) {
    // Every address answers once, which is all the online run needs. The request count taken after
    // it is the baseline that both offline runs must leave unchanged.
    Serve(FullLesson(), 1);
    ASSERT_TRUE(Load());
    const std::size_t online_requests = env.fake->Requests().size();

    // A new run, offline: nothing is asked of the network and the same objects stand.
    auto endRun = [](engine::World& run) {
        // The loader survives screen changes and there is one per run, so it must be destroyed
        // before another world can start with its own. The step lets the destruction take effect.
        // Resetting the cache must leave the stored archives in place, because the second run
        // places both objects from them without a request.
        run.Destroy(&AssetBundleLoader::Instance()->GetGameObject());
        run.Step();
        engine::ArchiveCache::Reset();
    };
    endRun(world);
    {
        TestWorld second;
        RegisterScreens(second);
        LoadTestEnvironment::ChooseScene("Lesson", "teacher", true);
        ASSERT_TRUE(Open(second));
        EXPECT_EQ(env.fake->Requests().size(), online_requests);
        EXPECT_EQ(PlacedObjects(second).size(), 2u);
        EXPECT_EQ(env.dialogs->Current(), nullptr);
        // Ends the second run while its world still exists; otherwise the third world would meet a
        // loader that belongs to a destroyed one.
        endRun(second);
    }

    // Without the saved table the archive objects are skipped, without a dialog.
    ASSERT_TRUE(std::filesystem::remove(engine::DataDirectory::PersistentDataPath() + "/" +
                                        std::string(AssetBundleLoader::kSavedTableFile)));
    TestWorld third;
    RegisterScreens(third);
    // The scene and the offline choice made for the second run still hold, so neither is set again
    // here.
    ASSERT_TRUE(Open(third));
    EXPECT_EQ(env.fake->Requests().size(), online_requests);
    EXPECT_TRUE(PlacedObjects(third).empty());
    EXPECT_EQ(env.dialogs->Current(), nullptr);
}

// Stall time counts only frames in which no byte arrived: a slow download that keeps receiving
// goes on past the stall time (30 s), one that stops receiving ends in the dialog and the gallery.
TEST_F(PlacementTest, OnlyFramesWithoutBytesCountAsStalled) {
    const nlohmann::json lesson = Document({{"objects", {Earth()}}});
    // The chunk size is an integer division: an archive of 4,800 bytes arrives 2 bytes at a time,
    // over 2,400 frames. The lower bound of 1 matters for archives under 2,400 bytes, where the
    // division gives 0 and nothing would ever arrive.
    ReplyWith("models/planets/earth", [](const std::string& bytes) {
        // About 2,400 frames (40 s), each moving the fraction by far less than 0.01.
        return engine::FakeReply::Ok(bytes).ChunkBytes(
            std::max<std::size_t>(1, bytes.size() / 2400));
    });
    Serve(lesson);
    // The default limit of 600 frames would end the wait long before the roughly 2,400 frames this
    // download takes.
    ASSERT_TRUE(Load(false, 4000));
    EXPECT_EQ(env.dialogs->Current(), nullptr);
    EXPECT_EQ(PlacedObjects(world).size(), 1u);
}

// The loader's meter feeds the screen's display, found by name: its text follows the average
// speed while an archive downloads, and the timed-out download leaves it at 0.
TEST_F(PlacementTest, TheSpeedDisplayFollowsAnArchiveDownload) {
    // The first half arrives in steps of 64 bytes and then nothing more, so the one download gives
    // both a rising and a falling average.
    ReplyWith("models/planets/earth", [](const std::string& bytes) {
        return engine::FakeReply::Ok(bytes).ChunkBytes(64).StallAfterBytes(bytes.size() / 2);
    });
    Serve(Document({{"objects", {Earth()}}}));
    // The steps of Load are written out here because the test has to look at the display before a
    // speed is measured and then again on every frame.
    LoadTestEnvironment::ChooseScene("Lesson", "teacher", false);
    world.LoadScene("SceneLoader");
    world.StepFrames(1);
    engine::GameObject* display = world.Find(NetworkConnectionInfoUI::kObjectName);
    ASSERT_NE(display, nullptr);
    auto* ui = display->GetComponent<NetworkConnectionInfoUI>();
    ASSERT_TRUE(ui && ui->downloadSpeedText && ui->warningSpeedText);
    EXPECT_FALSE(ui->warningSpeedText->Enabled()) << "no warning before a speed is measured";
    std::set<std::string> texts;
    ASSERT_TRUE(world.StepUntil(
        [&] {
            // The text may still be empty before the first measurement; leaving that out keeps it
            // from counting as one of the different texts and from failing the "/sec" check.
            if (!ui->downloadSpeedText->GetText().empty())
                texts.insert(ui->downloadSpeedText->GetText());
            // The dialog marks the time-out, so sampling covers the whole download, including the
            // seconds in which no byte arrives.
            return env.dialogs->Current() != nullptr;
        },
        4000));
    // While bytes arrive the average rises; once they stop it falls, a new text each second.
    EXPECT_GE(texts.size(), 3u);
    for (const std::string& text : texts)
        EXPECT_NE(text.find("/sec"), std::string::npos) << text;
    EXPECT_EQ(ui->downloadSpeed, 0);  // the time-out shows 0
}

TEST_F(PlacementTest, AStalledDownloadTimesOutAndReturnsToTheGallery) {
    ReplyWith("models/planets/earth", [](const std::string& bytes) {
        return engine::FakeReply::Ok(bytes).ChunkBytes(64).StallAfterBytes(bytes.size() / 2);
    });
    Serve(Document({{"objects", {Earth()}}}));
    // True here means that the dialog appeared, not that the load finished: Load stops at
    // whichever comes first.
    ASSERT_TRUE(Load(false, 4000));
    ASSERT_NE(env.dialogs->Current(), nullptr);
    EXPECT_EQ(env.dialogs->Current()->message, "Connection timed out.");
    // A lower bound only: the stall time starts to add up after the last byte, so the clock also
    // holds the frames spent receiving the first half.
    EXPECT_GE(world.GetClock().UnscaledTime(), 30.0);
    ASSERT_TRUE(env.dialogs->Press("Okay"));
    // The button asks for the gallery, and the change of screen needs frames to take effect before
    // it can be checked.
    world.StepFrames(3);
    EXPECT_EQ(world.ActiveScreen(), "Gallery");
    EXPECT_TRUE(PlacedObjects(world).empty());
}

TEST_F(PlacementTest, AnArchiveAnsweredWithAnErrorStatusIsRecordedMissing) {
    ReplyWith("models/planets/earth",
              [](const std::string&) { return engine::FakeReply::Status(404, "no such file"); });
    // Two objects share the missing archive, so the second one tests that the failure is
    // remembered: without that there would be a second request.
    Serve(Document({{"objects", {Earth(201), Earth(202)}}}));
    ASSERT_TRUE(Load());
    ASSERT_NE(env.dialogs->Current(), nullptr);
    EXPECT_EQ(env.dialogs->Current()->message, "Asset Not Found : Earth");
    ASSERT_TRUE(env.dialogs->Press("Okay"));
    // Load returned as soon as the dialog showed, so the rest of the load has to be run before the
    // request count and the placed objects are final.
    ASSERT_TRUE(world.StepUntil([] { return LoadAssetsFromPersistenceFile::IsFinishLoading(); }));
    EXPECT_EQ(RequestsTo("models/planets/earth"), 1u) << "a missing archive is not asked again";
    EXPECT_TRUE(PlacedObjects(world).empty());
    EXPECT_EQ(world.ActiveScreen(), "SceneLoader") << "the button only closes the dialog";
}

// --- a download of an archive that fails says why, in the log file and in the object's skip

struct ArchiveFailureCase {
    const char* name;
    // Receives the real archive's bytes, so a case can deliver them intact and fail later, at the
    // write, or ignore them and answer with something else.
    std::function<engine::FakeReply(const std::string& bytes)> reply;
    const char* dialog;   // "" for none
    const char* logLine;  // the start of a line of the log file
    const char* logEnd;   // and its end ("" for any)
    const char* reason;   // the start of the object's skip reason
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the same namespace
// as ArchiveFailureCase.
void PrintTo(const ArchiveFailureCase& c, std::ostream* out) {
    *out << c.name;
}

// The skip reasons placement reports, and whether a log file line matches.
class ArchiveFailureTest : public PlacementTest,
                           public ::testing::WithParamInterface<ArchiveFailureCase> {
protected:
    // Listens from construction, before a test can start a load, so no skip is missed. The report
    // is shared by the whole process and the listener captures this object, which is why the
    // connection is kept in a member that ends with the fixture.
    ArchiveFailureTest()
        : skipped_(PlacementReport::Skipped(),
                   PlacementReport::Skipped().AddListener([this](const PlacementRecord& record) {
                       reasons.push_back(record.reason);
                   })) {}

    // True for an empty `start`: nothing to look for.
    bool Logged(std::string_view start, std::string_view end) const {
        if (start.empty())
            return true;
        for (const std::string& line : env.LogFile()) {
            // An empty end matches every line, so passing "" checks the start alone.
            if (line.starts_with(start) && line.ends_with(end))
                return true;
        }
        return false;
    }

    // One entry per skipped object, in the order reported; the tests check the size first, so that
    // a duplicate report fails too.
    std::vector<std::string> reasons;

private:
    // Declared after the reasons, so it is destroyed before them and the listener is gone by the
    // time the vector is.
    engine::ScopedConnection<const PlacementRecord&> skipped_;
};

TEST_P(ArchiveFailureTest, TheLogAndTheSkipSayWhatHappened) {
    const ArchiveFailureCase& c = GetParam();
    ReplyWith("models/planets/earth", c.reply);
    Serve(Document({{"objects", {Earth()}}}));
    // Returns when the load ends or a dialog shows, and no button is pressed afterwards. In the
    // cases with a dialog, the log line and the skip must therefore already be there when it
    // appears.
    ASSERT_TRUE(Load());
    const engine::Dialog* dialog = env.dialogs->Current();
    EXPECT_EQ(dialog ? dialog->message : "", c.dialog);
    EXPECT_TRUE(Logged(c.logLine, c.logEnd)) << c.logLine << " ... " << c.logEnd;
    EXPECT_FALSE(Logged("Asset Not Found", "")) << "the dialog's text is not a log line";
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_TRUE(reasons[0].starts_with(c.reason)) << reasons[0];
    EXPECT_TRUE(PlacedObjects(world).empty());
}

// The rows separate three kinds of cause. A network error shows the connection dialog, a missing
// or unusable archive shows "Asset Not Found", and a failed write on the device shows no dialog
// and is told only by the log and the skip reason.
INSTANTIATE_TEST_SUITE_P(
    Causes, ArchiveFailureTest,
    ::testing::Values(
        ArchiveFailureCase{
            "dropped connection",
            [](const std::string&) {
                return engine::FakeReply::NetworkError("Connection reset by peer");
            },
            "Network Error, please check your connection !",
            "Asset download failed : models/planets/earth : Connection reset by peer", "",
            "download failed: Connection reset by peer"},
        ArchiveFailureCase{
            "full disk",
            [](const std::string& bytes) {
                // The bytes arrive in full and storing them fails. The expected log line is split
                // into a start and an end because the text between them, after "Cannot write ", is
                // not fixed here; the end is the system's message for the error code.
                return engine::FakeReply::Ok(bytes).WriteFails(ENOSPC);
            },
            "",
            "Asset Bundle Load Error : the disk is full, models/planets/earth could not be "
            "stored : Cannot write ",
            "No space left on device", "disk full: "},
        ArchiveFailureCase{
            "failed write",
            [](const std::string& bytes) { return engine::FakeReply::Ok(bytes).WriteFails(EIO); },
            "",
            "Asset Bundle Load Error : models/planets/earth could not be written to the archive "
            "cache : Cannot write ",
            "Input/output error", "archive not written: "},
        ArchiveFailureCase{
            "error status",
            [](const std::string&) { return engine::FakeReply::Status(404, "no such file"); },
            "Asset Not Found : Earth", "", "", "archive missing on the server: HTTP status 404"},
        ArchiveFailureCase{
            "not an archive",
            [](const std::string&) { return engine::FakeReply::Ok("this is not a zip archive"); },
            "Asset Not Found : Earth", "Asset Bundle Load Error : ", "", "archive not usable: "}),
    [](const auto& test_info) {
        // GoogleTest allows only letters, digits and underscores in a parameter's name, so "full
        // disk" becomes "full_disk".
        std::string name = test_info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// The cache folder removed while an archive downloads, or replaced by a file once the manifest is
// in: the device is the cause, so no "Asset Not Found" and nothing recorded.
class GoneCacheFolderTest : public ArchiveFailureTest {
protected:
    // Runs the load up to the moment the folder has to go, breaks the folder, then runs on to the
    // finish. A failed ASSERT leaves only this helper, so the calling test still goes on to its
    // own checks.
    void LoadWhileTheFolderGoes(bool replacedByAFile) {
        // Small chunks spread the download over many frames, which leaves a time when some bytes
        // are in and the archive is not yet complete.
        ReplyWith("models/planets/earth", [](const std::string& bytes) {
            return engine::FakeReply::Ok(bytes).ChunkBytes(64);
        });
        Serve(Document({{"objects", {Earth()}}}));
        LoadTestEnvironment::ChooseScene("Lesson", "teacher");
        world.LoadScene("SceneLoader");
        const std::string earth = std::string(kArchiveBase) + "models/planets/earth";
        // The two cases strike at different moments: the file takes the folder's place once the
        // loader is initialized, while plain removal waits until the archive's request has
        // received its first bytes.
        ASSERT_TRUE(world.StepUntil([&] {
            if (replacedByAFile) {
                AssetBundleLoader* loader = world.FindObjectOfType<AssetBundleLoader>();
                return loader && loader->IsInitialized();
            }
            const auto requests = env.fake->RequestsTo(earth);
            return !requests.empty() && requests.front()->BytesReceived() > 0;
        }));
        std::filesystem::remove_all(engine::ArchiveCache::Directory());
        if (replacedByAFile) {
            // The file takes the very path the folder had, so it can only be written after the
            // removal above. An empty result means the write succeeded.
            ASSERT_EQ(engine::WriteFileAtomically(engine::ArchiveCache::Directory(), "x"), "");
        }
        ASSERT_TRUE(
            world.StepUntil([] { return LoadAssetsFromPersistenceFile::IsFinishLoading(); }, 4000));
        EXPECT_EQ(env.dialogs->Current(), nullptr);
        EXPECT_TRUE(PlacedObjects(world).empty());
    }
    // Runs before the base fixture's destructor and clears the path whether it holds a folder or
    // the file, so a later test can create its cache folder there again.
    ~GoneCacheFolderTest() override {
        std::filesystem::remove_all(engine::ArchiveCache::Directory());
    }
};

TEST_F(GoneCacheFolderTest, RemovedDuringTheDownload) {
    LoadWhileTheFolderGoes(false);
    EXPECT_TRUE(
        Logged("Asset Bundle Load Error : the archive cache folder was removed while "
               "models/planets/earth downloaded : Cannot store ",
               "No such file or directory"));
    // A single reason shows that the object was reported once, although the failure came in the
    // middle of its download.
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_TRUE(reasons[0].starts_with("archive cache folder removed: ")) << reasons[0];
}

TEST_F(GoneCacheFolderTest, ReplacedByAFile) {
    LoadWhileTheFolderGoes(true);
    EXPECT_TRUE(Logged("Asset Bundle Load Error : the archive cache folder cannot be used : ",
                       "Not a directory"));
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_TRUE(reasons[0].starts_with("archive cache unusable: ")) << reasons[0];
}

// A manifest that is not an archive, or lists names that would leave the archive folder, never
// breaks the load: the first is logged and leaves the table empty, the others are ignored.
TEST_F(PlacementTest, AnUnreadableManifestLeavesTheTableEmpty) {
    // Has to come before Serve, which registers a good manifest for the same address; the test
    // depends on the earlier reply being the one used.
    env.fake->ReplyToUrl(std::string(kArchiveBase) + "Android",
                         engine::FakeReply::Ok("this is not a zip archive"));
    Serve(Document({{"objects", {Earth()}}}));
    ASSERT_TRUE(Load());
    EXPECT_EQ(env.dialogs->Current(), nullptr);
    EXPECT_TRUE(PlacedObjects(world).empty());
    // The archive itself would be served, so zero requests show that an object whose archive is
    // not in the table is skipped without asking the server.
    EXPECT_EQ(RequestsTo("models/planets/earth"), 0u);
    bool logged = false;
    for (const std::string& line : env.LogFile())
        logged |= line.rfind("Request Asset Bundle Error : ", 0) == 0;
    EXPECT_TRUE(logged);
}

// One loader per run: asked for before any viewer screen, it is made from the screens' template
// with its settings; viewer screens keep that one; once destroyed it reads as none, with a warning.
TEST_F(PlacementTest, TheArchiveLoaderIsOnePerRunMadeFromItsTemplate) {
    // The fixture has registered the screens but none is open yet, so this call is what creates
    // the loader.
    AssetBundleLoader* loader = AssetBundleLoader::Instance();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->GetGameObject().Name(), "AssetBundleLoader");
    EXPECT_EQ(loader->AssetBundleUrl, ConstantStrings::Current().AssetBundleURL);
    EXPECT_TRUE(loader->GetGameObject().SurvivesScreenChanges());

    Serve(Document({{"objects", {Earth()}}}));
    ASSERT_TRUE(Load());
    EXPECT_EQ(AssetBundleLoader::Instance(), loader);
    EXPECT_EQ(world.FindObjectsOfType<AssetBundleLoader>().size(), 1u);
    EXPECT_EQ(PlacedObjects(world).size(), 1u) << "the loader made first serves the scene";

    std::vector<std::string> warnings;
    // Installed just before the loader is destroyed, so that the list holds only what follows. The
    // sink refers to a local vector and must be taken out before the test returns.
    engine::Log::SetSink([&](engine::LogLevel level, std::string_view text) {
        if (level == engine::LogLevel::Warning)
            warnings.emplace_back(text);
    });
    world.Destroy(&loader->GetGameObject());
    world.Step();
    // Called exactly once while the sink is in place, since the expected list holds a single
    // warning.
    EXPECT_EQ(AssetBundleLoader::Instance(), nullptr);
    engine::Log::SetSink({});
    EXPECT_EQ(warnings, std::vector<std::string>{"[SingletonPattern] orvana::AssetBundleLoader "
                                                 "instance is already destroyed."});
}

// The address is the base, the build folder, the platform folder and the name. Slashes in the name
// stay as separators, while a space, "?" and "#" become %20, %3F and %23; left as they are, the
// last two would end the path and start a query or a fragment.
TEST(AssetBundleLoaderAddress, EveryPartOfAnArchiveNameIsEncoded) {
    AssetBundleLoader loader;
    loader.AssetBundleUrl = "http://storage.test/orvana-lab/AssetBundles/";
    loader.archiveBuildFolder = "v1/";
    EXPECT_EQ(
        loader.ArchiveAddress("models/sun and moon?#"),
        "http://storage.test/orvana-lab/AssetBundles/v1/Android/models/sun%20and%20moon%3F%23");
}

struct SkyCase {
    const char* name;
    const char* sourcePath;
    const char* material;  // the sky afterwards; "(kept)" for the screen's sky unchanged
    const char* archive;   // the archive requested, "" for none
    const char* state;
};

// Names the case in test listings (the default prints the struct's pointer bytes).
void PrintTo(const SkyCase& sky, std::ostream* out) {
    *out << '"' << sky.name << "\" \"" << sky.sourcePath << '"';
}

// Each case runs on a fresh fixture, so the request counts and the sky of one case do not reach
// the next.
class SkyTest : public PlacementTest, public ::testing::WithParamInterface<SkyCase> {};

TEST_P(SkyTest, AppliesTheSkyItsDocumentNames) {
    const SkyCase& sky = GetParam();
    AddArchive("skies/starfield", {{"starfield.json", R"({"shader": "Skybox/Panoramic"})"}});
    // A marker material set before the load: if its name is still there afterwards, the load left
    // the screen's sky alone.
    auto kept = std::make_shared<engine::Material>();
    kept->name = "(kept)";
    engine::RenderSettings::Of(world).skybox = kept;
    Serve(Document({{"sky", {{"name", sky.name}, {"sourcePath", sky.sourcePath}}}}));
    ASSERT_TRUE(Load());
    ASSERT_NE(engine::RenderSettings::Of(world).skybox, nullptr);
    EXPECT_EQ(engine::RenderSettings::Of(world).skybox->name, sky.material);
    std::size_t archiveRequests = 0;
    // Counts the requests under the archive folder, each match adding 1. The manifest lies there
    // too and is taken off below, so a starfield case counts 2 and is left with 1.
    for (const auto& request : env.fake->Requests())
        archiveRequests += request->Url().rfind(kArchiveBase, 0) == 0;
    archiveRequests -= RequestsTo("Android");
    EXPECT_EQ(archiveRequests, std::string(sky.archive).empty() ? 0u : 1u);
    // Tests the first character: the cases without an archive have an empty string, and there is
    // no address to look up for them.
    if (*sky.archive) {
        EXPECT_EQ(RequestsTo(sky.archive), 1u);
    }
    EXPECT_STREQ(StateName(), sky.state);
}

// The rows show which field decides. "CLEAR Sky" and "sky" give the built-in sky whatever the
// source path says; "Starfield" loads the same archive from an asset path or from the archive's
// own name; without a path the old sky stays. An empty name also keeps the old sky, but leads to
// the blank-sky state.
INSTANTIATE_TEST_SUITE_P(
    Skies, SkyTest,
    ::testing::Values(SkyCase{"CLEAR Sky", "Skies/Starfield.mat", "Sky", "", "OrvanaNormalState"},
                      SkyCase{"sky", "", "Sky", "", "OrvanaNormalState"},
                      SkyCase{"Starfield", "Skies/Starfield.mat", "starfield", "skies/starfield",
                              "OrvanaNormalState"},
                      SkyCase{"Starfield", "skies/starfield", "starfield", "skies/starfield",
                              "OrvanaNormalState"},
                      SkyCase{"Starfield", "", "(kept)", "", "OrvanaNormalState"},
                      SkyCase{"", "Skies/Starfield.mat", "(kept)", "", "OrvanaBlankSkyState"}));

TEST_F(PlacementTest, MusicWithoutANamePlaysNothingAndStillReportsItsUnit) {
    // The source path names an archive that is served, so the empty name alone is what stops the
    // music.
    Serve(Document({{"bgms", {{{"name", ""}, {"sourcePath", "Music/Calm.mp3"}}}}}));
    ASSERT_TRUE(Load());
    EXPECT_EQ(RequestsTo("music/calm"), 0u);
    EXPECT_FALSE(world.Find("BGM Music")->GetComponent<engine::AudioSource>()->IsPlaying());
    // The music is the document's one item, so the progress must still reach 1 although nothing
    // was fetched or played.
    EXPECT_FLOAT_EQ(RadialProgressBar::Find(world)->currentObjectsNumber, 1.0f);
}

}  // namespace
}  // namespace orvana::testing
