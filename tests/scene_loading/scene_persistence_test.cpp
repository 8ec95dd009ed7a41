// The scene handed to the viewer and the viewer screen it opens.
#include "src/scene_loading/scene_persistence.h"

#include <gtest/gtest.h>

#include "load_test_environment.h"

namespace orvana {
namespace {

// Plays three rounds, each in a fresh environment and world, in which a viewer preference is set
// and LoadScene on the persistence object picks the screen from it. The first two preferences name
// their screen directly, while the third falls back to VRSceneLoader.
TEST(ScenePersistenceTest, StoresTheSceneAndOpensTheViewerOfTheChosenMode) {
    struct Case {
        const char* preference;
        const char* screen;
    };
    for (const Case& c :
         {Case{"SceneLoader360", "SceneLoader360"},
          Case{"SceneLoaderNonGyro", "SceneLoaderNonGyro"}, Case{"", "VRSceneLoader"}}) {
        SCOPED_TRACE(c.preference);
        testing::LoadTestEnvironment env;
        engine::World world;
        engine::PlayerPrefs::SetString(PrefsKey::CurrentSceneLoader, c.preference);

        ScenePersistence* persistence = ScenePersistence::Instance();
        ASSERT_NE(persistence, nullptr);
        persistence->LoadScene("Sistem Tata Surya", "author-001");
        // One step carries out the screen change, so the active screen is read only after it.
        world.Step();

        EXPECT_EQ(world.ActiveScreen(), c.screen);
        ASSERT_EQ(ScenePersistence::Instance(), persistence) << "survives the screen change";
        EXPECT_EQ(persistence->Name(), "Sistem Tata Surya");
        EXPECT_EQ(persistence->AuthorID(), "author-001");
    }
}

}  // namespace
}  // namespace orvana
