#include "engine/platform/frame_collector.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/platform/glyph_atlas.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/texture_rows.h"
#include "engine/services/vr_device.h"
#include "engine/ui/event_system.h"
#include "engine/ui/pointer_input.h"
#include "engine/ui/shown_ui.h"
#include "engine/ui/ui_layout.h"

namespace engine {
namespace {

// A text longer than this draws its first glyphs only: scene documents are untrusted.
constexpr std::size_t kMaxGlyphsPerText = 4096;
constexpr int kRadialSegments = 48;

glm::vec4 ToVec(const Color& c, float alpha) {
    return {c.r, c.g, c.b, c.a * alpha};
}

class UiBuilder {
public:
    UiBuilder(FrameDrawList& out, std::vector<UiDraw>& draws, const glm::mat4& model,
              GlyphAtlas& atlas)
        : out_(out), draws_(draws), model_(model), atlas_(atlas) {}

    // Two triangles of a rectangle with its texture coordinates (v0 at its top, v1 at its bottom).
    void Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
              const glm::vec4& color, const std::shared_ptr<const Texture>& texture) {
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

    void DrawImage(const ScreenRect& r, const std::shared_ptr<const Texture>& texture,
                   const Color& tint, float alpha, Image::FillMethod fill, float amount) {
        const glm::vec4 color = ToVec(tint, alpha);
        // Without a sprite the rectangle shows its colour through the atlas's white texel.
        const float u1 = texture ? 1.0f : 0.0f, v1 = texture ? 1.0f : 0.0f;
        amount = std::clamp(amount, 0.0f, 1.0f);
        // A radial fill without a sprite shows as a disc (a progress ring's shape), whole or part.
        const bool disc = fill == Image::FillMethod::Radial360 && !texture;
        if (fill == Image::FillMethod::None || (amount >= 1.0f && !disc)) {
            Quad(r.x, r.y, r.x + r.width, r.y + r.height, 0, 0, u1, v1, color, texture);
        } else if (fill == Image::FillMethod::Horizontal) {
            Quad(r.x, r.y, r.x + r.width * amount, r.y + r.height, 0, 0, u1 * amount, v1, color,
                 texture);
        } else if (fill == Image::FillMethod::Vertical) {
            Quad(r.x, r.y, r.x + r.width, r.y + r.height * amount, 0, v1 * (1 - amount), u1, v1,
                 color, texture);
        } else if (amount > 0) {
            // Clockwise from the top, as a fan around the centre.
            const int segments = std::max(1, static_cast<int>(std::ceil(amount * kRadialSegments)));
            const glm::vec2 c = r.Center();
            const glm::vec2 half{r.width / 2, r.height / 2};
            auto at = [&](float t) {
                const float angle = t * 2.0f * 3.14159265f;
                return c + glm::vec2(std::sin(angle), std::cos(angle)) * half;
            };
            auto uv = [&](glm::vec2 p) {
                return glm::vec2((p.x - r.x) / std::max(r.width, 1e-6f) * u1,
                                 TextureV((p.y - r.y) / std::max(r.height, 1e-6f)) * v1);
            };
            for (int i = 0; i < segments; ++i) {
                const glm::vec2 a = at(amount * i / segments), b = at(amount * (i + 1) / segments);
                const glm::vec2 points[3] = {c, a, b};
                const glm::vec2 uvs[3] = {uv(c), uv(a), uv(b)};
                Triangle(points, uvs, color, texture);
            }
        }
    }

    void DrawText(const ScreenRect& r, const Text& text, float alpha) {
        DrawText(r, text.richText ? StripRichText(text.GetText()) : text.GetText(), text.fontSize,
                 text.color, alpha);
    }

    // Centred lines, broken at spaces to fit the rectangle's width.
    void DrawText(const ScreenRect& r, std::string_view utf8, float font_size, const Color& tint,
                  float alpha) {
        std::u32string chars = DecodeUtf8(utf8);
        if (chars.size() > kMaxGlyphsPerText)
            chars.resize(kMaxGlyphsPerText);
        const float scale = font_size / GlyphAtlas::kPixelHeight;
        if (chars.empty() || scale <= 0)
            return;
        std::vector<std::u32string> lines(1);
        std::vector<float> widths(1, 0.0f);
        std::size_t last_space = std::u32string::npos;
        for (char32_t ch : chars) {
            if (ch == U'\n') {
                lines.emplace_back();
                widths.push_back(0);
                last_space = std::u32string::npos;
                continue;
            }
            const float advance = atlas_.Get(ch).advance * scale;
            if (r.width > 0 && widths.back() + advance > r.width && !lines.back().empty() &&
                last_space != std::u32string::npos) {
                // Move the word after the last space to a new line.
                std::u32string rest = lines.back().substr(last_space + 1);
                lines.back().resize(last_space);
                widths.back() = Width(lines.back(), scale);
                lines.push_back(std::move(rest));
                widths.push_back(Width(lines.back(), scale));
                last_space = std::u32string::npos;
            }
            if (ch == U' ')
                last_space = lines.back().size();
            lines.back().push_back(ch);
            widths.back() += advance;
        }
        const float line_height = atlas_.LineHeight() * scale;
        const glm::vec2 centre = r.Center();
        float top = centre.y + line_height * static_cast<float>(lines.size()) / 2;
        const glm::vec4 color = ToVec(tint, alpha);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const float baseline = top - line_height * (static_cast<float>(i) + 0.8f);
            float pen = centre.x - widths[i] / 2;
            for (char32_t ch : lines[i]) {
                const GlyphAtlas::Glyph& g = atlas_.Get(ch);
                if (g.width > 0) {
                    const float x0 = pen + g.bearingX * scale;
                    const float y1 = baseline + g.bearingY * scale;
                    Quad(x0, y1 - g.height * scale, x0 + g.width * scale, y1, g.u0, g.v0, g.u1,
                         g.v1, color, nullptr);
                }
                pen += g.advance * scale;
            }
        }
    }

private:
    float Width(const std::u32string& line, float scale) {
        float width = 0;
        for (char32_t ch : line)
            width += atlas_.Get(ch).advance * scale;
        return width;
    }

