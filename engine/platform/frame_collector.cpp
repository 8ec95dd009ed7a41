// Texts are drawn line by line as text_layout.h places them, so what shows is what the layout
// check measured; rounded rectangles and rings are cut from the atlas's disc, and the native
// dialog dims the view behind it.
#include "engine/platform/frame_collector.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/platform/glyph_atlas.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/texture_rows.h"
#include "engine/ui/event_system.h"
#include "engine/ui/gaze_reticle.h"
#include "engine/ui/shown_ui.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/text_measure.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_style.h"

namespace engine {
namespace {

// Flattens the world into a FrameDrawList once per frame: camera, sky and light values, mesh
// draws, and the UI as plain triangles. Collect empties the list and fills it, walking the
// canvases and handing each shown element to DrawElement, which draws through a UiBuilder. All
// builders append to one shared vertex array, while separate lists for world and overlay UI hold
// the ranges and textures to draw from it. CollectDialog adds the native dialog to the same list,
// so it has to run after Collect. AppendReticle stands apart and writes its triangles to whatever
// vertex list it is given.
constexpr int kRadialSegments = 48;

glm::vec4 ToVec(const Color& c, float alpha) {
    return {c.r, c.g, c.b, c.a * alpha};
}

// Turns rectangles, images and text into triangles, y pointing up. A null texture stands for the
// glyph atlas, whose texel at (0, 0) is white, so a plain colour is a quad with all its
// coordinates zero and can share a draw with text.
class UiBuilder {
public:
    UiBuilder(FrameDrawList& out, std::vector<UiDraw>& draws, const glm::mat4& model,
              GlyphAtlas& atlas)
        : out_(out), draws_(draws), model_(model), atlas_(atlas) {}

    // Two triangles of a rectangle with its texture coordinates (v0 at its top, v1 at its bottom).
    void Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
              const glm::vec4& color, const std::shared_ptr<const Texture>& texture) {
        // Has to come before the first Vertex, which counts into the last draw of the list.
        Use(texture);
        Vertex(x0, y0, u0, v1, color);
        Vertex(x1, y0, u1, v1, color);
        Vertex(x1, y1, u1, v0, color);
        Vertex(x0, y0, u0, v1, color);
        Vertex(x1, y1, u1, v0, color);
        Vertex(x0, y1, u0, v0, color);
    }

    void Triangle(const glm::vec2 (&p)[3], const glm::vec2 (&uv)[3], const glm::vec4& color,
                  const std::shared_ptr<const Texture>& texture) {
        Use(texture);
        for (int i = 0; i < 3; ++i)
            Vertex(p[i].x, p[i].y, uv[i].x, uv[i].y, color);
    }

