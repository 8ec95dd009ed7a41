// One walk of the shown UI in draw order gives every element with its place on the view; texts
// are laid out as the window lays them out; the rules are then pairs and containments of boxes.
#include "engine/ui/layout_check.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>

#include "engine/codec/utf8.h"
#include "engine/ui/shown_ui.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/text_measure.h"
#include "engine/ui/ui_style.h"

namespace engine {
namespace {

// Measures the shown UI of one view and turns each broken layout rule into a readable line.
// CheckLayout walks the elements once into a list whose positions are the draw order; cover tests
// look only at later entries, and panels are found through an index from object to position. Texts
// are laid out, projected and filtered before they are judged singly and then in pairs, and
// controls come last. Containment in a panel is compared in canvas units, while sizes, overlaps
// and cover are compared in view pixels.
constexpr float kUnitSlack = 0.5f;   // canvas units a text may reach past its panel (rounding)
constexpr float kPixelSlack = 1.0f;  // view pixels a box may reach past the view, or overlap

struct Element {
    ShownElement shown;
    std::optional<ScreenRect> view_rect;  // none behind the eye
    bool opaque = false;                  // hides what lies under it
};

// Keeps a problem on one line: line breaks become spaces, and a text longer than kLongest is cut
// and ends in dots.
std::string Quoted(const std::string& text) {
    constexpr std::size_t kLongest = 40;
    std::string shown = text.substr(0, kLongest);
    std::replace(shown.begin(), shown.end(), '\n', ' ');
    return "\"" + shown + (text.size() > kLongest ? "...\"" : "\"");
}

// Rounds to a whole number for messages only; the rules compare the unrounded values.
std::string Number(float value) {
    char out[32];
    std::snprintf(out, sizeof out, "%.0f", value);
    return out;
}

// The slack applies to each side separately: with slack 1, a box from -1 to 1281 still lies inside
// a view 1280 wide.
bool Inside(const ScreenRect& inner, const ScreenRect& outer, float slack) {
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
           inner.x + inner.width <= outer.x + outer.width + slack &&
           inner.y + inner.height <= outer.y + outer.height + slack;
}

// The overlap of two boxes; empty (0 x 0) when they do not meet.
ScreenRect Overlap(const ScreenRect& a, const ScreenRect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width);
    const float y1 = std::min(a.y + a.height, b.y + b.height);
    // Boxes that only share an edge count as apart.
    if (x1 <= x0 || y1 <= y0)
        return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

// Both directions must exceed the slack, so boxes spanning 0 to 100 and 99 to 200 do not meet:
// they share a strip just 1 pixel wide.
bool Meets(const ScreenRect& a, const ScreenRect& b) {
    const ScreenRect o = Overlap(a, b);
    return o.width > kPixelSlack && o.height > kPixelSlack;
}

// A picture hides what lies under it only where it has no transparent texels.
class OpaqueTextures {
public:
    // No texture means a plain colour, which has no holes. Other answers are kept per texture, so
    // a picture used by many elements is scanned once per check.
    bool Opaque(const std::shared_ptr<const Texture>& texture) {
        if (!texture)
            return true;
        auto [found, fresh] = known_.try_emplace(texture.get(), false);
        if (fresh) {
            // A texture without pixel data counts as see-through. Otherwise the scan reads every
            // fourth byte from index 3, the alpha of each texel, and stops at the first one below
            // 250.
            bool opaque = !texture->rgba.empty();
            for (std::size_t i = 3; opaque && i < texture->rgba.size(); i += 4)
                opaque = texture->rgba[i] >= 250;
            found->second = opaque;
        }
        return found->second;
    }

private:
    std::unordered_map<const Texture*, bool> known_;
};

// Opacity needs a full shape, enough alpha and a texture without holes. Alpha is the colour's own
// times the element's: 0.8 x 0.6 = 0.48 falls short of 0.5. An Image that fails still leaves the
// RawImage to decide.
bool IsOpaque(const ShownElement& e, OpaqueTextures& textures) {
    const GameObject& object = *e.object;
    if (const auto* image = object.GetComponent<Image>(); image && image->Enabled()) {
        const bool whole = image->fillMethod == Image::FillMethod::None || image->fillAmount >= 1;
        const bool disc = image->fillMethod == Image::FillMethod::Radial360 && !image->sprite;
        const auto& sprite = image->overrideSprite ? image->overrideSprite : image->sprite;
        if (whole && !disc && image->color.a * e.alpha >= 0.5f && textures.Opaque(sprite))
            return true;
    }
    if (const auto* raw = object.GetComponent<RawImage>(); raw && raw->Enabled())
        return raw->color.a * e.alpha >= 0.5f && textures.Opaque(raw->texture);
    return false;
}

// The bar is far lower than in IsOpaque: a faint tint is enough to frame a text as its panel,
// though it hides nothing beneath it.
bool DrawsBackground(const GameObject& object) {
    if (const auto* image = object.GetComponent<Image>();
        image && image->Enabled() && image->color.a > 0.01f)
        return true;
    const auto* raw = object.GetComponent<RawImage>();
    return raw && raw->Enabled() && raw->color.a > 0.01f;
}

bool MiddleInView(const ScreenRect& r, const LayoutView& view) {
    const Vector2 c = r.Center();
    return c.x >= 0 && c.y >= 0 && c.x <= view.width && c.y <= view.height;
}

// Whether two elements are drawn in one plane, so that the later one may hide the earlier: both
// over the view, or both on one world-space canvas.
bool SamePlane(const ShownElement& a, const ShownElement& b) {
    // Two overlays share a plane even when their canvases differ; world-space elements need the
    // same canvas.
    return a.overlay ? b.overlay : (!b.overlay && a.canvas == b.canvas);
}

enum class Cover { None, Partly, Wholly };

// How the elements drawn after `index` cover the box: a later opaque element in the same plane,
// or an overlay over a world-space one (which can only hide it, never be a fault).
Cover CoverOf(const std::vector<Element>& elements, std::size_t index, const ScreenRect& box,
              std::string* by) {
    Cover found = Cover::None;
    const ShownElement& self = elements[index].shown;
    for (std::size_t j = index + 1; j < elements.size(); ++j) {
        const Element& later = elements[j];
        // An element behind the eye has no rectangle on the view and cannot cover anything.
        if (!later.opaque || !later.view_rect)
            continue;
        const bool same_plane = SamePlane(self, later.shown);
        if (!same_plane && !(later.shown.overlay && !self.overlay))
            continue;
        // One element must hold the whole box. Two that hide half each leave the result at Partly,
        // since their areas are not added up.
        if (Inside(box, *later.view_rect, 0.5f))
            return Cover::Wholly;
        // Only the first partial cover is named, but the loop goes on because a later element may
        // still cover the box wholly.
        if (same_plane && found == Cover::None && Meets(box, *later.view_rect)) {
            found = Cover::Partly;
            if (by)
                *by = ObjectPath(*later.shown.object);
        }
    }
    return found;
}

// A text that passed the filters, with what the rules need beyond the report. The boxes ending in
// _units are in canvas units; no panel_units means the panel rule is skipped, and an empty
// covered_by means no partial cover.
struct TextFound {
    LaidOutText out;
    const ShownElement* shown = nullptr;  // in the walk's list, which outlives the rules
    ScreenRect ink_units;
    std::optional<ScreenRect> panel_units;
    std::string covered_by;
};

}  // namespace

// Climbs to the topmost transform, putting each ancestor's name in front.
std::string ObjectPath(const GameObject& object) {
    std::string path = object.Name();
    for (const Transform* up = object.GetTransform().Parent(); up; up = up->Parent())
        path = up->GetGameObject().Name() + "/" + path;
    return path;
}

std::vector<LayoutView> LayoutViewsFor(bool stereo) {
    // An eye gets half the window's width at full height: 1280 / 2 = 640.
    if (stereo)
        return {{"eye of 1280x720", 640, 720}, {"eye of 1920x1080", 960, 1080}};
    return {{"1280x720", 1280, 720}, {"1920x1080", 1920, 1080}};
}

LayoutReport CheckLayout(const World& world, const LayoutView& view) {
    LayoutReport report;
    report.view = view;
    const ViewCamera camera = MainViewCamera(world, view.width, view.height);
    OpaqueTextures textures;
    std::vector<Element> elements;
    std::unordered_map<const GameObject*, std::size_t> index_of;
    ForEachShownElement(world, view.width, view.height, [&](const ShownElement& shown) {
        // Taken before the push, so the size is the position the new element is about to get.
        index_of[shown.object] = elements.size();
        elements.push_back({shown, ViewRectOf(shown, camera), IsOpaque(shown, textures)});
    });
    // Projects any box given in the element's canvas units by swapping it into a copy, so ink and
    // panels take the same path to the view as the element itself.
    auto project = [&](const ShownElement& like, const ScreenRect& units) {
        ShownElement copy = like;
        copy.layout = units;
        return ViewRectOf(copy, camera);
    };
    auto problem = [&](std::string line) { report.problems.push_back(view.name + ": " + line); };
    const float overlay_scale = OverlayScale(view.width, view.height);

    std::vector<TextFound> texts;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const ShownElement& e = elements[i].shown;
        const auto* text = e.object->GetComponent<Text>();
        if (!text || !text->Enabled() || text->color.a * e.alpha <= 0.01f)
            continue;
        const TextLayout layout = LayOutText(*text, e.layout);
        // A text that draws nothing has no box to judge.
        if (layout.lines.empty() || !(layout.ink.width > 0))
            continue;
        const auto ink = project(e, layout.ink);
        // Only world-space texts are dropped for lying out of view. An overlay text stays, so that
        // the rule about reaching off the view can report it.
        if (!ink || (!e.overlay && !MiddleInView(*ink, view)))
            continue;
        TextFound found;
        const Cover cover = CoverOf(elements, i, *ink, &found.covered_by);
        if (cover == Cover::Wholly)
            continue;
        if (cover == Cover::None)
            found.covered_by.clear();
        // Points into `elements`, which must not grow after the walk or this pointer would dangle.
        found.shown = &e;
        found.ink_units = layout.ink;
        LaidOutText& out = found.out;
        out.object = e.object;
        out.path = ObjectPath(*e.object);
        for (const TextLine& line : layout.lines) {
            if (!out.text.empty())
                out.text += '\n';
            out.text += EncodeUtf8(line.chars);
        }
        out.rect = elements[i].view_rect.value_or(*ink);
        out.ink = *ink;
        // A world-space text has no fixed scale, so the size follows from how high its ink came
        // out: font size 24 with ink 30 units high, drawn 15 pixels high, gives 24 x 15 / 30 = 12
        // pixels.
        out.fontPixels = e.overlay ? layout.fontSize * overlay_scale
                                   : layout.fontSize * ink->height / layout.ink.height;
        out.overlay = e.overlay;
        out.clipped = layout.clipped;
        out.brokeAWord = layout.brokeAWord;
        // The panel: the nearest shown ancestor with a background, else the canvas.
        const GameObject* panel = nullptr;
        for (const Transform* up = e.object->GetTransform().Parent(); up; up = up->Parent()) {
            const GameObject& candidate = up->GetGameObject();
            // An ancestor missing from the walk ends the search, and the canvas cases below take
            // over.
            if (!index_of.count(&candidate))
                break;
            if (DrawsBackground(candidate)) {
                panel = &candidate;
                break;
            }
        }
        if (panel) {
            found.panel_units = elements[index_of[panel]].shown.layout;
            out.panelPath = ObjectPath(*panel);
        } else if (e.overlay) {
            // Dividing by the scale turns view pixels into canvas units: at scale 1.5, a view 1920
            // wide is 1280 units.
            found.panel_units =
                ScreenRect{0, 0, view.width / overlay_scale, view.height / overlay_scale};
            out.panelPath = ObjectPath(e.canvas->GetGameObject());
        } else if (e.canvas->GetComponent<RectTransform>()) {
            found.panel_units = elements[index_of[&e.canvas->GetGameObject()]].shown.layout;
            out.panelPath = ObjectPath(e.canvas->GetGameObject());
        }
        // A panel that cannot be projected is reported as an empty rectangle; the panel rule still
        // works, as it uses the units.
        if (found.panel_units)
            out.panel = project(e, *found.panel_units).value_or(ScreenRect{});
        texts.push_back(std::move(found));
    }

