// The gallery layout's item and page templates and a composed gallery view with its pagination,
// for tests.
#pragma once

#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "src/gallery/gallery_view.h"
#include "src/widgets/indexed_pagination.h"
#include "src/widgets/page_swiper.h"

namespace orvana::testing {

// Builds the objects that gallery tests run against. The first function registers a page template
// and an item template with the world, and the second composes a view with its strip, swiper and
// pagination. The view holds the templates only by name, so they must be registered in the same
// world before it builds its pages. An item has its button on the root, the image under a mask and
// both texts under a shared background.
inline void RegisterGalleryTemplates(engine::World& world) {
    world.RegisterTemplate("Test/Page", [](engine::World& w) {
        engine::GameObject* page = w.CreateGameObject("Page");
        page->AddComponent<engine::RectTransform>();
        return page;
    });
    world.RegisterTemplate("Test/Item", [](engine::World& w) {
        engine::GameObject* item = w.CreateGameObject("Item");
        item->AddComponent<engine::Button>();
        engine::GameObject* mask = w.CreateGameObject("Thumbnail Mask", &item->GetTransform());
        w.CreateGameObject("Thumbnail", &mask->GetTransform())->AddComponent<engine::Image>();
        engine::GameObject* texts = w.CreateGameObject("Text Background", &item->GetTransform());
        w.CreateGameObject("Name", &texts->GetTransform())->AddComponent<engine::Text>();
        w.CreateGameObject("Author", &texts->GetTransform())->AddComponent<engine::Text>();
        return item;
    });
}

template <class View>
View* MakeGalleryView(engine::World& world, int itemPerPage) {
    // The scope stays open until the return, so the fields below are set before the components
    // wake.
    engine::World::BuildScope build(world);
    engine::GameObject* strip = world.CreateGameObject("Strip");
    strip->AddComponent<engine::RectTransform>();
    auto* pagination = world.CreateGameObject("Pagination")->AddComponent<IndexedPagination>();
    auto* swiper = strip->AddComponent<IndexedPageSwiper>();
    swiper->indexedPagination = pagination;
    auto* view = world.CreateGameObject("View")->AddComponent<View>();
    view->itemPerPage = itemPerPage;
    view->galleryParent = strip;
    view->indexedPagination = pagination;
    view->pageSwiper = swiper;
    view->galleryItem = "Test/Item";
    view->galleryItemPanel = "Test/Page";
    // One pixel wide, so a test can tell it by its width from a downloaded thumbnail, which is two
    // wide.
    auto fallback = std::make_shared<engine::Texture>();
    fallback->width = fallback->height = 1;
    fallback->rgba = {9, 9, 9, 255};
    view->fallbackTexture = fallback;
    return view;
}

}  // namespace orvana::testing
