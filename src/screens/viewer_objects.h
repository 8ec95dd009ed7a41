// The viewer screens' object handling and menus: the object context menu on the player with its
// three option templates, and the ground menu's manager, main button and items.
#pragma once

#include <string_view>

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace orvana {

// Names and settings of the composed menus that other code, the driver and tests look up.
struct ObjectMenuSettings {
    static constexpr std::string_view ContextCanvas = "WorldObjectContextUICanvas";
    static constexpr std::string_view PickupTemplate = "Prefabs/ObjectContext/PickupObject";
    static constexpr std::string_view ExplodeTemplate = "Prefabs/ObjectContext/ExplodeObject";
    static constexpr std::string_view AnimationTemplate =
        "Prefabs/ObjectContext/PlayObjectDefaultAnimation";
    // The sample catalogue's exploding models carry a clip, hence a parameter, of this name.
    static constexpr std::string_view ExplodeAnimatorParameter = "Explode";
    static constexpr std::string_view MainMenu = "Main Menu";
};

// The option templates under their resource paths.
void RegisterObjectOptionTemplates(engine::World& world);
// The context menu on `player` (its selection response) and the ground menu's items in `menu`
// (the "Ground Menu" canvas, holding "Menu Items").
void ComposeViewerObjects(engine::World& world, engine::GameObject& player,
                          engine::GameObject& menu);

}  // namespace orvana