    // A plain colour with rounded corners: nine pieces of the atlas's disc, its quarters at the
    // corners and its opaque middle between them.
    void RoundedRect(const ScreenRect& r, float radius, const glm::vec4& color) {
        // A corner can't be larger than half the smaller side: a 40 by 20 rectangle asked for
        // radius 30 gets 10.
        radius = std::clamp(radius, 0.0f, std::min(r.width, r.height) / 2);
        // Written as a negation so that a NaN radius also ends up as a plain rectangle.
        if (!(radius > 0)) {
            Quad(r.x, r.y, r.x + r.width, r.y + r.height, 0, 0, 0, 0, color, nullptr);
            return;
        }
        const GlyphAtlas::Region disc = atlas_.Disc();
        const float xs[4] = {r.x, r.x + radius, r.x + r.width - radius, r.x + r.width};
        const float ys[4] = {r.y, r.y + radius, r.y + r.height - radius, r.y + r.height};
        // The centre appears twice, so the middle column and row sample a single opaque point
        // while the outer ones take the disc's curved quarters.
        const float us[4] = {disc.u0, disc.CentreU(), disc.CentreU(), disc.u1};
        // Rows from the bottom: the disc's lower half, its middle, its upper half (v down).
        const float vs[4] = {disc.v1, disc.CentreV(), disc.CentreV(), disc.v0};
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                // At the full radius a middle strip has no size: 40 by 20 with radius 10 has rows
                // at 0, 10, 10 and 20, so the middle row is skipped and six quads remain.
                if (xs[column + 1] <= xs[column] || ys[row + 1] <= ys[row])
                    continue;
                Quad(xs[column], ys[row], xs[column + 1], ys[row + 1], us[column], vs[row + 1],
                     us[column + 1], vs[row], color, nullptr);
            }
        }
    }

    // A band `width` wide around the rectangle, following its corner radius.
    void RoundedOutline(const ScreenRect& r, float radius, float width, const glm::vec4& color) {
        radius = std::clamp(radius, 0.0f, std::min(r.width, r.height) / 2);
        const float left = r.x, right = r.x + r.width, bottom = r.y, top = r.y + r.height;
        Quad(left + radius, top, right - radius, top + width, 0, 0, 0, 0, color, nullptr);
        Quad(left + radius, bottom - width, right - radius, bottom, 0, 0, 0, 0, color, nullptr);
        Quad(left - width, bottom + radius, left, top - radius, 0, 0, 0, 0, color, nullptr);
        Quad(right, bottom + radius, right + width, top - radius, 0, 0, 0, 0, color, nullptr);
        constexpr int kArcSegments = 8;
        // In the order of the angles below: corner 0 sweeps 0 to 90 degrees and is the top right,
        // then on counterclockwise. Reordering these would turn the arcs inward.
        const glm::vec2 centres[4] = {{right - radius, top - radius},
                                      {left + radius, top - radius},
                                      {left + radius, bottom + radius},
                                      {right - radius, bottom + radius}};
        const glm::vec2 uv[3] = {{0, 0}, {0, 0}, {0, 0}};
        for (int corner = 0; corner < 4; ++corner) {
            for (int i = 0; i < kArcSegments; ++i) {
                const float a0 = (corner + static_cast<float>(i) / kArcSegments) * 1.5707963f;
                const float a1 = (corner + static_cast<float>(i + 1) / kArcSegments) * 1.5707963f;
                const glm::vec2 d0{std::cos(a0), std::sin(a0)}, d1{std::cos(a1), std::sin(a1)};
                const glm::vec2 c = centres[corner];
                const glm::vec2 inner0 = c + d0 * radius, inner1 = c + d1 * radius;
                const glm::vec2 outer0 = c + d0 * (radius + width),
                                outer1 = c + d1 * (radius + width);
                const glm::vec2 first[3] = {inner0, outer0, outer1};
                const glm::vec2 second[3] = {inner0, outer1, inner1};
                Triangle(first, uv, color, nullptr);
                Triangle(second, uv, color, nullptr);
            }
        }
    }

    // Picks one of three shapes: a rounded rectangle for a plain colour with a corner radius, a
    // quad cropped to the fill, or a fan for a radial fill. Horizontal fills grow from the left
    // and vertical ones from the bottom. A texture takes precedence over the corner radius, which
    // then has no effect.
    void DrawImage(const ScreenRect& r, const std::shared_ptr<const Texture>& texture,
                   const Color& tint, float alpha, Image::FillMethod fill, float amount,
                   float corner_radius = 0) {
        const glm::vec4 color = ToVec(tint, alpha);
        amount = std::clamp(amount, 0.0f, 1.0f);
        if (!texture && corner_radius > 0 && fill != Image::FillMethod::Radial360) {
            // The rectangle is cut before it is rounded, so a partly filled bar keeps two round
            // ends: 200 wide at 0.25 is drawn as a rounded bar 50 wide.
            ScreenRect shown = r;
            if (fill == Image::FillMethod::Horizontal)
                shown.width *= amount;
            else if (fill == Image::FillMethod::Vertical)
                shown.height *= amount;
            if (shown.width > 0 && shown.height > 0)
                RoundedRect(shown, corner_radius, color);
            return;
        }
        // Without a sprite the rectangle shows its colour through the atlas's white texel.
        const float u1 = texture ? 1.0f : 0.0f, v1 = texture ? 1.0f : 0.0f;
        // A radial fill without a sprite shows as a disc (a progress ring's shape), whole or part.
        const bool disc = fill == Image::FillMethod::Radial360 && !texture;
        // A full radial fill with a texture covers its whole rectangle and needs no fan; without
        // one it must still go through the fan to come out round.
        if (fill == Image::FillMethod::None || (amount >= 1.0f && !disc)) {
            Quad(r.x, r.y, r.x + r.width, r.y + r.height, 0, 0, u1, v1, color, texture);
        } else if (fill == Image::FillMethod::Horizontal) {
            Quad(r.x, r.y, r.x + r.width * amount, r.y + r.height, 0, 0, u1 * amount, v1, color,
                 texture);
        } else if (fill == Image::FillMethod::Vertical) {
            // The texture is cropped, not squeezed. As v runs downward, a fill of 0.25 shows v
            // from 0.75 to 1, the bottom quarter of the sprite.
            Quad(r.x, r.y, r.x + r.width, r.y + r.height * amount, 0, v1 * (1 - amount), u1, v1,
                 color, texture);
        } else if (amount > 0) {
            // Clockwise from the top, as a fan around the centre.
            const int segments = std::max(1, static_cast<int>(std::ceil(amount * kRadialSegments)));
            const glm::vec2 c = r.Center();
            const glm::vec2 half{r.width / 2, r.height / 2};
            // Sine for x and cosine for y put t = 0 at the top and t = 0.25 at the right. Scaling
            // by the half sizes makes the outline an ellipse when the rectangle isn't square.
            auto at = [&](float t) {
                const float angle = t * 2.0f * 3.14159265f;
                return c + glm::vec2(std::sin(angle), std::cos(angle)) * half;
            };
            // Coordinates follow from the position in the rectangle, so the sprite stays still
            // while the fan opens. The lower bound on the sizes avoids dividing by zero, and
            // without a texture the factors u1 and v1 bring every point back to the white texel.
            auto uv = [&](glm::vec2 p) {
                return glm::vec2((p.x - r.x) / std::max(r.width, 1e-6f) * u1,
                                 TextureV((p.y - r.y) / std::max(r.height, 1e-6f)) * v1);
            };
            // The steps divide the filled part evenly, so the last edge lands exactly on the
            // amount: 0.5 takes 24 segments, and 0.01 still takes one.
            for (int i = 0; i < segments; ++i) {
                const glm::vec2 a = at(amount * i / segments), b = at(amount * (i + 1) / segments);
                const glm::vec2 points[3] = {c, a, b};
                const glm::vec2 uvs[3] = {uv(c), uv(a), uv(b)};
                Triangle(points, uvs, color, texture);
            }
        }
    }

    // The text's lines as text_layout.h places them, each glyph at the shared advances, so that
    // what is drawn is what the layout check measured.
    void DrawText(const ScreenRect& r, const Text& text, float alpha) {
        DrawLaidOut(LayOutText(text, r), text.color, alpha);
    }

    // A text of the window's own (the native dialog's), centred in the rectangle.
    void DrawText(const ScreenRect& r, std::string_view utf8, float font_size, const Color& tint,
                  float alpha) {
        TextStyle style;
        style.fontSize = font_size;
        DrawLaidOut(LayOutText(utf8, style, r), tint, alpha);
    }

    // Both DrawText forms end here. Glyph sizes and bearings are in atlas pixels and are scaled to
    // the font size, whereas TextMeasure's advances are shares of the font size and are multiplied
    // by it directly.
    void DrawLaidOut(const TextLayout& layout, const Color& tint, float alpha) {
        const float scale = layout.fontSize / GlyphAtlas::kPixelHeight;
        // The negated test also turns away a NaN scale along with zero and negative sizes.
        if (layout.lines.empty() || !(scale > 0))
            return;
        const glm::vec4 color = ToVec(tint, alpha);
        for (std::size_t i = 0; i < layout.lines.size(); ++i) {
            const TextLine& line = layout.lines[i];
            const float baseline = layout.Baseline(i);
            float pen = line.x;
            for (char32_t ch : line.chars) {
                const GlyphAtlas::Glyph& g = atlas_.Get(ch);
                // A glyph without width gets no quad, but the pen still moves on below, which
                // keeps the gap in the line.
                if (g.width > 0) {
                    const float x0 = pen + g.bearingX * scale;
                    const float y1 = baseline + g.bearingY * scale;
                    Quad(x0, y1 - g.height * scale, x0 + g.width * scale, y1, g.u0, g.v0, g.u1,
                         g.v1, color, nullptr);
                }
                pen += TextMeasure::Advance(ch) * layout.fontSize;
            }
        }
    }

