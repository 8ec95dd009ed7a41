// Image galleries on the built-in template: pictures loaded from disk in page order, paging that
// wraps both ways through the template's buttons, sizing to the picture's proportions, unreadable
// pictures left out, a bounded number of decoded pictures reloaded from disk as pages turn, and
// the facade that hides and shows every gallery.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/image/image_codec.h"
#include "src/scene_loading/scene_model.h"
#include "src/scene_runtime/custom_image_interaction.h"
#include "src/screens/interaction_templates.h"
#include "tests/support/temp_data_directory.h"

namespace orvana::testing {
namespace {

class CustomImageTest : public ::testing::Test {
protected:
    CustomImageTest() {
        RegisterInteractionTemplates(world);
        shown_ = CustomImageInteraction::AnyPageShown().AddListener(
            [this](const GalleryPageShown& page) { pages.push_back(page); });
    }
    ~CustomImageTest() override { CustomImageInteraction::AnyPageShown().RemoveListener(shown_); }

    // A PNG of w x h pixels on disk; `bytes` in place of a picture when given.
    CustomImageData Picture(int order, int w, int h, const std::string& bytes = "") {
        const std::string name = "p" + std::to_string(files_++) + ".png";
        std::string content = bytes;
        if (content.empty()) {
            engine::Texture texture{w, h, std::vector<unsigned char>(std::size_t(w) * h * 4, 90)};
            content = *engine::ImageCodec::EncodePng(texture);
        }
        std::ofstream(dir / name, std::ios::binary) << content;
        return CustomImageData(7, order, name, (dir / name).string());
    }

    CustomImageInteraction* Gallery(
        std::vector<CustomImageData> images,
        std::size_t budget = CustomImageInteraction::kDefaultDecodedBytes) {
        engine::GameObject* copy = world.Instantiate(
            *InteractionTemplatePath(static_cast<int>(InteractionKind::CustomImage)));
        auto* gallery = copy->AddComponent<CustomImageInteraction>();
        gallery->maxDecodedBytes = budget;
        gallery->AddCustomImageData(std::move(images));
        gallery->InitializeDisplay();
        return gallery;
    }

    static engine::GameObject& At(CustomImageInteraction& gallery, std::string_view path) {
        return gallery.GetGameObject().GetTransform().Find(path)->GetGameObject();
    }

    // The picture's width and height as the display shows it: the pivot's scale.
    static std::pair<float, float> Shape(CustomImageInteraction& gallery) {
        const engine::Vector3 scale = At(gallery, "Pivot").GetTransform().LocalScale();
        return {scale.x, scale.y};
    }

    engine::World world;
    TempDataDirectory data;
    const std::filesystem::path dir = data.Persistent();
    std::vector<GalleryPageShown> pages;

private:
    engine::ListenerId shown_ = 0;
    int files_ = 0;
};

TEST_F(CustomImageTest, ThreePicturesPageInOrderAndWrapBothWaysThroughTheButtons) {
    // Listed out of order: pages follow "imageOrder". Shapes tell the pictures apart.
    CustomImageInteraction* gallery =
        Gallery({Picture(2, 30, 10), Picture(0, 20, 10), Picture(1, 10, 40)});
    ASSERT_EQ(gallery->imageCount, 3);
    EXPECT_TRUE(At(*gallery, "Container/UI").ActiveSelf());
    EXPECT_EQ(Shape(*gallery), std::make_pair(2.0f, 1.0f)) << "order 0 first";

    engine::Button* next = At(*gallery, "Container/UI/Panel/Next").GetComponent<engine::Button>();
    engine::Button* prev = At(*gallery, "Container/UI/Panel/Prev").GetComponent<engine::Button>();
    const std::vector<std::pair<engine::Button*, std::pair<float, float>>> steps = {
        {next, {1, 4}},
        {next, {3, 1}},
        {next, {2, 1}},  // the last wraps to the first
        {prev, {3, 1}},  // the first wraps to the last
        {prev, {1, 4}}};
    for (const auto& [button, shape] : steps) {
        ASSERT_TRUE(button->Click());
        EXPECT_EQ(Shape(*gallery), shape) << "page " << gallery->currentIndex;
    }
    std::vector<int> shown;
    for (const GalleryPageShown& page : pages) {
        EXPECT_EQ(page.id, 7);
        EXPECT_EQ(page.count, 3);
        shown.push_back(page.index);
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 0, 2, 1}));

    // Both display planes carry the shown picture.
    ASSERT_EQ(gallery->planes.size(), 2u);
    for (const auto& plane : gallery->planes) {
        ASSERT_NE(plane->SharedMaterial(), nullptr);
        EXPECT_EQ(plane->SharedMaterial()->mainTexture, gallery->customImages.at(1));
    }
}

