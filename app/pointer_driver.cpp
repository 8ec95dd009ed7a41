// Interaction events carry the id and kind the placement reported for the object, so a script
// can name what it activated; a restarted dwell reports again from its first tenth.
#include "app/pointer_driver.h"

#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_clip.h"
#include "src/scene_placement/placement_report.h"
#include "src/scene_runtime/audio_manager.h"
#include "src/scene_runtime/interaction_report.h"
#include "src/scene_runtime/player.h"

namespace orvana::app {
namespace {

// Volume is rounded to thousandths, so 0.33333 is reported as 0.333 and float noise stays out of
// the events. A source without a clip gives an empty clip name.
nlohmann::ordered_json AudioEvent(const engine::AudioSource& source) {
    return {{"type", "audio"},
            {"source", source.GetGameObject().Name()},
            {"clip", source.clip ? source.clip->name : std::string()},
            {"volume", std::round(source.volume * 1000) / 1000},
            {"playing", source.IsPlaying()}};
}

// The camera is preferred and the player stands in for it; with neither in the world the result is
// null, which TurnEye turns into a failure message.
engine::GameObject* EyeOf(engine::World& world) {
    engine::GameObject* eye = world.FindWithTag("MainCamera");
    return eye ? eye : world.FindWithTag(Player::kTag);
}

}  // namespace

PointerDriver::PointerDriver(engine::World& world, EventStream& events)
    : world_(world), events_(events) {
    // Only placements with both an interaction kind and a copy are remembered. The map is keyed by
    // the copy's address, so a later copy placed at the same address replaces the old entry.
    placed_ = PlacementReport::Placed().AddListener([this](const PlacementRecord& record) {
        if (record.interactionKind && record.copy)
            placed_copies_[record.copy] = {record.copy, record.id, *record.interactionKind};
    });
    dwell_ = Player::AnyDwellFilled().AddListener(
        [this](engine::GameObject& target, float fill) { OnDwell(target, fill); });
    actions_ = InteractionActions().AddListener(
        [this](engine::GameObject& object, std::string_view action) {
            nlohmann::ordered_json event{{"type", "interaction"}};
            if (const Placed* placed = FindPlaced(object)) {
                event["id"] = placed->id;
                event["kind"] = placed->kind;
            } else {
                // An object that belongs to no known placement still reports, with id and kind
                // present but null, so each interaction event has the same keys.
                event["id"] = nullptr;
                event["kind"] = nullptr;
            }
            event["action"] = std::string(action);
            events_.Emit(std::move(event));
        });
    playback_ = engine::AudioSource::AnyPlaybackChanged(world_).AddListener(
        [this](const engine::AudioSource& source) { events_.Emit(AudioEvent(source)); });
    // The end of a fade is sent in the same form as a start or stop, with the volume and playing
    // state read at that moment.
    fade_ = AudioManager::AnyFadeEnded().AddListener(
        [this](engine::AudioSource& music) { events_.Emit(AudioEvent(music)); });
}

// Each listener captures this, so all five must go before the members do. The playback event is
// found through the world, which therefore has to outlive the driver.
PointerDriver::~PointerDriver() {
    PlacementReport::Placed().RemoveListener(placed_);
    Player::AnyDwellFilled().RemoveListener(dwell_);
    InteractionActions().RemoveListener(actions_);
    engine::AudioSource::AnyPlaybackChanged(world_).RemoveListener(playback_);
    AudioManager::AnyFadeEnded().RemoveListener(fade_);
}

// Walks from the object up through its parents, so a collider or button deep inside a placed copy
// resolves to the nearest placed ancestor. The pointer refers to an entry of the map; entries are
// not erased, only overwritten.
const PointerDriver::Placed* PointerDriver::FindPlaced(engine::GameObject& object) const {
    for (engine::Transform* t = &object.GetTransform(); t; t = t->Parent()) {
        auto found = placed_copies_.find(&t->GetGameObject());
        // The handle tells the placed copy from a new object at a destroyed one's address.
        if (found != placed_copies_.end() && found->second.copy.Get() == &t->GetGameObject())
            return &found->second;
    }
    return nullptr;
}

void PointerDriver::OnDwell(engine::GameObject& target, float fill) {
    // The small addition keeps a fill just under a tenth from being rounded down: 0.299995 gives
    // 2.99995, then 3.00005, so tenth 3. A fill above 1 is capped at tenth 10.
    const int tenth = static_cast<int>(std::floor(std::min(fill, 1.0f) * 10 + 1e-4f));
    // A new target, or a dwell that started again, reports from its first tenth.
    if (dwell_target_.Get() != &target || tenth < dwell_tenth_) {
        dwell_target_ = &target;
        // Starting from 0 means that an empty dwell is not reported. After tenth 7, a fill of 0.05
        // on the same target is tenth 0: it resets the count silently, and 0.1 then reports as the
        // first tenth.
        dwell_tenth_ = 0;
    }
    // Each tenth is reported at most once per dwell. A jump from 0.2 to 0.5 sends one event, for
    // 0.5, without the steps between.
    if (tenth <= dwell_tenth_)
        return;
    dwell_tenth_ = tenth;
    nlohmann::ordered_json event{{"type", "dwell"}, {"target", target.Name()}};
    // A placed object replaces the plain name with its placement id, such as "interaction:12".
    if (const Placed* placed = FindPlaced(target))
        event["target"] = "interaction:" + std::to_string(placed->id);
    event["fill"] = tenth / 10.0;
    events_.Emit(std::move(event));
}

std::optional<engine::Vector3> PointerDriver::ParseDirection(const std::string& target) {
    if (target.rfind("dir ", 0) != 0)
        return std::nullopt;
    const char* cursor = target.c_str() + 4;
    engine::Vector3 direction{0, 0, 0};
    for (int axis = 0; axis < 3; ++axis) {
        char* end = nullptr;
        // strtof skips leading spaces and leaves end at cursor when it finds no number, so "dir 0
        // 1" fails on the third axis. It also accepts "inf" and "nan", which the finite test
        // rejects.
        const float value = std::strtof(cursor, &end);
        if (end == cursor || !std::isfinite(value))
            return std::nullopt;
        direction[axis] = value;
        cursor = end;
    }
    while (*cursor == ' ')
        ++cursor;
    // Anything but spaces after the third number is refused, so "dir 0 0 1 2" gives none. The zero
    // vector is refused because it has no length to normalize by.
    if (*cursor != '\0' || direction == engine::Vector3(0, 0, 0))
        return std::nullopt;
    return direction;
}

// The test is for "dir" without the space, so a bare "dir" is taken as a malformed direction and
// gets the failure text. Any other target returns false before the eye is looked up, with failure
// untouched.
bool PointerDriver::TurnEye(const std::string& target, std::string& failure) {
    const bool none = target == "none";
    if (!none && target.rfind("dir", 0) != 0)
        return false;
    engine::GameObject* eye = EyeOf(world_);
    if (!eye) {
        failure = "no camera or player to turn";
        return true;
    }
    engine::Vector3 direction = engine::math::Up;
    if (!none) {
        auto parsed = ParseDirection(target);
        if (!parsed) {
            failure = "gaze dir needs three numbers, not all zero";
            return true;
        }
        // Unit length is what makes the test on y below meaningful: "dir 0 5 0.1" becomes a y of
        // about 0.9998 and counts as vertical, while "dir 0 1 1" gives about 0.707 and keeps up as
        // the hint.
        direction = glm::normalize(*parsed);
    }
    // Straight up or down has no heading of its own: keep forward as the up hint there.
    const bool vertical = std::fabs(direction.y) > 0.999f;
    eye->GetTransform().SetRotation(
        engine::math::LookRotation(direction, vertical ? engine::math::Forward : engine::math::Up));
    return true;
}

}  // namespace orvana::app
