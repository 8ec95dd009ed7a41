// The system's Bluetooth, as the instruction pages and the sign-in screen use it: opening its
// settings page (to pair a controller) and whether the adapter is on.
#pragma once

#include <string_view>

namespace orvana {

struct BluetoothSystem {
    static constexpr std::string_view kCannotOpenLog = "Cannot open the Bluetooth settings";

    // Opens the system's Bluetooth settings; a failure is written to the log and otherwise
    // ignored.
    static void OpenSettings();
    // False when the adapter is off, absent or its state is unknown.
    static bool AdapterOn();
};

}  // namespace orvana