// Pictures decoded when their downloads were accepted are taken as they are, not read again: here
// the files hold no picture at all, and only the one not handed over is left out.
TEST_F(CustomImageTest, PicturesDecodedWhenAcceptedAreNotDecodedAgain) {
    const std::string broken = "\x89PNG\r\n\x1a\n not really";
    std::vector<CustomImageData> images = {Picture(1, 0, 0, broken), Picture(0, 0, 0, broken),
                                           Picture(2, 0, 0, broken)};
    auto wide = std::make_shared<const engine::Texture>(
        engine::Texture{40, 10, std::vector<unsigned char>(40 * 10 * 4, 1)});
    auto tall = std::make_shared<const engine::Texture>(
        engine::Texture{10, 20, std::vector<unsigned char>(10 * 20 * 4, 2)});
    std::map<std::string, std::shared_ptr<const engine::Texture>> decoded = {
        {images[0].SavePath(), tall}, {images[1].SavePath(), wide}, {"/elsewhere.png", tall}};

    engine::GameObject* copy =
        world.Instantiate(*InteractionTemplatePath(static_cast<int>(InteractionKind::CustomImage)));
    auto* gallery = copy->AddComponent<CustomImageInteraction>();
    gallery->AddCustomImageData(images);
    gallery->InitializeDisplay(&decoded);
    EXPECT_EQ(gallery->imageCount, 2) << "the third file cannot be read";
    EXPECT_EQ(gallery->customImages.at(0), wide) << "order 0 first, the very picture handed over";
    EXPECT_EQ(Shape(*gallery), std::make_pair(4.0f, 1.0f));
    EXPECT_EQ(decoded.size(), 1u) << "the gallery took its own pictures";
    EXPECT_TRUE(decoded.contains("/elsewhere.png"));
}

TEST_F(CustomImageTest, NavigationOnlyWithTwoOrMoreReadablePictures) {
    const std::string broken = "\x89PNG\r\n\x1a\n not really";
    struct Case {
        const char* what;
        std::vector<CustomImageData> images;
        int count;
        bool navigation;
    };
    const std::vector<Case> cases = {
        {"one picture", {Picture(0, 16, 9)}, 1, false},
        {"nothing readable",
         {Picture(0, 0, 0, broken), CustomImageData(7, 1, "gone.png", (dir / "gone.png").string())},
         0,
         false},
        {"none", {}, 0, false},
        {"one of three unreadable",
         {Picture(0, 16, 9), Picture(1, 0, 0, broken), Picture(2, 9, 16)},
         2,
         true},
        // More than are decoded together: the unreadable ones lie in later batches.
        {"two of nine unreadable, out of order",
         {Picture(8, 4, 4), Picture(7, 4, 4), Picture(6, 4, 4), Picture(5, 4, 4),
          Picture(4, 0, 0, broken), Picture(3, 4, 4), Picture(2, 4, 4), Picture(1, 4, 4),
          Picture(0, 0, 0, broken)},
         7,
         true},
    };
    for (const Case& c : cases) {
        pages.clear();
        CustomImageInteraction* gallery = Gallery(c.images);
        EXPECT_EQ(gallery->imageCount, c.count) << c.what;
        EXPECT_EQ(At(*gallery, "Container/UI").ActiveSelf(), c.navigation) << c.what;
        if (c.count == 0) {
            EXPECT_TRUE(pages.empty()) << c.what << ": nothing shown";
            EXPECT_EQ(gallery->planes.front()->SharedMaterial(), nullptr) << c.what;
            continue;
        }
        ASSERT_EQ(pages.size(), 1u) << c.what;
        EXPECT_EQ(pages.front().count, c.count) << c.what;
    }
    EXPECT_EQ(data.logged.back(), "Custom image left out, it cannot be read : p13.png");
    // The readable pictures page through without a gap.
    CustomImageInteraction* gallery =
        Gallery({Picture(0, 16, 9), Picture(1, 0, 0, broken), Picture(2, 9, 16)});
    gallery->ChangePage(1);
    EXPECT_NEAR(Shape(*gallery).second, 16.0f / 9, 1e-4);
    gallery->ChangePage(1);
    EXPECT_NEAR(Shape(*gallery).first, 16.0f / 9, 1e-4);
}

