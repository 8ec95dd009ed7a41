// The object context menu: what a tap opens for each kind of object, the translated title,
// the fade, and the taps that open nothing (the same object again, while an object is held,
// during a quiz, on something that is not a placed object).
#include <gtest/gtest.h>

#include "src/scene_loading/orvana_object_translate_manager.h"
#include "tests/scene_runtime/object_fixture.h"

namespace orvana {
namespace {

using testing::MoveClip;

struct ObjectContextMenuTest : ::testing::Test, testing::ObjectScene {
    engine::GameObject* menu = world.CreateGameObject("WorldObjectContextUICanvas");
    engine::CanvasGroup* group = nullptr;
    engine::Text* title = nullptr;
    ObjectContextUISelectorResponse* response = nullptr;

    void SetUp() override {
        RegisterOptionTemplates();
        engine::World::BuildScope build(world);
        auto* names = world.CreateGameObject("Names")->AddComponent<OrvanaObjectTranslateManager>();
        names->RegisterName("Rock");
        names->RegisterTranslatedName("Rock", "Batu");
        group = world.CreateGameObject("Panel", &menu->GetTransform())
                    ->AddComponent<engine::CanvasGroup>();
        title =
            world.CreateGameObject("Title", &group->GetTransform())->AddComponent<engine::Text>();
        auto* content = world.CreateGameObject("Content", &group->GetTransform())
                            ->AddComponent<engine::RectTransform>();
        response = eye->AddComponent<ObjectContextUISelectorResponse>();
        response->optionTemplates = {"Options/Pick Up", "Options/Explode", "Options/Animation"};
        response->selectedObjectName = title;
        response->ObjectContextUIRoot = menu;
        response->RootContextUIContent = content;
    }

    // The labels of the option controls the menu shows now.
    std::vector<std::string> Shown() {
        std::vector<std::string> labels;
        for (auto* option : response->RootContextUIContent->GetGameObject()
                                .GetComponentsInChildren<ObjectContextOption>())
            for (auto* text : option->GetGameObject().GetComponentsInChildren<engine::Text>())
                labels.push_back(text->GetText());
        return labels;
    }

    void Select(engine::GameObject* object) {
        response->OnSelect(object->GetTransform().Find("Part"));
    }
};

TEST_F(ObjectContextMenuTest, OptionsFollowWhatTheObjectSupports) {
    Frames(20);  // the menu starts hidden
    EXPECT_FALSE(response->IsShown());
    using Labels = std::vector<std::string>;
    struct Case {
        const char* name;
        bool pickable;
        std::vector<engine::AnimationClip> clips;
        Labels shown;
    } cases[] = {
        {"Volcano", false, {}, {}},
        {"Rock", true, {}, {"Pick Up"}},
        {"Heart", false, {MoveClip("Beat", {0, 1, 0})}, {}},
        {"Microscope", false, {MoveClip("Explode", {0, 1, 0})}, {"Explode"}},
        {"Engine",
         true,
         {MoveClip("Explode", {0, 1, 0}), MoveClip("Default", {1, 0, 0})},
         {"Pick Up", "Explode", "Play"}},
    };
    for (const Case& c : cases) {
        Select(Object(c.name, c.pickable, c.clips));
        EXPECT_EQ(Shown(), c.shown) << c.name;
        Frames(20);
        EXPECT_TRUE(response->IsShown()) << c.name;
    }
}

TEST_F(ObjectContextMenuTest, TheTitleIsTheTranslatedNameAndTheMenuFadesInOverAQuarterSecond) {
    Frames(20);
    eye->GetTransform().SetEulerAngles({0, 90, 0});
    Select(Object("Rock", true));
    EXPECT_EQ(title->GetText(), "Batu");
    Frames(14);
    EXPECT_FALSE(group->interactable) << "not interactable while fading in";
    EXPECT_GT(group->alpha, 0.8f);
    Frames(2);
    EXPECT_TRUE(group->interactable && group->blocksRaycasts);
    EXPECT_EQ(group->alpha, 1);
    // Left of the centre of view, 5 units ahead, facing the eye.
    const engine::Transform& view = eye->GetTransform();
    const engine::Vector3 at = menu->GetTransform().Position() - view.Position();
    EXPECT_NEAR(glm::dot(at, view.Forward()), 5, 1e-4);
    EXPECT_LT(glm::dot(at, view.Right()), 0);
    EXPECT_NEAR(std::abs(glm::dot(menu->GetTransform().Rotation(), view.Rotation())), 1, 1e-5);
}

TEST_F(ObjectContextMenuTest, TapsThatOpenNothing) {
    Frames(20);
    engine::GameObject* rock = Object("Rock", true);
    Select(rock);
    Frames(20);
    Select(rock);  // the same object while its menu is open: no new fade
    EXPECT_EQ(group->alpha, 1);
    EXPECT_TRUE(group->interactable);

    engine::GameObject* volcano = Object("Volcano", false);
    Select(volcano);  // another object: retitled, untranslated names shown as they are
    EXPECT_EQ(title->GetText(), "Volcano");
    Frames(20);

    // Picking the rock up hides the menu; while it is held no tap opens the menu.
    response->OnSelect(&rock->GetTransform());
    Frames(20);
    auto* pickup =
        response->RootContextUIContent->GetGameObject().GetComponentInChildren<PickupObject>();
    pickup->OnPointerEnter();
    pickup->pickupButton->Click();
    pickup->OnPointerExit();
    EXPECT_FALSE(group->interactable);
    Select(volcano);
    Frames(20);
    EXPECT_FALSE(response->IsShown());
    EXPECT_EQ(title->GetText(), "Batu");
    pickup->PickupSelectedObject();

    response->Enable(false);  // a quiz runs
    Select(volcano);
    Frames(20);
    EXPECT_FALSE(response->IsShown());
    response->Enable(true);

    response->OnSelect(&shelf->GetTransform());  // not a placed object
    Frames(20);
    EXPECT_FALSE(response->IsShown());
    EXPECT_FALSE(response->selectedObject);
}

TEST_F(ObjectContextMenuTest, CloseButtonClosesAndRaisesPostCloseInTheFlatView) {
    auto* close = world.CreateGameObject("Close")->AddComponent<CloseObjectUIButton>();
    int closed = 0, post = 0;
    close->onClose.AddListener([&] {
        ++closed;
        response->SetActiveUI(false);
    });
    close->postClose.AddListener([&] { ++post; });
    Select(Object("Rock", true));
    Frames(20);
    close->OnPointerEnter();
    close->OnPointerDown({});  // the pointer's press on it
    EXPECT_EQ(closed, 1);
    Seconds(0.1);
    EXPECT_EQ(post, 0);
    Seconds(0.2);
    EXPECT_EQ(post, 1);
    EXPECT_FALSE(response->IsShown());
}

}  // namespace
}  // namespace orvana
