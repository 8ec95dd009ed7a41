#include "src/scene_runtime/custom_image_interaction.h"

#include <utility>

namespace orvana {

void CustomImageInteraction::AddCustomImageData(std::vector<CustomImageData> images) {
    for (CustomImageData& image : images)
        images_.push_back(std::move(image));
}

}  // namespace orvana