private:
    // Extends the last draw when it has the same texture and ends exactly where the next vertex
    // goes; otherwise it opens a new one. The second test matters because the world and overlay
    // lists share the vertex array: after an overlay canvas, a world canvas and another overlay
    // canvas, the overlay list's last range no longer reaches the end of the array and can't grow
    // across the world's vertices.
    void Use(const std::shared_ptr<const Texture>& texture) {
        const auto first = static_cast<std::uint32_t>(out_.uiVertices.size());
        if (draws_.empty() || draws_.back().texture != texture ||
            draws_.back().firstVertex + draws_.back().vertexCount != first)
            draws_.push_back({texture, first, 0});
    }

    // The matrix is applied here and not left to the draw, so canvases with different matrices can
    // share one draw.
    void Vertex(float x, float y, float u, float v, const glm::vec4& color) {
        const glm::vec4 p = model_ * glm::vec4(x, y, 0, 1);
        out_.uiVertices.push_back({glm::vec3(p), {u, v}, color});
        ++draws_.back().vertexCount;
    }

    FrameDrawList& out_;
    // One of the lists inside out_, chosen by the caller; it decides whether the triangles count
    // as world or overlay UI.
    std::vector<UiDraw>& draws_;
    glm::mat4 model_;
    GlyphAtlas& atlas_;
};

