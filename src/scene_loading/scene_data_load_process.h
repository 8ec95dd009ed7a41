// The chain's first steps of the driver's own layer: placing the viewer and the light from the
// parsed document, and sizing the progress display for the whole load.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "src/scene_loading/asset_load_data.h"
#include "src/scene_loading/process.h"

namespace orvana {

// Where the viewer's start pose reaches components that are composed with later work. An empty
// hook is skipped.
struct PlayerStartHooks {
    // The head rotation without headset takes the new body orientation as its start
    // (InitializePlayer); called only when the headset mode is off, which the hook decides.
    std::function<void()> initializePlayer;
    // The quiz's starting condition: the body's world position and rotation.
    std::function<void(const engine::Vector3&, const engine::Quaternion&)> setQuizStartingCondition;
};

class SceneDataLoadProcess : public IProcess {
public:
    // The body stands this high above the document's player position.
    static constexpr float kEyeHeight = 1.6f;

    SceneDataLoadProcess(std::shared_ptr<AssetLoadData> data,
                         engine::Handle<engine::GameObject> playerCapsule,
                         engine::Handle<engine::GameObject> lightingObj,
                         PlayerStartHooks hooks = {});

    engine::Task Execute() override;

private:
    std::shared_ptr<AssetLoadData> data_;
    engine::Handle<engine::GameObject> player_capsule_;
    engine::Handle<engine::GameObject> lighting_obj_;
    PlayerStartHooks hooks_;
};

// Sets the display's total: every unit that the later steps will report.
class RadialProgressBarSetupProcess : public IProcess {
public:
    explicit RadialProgressBarSetupProcess(std::shared_ptr<AssetLoadData> data);

    // bgms + 2 x objects (names are translated, then placed) + interactions + recordings +
    // image sets + uploaded videos.
    static std::int32_t TotalUnits(const SceneModel& scene);

    engine::Task Execute() override;

private:
    std::shared_ptr<AssetLoadData> data_;
};

}  // namespace orvana
