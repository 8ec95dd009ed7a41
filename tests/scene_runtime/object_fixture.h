// A small scene for the object handling tests: a camera-less player as the eye, a shelf holding
// placed objects (a box mesh with a collider, optionally pickable or animated) and the three
// context options built from templates the way the composed screen builds them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui.h"
#include "src/scene_runtime/object_context_menu.h"
#include "src/scene_runtime/object_context_options.h"
#include "src/scene_runtime/orvana_object.h"

namespace orvana::testing {

// A clip that moves the child "Part" from the origin to `to` in one second.
inline engine::AnimationClip MoveClip(const std::string& name, engine::Vector3 to) {
    engine::AnimationChannel channel;
    channel.targetPath = "Part";
    channel.times = {0, 1};
    channel.values = {{0, 0, 0, 0}, {to.x, to.y, to.z, 0}};
    return {name, 1, {channel}};
}

struct ObjectScene {
    engine::World world;
    engine::GameObject* eye = world.CreateGameObject("Player");
    engine::GameObject* shelf = world.CreateGameObject("Shelf");
    std::shared_ptr<engine::Mesh> box = std::make_shared<engine::Mesh>();

    ObjectScene() {
        eye->SetTag("Player");
        eye->GetTransform().SetPosition({0, 1.6f, 0});
        shelf->GetTransform().SetPosition({2, 0, 3});
        // A unit box resting on its origin: its visual centre is 0.5 above it.
        for (int i = 0; i < 8; ++i)
            box->positions.push_back(
                {i & 1 ? 0.5f : -0.5f, i & 2 ? 1.0f : 0.0f, i & 4 ? 0.5f : -0.5f});
        box->indices = {0, 1, 2, 1, 3, 2};
    }

    // A placed object: `clips` gives it an animator whose clips are its pose parameters.
    engine::GameObject* Object(const std::string& name, bool pickable,
                               std::vector<engine::AnimationClip> clips = {}) {
        engine::World::BuildScope build(world);
        engine::GameObject* object =
            world.CreateGameObject(name + "(Clone)", &shelf->GetTransform());
        object->GetTransform().SetLocalPosition({1, 0, 0});
        object->GetTransform().SetLocalEulerAngles({0, 30, 0});
        engine::GameObject* part = world.CreateGameObject("Part", &object->GetTransform());
        part->AddComponent<engine::MeshFilter>()->sharedMesh = box;
        part->AddComponent<engine::MeshRenderer>();
        part->AddComponent<engine::MeshCollider>()->sharedMesh = box;
        object->AddComponent<OrvanaObject>()->ObjectName = name;
        if (pickable) {
            auto* pickup = object->AddComponent<PickupInteraction>();
            pickup->PickupName = name;
        }
        if (!clips.empty()) {
            auto* animator = object->AddComponent<engine::Animator>();
            animator->clips =
                std::make_shared<const std::vector<engine::AnimationClip>>(std::move(clips));
            for (const auto& clip : *animator->clips)
                animator->BindPose(clip.name, clip.name);
            object->AddComponent<ExplodeAnimationInteraction>();
        }
        return object;
    }

    // An option under `parent` with its control (a button or a toggle) and the control's label.
    template <typename Option, typename Control>
    Option* MakeOption(engine::Transform* parent, const std::string& label, Control** control) {
        engine::GameObject* object = world.CreateGameObject(label, parent);
        engine::GameObject* widget =
            world.CreateGameObject(label + " Control", &object->GetTransform());
        *control = widget->AddComponent<Control>();
        world.CreateGameObject("Label", &widget->GetTransform())
            ->AddComponent<engine::Text>()
            ->SetText(label);
        return object->AddComponent<Option>();
    }

    void RegisterOptionTemplates() {
        world.RegisterTemplate("Options/Pick Up", [this](engine::World&) {
            engine::Button* button = nullptr;
            auto* option = MakeOption<PickupObject>(nullptr, "Pick Up", &button);
            option->pickupButton = button;
            return &option->GetGameObject();
        });
        world.RegisterTemplate("Options/Explode", [this](engine::World&) {
            engine::Toggle* toggle = nullptr;
            auto* option = MakeOption<ExplodeObject>(nullptr, "Explode", &toggle);
            option->toggle = toggle;
            return &option->GetGameObject();
        });
        world.RegisterTemplate("Options/Animation", [this](engine::World&) {
            engine::Button* button = nullptr;
            auto* option = MakeOption<PlayObjectDefaultAnimation>(nullptr, "Play", &button);
            option->button = button;
            return &option->GetGameObject();
        });
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            world.Step();
    }
    void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); }

    // A tap in the flat view lasting `frames` frames.
    void Tap(int frames = 1) {
        world.GetInput().SetPrimaryPressed(true);
        Frames(frames);
        world.GetInput().SetPrimaryPressed(false);
        Frames(1);
    }
};

}  // namespace orvana::testing
