// Portals: the target's data fetched once when the portal is set up (online from
// "viewerGetSceneData" and kept in "portalInfo.dat", offline from that file), and activation
// offering the confirmation, or the not-downloaded and failure panels' events when it cannot.
#include <map>
#include <nlohmann/json.hpp>

#include "engine/storage/data_directory.h"
#include "src/configuration/prefs_key.h"
#include "src/records/binary_save_handler.h"
#include "src/scene_loading/scene_load_driver.h"
#include "src/scene_runtime/portal_interaction.h"
#include "tests/scene_runtime/interaction_fixture.h"

namespace orvana::testing {
namespace {

using PortalMap = std::map<std::string, std::string>;

// The same document serves as the online reply's result and as the value stored per uid in the
// offline map, so both routes are tested with one shape.
const char* kTargetDocument =
    R"({"name":"Siklus Air","uid":"scn-siklus-air","owner_uid":"sari","author":"Sari W"})";

// Counts the manager's three events and the viewer openings, so each test reads an outcome as a
// change in a counter. The counters run on within a test, which is why later expectations are
// running totals.
class PortalTest : public InteractionTest {
protected:
    void SetUp() override {
        InteractionTest::SetUp();
        manager = world.CreateGameObject("Portal Manager")->AddComponent<PortalManager>();
        manager->_confirmationText =
            world.CreateGameObject("Question")->AddComponent<engine::Text>();
        manager->errorText = world.CreateGameObject("Error")->AddComponent<engine::Text>();
        manager->_onReadyToLoad.AddListener([this] { ++ready; });
        manager->_onLoadSceneFailed.AddListener([this] { ++failed; });
        manager->_onSceneDataNotDownloaded.AddListener([this] { ++notDownloaded; });
        world.RegisterScreen("SceneLoader", [this](engine::World&) { ++viewerOpened; });
        engine::PlayerPrefs::SetString(PrefsKey::JWTToken, "token-1");
    }

    static void Offline(bool offline) {
        engine::PlayerPrefs::SetString(PrefsKey::CurrentSignInMode, offline ? "offline" : "online");
    }
    // Call this before MakePortal, whose frames already send the request. Matching by prefix
    // leaves whatever follows "p=" unchecked.
    void Reply(engine::FakeReply reply) {
        fake->ReplyToPrefix(std::string(kFunctions) + "viewerGetSceneData?p=", std::move(reply));
    }
    // The uid is set before any frame runs, because set-up looks the target up by it. Three frames
    // are enough for set-up and an undelayed reply, but not for one held back by 30 polls.
    PortalInteraction* MakePortal(const std::string& uid = "scn-siklus-air") {
        auto* portal = world.CreateGameObject("Portal")->AddComponent<PortalInteraction>();
        portal->SetSceneUid(uid);
        Frames(3);
        return portal;
    }
    // Empty when no portal file has been written, which the failure test relies on.
    static std::optional<PortalMap> Saved() {
        return BinarySaveHandler<PortalMap>().LoadData(engine::DataDirectory::PersistentDataPath(),
                                                       PortalInteraction::kPortalInfoFile);
    }

