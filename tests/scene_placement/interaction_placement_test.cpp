// Interactions from their built-in templates: each kind's component with its settings and
// registrations, media matched by id, kinds without a template skipped; and the object name
// translations of step 4.
#include <gtest/gtest.h>

#include "engine/audio/audio_clip.h"
#include "engine/physics/physics_world.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui.h"
#include "src/scene_loading/orvana_object_translate_manager.h"
#include "src/scene_placement/placement_report.h"
#include "src/scene_placement/vertex_calculator.h"
#include "src/scene_runtime/custom_image_interaction.h"
#include "src/scene_runtime/popup_interactions.h"
#include "src/scene_runtime/portal_interaction.h"
#include "src/scene_runtime/stand_point_interaction.h"
#include "src/video/video360_interaction.h"
#include "src/video/video_interaction.h"
#include "tests/scene_placement/placement_fixture.h"

namespace orvana::testing {
namespace {

// Builds one interaction entry of a scene document. The x position is twice the id, so id 3 stands
// at x = 6 and id 11 at x = 22; this keeps the copies apart for the ray checks, which must hit the
// one they aim at.
nlohmann::json Interaction(int id, int type, std::string data = "", nlohmann::json extra = {}) {
    nlohmann::json entry = {{"id", id},
                            {"name", "I" + std::to_string(id)},
                            {"Type", type},
                            {"data", data},
                            {"position", {{"x", 2 * id}, {"y", 1}, {"z", 5}}},
                            {"scale", {{"x", 1}, {"y", 1}, {"z", 1}}}};
    // The default for the extra fields is a JSON null, and updating an object from null throws, so
    // only a real object is merged. Its fields replace those of the same name set above.
    if (extra.is_object())
        entry.update(extra);
    return entry;
}

// A clip with a name and no sound data, which is enough here because the recorded clips are
// matched to interactions by name.
std::shared_ptr<engine::AudioClip> Clip(std::string name) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = std::move(name);
    return clip;
}

// Collects what the placement reports, by id, while a scene loads. The tests then look up the
// copies by id instead of searching the world for them.
class InteractionPlacementTest : public PlacementTest {
protected:
    InteractionPlacementTest() {
        // These signals are static and the listeners capture this fixture, so the destructor has
        // to remove both; otherwise the next test's placements would be written into a destroyed
        // object.
        placed_ = PlacementReport::Placed().AddListener(
            [this](const PlacementRecord& record) { copies[record.id] = record.copy; });
        skipped_ = PlacementReport::Skipped().AddListener(
            [this](const PlacementRecord& record) { skipped.push_back(record.id); });
    }
    ~InteractionPlacementTest() override {
        PlacementReport::Placed().RemoveListener(placed_);
        PlacementReport::Skipped().RemoveListener(skipped_);
    }

    // Opens the screen and hands the media steps' results to the chain before it runs.
    bool LoadWithMedia(const std::function<void(AssetLoadData&)>& media) {
        LoadTestEnvironment::ChooseScene("Lesson", "teacher");
        world.LoadScene("SceneLoader");
        // The order matters: this first step brings the loader into being, the media results are
        // then put into its shared data, and only the following steps run the placement that reads
        // them.
        world.Step();
        media(*ViewerFixtureScreen::Loader(world)->CurrentlyLoadedData());
        world.Step();
        return world.StepUntil([] { return LoadAssetsFromPersistenceFile::IsFinishLoading(); });
    }

    // Gives the component of the copy placed for an id, or null if there is no copy or no such
    // component. Looking up an unknown id adds an empty entry to the map, so a check on the number
    // of copies has to come before such calls.
    template <typename T>
    T* On(int id) {
        engine::GameObject* copy = copies[id].Get();
        return copy ? copy->GetComponent<T>() : nullptr;
    }

