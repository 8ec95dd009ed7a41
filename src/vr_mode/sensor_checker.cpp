// The compass is probed by switching it on and back to its earlier state; a sensor missing marks
// the whole check as failed.
#include "src/vr_mode/sensor_checker.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "src/localization/runtime_text_localization.h"
#include "src/localization/text_localization_manager.h"

namespace orvana {

// Clears the texts and hides the marks before the AddLine calls fill them, so the sensor names
// show at once while each mark keeps its sprite hidden until RunCheck reveals it.
void SensorChecker::Start() {
    if (engine::Text* result = sensorResult.Get())
        result->SetText("");
    for (const auto& line : checklistTexts) {
        if (engine::Text* text = line.Get())
            text->SetText("");
    }
    for (const auto& mark : checklistAvailabilities) {
        if (engine::Image* image = mark.Get())
            image->GetGameObject().SetActive(false);
    }
    checklistIndexNumber = 0;
    engine::Input& input = GetWorld().GetInput();
    // The compass counts when it can be switched on; its own state is put back.
    const bool compass_before = input.CompassEnabled();
    // Asking the input again after the switch-on is the probe: the request takes hold only where a
    // compass can run. The answer must be read before the earlier state is restored on the next
    // line.
    input.EnableCompass(true);
    const bool compass = input.CompassEnabled();
    input.EnableCompass(compass_before);
    AddLine("Magnetometer", compass);
    AddLine("Gyroscope", input.SupportsGyroscope());
    AddLine("Accelerometer", input.SupportsAccelerometer());
}

void SensorChecker::AddLine(std::string_view sensor, bool available) {
    // The index moves on even when the lists are too short for the line, so the order of the calls
    // in Start fixes the rows: magnetometer 0, gyroscope 1, accelerometer 2.
    const auto line = static_cast<std::size_t>(checklistIndexNumber++);
    if (line < checklistTexts.size()) {
        if (engine::Text* text = checklistTexts[line].Get())
            text->SetText(std::string(sensor));
    }
    if (line < checklistAvailabilities.size()) {
        if (engine::Image* image = checklistAvailabilities[line].Get())
            image->sprite = available ? availableSprite : unavailableSprite;
    }
    // Only ever set, never cleared here, so an available sensor on a later line cannot hide an
    // earlier missing one.
    if (!available)
        isSensorMissing = true;
}

void SensorChecker::ShowMark(std::size_t line) {
    if (line < checklistAvailabilities.size()) {
        if (engine::Image* image = checklistAvailabilities[line].Get())
            image->GetGameObject().SetActive(true);
    }
}

void SensorChecker::CheckSensor() {
    // Stopping the earlier run first keeps two runs from moving the same slider and raising
    // onCheckComplete twice.
    StopTask(check_task_);
    check_task_ = StartTask(RunCheck());
}

engine::Task SensorChecker::RunCheck() {
    if (engine::Text* result = sensorResult.Get())
        result->SetText(TextLocalizationManager::GetTranslatedText(kChecking));
    co_await engine::WaitSeconds{0.5};
    constexpr int kLines = 3;
    for (int line = 0; line < kLines; ++line) {
        // The cast makes this a float division; with a maxValue of 1 the slider goes to about
        // 0.33, 0.67 and 1. The sensors were already probed in Start, so the loop only paces the
        // display.
        if (engine::Slider* slider = checklistProgress.Get())
            slider->SetValue(static_cast<float>(line + 1) / kLines * slider->maxValue);
        ShowMark(static_cast<std::size_t>(line));
        co_await engine::WaitSeconds{1.0};
    }
    if (engine::Text* result = sensorResult.Get()) {
        const std::string_view source = isSensorMissing ? kMissing : kWorking;
        // The result line stays translated when the language changes later.
        auto* localized = result->GetGameObject().GetComponent<RuntimeTextLocalization>();
        // Added on the first check and found again on later ones, so repeated checks do not stack
        // components on the result text.
        if (!localized)
            localized = result->GetGameObject().AddComponent<RuntimeTextLocalization>();
        localized->text = result;
        localized->SetContent(std::string(source));
        localized->TranslateText();
    }
    onCheckComplete.Invoke();
}

// Asks the input directly, so it needs neither Start's lines nor a finished check.
void SensorChecker::CheckGyro() {
    if (GetWorld().GetInput().SupportsGyroscope())
        onGyroAvailable.Invoke();
    else
        onGyroNonAvailable.Invoke();
}

}  // namespace orvana
