// Label look-up of the ground menu's items.
#include "src/app_shell/ground_menu_item.h"

#include "engine/core/game_object.h"

namespace orvana {

void GroundMenuItem::Init() {
    popupTextComponent = GetGameObject().GetComponentInChildren<engine::Text>(true);
}

}  // namespace orvana
