// The desktop's adapter state from the kernel's device tree: on only when an adapter's radio
// switch reads unblocked; anything missing counts as off.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/services/bluetooth_adapter.h"
#include "tests/support/temp_dir.h"

namespace engine {
namespace {

// One device directory of the made-up tree, such as bluetooth/hci0/rfkill2/state. An empty rfkill
// leaves out the levels below it as well, whatever state says.
struct RadioSwitch {
    std::string device;  // under bluetooth/
    std::string rfkill;  // "" for none
    std::string state;   // "" for no state file
};

TEST(SysfsBluetoothAdapter, IsOnOnlyWhenAnAdaptersRadioSwitchIsUnblocked) {
    struct Case {
        const char* what;
        std::vector<RadioSwitch> switches;
        bool on;
    };
    // Only 1 counts as unblocked, with or without a line break after it; one such adapter is
    // enough.
    const std::vector<Case> cases = {
        {"no Bluetooth devices at all", {}, false},
        {"an adapter without a radio switch", {{"hci0", "", ""}}, false},
        {"a switch without a state", {{"hci0", "rfkill2", ""}}, false},
        {"a soft-blocked adapter", {{"hci0", "rfkill2", "0"}}, false},
        {"a hard-blocked adapter", {{"hci0", "rfkill2", "2"}}, false},
        {"an unblocked adapter", {{"hci0", "rfkill2", "1\n"}}, true},
        {"one of two adapters on", {{"hci0", "rfkill1", "0"}, {"hci1", "rfkill5", "1"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new root for each case, so switches of an earlier one cannot turn this one on.
        testsupport::TempDir root;
        // Without devices even the bluetooth directory is missing.
        if (!c.switches.empty())
            std::filesystem::create_directories(root / "bluetooth");
        for (const RadioSwitch& s : c.switches) {
            const auto device = root.Path() / "bluetooth" / s.device;
            std::filesystem::create_directories(device);
            if (s.rfkill.empty())
                continue;
            std::filesystem::create_directories(device / s.rfkill);
            // The unnamed stream closes at the end of the statement, so the text is written out
            // before the adapter reads it.
            if (!s.state.empty())
                std::ofstream(device / s.rfkill / "state") << s.state;
        }
        EXPECT_EQ(SysfsBluetoothAdapter(root.Path()).IsEnabled(), c.on);
    }
}

}  // namespace
}  // namespace engine
