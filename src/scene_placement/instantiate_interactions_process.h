// Step 10 of the load chain: each interaction of the document is copied from its kind's built-in
// template at the top level of the scene, placed, given its kind's behaviour component with the
// settings the document and the media steps provide, and registered with the interaction
// container and the kind's facade.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "src/scene_loading/asset_load_data.h"
#include "src/scene_loading/process.h"
#include "src/scene_loading/scene_model.h"

namespace orvana {

class InstantiateInteractionsProcess : public IProcess {
public:
    static constexpr std::string_view kInteractionTag = "Interaction";

    explicit InstantiateInteractionsProcess(std::shared_ptr<AssetLoadData> data)
        : data_(std::move(data)) {}

    engine::Task Execute() override;

    // Attaches and configures the kind's component on a placed copy and registers it; false for
    // a kind without a template.
    bool Configure(engine::GameObject& copy, const InteractionModel& model);

private:
    void Register(engine::GameObject& copy);

    std::shared_ptr<AssetLoadData> data_;
    std::vector<Object3DModel> objects_;
};

}  // namespace orvana
