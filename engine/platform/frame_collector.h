// What one frame draws, gathered from the world without any GL call: the camera, the sky, the
// light, every visible mesh with its material, and the UI (world-space canvases in metres, overlay
// canvases in pixels, laid out for the reference screen and scaled by OverlayScale) as textured
// triangles. The GL renderer submits the list; benchmarks time
// the gathering as the engine's share of a frame.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/services/dialog_service.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_layout.h"

namespace engine {

class GlyphAtlas;
class World;

struct MeshDraw {
    std::shared_ptr<const Mesh> mesh;
    glm::mat4 model{1};
    Color color;
    std::shared_ptr<const Texture> texture;
    bool unlit = false;  // colour times texture, without the light
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
};

struct UiVertex {
    glm::vec3 position;  // metres (world canvases) or pixels from the bottom-left (overlays)
    glm::vec2 uv;
    glm::vec4 color;
};

// A run of UI triangles drawn with one texture; none means the glyph atlas (text, and plain
// colour through its white texel).
struct UiDraw {
    std::shared_ptr<const Texture> texture;
    std::uint32_t firstVertex = 0;
    std::uint32_t vertexCount = 0;
};

struct FrameDrawList {
    // The view: world pose and lens of the main camera (or a default eye at 1.6 m).
    Vector3 eyePosition{0, 1.6f, 0};
    Quaternion eyeRotation{1, 0, 0, 0};
    float fieldOfView = 60, nearClip = 0.05f, farClip = 1000;
    Color background{0.1f, 0.1f, 0.12f, 1};
    std::shared_ptr<const Material> sky;
    Vector3 lightDirection{0, -1, 0};  // the way the light travels
    Color lightColor{1, 1, 1, 1};
    std::vector<MeshDraw> meshes;
    std::vector<UiVertex> uiVertices;
    std::vector<UiDraw> worldUi;    // in metres, seen by the camera
    std::vector<UiDraw> overlayUi;  // in pixels of the view it is drawn on
    // The gaze reticle at the view's centre (each eye's in the headset), while a screen shows one.
    struct Reticle {
        bool shown = false;
        bool hovering = false;
    } reticle;

    void Clear();
};

// The reticle's ring at the centre of a view of that size in pixels, as triangles.
void AppendReticle(const FrameDrawList::Reticle& reticle, float view_width, float view_height,
                   std::vector<UiVertex>& out);

// Where the window shows the native dialog: a panel in the middle of the view with the message
// above a row of buttons, in pixels of the view (laid out in overlay units, so the interface
// scale applies to it too). Drawing and the window's hit tests use the same layout.
struct DialogLayout {
    static constexpr float kWidth = 560, kHeight = 240;  // overlay units
    ScreenRect panel, message;
    std::vector<ScreenRect> buttons;

    // The button under a point of the view, or -1.
    int ButtonAt(const Vector2& point) const;
};
DialogLayout LayOutDialog(const Dialog& dialog, float view_width, float view_height);

class FrameCollector {
public:
    explicit FrameCollector(GlyphAtlas& atlas) : atlas_(atlas) {}

    // Fills `out` from the world; overlays are laid out for a view of that size in pixels.
    void Collect(const World& world, int view_width, int view_height, FrameDrawList& out);
    // Adds the open native dialog over everything else, with the focused button framed.
    void CollectDialog(const Dialog& dialog, int focused, int view_width, int view_height,
                       FrameDrawList& out);

private:
    GlyphAtlas& atlas_;
};

}  // namespace engine
