// The shared screen parts. Single instances are added on every screen; a copy brought by a later
// screen removes itself, so the first one stays for the run.
#include "src/screens/screen_parts.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/overlay_pointer.h"
#include "engine/ui/ui.h"
#include "src/app_shell/error_receiver.h"
#include "src/app_shell/execute_on_main_thread.h"
#include "src/app_shell/native_dialog.h"
#include "src/app_shell/orvana_quit.h"
#include "src/configuration/app_settings.h"
#include "src/configuration/viewer_settings.h"
#include "src/diagnostics/analytics_object.h"
#include "src/diagnostics/debugger.h"
#include "src/diagnostics/diagnostics_visibility.h"
#include "src/diagnostics/frame_rate_meter.h"
#include "src/diagnostics/log_mirror.h"
#include "src/diagnostics/viewer_logger.h"
#include "src/screens/ui_composition.h"

namespace orvana {
namespace {

using screens::UiObject;

engine::GameObject* Object(engine::World& world, std::string_view name,
                           engine::GameObject* parent = nullptr) {
    return world.CreateGameObject(std::string(name), parent ? &parent->GetTransform() : nullptr);
}

}  // namespace

void ComposeAppShell(engine::World& world, NativeBackButton::Action appButton) {
    Object(world, ScreenPartNames::MainThreadQueue)->AddComponent<ExecuteOnMainThread>();
    Object(world, ScreenPartNames::Analytics)->AddComponent<AnalyticsObject>();
    Object(world, ScreenPartNames::NativeDialog)->AddComponent<AndroidDialog>();
    Object(world, ScreenPartNames::AppSettings)->AddComponent<AppSettings>();
    Object(world, ScreenPartNames::BackKey)->AddComponent<OrvanaQuit>();
    Object(world, ScreenPartNames::AppButton)->AddComponent<NativeBackButton>()->action = appButton;
    Object(world, ScreenPartNames::OverlayPointer)->AddComponent<engine::OverlayPointer>();
}

void ComposeDiagnostics(engine::World& world) {
    engine::GameObject* canvas = Object(world, ScreenPartNames::Diagnostics);
    canvas->AddComponent<engine::Canvas>()->renderMode =
        engine::Canvas::RenderMode::ScreenSpaceOverlay;
    // Composed and working, but drawn only when asked for (the setting, or F3).
    canvas->AddComponent<engine::CanvasGroup>();
    canvas->AddComponent<DiagnosticsVisibility>()->shownAtStart =
        ViewerSettings::Current().showDiagnostics;

    // Small and in the corners, out of the scene's way: the debug texts top left, the log
    // mirror bottom left, the frame rate meter top right.
    constexpr float kDiagnosticsFontSize = 11;
    engine::GameObject* debugger_object = UiObject(world, "Debugger", *canvas);
    screens::Dock(debugger_object, {0, 1}, {10, -10}, {400, 160});
    auto* debugger = debugger_object->AddComponent<Debugger>();
    debugger->_debugModel = debugger_object->AddComponent<DebugModel>();
    engine::GameObject* view_object = UiObject(world, "Debug Text", *debugger_object);
    screens::Place(view_object, 0, 0, 400, 160);
    auto* view = view_object->AddComponent<DebugText>();
    view->text = view_object->AddComponent<engine::Text>();
    view->text->fontSize = kDiagnosticsFontSize;
    debugger->_debugViews.emplace_back(view);

    engine::GameObject* mirror = UiObject(world, "Log Mirror", *canvas);
    screens::Dock(mirror, {0, 0}, {10, 10}, {360, 240});
    auto* mirror_text = mirror->AddComponent<engine::Text>();
    mirror_text->fontSize = kDiagnosticsFontSize;
    mirror->AddComponent<DebugBuild>()->textMesh = mirror_text;

    engine::GameObject* meter = UiObject(world, "Frame Rate", *canvas);
    screens::Dock(meter, {1, 1}, {-10, -10}, {120, 24});
    meter->AddComponent<FPSTest>();
    Object(world, "Viewer Logger", canvas)->AddComponent<ViewerLogger>();
}

ErrorReceiver* ComposeErrorReceiver(engine::World& world) {
    return Object(world, ScreenPartNames::ErrorReceiver)->AddComponent<ErrorReceiver>();
}

ErrorContent* ComposeErrorContent(engine::World& world, std::string_view name,
                                  engine::GameObject* parent) {
    engine::GameObject* panel = Object(world, name, parent);
    panel->AddComponent<engine::RectTransform>();
    auto* content = panel->AddComponent<ErrorContent>();
    content->_errorText = UiObject(world, "Error Text", *panel)->AddComponent<engine::Text>();
    panel->SetActive(false);
    return content;
}

}  // namespace orvana
