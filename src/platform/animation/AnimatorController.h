#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/animation/AnimationClip.h"

namespace ms {

// An animator controller: parameters, clips and layers of states, read from
// data/animators/NAME.json. The file is one object; every field not marked optional is required,
// unknown fields are errors (a "comment" field is allowed anywhere), and names are case-sensitive.
//
// {
//   "parameters": [                                 // optional
//     {"name": "Walk",  "type": "bool",  "default": false},   // default optional: false / 0
//     {"name": "Fwd",   "type": "float", "default": 0.0},
//     {"name": "Mode",  "type": "int",   "default": 0},
//     {"name": "Stomp", "type": "trigger"}
//   ],
//   "clips": [
//     {"name": "Walk", "duration": 1.0, "loop": true,         // loop optional, false
//      "events": [{"time": 0.25, "function": "Footstep", "arg": 0}],
//                  // arg optional: 1 is an int, 1.0 a float, "x" a string
//      "tracks": [{"part": "Body/ArmL",
//                  "keys": [{"time": 0, "rotation": [30, 0, 0]}, {"time": 0.5, "rotation": [-30, 0, 0]}]}],
//                  // a key has "position" and/or "rotation" (local, Euler degrees); all keys of a
//                  // track give the same ones
//      "rootMotion": {"velocity": [0, 0, 1.5], "yawSpeed": 0}}  // optional; per clip second
//   ],
//   "layers": [                                     // at least one; later layers draw over earlier
//     {"name": "Base", "weight": 1,                 // weight optional, 1
//      "entry": "Idle",                             // optional, the first state
//      "states": [{"name": "Walk", "clip": "Walk", "speed": 1, "speedParameter": "Fwd"}],
//                  // clip optional (an empty 1 s looping state), speed optional (1, >= 0),
//                  // speedParameter optional: a float parameter multiplied into the speed
//      "transitions": [{"from": "Idle", "to": "Walk", "exitTime": 0.9,
//                       "conditions": [{"param": "Walk", "op": "true"}]}],
//      "anyState": [{"to": "Stomp", "canTransitionToSelf": false, "conditions": [{"param": "Stomp"}]}]}
//   ]
// }
//
// Condition ops: bool "true" / "false"; float "greater" / "less" with "value"; int "greater",
// "less", "equals", "notEquals" with an integer "value"; trigger "set" (or no op). A transition
// needs all its conditions; one without conditions needs "exitTime". The exit time is the current
// state's normalized time counted from entering it (1.5 = half way through its second loop): the
// transition may happen once that time is reached. Any-state transitions may restart their own
// target unless "canTransitionToSelf" is false.
enum class AnimatorParameterType { Bool, Float, Int, Trigger };

const char* AnimatorParameterTypeName(AnimatorParameterType type);

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    bool defaultBool = false;
    float defaultFloat = 0;
    int defaultInt = 0;
};

enum class AnimatorConditionOp { True, False, Greater, Less, Equals, NotEquals, TriggerSet };

struct AnimatorCondition {
    int parameter = 0;  // into Parameters()
    AnimatorConditionOp op = AnimatorConditionOp::True;
    float floatValue = 0;  // float parameters
    int intValue = 0;      // int parameters
};

struct AnimatorTransition {
    int toState = 0;  // into the layer's states
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 0;
    bool canTransitionToSelf = true;  // any-state transitions only
};

struct AnimatorState {
    std::string name;
    int clip = -1;  // into Clips(); -1 for an empty state
    float speed = 1;
    int speedParameter = -1;  // a float parameter, or -1
    std::vector<AnimatorTransition> transitions;  // from this state, in file order
};

struct AnimatorLayer {
    std::string name;
    float defaultWeight = 1;
    int entryState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyStateTransitions;

    int FindState(std::string_view stateName) const;  // -1 when absent
};

class AnimatorController {
public:
    // Builds a controller from a parsed file. On bad data returns null and sets *error (if given) to
    // one line naming the file, the place in it and what was expected.
    static std::unique_ptr<AnimatorController> Parse(const nlohmann::json& json, const std::string& fileName,
                                                     std::string* error);
    // Reads and parses a file (// comments allowed); unreadable files and JSON syntax errors are
    // reported the same way.
    static std::unique_ptr<AnimatorController> Load(const std::string& path, std::string* error);

    // The file name without folder and extension.
    const std::string& Name() const { return name_; }
    const std::vector<AnimatorParameter>& Parameters() const { return parameters_; }
    const std::vector<AnimationClip>& Clips() const { return clips_; }
    const std::vector<AnimatorLayer>& Layers() const { return layers_; }
    // Every part path that some clip tracks, in order of first appearance.
    const std::vector<std::string>& Parts() const { return parts_; }

    int FindParameter(std::string_view parameterName) const;  // -1 when absent
    int FindClip(std::string_view clipName) const;            // -1 when absent

private:
    friend class AnimatorControllerReader;

    std::string name_;
    std::vector<AnimatorParameter> parameters_;
    std::vector<AnimationClip> clips_;
    std::vector<AnimatorLayer> layers_;
    std::vector<std::string> parts_;
    std::map<std::string, int, std::less<>> parameterIndex_;
};

}  // namespace ms
