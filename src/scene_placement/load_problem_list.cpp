// Listens to the placement and media reports of one load and turns them into lines of text.
#include "src/scene_placement/load_problem_list.h"

#include <cstdio>

#include "engine/ui/text_layout.h"
#include "src/scene_loading/scene_load_driver.h"

namespace orvana {

// Collects what a load reports and keeps a text panel in step with it. While enabled, the
// component listens to four events: placements are only counted, skips and dropped media become
// lines, and the end of the load becomes the closing line. Whatever changes the visible text goes
// through one redraw, which joins the lines in their fixed order and fits the heights to the
// wrapped result.
std::vector<std::string> LoadProblemList::Lines() const {
    std::vector<std::string> out{title};
    out.insert(out.end(), notes.begin(), notes.end());
    out.insert(out.end(), lines_.begin(), lines_.end());
    if (dropped_ > 0)
        out.push_back("... and " + std::to_string(dropped_) + " more (see the event stream)");
    if (!finished_.empty())
        out.push_back(finished_);
    return out;
}

void LoadProblemList::OnEnable() {
    // The listeners capture this component, so their connections are stored in members that
    // OnDisable releases; one left connected could call into a component that is gone.
    auto& placed = PlacementReport::Placed();
    on_placed_ = {placed, placed.AddListener([this](const PlacementRecord&) { ++placed_; })};
    auto& skipped = PlacementReport::Skipped();
    on_skipped_ = {skipped, skipped.AddListener([this](const PlacementRecord& record) {
                       ++skipped_;
                       Add("Skipped " + record.kind + " " + std::to_string(record.id) + " \"" +
                           record.name + "\": " + record.reason);
                   })};
    auto& media = MediaReports::Dropped();
    on_dropped_ = {media, media.AddListener([this](const MediaDropped& dropped) {
                       Add("Left out " + dropped.kind + " " + dropped.file + ": " + dropped.reason);
                   })};
    auto& finished = LoadAssetsFromPersistenceFile::AnyLoadFinished();
    on_finished_ = {finished, finished.AddListener([this](double milliseconds) {
                        char seconds[32];
                        // One decimal: 12340 ms becomes "12.3".
                        std::snprintf(seconds, sizeof seconds, "%.1f", milliseconds / 1000.0);
                        finished_ = "Loaded in " + std::string(seconds) +
                                    " s: " + std::to_string(placed_) + " placed, " +
                                    std::to_string(skipped_) + " skipped";
                        // Redraws directly instead of passing through Add, so the closing line is
                        // not subject to the limit there.
                        Show();
                    })};
    // Shows the title and notes before the first report arrives.
    Show();
}

void LoadProblemList::OnDisable() {
    on_placed_.Release();
    on_skipped_.Release();
    on_dropped_.Release();
    on_finished_.Release();
}

void LoadProblemList::Add(std::string line) {
    // The 1 stands for the title. With two notes, seven lines fit (1 + 2 + 7 = 10) and the eighth
    // is only counted. The "more" line and the closing line come on top of the ten.
    if (lines_.size() + notes.size() + 1 >= kMaxLines) {
        ++dropped_;
    } else {
        lines_.push_back(std::move(line));
    }
    Show();
}

void LoadProblemList::Show() {
    engine::Text* shown = text.Get();
    if (!shown)
        return;
    std::string joined;
    for (const std::string& line : Lines())
        joined += (joined.empty() ? "" : "\n") + line;
    // The panel grows with its lines as the text layout wraps them at the text's width.
    auto* rect = shown->GetGameObject().GetComponent<engine::RectTransform>();
    // Measured before the text is moved into the component below, and at the text's own width,
    // since a long reason may wrap into several laid-out lines.
    const engine::TextLayout laid =
        engine::LayOutText(joined, engine::StyleOf(*shown), {0, 0, rect ? rect->Width() : 0, 0});
    // Five wrapped lines of height 20 give the text 100 and this component's own rectangle 116.
    const float height = static_cast<float>(laid.lines.size()) * laid.lineHeight;
    shown->SetText(std::move(joined));
    if (rect)
        rect->SetHeight(height);
    if (auto* own = GetGameObject().GetComponent<engine::RectTransform>())
        own->SetHeight(height + 16);
}

}  // namespace orvana
