#include "src/scene_runtime/custom_image_interaction.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/game_object.h"
#include "src/logging/log_handler.h"
#include "src/records/texture_files.h"

namespace orvana {

engine::Event<const GalleryPageShown&>& CustomImageInteraction::AnyPageShown() {
    static engine::Event<const GalleryPageShown&> event;
    return event;
}

void CustomImageInteraction::AddCustomImageData(std::vector<CustomImageData> list) {
    for (CustomImageData& image : list)
        customImageData.push_back(std::move(image));
}

void CustomImageInteraction::InitializeDisplay() {
    // A picture that cannot be read is left out; the readable ones become pages 0 to n - 1 in
    // the order of their "imageOrder", so paging never meets a gap.
    std::vector<std::pair<int, std::shared_ptr<const engine::Texture>>> loaded;
    for (const CustomImageData& image : customImageData) {
        std::shared_ptr<const engine::Texture> texture =
            OrvanaHelper::LoadTextureFromDisk(image.SavePath());
        if (!texture || texture->width <= 0 || texture->height <= 0) {
            LogHandler::WriteToViewerLog(
                "Custom image left out, it cannot be read : " + image.FileName() + "\n");
            continue;
        }
        loaded.emplace_back(image.Order(), std::move(texture));
    }
    std::stable_sort(loaded.begin(), loaded.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    customImages.clear();
    for (std::size_t page = 0; page < loaded.size(); ++page)
        customImages[static_cast<int>(page)] = std::move(loaded[page].second);
    imageCount = static_cast<int>(customImages.size());

    engine::Transform& root = GetGameObject().GetTransform();
    planes.clear();
    if (engine::Transform* pivot = root.Find(kPivotName)) {
        imagePivot = &pivot->GetGameObject();
        for (std::size_t i = 0; i < pivot->ChildCount(); ++i) {
            if (auto* renderer =
                    pivot->GetChild(i)->GetGameObject().GetComponent<engine::MeshRenderer>())
                planes.emplace_back(renderer);
        }
    }
    engine::Transform* canvas = root.Find(kCanvasPath);
    if (canvas) {
        rectTransform = canvas->GetGameObject().GetComponent<engine::RectTransform>();
        if (rectTransform)
            currentCanvasSize = rectTransform->sizeDelta;
    }

    if (imageCount <= 1 && canvas)
        canvas->GetGameObject().SetActive(false);
    if (imageCount == 0)
        return;
    ChangePageIndex(0);

    engine::Handle<CustomImageInteraction> self(this);
    const auto wire = [&](std::string_view path, int step) {
        engine::Transform* child = canvas ? canvas->Find(path) : nullptr;
        auto* button = child ? child->GetGameObject().GetComponent<engine::Button>() : nullptr;
        if (!button)
            return;
        button->onClick.AddListener([self, step] {
            if (CustomImageInteraction* gallery = self.Get())
                gallery->ChangePage(step);
        });
    };
    wire(kPrevPath, -1);
    wire(kNextPath, 1);
}

void CustomImageInteraction::ChangePage(int step) {
    if (imageCount == 0)
        return;
    currentIndex += step;
    if (currentIndex >= imageCount)
        currentIndex = 0;
    if (currentIndex < 0)
        currentIndex = imageCount - 1;
    ChangePageIndex(currentIndex);
}

void CustomImageInteraction::ChangePageIndex(int index) {
    const auto found = customImages.find(index);
    if (found == customImages.end())
        return;
    currentIndex = index;
    const std::shared_ptr<const engine::Texture>& picture = found->second;
    const float w = static_cast<float>(picture->width);
    const float h = static_cast<float>(picture->height);
    const float m = std::min(w, h);
    // The shorter side keeps the template's size; the longer one grows with the aspect ratio.
    if (engine::RectTransform* rect = rectTransform.Get())
        rect->sizeDelta = {currentCanvasSize.x * w / m, currentCanvasSize.y * h / m};
    if (engine::GameObject* pivot = imagePivot.Get())
        pivot->GetTransform().SetLocalScale({w / m, h / m, 1});
    for (const engine::Handle<engine::MeshRenderer>& plane : planes) {
        engine::MeshRenderer* renderer = plane.Get();
        if (!renderer)
            continue;
        const std::shared_ptr<const engine::Material> shared = renderer->SharedMaterial();
        auto material = shared ? std::make_shared<engine::Material>(*shared)
                               : std::make_shared<engine::Material>();
        material->mainTexture = picture;
        if (renderer->sharedMaterials.empty())
            renderer->sharedMaterials.push_back(std::move(material));
        else
            renderer->sharedMaterials.front() = std::move(material);
    }
    AnyPageShown().Invoke(
        {customImageData.empty() ? 0 : customImageData.front().InteractionId(), index, imageCount});
}

void CustomImageFacade::SetAllActive(bool active) {
    for (const engine::Handle<CustomImageInteraction>& interaction : interactions) {
        if (CustomImageInteraction* gallery = interaction.Get())
            gallery->GetGameObject().SetActive(active);
    }
}

}  // namespace orvana
