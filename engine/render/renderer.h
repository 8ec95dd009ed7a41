// What a scene object draws: materials, the mesh renderer that draws a mesh filter's mesh, the
// skinned renderer of a model's skinned parts, and the render settings of the scene (its sky).
// A front end reads these; headless runs only hold them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"

namespace engine {

// A surface description shared by every renderer that uses it. Sky materials use the
// equirectangular texture with tint, exposure and rotation (degrees about the vertical axis).
struct Material {
    static constexpr const char* kUnlitShader = "Unlit/Texture";

    std::string name;
    std::string shader = "Standard";  // "Standard", "Unlit/Texture" or "Skybox/Panoramic"
    Color color;                      // base colour, multiplied with the texture
    std::shared_ptr<const Texture> mainTexture;
    Color tint;
    float exposure = 1.0f;
    float rotation = 0.0f;

    // Shown with its colour and texture as they are, without the scene's light, as the sky is:
    // a picture that carries its own light (a video).
    bool Unlit() const { return shader == kUnlitShader; }
};

// Draws the mesh of the object's MeshFilter, one material per sub-mesh.
class MeshRenderer : public Component {
public:
    std::vector<std::shared_ptr<const Material>> sharedMaterials;

    std::shared_ptr<const Material> SharedMaterial() const {
        return sharedMaterials.empty() ? nullptr : sharedMaterials.front();
    }
};

// Draws a mesh deformed by bones; the shared mesh is the bind pose.
class SkinnedMeshRenderer : public Component {
public:
    std::shared_ptr<const Mesh> sharedMesh;
    std::vector<std::shared_ptr<const Material>> sharedMaterials;
    std::vector<Handle<GameObject>> bones;  // joint objects, in the skin's joint order
    Handle<GameObject> rootBone;
};

// Rendering settings of one run (they outlast a screen change); the sky is drawn from `skybox`
// (none draws no sky).
struct RenderSettings {
    std::shared_ptr<const Material> skybox;

    static RenderSettings& Of(const World& world);
};

}  // namespace engine
