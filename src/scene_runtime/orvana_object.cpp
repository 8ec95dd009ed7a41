#include "src/scene_runtime/orvana_object.h"

#include "engine/core/game_object.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace orvana {

void OrvanaObject::CountTotalMeshVertices() {
    if (totalVertices > 0)
        return;
    int total = 0;
    for (engine::MeshFilter* filter :
         GetGameObject().GetComponentsInChildren<engine::MeshFilter>(true)) {
        if (filter->sharedMesh)
            total += filter->sharedMesh->VertexCount();
    }
    for (engine::SkinnedMeshRenderer* skinned :
         GetGameObject().GetComponentsInChildren<engine::SkinnedMeshRenderer>(true)) {
        if (skinned->sharedMesh)
            total += skinned->sharedMesh->VertexCount();
    }
    totalVertices = total;
}

}  // namespace orvana
