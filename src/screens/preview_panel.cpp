// Composes the preview panel and fills it as the load's reports arrive.
#include "src/screens/preview_panel.h"

#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "src/scene_placement/load_problem_list.h"
#include "src/screens/screen_sprites.h"
#include "src/screens/ui_composition.h"

namespace orvana {
namespace {

// One request for the whole run: RequestPreviewPanel writes it and ComposePreviewPanel reads it on
// each screen. A request that was never made keeps wanted at false.
struct PreviewRequest {
    bool wanted = false;
    std::string title;
    std::vector<std::string> notes;
};

}  // namespace

void RequestPreviewPanel(engine::World& world, std::string title, std::vector<std::string> notes) {
    PreviewRequest& request = world.RunState<PreviewRequest>();
    // The whole request is replaced, so a second call drops the earlier title and notes instead of
    // adding to them.
    request = {true, std::move(title), std::move(notes)};
}

void ComposePreviewPanel(engine::World& world) {
    const PreviewRequest& request = world.RunState<PreviewRequest>();
    if (!request.wanted)
        return;
    engine::GameObject* canvas = world.CreateGameObject(std::string(PreviewPanelNames::Canvas));
    canvas->AddComponent<engine::Canvas>()->renderMode =
        engine::Canvas::RenderMode::ScreenSpaceOverlay;
    // Top right, below the frame rate meter's corner: ten lines of small text.
    constexpr float kWidth = 440;
    constexpr float kHeight = 220;
    engine::GameObject* panel = screens::UiObject(world, PreviewPanelNames::Panel, *canvas);
    // The frame rate meter starts 10 below the top edge and is 24 high, so it ends at 34; starting
    // at 40 leaves a gap of 6.
    screens::Dock(panel, {1, 1}, {-10, -40}, {kWidth, kHeight});
    auto* background = panel->AddComponent<engine::Image>();
    background->sprite = screens::SolidSprite(20, 24, 32);
    background->color = {1, 1, 1, 0.85f};
    engine::GameObject* lines = screens::UiObject(world, "Lines", *panel);
    screens::Place(lines, 0, 0, kWidth - 20, kHeight - 16);
    auto* text = lines->AddComponent<engine::Text>();
    text->fontSize = 14;
    auto* list = panel->AddComponent<LoadProblemList>();
    list->text = text;
    // The request is read, not consumed, so the next screen's panel gets the same title and notes.
    list->title = request.title;
    list->notes = request.notes;
}

}  // namespace orvana