TEST_F(CustomImageTest, TheShorterSideKeepsTheTemplateSizeTheLongerGrows) {
    CustomImageInteraction* gallery = Gallery({Picture(0, 1920, 1080), Picture(1, 1080, 1920)});
    ASSERT_NE(gallery->rectTransform.Get(), nullptr);
    EXPECT_EQ(gallery->currentCanvasSize, engine::Vector2(100, 100));
    EXPECT_NEAR(gallery->rectTransform->sizeDelta.x, 177.78f, 0.01f);
    EXPECT_NEAR(gallery->rectTransform->sizeDelta.y, 100.0f, 1e-4);
    EXPECT_NEAR(Shape(*gallery).first, 1.7778f, 1e-4);
    EXPECT_EQ(At(*gallery, "Pivot").GetTransform().LocalScale().z, 1.0f);
    // Sizes start from the template's each time, not from the last picture's.
    gallery->ChangePage(1);
    EXPECT_NEAR(gallery->rectTransform->sizeDelta.x, 100.0f, 1e-4);
    EXPECT_NEAR(gallery->rectTransform->sizeDelta.y, 177.78f, 0.01f);
    EXPECT_NEAR(Shape(*gallery).second, 1.7778f, 1e-4);
}

TEST_F(CustomImageTest, OnlyTheRecentlyShownPicturesStayDecodedTheOthersComeBackFromDisk) {
    // Four pictures of 2 KiB each, told apart by their shapes; room for two.
    const std::vector<std::pair<int, int>> sizes = {{16, 32}, {32, 16}, {8, 64}, {64, 8}};
    std::vector<CustomImageData> images;
    for (int order = 0; order < 4; ++order)
        images.push_back(Picture(order, sizes[order].first, sizes[order].second));
    const std::string third = images[2].SavePath();
    CustomImageInteraction* gallery = Gallery(images, 2 * 512 * 4);
    auto kept = [&] {
        std::vector<int> decoded;
        for (const auto& [page, picture] : gallery->customImages)
            decoded.push_back(page);
        return decoded;
    };
    EXPECT_EQ(kept(), std::vector<int>{0}) << "set-up keeps only the first page's picture";
    const struct {
        int step;
        int shown;
        std::vector<int> kept;
    } steps[] = {
        {1, 1, {0, 1}},
        {1, 2, {1, 2}},   // page 0 is the least recently shown: dropped
        {-1, 1, {1, 2}},  // kept, not read again
        {-1, 0, {0, 1}},  // read again from disk
    };
    for (const auto& step : steps) {
        gallery->ChangePage(step.step);
        EXPECT_EQ(gallery->currentIndex, step.shown);
        const auto [w, h] = sizes[step.shown];
        const float m = static_cast<float>(std::min(w, h));
        EXPECT_EQ(Shape(*gallery), std::make_pair(w / m, h / m)) << "page " << step.shown;
        EXPECT_EQ(kept(), step.kept) << "page " << step.shown;
        EXPECT_LE(gallery->DecodedBytes(), gallery->maxDecodedBytes);
    }
    // A dropped picture whose file has gone is passed over, in either direction.
    std::filesystem::remove(third);
    gallery->ChangePage(-1);
    EXPECT_EQ(gallery->currentIndex, 3);
    gallery->ChangePage(-1);
    EXPECT_EQ(gallery->currentIndex, 1);
    EXPECT_EQ(data.logged.back(), "Custom image cannot be read again : p2.png");
    // The shown picture stays even when it alone is over the budget.
    CustomImageInteraction* tight = Gallery({Picture(0, 64, 64), Picture(1, 64, 64)}, 1);
    tight->ChangePage(1);
    EXPECT_EQ(tight->customImages.size(), 1u);
    EXPECT_EQ(tight->planes.front()->SharedMaterial()->mainTexture, tight->customImages.at(1));
}

TEST_F(CustomImageTest, TheFacadeHidesAndShowsEveryGallery) {
    auto* facade = world.CreateGameObject("Custom Image Facade")->AddComponent<CustomImageFacade>();
    CustomImageInteraction* first = Gallery({Picture(0, 4, 4)});
    CustomImageInteraction* second = Gallery({});
    CustomImageInteraction* gone = Gallery({});
    for (CustomImageInteraction* gallery : {first, second, gone})
        facade->RegisterInteraction(gallery);
    world.Destroy(&gone->GetGameObject());
    world.Step();
    // The quiz state finds the facade among the screen's interaction groups.
    const auto groups = world.FindObjectsOfType<IInteractionGroup>(true);
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0]->GroupKind(), InteractionGroupKind::CustomImages);
    groups[0]->Deactivate();
    EXPECT_FALSE(first->GetGameObject().ActiveSelf());
    EXPECT_FALSE(second->GetGameObject().ActiveSelf());
    groups[0]->Activate();
    EXPECT_TRUE(first->GetGameObject().ActiveSelf());
    EXPECT_TRUE(second->GetGameObject().ActiveSelf());
}

}  // namespace
}  // namespace orvana::testing
