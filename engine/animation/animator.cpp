// Playback and the parameter table: a clip samples its channels onto the bound nodes each update,
// looping or holding at its end, and runs backwards when a pose is released.
#include "engine/animation/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"

namespace engine {

namespace {

// The value of a channel at time t: clamped at both ends, stepped or interpolated between keys.
glm::vec4 Sample(const AnimationChannel& channel, float t) {
    const auto& times = channel.times;
    const auto& values = channel.values;
    // Past this check every key index is also a valid index into values, which the lookups below
    // rely on.
    if (times.empty() || values.size() < times.size())
        return {};
    if (t <= times.front())
        return values.front();
    // Indexed by the key count, not values.back(), because values may be longer than times.
    if (t >= times.back())
        return values[times.size() - 1];
    // Finds the first key later than t, which needs ascending times. The two early returns leave t
    // strictly inside the range, so `next` is at least 1 and `prev` exists. With keys 0, 1, 3 and
    // t = 2, next is 2, prev is 1 and f is (2 - 1) / (3 - 1) = 0.5.
    auto upper = std::upper_bound(times.begin(), times.end(), t);
    std::size_t next = static_cast<std::size_t>(upper - times.begin());
    std::size_t prev = next - 1;
    if (channel.interpolation == AnimationChannel::Interpolation::Step)
        return values[prev];
    float span = times[next] - times[prev];
    float f = span > 0 ? (t - times[prev]) / span : 0.0f;
    // Rotations are stored as x, y, z, w but the Quaternion constructor takes w first. Slerp turns
    // at an even rate between the keys, which a component-wise mix would not.
    if (channel.property == AnimationChannel::Property::Rotation) {
        const glm::vec4& a = values[prev];
        const glm::vec4& b = values[next];
        Quaternion q =
            glm::slerp(Quaternion(a.w, a.x, a.y, a.z), Quaternion(b.w, b.x, b.y, b.z), f);
        return {q.x, q.y, q.z, q.w};
    }
    return glm::mix(values[prev], values[next], f);
}

}  // namespace

// The first clip of that name wins. The result points into the clip list, so it is good only while
// that list keeps its elements in place.
const AnimationClip* Animator::FindClip(std::string_view name) const {
    if (!clips)
        return nullptr;
    for (const auto& clip : *clips) {
        if (clip.name == name)
            return &clip;
    }
    return nullptr;
}

std::vector<std::string> Animator::ClipNames() const {
    std::vector<std::string> names;
    if (clips) {
        for (const auto& clip : *clips)
            names.push_back(clip.name);
    }
    return names;
}

// Restarts from the beginning even when the clip is already playing. An unknown name returns false
// and leaves the current playback as it was.
bool Animator::Play(std::string_view clip_name) {
    const AnimationClip* clip = FindClip(clip_name);
    if (!clip)
        return false;
    // Set together with clip_, which points at an element of this list.
    playing_clips_ = clips;
    clip_ = clip;
    current_ = clip->name;
    BindTargets();
    time_ = 0;
    playing_ = true;
    reversing_ = false;
    // Shows the first pose at once instead of at the next Update(); the targets must be bound by
    // then.
    Apply();
    return true;
}

// Adds one entry per channel, null when the path finds no node, because Apply() matches channels
// and targets by index. Paths are resolved here only, so a later change in the hierarchy is not
// noticed until another bind.
void Animator::BindTargets() {
    targets_.clear();
    for (const auto& channel : clip_->channels) {
        Transform& self = GetTransform();
        Transform* target = channel.targetPath.empty() ? &self : self.Find(channel.targetPath);
        targets_.emplace_back(target ? &target->GetGameObject() : nullptr);
    }
}

void Animator::PlayToward(const AnimationClip& clip, bool forward) {
    // The same clip keeps its time, so a change of direction continues from the present pose: a
    // 2-second clip released at 0.5 runs back from 0.5 to 0. Another clip starts at 0 going
    // forward, or at its end going backward.
    if (clip_ != &clip) {
        playing_clips_ = clips;
        clip_ = &clip;
        current_ = clip.name;
        BindTargets();
        time_ = forward ? 0.0f : clip.length;
    }
    reversing_ = !forward;
    playing_ = true;
    Apply();
}

// Only records the link and declares the parameter as a Bool if it is new; no clip starts until
// SetBool(). Binding the same parameter again replaces its clip.
void Animator::BindPose(const std::string& parameter, const std::string& clip) {
    auto [it, added] = parameters_.try_emplace(parameter);
    if (added)
        it->second.type = ParameterType::Bool;
    poses_[parameter] = clip;
}

void Animator::Stop() {
    playing_ = false;
}

// Poses the nodes even when playback is stopped, and leaves the playing state and direction alone.
void Animator::SetTime(float seconds) {
    if (!clip_)
        return;
    time_ = std::clamp(seconds, 0.0f, clip_->length);
    Apply();
}

void Animator::Update() {
    if (!playing_ || !clip_)
        return;
    const float step = static_cast<float>(GetWorld().GetClock().DeltaTime()) * speed;
    if (reversing_) {
        time_ -= step;
        // Backward playback ends at 0 whether or not `loop` is set.
        if (time_ <= 0) {
            time_ = 0;
            playing_ = false;
        }
    } else {
        time_ += step;
    }
    if (!reversing_ && time_ >= clip_->length) {
        // The remainder carries the overshoot into the next round: at 2.5 in a 2-second clip, time
        // becomes 0.5. A zero-length clip must not get here, since fmod by zero gives NaN, so it
        // holds at its end instead.
        if (loop && clip_->length > 0) {
            time_ = std::fmod(time_, clip_->length);
        } else {
            time_ = clip_->length;
            playing_ = false;
        }
    }
    // Runs on the stopping frame too, so the exact end or start pose is written before updates
    // cease.
    Apply();
}

void Animator::Apply() {
    for (std::size_t i = 0; i < clip_->channels.size() && i < targets_.size(); ++i) {
        GameObject* target = targets_[i].Get();
        // A channel without a node is skipped while the others still play.
        if (!target)
            continue;
        const AnimationChannel& channel = clip_->channels[i];
        glm::vec4 v = Sample(channel, time_);
        Transform& t = target->GetTransform();
        switch (channel.property) {
            case AnimationChannel::Property::Position:
                t.SetLocalPosition({v.x, v.y, v.z});
                break;
            case AnimationChannel::Property::Rotation:
                // Normalized because keys returned directly, without interpolation, may not be of
                // unit length.
                t.SetLocalRotation(glm::normalize(Quaternion(v.w, v.x, v.y, v.z)));
                break;
            case AnimationChannel::Property::Scale:
                t.SetLocalScale({v.x, v.y, v.z});
                break;
        }
    }
}

// The first setter or BindPose() to use a name fixes its type; later setters of another kind store
// their value but leave the type unchanged.
void Animator::SetFloat(const std::string& name, float value) {
    auto [it, added] = parameters_.try_emplace(name);
    if (added)
        it->second.type = ParameterType::Float;
    it->second.floatValue = value;
}

void Animator::SetInteger(const std::string& name, int value) {
    auto [it, added] = parameters_.try_emplace(name);
    if (added)
        it->second.type = ParameterType::Int;
    it->second.intValue = value;
}

void Animator::SetBool(const std::string& name, bool value) {
    auto [it, added] = parameters_.try_emplace(name);
    if (added)
        it->second.type = ParameterType::Bool;
    it->second.boolValue = value;
    // For a parameter bound to a pose, true plays the clip forward and false plays it backward. If
    // the clip is not in the list, only the stored value changes.
    auto pose = poses_.find(name);
    if (pose == poses_.end())
        return;
    if (const AnimationClip* clip = FindClip(pose->second))
        PlayToward(*clip, value);
}

void Animator::SetTrigger(const std::string& name) {
    auto [it, added] = parameters_.try_emplace(name);
    if (added)
        it->second.type = ParameterType::Trigger;
    // Triggers share boolValue with Bools, so GetBool() reads a set trigger as true, and reading
    // does not clear it.
    it->second.boolValue = true;
}

void Animator::ResetTrigger(const std::string& name) {
    // Uses find() so that resetting an unknown name does not create a parameter.
    auto it = parameters_.find(name);
    if (it != parameters_.end())
        it->second.boolValue = false;
}

// An unknown name reads as 0 and is not added to the table.
float Animator::GetFloat(const std::string& name) const {
    auto it = parameters_.find(name);
    return it == parameters_.end() ? 0.0f : it->second.floatValue;
}

int Animator::GetInteger(const std::string& name) const {
    auto it = parameters_.find(name);
    return it == parameters_.end() ? 0 : it->second.intValue;
}

bool Animator::GetBool(const std::string& name) const {
    auto it = parameters_.find(name);
    return it != parameters_.end() && it->second.boolValue;
}

}  // namespace engine
