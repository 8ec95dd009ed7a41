// The object's meshes and collider are looked up once, inactive children included; the vertex
// count sums plain and skinned meshes.
#include "src/scene_runtime/orvana_object.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace orvana {

// Gathers the object's mesh parts into handles and adds up their vertices on request. LookUpParts
// searches once, guarded by looked_up_, and Start, CountTotalMeshVertices and GetMeshCollider all
// go through it, so the count and the collider can be asked for before Start has run. Parts added
// after that first search are not seen.
void OrvanaObject::Start() {
    LookUpParts();
}

void OrvanaObject::LookUpParts() {
    if (looked_up_)
        return;
    looked_up_ = true;
    engine::GameObject& object = GetGameObject();
    for (engine::MeshFilter* filter : object.GetComponentsInChildren<engine::MeshFilter>(true))
        mesh_filters_.emplace_back(filter);
    for (engine::SkinnedMeshRenderer* skinned :
         object.GetComponentsInChildren<engine::SkinnedMeshRenderer>(true))
        skinned_renderers_.emplace_back(skinned);
    mesh_collider_ = object.GetComponentInChildren<engine::MeshCollider>(true);
}

void OrvanaObject::CountTotalMeshVertices() {
    // Zero also means not yet counted, so an object without vertices is summed again on every
    // call.
    if (totalVertices > 0)
        return;
    LookUpParts();
    int total = 0;
    for (const auto& filter : mesh_filters_) {
        if (filter && filter->sharedMesh)
            total += filter->sharedMesh->VertexCount();
    }
    for (const auto& skinned : skinned_renderers_) {
        if (skinned && skinned->sharedMesh)
            total += skinned->sharedMesh->VertexCount();
    }
    totalVertices = total;
}

engine::MeshCollider* OrvanaObject::GetMeshCollider() {
    LookUpParts();
    return mesh_collider_.Get();
}

}  // namespace orvana
