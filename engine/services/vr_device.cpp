#include "engine/services/vr_device.h"

#include <optional>

namespace engine {
namespace {

struct State {
    std::optional<std::string> requested;
    std::string loaded;
    bool enabled = false;
    ScreenOrientation orientation = ScreenOrientation::Portrait;
};

State& Current() {
    static State state;
    return state;
}

}  // namespace

void VrDevice::LoadDeviceByName(std::string_view name) {
    Current().requested = std::string(name);
}

const std::string& VrDevice::LoadedDeviceName() {
    return Current().loaded;
}

void VrDevice::SetEnabled(bool enabled) {
    Current().enabled = enabled;
}

bool VrDevice::Enabled() {
    return Current().enabled;
}

bool VrDevice::Stereo() {
    return Enabled() && !LoadedDeviceName().empty();
}

void VrDevice::SetOrientation(ScreenOrientation orientation) {
    Current().orientation = orientation;
}

ScreenOrientation VrDevice::Orientation() {
    return Current().orientation;
}

void VrDevice::Advance() {
    State& state = Current();
    if (state.requested) {
        state.loaded = *state.requested;
        state.requested.reset();
    }
}

void VrDevice::Reset() {
    Current() = State();
}

}  // namespace engine