    void Use(const std::shared_ptr<const Texture>& texture) {
        const auto first = static_cast<std::uint32_t>(out_.uiVertices.size());
        if (draws_.empty() || draws_.back().texture != texture ||
            draws_.back().firstVertex + draws_.back().vertexCount != first)
            draws_.push_back({texture, first, 0});
    }

    void Vertex(float x, float y, float u, float v, const glm::vec4& color) {
        const glm::vec4 p = model_ * glm::vec4(x, y, 0, 1);
        out_.uiVertices.push_back({glm::vec3(p), {u, v}, color});
        ++draws_.back().vertexCount;
    }

    FrameDrawList& out_;
    std::vector<UiDraw>& draws_;
    glm::mat4 model_;
    GlyphAtlas& atlas_;
};

// A frame around the focused element, a tenth of its smaller side wide (at most 4 units).
void DrawFocus(UiBuilder& builder, const ScreenRect& r) {
    const float w = std::min(4.0f, std::min(r.width, r.height) / 10);
    const glm::vec4 focus{1.0f, 0.8f, 0.1f, 1.0f};
    builder.Quad(r.x - w, r.y - w, r.x + r.width + w, r.y, 0, 0, 0, 0, focus, nullptr);
    builder.Quad(r.x - w, r.y + r.height, r.x + r.width + w, r.y + r.height + w, 0, 0, 0, 0, focus,
                 nullptr);
    builder.Quad(r.x - w, r.y, r.x, r.y + r.height, 0, 0, 0, 0, focus, nullptr);
    builder.Quad(r.x + r.width, r.y, r.x + r.width + w, r.y + r.height, 0, 0, 0, 0, focus, nullptr);
}

void DrawElement(UiBuilder& builder, const ShownElement& element, const GameObject* focused) {
    const GameObject& object = *element.object;
    const ScreenRect& r = element.layout;
    if (&object == focused)
        DrawFocus(builder, r);
    if (const auto* image = object.GetComponent<Image>(); image && image->Enabled()) {
        builder.DrawImage(r, image->overrideSprite ? image->overrideSprite : image->sprite,
                          image->color, element.alpha, image->fillMethod, image->fillAmount);
    }
    if (const auto* raw = object.GetComponent<RawImage>(); raw && raw->Enabled())
        builder.DrawImage(r, raw->texture, raw->color, element.alpha, Image::FillMethod::None, 1);
    if (const auto* text = object.GetComponent<Text>(); text && text->Enabled())
        builder.DrawText(r, *text, element.alpha);
}

void AddMesh(FrameDrawList& out, const std::shared_ptr<const Mesh>& mesh, const glm::mat4& model,
             const std::vector<std::shared_ptr<const Material>>& materials) {
    if (!mesh || mesh->indices.empty() || mesh->positions.empty())
        return;
    std::vector<SubMesh> parts = mesh->subMeshes;
    if (parts.empty())
        parts.push_back({0, static_cast<std::uint32_t>(mesh->indices.size())});
    for (std::size_t i = 0; i < parts.size(); ++i) {
        MeshDraw draw;
        draw.mesh = mesh;
        draw.model = model;
        draw.firstIndex = parts[i].firstIndex;
        draw.indexCount = parts[i].indexCount;
        if (!materials.empty()) {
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

DialogLayout LayOutDialog(const Dialog& dialog, float view_width, float view_height) {
    // In overlay units around the view's centre, scaled as every overlay is.
    const float scale = OverlayScale(view_width, view_height);
    const float width = DialogLayout::kWidth * scale, height = DialogLayout::kHeight * scale;
    DialogLayout layout;
    layout.panel = {(view_width - width) / 2, (view_height - height) / 2, width, height};
    const float margin = 24 * scale;
    const float button_height = 56 * scale, button_width = 200 * scale, gap = 24 * scale;
    layout.message = {layout.panel.x + margin, layout.panel.y + margin * 2 + button_height,
                      width - 2 * margin, height - 3 * margin - button_height};
    const float count = static_cast<float>(dialog.buttons.size());
    const float row = count * button_width + std::max(0.0f, count - 1) * gap;
    float x = layout.panel.x + (width - row) / 2;
    for (std::size_t i = 0; i < dialog.buttons.size(); ++i) {
        layout.buttons.push_back({x, layout.panel.y + margin, button_width, button_height});
        x += button_width + gap;
    }
    return layout;
}

int DialogLayout::ButtonAt(const Vector2& point) const {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i].Contains(point))
            return static_cast<int>(i);
    }
    return -1;
}

void FrameCollector::CollectDialog(const Dialog& dialog, int focused, int view_width,
                                   int view_height, FrameDrawList& out) {
    const auto width = static_cast<float>(view_width), height = static_cast<float>(view_height);
    const DialogLayout layout = LayOutDialog(dialog, width, height);
    const float scale = OverlayScale(width, height);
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

void FrameDrawList::Clear() {
    *this = FrameDrawList{};
}

void FrameCollector::Collect(const World& world, int view_width, int view_height,
                             FrameDrawList& out) {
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
    if (const Camera* camera = Camera::Main(world))
        out.background = camera->backgroundColor;
    else if (const Camera* any = world.FindObjectOfType<Camera>())
        out.background = any->backgroundColor;
    if (const auto& sky = RenderSettings::Of(world).skybox; sky && sky->mainTexture)
        out.sky = sky;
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
    const GameObject* focused = events ? events->currentSelectedGameObject.Get() : nullptr;
    for (const Canvas* canvas : world.FindObjectsOfType<Canvas>()) {
        if (!shown_ui_detail::IsTopCanvas(*canvas))
            continue;
        const bool overlay = canvas->renderMode != Canvas::RenderMode::WorldSpace;
        // Overlays are laid out in reference units and drawn scaled to the view's pixels.
        const float scale = OverlayScale(width, height);
        UiBuilder builder(out, overlay ? out.overlayUi : out.worldUi,
                          overlay ? glm::scale(glm::mat4(1), glm::vec3(scale, scale, 1))
                                  : WorldCanvasMatrix(*canvas),
                          atlas_);
        ForEachShownElementOf(*canvas, width, height, [&](const ShownElement& element) {
            DrawElement(builder, element, focused);
            if (element.object == focused)
                focused = nullptr;  // framed
        });
    }
    // Focus on something in the scene (a placed interaction): a frame where its object shows.
    if (focused && focused->ActiveInHierarchy()) {
        if (const auto pixel = view.PixelOf(focused->GetTransform().Position());
            pixel && pixel->x >= 0 && pixel->y >= 0 && pixel->x <= width && pixel->y <= height) {
            UiBuilder builder(out, out.overlayUi, glm::mat4(1), atlas_);
            constexpr float kHalf = 30;
            DrawFocus(builder, {pixel->x - kHalf, pixel->y - kHalf, 2 * kHalf, 2 * kHalf});
        }
    }
    out.reticle = VrDevice::Stereo();
    out.reticleHovering = PointerInput::Gaze(world).Hovering();
}

}  // namespace engine
