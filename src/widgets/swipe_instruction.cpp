// The swipe hint and its animation.
#include "src/widgets/swipe_instruction.h"

#include "engine/core/world.h"
#include "engine/storage/preferences.h"
#include "src/configuration/prefs_key.h"

namespace orvana {
namespace {

// Plays a swipe hint until the first touch moves. Two components share nothing but the saved
// preference: each reads it in Awake and, once a finger moves, writes it false and disables
// itself. SwipeInstruction switches the objects it is given on and off, while
// SwipeInstructionsAnimation draws the hint itself, fading its image in before it steps through
// the sprites.
bool FirstTouchMoves(const engine::World& world) {
    const auto& touches = world.GetInput().Touches();
    return !touches.empty() && touches.front().phase == engine::Touch::Phase::Moved;
}

}  // namespace

bool ShouldPlaySwipeTutorial() {
    if (!engine::PlayerPrefs::HasKey(PrefsKey::ShouldPlaySwipeTutorial))
        engine::PlayerPrefs::SetBool(PrefsKey::ShouldPlaySwipeTutorial, true);
    return engine::PlayerPrefs::GetBool(PrefsKey::ShouldPlaySwipeTutorial);
}

void SwipeInstruction::Awake() {
    shouldBePlaying = ShouldPlaySwipeTutorial();
    if (engine::GameObject* animation = swipeAnimation.Get())
        animation->SetActive(shouldBePlaying);
    if (engine::Component* animator = swipeAnimator.Get())
        animator->SetEnabled(shouldBePlaying);
    if (!shouldBePlaying)
        SetEnabled(false);
}

void SwipeInstruction::Update() {
    if (FirstTouchMoves(GetWorld()))
        StopPlaying();
}

void SwipeInstruction::StopPlaying() {
    engine::PlayerPrefs::SetBool(PrefsKey::ShouldPlaySwipeTutorial, false);
    shouldBePlaying = false;
    if (engine::GameObject* animation = swipeAnimation.Get())
        animation->SetActive(false);
    if (engine::Component* animator = swipeAnimator.Get())
        animator->SetEnabled(false);
    SetEnabled(false);
}

void SwipeInstructionsAnimation::Awake() {
    opacityTimer = 0;
    animationTimer = 0;
    isFullyOpaque = false;
    // Update limits its index by this count, so the sprite list must not shrink after Awake.
    spriteSheetLength = static_cast<std::int32_t>(animationSprites.size());
    if (!thisImage)
        thisImage = GetComponent<engine::Image>();
    if (engine::Image* image = thisImage.Get()) {
        image->color.a = 0;
        if (!animationSprites.empty())
            image->sprite = animationSprites.front();
    }
    shouldBePlaying = ShouldPlaySwipeTutorial();
}

void SwipeInstructionsAnimation::Update() {
    if (!shouldBePlaying)
        return;
    engine::Image* image = thisImage.Get();
    const float dt = static_cast<float>(GetWorld().GetClock().DeltaTime());
    if (!isFullyOpaque) {
        // A fade time of zero gives full opacity at once instead of a division by zero.
        if (image)
            image->color.a = opacityTotalTime > 0 ? opacityTimer / opacityTotalTime : 1;
        opacityTimer += dt;
        if (opacityTotalTime <= opacityTimer)
            isFullyOpaque = true;
    } else if (spriteSheetLength > 0) {
        animationTimer += dt * framesPerSecond;
        auto index = static_cast<std::int32_t>(animationTimer);
        // At 12 frames per second, 24 sprites are used up after two seconds. This frame still
        // shows the last sprite, and the next one goes on from the loop start. Without a loop the
        // timer runs on and the last sprite stays.
        if (index >= spriteSheetLength) {
            if (loopStartingPoint != -1)
                animationTimer = static_cast<float>(loopStartingPoint);
            index = spriteSheetLength - 1;
        }
        if (image)
            image->sprite = animationSprites[static_cast<std::size_t>(index)];
    }
    // Checked during the fade as well, so an early swipe also ends the hint.
    if (FirstTouchMoves(GetWorld())) {
        engine::PlayerPrefs::SetBool(PrefsKey::ShouldPlaySwipeTutorial, false);
        if (engine::GameObject* holder = canvasHolder.Get())
            holder->SetActive(false);
        SetEnabled(false);
    }
}

}  // namespace orvana
