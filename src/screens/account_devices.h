// The sign-in screen's device pieces: the viewing-mode tiles, the Bluetooth instruction pages and
// the motion sensor check, composed into the screen's mode panel and wired to its sign-in caller.
// The mode tiles keep the names of the buttons they replaced (DashboardObjectNames): a tap chooses
// the mode and goes on.
#pragma once

#include <string_view>

namespace engine {
class World;
class GameObject;
}  // namespace engine

namespace orvana {

class AndroidSignInCaller;

struct DashboardDeviceNames {
    static constexpr std::string_view BluetoothButton = "Bluetooth Button";
    static constexpr std::string_view BluetoothPanel = "Bluetooth Panel";
    static constexpr std::string_view BluetoothNext = "Bluetooth Next Button";
    static constexpr std::string_view BluetoothBack = "Bluetooth Back Button";
    static constexpr std::string_view BluetoothClose = "Bluetooth Close Button";
    static constexpr std::string_view BluetoothAdapterMark = "Bluetooth Adapter Mark";
    static constexpr std::string_view SensorCheckButton = "Sensor Check Button";
    static constexpr std::string_view SensorCheckPanel = "Sensor Check Panel";
    static constexpr std::string_view SensorResult = "Sensor Result";
    static constexpr std::string_view SensorProgress = "Sensor Progress";
    static constexpr std::string_view SensorCheckClose = "Sensor Check Close Button";
    static constexpr std::string_view HeadsetInstruction = "Phone Instruction Panel";
    static constexpr std::string_view TurnInstruction = "Turn Phone Panel";
};

// Adds the mode tiles side by side in `modeRow`, the buttons that open the pages and the check in
// `deviceRow`, and to `canvas` the pages, the check and the panels that ask to turn the phone
// (hidden until shown).
void ComposeDashboardDevices(engine::World& world, engine::GameObject& canvas,
                             engine::GameObject& modeRow, engine::GameObject& deviceRow,
                             AndroidSignInCaller& caller);

}  // namespace orvana
