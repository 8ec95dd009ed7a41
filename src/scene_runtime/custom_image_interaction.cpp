// Pages skip pictures that cannot be decoded, and decoded pictures are kept most recent first
// within the byte budget, the one just shown always kept.
#include "src/scene_runtime/custom_image_interaction.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/run_event.h"
#include "src/logging/log_handler.h"
#include "src/records/texture_files.h"

namespace orvana {

// Runs a picture gallery: it sorts out the readable images, numbers them as pages and shows one at
// a time on the planes below a pivot. Image data is added first; initialisation then builds the
// page table, finds the scene parts, shows page 0 and connects the buttons. Paging fetches a
// picture from the cache or from disk, caches it, resizes the display to its shape and raises the
// page event. The page table, the cache, its recency list and its byte count all use the same page
// numbers and must change together.
engine::Event<const GalleryPageShown&>& CustomImageInteraction::AnyPageShown() {
    return engine::RunEvent<&CustomImageInteraction::AnyPageShown>();
}

void CustomImageInteraction::AddCustomImageData(std::vector<CustomImageData> list) {
    for (CustomImageData& image : list)
        customImageData.push_back(std::move(image));
}

namespace {

std::size_t PictureBytes(const engine::Texture& picture) {
    return picture.rgba.size();
}

// Moves the picture out and erases its entry, so a second image with the same path finds nothing
// here and is read from disk.
std::shared_ptr<const engine::Texture> TakeDecodedPicture(
    std::map<std::string, std::shared_ptr<const engine::Texture>>* decoded,
    const std::string& path) {
    if (!decoded)
        return nullptr;
    auto found = decoded->find(path);
    if (found == decoded->end())
        return nullptr;
    std::shared_ptr<const engine::Texture> picture = std::move(found->second);
    decoded->erase(found);
    return picture;
}

}  // namespace

// Call this after the image data has been added: the page table stores positions in that list, and
// images added later get no page.
void CustomImageInteraction::InitializeDisplay(
    std::map<std::string, std::shared_ptr<const engine::Texture>>* decoded) {
    // Each picture is decoded once (here, or when its download was accepted) to learn whether it
    // can be read; one that cannot is left out, and the readable ones become pages 0 to n - 1 in
    // the order of their "imageOrder", so paging never meets a gap. Only the first page's
    // picture is kept.
    struct Readable {
        int order;
        std::size_t image;
        std::shared_ptr<const engine::Texture> picture;
    };
    std::vector<Readable> readable;
    auto consider = [&](std::size_t i, std::shared_ptr<const engine::Texture> texture) {
        const CustomImageData& image = customImageData[i];
        if (!texture || texture->width <= 0 || texture->height <= 0) {
            LogHandler::WriteToViewerLog("Custom image left out, it cannot be read : " +
                                         image.FileName());
            return;
        }
        Readable entry{image.Order(), i, nullptr};
        // Only the lowest order seen so far may be the first page: keep that one alone.
        const bool first = std::none_of(readable.begin(), readable.end(),
                                        [&](const Readable& r) { return r.order <= entry.order; });
        // With orders 3, 1, 1 the first image keeps its picture, the second takes over and clears
        // it, and the third is listed without one. A tie goes to the earlier image, which is also
        // the one the stable sort puts first.
        if (first) {
            for (Readable& earlier : readable)
                earlier.picture.reset();
            entry.picture = std::move(texture);
        }
        readable.push_back(std::move(entry));
    };
    // Pictures handed over by their downloads are taken as they are; the others are read and
    // decoded side by side, and each picture is considered in the gallery's order.
    std::vector<std::shared_ptr<const engine::Texture>> handed(customImageData.size());
    std::vector<std::string> paths;
    std::vector<std::size_t> from_disk;
    for (std::size_t i = 0; i < customImageData.size(); ++i) {
        handed[i] = TakeDecodedPicture(decoded, customImageData[i].SavePath());
        if (!handed[i]) {
            paths.push_back(customImageData[i].SavePath());
            // Remembers which gallery position the k-th path belongs to.
            from_disk.push_back(i);
        }
    }
    std::size_t considered = 0;
    OrvanaHelper::LoadTexturesFromDisk(
        paths, [&](std::size_t k, std::shared_ptr<engine::Texture> texture) {
            // Handed-over pictures that precede this one are considered first. If images 1 and 3
            // of four come from disk, the first callback handles 0 and 1, the second 2 and 3. This
            // relies on the callbacks arriving in the order of the paths.
            for (; considered < from_disk[k]; ++considered)
                consider(considered, std::move(handed[considered]));
            consider(considered++, std::move(texture));
        });
    // Takes the handed-over pictures after the last one from disk, or all of them when nothing had
    // to be read.
    for (; considered < customImageData.size(); ++considered)
        consider(considered, std::move(handed[considered]));
    // Stable, so images of equal order keep their gallery order and the one picture that was kept
    // lands on page 0.
    std::stable_sort(readable.begin(), readable.end(),
                     [](const Readable& a, const Readable& b) { return a.order < b.order; });
    // The cache and its recency list are keyed by page number, so they are emptied before the
    // numbers are given out anew.
    customImages.clear();
    recent_.clear();
    decoded_bytes_ = 0;
    pages_.clear();
    for (std::size_t page = 0; page < readable.size(); ++page) {
        pages_.push_back(readable[page].image);
        if (readable[page].picture)
            Keep(static_cast<int>(page), std::move(readable[page].picture));
    }
    imageCount = static_cast<int>(pages_.size());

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
        // The template size is saved before the first page overwrites it; each page is scaled from
        // this value, so sizes don't build up from page to page.
        if (rectTransform)
            currentCanvasSize = rectTransform->sizeDelta;
    }

