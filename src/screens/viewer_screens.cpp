// The viewer screens' objects: the application shell (the app button goes back to the gallery),
// the diagnostics, the language manager, the player's body, the light, the loading panel with its
// progress rings, the objects the load chain fills (sky and quiz loaders, music, gallery sphere,
// object and interaction containers, ground menu), and the load driver wired to them.
#include "src/screens/viewer_screens.h"

#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/storage/preferences.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_style.h"
#include "engine/video/video_player.h"
#include "src/app_shell/exit_application_menu_item.h"
#include "src/browsing/browsing_context.h"
#include "src/configuration/prefs_key.h"
#include "src/localization/runtime_text_localization.h"
#include "src/localization/text_localization_manager.h"
#include "src/quiz/quiz_loader.h"
#include "src/scene_loading/scene_load_driver.h"
#include "src/scene_runtime/hud.h"
#include "src/screens/preview_panel.h"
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

// The loading card, in canvas units: the lesson's name above the rings, the caption, the info
// line and the connection's speed below them, the offline mark in its corner.
constexpr engine::Vector2 kLoadingCard{480, 400};
constexpr float kOuterRing = 170, kInnerRing = 136;

engine::Text* LoadingText(engine::World& world, std::string_view name, engine::GameObject& parent,
                          std::string_view text, screens::TextRole role, float y, float width,
                          float height) {
    engine::Text* label = screens::StyledText(world, name, parent, text, role);
    screens::Place(&label->GetGameObject(), 0, y, width, height);
    return label;
}

// Loading Canvas > Loading Panel > Progress Rings > RadialProgressBar (rings and texts below
// it): the widget hides the panel, two levels above itself, when the load is complete. The card
// stands 2 m ahead of the eye and moves with the view while the lesson loads, so that it reads
// the same in the flat windows and in each eye of the headset.
RadialProgressBar* ComposeLoadingPanel(engine::World& world) {
    engine::GameObject* canvas =
        screens::WorldCanvas(world, "Loading Canvas", nullptr, kLoadingCard);
    auto* follow = canvas->AddComponent<PanelInView>();
    follow->follow = true;
    engine::GameObject* panel = screens::Panel(world, ViewerObjectNames::LoadingPanel, *canvas);
    screens::Place(panel, 0, 0, kLoadingCard.x, kLoadingCard.y);
    // It shows progress and takes no input: the scene under it can be gazed at and tapped as soon
    // as the load ends, while the card lingers.
    panel->AddComponent<engine::CanvasGroup>()->blocksRaycasts = false;
    const float top = kLoadingCard.y / 2 - engine::ui_style::kPadding;
    const float inner_width = kLoadingCard.x - 2 * engine::ui_style::kPadding;
    LoadingText(world, "Lesson Name", *panel,
                engine::PlayerPrefs::GetString(PrefsKey::CurrentSceneName),
                screens::TextRole::Heading, top - 16, inner_width - 120, 32);
    // Offline, the card says so in its corner: the lesson is the copy kept on the device.
    if (IsOfflineMode()) {
        engine::Text* mark =
            screens::Badge(world, "Offline Mark", *panel, ComposedCaption::Offline);
        mark->GetGameObject().AddComponent<RuntimeTextLocalization>();
        engine::GameObject& badge = mark->GetGameObject().GetTransform().Parent()->GetGameObject();
        screens::Dock(&badge, {1, 1}, {-engine::ui_style::kSpacing, -engine::ui_style::kSpacing},
                      badge.GetComponent<engine::RectTransform>()->sizeDelta);
    }

    engine::GameObject* rings = UiObject(world, "Progress Rings", *panel);
    screens::Place(rings, 0, 30, inner_width, kOuterRing);
    engine::GameObject* widget = UiObject(world, RadialProgressBar::kObjectName, *rings);
    screens::Place(widget, 0, 0, inner_width, kOuterRing);

    // The rings one inside the other, the whole load's percentage inside them and the current
    // item's beside the outer ring in its colour (both read "100%" at the end, so they must not
    // sit together), the caption and the info line below.
    auto* progress = widget->AddComponent<RadialProgressBar>();
    progress->OutterLoadingBar = Ring(world, "Outer Ring", *widget, kOuterRing, kOuterRingColor);
    progress->LoadingBar = Ring(world, "Inner Ring", *widget, kInnerRing, {1, 1, 1, 1});
    progress->TextIndicator =
        LoadingText(world, "Percent Text", *widget, "0%", screens::TextRole::Title, 0, 96, 40);
    progress->SubPercentTextIndicator =
        LoadingText(world, "Sub Percent Text", *widget, "", screens::TextRole::Caption, 0, 64, 24);
    progress->SubPercentTextIndicator->color = kOuterRingColor;
    screens::Place(&progress->SubPercentTextIndicator->GetGameObject(), kOuterRing / 2 + 44, 0, 64,
                   24);
    engine::Text* caption =
        LoadingText(world, "Loading Caption", *widget, ComposedCaption::Loading,
                    screens::TextRole::Body, -kOuterRing / 2 - 22, inner_width, 26);
    caption->GetGameObject().AddComponent<LoadingTextAnimation>()->text = caption;
    progress->TextLoading = &caption->GetGameObject();
    progress->InfoText = LoadingText(world, "Info Text", *widget, "", screens::TextRole::Caption,
                                     -kOuterRing / 2 - 52, inner_width, 24);
    return progress;
}

// Ground Menu > Menu Items > its leaves. The items stay hidden until the menu opens them. The
// menu stands 2 m from the eye, 40 degrees below its level, facing it: out of the way of the
// scene (and of the stand points on the floor ahead, which the gaze must reach), in view as soon
// as the student looks down, and it comes along when they turn away from it.
engine::GameObject* ComposeGroundMenu(engine::World& world) {
    engine::GameObject* menu =
        screens::WorldCanvas(world, ViewerObjectNames::GroundMenu, nullptr, {420, 360});
    menu->AddComponent<HeadingFollower>()->elevation = -40;
    engine::GameObject* items = UiObject(world, "Menu Items", *menu);
    screens::Place(items, 0, 0, 420, 360);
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
    // However the steps counted, the card goes once the load has ended.
    engine::Handle<RadialProgressBar> rings(progress);
    loader->_onLoadAssetFinished.AddListener([rings] {
        if (RadialProgressBar* bar = rings.Get())
            bar->LoadEnded();
    });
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
    ComposePreviewPanel(world);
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
