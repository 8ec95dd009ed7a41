// The lesson preview's panel on the viewer screens: what the load left out (LoadProblemList),
// under a title naming the lesson and the notes the preview gives. Composed only when the
// program asked for it, in a plain place: the screen's top right corner.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class World;
}

namespace orvana {

struct PreviewPanelNames {
    static constexpr std::string_view Canvas = "Preview Canvas";
    static constexpr std::string_view Panel = "Preview Panel";
};

// From now on in this run, every viewer screen carries the panel.
void RequestPreviewPanel(engine::World& world, std::string title, std::vector<std::string> notes);

// The panel, when it was requested; nothing otherwise.
void ComposePreviewPanel(engine::World& world);

}  // namespace orvana