    for (const TextFound& found : texts) {
        const LaidOutText& t = found.out;
        const std::string name = "text " + Quoted(t.text) + " (" + t.path + ")";
        // Compared before projection, so perspective on a world-space canvas cannot change the
        // outcome.
        if (found.panel_units && !Inside(found.ink_units, *found.panel_units, kUnitSlack))
            problem(name + " reaches outside its panel " + t.panelPath);
        if (!Inside(t.ink, {0, 0, view.width, view.height}, kPixelSlack))
            problem(name + " reaches off the view");
        if (t.clipped)
            problem(name + " is cut off: its rectangle is too small for it");
        if (t.brokeAWord)
            problem(name + " breaks a word: its rectangle is narrower than one word");
        if (t.fontPixels < ui_style::kMinTextPixels - 0.01f)
            problem(name + " is " + Number(t.fontPixels) + " px high, under " +
                    Number(ui_style::kMinTextPixels));
        if (!found.covered_by.empty())
            problem(name + " is partly covered by " + found.covered_by);
    }
    // Starting b after a reports each pair once and never sets a text against itself.
    for (std::size_t a = 0; a < texts.size(); ++a) {
        for (std::size_t b = a + 1; b < texts.size(); ++b) {
            const LaidOutText& ta = texts[a].out;
            const LaidOutText& tb = texts[b].out;
            if (SamePlane(*texts[a].shown, *texts[b].shown) && Meets(ta.ink, tb.ink))
                problem("text " + Quoted(ta.text) + " (" + ta.path + ") overlaps text " +
                        Quoted(tb.text) + " (" + tb.path + ")");
        }
    }
    // Moves the texts out, so this must follow both rule loops, which still read them.
    for (TextFound& found : texts)
        report.texts.push_back(std::move(found.out));

    for (std::size_t i = 0; i < elements.size(); ++i) {
        const ShownElement& e = elements[i].shown;
        const auto* control = e.object->GetComponent<Selectable>();
        if (!control || !control->Enabled() || !elements[i].view_rect)
            continue;
        const ScreenRect& r = *elements[i].view_rect;
        // The same filter as for texts: an overlay control is measured even when it lies off the
        // view.
        if (!e.overlay && !MiddleInView(r, view))
            continue;
        // Only whole cover excuses a control; a partly covered one is still measured, so no name
        // is asked for.
        if (CoverOf(elements, i, r, nullptr) == Cover::Wholly)
            continue;
        LaidOutControl out{e.object, ObjectPath(*e.object), r, e.overlay, control->interactable};
        // The shorter side decides, so a wide but flat control is reported. Controls that are not
        // interactable are held to the same size.
        if (std::min(r.width, r.height) < ui_style::kMinControlPixels - 0.01f)
            problem("control " + out.path + " is " + Number(r.width) + " x " + Number(r.height) +
                    " px, under " + Number(ui_style::kMinControlPixels) + " in a direction");
        report.controls.push_back(std::move(out));
    }
    return report;
}

}  // namespace engine
