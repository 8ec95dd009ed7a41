// A hand-built scene for the pointer: the player (eye ray, selector, Player, a response that
// records what a tap selects) at the origin looking along +Z, and boxes placed on demand.
#pragma once

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/ui/ui.h"
#include "src/scene_runtime/interaction_object.h"
#include "src/scene_runtime/player.h"
#include "src/scene_runtime/raycast_based_selector.h"

namespace orvana::testing {

// Writes each call as text into one list, so a test can compare the kind of call, the object and
// the order in a single step. Both selection methods dereference the transform and need a non-null
// one.
class RecordingResponse : public engine::Component, public ISelectionResponse {
public:
    void OnSelect(engine::Transform* selection) override {
        log.push_back("select " + selection->GetGameObject().Name());
    }
    void OnDeselect(engine::Transform* selection) override {
        log.push_back("deselect " + selection->GetGameObject().Name());
    }
    void Enable(bool enabled) override { log.push_back(enabled ? "enable" : "disable"); }
    std::vector<std::string> log;
};

// Counts how often a completed dwell reaches it and keeps the last Player that did so, which lets
// tests tell one firing from several.
class CountingInteraction : public InteractionObject {
public:
    void OnGazed(Player* gazedBy) override {
        ++gazed;
        by = gazedBy;
    }
    int gazed = 0;
    Player* by = nullptr;
};

// The player carries the whole pointer chain on one object: the ray provider, the selector, the
// recording response and the Player. Tests place boxes, turn the player with Look, step the world
// and then read the log, the counters or the circle's fill.
class PointerScene {
public:
    PointerScene() {
        engine::World::BuildScope build(world);
        player = world.CreateGameObject("Player");
        player->SetTag("Player");
        player->AddComponent<EyeRayProvider>();
        selector = player->AddComponent<RaycastBasedSelector>();
        response = player->AddComponent<RecordingResponse>();
        pointer = player->AddComponent<Player>();
        // Without this the dwell would not start, since no scene load takes place here; one test
        // turns it off to check exactly that.
        pointer->gazeBeforeSceneLoad = true;
        engine::GameObject* canvas = world.CreateGameObject("Circle Loading Canvas");
        canvas->AddComponent<engine::Canvas>();
        engine::GameObject* circle =
            world.CreateGameObject("Loading Circle", &canvas->GetTransform());
        circle->AddComponent<engine::RectTransform>();
        pointer->LoadingCircle = circle->AddComponent<engine::Image>();
        pointer->LoadingCircle->fillAmount = 0;
    }

    // A unit box at `position`; with an interaction of type T unless T is void.
    template <typename T = CountingInteraction>
    engine::GameObject* Box(const std::string& name, engine::Vector3 position) {
        engine::World::BuildScope build(world);
        engine::GameObject* box = world.CreateGameObject(name);
        box->GetTransform().SetPosition(position);
        box->AddComponent<engine::BoxCollider>();
        // The branch must be discarded at compile time, because AddComponent<void> could not be
        // instantiated.
        if constexpr (!std::is_void_v<T>)
            box->AddComponent<T>();
        return box;
    }

    // A look rotation needs an up vector that is not parallel to the direction. Looking straight
    // up, {0, 1, 0}, would clash with Up, so Forward takes its place above 0.99. The threshold
    // expects a direction of unit length.
    void Look(engine::Vector3 direction) {
        player->GetTransform().SetRotation(engine::math::LookRotation(
            direction, std::abs(direction.y) > 0.99f ? engine::math::Forward : engine::math::Up));
    }
    float Fill() const { return pointer->LoadingCircle->fillAmount; }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            world.Step();
    }
    // Seconds on the fixed 1/60 clock, rounded to whole frames.
    void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); }

    // Declared first, so it exists before the constructor body creates objects in it; the pointers
    // below refer to those objects and do not own them.
    engine::World world;
    engine::GameObject* player = nullptr;
    RaycastBasedSelector* selector = nullptr;
    RecordingResponse* response = nullptr;
    Player* pointer = nullptr;
};

}  // namespace orvana::testing
