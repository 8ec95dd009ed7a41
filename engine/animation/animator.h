// Model animation: clips of keyframed node transforms and the animator component that plays them
// on an object tree by clip name, with a table of named parameters that behaviours set and read.
// A bool parameter bound to a clip is a pose: true plays the clip to its end and holds it there,
// false plays it back to its start. Time advances with the world's scaled clock in Update.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace engine {

struct AnimationChannel {
    enum class Property { Position, Rotation, Scale };
    enum class Interpolation { Step, Linear };
    std::string targetPath;  // "/"-separated names from the animator's object; empty: itself
    Property property = Property::Position;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<float> times;       // seconds, ascending
    std::vector<glm::vec4> values;  // one per time: xyz, or a quaternion as (x, y, z, w)
};

struct AnimationClip {
    std::string name;
    float length = 0;  // seconds: the last key time over all channels
    std::vector<AnimationChannel> channels;
};

class Animator : public Component {
public:
    enum class ParameterType { Float, Int, Bool, Trigger };
    struct Parameter {
        ParameterType type = ParameterType::Float;
        float floatValue = 0;
        int intValue = 0;
        bool boolValue = false;
    };

    // Shared by every copy of a model template.
    std::shared_ptr<const std::vector<AnimationClip>> clips;
    float speed = 1.0f;
    bool loop = false;

    const AnimationClip* FindClip(std::string_view name) const;
    std::vector<std::string> ClipNames() const;
    // Starts the named clip from its beginning; false (nothing changes) when there is none.
    bool Play(std::string_view clip_name);
    void Stop();
    bool IsPlaying() const { return playing_; }
    const std::string& CurrentClip() const { return current_; }
    float Time() const { return time_; }
    // Jumps to a time of the current clip and applies its pose.
    void SetTime(float seconds);
    // Whether the current clip runs backwards (toward its start).
    bool IsReversing() const { return reversing_; }

    // Binds a bool parameter (added false when new) to a clip: setting it true plays the clip
    // forward from where it stands to its end, false plays it back to its start.
    void BindPose(const std::string& parameter, const std::string& clip);

    // Parameters: setting one that does not exist adds it with that type.
    void SetFloat(const std::string& name, float value);
    void SetInteger(const std::string& name, int value);
    void SetBool(const std::string& name, bool value);
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    float GetFloat(const std::string& name) const;
    int GetInteger(const std::string& name) const;
    bool GetBool(const std::string& name) const;  // also reads a trigger
    bool HasParameter(const std::string& name) const { return parameters_.count(name) > 0; }
    const std::map<std::string, Parameter>& Parameters() const { return parameters_; }

    void Update() override;

private:
    void Apply();
    // Plays a clip toward its end or back toward its start, from its current time when it is
    // the current clip.
    void PlayToward(const AnimationClip& clip, bool forward);
    void BindTargets();

    std::map<std::string, Parameter> parameters_;
    std::map<std::string, std::string> poses_;  // bool parameter -> clip
    std::string current_;
    std::shared_ptr<const std::vector<AnimationClip>> playing_clips_;  // keeps clip_ alive
    const AnimationClip* clip_ = nullptr;
    std::vector<Handle<GameObject>> targets_;  // per channel of clip_
    float time_ = 0;
    bool playing_ = false;
    bool reversing_ = false;
};

}  // namespace engine
