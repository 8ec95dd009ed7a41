// Both compositions wire every reference the video components need here, so the components
// never search the screen for their parts.
#include "src/screens/viewer_video.h"

#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/render/follow_camera.h"
#include "engine/render/primitives.h"
#include "engine/render/renderer.h"
#include "engine/storage/preferences.h"
#include "engine/ui/text_measure.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_style.h"
#include "engine/video/video_player.h"
#include "engine/video/video_texture.h"
#include "src/configuration/prefs_key.h"
#include "src/configuration/viewer_settings.h"
#include "src/scene_runtime/hud.h"
#include "src/screens/screen_sprites.h"
#include "src/screens/ui_composition.h"
#include "src/screens/viewer_screens.h"
#include "src/video/video.h"
#include "src/video/video360.h"
#include "src/video/video360_interaction.h"
#include "src/video/video_interaction.h"
#include "src/video/video_reports.h"
#include "src/video/video_speed_monitor.h"
#include "src/vr_input/bluetooth_controller_button.h"

namespace orvana {
namespace {

namespace style = engine::ui_style;

// The video controls' row, in canvas units (read as an overlay's at 2 m; a flat video's keeps
// that size from any distance).
constexpr float kRowWidth = 560;
constexpr float kFlatRowWidth = 440;
constexpr float kRowHeight = 72;
constexpr float kControl = 48;
constexpr float kTimeWidth = 64;
constexpr float kBarHeight = 14;
constexpr float kNoticeWidth = 520;

// The 360 picture's sphere: far inside the camera's far plane, well outside anything near.
constexpr float kSphereRadius = 100;

// The new object joins the parent's own world and hangs under its transform, so it moves with the
// parent.
engine::GameObject* Child(engine::GameObject& parent, std::string name) {
    return parent.GetWorld().CreateGameObject(std::move(name), &parent.GetTransform());
}

// A hidden notice card with one line of text: it stands 2 m in front of the student while shown.
engine::GameObject* Notice(engine::World& world, std::string name, std::string text) {
    engine::GameObject* notice =
        screens::WorldCard(world, name, nullptr, {kNoticeWidth, 100}, false);
    notice->AddComponent<PanelInView>();
    engine::Text* label =
        screens::StyledText(world, "Text", *notice, text, screens::TextRole::Heading);
    screens::Place(&label->GetGameObject(), 0, 0, kNoticeWidth - 2 * style::kPadding, 60);
    screens::LayOutCard(*notice, {&label->GetGameObject()}, {});
    notice->AddComponent<VideoNotice>();
    return notice;
}

// Takes a handle because the facade events can fire long after composition. If the notice object
// is gone, or carries no VideoNotice, the call does nothing.
void ShowNotice(const engine::Handle<engine::GameObject>& notice) {
    if (auto* object = notice.Get())
        if (auto* show = object->GetComponent<VideoNotice>())
            show->Show();
}

// Compares the stored scene loader name exactly, so any other value counts as not being in headset
// mode. Callers copy the answer into a component, so a later change of the preference does not
// reach controls that are already built.
bool HeadsetMode() {
    return engine::PlayerPrefs::GetString(PrefsKey::CurrentSceneLoader) == "VRSceneLoader";
}

// A round control of the row: its background (the state tints show on it) and its icon.
engine::Button* RoundControl(engine::World& world, engine::GameObject& row, std::string name,
                             screens::Icon icon, screens::ButtonLook look,
                             engine::Image** iconImage = nullptr) {
    // No caption: the icon says it.
    engine::GameObject& object = *screens::UiObject(world, name, row);
    auto* button = object.AddComponent<engine::Button>();
    screens::Place(&object, 0, 0, kControl, kControl);
    screens::DressButton(object, look);
    object.GetComponent<engine::Image>()->cornerRadius = kControl / 2;
    engine::GameObject* picture = screens::UiObject(world, "Icon", object);
    screens::Place(picture, 0, 0, 26, 26);
    auto* image = picture->AddComponent<engine::Image>();
    image->sprite = screens::IconSprite(icon);
    image->color = style::kText;
    if (iconImage)
        *iconImage = image;
    return button;
}

// The play/pause button: a round Button whose click toggles its PlayPauseSprite, which swaps the
// button's icon between play and pause; offline it shows its notice above the row.
PlayPauseSprite* PlayPauseButton(engine::World& world, engine::GameObject& controls) {
    engine::Image* icon = nullptr;
    engine::Button* button = RoundControl(world, controls, "Play Pause Button", screens::Icon::Play,
                                          screens::ButtonLook::Primary, &icon);
    engine::GameObject* object = &button->GetGameObject();
    auto* sprite = object->AddComponent<PlayPauseSprite>();
    sprite->image = icon;
    sprite->playSprite = screens::IconSprite(screens::Icon::Play);
    sprite->pauseSprite = screens::IconSprite(screens::Icon::Pause);
    // A controller press takes the button's own action.
    auto* controller = object->AddComponent<BluetoothControllerButton>();
    controller->button = button;
    controller->UseButtonEvent();
    engine::Handle<PlayPauseSprite> handle(sprite);
    button->onClick.AddListener([handle] {
        if (auto* toggle = handle.Get())
            toggle->Toggle();
    });
    // The offline notice is a chip above the controls' row, on the row's canvas.
    engine::GameObject* offline = screens::UiObject(world, "Offline Canvas", controls, false);
    auto* chip = offline->AddComponent<engine::Image>();
    chip->color = style::kWarning;
    chip->cornerRadius = style::kControlRadius;
    engine::Text* text = screens::StyledText(
        world, "Text", *offline, "This video cannot be played offline.", screens::TextRole::Body);
    text->color = style::kTextOnLight;
    const float width = engine::TextMeasure::Width(text->GetText(), style::kBodyFontSize) + 32;
    screens::Dock(offline, {0.5f, 1}, {0, 48}, {width, 40});
    screens::Place(&text->GetGameObject(), 0, 0, width - 16, 36);
    sprite->offlineCanvas = offline;
    return sprite;
}

// The controls' row on its canvas (the canvas's own card): play/pause, the current time, the
// progress bar (a press on it skips there), the total time and, for the 360 player, its close
// button; the progress fill's image.
struct ControlRow {
    PlayPauseSprite* playPause = nullptr;
    engine::Image* progress = nullptr;
    engine::Text* current = nullptr;
    engine::Text* total = nullptr;
    engine::Button* close = nullptr;
};

ControlRow ComposeControlRow(engine::World& world, engine::GameObject& controls, float width,
                             bool closable) {
    ControlRow row;
    screens::DressPanel(controls);
    controls.GetComponent<engine::RectTransform>()->sizeDelta = {width, kRowHeight};
    row.playPause = PlayPauseButton(world, controls);
    row.current =
        screens::StyledText(world, "Current Time", controls, "", screens::TextRole::Caption);
    row.current->color = style::kText;
    engine::GameObject* track = screens::UiObject(world, "Progress Track", controls);
    auto* back = track->AddComponent<engine::Image>();
    back->color = style::kTrack;
    back->cornerRadius = kBarHeight / 2;
    engine::GameObject* bar = screens::UiObject(world, "Progress Bar", controls);
    row.progress = bar->AddComponent<engine::Image>();
    row.progress->color = style::kPrimary;
    row.progress->cornerRadius = kBarHeight / 2;
    row.progress->fillMethod = engine::Image::FillMethod::Horizontal;
    row.progress->fillAmount = 0;
    row.total = screens::StyledText(world, "Total Time", controls, "", screens::TextRole::Caption);
    row.total->color = style::kText;
    if (closable) {
        row.close = RoundControl(world, controls, "Close Button", screens::Icon::Close,
                                 screens::ButtonLook::Secondary);
    }
    // Left to right from the row's left edge.
    const float bar_width = width - 2 * style::kSpacing - kControl - 2 * kTimeWidth - 4 * 8 -
                            (closable ? kControl + 8 : 0);
    float x = -width / 2 + style::kSpacing;
    auto next = [&x](engine::GameObject* object, float across, float height) {
        screens::Place(object, x + across / 2, 0, across, height);
        x += across + 8;
    };
    next(&row.playPause->GetGameObject(), kControl, kControl);
    next(&row.current->GetGameObject(), kTimeWidth, 28);
    screens::Place(track, x + bar_width / 2, 0, bar_width, kBarHeight);
    next(bar, bar_width, kBarHeight);
    next(&row.total->GetGameObject(), kTimeWidth, 28);
    if (row.close)
        next(&row.close->GetGameObject(), kControl, kControl);
    return row;
}

// The surface a video is shown on: a hidden child drawing `mesh`, to which the player's
// frames are copied once it plays.
engine::MeshRenderer* VideoSurface(engine::GameObject& parent, std::string name,
                                   std::shared_ptr<const engine::Mesh> mesh,
                                   const engine::Handle<engine::VideoPlayer>& player) {
    // The handle `player` must already refer to the VideoPlayer whose frames are wanted, so
    // callers add that component before they build the surface.
    engine::GameObject* surface = Child(parent, std::move(name));
    surface->AddComponent<engine::MeshFilter>()->sharedMesh = std::move(mesh);
    auto* renderer = surface->AddComponent<engine::MeshRenderer>();
    // Each surface gets a material of its own; with a shared one, a frame set for one video could
    // appear on another.
    auto material = std::make_shared<engine::Material>();
    material->name = "Video";
    material->shader = engine::Material::kUnlitShader;  // the picture carries its own light
    renderer->sharedMaterials.push_back(std::move(material));
    // The renderer is switched off and the object left active, so the VideoTexture beside it stays
    // on an active object while nothing is drawn.
    renderer->SetEnabled(false);
    auto* texture = surface->AddComponent<engine::VideoTexture>();
    texture->videoPlayer = player;
    texture->targetRenderer = renderer;
    return renderer;
}

// Puts a second VideoPlayer on a child object for a separate audio track, apart from the picture's
// player. The returned guard already refers to it, so callers read guard->audioPlayer instead of
// searching for the component.
AudioPlayerController* AudioTrack(engine::GameObject& parent) {
    engine::GameObject* track = Child(parent, "Audio Track");
    auto* guard = track->AddComponent<AudioPlayerController>();
    guard->audioPlayer = track->AddComponent<engine::VideoPlayer>();
    return guard;
}

}  // namespace

void ComposeFlatVideoPlayer(engine::GameObject& root, engine::GameObject& player) {
    engine::GameObject* indicator = Child(root, std::string(VideoInteraction::kAudioIndicatorName));
    indicator->SetActive(false);

    auto* video = player.AddComponent<Video>();
    player.AddComponent<engine::RawImage>();
    video->audioSource = player.AddComponent<engine::AudioSource>();
    video->videoPlayer = player.AddComponent<engine::VideoPlayer>();
    // The screen fills the front of the interaction's box.
    engine::MeshRenderer* screen =
        VideoSurface(player, "Screen", engine::QuadMesh(), video->videoPlayer);
    screen->GetGameObject().GetTransform().SetLocalScale(
        {kFlatVideoScreenSize.x, kFlatVideoScreenSize.y, 1});
    // The player turns its local x-z plane to the student (Video::Update): the screen stands up
    // in it, its picture toward them as the markers show theirs.
    screen->GetGameObject().GetTransform().SetLocalRotation(engine::math::Euler({-90, 0, 0}) *
                                                            engine::math::Euler({0, 180, 0}));
    video->screenRenderer = screen;
    auto* platform = player.AddComponent<YoutubePlayer>();
    platform->videoPlayer = video->videoPlayer;
    video->youtubePlayer = platform;
    video->audioIndicator = indicator;
    if (engine::Transform* marker = root.GetTransform().Find("Marker"))
        video->thumbnailMesh = marker->GetGameObject().GetComponent<engine::MeshRenderer>();

    // The controls hang under the screen's lower edge (the player's local z runs down the
    // screen, as it stands turned to the student) and read at one size from any distance.
    engine::GameObject* controls = Child(player, "Video Controls");
    auto* canvas = controls->AddComponent<engine::Canvas>();
    canvas->SetEnabled(false);
    controls->AddComponent<engine::RectTransform>()->pivot = {0.5f, 1};
    controls->GetTransform().SetLocalPosition({0, 0, kFlatVideoScreenSize.y / 2 + 0.04f});
    controls->AddComponent<ReadingDistanceScaler>();
    video->controlCanvas = canvas;
    const ControlRow row = ComposeControlRow(player.GetWorld(), *controls, kFlatRowWidth, false);
    PlayPauseSprite* sprite = row.playPause;
    sprite->youtubePlayer = platform;
    sprite->audioUser = &player;
    video->playPauseSprite = sprite;
    video->pauseButton = sprite->GetGameObject().GetComponent<engine::Button>();
    video->progressImage = row.progress;
    auto* bar = row.progress->GetGameObject().AddComponent<VideoBar>();
    bar->progressImage = video->progressImage;
    bar->video = video;
    bar->headsetMode = HeadsetMode();
    video->currentTimeText = row.current;
    video->totalTimeText = row.total;
    AudioPlayerController* guard = AudioTrack(player);
    video->audioTrackPlayer = guard->audioPlayer;
    video->audioPlayerController = guard;
    sprite->audioPlayerController = guard;
    platform->audioPlayer = guard->audioPlayer;

    engine::Handle<Video> handle(video);
    sprite->OnPaused.AddListener([handle] {
        if (auto* v = handle.Get())
            v->Pause();
    });
    sprite->OnResume.AddListener([handle] {
        if (auto* v = handle.Get())
            v->Resume();
    });
}

void ComposeViewerVideo(engine::World& world, const ViewerScreen& screen,
                        engine::GameObject* worldMenu) {
    bool headset = screen.rotation == RotationMethod::HeadsetTracking;
    engine::Handle<engine::GameObject> offline =
        Notice(world, "Video Offline Notice", "This video cannot be played offline.");
    engine::Handle<engine::GameObject> empty =
        Notice(world, "Video Empty Notice", "This video is not available.");
    engine::Handle<engine::GameObject> lost =
        Notice(world, "Connection Lost Notice", "The connection was lost.");

    if (auto* object = world.Find(VideoFacade::kObjectName))
        if (auto* flat = object->GetComponent<VideoFacade>()) {
            flat->OnOfflineMode.AddListener([offline] { ShowNotice(offline); });
            flat->OnVideoEmpty.AddListener([empty] { ShowNotice(empty); });
        }
    if (auto* object = world.Find("Video360 Facade"))
        if (auto* facade = object->GetComponent<Video360Facade>()) {
            facade->OnOfflineMode.AddListener([offline] { ShowNotice(offline); });
            facade->OnVideoEmpty.AddListener([empty] { ShowNotice(empty); });
        }

    // The player goes where the viewer is, so that its controls stand in front of them.
    engine::GameObject* root = world.CreateGameObject("Video360");
    root->AddComponent<engine::FollowCameraPosition>();
    auto* player = root->AddComponent<Video360>();
    player->audioSource = root->AddComponent<engine::AudioSource>();
    player->videoPlayer = root->AddComponent<engine::VideoPlayer>();
    engine::MeshRenderer* sphere = VideoSurface(
        *root, "Video360 Sphere", engine::InsideSphereMesh(kSphereRadius), player->videoPlayer);
    sphere->GetGameObject().AddComponent<engine::FollowCameraPosition>();
    player->sphereRenderer = sphere;
    auto* platform = root->AddComponent<YoutubePlayer>();
    platform->videoPlayer = player->videoPlayer;
    player->youtubePlayer = platform;
    player->worldMenu = worldMenu;
    if (auto* object = world.Find(VideoFacade::kObjectName))
        player->videoFacade = object->GetComponent<VideoFacade>();

    // The 360 controls stand in front of the student, below the eye, where they look as the
    // video starts: the picture is all around them.
    engine::GameObject* controls =
        screens::WorldCanvas(world, "Video360 Controls", root, {kRowWidth, kRowHeight});
    auto* canvas = controls->GetComponent<engine::Canvas>();
    canvas->SetEnabled(false);
    auto* place = controls->AddComponent<PanelInView>();
    place->elevation = -22;
    player->controlCanvas = canvas;
    const ControlRow row = ComposeControlRow(world, *controls, kRowWidth, true);
    PlayPauseSprite* sprite = row.playPause;
    sprite->youtubePlayer = platform;
    sprite->audioUser = root;
    player->playPauseSprite = sprite;
    player->pauseButton = sprite->GetGameObject().GetComponent<engine::Button>();
    engine::Image* progress = row.progress;
    auto* bar = progress->GetGameObject().AddComponent<Video360Bar>();
    bar->progressImage = progress;
    bar->video = player;
    bar->headsetMode = headset;
    engine::Handle<Video360> handle(player);
    row.close->onClick.AddListener([handle] {
        if (auto* p = handle.Get())
            p->Stop();
    });
    player->currentTimeText = row.current;
    player->totalTimeText = row.total;
    AudioPlayerController* guard = AudioTrack(*root);
    player->audioTrackPlayer = guard->audioPlayer;
    player->audioPlayerController = guard;
    sprite->audioPlayerController = guard;
    platform->audioPlayer = guard->audioPlayer;

    auto* monitor = root->AddComponent<VideoSpeedMonitor>();
    monitor->videoPlayer = player->videoPlayer;
    monitor->audioPlayer = guard->audioPlayer;
    monitor->youtubePlayer = platform;
    monitor->onVideoFreeze.AddListener([] { VideoReports::Frozen().Invoke(); });
    monitor->onVideoRestore.AddListener([] { VideoReports::Restored().Invoke(); });
    player->speedMonitor = monitor;
    sprite->speedMonitor = monitor;
    engine::Handle<VideoSpeedMonitor> watcher(monitor);
    bar->onVideoSkipped.AddListener([watcher](double fraction) {
        if (auto* m = watcher.Get())
            m->OnStartTrySkip(fraction);
    });

    // The connection is watched while a 360 video plays (the stream it would lose).
    engine::GameObject* checking = Child(*root, "Connection Checker");
    auto* checker = checking->AddComponent<VideoConnectionChecker>();
    checker->url = ViewerSettings::Current().internetProbeUrl;
    checker->onConnectionLost.AddListener([lost] {
        VideoReports::ConnectionLost().Invoke();
        ShowNotice(lost);
    });
    checking->SetActive(false);
    engine::Handle<engine::GameObject> checker_object(checking);
    sprite->OnPaused.AddListener([handle] {
        if (auto* p = handle.Get())
            p->Pause();
    });
    sprite->OnResume.AddListener([handle] {
        if (auto* p = handle.Get())
            p->Resume();
    });
    engine::Handle<PanelInView> controls_place(place);
    player->OnVideoStarted.AddListener([checker_object, controls_place] {
        if (auto* object = checker_object.Get())
            object->SetActive(true);
        if (PanelInView* shown = controls_place.Get())
            shown->Place();
    });
    player->OnVideoStopped.AddListener([checker_object, watcher] {
        if (auto* object = checker_object.Get())
            object->SetActive(false);
        if (auto* m = watcher.Get())
            m->OnVideoStopped();
    });
}

}  // namespace orvana
