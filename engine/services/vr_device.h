// The VR device switch and the screen orientation: a device loaded by name takes effect one
// frame later; VR rendering is a separate switch. Headless runs only hold the state.
#pragma once

#include <string>
#include <string_view>

namespace engine {

enum class ScreenOrientation { Portrait, LandscapeLeft };

class VrDevice {
public:
    // Asks for the device ("cardboard", or "" for none); LoadedDeviceName() follows on the next
    // call of Advance() (the world's next frame).
    static void LoadDeviceByName(std::string_view name);
    static const std::string& LoadedDeviceName();
    static void SetEnabled(bool enabled);
    static bool Enabled();
    // Two eyes are drawn only while VR rendering is on with a device loaded; with no device, VR
    // rendering is ordinary flat rendering.
    static bool Stereo();
    static void SetOrientation(ScreenOrientation orientation);
    static ScreenOrientation Orientation();
    // Called once per frame: a requested device becomes the loaded one.
    static void Advance();
    static void Reset();
};

}  // namespace engine
