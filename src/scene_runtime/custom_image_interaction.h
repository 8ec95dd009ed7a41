// Image galleries: an interaction that shows the downloaded pictures of its image set one at a
// time on its display planes, sized to each picture's proportions, with previous and next buttons;
// and the registry found on the scene object "Custom Image Facade" that hides and shows them all.
#pragma once

#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui.h"
#include "src/scene_loading/asset_load_data.h"
#include "src/scene_runtime/interaction_object.h"
#include "src/scene_runtime/scene_instance.h"
#include "src/scene_runtime/state_collaborators.h"

namespace orvana {

// A gallery showed one of its pictures: `index` of `count`.
struct GalleryPageShown {
    int id = 0;  // the interaction's scene id
    int index = 0;
    int count = 0;
};

class CustomImageInteraction : public InteractionObject {
public:
    // The names in the interaction's template.
    static constexpr std::string_view kPivotName = "Pivot";
    static constexpr std::string_view kCanvasPath = "Container/UI";
    static constexpr std::string_view kPrevPath = "Panel/Prev";
    static constexpr std::string_view kNextPath = "Panel/Next";

    std::vector<CustomImageData> customImageData;
    // The readable pictures by page, 0 to imageCount - 1, in the order of their "imageOrder".
    std::map<int, std::shared_ptr<const engine::Texture>> customImages;
    int imageCount = 0;
    int currentIndex = 0;
    std::vector<engine::Handle<engine::MeshRenderer>> planes;
    engine::Handle<engine::RectTransform> rectTransform;
    engine::Handle<engine::GameObject> imagePivot;
    engine::Vector2 currentCanvasSize{0, 0};

    void AddCustomImageData(std::vector<CustomImageData> list);
    // Loads the pictures from disk and shows the first; called once, after AddCustomImageData.
    void InitializeDisplay();
    // 1 shows the next picture, -1 the previous one; paging wraps around both ways.
    void ChangePage(int step);
    void ChangePageIndex(int index);

    // Galleries are paged with their buttons; the gaze does nothing.
    void OnGazed(Player* gazedBy) override { (void)gazedBy; }

    static engine::Event<const GalleryPageShown&>& AnyPageShown();
};

class CustomImageFacade : public SceneInstance<CustomImageFacade>, public IInteractionGroup {
public:
    static constexpr std::string_view kObjectName = "Custom Image Facade";

    std::vector<engine::Handle<CustomImageInteraction>> interactions;

    void RegisterInteraction(CustomImageInteraction* interaction) {
        interactions.emplace_back(interaction);
    }
    // Shows or hides the objects of every registered gallery (the quiz state hides them).
    InteractionGroupKind GroupKind() const override { return InteractionGroupKind::CustomImages; }
    void Activate() override { SetAllActive(true); }
    void Deactivate() override { SetAllActive(false); }

private:
    void SetAllActive(bool active);
};

}  // namespace orvana