// Which control shows its state on an image: the selectable whose target graphic it is, or the
// one on its own object when that sets no other target.
using StateTargets = std::unordered_map<const Image*, const Selectable*>;

// If two controls claim the same image, the later one found wins. The map holds bare pointers and
// is built anew in each Collect, so it must not be kept across frames.
StateTargets StateTargetsOf(const World& world) {
    StateTargets targets;
    for (const Selectable* control : world.FindObjectsOfType<Selectable>()) {
        const Image* target = control->targetGraphic.Get();
        if (!target)
            target = control->GetComponent<Image>();
        if (target)
            targets[target] = control;
    }
    return targets;
}

// The focused element's frame just outside it, rounded like its image (at most 4 units wide,
// a tenth of its smaller side below that).
void DrawFocus(UiBuilder& builder, const ScreenRect& r, const Image* image = nullptr) {
    // On a button 100 by 20 the tenth of the smaller side gives a frame 2 wide.
    const float w = std::min(ui_style::kFocusWidth, std::min(r.width, r.height) / 10);
    // DrawImage rounds only what has no texture, so the radius is taken only from an image without
    // a sprite.
    const float radius = image && !image->sprite ? image->cornerRadius : 0;
    builder.RoundedOutline(r, radius, w, ToVec(ui_style::kFocus, 1));
}

// Found once per Collect and shared by all canvases, so that elements don't each search the world
// for their control.
struct DrawContext {
    const GameObject* focused = nullptr;
    StateTargets targets;
};

// Later calls cover earlier ones: the focus frame first, then the image, the raw image and the
// text on top. The frame depends only on the object, so a focused element without an enabled image
// still gets one.
void DrawElement(UiBuilder& builder, const ShownElement& element, const DrawContext& context) {
    const GameObject& object = *element.object;
    const ScreenRect& r = element.layout;
    const auto* image = object.GetComponent<Image>();
    if (&object == context.focused)
        DrawFocus(builder, r, image);
    if (image && image->Enabled()) {
        std::shared_ptr<const Texture> sprite =
            image->overrideSprite ? image->overrideSprite : image->sprite;
        Color color = image->color;
        if (auto found = context.targets.find(image); found != context.targets.end()) {
            const Selectable& control = *found->second;
            // Focus is compared with the control's own object, not the image's, since the target
            // graphic may sit on another object.
            const auto state = control.CurrentState(&control.GetGameObject() == context.focused);
            if (control.transition == Selectable::Transition::ColorTint) {
                const Color tint = control.TintOf(state);
                // The tint multiplies the image's own colour, alpha included: an image at alpha
                // 0.5 under a tint of 0.5 is drawn at 0.25, before the element's alpha is applied.
                color = {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a};
            } else if (control.transition == Selectable::Transition::SpriteSwap &&
                       !image->overrideSprite) {
                if (state == Selectable::SelectionState::Highlighted && control.highlightedSprite)
                    sprite = control.highlightedSprite;
                else if (state == Selectable::SelectionState::Pressed && control.pressedSprite)
                    sprite = control.pressedSprite;
            }
        }
        builder.DrawImage(r, sprite, color, element.alpha, image->fillMethod, image->fillAmount,
                          image->cornerRadius);
    }
    if (const auto* raw = object.GetComponent<RawImage>(); raw && raw->Enabled())
        builder.DrawImage(r, raw->texture, raw->color, element.alpha, Image::FillMethod::None, 1);
    if (const auto* text = object.GetComponent<Text>(); text && text->Enabled())
        builder.DrawText(r, *text, element.alpha);
}

