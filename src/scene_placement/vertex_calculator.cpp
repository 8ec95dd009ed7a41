/*
 * Totals mesh vertices in two counters, which the calculator adds together. Interaction meshes are
 * collected as they are registered and summed on demand, while objects are found by walking the
 * hierarchy below the object counter. In both, a total of 0 stands for not yet counted, so
 * interaction meshes must be registered before the first count that gives more than 0.
 */
#include "src/scene_placement/vertex_calculator.h"

#include <algorithm>

#include "engine/render/renderer.h"

namespace orvana {

void InteractionObjectVertexCounter::RegisterInteractionMeshToVertexCounter(
    engine::GameObject& obj) {
    for (engine::MeshFilter* filter : obj.GetComponentsInChildren<engine::MeshFilter>(true))
        RegisterInteractionMeshToVertexCounter(filter->sharedMesh);
}

void InteractionObjectVertexCounter::RegisterInteractionMeshToVertexCounter(
    std::shared_ptr<const engine::Mesh> mesh) {
    // Compared by pointer: two objects sharing one mesh of 100 vertices add 100, not 200.
    if (mesh && std::find(_meshFilters.begin(), _meshFilters.end(), mesh) == _meshFilters.end())
        _meshFilters.push_back(std::move(mesh));
}

void InteractionObjectVertexCounter::CountTotalVertices() {
    if (_totalVerticesOfAllInteractions != 0)
        return;
    for (const auto& mesh : _meshFilters)
        _totalVerticesOfAllInteractions += mesh->VertexCount();
}

void OrvanaObjectVertexCounter::CountTotalVerticesOfAllAssets() {
    // Emptied first, so a repeated count does not list objects twice.
    orvanaObjects.clear();
    int total = 0;
    for (OrvanaObject* object : GetGameObject().GetComponentsInChildren<OrvanaObject>(true)) {
        orvanaObjects.emplace_back(object);
        object->CountTotalMeshVertices();
        total += object->GetTotalMeshVertices();
    }
    _totalVerticesOfAllAssets = total;
}

int OrvanaObjectVertexCounter::GetTotalVerticesOfAllAssets() {
    if (_totalVerticesOfAllAssets == 0)
        CountTotalVerticesOfAllAssets();
    return _totalVerticesOfAllAssets;
}

void VertexCalculator::CountAllVerticesInTheScene() {
    int total = 0;
    // A counter that is not set or is gone adds nothing to the sum.
    if (InteractionObjectVertexCounter* interactions = interactionCounter.Get()) {
        interactions->CountTotalVertices();
        total += interactions->GetTotalInteractionObjectVertices();
    }
    if (OrvanaObjectVertexCounter* objects = objectCounter.Get())
        total += objects->GetTotalVerticesOfAllAssets();
    _totalVertices = total;
}

}  // namespace orvana
