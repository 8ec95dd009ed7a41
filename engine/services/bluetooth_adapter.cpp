// The desktop adapter is on when some Bluetooth radio switch under /sys/class/rfkill is
// unblocked; any read that fails counts as off.
#include "engine/services/bluetooth_adapter.h"

#include <fstream>
#include <system_error>

namespace engine {
namespace {

// The first word of a small sysfs attribute; "" when it cannot be read.
std::string ReadSysfsWord(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string word;
    if (in)
        in >> word;
    return word;
}

bool RadioSwitchUnblocked(const std::filesystem::path& rfkill) {
    return ReadSysfsWord(rfkill / "state") == "1";
}

}  // namespace

bool SysfsBluetoothAdapter::IsEnabled() {
    // Walked with error codes throughout: a device vanishing mid-walk is only "off".
    namespace fs = std::filesystem;
    std::error_code error;
    for (fs::directory_iterator device(root_ / "bluetooth", error), end; !error && device != end;
         device.increment(error)) {
        std::error_code inner;
        for (fs::directory_iterator entry(device->path(), inner); !inner && entry != end;
             entry.increment(inner)) {
            if (entry->path().filename().string().rfind("rfkill", 0) == 0 &&
                RadioSwitchUnblocked(entry->path()))
                return true;
        }
    }
    return false;
}

}  // namespace engine
