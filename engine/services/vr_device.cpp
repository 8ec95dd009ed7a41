// The requested device becomes the loaded one in Advance(), which the frame's service poll calls.
#include "engine/services/vr_device.h"

#include <optional>

namespace engine {
namespace {

// A load request waits in `requested` until Advance() copies it to `loaded`. The optional keeps
// "no request" apart from a request for the empty name, which leaves no device loaded.
struct VrDeviceState {
    std::optional<std::string> requested;
    std::string loaded;
    bool enabled = false;
    ScreenOrientation orientation = ScreenOrientation::Portrait;
};

VrDeviceState& CurrentVrDeviceState() {
    static VrDeviceState state;
    return state;
}

}  // namespace

void VrDevice::LoadDeviceByName(std::string_view name) {
    CurrentVrDeviceState().requested = std::string(name);
}

const std::string& VrDevice::LoadedDeviceName() {
    return CurrentVrDeviceState().loaded;
}

void VrDevice::SetEnabled(bool enabled) {
    CurrentVrDeviceState().enabled = enabled;
}

bool VrDevice::Enabled() {
    return CurrentVrDeviceState().enabled;
}

bool VrDevice::Stereo() {
    return Enabled() && !LoadedDeviceName().empty();
}

void VrDevice::SetOrientation(ScreenOrientation orientation) {
    CurrentVrDeviceState().orientation = orientation;
}

ScreenOrientation VrDevice::Orientation() {
    return CurrentVrDeviceState().orientation;
}

void VrDevice::Advance() {
    VrDeviceState& state = CurrentVrDeviceState();
    // Requests made between two calls collapse into the last one: after "cardboard" and then "",
    // `loaded` ends up empty.
    if (state.requested) {
        state.loaded = *state.requested;
        state.requested.reset();
    }
}

void VrDevice::Reset() {
    // Replacing the whole state also drops a pending request, so a later Advance() cannot bring
    // its device back.
    CurrentVrDeviceState() = VrDeviceState();
}

}  // namespace engine
