// Draws a frame's draw list with OpenGL 3.3 core (through libepoxy): the equirectangular sky,
// meshes with their base colour and texture (lit, or unlit for pictures with their own light),
// world-space UI, overlays and the gaze reticle, and in the headset view two eyes side by side
// through a phone-headset lens correction, each with its reticle.
// Needs a current GL context; holds the GPU copies of meshes and textures it has drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/platform/frame_collector.h"

namespace engine {

class GlyphAtlas;

struct StereoSettings {
    float eyeSeparation = 0.064f;  // metres between the two eyes
    // Barrel distortion r' = r (1 + k1 r^2 + k2 r^4), undoing a phone headset's pincushion.
    float k1 = 0.22f;
    float k2 = 0.24f;
};

class GlRenderer {
public:
    explicit GlRenderer(GlyphAtlas& atlas);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Compiles the shaders; false with `error` when the context cannot.
    bool Initialize(std::string* error);

    // One view filling the framebuffer of that size.
    void DrawFlat(const FrameDrawList& frame, int width, int height);
    // Two eyes side by side, each half the width (overlays laid out for one eye), the eyes
    // half the separation to either side of the camera.
    void DrawStereo(const FrameDrawList& frame, int width, int height,
                    const StereoSettings& stereo);

    // The framebuffer's pixels as RGBA8, rows top to bottom.
    Texture ReadPixels(int width, int height) const;

private:
    struct GpuMesh {
        std::weak_ptr<const Mesh> source;
        unsigned vao = 0, vbo = 0, ebo = 0;
    };
    struct GpuTexture {
        std::weak_ptr<const Texture> source;
        std::uint64_t version = 0;
        unsigned id = 0;
    };

    void DrawView(const FrameDrawList& frame, const Vector3& eye, int width, int height);
    void DrawSky(const FrameDrawList& frame, const glm::mat4& view, const glm::mat4& projection);
    void DrawMeshes(const FrameDrawList& frame, const glm::mat4& view_projection);
    void DrawUi(const FrameDrawList& frame, const std::vector<UiDraw>& draws,
                const glm::mat4& transform);
    void DrawReticle(const FrameDrawList& frame, int width, int height);
    GpuMesh& MeshFor(const std::shared_ptr<const Mesh>& mesh);
    unsigned TextureFor(const std::shared_ptr<const Texture>& texture);
    unsigned AtlasTexture();
    void ForgetReleased();
    void EnsureEyeTarget(int width, int height);

    GlyphAtlas& atlas_;
    unsigned mesh_program_ = 0, sky_program_ = 0, ui_program_ = 0, lens_program_ = 0;
    unsigned empty_vao_ = 0, ui_vao_ = 0, ui_vbo_ = 0;
    unsigned atlas_texture_ = 0;
    std::uint64_t atlas_version_ = 0;
    unsigned white_texture_ = 0;
    unsigned eye_fbo_ = 0, eye_color_ = 0, eye_depth_ = 0;
    int eye_width_ = 0, eye_height_ = 0;
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    std::unordered_map<const Texture*, GpuTexture> textures_;
    int frames_since_sweep_ = 0;
};

}  // namespace engine
