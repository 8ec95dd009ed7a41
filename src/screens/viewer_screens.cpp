// The viewer screens' objects: the application shell (the app button goes back to the gallery),
// the diagnostics, the language manager, the player's body, the light, the loading panel with its
// progress rings, the objects the load chain fills (sky and quiz loaders, music, gallery sphere,
// object and interaction containers, ground menu), and the load driver wired to them.
#include "src/screens/viewer_screens.h"

#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "engine/video/video_player.h"
#include "src/app_shell/exit_application_menu_item.h"
#include "src/localization/runtime_text_localization.h"
#include "src/localization/text_localization_manager.h"
#include "src/quiz/quiz_loader.h"
#include "src/scene_loading/scene_load_driver.h"
#include "src/screens/screen_parts.h"
#include "src/screens/screen_sprites.h"
#include "src/screens/ui_composition.h"
#include "src/screens/viewer_load_chain.h"
#include "src/screens/viewer_network.h"
#include "src/screens/viewer_objects.h"
#include "src/screens/viewer_panels.h"
#include "src/screens/viewer_placement.h"
#include "src/screens/viewer_pointer.h"
#include "src/screens/viewer_quiz.h"
#include "src/screens/viewer_video.h"
#include "src/screens/viewer_vr.h"
#include "src/video/video_loader.h"
#include "src/widgets/loading_text_animation.h"
#include "src/widgets/radial_progress_bar.h"