// Adds one draw per sub-mesh. The range test at the end adds in 64 bits, because a large first
// index plus a count could wrap around in 32 and pass.
void AddMesh(FrameDrawList& out, const std::shared_ptr<const Mesh>& mesh, const glm::mat4& model,
             const std::vector<std::shared_ptr<const Material>>& materials) {
    if (!mesh || mesh->indices.empty() || mesh->positions.empty())
        return;
    std::vector<SubMesh> parts = mesh->subMeshes;
    // A mesh without sub-meshes is drawn as one part over its whole index list.
    if (parts.empty())
        parts.push_back({0, static_cast<std::uint32_t>(mesh->indices.size())});
    for (std::size_t i = 0; i < parts.size(); ++i) {
        MeshDraw draw;
        draw.mesh = mesh;
        draw.model = model;
        draw.firstIndex = parts[i].firstIndex;
        draw.indexCount = parts[i].indexCount;
        if (!materials.empty()) {
            // Parts beyond the last material reuse it: three parts with two materials take 0, 1
            // and 1. A null material, like an empty list, leaves the draw's default look.
            if (const auto& material = materials[std::min(i, materials.size() - 1)]) {
                draw.color = material->color;
                draw.texture = material->mainTexture;
                draw.unlit = material->Unlit();
            }
        }
        // A sub-mesh reaching past the index list is not drawn.
        if (static_cast<std::uint64_t>(draw.firstIndex) + draw.indexCount <= mesh->indices.size())
            out.meshes.push_back(std::move(draw));
    }
}

}  // namespace

// The result is in view pixels with y up, so drawing and hit testing can share it as long as both
// pass the same view size.
DialogLayout LayOutDialog(const Dialog& dialog, float view_width, float view_height) {
    // In overlay units around the view's centre, scaled as every overlay is.
    const float scale = OverlayScale(view_width, view_height);
    const float width = DialogLayout::kWidth * scale, height = DialogLayout::kHeight * scale;
    DialogLayout layout;
    layout.panel = {(view_width - width) / 2, (view_height - height) / 2, width, height};
    const float margin = 24 * scale;
    const float button_height = 56 * scale, button_width = 200 * scale, gap = 24 * scale;
    // The message fills what is left above the button row. In overlay units it starts at 24 + 56 +
    // 24 = 104 and is the panel's height less 128, which leaves a margin of 24 at the top.
    layout.message = {layout.panel.x + margin, layout.panel.y + margin * 2 + button_height,
                      width - 2 * margin, height - 3 * margin - button_height};
    const float count = static_cast<float>(dialog.buttons.size());
    // Two buttons make a row of 2 * 200 + 24 = 424 units, centred in the panel. The lower bound
    // keeps the gap from going negative when there are no buttons.
    const float row = count * button_width + std::max(0.0f, count - 1) * gap;
    float x = layout.panel.x + (width - row) / 2;
    for (std::size_t i = 0; i < dialog.buttons.size(); ++i) {
        layout.buttons.push_back({x, layout.panel.y + margin, button_width, button_height});
        x += button_width + gap;
    }
    return layout;
}

