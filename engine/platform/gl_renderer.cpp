// The shaders, and GPU copies of meshes and textures made on first draw and swept every 120
// frames once their source is released; a mesh whose indices run past its vertices draws nothing.
#include "engine/platform/gl_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/platform/glyph_atlas.h"
#include "engine/render/texture_rows.h"
#include "engine/ui/shown_ui.h"

namespace engine {
namespace {

// Attribute locations 0, 1 and 2 must match the pointers MeshFor sets up. The normal takes the
// model's rotation and scale but not its translation, and leaves unnormalized; the fragment shader
// normalizes it.
constexpr const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProjection;
uniform mat4 uModel;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vNormal = mat3(uModel) * aNormal;
    vUv = aUv;
    gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0);
})";

// Light is 0.35 ambient plus up to 0.65 diffuse. With white light a surface facing it gets 1.0,
// one tilted 60 degrees gets 0.35 + 0.65 * 0.5 = 0.675, and one edge-on gets 0.35. The abs lights
// both sides of a triangle alike. A missing or zero normal counts as fully lit, which also keeps
// normalize away from a zero vector. Nearly transparent texels are discarded, so they write no
// depth either.
constexpr const char* kMeshFragment = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform int uHasNormals;
uniform int uUnlit;
out vec4 fragColor;
void main() {
    vec4 base = uColor * texture(uTexture, vUv);
    if (base.a < 0.01) discard;
    if (uUnlit == 1) { fragColor = base; return; }
    float diffuse = 1.0;
    if (uHasNormals == 1 && dot(vNormal, vNormal) > 0.0)
        diffuse = abs(dot(normalize(vNormal), -uLightDirection));
    fragColor = vec4(base.rgb * (vec3(0.35) + 0.65 * diffuse * uLightColor), base.a);
})";

// Builds one triangle from gl_VertexID alone: ids 0, 1 and 2 give (-1,-1), (3,-1) and (-1,3),
// which covers the whole view with no vertex buffer. Draw it as three vertices with some vertex
// array bound.
constexpr const char* kFullScreenVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 0.0, 1.0);
})";

// The sky is unlit: its picture times tint and exposure, mapped by EquirectangularUv.
constexpr const char* kSkyFragmentHead = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform sampler2D uTexture;
uniform vec4 uTint;
uniform float uExposure;
uniform float uRotation;
out vec4 fragColor;
)";
// Turns each pixel back into a direction by unprojecting its far-plane point; this works because
// DrawSky removes the translation from the matrix. The direction is then turned about y by minus
// uRotation degrees: at 90, looking along +x samples the picture where +z would be without
// rotation.
constexpr const char* kSkyFragmentMain = R"(
void main() {
    vec4 p = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec3 d = normalize(p.xyz / p.w);
    float r = radians(-uRotation);
    d = vec3(cos(r) * d.x + sin(r) * d.z, d.y, -sin(r) * d.x + cos(r) * d.z);
    fragColor = vec4(texture(uTexture, EquirectangularUv(d)).rgb * uTint.rgb * uExposure, 1.0);
})";

// Serves both kinds of canvas: uTransform is the view projection for metres and an orthographic
// matrix for pixels. The attribute locations match the UiVertex layout set in Initialize.
constexpr const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uTransform;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uTransform * vec4(aPosition, 1.0);
})";

// The atlas has one channel, so its red value becomes the alpha of a white texel and the vertex
// colour gives the hue; a picture is multiplied by the vertex colour as it is.
constexpr const char* kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uAtlas;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTexture, vUv);
    fragColor = (uAtlas == 1 ? vec4(1.0, 1.0, 1.0, t.r) : t) * vColor;
    if (fragColor.a < 0.004) discard;
})";

// Samples the eye's image through a barrel distortion; outside the lens stays black.
constexpr const char* kLensFragment = R"(#version 330 core
in vec2 vNdc;
uniform sampler2D uTexture;
uniform float uK1;
uniform float uK2;
out vec4 fragColor;
void main() {
    float r2 = dot(vNdc, vNdc);
    vec2 p = vNdc * (1.0 + uK1 * r2 + uK2 * r2 * r2) / (1.0 + uK1 + uK2) * 1.25;
    if (abs(p.x) > 1.0 || abs(p.y) > 1.0) { fragColor = vec4(0.0, 0.0, 0.0, 1.0); return; }
    fragColor = vec4(texture(uTexture, p * 0.5 + 0.5).rgb, 1.0);
})";

