// The sign-in screen's Bluetooth calls: the settings page (a failure only logged) and the
// adapter's state (off when unknown).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/services/bluetooth_adapter.h"
#include "engine/services/system_settings.h"
#include "src/account/android_sign_in_caller.h"
#include "tests/account/account_fixture.h"

namespace orvana {
namespace {

using SignInBluetooth = testing::AccountTest;

TEST_F(SignInBluetooth, OpensTheSettingsLogsAFailureAndReadsTheAdapter) {
    auto* caller = world.CreateGameObject("Caller")->AddComponent<AndroidSignInCaller>();
    caller->checkServerOnStart = false;
    auto counting = std::make_unique<engine::HeadlessSystemSettings>();
    engine::HeadlessSystemSettings* settings = counting.get();
    engine::Services::SetSettings(std::move(counting));
    caller->GoToBluetoothSettings();
    EXPECT_EQ(settings->BluetoothOpened(), 1);
    EXPECT_TRUE(data.logged.empty());

    // No command to start: the log file says so and nothing else happens.
    engine::Services::SetSettings(
        std::make_unique<engine::CommandSystemSettings>(std::vector<std::string>{}));
    caller->GoToBluetoothSettings();
    EXPECT_EQ(data.logged, std::vector<std::string>{"Cannot open the Bluetooth settings"});

    EXPECT_FALSE(caller->IsBluetoothOn()) << "the headless adapter starts off";
    auto adapter = std::make_unique<engine::HeadlessBluetoothAdapter>();
    adapter->SetEnabled(true);
    engine::Services::SetBluetooth(std::move(adapter));
    EXPECT_TRUE(caller->IsBluetoothOn());

    engine::Services::SetSettings(nullptr);
    engine::Services::SetBluetooth(nullptr);
}

}  // namespace
}  // namespace orvana