// The index matches the order of the dialog's buttons, and -1 means the point hit none. The point
// must be in the pixels the layout was made for.
int DialogLayout::ButtonAt(const Vector2& point) const {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i].Contains(point))
            return static_cast<int>(i);
    }
    return -1;
}

// Adds to the overlay list in back to front order: the dimming, the panel, the message, then each
// button with its label. A focused index that matches no button, such as -1, draws no frame.
void FrameCollector::CollectDialog(const Dialog& dialog, int focused, int view_width,
                                   int view_height, FrameDrawList& out) {
    const auto width = static_cast<float>(view_width), height = static_cast<float>(view_height);
    const DialogLayout layout = LayOutDialog(dialog, width, height);
    const float scale = OverlayScale(width, height);
    // The layout is already in pixels, so the matrix is the identity and the font sizes below have
    // to be scaled by hand.
    UiBuilder builder(out, out.overlayUi, glm::mat4(1), atlas_);
    // The view dims behind the dialog, which holds every press until a button is chosen.
    builder.Quad(0, 0, width, height, 0, 0, 0, 0, {0, 0, 0, 0.55f}, nullptr);
    const ScreenRect& p = layout.panel;
    builder.Quad(p.x, p.y, p.x + p.width, p.y + p.height, 0, 0, 0, 0, {0.12f, 0.16f, 0.22f, 1},
                 nullptr);
    builder.DrawText(layout.message, dialog.message, 24 * scale, {1, 1, 1, 1}, 1);
    for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
        const ScreenRect& b = layout.buttons[i];
        if (static_cast<int>(i) == focused)
            DrawFocus(builder, b);
        builder.Quad(b.x, b.y, b.x + b.width, b.y + b.height, 0, 0, 0, 0, {0.06f, 0.46f, 0.43f, 1},
                     nullptr);
        builder.DrawText(b, dialog.buttons[i], 22 * scale, {1, 1, 1, 1}, 1);
    }
}

// Assigning a fresh list resets every field to its default, including ones added later, but it
// also gives up the vectors' storage.
void FrameDrawList::Clear() {
    *this = FrameDrawList{};
}

