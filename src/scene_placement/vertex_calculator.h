// Diagnostics of the scene's size: the vertex counts of the placed interactions (registered
// during interaction placement) and of the placed 3D objects, and their sum.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/render/mesh.h"
#include "src/scene_runtime/orvana_object.h"

namespace orvana {

class InteractionObjectVertexCounter : public engine::Component {
public:
    // Registers every mesh of the object's hierarchy, each once.
    void RegisterInteractionMeshToVertexCounter(engine::GameObject& obj);
    void RegisterInteractionMeshToVertexCounter(std::shared_ptr<const engine::Mesh> mesh);
    // Sums the registered meshes' vertices, only while the total is still 0.
    void CountTotalVertices();
    int GetTotalInteractionObjectVertices() const { return total_vertices_of_all_interactions_; }
    std::size_t MeshCount() const { return mesh_filters_.size(); }

private:
    std::vector<std::shared_ptr<const engine::Mesh>> mesh_filters_;
    int total_vertices_of_all_interactions_ = 0;
};

class OrvanaObjectVertexCounter : public engine::Component {
public:
    void CountTotalVerticesOfAllAssets();
    // The total, counting first while it is 0.
    int GetTotalVerticesOfAllAssets();

    std::vector<engine::Handle<OrvanaObject>> orvanaObjects;

private:
    int total_vertices_of_all_assets_ = 0;
};

class VertexCalculator : public engine::Component {
public:
    engine::Handle<InteractionObjectVertexCounter> interactionCounter;
    engine::Handle<OrvanaObjectVertexCounter> objectCounter;

    void CountAllVerticesInTheScene();
    int TotalVertices() const { return total_vertices_; }

private:
    int total_vertices_ = 0;
};

}  // namespace orvana
