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
#include "engine/ui/ui.h"
#include "engine/video/video_player.h"
#include "engine/video/video_texture.h"
#include "src/configuration/prefs_key.h"
#include "src/configuration/viewer_settings.h"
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

// The 360 picture's sphere: far inside the camera's far plane, well outside anything near.
constexpr float kSphereRadius = 100;

engine::GameObject* Child(engine::GameObject& parent, std::string name) {
    return parent.GetWorld().CreateGameObject(std::move(name), &parent.GetTransform());
}

engine::Text* TextChild(engine::GameObject& parent, std::string name, std::string text = {}) {
    engine::GameObject* object = Child(parent, std::move(name));
    object->AddComponent<engine::RectTransform>();
    auto* label = object->AddComponent<engine::Text>();
    label->SetText(std::move(text));
    return label;
}

// A hidden world-space notice with one line of text.
engine::GameObject* Notice(engine::World& world, std::string name, std::string text) {
    engine::GameObject* notice = world.CreateGameObject(std::move(name));
    notice->AddComponent<engine::Canvas>();
    notice->AddComponent<engine::RectTransform>();
    TextChild(*notice, "Text", std::move(text));
    notice->AddComponent<VideoNotice>();
    notice->SetActive(false);
    return notice;
}

void ShowNotice(const engine::Handle<engine::GameObject>& notice) {
    if (auto* object = notice.Get())
        if (auto* show = object->GetComponent<VideoNotice>())
            show->Show();
}

bool HeadsetMode() {
    return engine::PlayerPrefs::GetString(PrefsKey::CurrentSceneLoader) == "VRSceneLoader";
}

// The play/pause button: a Button whose click toggles its PlayPauseSprite.
PlayPauseSprite* PlayPauseButton(engine::GameObject& controls) {
    engine::GameObject* object = Child(controls, "Play Pause Button");
    object->AddComponent<engine::RectTransform>();
    auto* image = object->AddComponent<engine::Image>();
    auto* button = object->AddComponent<engine::Button>();
    button->targetGraphic = image;
    auto* sprite = object->AddComponent<PlayPauseSprite>();
    sprite->image = image;
    // A controller press takes the button's own action.
    auto* controller = object->AddComponent<BluetoothControllerButton>();
    controller->button = button;
    controller->UseButtonEvent();
    engine::Handle<PlayPauseSprite> handle(sprite);
    button->onClick.AddListener([handle] {
        if (auto* toggle = handle.Get())
            toggle->Toggle();
    });
    engine::GameObject* offline = Child(*object, "Offline Canvas");
    offline->AddComponent<engine::Canvas>();
    TextChild(*offline, "Text", "This video cannot be played offline.");
    offline->SetActive(false);
    sprite->offlineCanvas = offline;
    return sprite;
}

engine::Image* ProgressImage(engine::GameObject& controls) {
    engine::GameObject* bar = Child(controls, "Progress Bar");
    bar->AddComponent<engine::RectTransform>();
    auto* image = bar->AddComponent<engine::Image>();
    image->fillMethod = engine::Image::FillMethod::Horizontal;
    image->fillAmount = 0;
    return image;
}

// The surface a video is shown on: a hidden child drawing `mesh`, to which the player's
// frames are copied once it plays.
engine::MeshRenderer* VideoSurface(engine::GameObject& parent, std::string name,
                                   std::shared_ptr<const engine::Mesh> mesh,
                                   const engine::Handle<engine::VideoPlayer>& player) {
    engine::GameObject* surface = Child(parent, std::move(name));
    surface->AddComponent<engine::MeshFilter>()->sharedMesh = std::move(mesh);
    auto* renderer = surface->AddComponent<engine::MeshRenderer>();
    auto material = std::make_shared<engine::Material>();
    material->name = "Video";
    material->shader = engine::Material::kUnlitShader;  // the picture carries its own light
    renderer->sharedMaterials.push_back(std::move(material));
    renderer->SetEnabled(false);
    auto* texture = surface->AddComponent<engine::VideoTexture>();
    texture->videoPlayer = player;
    texture->targetRenderer = renderer;
    return renderer;
}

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
    video->screenRenderer = screen;
    auto* platform = player.AddComponent<YoutubePlayer>();
    platform->videoPlayer = video->videoPlayer;
    video->youtubePlayer = platform;
    video->audioIndicator = indicator;
    if (engine::Transform* marker = root.GetTransform().Find("Marker"))
        video->thumbnailMesh = marker->GetGameObject().GetComponent<engine::MeshRenderer>();

    engine::GameObject* controls = Child(player, "Video Controls");
    auto* canvas = controls->AddComponent<engine::Canvas>();
    canvas->SetEnabled(false);
    controls->AddComponent<engine::RectTransform>();
    video->controlCanvas = canvas;
    PlayPauseSprite* sprite = PlayPauseButton(*controls);
    sprite->youtubePlayer = platform;
    sprite->audioUser = &player;
    video->playPauseSprite = sprite;
    video->pauseButton = sprite->GetGameObject().GetComponent<engine::Button>();
    video->progressImage = ProgressImage(*controls);
    auto* bar = video->progressImage.Get()->GetGameObject().AddComponent<VideoBar>();
    bar->progressImage = video->progressImage;
    bar->video = video;
    bar->headsetMode = HeadsetMode();
    video->currentTimeText = TextChild(*controls, "Current Time");
    video->totalTimeText = TextChild(*controls, "Total Time");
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

    engine::GameObject* root = world.CreateGameObject("Video360");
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

    engine::GameObject* controls = Child(*root, "Video360 Controls");
    auto* canvas = controls->AddComponent<engine::Canvas>();
    canvas->SetEnabled(false);
    controls->AddComponent<engine::RectTransform>();
    player->controlCanvas = canvas;
    PlayPauseSprite* sprite = PlayPauseButton(*controls);
    sprite->youtubePlayer = platform;
    sprite->audioUser = root;
    player->playPauseSprite = sprite;
    player->pauseButton = sprite->GetGameObject().GetComponent<engine::Button>();
    engine::Image* progress = ProgressImage(*controls);
    auto* bar = progress->GetGameObject().AddComponent<Video360Bar>();
    bar->progressImage = progress;
    bar->video = player;
    bar->headsetMode = headset;
    engine::GameObject* close = Child(*controls, "Close Button");
    close->AddComponent<engine::RectTransform>();
    close->AddComponent<engine::Image>();
    engine::Handle<Video360> handle(player);
    close->AddComponent<engine::Button>()->onClick.AddListener([handle] {
        if (auto* p = handle.Get())
            p->Stop();
    });
    player->currentTimeText = TextChild(*controls, "Current Time");
    player->totalTimeText = TextChild(*controls, "Total Time");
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
    player->OnVideoStarted.AddListener([checker_object] {
        if (auto* object = checker_object.Get())
            object->SetActive(true);
    });
    player->OnVideoStopped.AddListener([checker_object, watcher] {
        if (auto* object = checker_object.Get())
            object->SetActive(false);
        if (auto* m = watcher.Get())
            m->OnVideoStopped();
    });
}

}  // namespace orvana
