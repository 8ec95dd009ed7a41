// The gallery with a classroom of 500 scenes: laying the list out on its pages, a page change by
// the page buttons (one frame), and the frames of a swipe's snap. Thumbnails come from the fake
// transport at once, so the numbers are the gallery's own work.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/image/image_codec.h"
#include "engine/net/fake_transport.h"
#include "engine/net/http.h"
#include "engine/storage/data_directory.h"
#include "engine/storage/preferences.h"
#include "src/gallery/gallery_view.h"
#include "src/widgets/indexed_pagination.h"
#include "src/widgets/page_swiper.h"

namespace {

using namespace orvana;

// A thumbnail of the size the content guide recommends (320x180).
std::string Thumbnail() {
    engine::Texture texture;
    texture.width = 320;
    texture.height = 180;
    texture.rgba.resize(320 * 180 * 4);
    for (std::size_t i = 0; i < texture.rgba.size(); ++i)
        texture.rgba[i] = static_cast<unsigned char>((i * 7) % 251);
    return *engine::ImageCodec::EncodePng(texture);
}

struct Gallery {
    std::filesystem::path root = std::filesystem::temp_directory_path() /
                                 ("orvana-gallery-bench-" + std::to_string(::getpid()));
    engine::World world;
    GalleryClassroomSceneView* view = nullptr;
    SceneListModel scenes;

    explicit Gallery(int count) {
        engine::DataDirectory::Configure(root);
        engine::PlayerPrefs::Open(root / "prefs.sqlite");
        engine::FakeTransport::Install().ReplyToPrefix("http", engine::FakeReply::Ok(Thumbnail()),
                                                       engine::FakeTransport::kAlways);
        world.SetNetworkPhase([] { engine::Http::Poll(0); });
        world.RegisterTemplate("Page", [](engine::World& w) {
            engine::GameObject* page = w.CreateGameObject("Page");
            page->AddComponent<engine::RectTransform>();
            return page;
        });
        world.RegisterTemplate("Item", [](engine::World& w) {
            engine::GameObject* item = w.CreateGameObject("Item");
            item->AddComponent<engine::Button>();
            engine::GameObject* mask = w.CreateGameObject("Thumbnail Mask", &item->GetTransform());
            w.CreateGameObject("Thumbnail", &mask->GetTransform())->AddComponent<engine::Image>();
            engine::GameObject* texts =
                w.CreateGameObject("Text Background", &item->GetTransform());
            w.CreateGameObject("Name", &texts->GetTransform())->AddComponent<engine::Text>();
            w.CreateGameObject("Author", &texts->GetTransform())->AddComponent<engine::Text>();
            return item;
        });
        {
            engine::World::BuildScope build(world);
            engine::GameObject* strip = world.CreateGameObject("Strip");
            strip->AddComponent<engine::RectTransform>();
            auto* pagination =
                world.CreateGameObject("Pagination")->AddComponent<IndexedPagination>();
            auto* swiper = strip->AddComponent<IndexedPageSwiper>();
            swiper->indexedPagination = pagination;
            view = world.CreateGameObject("View")->AddComponent<GalleryClassroomSceneView>();
            view->itemPerPage = 6;
            view->galleryParent = strip;
            view->indexedPagination = pagination;
            view->pageSwiper = swiper;
            view->galleryItem = "Item";
            view->galleryItemPanel = "Page";
        }
        for (int i = 0; i < count; ++i) {
            SceneFacadeModel scene("Latihan " + std::to_string(i), "Sari Wulandari");
            scene.owner_uid = "sari-wulandari";
            scenes.scene_list.push_back(scene);
        }
        world.Step();
    }
    ~Gallery() {
        engine::Http::SetTransport(nullptr);
        engine::PlayerPrefs::Close();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

void BM_GalleryLayout(benchmark::State& state) {
    Gallery gallery(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        gallery.view->UpdateDisplay(gallery.scenes);
        gallery.world.Step();  // the old pages go at the end of the frame
    }
}
BENCHMARK(BM_GalleryLayout)->Arg(500)->Unit(benchmark::kMillisecond);

// The frames after a list arrives, while its items set up one after another, each with its
// thumbnail: `frames` per list, and the time per frame.
void BM_GalleryFramesWhileThumbnailsArrive(benchmark::State& state) {
    Gallery gallery(static_cast<int>(state.range(0)));
    long frames = 0;
    long tiles = 0;
    GalleryEvents::TileShown().AddListener([&](const std::string&, int) { ++tiles; });
    for (auto _ : state) {
        tiles = 0;
        gallery.view->UpdateDisplay(gallery.scenes);
        while (tiles < state.range(0)) {
            gallery.world.Step();
            ++frames;
        }
    }
    state.counters["frames"] =
        static_cast<double>(frames) / static_cast<double>(state.iterations());
    GalleryEvents::TileShown().RemoveAllListeners();
}
BENCHMARK(BM_GalleryFramesWhileThumbnailsArrive)->Arg(500)->Unit(benchmark::kMillisecond);

// One frame after a page button: the strip jumps a page while the items keep setting up.
void BM_GalleryPageChangeFrame(benchmark::State& state) {
    Gallery gallery(static_cast<int>(state.range(0)));
    gallery.view->UpdateDisplay(gallery.scenes);
    IndexedPagination* pagination = gallery.view->indexedPagination.Get();
    for (auto _ : state) {
        if (pagination->GetCurrentPage() == pagination->GetPageCount())
            pagination->GoToFirstPage();
        else
            pagination->NextPage();
        gallery.world.Step();
    }
}
BENCHMARK(BM_GalleryPageChangeFrame)->Arg(500)->Unit(benchmark::kMicrosecond);

// The frames of a swipe: drag, release, and the half-second snap to the next page.
void BM_GallerySwipeFrames(benchmark::State& state) {
    Gallery gallery(static_cast<int>(state.range(0)));
    gallery.view->UpdateDisplay(gallery.scenes);
    IndexedPageSwiper* swiper = gallery.view->pageSwiper.Get();
    IndexedPagination* pagination = gallery.view->indexedPagination.Get();
    long frames = 0;
    for (auto _ : state) {
        if (pagination->GetCurrentPage() == pagination->GetPageCount()) {
            pagination->GoToFirstPage();
            swiper->ResetPanel();
        }
        engine::PointerEventData drag{{960, 0}, {200, 0}};
        swiper->OnDrag(drag);
        swiper->OnEndDrag(drag);
        while (swiper->IsMoving()) {
            gallery.world.Step();
            ++frames;
        }
    }
    state.counters["frames"] =
        static_cast<double>(frames) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GallerySwipeFrames)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
