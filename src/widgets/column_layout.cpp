/*
 * Stacks the shown children of a UI element from the top down and can then fit the element's own
 * height to them. One pass over the children carries a running offset: each child's height is
 * settled first, by laying out a nested column or measuring wrapped text, and then the child is
 * placed and the offset moves past it. Children without height are passed over before any spacing
 * is added, so hidden content leaves no gap.
 */
#include "src/widgets/column_layout.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/ui.h"

namespace orvana {
namespace {

// The height a text's wrapped lines need in its width, at its own font size.
float WrappedHeight(const engine::Text& text, float width) {
    if (text.GetText().empty())
        return 0;
    engine::TextStyle style = engine::StyleOf(text);
    // Best fit could change the font size, and the height must be measured at the text's own size.
    // Three lines with a lineHeight of 20 give 60.
    style.bestFit = false;
    const engine::TextLayout layout = engine::LayOutText(text.GetText(), style, {0, 0, width, 0});
    return static_cast<float>(layout.lines.size()) * layout.lineHeight;
}

// A group that draws nothing itself and shows none of its parts (a menu option whose control the
// option hid) takes no room.
bool EmptyGroup(const engine::GameObject& child) {
    if (child.GetComponent<engine::Image>() || child.GetComponent<engine::RawImage>() ||
        child.GetComponent<engine::Text>() || child.GetComponent<engine::Selectable>())
        return false;
    const engine::Transform& transform = child.GetTransform();
    if (transform.ChildCount() == 0)
        return false;
    // Only the direct children's own active flags count; one active child is enough to keep the
    // group's room.
    for (std::size_t i = 0; i < transform.ChildCount(); ++i) {
        if (transform.GetChild(i)->GetGameObject().ActiveSelf())
            return false;
    }
    return true;
}

}  // namespace

void ColumnLayout::Apply() {
    auto* own = GetComponent<engine::RectTransform>();
    if (!own)
        return;
    const engine::Transform& transform = GetTransform();
    float y = paddingTop;
    bool first = true;
    for (std::size_t i = 0; i < transform.ChildCount(); ++i) {
        engine::GameObject& child = transform.GetChild(i)->GetGameObject();
        auto* rect = child.GetComponent<engine::RectTransform>();
        if (!rect || !child.ActiveSelf() || child.IsDestroyPending() || EmptyGroup(child))
            continue;
        if (const auto* element = child.GetComponent<engine::LayoutElement>();
            element && element->ignoreLayout)
            continue;
        // A nested column must run first, because its fitted height is read from sizeDelta just
        // below.
        if (auto* column = child.GetComponent<ColumnLayout>(); column && column->Enabled())
            column->Apply();
        else if (const auto* text = child.GetComponent<engine::Text>())
            rect->sizeDelta.y = std::min(WrappedHeight(*text, rect->sizeDelta.x), maxTextHeight);
        // Written as a negation so that a NaN height is skipped as well as zero and negative ones.
        if (!(rect->sizeDelta.y > 0))
            continue;
        if (!first)
            y += spacing;
        first = false;
        rect->anchor = {0.5f, 1};
        rect->pivot = {0.5f, 1};
        rect->anchoredPosition = {0, -y};
        y += rect->sizeDelta.y;
    }
    // With no padding, two children 40 high and a spacing of 12 give 92.
    if (fitHeight)
        own->sizeDelta.y = std::max(minHeight, y + paddingBottom);
}

}  // namespace orvana
