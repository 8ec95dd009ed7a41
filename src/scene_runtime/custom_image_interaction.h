// Image galleries: an interaction that shows the downloaded pictures of its image set, and the
// registry found on the scene object "Custom Image Facade". Showing them comes later.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "src/scene_loading/asset_load_data.h"
#include "src/scene_runtime/interaction_object.h"

namespace orvana {

class CustomImageInteraction : public InteractionObject {
public:
    void AddCustomImageData(std::vector<CustomImageData> images);
    void InitializeDisplay() { display_initialized_ = true; }
    const std::vector<CustomImageData>& Images() const { return images_; }
    bool IsDisplayInitialized() const { return display_initialized_; }

    void OnGazed(Player* gazedBy) override { (void)gazedBy; }

private:
    std::vector<CustomImageData> images_;
    bool display_initialized_ = false;
};

class CustomImageFacade : public engine::Component {
public:
    static constexpr std::string_view kObjectName = "Custom Image Facade";

    void RegisterInteraction(CustomImageInteraction* gallery) { galleries_.emplace_back(gallery); }
    const std::vector<engine::Handle<CustomImageInteraction>>& Galleries() const {
        return galleries_;
    }

private:
    std::vector<engine::Handle<CustomImageInteraction>> galleries_;
};

}  // namespace orvana
