// The device services: the headless dialog's press, the replaceable headless defaults, and the
// headset view drawn in two eyes only with a device loaded.
#include "engine/services/services.h"
#include "engine/services/vr_device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::HeadlessDialogService;

TEST(HeadlessDialogService, PressRunsTheHandlerOfTheTopDialogAfterClosingIt) {
    HeadlessDialogService dialogs;
    std::vector<std::string> shown;
    dialogs.SetShowObserver([&](const engine::Dialog& d) { shown.push_back(d.message); });
    std::vector<std::string> pressed;

    dialogs.Show("Network Error, please check your connection !", {"Okay"},
                 [&](int index) { pressed.push_back("network " + std::to_string(index)); });
    // This dialog lies on top of the first, and both have an "Okay" button, so the presses below
    // show which one is asked.
    dialogs.Show("Connection timed out.", {"Retry", "Okay"}, [&](int index) {
        pressed.push_back("timeout " + std::to_string(index));
        // The pressed dialog is already closed: the handler sees the one below.
        EXPECT_EQ(dialogs.Current()->message, "Network Error, please check your connection !");
    });
    EXPECT_EQ(dialogs.Current()->buttons, (std::vector<std::string>{"Retry", "Okay"}));

    // The top dialog has no such label, so nothing is pressed and both dialogs stay open.
    EXPECT_FALSE(dialogs.Press("Cancel"));
    // "Okay" is the second button here, so the handler gets index 1; the next press reaches the
    // lower dialog, where it is index 0.
    EXPECT_TRUE(dialogs.Press("Okay"));
    EXPECT_TRUE(dialogs.IsOpen());
    EXPECT_TRUE(dialogs.Press("Okay"));
    EXPECT_FALSE(dialogs.IsOpen());
    EXPECT_EQ(dialogs.Current(), nullptr);
    EXPECT_FALSE(dialogs.Press("Okay"));

    EXPECT_EQ(pressed, (std::vector<std::string>{"timeout 1", "network 0"}));
    EXPECT_EQ(shown, (std::vector<std::string>{"Network Error, please check your connection !",
                                               "Connection timed out."}));
    // History still counts both dialogs after they have closed.
    EXPECT_EQ(dialogs.History().size(), 2u);
}

TEST(Services, DefaultsAreHeadlessAndReplaceable) {
    // The pointer form of the cast gives null for another type, which the ASSERT can report before
    // the pointer is used.
    auto* dialog = dynamic_cast<HeadlessDialogService*>(&engine::Services::Dialog());
    ASSERT_NE(dialog, nullptr);
    auto* sink = dynamic_cast<engine::RecordingAnalyticsSink*>(&engine::Services::Analytics());
    ASSERT_NE(sink, nullptr);

    std::vector<std::string> observed;
    sink->SetObserver([&](const engine::AnalyticsEvent& e) { observed.push_back(e.name); });
    engine::Services::Analytics().LogEvent("Assets Loading Data", {{"Load Duration", 1532.0}});
    engine::Services::Analytics().LogEvent("Quiz", {{"score", std::int64_t{80}}, {"name", "a"}});
    // The sink is shared, so a count of 2 requires that nothing was logged to it earlier in the
    // process.
    ASSERT_EQ(sink->Events().size(), 2u);
    EXPECT_EQ(sink->Events()[0].parameters,
              (engine::AnalyticsParameters{{"Load Duration", 1532.0}}));
    // std::get throws unless the variant holds exactly this type, so the integer must not have
    // become a double. "score" at index 0 also shows that parameters keep the caller's order.
    EXPECT_EQ(std::get<std::int64_t>(sink->Events()[1].parameters[0].second), 80);
    EXPECT_EQ(std::get<std::string>(sink->Events()[1].parameters[1].second), "a");
    EXPECT_EQ(observed, (std::vector<std::string>{"Assets Loading Data", "Quiz"}));

    auto replacement = std::make_unique<engine::RecordingAnalyticsSink>();
    // The raw pointer is taken before the move, which leaves the unique_ptr null.
    auto* installed = replacement.get();
    engine::Services::SetAnalytics(std::move(replacement));
    EXPECT_EQ(&engine::Services::Analytics(), installed);
    // Null does not leave the service empty: a recording sink with no events answers afterwards.
    engine::Services::SetAnalytics(nullptr);
    auto* fresh = dynamic_cast<engine::RecordingAnalyticsSink*>(&engine::Services::Analytics());
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->Events().empty());
}

TEST(VrDevice, TwoEyesAreDrawnOnlyWithADeviceLoaded) {
    using engine::VrDevice;
    VrDevice::Reset();
    VrDevice::SetEnabled(true);
    EXPECT_FALSE(VrDevice::Stereo()) << "VR rendering without a device is flat";
    VrDevice::LoadDeviceByName("cardboard");
    EXPECT_FALSE(VrDevice::Stereo()) << "the device takes effect a frame later";
    // Loading only requests the device; this step to the next frame puts it into effect.
    VrDevice::Advance();
    EXPECT_TRUE(VrDevice::Stereo());
    // The device is still loaded here, so the enabled flag alone is enough to go back to a flat
    // view.
    VrDevice::SetEnabled(false);
    EXPECT_FALSE(VrDevice::Stereo());
    VrDevice::Reset();
}

}  // namespace