    // Held through handles, as a copy may be destroyed while the map still lists it. If an id is
    // reported twice, the later copy replaces the earlier one.
    std::map<int, engine::Handle<engine::GameObject>> copies;
    std::vector<int> skipped;

private:
    engine::ListenerId placed_ = 0;
    engine::ListenerId skipped_ = 0;
};

// Loads one scene that holds every kind of interaction and checks each copy's component, its
// settings and its entry in the matching facade. One load serves all the checks, so some later
// ones depend on what earlier ones have switched off.
TEST_F(InteractionPlacementTest, EachKindGetsItsComponentSettingsAndRegistrations) {
    // The second argument is the kind: 0 popup, 1 stand point, 2 and 7 video in 360 degrees, 3 and
    // 6 flat video, 4 portal, 5 image gallery. Kinds 6 and 7 take their file from the downloads;
    // 8, 9 and 42 have no template.
    Serve(Document({{"objects", {Earth(201)}},
                    {"interactions",
                     {Interaction(3, 0, "The Sun is a star."),
                      Interaction(11, 1, "2", {{"LinkedObjectModel", {999, 201}}}),
                      Interaction(12, 1, "not a number"),
                      Interaction(21, 2, "https://youtu.be/a",
                                  {{"descriptions", "Tour"}, {"IsBranded", true}}),
                      Interaction(31, 3, "https://youtu.be/b", {{"descriptions", "Film"}}),
                      Interaction(41, 4, "scn-2"), Interaction(51, 5), Interaction(61, 6),
                      Interaction(62, 6, "", {{"IsBranded", true}}), Interaction(71, 7),
                      Interaction(81, 8), Interaction(91, 9), Interaction(99, 42)}}}));
    ASSERT_TRUE(LoadWithMedia([](AssetLoadData& media) {
        // Containment is literal: "4.mp3" would match id 3 through "mp3".
        media.DownloadedRecordedClips = {Clip("3.mp3"), Clip("13.mp3"), Clip("4.ogg")};
        // Paths are matched by the id they contain: 62 and 71 each find one, while 61 finds none
        // and must end up with an empty address.
        media.DownloadedVideoClipPaths = {"/media/video-62.mp4", "/media/video360-71.mp4"};
        media.DownloadedImagePaths[51] = {CustomImageData(51, 0, "a.png", "/media/a.png")};
    }));
    EXPECT_EQ(skipped, (std::vector<int>{81, 91, 99})) << "kinds without a template";

    // Every copy is at the top level, tagged, placed, and hit by a ray aimed at it.
    ASSERT_EQ(copies.size(), 11u);
    // Thirteen interactions less the three skipped ones, plus the Earth object, make the eleven
    // copies. Earth is passed over below because it is an object and has neither the tag nor the
    // placement of an interaction.
    for (auto& [id, handle] : copies) {
        engine::GameObject* copy = handle.Get();
        if (id == 201)
            continue;
        ASSERT_NE(copy, nullptr) << id;
        EXPECT_EQ(copy->GetTransform().Parent(), nullptr) << id;
        EXPECT_EQ(copy->Tag(), "Interaction") << id;
        engine::RaycastHit hit;
        // The ray starts 3 units in front of the copy and runs along z for at most 10. With the
        // document's z of 5, that is from z = 2 to z = 12.
        engine::Vector3 target = copy->GetTransform().Position();
        const bool hitByRay = engine::PhysicsWorld::Of(world).Raycast(
            {target + engine::Vector3(0, 0, -3), {0, 0, 1}}, hit, 10);
        // Its "data" is not a number, so it has no place in the path. The ray may still hit
        // something else, so the check fails only if the hit belongs to this very copy.
        if (id == 12) {
            // A stand point without an index beside an ordered path stays hidden.
            EXPECT_FALSE(hitByRay && &hit.GetTransform()->Root()->GetGameObject() == copy);
            continue;
        }
        ASSERT_TRUE(hitByRay) << id;
        // The collider may sit on a child of the template, so the roots are compared and not the
        // object that was hit.
        EXPECT_EQ(&hit.GetTransform()->Root()->GetGameObject(), copy) << id;
    }

    // Popup: the first text of the tree gets the text; the later of 3.mp3 and 13.mp3 wins.
    ASSERT_NE(On<PopupInfoInteraction>(3), nullptr);
    // The same copy carries both the information popup and the quiz component, and the quiz is
    // tied to it by the interaction's id.
    EXPECT_EQ(On<PopupQuizInteraction>(3)->AnchorId(), 3);
    EXPECT_EQ(copies[3]->GetComponentInChildren<engine::Text>(true)->GetText(),
              "The Sun is a star.");
    EXPECT_EQ(copies[3]->GetComponent<engine::AudioSource>()->clip->name, "13.mp3");
    EXPECT_NE(copies[3]->GetTransform().Find("Popup Quiz Canvas"), nullptr);

    // Stand points: the index from "data", brand names of the ids that exist.
    EXPECT_EQ(On<StandPointInteraction>(11)->StandPointIndex, 2);
    // The entry links to 999 and 201. No object has the id 999, so it is dropped without a gap and
    // only the name of 201 remains.
    EXPECT_EQ(On<StandPointInteraction>(11)->BrandNames, (std::vector<std::string>{"Earth"}));
    // Text that is not a number gives -1, which keeps it apart from any real index. The stand
    // point is still registered, so the facade counts two.
    EXPECT_EQ(On<StandPointInteraction>(12)->StandPointIndex, -1);
    ASSERT_NE(StandPointFacade::Instance(), nullptr);
    EXPECT_EQ(StandPointFacade::Instance()->StandPoints().size(), 2u);
    EXPECT_TRUE(StandPointFacade::Instance()->IsInitialized());

    // Videos: remote and local addresses, titles, branded presentation, facades.
    EXPECT_EQ(On<Video360Interaction>(21)->Url(), "https://youtu.be/a");
    EXPECT_EQ(On<Video360Interaction>(21)->VideoTitle(), "Tour");
    EXPECT_TRUE(On<Video360Interaction>(21)->IsBranded);
    EXPECT_EQ(On<Video360Interaction>(71)->Url(), "/media/video360-71.mp4");
    EXPECT_TRUE(On<Video360Interaction>(71)->IsLocal());
    // This entry has no "descriptions", so the title falls back to the file name of the local
    // path, without its directory.
    EXPECT_EQ(On<Video360Interaction>(71)->VideoTitle(), "video360-71.mp4");
    EXPECT_EQ(Video360Facade::Instance()->Videos().size(), 2u);
    auto* flat = On<VideoInteraction>(31);
    ASSERT_NE(flat->VideoPlayer(), nullptr);
    EXPECT_EQ(flat->VideoPlayer()->url, "https://youtu.be/b");
    EXPECT_FALSE(flat->VideoPlayer()->GetGameObject().ActiveSelf()) << "the player child waits";
    engine::Transform* screen = flat->VideoPlayer()->GetTransform().Find("Screen");
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(
        screen->GetGameObject().GetComponent<engine::MeshRenderer>()->SharedMaterial()->Unlit())
        << "the clip shows its own colours, whatever the scene's light";
    EXPECT_EQ(flat->VideoTitle(), "Film");
    // A video without a download is still placed and registered; it counts as one of the three in
    // the facade below, beside 31 and 62.
    EXPECT_EQ(On<VideoInteraction>(61)->Url(), "") << "no matching download: empty path";
    EXPECT_EQ(On<VideoInteraction>(61)->VideoTitle(), "");
    EXPECT_EQ(On<VideoInteraction>(62)->Url(), "/media/video-62.mp4");
    EXPECT_TRUE(On<VideoInteraction>(62)->IsBranded);
    auto* videos = world.Find("Video Facade")->GetComponent<VideoFacade>();
    EXPECT_EQ(videos->Videos().size(), 3u);
    EXPECT_TRUE(videos->IsInitialized());

    // Portal and image gallery.
    EXPECT_EQ(On<PortalInteraction>(41)->SceneUid(), "scn-2");
    EXPECT_EQ(PortalFacade::Instance()->Portals().size(), 1u);
    // The gallery keeps the entry it was given even though the picture could not be read; only the
    // count of usable pictures is 0, and with fewer than two the paging controls stay hidden.
    ASSERT_EQ(On<CustomImageInteraction>(51)->customImageData.size(), 1u);
    EXPECT_EQ(On<CustomImageInteraction>(51)->imageCount, 0) << "its file is not on disk";
    EXPECT_FALSE(copies[51]->GetTransform().Find("Container/UI")->GetGameObject().ActiveSelf());
    EXPECT_EQ(
        world.Find("Custom Image Facade")->GetComponent<CustomImageFacade>()->interactions.size(),
        1u);

    // The container holds every placed interaction in order; the counters see their meshes.
    engine::GameObject* container = world.Find("Interaction Object Container");
    EXPECT_EQ(container->GetComponent<InteractionObjectContainer>()->Interactions().size(), 10u);
    // Comes after the checks on active state and before the vertex count, so the count below is
    // taken with every interaction switched off.
    container->GetComponent<InteractionObjectContainer>()->DeactivateAll();
    EXPECT_FALSE(copies[3]->ActiveSelf());
    auto* calculator = world.Find("Vertex Calculator")->GetComponent<VertexCalculator>();
    // The totals are filled by this call, so it has to come before they are read. The two distinct
    // quads have 4 vertices each, which gives 8 however many copies share them and although all
    // are inactive.
    calculator->CountAllVerticesInTheScene();
    EXPECT_EQ(container->GetComponent<InteractionObjectVertexCounter>()
                  ->GetTotalInteractionObjectVertices(),
              8)
        << "the marker quad shared by every template and the flat video's screen quad, each "
           "counted once";
    EXPECT_GT(calculator->TotalVertices(), 4);
}

// Covers the one call that translates all object names: what is sent, how a partial answer is
// stored, and that an error reply costs only the names and not the load.
TEST_F(InteractionPlacementTest, ObjectNamesAreTranslatedOnceAndFailuresLeaveThemEmpty) {
    // Built from the Earth entry and renamed. With 201 and 203 both called Earth, the scene has
    // three objects but only two different names.
    nlohmann::json moon = Earth(202);
    moon["name"] = "Moon";
    const nlohmann::json lesson = Document({{"objects", {Earth(201), Earth(203), moon}}});
    // The answer is uneven on purpose: it leaves out Moon, adds Pluto, which the scene does not
    // have, and ends with an entry lacking "original", which must be ignored without spoiling the
    // others.
    env.fake->ReplyToUrl(
        "http://functions.test/getTranslatedObject",
        engine::FakeReply::Ok(
            R"({"result": {"objList": [{"original": "Earth", "english": "Planet Earth"},
                                       {"original": "Pluto", "english": "Pluto"},
                                       {"english": "no original"}]}})"));
    Serve(lesson);
    ASSERT_TRUE(Load());
    auto requests = env.fake->RequestsTo("http://functions.test/getTranslatedObject");
    ASSERT_EQ(requests.size(), 1u);
    const nlohmann::json body = nlohmann::json::parse(requests[0]->Body());
    // Two plain strings in braces make a JSON array here, not an object with a key and a value.
    EXPECT_EQ(body["data"]["object"], nlohmann::json({"Earth", "Moon"})) << "each name once";
    EXPECT_EQ(body["data"]["language"], "english");
    auto* names = world.FindObjectOfType<OrvanaObjectTranslateManager>();
    EXPECT_EQ(names->GetTranslatedName("Earth"), "Planet Earth");
    EXPECT_EQ(names->GetTranslatedName("Moon"), "") << "registered, not translated";
    EXPECT_EQ(names->GetTranslatedName("Pluto"), "Pluto") << "never registered";
    // Pluto can be looked up, yet the count covers only the registered names, Earth and Moon.
    EXPECT_EQ(names->ObjectCount(), 2u);

    // A failed call leaves every registered name empty.
    world.LoadScene("Gallery");
    world.Step();
    // Set for the same address, so it takes the place of the good reply before the second load
    // asks again.
    env.fake->ReplyToUrl("http://functions.test/getTranslatedObject",
                         engine::FakeReply::Status(500, "{}"));
    // The load must still finish when the translation call returns 500.
    ASSERT_TRUE(Load());
    // Looked up again because the earlier pointer belongs to the screen that was left.
    names = world.FindObjectOfType<OrvanaObjectTranslateManager>();
    EXPECT_EQ(names->GetTranslatedName("Earth"), "");
    EXPECT_EQ(names->GetTranslatedName("Moon"), "");
}

}  // namespace
}  // namespace orvana::testing
