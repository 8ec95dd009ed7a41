// Image galleries: an interaction that shows the downloaded pictures of its image set one at a
// time on its display planes, sized to each picture's proportions, with previous and next buttons;
// and the registry found on the scene object "Custom Image Facade" that hides and shows them all.
// A gallery keeps only a few decoded pictures (the most recently shown, up to a byte budget) and
// decodes the others again from their files on disk when their page comes.
#pragma once

#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <string>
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

    // The decoded pictures a gallery keeps: 32 MiB of RGBA8 (two 2048 x 2048 pictures, or eight
    // at 1024 x 1024), and always the shown one, however large.
    static constexpr std::size_t kDefaultDecodedBytes = std::size_t(32) << 20;

    std::vector<CustomImageData> customImageData;
    // The decoded pictures by page (0 to imageCount - 1, in the order of their "imageOrder"):
    // the shown one and the most recently shown others that fit maxDecodedBytes.
    std::map<int, std::shared_ptr<const engine::Texture>> customImages;
    std::size_t maxDecodedBytes = kDefaultDecodedBytes;
    int imageCount = 0;
    int currentIndex = 0;
    std::vector<engine::Handle<engine::MeshRenderer>> planes;
    engine::Handle<engine::RectTransform> rectTransform;
    engine::Handle<engine::GameObject> imagePivot;
    engine::Vector2 currentCanvasSize{0, 0};

    void AddCustomImageData(std::vector<CustomImageData> list);
    // Loads the pictures from disk and shows the first; called once, after AddCustomImageData.
    // A picture found in `decoded` (by its local path) is taken from there instead of being
    // decoded again.
    void InitializeDisplay(
        std::map<std::string, std::shared_ptr<const engine::Texture>>* decoded = nullptr);
    // 1 shows the next picture, -1 the previous one; paging wraps around both ways.
    void ChangePage(int step);
    // Shows the page's picture and makes it current; nothing changes when it cannot be read.
    void ChangePageIndex(int index);
    // Bytes of the decoded pictures kept now.
    std::size_t DecodedBytes() const { return decoded_bytes_; }

    // Galleries are paged with their buttons; the gaze does nothing.
    void OnGazed(Player* gazedBy) override { (void)gazedBy; }

    static engine::Event<const GalleryPageShown&>& AnyPageShown();

private:
    // The page's picture, decoded again from disk when it is not kept; null when it cannot be.
    std::shared_ptr<const engine::Texture> PictureOf(int index);
    // Keeps `picture` as the most recently shown, then drops the least recently shown others
    // until the kept ones fit the budget.
    void Keep(int index, std::shared_ptr<const engine::Texture> picture);

    std::vector<std::size_t> pages_;  // by page: the picture's entry in customImageData
    std::list<int> recent_;           // kept pages, most recently shown first
    std::size_t decoded_bytes_ = 0;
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
