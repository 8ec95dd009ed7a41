// The vertex counts of the placed interactions and objects, for the diagnostics.
#include "src/scene_placement/vertex_calculator.h"

#include <algorithm>

#include "engine/render/renderer.h"

namespace orvana {

// Adds up vertex counts from two sources: meshes registered one by one, and the OrvanaObject
// components found below a counter's own object. Both totals are cached with 0 meaning "not
// counted yet", and the calculator asks both counters and stores the sum.
void InteractionObjectVertexCounter::RegisterInteractionMeshToVertexCounter(
    engine::GameObject& obj) {
    for (engine::MeshFilter* filter : obj.GetComponentsInChildren<engine::MeshFilter>(true))
        RegisterInteractionMeshToVertexCounter(filter->sharedMesh);
}

void InteractionObjectVertexCounter::RegisterInteractionMeshToVertexCounter(
    std::shared_ptr<const engine::Mesh> mesh) {
    // Compares pointers, not contents: ten filters sharing one mesh of 500 vertices add 500, not
    // 5000. Null meshes are left out, so the sum can dereference each entry.
    if (mesh && std::find(mesh_filters_.begin(), mesh_filters_.end(), mesh) == mesh_filters_.end())
        mesh_filters_.push_back(std::move(mesh));
}

void InteractionObjectVertexCounter::CountTotalVertices() {
    // A non-zero total is final, so registration has to be finished before the first count.
    if (total_vertices_of_all_interactions_ != 0)
        return;
    for (const auto& mesh : mesh_filters_)
        total_vertices_of_all_interactions_ += mesh->VertexCount();
}

void OrvanaObjectVertexCounter::CountTotalVerticesOfAllAssets() {
    // Rebuilt on each count, so the list matches the objects that made up the latest total.
    orvanaObjects.clear();
    int total = 0;
    for (OrvanaObject* object : GetGameObject().GetComponentsInChildren<OrvanaObject>(true)) {
        orvanaObjects.emplace_back(object);
        object->CountTotalMeshVertices();
        total += object->GetTotalMeshVertices();
    }
    total_vertices_of_all_assets_ = total;
}

int OrvanaObjectVertexCounter::GetTotalVerticesOfAllAssets() {
    // A scene whose total really is 0 is searched again on each call.
    if (total_vertices_of_all_assets_ == 0)
        CountTotalVerticesOfAllAssets();
    return total_vertices_of_all_assets_;
}

void VertexCalculator::CountAllVerticesInTheScene() {
    int total = 0;
    // A counter that is not there contributes nothing: 1200 interaction vertices without an object
    // counter give 1200.
    if (InteractionObjectVertexCounter* interactions = interactionCounter.Get()) {
        interactions->CountTotalVertices();
        total += interactions->GetTotalInteractionObjectVertices();
    }
    if (OrvanaObjectVertexCounter* objects = objectCounter.Get())
        total += objects->GetTotalVerticesOfAllAssets();
    total_vertices_ = total;
}

}  // namespace orvana
