// The progress bars' tap rule and the activation notices, on the fixed clock.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/storage/preferences.h"
#include "src/configuration/prefs_key.h"
#include "src/video/video.h"
#include "src/video/video360_interaction.h"
#include "src/video/video_interaction.h"
#include "tests/support/temp_data_directory.h"

namespace orvana {
namespace {

TEST(BarPress, OnlyATapShorterThanTheLimitSkipsUnlessInHeadsetMode) {
    engine::World world;  // 1/60 s a frame
    struct Case {
        double limit_ms;
        int frames_held;
        bool headset;
        bool skips_on_down, skips_on_up;
    } cases[] = {
        {100, 5, false, false, true},   // 83 ms: a tap on the flat bar
        {100, 7, false, false, false},  // 117 ms: a hold
        {120, 7, false, false, true},   // 117 ms: a tap on the 360 bar
        {120, 8, false, false, false},  // 133 ms: a hold
        {100, 30, true, true, false},   // headset: the press skips at once
    };
    for (const auto& c : cases) {
        BarPress press(c.limit_ms);
        press.Bind(world.GetClock());
        EXPECT_EQ(press.Down(c.headset), c.skips_on_down);
        for (int i = 0; i < c.frames_held; ++i)
            world.Step();
        EXPECT_EQ(press.Up(c.headset), c.skips_on_up) << c.limit_ms << " " << c.frames_held;
    }
    BarPress press(100);
    press.Bind(world.GetClock());
    EXPECT_FALSE(press.Up(false));  // a release without a press
}

TEST(VideoActivation, OfflineLinksAndMissingAddressesRaiseTheFacadesNotices) {
    testing::TempDataDirectory data;
    ASSERT_TRUE(engine::PlayerPrefs::Open(data.Persistent() + "/prefs.sqlite"));
    engine::World world;
    auto* flat_facade =
        world.CreateGameObject(std::string(VideoFacade::kObjectName))->AddComponent<VideoFacade>();
    auto* facade360 = world.CreateGameObject("Video360 Facade")->AddComponent<Video360Facade>();
    int offline = 0, empty = 0;
    for (auto* event : {&flat_facade->OnOfflineMode, &facade360->OnOfflineMode})
        event->AddListener([&] { ++offline; });
    for (auto* event : {&flat_facade->OnVideoEmpty, &facade360->OnVideoEmpty})
        event->AddListener([&] { ++empty; });
    auto* root = world.CreateGameObject("Video");
    auto* flat = root->AddComponent<VideoInteraction>();
    auto* player =
        world.CreateGameObject("Youtube Video", &root->GetTransform())->AddComponent<Video>();
    flat->SetUrlAndVideo("https://www.youtube.com/watch?v=x", player);
    auto* sphere = world.CreateGameObject("Video 360")->AddComponent<Video360Interaction>();
    sphere->SetUrl("");
    world.Step();

    engine::PlayerPrefs::SetString(PrefsKey::CurrentSignInMode, "offline");
    flat->OnGazed(nullptr);
    EXPECT_EQ(offline, 1);
    EXPECT_FALSE(player->IsInVideo());
    sphere->SetUrlLocal("");
    sphere->OnGazed(nullptr);  // a local video plays offline, but this one has no file
    EXPECT_EQ(empty, 1);
    engine::PlayerPrefs::SetString(PrefsKey::CurrentSignInMode, "online");
    flat->SetUrlAndVideo("", player);
    flat->OnGazed(nullptr);
    EXPECT_EQ(empty, 2);
    EXPECT_EQ(offline, 1);
    engine::PlayerPrefs::Close();
}

}  // namespace
}  // namespace orvana