    // The canvas holds the paging buttons, which have no use with a single page or none.
    if (imageCount <= 1 && canvas)
        canvas->GetGameObject().SetActive(false);
    if (imageCount == 0)
        return;
    // Page 0 is already in the cache at this point, so showing it needs no second read from disk.
    ChangePageIndex(0);

    engine::Handle<CustomImageInteraction> self(this);
    const auto wire = [&](std::string_view path, int step) {
        engine::Transform* child = canvas ? canvas->Find(path) : nullptr;
        auto* button = child ? child->GetGameObject().GetComponent<engine::Button>() : nullptr;
        if (!button)
            return;
        // The listener holds a handle instead of a bare pointer, so a click after the gallery has
        // gone does nothing.
        button->onClick.AddListener([self, step] {
            if (CustomImageInteraction* gallery = self.Get())
                gallery->ChangePage(step);
        });
    };
    wire(kPrevPath, -1);
    wire(kNextPath, 1);
}

// Steps from the current page with wrap-around, trying at most as many pages as there are. On page
// 2 of 0 to 2, a step of 1 tries page 0 and, if that can't be read, page 1.
void CustomImageInteraction::ChangePage(int step) {
    // A picture that can no longer be read from disk is passed over in the same direction.
    int index = currentIndex;
    for (int tries = 0; tries < imageCount; ++tries) {
        index += step;
        if (index >= imageCount)
            index = 0;
        if (index < 0)
            index = imageCount - 1;
        ChangePageIndex(index);
        // The current index moves only when a picture was shown, so equality here is the sign of
        // success.
        if (currentIndex == index)
            return;
    }
}

// Returns the cached picture or reads it from disk, without caching it; that is left to the
// caller. The index must be a valid page, which ChangePageIndex checks first.
std::shared_ptr<const engine::Texture> CustomImageInteraction::PictureOf(int index) {
    if (const auto kept = customImages.find(index); kept != customImages.end())
        return kept->second;
    const CustomImageData& image = customImageData[pages_[static_cast<std::size_t>(index)]];
    std::shared_ptr<const engine::Texture> picture =
        OrvanaHelper::LoadTextureFromDisk(image.SavePath());
    if (!picture || picture->width <= 0 || picture->height <= 0) {
        LogHandler::WriteToViewerLog("Custom image cannot be read again : " + image.FileName());
        return nullptr;
    }
    return picture;
}

void CustomImageInteraction::Keep(int index, std::shared_ptr<const engine::Texture> picture) {
    if (const auto kept = customImages.find(index); kept != customImages.end()) {
        // A page that is shown again moves to the front, and its old bytes come off before the new
        // ones are added, so it is neither listed nor counted twice.
        recent_.remove(index);
        decoded_bytes_ -= PictureBytes(*kept->second);
    }
    decoded_bytes_ += PictureBytes(*picture);
    customImages[index] = std::move(picture);
    recent_.push_front(index);
    // The one just shown stays whatever its size.
    while (decoded_bytes_ > maxDecodedBytes && recent_.size() > 1) {
        // With a budget of 100, a new picture of 60 beside an older one of 50 makes 110, so the
        // older is dropped and 60 remain. A new one of 120 pushes out the rest and stays alone.
        const int oldest = recent_.back();
        recent_.pop_back();
        const auto dropped = customImages.find(oldest);
        decoded_bytes_ -= PictureBytes(*dropped->second);
        customImages.erase(dropped);
    }
}

// An index out of range or an unreadable picture leaves the page, the cache and the display
// untouched.
void CustomImageInteraction::ChangePageIndex(int index) {
    if (index < 0 || index >= imageCount)
        return;
    std::shared_ptr<const engine::Texture> picture = PictureOf(index);
    if (!picture)
        return;
    currentIndex = index;
    // Passes a shared copy, as the picture is still needed below for its size and as the texture.
    Keep(index, picture);
    const float w = static_cast<float>(picture->width);
    const float h = static_cast<float>(picture->height);
    // Not zero, because pictures without a positive width and height were turned away earlier. For
    // 1600 by 800 it is 800, which gives factors of 2 and 1.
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
        // The texture goes into a copy of the material, so other renderers that share the original
        // keep their look.
        auto material = shared ? std::make_shared<engine::Material>(*shared)
                               : std::make_shared<engine::Material>();
        material->mainTexture = picture;
        // Only the first material slot is replaced; further slots stay as they are.
        if (renderer->sharedMaterials.empty())
            renderer->sharedMaterials.push_back(std::move(material));
        else
            renderer->sharedMaterials.front() = std::move(material);
    }
    // The event carries the interaction id of the first image for the whole gallery.
    AnyPageShown().Invoke(
        {customImageData.empty() ? 0 : customImageData.front().InteractionId(), index, imageCount});
}

// Switches the galleries' whole game objects on or off, passing over handles whose gallery no
// longer exists.
void CustomImageFacade::SetAllActive(bool active) {
    for (const engine::Handle<CustomImageInteraction>& interaction : interactions) {
        if (CustomImageInteraction* gallery = interaction.Get())
            gallery->GetGameObject().SetActive(active);
    }
}

}  // namespace orvana
