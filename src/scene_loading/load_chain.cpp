// The load chain's places and their order.
#include "src/scene_loading/load_chain.h"

#include <utility>

namespace orvana {

LoadChain& LoadChain::Set(LoadPlace place, std::shared_ptr<IProcess> step) {
    steps_[std::size_t(place)] = std::move(step);
    return *this;
}

std::vector<std::shared_ptr<IProcess>> LoadChain::Steps() const {
    std::vector<std::shared_ptr<IProcess>> ordered;
    // The array index is the enum value, so this walk yields load order however the Set calls were
    // ordered; a place never set holds null.
    for (const std::shared_ptr<IProcess>& step : steps_) {
        if (step)
            ordered.push_back(step);
    }
    return ordered;
}

}  // namespace orvana
