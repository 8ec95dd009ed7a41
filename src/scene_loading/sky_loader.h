// The viewer screen's sky loader: gives the scene its 360-degree sky, from a packed asset archive
// or the built-in default. The load driver hands it to the sky step of its chain; the loading
// itself joins with the sky and music work.
#pragma once

#include "engine/core/component.h"

namespace orvana {

class SkyLoader : public engine::Component {};

}  // namespace orvana
