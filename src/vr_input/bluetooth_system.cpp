// Both go through the device services; a settings page that cannot be opened is logged.
#include "src/vr_input/bluetooth_system.h"

#include "engine/services/bluetooth_adapter.h"
#include "engine/services/services.h"
#include "engine/services/system_settings.h"
#include "src/logging/log_handler.h"

namespace orvana {

void BluetoothSystem::OpenSettings() {
    if (!engine::Services::Settings().OpenBluetoothSettings())
        LogHandler::WriteToViewerLog(kCannotOpenLog);
}

bool BluetoothSystem::AdapterOn() {
    return engine::Services::Bluetooth().IsEnabled();
}

}  // namespace orvana
