// The heads-up displays that keep panels in front of the student: HUD places its panel on
// request, ConstantHUD follows the view every frame, HUDDisabler hides a set of them; PanelInView
// and ReadingDistanceScaler keep the screens' world-space panels where and as large as they read.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_style.h"

namespace engine {
class Canvas;
class CanvasGroup;
class RectTransform;
class Transform;
}  // namespace engine

namespace orvana {

// Places `target` `distance` ahead along the view turned to the camera's heading but the player's
// pitch and roll, facing the student, rolled with the player.
void PlaceInFrontOfView(engine::Transform& target, const engine::Transform& player,
                        const engine::Transform& camera, float distance);

class HUD : public engine::Component {
public:
    float distance = 2;
    engine::Event<> onPositionUpdated;

    void UpdatePosition();
};

class ConstantHUD : public engine::Component {
public:
    float distance = 1;  // kept for the screens; the display stays 1 unit ahead

    void Update() override;
};

// Keeps a world-space panel where the student reads it: `distance` ahead of the eye along the
// view, `elevation` degrees above its centre, facing the eye, upright. It is placed each time it
// is shown and then stays there, so that the gaze can move over its controls; with `follow` it
// moves with the view every frame instead (a loading panel, a timer).
class PanelInView : public engine::Component {
public:
    float distance = engine::ui_style::kReadingDistance;
    float elevation = 0;
    bool follow = false;

    void OnEnable() override;
    void LateUpdate() override;
    void Place();
};

// When a component last looked up what the world holds (its own parts, the camera): the answer
// stands while the world's activity and tags stay as they were (World::ActivityChanges,
// TagChanges).
class WorldLookupStamp {
public:
    // True, and the stamp renewed, the first time and whenever the world changed since.
    bool Renew(const engine::World& world);

private:
    std::optional<std::pair<std::uint64_t, std::uint64_t>> at_;
};

// Keeps a world-space canvas reading at one size wherever the student stands: once a frame it
// turns to the eye, upright, and takes the world scale `scaleAtReadingDistance` times its distance
// to the eye over `readingDistance` (never under `nearest` metres), so that a panel placed in the
// scene neither shrinks to nothing far away nor fills the view up close.
class ReadingDistanceScaler : public engine::Component {
public:
    float scaleAtReadingDistance = engine::ui_style::kWorldCanvasScale;
    float readingDistance = engine::ui_style::kReadingDistance;
    float nearest = 0.75f;

    // Works the pose out again only once the canvas, the eye or the settings moved or changed.
    void LateUpdate() override;
    void Apply();

private:
    // The eye, looked up again only once the world's activity or tags changed.
    engine::Transform* Eye();

    // What the pose was worked out from, with the eye above.
    struct Applied {
        std::uint64_t marks = 0;  // the world's transform marks when it was applied
        float scale = 0, reading = 0, nearest = 0;
    };
    std::optional<Applied> applied_;
    engine::Handle<engine::GameObject> eye_;
    WorldLookupStamp eye_looked_up_;
};

// Keeps a world-space panel low in front of the student wherever they turn: `distance` from the
// eye at `elevation` degrees (negative: below the eye's level) along a heading of its own, facing
// the eye. The heading stays put while the view's heading is within `slack` degrees of it,
// so that the student can look over the panel; once they turn further it swings after the view,
// `turnSpeed` degrees a second, until it is in front of them again (the ground menu).
class HeadingFollower : public engine::Component {
public:
    float distance = engine::ui_style::kReadingDistance;
    float elevation = -28;
    float slack = 40;
    float turnSpeed = 180;

    void LateUpdate() override;
    float Heading() const { return heading_; }

private:
    bool placed_ = false;
    bool turning_ = false;
    float heading_ = 0;
};

// Keeps the controls of a world-space canvas large enough to see and press from afar when the
// canvas itself must keep its size (an image gallery's frame matches its picture): beyond
// `referenceDistance` metres from the eye, its rectangle and those under it (their sizes and
// places) grow with the distance from what they were composed with; nearer they keep it.
class DistanceSizedControls : public engine::Component {
public:
    float referenceDistance = 2.5f;

    void LateUpdate() override;

private:
    struct Composed {
        engine::Handle<engine::RectTransform> rect;
        engine::Vector2 size{0, 0}, place{0, 0};
    };
    std::vector<Composed> composed_;
    bool recorded_ = false;
};

// Shows its world-space canvas only while the whole of it lies in the view, so that a marker's
// caption appears when it can be read whole and is never cut by the view's edge; hidden (its
// canvas group see-through) it keeps its place and stays active. The view is the window, or one
// eye of the headset's view.
class ShownWhollyInView : public engine::Component {
public:
    void LateUpdate() override;

private:
    // Its object's canvas, rectangle and group, and the main camera.
    engine::Handle<engine::Canvas> canvas_;
    engine::Handle<engine::RectTransform> rect_;
    engine::Handle<engine::CanvasGroup> group_;
    engine::Handle<engine::Camera> camera_;
    WorldLookupStamp looked_up_;
    // What the last answer was worked out from, with the camera above: it stands while none of
    // it moved or changed.
    struct Seen {
        std::uint64_t marks = 0;  // the world's transform marks then
        float fieldOfView = 0, nearClip = 0, farClip = 0, width = 0, height = 0;
        engine::Vector2 size, place, pivot, anchor;
        bool whole = false;
        bool operator==(const Seen& other) const;
    };
    std::optional<Seen> seen_;
};

class HUDDisabler : public engine::Component {
public:
    std::vector<engine::Handle<engine::GameObject>> HUDs;

    void DisableHUD();
};

}  // namespace orvana
