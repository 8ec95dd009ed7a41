// The preview's list of what a load left out: a line per skipped item or dropped file up to the
// cap, the rest counted, how the load ended last, and a panel tall enough for the wrapped lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/text_layout.h"
#include "src/scene_loading/media_loading_process.h"
#include "src/scene_loading/scene_load_driver.h"
#include "src/scene_placement/load_problem_list.h"
#include "src/scene_placement/placement_report.h"

namespace orvana {
namespace {

TEST(LoadProblemList, KeepsTheFirstLinesCountsTheRestAndGrowsToHoldThemWrapped) {
    engine::World world;
    engine::GameObject* panel = world.CreateGameObject("Panel");
    panel->AddComponent<engine::RectTransform>();
    engine::GameObject* lines = world.CreateGameObject("Lines", &panel->GetTransform());
    lines->AddComponent<engine::RectTransform>()->SetWidth(200);
    auto* text = lines->AddComponent<engine::Text>();
    text->fontSize = 14;
    auto* list = panel->AddComponent<LoadProblemList>();
    list->text = text;
    list->title = "Preview: guru/Kubus (touch)";
    list->notes = {"Checks: 0 errors, 0 warnings in 1 lesson"};
    world.Step();

    MediaReports::Dropped().Invoke({"audio", "narasi-101.mp3", "not on the server"});
    for (int id = 1; id <= 12; ++id) {
        PlacementRecord skipped;
        skipped.kind = "object";
        skipped.id = id;
        skipped.name = "Kubus";
        skipped.reason = "archive missing on the server: HTTP status 404";
        PlacementReport::Skipped().Invoke(skipped);
    }
    LoadAssetsFromPersistenceFile::AnyLoadFinished().Invoke(1250);

    const std::vector<std::string> shown = list->Lines();
    ASSERT_EQ(shown.size(), LoadProblemList::kMaxLines + 2);
    EXPECT_EQ(shown[0], "Preview: guru/Kubus (touch)");
    EXPECT_EQ(shown[2], "Left out audio narasi-101.mp3: not on the server");
    EXPECT_EQ(shown[3],
              "Skipped object 1 \"Kubus\": archive missing on the server: HTTP status 404");
    EXPECT_EQ(shown[shown.size() - 2], "... and 5 more (see the event stream)");
    EXPECT_EQ(shown.back(), "Loaded in 1.2 s: 0 placed, 12 skipped");

    // The long lines wrap at the text's width, and the text's rectangle holds every one of them.
    auto* rect = lines->GetComponent<engine::RectTransform>();
    const engine::TextLayout laid =
        engine::LayOutText(*text, {0, 0, rect->Width(), rect->Height()});
    EXPECT_GT(laid.lines.size(), shown.size());
    EXPECT_FALSE(laid.clipped);
}

}  // namespace
}  // namespace orvana
