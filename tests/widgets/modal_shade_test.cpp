// While a modal is shown under the shade's object, the canvases beside it are dimmed and take no
// presses; hiding it (or a parent that holds it) gives them back.
#include "src/widgets/modal_shade.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/ui/ui.h"

namespace orvana {
namespace {

TEST(BesideModalsShade, ShadesTheCanvasesBesideWhileAModalIsShown) {
    engine::World world;
    engine::GameObject* modals = world.CreateGameObject("Modals");
    engine::GameObject* group = world.CreateGameObject("Group", &modals->GetTransform());
    engine::GameObject* modal = world.CreateGameObject("Modal", &group->GetTransform());
    modal->AddComponent<ModalRoot>();
    modal->SetActive(false);
    engine::GameObject* left = world.CreateGameObject("Left");
    engine::GameObject* right = world.CreateGameObject("Right");
    auto* shade = modals->AddComponent<BesideModalsShade>();
    shade->beside = {left, right};
    auto shaded = [&](engine::GameObject* canvas) {
        const auto* g = canvas->GetComponent<engine::CanvasGroup>();
        return g && g->alpha < 1 && !g->interactable && !g->blocksRaycasts;
    };

    world.Step();
    EXPECT_FALSE(shade->Shaded());
    EXPECT_FALSE(shaded(left));

    modal->SetActive(true);
    world.Step();
    EXPECT_TRUE(shade->Shaded());
    EXPECT_TRUE(shaded(left));
    EXPECT_TRUE(shaded(right));

    group->SetActive(false);  // the modal is hidden with what holds it
    world.Step();
    EXPECT_FALSE(shaded(left));
    EXPECT_FALSE(shaded(right));
    EXPECT_EQ(left->GetComponent<engine::CanvasGroup>()->alpha, 1.0f);

    group->SetActive(true);
    world.Step();
    EXPECT_TRUE(shaded(right));
    world.Destroy(modal);
    world.Step();
    world.Step();
    EXPECT_FALSE(shaded(right)) << "a destroyed modal shades nothing";
}

}  // namespace
}  // namespace orvana
