// The motion sensor check shown before a headset is used: one line per sensor (magnetometer,
// gyroscope, accelerometer) with its mark, filled one by one with a progress slider, then the
// overall result.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/task.h"
#include "engine/ui/ui.h"

namespace orvana {

class SensorChecker : public engine::Component {
public:
    static constexpr std::string_view kChecking = "Checking motion sensors";
    static constexpr std::string_view kMissing = "Some sensors are missing";
    static constexpr std::string_view kWorking = "All sensors are working";

    std::vector<engine::Handle<engine::Text>> checklistTexts;
    std::vector<engine::Handle<engine::Image>> checklistAvailabilities;
    std::shared_ptr<const engine::Texture> availableSprite;
    std::shared_ptr<const engine::Texture> unavailableSprite;
    engine::Handle<engine::Text> sensorResult;
    engine::Handle<engine::Slider> checklistProgress;
    engine::Event<> onCheckComplete;
    engine::Event<> onGyroAvailable;
    engine::Event<> onGyroNonAvailable;
    bool isSensorMissing = false;
    std::int32_t checklistIndexNumber = 0;

    void Start() override;
    // Runs the check; a check already running starts over.
    void CheckSensor();
    void CheckGyro();

private:
    void AddLine(std::string_view sensor, bool available);
    void ShowMark(std::size_t line);
    engine::Task RunCheck();
    engine::TaskId check_task_ = 0;
};

}  // namespace orvana
