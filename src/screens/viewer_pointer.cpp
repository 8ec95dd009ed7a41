// The pointer on the viewer screens: "Player" carries the eye ray, the selector, the Player
// component, the UI highlight and the gaze reticle; "Circle Loading Canvas" is the dwell circle,
// a ring that fills around the reticle; single managers keep one playable interaction at a time
// and duck the music.
#include "src/screens/viewer_pointer.h"

#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/world.h"
#include "engine/ui/gaze_reticle.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_style.h"
#include "src/scene_runtime/audio_manager.h"
#include "src/scene_runtime/orvana_state_manager.h"
#include "src/scene_runtime/playable_interaction_state_manager.h"
#include "src/scene_runtime/player.h"
#include "src/scene_runtime/raycast_based_selector.h"
#include "src/scene_runtime/ui_raycaster.h"
#include "src/screens/screen_sprites.h"
#include "src/screens/viewer_screens.h"

namespace orvana {
namespace {

// The pointer's settings on every viewer screen.
constexpr float kCircleDistance = 2;
constexpr float kSwipeRadiusPixels = 40;
constexpr float kQuizWalkStep = 0.05f;  // units per frame: 3 units per second at 60 frames
constexpr float kQuizArrivalDistance = 1;
constexpr float kQuizCanvasDistance = 2;

// The dwell circle's ring is 30 canvas units per metre of distance (the pointer sizes it), drawn
// at this scale: about three times the reticle across at any distance. The canvas faces the eye,
// so it is mirrored to fill clockwise as the eye sees it.
constexpr float kCircleCanvasScale = 0.2f;

// The canvas is the circle: the pointer places the image's own transform in front of the eye,
// and a world-space canvas draws where its object stands.
engine::Image* ComposeCircleLoadingCanvas(engine::World& world) {
    engine::GameObject* canvas =
        world.CreateGameObject(std::string(OrvanaQuizState::kCircleLoadingCanvas));
    canvas->AddComponent<engine::Canvas>()->renderMode = engine::Canvas::RenderMode::WorldSpace;
    canvas->AddComponent<engine::RectTransform>();
    canvas->GetTransform().SetLocalScale(
        engine::Vector3(-kCircleCanvasScale, kCircleCanvasScale, kCircleCanvasScale));
    auto* image = canvas->AddComponent<engine::Image>();
    image->sprite = screens::RingSprite(128, 0.22f);
    image->color = engine::ui_style::kReticle;
    image->fillMethod = engine::Image::FillMethod::Radial360;
    image->fillAmount = 0;
    return image;
}

}  // namespace

void ComposeViewerPointer(engine::World& world, const ViewerScreen& screen,
                          engine::GameObject& player, engine::AudioSource* music) {
    // The eye is the main camera when the screen has one (it turns with the head), else the player.
    player.AddComponent<EyeRayProvider>();
    player.AddComponent<RaycastBasedSelector>();
    auto* pointer = player.AddComponent<Player>();
    pointer->LoadingCircle = ComposeCircleLoadingCanvas(world);
    pointer->_desiredDistanceToLoadingCircle = kCircleDistance;
    pointer->_isNonGyro = screen.rotation == RotationMethod::Touch;
    pointer->_desiredSwipeRadius = kSwipeRadiusPixels;
    pointer->_moveSpeedToQuiz = kQuizWalkStep;
    pointer->_distanceThresholdToQuiz = kQuizArrivalDistance;
    pointer->_desiredDistanceToQuizCanvas = kQuizCanvasDistance;
    player.AddComponent<UIRaycaster>();
    player.AddComponent<engine::GazeReticle>();

    world.CreateGameObject("Playable Interaction State Manager")
        ->AddComponent<PlayableInteractionStateManager>();
    world.CreateGameObject("Audio Manager")->AddComponent<AudioManager>()->bgmSource = music;
}

}  // namespace orvana
