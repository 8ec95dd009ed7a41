// Boxes are written as [x, y, width, height] in view pixels from the top-left corner, y down, as
// a screenshot of that view shows them.
#include "app/layout_dump.h"

#include <cmath>

#include "engine/ui/layout_check.h"
#include "src/logging/redaction.h"

namespace orvana::app {
namespace {

// Layout rectangles have y up from the bottom edge, so the top of the box is the view height minus
// both y and height. In a view 720 high, a rectangle with y 100 and height 50 gets a top of 720 -
// 100 - 50 = 570. Values are rounded to a tenth of a pixel.
nlohmann::ordered_json Box(const engine::ScreenRect& r, float view_height) {
    auto round = [](float v) { return std::round(v * 10) / 10; };
    return {round(r.x), round(view_height - r.y - r.height), round(r.width), round(r.height)};
}

}  // namespace

LayoutDump DumpLayout(const engine::World& world, bool stereo) {
    LayoutDump dump;
    // The array is created up front so that "views" is present, as an empty list, even if no view
    // is reported.
    dump.json = {{"views", nlohmann::ordered_json::array()}};
    for (const engine::LayoutView& view : engine::LayoutViewsFor(stereo)) {
        // The check runs anew for each view, and that view's own height must be used to flip its
        // boxes.
        const engine::LayoutReport report = engine::CheckLayout(world, view);
        nlohmann::ordered_json texts = nlohmann::ordered_json::array();
        for (const engine::LaidOutText& t : report.texts) {
            texts.push_back({{"path", t.path},
                             {"text", Redact(t.text)},
                             {"rect", Box(t.rect, view.height)},
                             {"ink", Box(t.ink, view.height)},
                             {"font_px", std::round(t.fontPixels * 10) / 10},
                             {"panel", t.panelPath},
                             {"panel_rect", Box(t.panel, view.height)},
                             {"canvas", t.overlay ? "overlay" : "world"}});
        }
        nlohmann::ordered_json controls = nlohmann::ordered_json::array();
        for (const engine::LaidOutControl& c : report.controls) {
            controls.push_back({{"path", c.path},
                                {"rect", Box(c.rect, view.height)},
                                {"interactable", c.interactable},
                                {"canvas", c.overlay ? "overlay" : "world"}});
        }
        nlohmann::ordered_json problems = nlohmann::ordered_json::array();
        for (const std::string& problem : report.problems) {
            problems.push_back(Redact(problem));
            // Each fault goes both into its view's list and into one flat list across the views.
            // The flat list carries no view name and is not deduplicated, so a fault found in two
            // views appears there twice.
            dump.problems.push_back(Redact(problem));
        }
        // The three arrays are built afresh on each pass, so they can be moved into the view's
        // entry instead of copied.
        dump.json["views"].push_back({{"view", view.name},
                                      {"width", view.width},
                                      {"height", view.height},
                                      {"texts", std::move(texts)},
                                      {"controls", std::move(controls)},
                                      {"problems", std::move(problems)}});
    }
    return dump;
}

}  // namespace orvana::app
