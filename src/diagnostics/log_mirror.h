// A text widget that mirrors the engine's log messages while it is active, for testing on a
// device without a console. Short texts grow by one line per message; once the text is past
// 300 characters the next message replaces it.
#pragma once

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/log.h"
#include "engine/ui/ui.h"

namespace orvana {

class DebugBuild : public engine::Component {
public:
    static constexpr std::size_t kMaxGrowingLength = 300;

    // The widget written to; the text of the build's own object when not set.
    engine::Handle<engine::Text> textMesh;

    // Adds one message by the 300-character rule.
    void HandleLog(std::string_view message);

    void OnEnable() override;
    void OnDisable() override;

    // The engine log sink the application installs: each message is redacted, shown on every
    // active DebugBuild (when it is written on the thread that installed the sink, the main
    // thread), then handed to `downstream` (empty: warnings and errors to stderr).
    static engine::Log::Sink EngineLogSink(engine::Log::Sink downstream = {});

    // Shows a message on every active DebugBuild of the running world; main thread only.
    static void Mirror(std::string_view message);
};

}  // namespace orvana
