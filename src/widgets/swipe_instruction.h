// The swipe hint of the gallery: played until the user moves a finger once; the preference
// "ShouldPlaySwipeTutorial" (absent means true) keeps it hidden afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/ui/ui.h"

namespace orvana {

// Reads the preference, writing true first when it is missing.
bool ShouldPlaySwipeTutorial();

class SwipeInstruction : public engine::Component {
public:
    engine::Handle<engine::GameObject> swipeAnimation;
    engine::Handle<engine::Component> swipeAnimator;
    bool shouldBePlaying = false;

    void Awake() override;
    void Update() override;

private:
    void StopPlaying();
};

// A fading-in sprite sheet that loops from loopStartingPoint.
class SwipeInstructionsAnimation : public engine::Component {
public:
    std::vector<std::shared_ptr<const engine::Texture>> animationSprites;
    std::int32_t loopStartingPoint = -1;  // -1: no loop
    float opacityTotalTime = 0.5f;
    float framesPerSecond = 12;
    engine::Handle<engine::GameObject> canvasHolder;
    engine::Handle<engine::Image> thisImage;
    float opacityTimer = 0;
    bool isFullyOpaque = false;
    bool shouldBePlaying = false;
    float animationTimer = 0;
    std::int32_t spriteSheetLength = 0;

    void Awake() override;
    void Update() override;
};

}  // namespace orvana
