// Each run keeps its active DebugBuilds in one list that the engine log sink walks; the list is
// touched on the main thread only, since the sink skips messages written on other threads.
#include "src/diagnostics/log_mirror.h"

#include <algorithm>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "src/logging/redaction.h"

namespace orvana {
namespace {

struct ActiveDebugBuilds {
    std::vector<engine::Handle<DebugBuild>> builds;
    bool mirroring = false;  // a message is being shown
};

ActiveDebugBuilds& ActiveBuildsOf(engine::World& world) {
    return world.RunState<ActiveDebugBuilds>();
}

}  // namespace

void DebugBuild::HandleLog(std::string_view message) {
    engine::Text* widget = textMesh ? textMesh.Get() : GetComponent<engine::Text>();
    if (!widget)
        return;
    std::string text = widget->GetText().size() <= kMaxGrowingLength ? widget->GetText() : "";
    text.append(message).append("\n");
    widget->SetText(std::move(text));
}

void DebugBuild::OnEnable() {
    ActiveBuildsOf(GetWorld()).builds.emplace_back(this);
}

void DebugBuild::OnDisable() {
    std::erase_if(ActiveBuildsOf(GetWorld()).builds,
                  [this](const engine::Handle<DebugBuild>& b) { return !b || b.Get() == this; });
}

void DebugBuild::Mirror(std::string_view message) {
    engine::World* world = engine::World::Current();
    if (!world)
        return;
    ActiveDebugBuilds& active = ActiveBuildsOf(*world);
    // A message logged while a widget changes is not mirrored again, so that no log line can
    // feed itself.
    if (active.mirroring)
        return;
    active.mirroring = true;
    const std::vector<engine::Handle<DebugBuild>> builds = active.builds;
    for (const auto& build : builds) {
        if (DebugBuild* live = build.Get())
            live->HandleLog(message);
    }
    active.mirroring = false;
}

engine::Log::Sink DebugBuild::EngineLogSink(engine::Log::Sink downstream) {
    const std::thread::id main_thread = std::this_thread::get_id();
    if (!downstream)
        downstream = Redaction::RedactingLogSink({});  // the engine's default output
    engine::Log::Sink mirror = [main_thread, downstream = std::move(downstream)](
                                   engine::LogLevel level, std::string_view text) {
        if (std::this_thread::get_id() == main_thread)
            Mirror(text);
        downstream(level, text);
    };
    return Redaction::RedactingLogSink(std::move(mirror));
}

}  // namespace orvana