    PortalManager* manager = nullptr;
    int ready = 0, failed = 0, notDownloaded = 0, viewerOpened = 0;
};

TEST_F(PortalTest, OnlineTheTargetIsFetchedSavedAndOfferedThenConfirmingOpensTheViewer) {
    Offline(false);
    Reply(engine::FakeReply::Ok(std::string(R"({"result":)") + kTargetDocument + "}"));
    PortalInteraction* portal = MakePortal();

    ASSERT_EQ(fake->Requests().size(), 1u);
    const engine::HttpRequest& request = *fake->Requests()[0];
    EXPECT_EQ(request.Method(), "POST");
    EXPECT_EQ(request.Body(), R"({"data":{"scene_uid":"scn-siklus-air"}})");
    EXPECT_EQ(request.RequestHeader("Authorization"), "Bearer token-1");
    ASSERT_TRUE(portal->NextSceneModel().has_value());
    EXPECT_EQ(portal->NextSceneModel()->name, "Siklus Air");
    ASSERT_TRUE(Saved().has_value());
    EXPECT_EQ(Saved()->count("scn-siklus-air"), 1u);

    // Activation only stores the uid and asks the question; the viewer opens after GoToScene.
    portal->OnGazed(player);
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(manager->_confirmationText->GetText(), "Go to Siklus Air ?");
    EXPECT_EQ(engine::PlayerPrefs::GetString(PrefsKey::SceneUID), "scn-siklus-air");
    ASSERT_EQ(analytics->Events().size(), 1u);
    EXPECT_EQ(analytics->Events()[0].name, "Interaction");

    manager->GoToScene();
    Frames(1);
    EXPECT_EQ(viewerOpened, 1);
    EXPECT_EQ(engine::PlayerPrefs::GetString(PrefsKey::CurrentSceneName), "Siklus Air");
    // The author's id comes from the document's "owner_uid" and the name from "author".
    EXPECT_EQ(engine::PlayerPrefs::GetString(PrefsKey::CurrentSceneAuthorID), "sari");
    EXPECT_EQ(engine::PlayerPrefs::GetString(PrefsKey::CurrentSceneAuthorName), "Sari W");
}

TEST_F(PortalTest, FailedFetchesLeaveThePortalWithoutDataAndActivationShowsTheFailure) {
    const struct {
        const char* what;
        engine::FakeReply reply;
        // Failure events expected before any activation. Only the error member raises one during
        // set-up, so its count goes from 1 to 2 on activation, while the other rows go from 0 to
        // 1.
        int failedOnSetUp;
    } cases[] = {
        {"error member", engine::FakeReply::Ok(R"({"error":{"status":"NOT_FOUND"}})"), 1},
        {"HTTP error", engine::FakeReply::Status(500, "oops"), 0},
        {"network error", engine::FakeReply::NetworkError(), 0},
        {"not a scene", engine::FakeReply::Ok(R"({"result":[1,2]})"), 0},
    };
    Offline(false);
    for (const auto& c : cases) {
        // Both counters are shared by all rows, so they restart before the next portal is made.
        failed = ready = 0;
        Reply(c.reply);
        PortalInteraction* portal = MakePortal();
        EXPECT_EQ(failed, c.failedOnSetUp) << c.what;
        EXPECT_FALSE(portal->NextSceneModel().has_value()) << c.what;
        portal->OnGazed(player);
        EXPECT_EQ(failed, c.failedOnSetUp + 1) << c.what << ": the failure panel opens";
        EXPECT_EQ(ready, 0) << c.what;
    }
    // None of the four bad replies may reach the file, or a later offline visit would read it as a
    // known target.
    EXPECT_FALSE(Saved().has_value());
}

TEST_F(PortalTest, APortalActivatedBeforeItsDataArrivesWorksOnceItHas) {
    Offline(false);
    Reply(
        engine::FakeReply::Ok(std::string(R"({"result":)") + kTargetDocument + "}").DelayPolls(30));
    PortalInteraction* portal = MakePortal();
    // The reply is still pending after MakePortal's 3 frames, so this counts as a failure. It must
    // not cancel the request: the same portal succeeds once 40 more frames have passed.
    portal->OnGazed(player);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(ready, 0);
    Frames(40);
    portal->OnGazed(player);
    EXPECT_EQ(ready, 1);
}

TEST_F(PortalTest, OfflineTheSavedMapAndTheSavedSceneDecide) {
    Offline(true);
    // Nothing saved: reported during set-up, named by the uid.
    PortalInteraction* unknown = MakePortal();
    EXPECT_EQ(notDownloaded, 1);
    EXPECT_EQ(manager->errorText->GetText(), "Target scene is not downloaded : scn-siklus-air");
    EXPECT_TRUE(fake->Requests().empty()) << "offline makes no call";
    unknown->OnGazed(player);
    EXPECT_EQ(notDownloaded, 2);

    // Known from an earlier visit, but the target scene itself was never saved.
    BinarySaveHandler<PortalMap>().SaveData(engine::DataDirectory::PersistentDataPath(),
                                            PortalInteraction::kPortalInfoFile,
                                            {{"scn-siklus-air", kTargetDocument}});
    // Cleared so that the later check cannot pass on text left by the first portal.
    manager->errorText->SetText("");
    PortalInteraction* known = MakePortal();
    ASSERT_TRUE(known->NextSceneModel().has_value());
    // Set-up is content with the map entry and stays silent; the missing scene is noticed only on
    // activation, which raises the count to 3 and can now give the name instead of the uid.
    EXPECT_EQ(notDownloaded, 2);
    known->OnGazed(player);
    EXPECT_EQ(notDownloaded, 3);
    EXPECT_EQ(manager->errorText->GetText(), "Target scene is not downloaded : Siklus Air");
    EXPECT_EQ(ready, 0);

    // The scene is saved under its name, not its uid, and an empty object is enough. The existing
    // portal is activated again without a new set-up, so the saved scene has to be looked for at
    // each activation.
    BinarySaveHandler<Json>().SaveData(
        LoadAssetsFromPersistenceFile::SavedSceneDirectory("Siklus Air"),
        LoadAssetsFromPersistenceFile::kSavedSceneFile, Json::object());
    known->OnGazed(player);
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(manager->_confirmationText->GetText(), "Go to Siklus Air ?");
}

}  // namespace
}  // namespace orvana::testing