// Returns 0 on failure with the shader already deleted, so the caller has nothing to release. The
// error pointer may be null.
unsigned Compile(GLenum kind, const char* source, std::string* error) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // The driver cuts a longer log to fit and terminates it, so the buffer can be read as a
        // string.
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        if (error)
            *error = std::string("shader: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Returns a linked program or 0, and leaves no shader behind either way. The fragment shader is
// not compiled after a vertex failure, so the error text keeps the first cause.
unsigned Link(const char* vertex, const char* fragment, std::string* error) {
    const unsigned vs = Compile(GL_VERTEX_SHADER, vertex, error);
    const unsigned fs = vs ? Compile(GL_FRAGMENT_SHADER, fragment, error) : 0;
    if (!fs) {
        // When the vertex shader itself failed this deletes name 0, which GL ignores.
        glDeleteShader(vs);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked here; GL frees them once the program is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        if (error)
            *error = "a shader program does not link";
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Gives -1 for a name the linked program does not use, and the glUniform calls ignore location -1.
GLint At(unsigned program, const char* name) {
    return glGetUniformLocation(program, name);
}

// The same view the pointer's rays and the driver's aim use.
ViewCamera ViewOf(const FrameDrawList& frame, const Vector3& eye, int width, int height) {
    // The eye comes in apart from the frame because DrawStereo shifts it sideways for each eye,
    // while rotation and lens stay the frame's.
    ViewCamera view;
    view.position = eye;
    view.rotation = frame.eyeRotation;
    view.fieldOfView = frame.fieldOfView;
    view.nearClip = frame.nearClip;
    view.farClip = frame.farClip;
    view.width = static_cast<float>(width);
    view.height = static_cast<float>(height);
    return view;
}

}  // namespace

// Makes no GL call; Initialize has to succeed before anything is drawn. The atlas is held by
// reference and must outlive the renderer.
GlRenderer::GlRenderer(GlyphAtlas& atlas) : atlas_(atlas) {}

// The context that made these objects must still be current. Names still at 0 are ignored by the
// GL delete calls, so this also works after Initialize failed or when a view kind was never drawn.
GlRenderer::~GlRenderer() {
    for (auto& [key, mesh] : meshes_) {
        glDeleteVertexArrays(1, &mesh.vao);
        glDeleteBuffers(1, &mesh.vbo);
        glDeleteBuffers(1, &mesh.ebo);
    }
    for (auto& [key, texture] : textures_)
        glDeleteTextures(1, &texture.id);
    const unsigned textures[] = {atlas_texture_, white_texture_, eye_color_};
    glDeleteTextures(3, textures);
    glDeleteRenderbuffers(1, &eye_depth_);
    glDeleteFramebuffers(1, &eye_fbo_);
    glDeleteBuffers(1, &ui_vbo_);
    const unsigned arrays[] = {empty_vao_, ui_vao_};
    glDeleteVertexArrays(2, arrays);
    for (unsigned program : {mesh_program_, sky_program_, ui_program_, lens_program_})
        glDeleteProgram(program);
}

// Each program is linked only if the one before it succeeded, so a nonzero lens program proves all
// four and the error tells of the first failure. Programs linked before a failure are left to the
// destructor.
bool GlRenderer::Initialize(std::string* error) {
    mesh_program_ = Link(kMeshVertex, kMeshFragment, error);
    // The head must come first, since GLSL wants its version line before other code, and the
    // mapping function must stand before the main that calls it.
    const std::string sky_fragment =
        std::string(kSkyFragmentHead) + kEquirectangularUvGlsl + kSkyFragmentMain;
    sky_program_ = mesh_program_ ? Link(kFullScreenVertex, sky_fragment.c_str(), error) : 0;
    ui_program_ = sky_program_ ? Link(kUiVertex, kUiFragment, error) : 0;
    lens_program_ = ui_program_ ? Link(kFullScreenVertex, kLensFragment, error) : 0;
    if (!lens_program_)
        return false;
    // Core profile refuses to draw without a bound vertex array, even when the shader reads no
    // attributes, as with the full-screen triangle.
    glGenVertexArrays(1, &empty_vao_);
    glGenVertexArrays(1, &ui_vao_);
    glGenBuffers(1, &ui_vbo_);
    glBindVertexArray(ui_vao_);
    // Each attribute pointer records the buffer bound at that moment, so this bind must come
    // before them. DrawUi can then refill the buffer without setting the pointers again.
    glBindBuffer(GL_ARRAY_BUFFER, ui_vbo_);
    const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glBindVertexArray(0);

    // Multiplying by white changes nothing, so a mesh or sky without a usable picture goes through
    // the same shader and shows its plain colour.
    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_texture_);
    glBindTexture(GL_TEXTURE_2D, white_texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter needs mipmaps, and this texture has none; without this line it
    // would be incomplete and not sample as white.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
}

// Returns the GL name for a texture, uploading it on first use or when its version changed. It
// binds the texture only when uploading, so callers bind the result themselves, with the wanted
// texture unit already active.
unsigned GlRenderer::TextureFor(const std::shared_ptr<const Texture>& texture) {
    // The size must match exactly, or the upload would read past the pixels: a 2 by 2 picture
    // needs 16 bytes. Anything else falls back to white.
    if (!texture || texture->width <= 0 || texture->height <= 0 ||
        texture->rgba.size() != static_cast<std::size_t>(texture->width) * texture->height * 4)
        return white_texture_;
    // The key is only an address, which a new texture may reuse after an old one is freed. The
    // weak pointer tells them apart: an expired source locks to null and never equals the live
    // texture, so the slot is uploaded again.
    GpuTexture& slot = textures_[texture.get()];
    if (slot.id != 0 && slot.source.lock() == texture && slot.version == texture->version)
        return slot.id;
    // A stale slot keeps its GL name and only gets new contents, so nothing leaks.
    if (slot.id == 0)
        glGenTextures(1, &slot.id);
    slot.source = texture;
    slot.version = texture->version;
    glBindTexture(GL_TEXTURE_2D, slot.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows go up in memory order: the first (the picture's top) at t = 0, as texture_rows.h says.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width, texture->height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, texture->rgba.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Repeating sideways joins the left and right edges of a sky panorama, while clamping
    // vertically keeps the top row from blending with the bottom one.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return slot.id;
}

// Creates the texture once, then uploads the whole atlas again whenever its version moves on, so
// glyphs added since the last draw appear.
unsigned GlRenderer::AtlasTexture() {
    if (atlas_texture_ == 0) {
        glGenTextures(1, &atlas_texture_);
        glBindTexture(GL_TEXTURE_2D, atlas_texture_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // While the atlas has no pixels the stored version stays as it was, so a later call tries
    // again.
    if (atlas_version_ != atlas_.Version() && !atlas_.Pixels().empty()) {
        glBindTexture(GL_TEXTURE_2D, atlas_texture_);
        // Rows hold one byte per pixel and are tightly packed; the default alignment of 4 would
        // assume padding at widths that are not a multiple of 4.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, GlyphAtlas::kSize, GlyphAtlas::kSize, 0, GL_RED,
                     GL_UNSIGNED_BYTE, atlas_.Pixels().data());
        atlas_version_ = atlas_.Version();
    }
    return atlas_texture_;
}

// Returns the GPU copy, uploading it when the slot is new or its address now belongs to another
// mesh. Only identity is compared, not contents, so a mesh edited in place keeps its first copy.
// The mesh must not be null. The reference stays valid while other meshes are added, but not past
// ForgetReleased erasing the slot.
GlRenderer::GpuMesh& GlRenderer::MeshFor(const std::shared_ptr<const Mesh>& mesh) {
    GpuMesh& slot = meshes_[mesh.get()];
    if (slot.vao != 0 && slot.source.lock() == mesh)
        return slot;
    if (slot.vao == 0) {
        glGenVertexArrays(1, &slot.vao);
        glGenBuffers(1, &slot.vbo);
        glGenBuffers(1, &slot.ebo);
    }
    slot.source = mesh;
    const std::size_t n = mesh->positions.size();
    const bool normals = mesh->normals.size() == n, uvs = mesh->uvs.size() == n;
    // One buffer holds all positions, then all normals, then all UVs. With 4 vertices and every
    // block present, positions take bytes 0 to 47, normals start at 48, UVs at 96, and the total
    // is 128. A block whose count differs from the positions is left out.
    const std::size_t bytes_p = n * sizeof(Vector3), bytes_n = normals ? bytes_p : 0,
                      bytes_uv = uvs ? n * sizeof(Vector2) : 0;
    glBindVertexArray(slot.vao);
    glBindBuffer(GL_ARRAY_BUFFER, slot.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes_p + bytes_n + bytes_uv), nullptr,
                 GL_STATIC_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes_p), mesh->positions.data());
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    if (normals) {
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(bytes_p),
                        static_cast<GLsizeiptr>(bytes_n), mesh->normals.data());
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<void*>(bytes_p));
    } else {
        // A disabled attribute reads the context's current value instead of a buffer, here a zero
        // normal, which the shader treats as none. The explicit disable matters when the slot's
        // vertex array served an earlier mesh that had normals.
        glDisableVertexAttribArray(1);
        glVertexAttrib3f(1, 0, 0, 0);
    }
    if (uvs) {
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(bytes_p + bytes_n),
                        static_cast<GLsizeiptr>(bytes_uv), mesh->uvs.data());
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 0,
                              reinterpret_cast<void*>(bytes_p + bytes_n));
    } else {
        glDisableVertexAttribArray(2);
        glVertexAttrib2f(2, 0, 0);
    }
    // An index past the vertices would read outside the buffer: such a mesh draws nothing.
    const bool valid = std::all_of(mesh->indices.begin(), mesh->indices.end(),
                                   [n](std::uint32_t i) { return i < n; });
    // The element buffer binding is part of the vertex array, so this must happen while that array
    // is still bound; DrawMeshes then binds only the array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, slot.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 valid ? static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint32_t)) : 0,
                 valid ? mesh->indices.data() : nullptr, GL_STATIC_DRAW);
    glBindVertexArray(0);
    // Clearing the source marks the mesh as rejected: DrawMeshes skips it, the next call checks it
    // again, and the sweep frees its slot.
    if (!valid)
        slot.source.reset();
    return slot;
}

