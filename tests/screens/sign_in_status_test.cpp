// The sign-in screen's status check as composed: the status document's message is shown to the
// user while the service is under maintenance, and nothing while it is available.
#include <gtest/gtest.h>

#include <string>

#include "engine/storage/preferences.h"
#include "engine/ui/ui.h"
#include "src/configuration/constant_strings.h"
#include "src/configuration/prefs_key.h"
#include "src/screens/screens.h"
#include "tests/scene_loading/load_test_environment.h"

namespace orvana {
namespace {

TEST(SignInStatus, TheMaintenanceMessageOfTheStatusDocumentIsShown) {
    const struct {
        const char* document;
        const char* shown;  // null: no message
    } cases[] = {
        {R"({"status": "502", "message": "Back at noon."})", "Back at noon."},
        {R"({"status": "200", "message": "All good."})", nullptr},
    };
    for (const auto& c : cases) {
        testing::LoadTestEnvironment env;
        testing::TestWorld world;
        engine::PlayerPrefs::SetString(PrefsKey::LanguageSetting, "English");
        RegisterScreens(world);
        env.fake->ReplyToUrl(ConstantStrings::Current().MainDirectoryURL + "ServerStatus.json",
                             engine::FakeReply::Ok(c.document), 2);  // the caller's and the panel's
        world.LoadScene("Dashboard");
        world.StepFrames(30);
        engine::GameObject* message = nullptr;
        for (engine::Text* text : world.FindObjectsOfType<engine::Text>()) {
            if (text->GetGameObject().ActiveInHierarchy() &&
                text->GetText().find(c.shown ? c.shown : "All good.") != std::string::npos)
                message = &text->GetGameObject();
        }
        EXPECT_EQ(message != nullptr, c.shown != nullptr) << c.document;
    }
}

}  // namespace
}  // namespace orvana
