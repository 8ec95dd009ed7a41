// The pointer on the composed viewer screens: the player carries the eye ray, the selector and
// the Player wired to the dwell circle; the music's ducking manager fades the music object.
#include <gtest/gtest.h>

#include "engine/ui/gaze_reticle.h"

#include "engine/audio/audio_clip.h"
#include "src/localization/text_localization_manager.h"
#include "src/scene_runtime/audio_manager.h"
#include "src/scene_runtime/orvana_state_manager.h"
#include "src/scene_runtime/playable_interaction_state_manager.h"
#include "src/scene_runtime/player.h"
#include "src/scene_runtime/raycast_based_selector.h"
#include "src/scene_runtime/ui_raycaster.h"
#include "src/screens/screens.h"
#include "src/screens/viewer_screens.h"
#include "tests/scene_loading/load_test_environment.h"

namespace orvana {
namespace {

// Loads the screens of kViewerScreens one after another into a single world and checks that
// pointer and music are wired up on each of them. The checks follow the wiring: from the object
// tagged as the player to its own components, from there to the loading circle, and last to the
// manager that holds the music source. World and environment are shared by the whole loop, so a
// later screen is checked with the earlier ones already loaded before it.
TEST(ViewerPointerTest, EveryViewerScreenComposesThePointerAndTheDuckingManager) {
    testing::LoadTestEnvironment env;
    testing::TestWorld world;
    RegisterScreens(world);
    for (const ViewerScreen& screen : kViewerScreens) {
        // A failed ASSERT below ends the whole test and leaves the later screens unchecked; the
        // trace tells which screen it was.
        SCOPED_TRACE(screen.name);
        world.LoadScene(std::string(screen.name));
        world.StepFrames(2);

        engine::GameObject* player = world.FindWithTag(Player::kTag);
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->Name(), "Player");
        Player* pointer = player->GetComponent<Player>();
        ASSERT_NE(pointer, nullptr);
        EXPECT_TRUE(player->GetComponent<EyeRayProvider>() &&
                    player->GetComponent<RaycastBasedSelector>() &&
                    player->GetComponent<UIRaycaster>());
        EXPECT_EQ(pointer->Selector(), player->GetComponent<RaycastBasedSelector>());
        // The right side is true for a single screen name, so the flag must be off on the others.
        EXPECT_EQ(pointer->_isNonGyro, screen.name == "SceneLoaderNonGyro");
        EXPECT_EQ(pointer->_timeToSelect, 2);

        engine::GameObject* circle = world.Find(OrvanaQuizState::kCircleLoadingCanvas);
        ASSERT_NE(circle, nullptr);
        // Fatal, because the next check dereferences the circle.
        ASSERT_TRUE(pointer->LoadingCircle);
        EXPECT_EQ(&pointer->LoadingCircle->GetGameObject(), circle)
            << "the canvas is the circle, drawn where the pointer puts it";
        EXPECT_NE(player->GetComponent<engine::GazeReticle>(), nullptr) << "in every mode";
        EXPECT_EQ(pointer->LoadingCircle->fillAmount, 0);

        ASSERT_NE(AudioManager::instance(), nullptr);
        engine::GameObject* music = world.Find(ViewerObjectNames::Music);
        ASSERT_NE(music, nullptr);
        // Compares addresses: a manager holding some other source would not be acting on the music
        // object.
        EXPECT_EQ(AudioManager::instance()->bgmSource.Get(),
                  music->GetComponent<engine::AudioSource>());
        EXPECT_NE(PlayableInteractionStateManager::Instance(), nullptr);
    }
}

}  // namespace
}  // namespace orvana
