// Whether the device's Bluetooth adapter is switched on. The desktop reads the kernel's radio
// switches; the headless one answers what the driver or a test set. Unknown reads as off.
#pragma once

#include <filesystem>
#include <string>

namespace engine {

class BluetoothAdapter {
public:
    virtual ~BluetoothAdapter() = default;
    // True only when an adapter is known to be present and switched on.
    virtual bool IsEnabled() = 0;
};

class HeadlessBluetoothAdapter : public BluetoothAdapter {
public:
    bool IsEnabled() override { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

private:
    bool enabled_ = false;
};

// Linux: an adapter is on when one of the Bluetooth devices under `root`/bluetooth (hci0, ...)
// has a radio switch (rfkill) whose state reads 1, neither soft- nor hard-blocked. Anything
// missing or unreadable counts as off.
class SysfsBluetoothAdapter : public BluetoothAdapter {
public:
    explicit SysfsBluetoothAdapter(std::filesystem::path root = "/sys/class")
        : root_(std::move(root)) {}
    bool IsEnabled() override;

private:
    std::filesystem::path root_;
};

}  // namespace engine