// Runs once per drawn frame, not per eye, and sweeps on every 120th call. The maps hold weak
// pointers, so caching never keeps a mesh or texture alive.
void GlRenderer::ForgetReleased() {
    if (++frames_since_sweep_ < 120)
        return;
    frames_since_sweep_ = 0;
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.source.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ebo);
            // Erasing invalidates this iterator, so the loop goes on from the one returned.
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void GlRenderer::DrawSky(const FrameDrawList& frame, const glm::mat4& view,
                         const glm::mat4& projection) {
    if (!frame.sky)
        return;
    // Dropping the translation leaves only the view's rotation, so the sky seems infinitely far
    // away and both eyes see the same picture.
    glm::mat4 rotation_only = view;
    rotation_only[3] = glm::vec4(0, 0, 0, 1);
    const glm::mat4 inverse = glm::inverse(projection * rotation_only);
    // The sky neither tests nor writes depth, so the meshes drawn after it cover it at any
    // distance.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glUseProgram(sky_program_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, TextureFor(frame.sky->mainTexture));
    glUniform1i(At(sky_program_, "uTexture"), 0);
    glUniformMatrix4fv(At(sky_program_, "uInverseViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(inverse));
    const Color& tint = frame.sky->tint;
    glUniform4f(At(sky_program_, "uTint"), tint.r, tint.g, tint.b, tint.a);
    glUniform1f(At(sky_program_, "uExposure"), frame.sky->exposure);
    glUniform1f(At(sky_program_, "uRotation"), frame.sky->rotation);
    glBindVertexArray(empty_vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // Must be restored: glClear respects the depth mask, and the next view could not clear its
    // depth with writes off.
    glDepthMask(GL_TRUE);
}

// Draws the meshes in list order with blending off, as DrawUi leaves it, so alpha matters only for
// the shader's discard.
void GlRenderer::DrawMeshes(const FrameDrawList& frame, const glm::mat4& view_projection) {
    glEnable(GL_DEPTH_TEST);
    glUseProgram(mesh_program_);
    glUniformMatrix4fv(At(mesh_program_, "uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(view_projection));
    // Normalizing a zero vector would give NaN and spoil every lit pixel, so a zero direction
    // becomes straight down.
    const Vector3 light = glm::length(frame.lightDirection) > 0
                              ? glm::normalize(frame.lightDirection)
                              : Vector3(0, -1, 0);
    glUniform3f(At(mesh_program_, "uLightDirection"), light.x, light.y, light.z);
    glUniform3f(At(mesh_program_, "uLightColor"), frame.lightColor.r, frame.lightColor.g,
                frame.lightColor.b);
    glUniform1i(At(mesh_program_, "uTexture"), 0);
    glActiveTexture(GL_TEXTURE0);
    for (const MeshDraw& draw : frame.meshes) {
        // An upload in MeshFor ends by unbinding the vertex array, so it has to run before this
        // mesh's array is bound below.
        GpuMesh& gpu = MeshFor(draw.mesh);
        // The draw list itself holds the mesh, so an expired source here means that MeshFor
        // rejected its indices.
        if (gpu.source.expired() || draw.indexCount == 0)
            continue;
        glUniformMatrix4fv(At(mesh_program_, "uModel"), 1, GL_FALSE, glm::value_ptr(draw.model));
        glUniform4f(At(mesh_program_, "uColor"), draw.color.r, draw.color.g, draw.color.b,
                    draw.color.a);
        // The same test MeshFor uses to decide whether to upload normals; the two must stay in
        // step.
        glUniform1i(At(mesh_program_, "uHasNormals"),
                    draw.mesh->normals.size() == draw.mesh->positions.size() ? 1 : 0);
        glUniform1i(At(mesh_program_, "uUnlit"), draw.unlit ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, TextureFor(draw.texture));
        glBindVertexArray(gpu.vao);
        // The offset is in bytes: firstIndex 6 starts at byte 24. MeshFor checks index values
        // only, so the range itself must lie within the mesh's indices.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(draw.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(draw.firstIndex * sizeof(std::uint32_t)));
    }
    glBindVertexArray(0);
}

// Draws runs of the frame's shared vertex list, blended in list order, so later runs cover earlier
// ones. The caller sets the depth test: on for world canvases, off for overlays.
void GlRenderer::DrawUi(const FrameDrawList& frame, const std::vector<UiDraw>& draws,
                        const glm::mat4& transform) {
    if (draws.empty())
        return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // UI may be hidden by meshes but writes no depth, so overlapping layers at the same distance
    // do not reject each other.
    glDepthMask(GL_FALSE);
    glUseProgram(ui_program_);
    glUniformMatrix4fv(At(ui_program_, "uTransform"), 1, GL_FALSE, glm::value_ptr(transform));
    glUniform1i(At(ui_program_, "uTexture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(ui_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, ui_vbo_);
    // Uploads the whole vertex list, since firstVertex counts from its start. Each call replaces
    // the buffer's contents, so world UI, overlays and reticle can share one buffer.
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(frame.uiVertices.size() * sizeof(UiVertex)),
                 frame.uiVertices.data(), GL_STREAM_DRAW);
    for (const UiDraw& draw : draws) {
        const bool atlas = !draw.texture;
        glUniform1i(At(ui_program_, "uAtlas"), atlas ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, atlas ? AtlasTexture() : TextureFor(draw.texture));
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(draw.firstVertex),
                     static_cast<GLsizei>(draw.vertexCount));
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Builds the ring in a small draw list of its own, because its place depends on the size of this
// view and the frame is const. An empty result means there is nothing to show.
void GlRenderer::DrawReticle(const FrameDrawList& frame, int width, int height) {
    FrameDrawList ring;
    AppendReticle(frame.reticle, static_cast<float>(width), static_cast<float>(height),
                  ring.uiVertices);
    if (ring.uiVertices.empty())
        return;
    ring.overlayUi.push_back({nullptr, 0, static_cast<std::uint32_t>(ring.uiVertices.size())});
    glDisable(GL_DEPTH_TEST);
    DrawUi(ring, ring.overlayUi, glm::ortho(0.0f, float(width), 0.0f, float(height), -1.0f, 1.0f));
}

// Draws into whatever framebuffer and viewport the caller has set. The order matters: sky behind
// everything, meshes filling the depth buffer, world UI tested against it, then overlays and the
// reticle on top without a depth test.
void GlRenderer::DrawView(const FrameDrawList& frame, const Vector3& eye, int width, int height) {
    glClearColor(frame.background.r, frame.background.g, frame.background.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const ViewCamera camera = ViewOf(frame, eye, width, height);
    const glm::mat4 view = camera.View();
    const glm::mat4 projection = camera.Projection();
    DrawSky(frame, view, projection);
    DrawMeshes(frame, projection * view);
    glEnable(GL_DEPTH_TEST);
    DrawUi(frame, frame.worldUi, projection * view);
    glDisable(GL_DEPTH_TEST);
    // Maps pixels with the origin at the bottom left to clip space: in a view 800 wide, x = 400
    // lands at 0 and x = 800 at 1.
    DrawUi(frame, frame.overlayUi,
           glm::ortho(0.0f, float(width), 0.0f, float(height), -1.0f, 1.0f));
    DrawReticle(frame, width, height);
}

void GlRenderer::DrawFlat(const FrameDrawList& frame, int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    DrawView(frame, frame.eyePosition, width, height);
    ForgetReleased();
}

// Both eyes are drawn in turn into this one target. A new size reallocates the storage under the
// same GL names. After a rebuild the eye framebuffer is left bound, so the caller must bind the
// one it wants.
void GlRenderer::EnsureEyeTarget(int width, int height) {
    if (eye_fbo_ != 0 && eye_width_ == width && eye_height_ == height)
        return;
    if (eye_fbo_ == 0) {
        glGenFramebuffers(1, &eye_fbo_);
        glGenTextures(1, &eye_color_);
        glGenRenderbuffers(1, &eye_depth_);
    }
    eye_width_ = width;
    eye_height_ = height;
    glBindTexture(GL_TEXTURE_2D, eye_color_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The target has no mipmaps, so the minifying filter must not ask for them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, eye_depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, eye_fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, eye_color_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, eye_depth_);
}

void GlRenderer::DrawStereo(const FrameDrawList& frame, int width, int height,
                            const StereoSettings& stereo) {
    // An odd width rounds down: 1281 gives two eyes of 640, and the last column keeps the black of
    // the clear below. The floor of 1 avoids a target of zero width.
    const int eye_width = std::max(1, width / 2);
    EnsureEyeTarget(eye_width, std::max(1, height));
    // The camera's own right axis, so the eyes stay level with the head when it rolls.
    const Vector3 right = frame.eyeRotation * Vector3(1, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (int eye = 0; eye < 2; ++eye) {
        // With a separation of 0.064 the eyes sit 0.032 m to the left and right of the camera.
        const float side = eye == 0 ? -0.5f : 0.5f;
        glBindFramebuffer(GL_FRAMEBUFFER, eye_fbo_);
        glViewport(0, 0, eye_width, height);
        DrawView(frame, frame.eyePosition + right * (side * stereo.eyeSeparation), eye_width,
                 height);
        // The lens pass reads the eye's picture, so it must draw to the window and not into the
        // texture it samples. At a width of 1280 the right eye's viewport starts at x = 640.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(eye * eye_width, 0, eye_width, height);
        glDisable(GL_DEPTH_TEST);
        glUseProgram(lens_program_);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, eye_color_);
        glUniform1i(At(lens_program_, "uTexture"), 0);
        // With k1 = 0.22 and k2 = 0.24, a pixel halfway out along an axis samples at 0.5 * 1.07 /
        // 1.46 * 1.25, about 0.458. A pixel at the very edge would sample at 1.25, outside the
        // picture, and turns black.
        glUniform1f(At(lens_program_, "uK1"), stereo.k1);
        glUniform1f(At(lens_program_, "uK2"), stereo.k2);
        glBindVertexArray(empty_vao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glBindVertexArray(0);
    glViewport(0, 0, width, height);
    ForgetReleased();
}

// Reads the window's framebuffer and leaves it bound. In a double-buffered context this is the
// back buffer, so call it after drawing and before the swap.
Texture GlRenderer::ReadPixels(int width, int height) const {
    Texture out;
    out.width = width;
    out.height = height;
    out.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    std::vector<unsigned char> rows(out.rgba.size());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    // GL returns the bottom row first, so the rows are flipped: at height 3, output row 0 comes
    // from row 2.
    for (int y = 0; y < height; ++y)
        std::memcpy(out.rgba.data() + static_cast<std::size_t>(y) * stride,
                    rows.data() + static_cast<std::size_t>(height - 1 - y) * stride, stride);
    // Blended UI also changes the framebuffer's alpha: half-transparent over opaque leaves 0.5 *
    // 0.5 + 1 * 0.5 = 0.75. Setting every fourth byte to 255 makes the picture fully opaque.
    for (std::size_t i = 3; i < out.rgba.size(); i += 4)
        out.rgba[i] = 255;
    return out;
}

}  // namespace engine