namespace orvana {
namespace {

using screens::Label;
using screens::UiObject;

// The light's orientation until the scene document turns it.
const engine::Vector3 kDefaultLightRotation{50, -30, 0};

// The test video screen's link: one the local back end's video function knows.
constexpr std::string_view kTestVideoLink = "https://www.youtube.com/watch?v=OrvanaAir01";

// A progress ring: a ring sprite whose radial fill shows the share done (without a sprite the
// fill would be a solid disc over the percent text).
engine::Image* Ring(engine::World& world, std::string_view name, engine::GameObject& parent,
                    float size, engine::Color color) {
    engine::GameObject* object = UiObject(world, name, parent);
    screens::Place(object, 0, 0, size, size);
    auto* image = object->AddComponent<engine::Image>();
    image->sprite = screens::RingSprite(128, 0.14f);
    image->color = color;
    image->fillMethod = engine::Image::FillMethod::Radial360;
    image->fillAmount = 0;
    return image;
}

constexpr engine::Color kOuterRingColor{0.55f, 0.75f, 1, 1};

// Loading Canvas > Loading Panel > Progress Rings > RadialProgressBar (rings and texts below
// it): the widget hides the panel, two levels above itself, when the load is complete.
RadialProgressBar* ComposeLoadingPanel(engine::World& world) {
    engine::GameObject* canvas = world.CreateGameObject("Loading Canvas");
    canvas->AddComponent<engine::Canvas>()->renderMode =
        engine::Canvas::RenderMode::ScreenSpaceOverlay;
    engine::GameObject* panel = UiObject(world, ViewerObjectNames::LoadingPanel, *canvas);
    panel->AddComponent<engine::CanvasGroup>();
    engine::GameObject* rings = UiObject(world, "Progress Rings", *panel);
    engine::GameObject* widget = UiObject(world, RadialProgressBar::kObjectName, *rings);

    // The rings one inside the other, the whole load's percentage inside them and the current
    // item's beside the outer ring in its colour (both read "100%" at the end, so they must not
    // sit together), the caption and the info line below.
    auto* progress = widget->AddComponent<RadialProgressBar>();
    screens::Place(widget, 0, 20, 600, 260);
    progress->OutterLoadingBar = Ring(world, "Outer Ring", *widget, 170, kOuterRingColor);
    progress->LoadingBar = Ring(world, "Inner Ring", *widget, 136, {1, 1, 1, 1});
    progress->TextIndicator = Label(world, "Percent Text", *widget, "0%");
    progress->TextIndicator->fontSize = 22;
    screens::Place(&progress->TextIndicator->GetGameObject(), 0, 0, 120, 30);
    progress->SubPercentTextIndicator = Label(world, "Sub Percent Text", *widget, "");
    progress->SubPercentTextIndicator->fontSize = 14;
    progress->SubPercentTextIndicator->color = kOuterRingColor;
    screens::Place(&progress->SubPercentTextIndicator->GetGameObject(), 125, 0, 70, 24);
    engine::Text* caption = Label(world, "Loading Caption", *widget, ComposedCaption::Loading);
    screens::Place(&caption->GetGameObject(), 0, -105, 400, 26);
    caption->GetGameObject().AddComponent<LoadingTextAnimation>()->text = caption;
    progress->TextLoading = &caption->GetGameObject();
    progress->InfoText = Label(world, "Info Text", *widget, "");
    screens::Place(&progress->InfoText->GetGameObject(), 0, -130, 500, 24);
    return progress;
}

// Ground Menu > Menu Items > its leaves. The items stay hidden until the menu opens them.
engine::GameObject* ComposeGroundMenu(engine::World& world) {
    engine::GameObject* menu = world.CreateGameObject(std::string(ViewerObjectNames::GroundMenu));
    menu->AddComponent<engine::Canvas>();
    engine::GameObject* items = world.CreateGameObject("Menu Items", &menu->GetTransform());
    engine::GameObject* exit = UiObject(world, ViewerObjectNames::ExitItem, *items);
    exit->SetActive(false);
    exit->AddComponent<ExitApplicationMenuItem>();
    engine::Text* label = Label(world, "Label", *exit, ComposedCaption::ExitApplication);
    label->GetGameObject().AddComponent<RuntimeTextLocalization>();
    return menu;
}

}  // namespace

void ComposeViewerScreen(engine::World& world, const ViewerScreen& screen) {
    ComposeAppShell(world, NativeBackButton::Action::GO_TO_GALLERY);
    ComposeDiagnostics(world);
    world.CreateGameObject("Localization")
        ->AddComponent<TextLocalizationManager>()
        ->PopulateTextComponent(SharedTranslationTables());

    engine::GameObject* player = world.CreateGameObject(std::string(ViewerObjectNames::Player));
    player->SetTag(std::string(ViewerObjectNames::Player));
    player->GetTransform().SetPosition({0, SceneDataLoadProcess::kEyeHeight, 0});

    engine::GameObject* light = world.CreateGameObject(std::string(ViewerObjectNames::Light));
    light->GetTransform().SetEulerAngles(kDefaultLightRotation);

    RadialProgressBar* progress = ComposeLoadingPanel(world);
    ComposeNetworkConnectionInfo(world, *world.Find(ViewerObjectNames::LoadingPanel));

    auto* loader = world.CreateGameObject(std::string(ViewerObjectNames::SceneLoader))
                       ->AddComponent<LoadAssetsFromPersistenceFile>();
    loader->playerCapsule = player;
    loader->lightingObj = light;
    loader->_rpb = progress;
    loader->_quizLoader = world.CreateGameObject(std::string(ViewerObjectNames::QuizLoader))
                              ->AddComponent<QuizLoader>();
    engine::GameObject* groundMenu = ComposeGroundMenu(world);
    loader->_groundMenu = groundMenu;
    ComposeViewerObjects(world, *player, *groundMenu);
    ComposeScenePlacement(world, *loader);
    engine::GameObject* music = loader->BGMMusicObj.Get();
    ComposeViewerPointer(world, screen, *player,
                         music ? music->GetComponent<engine::AudioSource>() : nullptr);
    ComposeViewerPanels(world, *loader);
    ComposeViewerQuiz(world, *loader, *loader->_groundMenu);
    ComposeViewerVideo(world, screen, loader->_groundMenu.Get());
    ComposeViewerVr(world, screen, *player, *light, *loader);
    ComposeLoadChain(*loader, screen);
}

// A developer's screen: resolves one sample video link through the video function and plays it.
void ComposeTestVideoScreen(engine::World& world) {
    engine::GameObject* root = world.CreateGameObject("Test Video Screen");
    auto* screen = root->AddComponent<TestVideoScreen>();
    screen->videoUrl = std::string(kTestVideoLink);
    screen->loader = root->AddComponent<VideoLoader>();
    screen->videoPlayer = root->AddComponent<engine::VideoPlayer>();
}

void RegisterViewerScreens(engine::World& world) {
    RegisterArchiveLoaderTemplate(world);
    for (const ViewerScreen& screen : kViewerScreens) {
        world.RegisterScreen(std::string(screen.name),
                             [screen](engine::World& w) { ComposeViewerScreen(w, screen); });
    }
    world.RegisterScreen("TestVideoScreen", ComposeTestVideoScreen);
}

}  // namespace orvana