void FrameCollector::Collect(const World& world, int view_width, int view_height,
                             FrameDrawList& out) {
    // The vertex array is taken out before Clear, which would free it, and is put back empty
    // afterwards.
    std::vector<UiVertex> keep = std::move(out.uiVertices);
    keep.clear();
    out.Clear();
    out.uiVertices = std::move(keep);  // keeps its capacity between frames

    const ViewCamera view =
        MainViewCamera(world, static_cast<float>(view_width), static_cast<float>(view_height));
    out.eyePosition = view.position;
    out.eyeRotation = view.rotation;
    out.fieldOfView = view.fieldOfView;
    out.nearClip = view.nearClip;
    out.farClip = view.farClip;
    // The main camera's background comes first, then that of whichever camera is found; with none
    // the list's default stays.
    if (const Camera* camera = Camera::Main(world))
        out.background = camera->backgroundColor;
    else if (const Camera* any = world.FindObjectOfType<Camera>())
        out.background = any->backgroundColor;
    if (const auto& sky = RenderSettings::Of(world).skybox; sky && sky->mainTexture)
        out.sky = sky;
    // Only one light is used. Its intensity is multiplied into the colour, and without a light the
    // defaults stay.
    if (const Light* light = world.FindObjectOfType<Light>()) {
        out.lightDirection = light->GetTransform().Forward();
        out.lightColor = {light->color.r * light->intensity, light->color.g * light->intensity,
                          light->color.b * light->intensity, 1};
    }
    for (const MeshRenderer* renderer : world.FindObjectsOfType<MeshRenderer>()) {
        if (const auto* filter = renderer->GetComponent<MeshFilter>())
            AddMesh(out, filter->sharedMesh, renderer->GetTransform().LocalToWorldMatrix(),
                    renderer->sharedMaterials);
    }
    // Skinned parts are drawn in their object's pose; the model's mesh carries no weights.
    for (const SkinnedMeshRenderer* skinned : world.FindObjectsOfType<SkinnedMeshRenderer>())
        AddMesh(out, skinned->sharedMesh, skinned->GetTransform().LocalToWorldMatrix(),
                skinned->sharedMaterials);

    const auto width = static_cast<float>(view_width), height = static_cast<float>(view_height);
    const EventSystem* events = EventSystem::Current(world);
    DrawContext context;
    context.focused = events ? events->currentSelectedGameObject.Get() : nullptr;
    context.targets = StateTargetsOf(world);
    // Starts as the focused object and becomes null once a canvas has shown it. Whatever is left
    // after the loop has no frame yet and is looked for in the scene.
    const GameObject* unframed = context.focused;
    for (const Canvas* canvas : world.FindObjectsOfType<Canvas>()) {
        if (!shown_ui_detail::IsTopCanvas(*canvas))
            continue;
        const bool overlay = canvas->renderMode != Canvas::RenderMode::WorldSpace;
        // Overlays are laid out in reference units and drawn scaled to the view's pixels.
        const float scale = OverlayScale(width, height);
        // Overlay elements are scaled from reference units to pixels, with z left alone; a world
        // canvas takes its place in the scene from its own matrix.
        UiBuilder builder(out, overlay ? out.overlayUi : out.worldUi,
                          overlay ? glm::scale(glm::mat4(1), glm::vec3(scale, scale, 1))
                                  : WorldCanvasMatrix(*canvas),
                          atlas_);
        ForEachShownElementOf(*canvas, width, height, [&](const ShownElement& element) {
            DrawElement(builder, element, context);
            if (element.object == unframed)
                unframed = nullptr;  // framed
        });
    }
    // Focus on something in the scene (a placed interaction): a frame where its object shows.
    if (unframed && unframed->ActiveInHierarchy()) {
        // Without a pixel for the position, or with one outside the view, no frame is drawn. The
        // frame surrounds a square of 60 pixels whatever the object's size or distance.
        if (const auto pixel = view.PixelOf(unframed->GetTransform().Position());
            pixel && pixel->x >= 0 && pixel->y >= 0 && pixel->x <= width && pixel->y <= height) {
            UiBuilder builder(out, out.overlayUi, glm::mat4(1), atlas_);
            constexpr float kHalf = 30;
            DrawFocus(builder,
                      ScreenRect{pixel->x - kHalf, pixel->y - kHalf, 2 * kHalf, 2 * kHalf});
        }
    }
    // Only the state is recorded here; AppendReticle makes the triangles from it.
    if (const GazeReticle* reticle = GazeReticle::Shown(world))
        out.reticle = {true, reticle->hovering};
}

// Builds a ring around the view's centre, in pixels. Its radius is a share of the height, so a
// wider view doesn't enlarge it, and hovering changes both size and colour. It appends 32 segments
// of six vertices, 192 in all, and records no draw, so the caller has to draw them.
void AppendReticle(const FrameDrawList::Reticle& reticle, float view_width, float view_height,
                   std::vector<UiVertex>& out) {
    if (!reticle.shown)
        return;
    const glm::vec2 c{view_width / 2, view_height / 2};
    const float outer = view_height * GazeReticle::kRadiusShare *
                        (reticle.hovering ? GazeReticle::kHoverGrowth : 1.0f);
    // The hole takes 0.6 of the radius, so the band grows along with the ring.
    const float inner = outer * 0.6f;
    const Color& look = reticle.hovering ? ui_style::kReticleHover : ui_style::kReticle;
    const glm::vec4 colour = ToVec(look, 1);
    constexpr int kSegments = 32;
    for (int i = 0; i < kSegments; ++i) {
        const float a0 = 6.2831853f * i / kSegments, a1 = 6.2831853f * (i + 1) / kSegments;
        const glm::vec2 d0{std::cos(a0), std::sin(a0)}, d1{std::cos(a1), std::sin(a1)};
        const glm::vec2 p[4] = {c + d0 * inner, c + d0 * outer, c + d1 * outer, c + d1 * inner};
        // The four corners run around the segment, so these indices split it into two triangles
        // along the diagonal from 0 to 2.
        for (int k : {0, 1, 2, 0, 2, 3})
            out.push_back({glm::vec3(p[k], 0), {0, 0}, colour});
    }
}

}  // namespace engine
