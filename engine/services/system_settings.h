// Opening the system's own settings pages (the Bluetooth panel, to pair a controller). The
// desktop implementation runs a configured command without a shell; the headless one counts.
#pragma once

#include <string>
#include <vector>

namespace engine {

class SystemSettings {
public:
    virtual ~SystemSettings() = default;
    // False when the page cannot be opened (the reason is logged).
    virtual bool OpenBluetoothSettings() = 0;
};

class HeadlessSystemSettings : public SystemSettings {
public:
    bool OpenBluetoothSettings() override {
        ++bluetooth_opened_;
        return true;
    }
    int BluetoothOpened() const { return bluetooth_opened_; }

private:
    int bluetooth_opened_ = 0;
};

// Starts `argv` (program first, found on PATH) without waiting for it.
class CommandSystemSettings : public SystemSettings {
public:
    explicit CommandSystemSettings(std::vector<std::string> bluetooth_command)
        : bluetooth_command_(std::move(bluetooth_command)) {}
    bool OpenBluetoothSettings() override;

private:
    std::vector<std::string> bluetooth_command_;
};

}  // namespace engine
