/*
 * Hands the world to the viewer composers first, then to the gallery composers.
 */
#include "src/screens/screens.h"

#include "src/screens/gallery_screens.h"
#include "src/screens/viewer_screens.h"

namespace orvana {

void RegisterScreens(engine::World& world) {
    RegisterViewerScreens(world);
    RegisterGalleryScreens(world);
}

}  // namespace orvana
