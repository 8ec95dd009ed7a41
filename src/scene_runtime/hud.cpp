// Panels are placed along the camera's heading at their distance and turned to face the student,
// keeping the player's roll.
#include "src/scene_runtime/hud.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/services/vr_device.h"
#include "engine/ui/shown_ui.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_layout.h"
#include "src/scene_runtime/player.h"

namespace orvana {
namespace {

// Without a tagged player the component's own transform stands in, so callers always get a usable
// reference.
const engine::Transform& PlayerTransform(engine::Component& component) {
    engine::GameObject* player = component.GetWorld().FindWithTag(Player::kTag);
    return player ? player->GetTransform() : component.GetTransform();
}

const engine::Transform& CameraTransform(engine::Component& component) {
    engine::Transform* camera = MainCameraTransform(component.GetWorld());
    return camera ? *camera : component.GetTransform();
}

// Faces away from the camera along the line of sight, so its front shows to the student.
void FaceStudent(engine::Transform& target, const engine::Transform& camera, float roll) {
    // The point looked at is the camera mirrored through the target: with the camera at z 0 and
    // the target at z 2 it is z 4, straight behind the panel. The target must already be in its
    // final position, as the direction is taken from it.
    target.LookAt(2.0f * target.Position() - camera.Position());
    const engine::Vector3 angles = target.EulerAngles();
    target.SetEulerAngles({angles.x, angles.y, roll});
}

}  // namespace

void PlaceInFrontOfView(engine::Transform& target, const engine::Transform& player,
                        const engine::Transform& camera, float distance) {
    const engine::Vector3 own = player.EulerAngles();
    // Only the yaw comes from the camera, so nodding the head does not raise or lower the panel;
    // pitch and roll are the player's.
    const engine::Vector3 heading =
        engine::math::Euler({own.x, camera.EulerAngles().y, own.z}) * engine::math::Forward;
    target.SetPosition(camera.Position() + heading * distance);
    FaceStudent(target, camera, own.z);
}

void HUD::UpdatePosition() {
    PlaceInFrontOfView(GetTransform(), PlayerTransform(*this), CameraTransform(*this), distance);
    // Invoked after the move, so observers read the new pose.
    onPositionUpdated.Invoke();
}

void ConstantHUD::Update() {
    const engine::Transform& camera = CameraTransform(*this);
    // The full forward vector is used, so this display follows the camera's pitch too, unlike one
    // placed by PlaceInFrontOfView.
    GetTransform().SetPosition(camera.Position() + camera.Forward());
    FaceStudent(GetTransform(), camera, PlayerTransform(*this).EulerAngles().z);
}

void PanelInView::OnEnable() {
    Place();
}

void PanelInView::LateUpdate() {
    if (follow)
        Place();
}

void PanelInView::Place() {
    engine::Transform* camera = MainCameraTransform(GetWorld());
    if (!camera)
        return;
    // A positive pitch turns downwards, so the elevation is negated: 10 degrees up becomes a pitch
    // of -10. Multiplied on the right, it tilts about the camera's own axes, not the world's.
    const engine::Quaternion turn = camera->Rotation() * engine::math::Euler({-elevation, 0, 0});
    engine::Transform& own = GetTransform();
    own.SetPosition(camera->Position() + turn * engine::math::Forward * distance);
    FaceStudent(own, *camera, 0);
}

// An empty stamp equals no pair, so the first call returns true. After that a change in either
// counter is enough: (5, 2) to (5, 3) renews, and a second call at (5, 3) returns false.
bool WorldLookupStamp::Renew(const engine::World& world) {
    const std::pair<std::uint64_t, std::uint64_t> now{world.ActivityChanges(), world.TagChanges()};
    if (at_ == now)
        return false;
    at_ = now;
    return true;
}

engine::Transform* ReadingDistanceScaler::Eye() {
    if (eye_looked_up_.Renew(GetWorld())) {
        engine::Transform* camera = MainCameraTransform(GetWorld());
        if (engine::GameObject* eye = camera ? &camera->GetGameObject() : nullptr;
            eye != eye_.Get()) {
            eye_ = eye;
            // The recorded marks tell whether the earlier eye moved, not that another one took its
            // place, so a new eye has to force a fresh Apply.
            applied_.reset();
        }
    }
    return eye_ ? &eye_->GetTransform() : nullptr;
}

void ReadingDistanceScaler::LateUpdate() {
    engine::Transform* camera = Eye();
    if (applied_ && camera && !camera->MovedSince(applied_->marks) &&
        !GetTransform().MovedSince(applied_->marks) && applied_->scale == scaleAtReadingDistance &&
        applied_->reading == readingDistance && applied_->nearest == nearest)
        return;
    Apply();
}

void ReadingDistanceScaler::Apply() {
    engine::Transform* camera = Eye();
    // Written as a negated comparison so that NaN is turned away along with zero and negatives,
    // before the division below.
    if (!camera || !(readingDistance > 0))
        return;
    applied_ =
        Applied{GetWorld().TransformMarks(), scaleAtReadingDistance, readingDistance, nearest};
    engine::Transform& own = GetTransform();
    // Turned once, to its final upright pose, so that the same eye and place give the same pose.
    const engine::Vector3 facing = engine::math::EulerAngles(
        engine::math::LookRotation(own.Position() - camera->Position(), engine::math::Up));
    // Only the yaw is kept, so the panel stands vertical even when the eye is well above or below
    // it.
    own.SetEulerAngles({0, facing.y, 0});
    const float away = std::max(glm::distance(own.Position(), camera->Position()), nearest);
    // With a scale of 0.001 at a reading distance of 2, a panel 6 away gets 0.003. At 0.5 away,
    // `nearest` of 0.75 takes over and it gets 0.000375.
    const float wanted = scaleAtReadingDistance * away / readingDistance;
    // The scale above it (the interaction's own, set by the teacher) is divided out.
    const engine::Transform* parent = own.Parent();
    const engine::Vector3 above = parent ? parent->LossyScale() : engine::Vector3(1, 1, 1);
    auto part = [wanted](float outer) {
        // A wanted 0.003 under a parent scaled by 2 becomes a local 0.0015. The absolute value
        // keeps the local scale positive under a mirrored parent, and an axis flattened to almost
        // nothing is not divided by.
        return std::abs(outer) > 1e-6f ? wanted / std::abs(outer) : wanted;
    };
    own.SetLocalScale({part(above.x), part(above.y), part(above.z)});
}

void HeadingFollower::LateUpdate() {
    engine::Transform* camera = MainCameraTransform(GetWorld());
    if (!camera)
        return;
    const float view = camera->EulerAngles().y;
    // The first frame takes the view's heading outright, so the panel starts in front instead of
    // swinging round from heading 0.
    if (!placed_) {
        heading_ = view;
        placed_ = true;
    }
    // The view's heading from the panel's, in (-180, 180].
    float apart = std::fmod(view - heading_, 360.0f);
    // The remainder lies strictly between -360 and 360, so one correction is enough. A view at 350
    // and a heading of 10 give 340, then -20: the panel turns the short way, across north.
    if (apart > 180)
        apart -= 360;
    if (apart <= -180)
        apart += 360;
    // This only starts the turn. With a slack of 40 it begins at 41 degrees and carries on through
    // 39, until the panel has caught up; otherwise it would stop at the edge of the slack.
    if (std::abs(apart) > slack)
        turning_ = true;
    if (turning_) {
        const float step = turnSpeed * static_cast<float>(GetWorld().GetClock().DeltaTime());
        // The last step lands exactly on the view's heading, so the panel does not overshoot and
        // swing back. At 180 degrees a second a frame of 0.02 seconds moves it 3.6 degrees.
        if (std::abs(apart) <= step || std::abs(apart) < 2) {
            heading_ = view;
            turning_ = false;
        } else {
            heading_ += apart > 0 ? step : -step;
        }
    }
    const engine::Quaternion turn = engine::math::Euler({-elevation, heading_, 0});
    engine::Transform& own = GetTransform();
    // The same turn gives both place and rotation, so the panel faces along the line from the eye
    // to it. The camera's pitch and roll take no part.
    own.SetPosition(camera->Position() + turn * engine::math::Forward * distance);
    own.SetRotation(turn);
}

void DistanceSizedControls::LateUpdate() {
    engine::Transform* camera = MainCameraTransform(GetWorld());
    if (!camera || !(referenceDistance > 0))
        return;
    // The composed sizes are recorded once, before the first scaling, and each frame scales from
    // them; scaling the current values would compound. Rectangles added under the canvas later are
    // not resized.
    if (!recorded_) {
        recorded_ = true;
        for (engine::RectTransform* rect :
             GetGameObject().GetComponentsInChildren<engine::RectTransform>(true))
            composed_.push_back({rect, rect->sizeDelta, rect->anchoredPosition});
    }
    const float away = glm::distance(GetTransform().Position(), camera->Position());
    // With a reference distance of 2.5, a canvas 5 away doubles its sizes and offsets, while one
    // at 1 stays at factor 1.
    const float grow = std::max(1.0f, away / referenceDistance);
    for (const Composed& part : composed_) {
        if (engine::RectTransform* rect = part.rect.Get()) {
            rect->sizeDelta = part.size * grow;
            rect->anchoredPosition = part.place * grow;
        }
    }
}

void ShownWhollyInView::LateUpdate() {
    if (looked_up_.Renew(GetWorld())) {
        canvas_ = GetComponent<engine::Canvas>();
        rect_ = GetComponent<engine::RectTransform>();
        group_ = GetComponent<engine::CanvasGroup>();
        if (engine::Camera* camera = engine::Camera::Main(GetWorld()); camera != camera_.Get()) {
            camera_ = camera;
            // Another camera with equal settings would match the old answer, so the answer is
            // dropped with the camera it was worked out for.
            seen_.reset();
        }
    }
    const engine::Canvas* canvas = canvas_.Get();
    const engine::RectTransform* rect = rect_.Get();
    engine::CanvasGroup* group = group_.Get();
    if (!canvas || !rect || !group)
        return;
    const engine::Input& input = GetWorld().GetInput();
    const float height = static_cast<float>(input.ScreenHeight());
    // In stereo each eye gets half the screen's width, so a corner is tested against that half.
    const float width =
        static_cast<float>(input.ScreenWidth()) / (engine::VrDevice::Stereo() ? 2.0f : 1.0f);
    // While neither the eye nor the canvas moved and nothing else it depends on changed, the
    // answer stands (a marker's caption asks every frame).
    if (const engine::Camera* camera = camera_.Get()) {
        // The marks start at 0 as a placeholder: the comparison leaves them out, and they are
        // filled in only when a new answer is needed.
        Seen now{0,
                 camera->fieldOfView,
                 camera->nearClipPlane,
                 camera->farClipPlane,
                 width,
                 height,
                 rect->sizeDelta,
                 rect->anchoredPosition,
                 rect->pivot,
                 rect->anchor};
        if (seen_ && *seen_ == now && !camera->GetTransform().MovedSince(seen_->marks) &&
            !GetTransform().MovedSince(seen_->marks)) {
            // The alpha is written even when the answer stands, so a value set elsewhere in the
            // meantime does not last.
            group->alpha = seen_->whole ? 1.0f : 0.0f;
            return;
        }
        now.marks = GetWorld().TransformMarks();
        // Stored with `whole` still false; the result is filled in after the corners are tested.
        seen_ = now;
    } else {
        seen_.reset();
    }
    const engine::ViewCamera view = engine::MainViewCamera(GetWorld(), width, height);
    const engine::ScreenRect units = engine::PlaceRectIn(*rect, {});
    const glm::mat4 to_world = engine::WorldCanvasMatrix(*canvas);
    bool whole = width > 0 && height > 0;
    // All four corners are tested because a tilted canvas can have any one of them outside. A
    // corner without a pixel counts as outside, one exactly on the edge as inside, and a view of
    // no size hides the canvas.
    for (const engine::Vector2 corner :
         {engine::Vector2{units.x, units.y}, engine::Vector2{units.x + units.width, units.y},
          engine::Vector2{units.x, units.y + units.height},
          engine::Vector2{units.x + units.width, units.y + units.height}}) {
        const glm::vec4 at = to_world * glm::vec4(corner.x, corner.y, 0, 1);
        const std::optional<engine::Vector2> pixel = view.PixelOf(engine::Vector3(at));
        whole = whole && pixel && pixel->x >= 0 && pixel->y >= 0 && pixel->x <= width &&
                pixel->y <= height;
    }
    if (seen_)
        seen_->whole = whole;
    group->alpha = whole ? 1.0f : 0.0f;
}

// Compares only the inputs that carry no transform marks. `marks` and `whole` are left out:
// movement is asked of the transforms themselves, and `whole` is the result.
bool ShownWhollyInView::Seen::operator==(const Seen& other) const {
    return fieldOfView == other.fieldOfView && nearClip == other.nearClip &&
           farClip == other.farClip && width == other.width && height == other.height &&
           size == other.size && place == other.place && pivot == other.pivot &&
           anchor == other.anchor;
}

void HUDDisabler::DisableHUD() {
    for (const auto& hud : HUDs) {
        if (engine::GameObject* object = hud.Get())
            object->SetActive(false);
    }
}

}  // namespace orvana
