// What a load left out, as lines of text on the screen: each object or interaction skipped with
// its reason, each media file dropped, then how the load ended. The lesson preview shows it on
// the viewer screen, so that whoever made the lesson sees there what the event stream says.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/ui/ui.h"
#include "src/scene_loading/media_loading_process.h"
#include "src/scene_placement/placement_report.h"

namespace orvana {

class LoadProblemList : public engine::Component {
public:
    // Lines kept on the screen; the rest are counted in one line. How the load ended is always
    // the last.
    static constexpr std::size_t kMaxLines = 10;

    // Settings, set when the screen is composed.
    engine::Handle<engine::Text> text;
    std::string title;               // the first line
    std::vector<std::string> notes;  // lines shown before the load's own

    // Every line shown, the title first.
    std::vector<std::string> Lines() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    void Add(std::string line);
    void Show();

    std::vector<std::string> lines_;
    std::string finished_;
    std::size_t dropped_ = 0;
    int placed_ = 0;
    int skipped_ = 0;
    engine::ScopedConnection<const PlacementRecord&> on_placed_;
    engine::ScopedConnection<const PlacementRecord&> on_skipped_;
    engine::ScopedConnection<const MediaDropped&> on_dropped_;
    engine::ScopedConnection<double> on_finished_;
};

}  // namespace orvana
