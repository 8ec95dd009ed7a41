// The order matters: the account screens come last, as their gallery placeholder is registered
// only when no other composer made a gallery.
#include "src/screens/screens.h"

#include "src/screens/account_screens.h"
#include "src/screens/gallery_screens.h"
#include "src/screens/interaction_templates.h"
#include "src/screens/viewer_screens.h"

namespace orvana {

void RegisterScreens(engine::World& world) {
    RegisterInteractionTemplates(world);
    RegisterViewerScreens(world);
    RegisterGalleryScreens(world);
    // Last: the gallery placeholder is registered only when no other composer made one.
    RegisterAccountScreens(world);
}

}  // namespace orvana
