// The viewer screen's question loader: fetches the scene's questions for the last step of the
// load chain. The load driver holds it from the screen's composition; fetching joins with the
// quiz work.
#pragma once

#include "engine/core/component.h"

namespace orvana {

class QuizLoader : public engine::Component {};

}  // namespace orvana
