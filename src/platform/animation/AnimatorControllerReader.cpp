/*
 * Builds an AnimatorController from parsed JSON and stops at the first problem with a message that
 * names its place. Read runs three passes in a fixed order, parameters, clips, then layers,
 * because states and conditions store indices into the lists that the earlier passes filled. The
 * passes share the controller under construction and a stack of place names, which Scope objects
 * push and pop as the code goes down and up the tree. Every rejected field ends in Fail, which
 * turns the stack into a message and throws; Read catches that, drops the partial controller and
 * returns null.
 */
#include "platform/animation/AnimatorControllerReader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/core/DataFile.h"

namespace ms {
namespace {

using nlohmann::json;

// Thrown by Fail and caught by Read. Read catches this type alone, so the field helpers test a
// value's JSON type before converting it; a failed nlohmann conversion throws another type and
// would pass straight through Read.
struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Names and keys come from the file, so they are shown cut short and printable.
std::string Quoted(const std::string& s) { return "\"" + DataFile::Printable(s, 60) + "\""; }

// A short picture of a bad value for the message.
std::string Shown(const json& value) { return DataFile::Shown(value); }

// The JSON spelling decides: 2 counts as an integer, while 2.0 is stored as a float and does not.
// ReadEvent relies on this to choose the type of an event's argument.
bool IsInteger(const json& value) { return value.is_number_integer() || value.is_number_unsigned(); }

// Each piece between slashes must be non-empty: "Body/ArmL" passes, while "/Body", "Body/" and
// "Body//ArmL" are refused.
bool ValidPartPath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.back() == '/') return false;
    return path.find("//") == std::string::npos;
}

}  // namespace

// One step of the trail of places; popped when the reader leaves that place.
class AnimatorControllerReader::Scope {
public:
    // The place stays on the trail for as long as this object lives, so a Scope must be a named
    // local; an unnamed temporary would pop its place at the end of the same statement.
    Scope(AnimatorControllerReader& reader, std::string place) : reader_(reader) {
        reader_.where_.push_back(std::move(place));
    }
    // Runs on normal exit and while an exception unwinds the stack. Locals die in reverse order,
    // so the entry popped is the one this object pushed.
    ~Scope() { reader_.where_.pop_back(); }
    // A copy would pop a second entry for a single push.
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    // A Scope must not outlive the reader whose trail it edits.
    AnimatorControllerReader& reader_;
};

// The file name is used for the controller's name and as the start of error messages; the file
// itself is not opened here.
AnimatorControllerReader::AnimatorControllerReader(std::string fileName) : fileName_(std::move(fileName)) {}

// Returns null on failure and writes the message if error is not null; on success error is left as
// it was. Each call starts with a new controller and an empty trail, so one reader can be used
// again.
std::unique_ptr<AnimatorController> AnimatorControllerReader::Read(const json& root, std::string* error) {
    controller_ = std::make_unique<AnimatorController>();
    where_.clear();
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // name. Only the last extension is cut, and a dot in first place is kept:
    // "data/Hero.anim.json" gives "Hero.anim", and ".json" stays ".json".
    std::string stem = fileName_.substr(fileName_.find_last_of("/\\") + 1);
    if (const auto dot = stem.rfind('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
    controller_->name_ = stem;
    try {
        // The root must be an object before the passes look up their lists in it.
        CheckObject(root, {"parameters", "clips", "layers"});
        // Parameters and clips first: layers refer to both, whatever the order in the file.
        ReadParameters(root);
        ReadClips(root);
        ReadLayers(root);
    } catch (const ReadError& e) {
        if (error) *error = e.what();
        // Drops the half-filled controller so that it does not linger in the reader.
        controller_.reset();
        return nullptr;
    }
    // The move hands ownership to the caller and leaves controller_ null until the next Read.
    return std::move(controller_);
}

// Fills the parameter list and the name index side by side. A missing "parameters" list is read as
// empty.
void AnimatorControllerReader::ReadParameters(const json& root) {
    const json& list = ArrayField(root, "parameters", false);
    for (std::size_t i = 0; i < list.size(); ++i) {
        Scope scope(*this, "parameter " + std::to_string(i + 1));
        const json& item = list[i];
        AnimatorParameter p;
        // The name is read before CheckObject so that later errors, an unknown field included, can
        // show it. NameField makes sure by itself that the item is an object.
        p.name = NameField(item, "name");
        Scope named(*this, Quoted(p.name));
        CheckObject(item, {"name", "type", "default"});
        if (controller_->parameterIndex_.count(p.name)) Fail("a second parameter named " + Quoted(p.name));
        const json& type = Require(item, "type", "\"bool\", \"float\", \"int\" or \"trigger\"");
        // A type that is not a string becomes "", matches no branch and ends in the last else, so
        // wrong kinds and unknown words share one message.
        const std::string typeName = type.is_string() ? type.get<std::string>() : "";
        if (typeName == "bool") {
            p.type = AnimatorParameterType::Bool;
            p.defaultBool = BoolField(item, "default", false);
        } else if (typeName == "float") {
            p.type = AnimatorParameterType::Float;
            p.defaultFloat = NumberField(item, "default", 0, false);
        } else if (typeName == "int") {
            p.type = AnimatorParameterType::Int;
            // IntField has no fallback and fails on a missing field, so presence is asked first.
            p.defaultInt = Optional(item, "default") ? IntField(item, "default") : 0;
        } else if (typeName == "trigger") {
            p.type = AnimatorParameterType::Trigger;
            if (Optional(item, "default")) {
                Scope field(*this, "field \"default\"");
                Fail("a trigger has no default (it starts unset)");
            }
        } else {
            Scope field(*this, "field \"type\"");
            Fail("expected \"bool\", \"float\", \"int\" or \"trigger\", got " + Shown(type));
        }
        // The size before push_back is the index the parameter is about to get. This must stay
        // ahead of the push, which also moves the name out of p. Conditions and states keep this
        // index, so the order of the list must not change afterwards.
        controller_->parameterIndex_.emplace(p.name, static_cast<int>(controller_->parameters_.size()));
        controller_->parameters_.push_back(std::move(p));
    }
}

// Clips are stored in file order, and states later refer to them by index.
void AnimatorControllerReader::ReadClips(const json& root) {
    const json& list = ArrayField(root, "clips", false);
    for (std::size_t i = 0; i < list.size(); ++i) {
        Scope scope(*this, "clip " + std::to_string(i + 1));
        AnimationClip clip;
        clip.name = NameField(list[i], "name");
        Scope named(*this, Quoted(clip.name));
        CheckObject(list[i], {"name", "duration", "loop", "events", "tracks", "rootMotion"});
        // Asked before the clip is added, so it can only match an earlier clip, not itself.
        if (controller_->FindClip(clip.name) >= 0) Fail("a second clip named " + Quoted(clip.name));
        ReadClip(list[i], clip);
        controller_->clips_.push_back(std::move(clip));
    }
}

// The duration comes first because events and keys are checked against it.
void AnimatorControllerReader::ReadClip(const json& item, AnimationClip& clip) {
    clip.duration = NumberField(item, "duration", 0, true);
    // Tested after the value has become a float, so a number too small for a float counts as 0 and
    // is refused. The runtime divides by the duration and needs it above zero.
    if (!(clip.duration > 0)) {
        Scope field(*this, "field \"duration\"");
        // Indexing a const json needs the key to exist. It does here, since the required
        // NumberField has already found it.
        Fail("expected a number of seconds > 0, got " + Shown(item["duration"]));
    }
    clip.loop = BoolField(item, "loop", false);

    // Events may stand in any order in the file; they are sorted once all have been read.
    const json& events = ArrayField(item, "events", false);
    for (std::size_t i = 0; i < events.size(); ++i) {
        Scope scope(*this, "event " + std::to_string(i + 1));
        AnimationEvent event;
        ReadEvent(events[i], clip, event);
        clip.events.push_back(std::move(event));
    }
    // Firing walks events in time order; equal times keep their file order.
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });

    // A clip holds at most one track per part path, compared as exact text, so two tracks of one
    // clip cannot compete for the same part.
    const json& tracks = ArrayField(item, "tracks", false);
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        Scope scope(*this, "track " + std::to_string(i + 1));
        PoseTrack track;
        ReadTrack(tracks[i], clip, track);
        for (const PoseTrack& other : clip.tracks)
            if (other.part == track.part) Fail("a second track for part " + Quoted(track.part));
        clip.tracks.push_back(std::move(track));
    }

    // The presence of the object alone turns root motion on, even when it is {}. An absent
    // velocity keeps the clip's initial value, and an absent yawSpeed becomes 0.
    if (const json* motion = Optional(item, "rootMotion")) {
        Scope scope(*this, "field \"rootMotion\"");
        CheckObject(*motion, {"velocity", "yawSpeed"});
        clip.hasRootMotion = true;
        if (Optional(*motion, "velocity")) clip.rootVelocity = VectorField(*motion, "velocity");
        clip.rootYawSpeed = NumberField(*motion, "yawSpeed", 0, false);
    }
}

void AnimatorControllerReader::ReadEvent(const json& item, const AnimationClip& clip, AnimationEvent& event) {
    CheckObject(item, {"time", "function", "arg"});
    event.time = NumberField(item, "time", 0, true);
    if (event.time < 0 || event.time > clip.duration) {
        Scope field(*this, "field \"time\"");
        Fail("expected a time in seconds within the clip (0 to " + DataFile::Number(clip.duration) + "), got " +
             Shown(item["time"]));
    }
    event.function = NameField(item, "function");
    // The argument keeps the type it was written with: 2 is stored as an int, 2.0 as a float, "2"
    // as a string. Without "arg" the event keeps its initial value. An integer outside the range
    // of int fails in IntField instead of turning into a float.
    if (const json* arg = Optional(item, "arg")) {
        if (IsInteger(*arg)) {
            event.arg = IntField(item, "arg");
        } else if (arg->is_number_float()) {
            event.arg = NumberField(item, "arg", 0, true);
        } else if (arg->is_string()) {
            event.arg = arg->get<std::string>();
        } else {
            Scope field(*this, "field \"arg\"");
            Fail("expected an int, a float or a string, got " + Shown(*arg));
        }
    }
}

// Reads the keys of one part. The first key decides which of position, rotation and scale the
// track drives, and each later key must carry exactly the same set, so no key leaves a gap in a
// channel.
void AnimatorControllerReader::ReadTrack(const json& item, const AnimationClip& clip, PoseTrack& track) {
    track.part = NameField(item, "part");
    if (!ValidPartPath(track.part)) {
        Scope field(*this, "field \"part\"");
        Fail("expected a path of child names like \"Body/ArmL\", got " + Shown(item["part"]));
    }
    Scope named(*this, Quoted(track.part));
    CheckObject(item, {"part", "keys"});
    const json& keys = ArrayField(item, "keys", true);
    if (keys.empty()) {
        Scope field(*this, "field \"keys\"");
        Fail("expected at least one key");
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        Scope scope(*this, "key " + std::to_string(i + 1));
        const json& k = keys[i];
        CheckObject(k, {"time", "position", "rotation", "scale"});
        PoseKey key;
        key.time = NumberField(k, "time", 0, true);
        if (key.time < 0 || key.time > clip.duration) {
            Scope field(*this, "field \"time\"");
            Fail("expected a time in seconds within the clip (0 to " + DataFile::Number(clip.duration) + "), got " +
                 Shown(k["time"]));
        }
        // Times must rise strictly: keys at 0, 0.5 and 0.5 fail on the third. Two keys at one time
        // would leave no span between them to interpolate over. The index test also keeps back()
        // off the empty list.
        if (i > 0 && !(key.time > track.keys.back().time)) {
            Scope field(*this, "field \"time\"");
            Fail("expected a time after the previous key's " + DataFile::Number(track.keys.back().time));
        }
        // Presence is looked up before any value is read, so a missing channel is reported as such
        // and not as a bad vector.
        const bool hasPosition = Optional(k, "position") != nullptr;
        const bool hasRotation = Optional(k, "rotation") != nullptr;
        const bool hasScale = Optional(k, "scale") != nullptr;
        if (i == 0) {
            if (!hasPosition && !hasRotation && !hasScale) Fail("expected \"position\", \"rotation\" and/or \"scale\"");
            track.hasPosition = hasPosition;
            track.hasRotation = hasRotation;
            track.hasScale = hasScale;
        } else if (hasPosition != track.hasPosition || hasRotation != track.hasRotation || hasScale != track.hasScale) {
            Fail("expected the same fields as the first key (\"position\", \"rotation\" and/or \"scale\")");
        }
        if (hasPosition) key.position = VectorField(k, "position");
        if (hasRotation) key.rotation = VectorField(k, "rotation");
        if (hasScale) key.scale = VectorField(k, "scale");
        track.keys.push_back(key);
    }
    // Links the track to the part list shared by all clips of the controller; SamplePose uses this
    // number to find its output slot.
    track.partIndex = PartIndex(track.part);
}

// Reads each layer in the order states, entry, transitions, since the latter two find states by
// name in the list just filled. Layers are stored in file order, which is also the order in which
// the runtime steps and blends them.
void AnimatorControllerReader::ReadLayers(const json& root) {
    const json& list = ArrayField(root, "layers", true);
    if (list.empty()) {
        Scope field(*this, "field \"layers\"");
        Fail("expected at least one layer");
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        Scope scope(*this, "layer " + std::to_string(i + 1));
        const json& item = list[i];
        AnimatorLayer layer;
        layer.name = NameField(item, "name");
        Scope named(*this, Quoted(layer.name));
        CheckObject(item, {"name", "weight", "entry", "states", "transitions", "anyState"});
        for (const AnimatorLayer& other : controller_->layers_)
            if (other.name == layer.name) Fail("a second layer named " + Quoted(layer.name));
        layer.defaultWeight = NumberField(item, "weight", 1, false);
        if (layer.defaultWeight < 0 || layer.defaultWeight > 1) {
            Scope field(*this, "field \"weight\"");
            // The fallback of 1 is in range, so getting here means "weight" is in the file and can
            // be shown.
            Fail("expected a number from 0 to 1, got " + Shown(item["weight"]));
        }

        // States before transitions, so that a transition may name any state of its layer.
        const json& states = ArrayField(item, "states", true);
        // The runtime reads the layer's current state without checking for an empty list, so at
        // least one state has to exist.
        if (states.empty()) {
            Scope field(*this, "field \"states\"");
            Fail("expected at least one state");
        }
        for (std::size_t s = 0; s < states.size(); ++s) {
            Scope stateScope(*this, "state " + std::to_string(s + 1));
            AnimatorState state;
            ReadState(states[s], state);
            // ReadState has already popped the state's name from the trail, so it is pushed again
            // for this message.
            if (layer.FindState(state.name) >= 0) {
                Scope named(*this, Quoted(state.name));
                Fail("a second state named " + Quoted(state.name) + " in this layer");
            }
            layer.states.push_back(std::move(state));
        }

        // Without "entry" the layer keeps the entryState it was created with.
        if (Optional(item, "entry")) {
            const std::string entry = NameField(item, "entry");
            layer.entryState = layer.FindState(entry);
            if (layer.entryState < 0) {
                Scope field(*this, "field \"entry\"");
                Fail("no state named " + Quoted(entry) + " in this layer");
            }
        }

        const json& transitions = ArrayField(item, "transitions", false);
        for (std::size_t t = 0; t < transitions.size(); ++t) {
            Scope transitionScope(*this, "transition " + std::to_string(t + 1));
            AnimatorTransition transition;
            // "canTransitionToSelf" is not in this list, so an ordinary transition that has it is
            // refused as an unknown field; only any-state transitions take it.
            CheckObject(transitions[t], {"from", "to", "conditions", "exitTime"});
            const std::string from = NameField(transitions[t], "from");
            const int fromState = layer.FindState(from);
            if (fromState < 0) {
                Scope field(*this, "field \"from\"");
                Fail("no state named " + Quoted(from) + " in this layer");
            }
            ReadTransition(transitions[t], layer, false, transition);
            // Stored under its source state, so "from" itself is not kept. Among the transitions
            // of one state the file order survives, and the runtime takes the first one that is
            // ready.
            layer.states[fromState].transitions.push_back(std::move(transition));
        }

        // These start from whatever state is current, so they belong to the layer and have no
        // "from".
        const json& anyState = ArrayField(item, "anyState", false);
        for (std::size_t t = 0; t < anyState.size(); ++t) {
            Scope transitionScope(*this, "any-state transition " + std::to_string(t + 1));
            AnimatorTransition transition;
            CheckObject(anyState[t], {"to", "conditions", "exitTime", "canTransitionToSelf"});
            ReadTransition(anyState[t], layer, true, transition);
            layer.anyStateTransitions.push_back(std::move(transition));
        }
        controller_->layers_.push_back(std::move(layer));
    }
}

// Finds clip and speed parameter by name and stores their indices. A state without "clip" keeps
// its initial clip value, and one without "speed" runs at 1.
void AnimatorControllerReader::ReadState(const json& item, AnimatorState& state) {
    state.name = NameField(item, "name");
    Scope named(*this, Quoted(state.name));
    CheckObject(item, {"name", "clip", "speed", "speedParameter"});
    if (Optional(item, "clip")) {
        const std::string clip = NameField(item, "clip");
        state.clip = controller_->FindClip(clip);
        if (state.clip < 0) {
            Scope field(*this, "field \"clip\"");
            Fail("no clip named " + Quoted(clip));
        }
    }
    state.speed = NumberField(item, "speed", 1, false);
    // Zero is allowed and holds the state still; negative speeds are refused, so no state is set
    // up to play backwards.
    if (state.speed < 0) {
        Scope field(*this, "field \"speed\"");
        Fail("expected a number >= 0, got " + Shown(item["speed"]));
    }
    if (Optional(item, "speedParameter")) {
        const std::string name = NameField(item, "speedParameter");
        Scope field(*this, "field \"speedParameter\"");
        state.speedParameter = controller_->FindParameter(name);
        if (state.speedParameter < 0) Fail("no parameter named " + Quoted(name));
        // The type matters because the runtime multiplies the speed by the float member of the
        // parameter's value, which SetInteger and SetBool do not write.
        if (controller_->parameters_[state.speedParameter].type != AnimatorParameterType::Float)
            Fail("expected a float parameter, " + Quoted(name) + " is " +
                 AnimatorParameterTypeName(controller_->parameters_[state.speedParameter].type));
    }
}

// The layer must already hold all its states, because "to" is looked up there. The two kinds of
// transition share this code; fromAnyState only decides whether canTransitionToSelf is read.
void AnimatorControllerReader::ReadTransition(const json& item, const AnimatorLayer& layer, bool fromAnyState,
                                              AnimatorTransition& transition) {
    const std::string to = NameField(item, "to");
    transition.toState = layer.FindState(to);
    if (transition.toState < 0) {
        Scope field(*this, "field \"to\"");
        Fail("no state named " + Quoted(to) + " in this layer");
    }
    // Counted in clip lengths, not seconds, and may exceed 1: with a clip of 0.8 seconds, 2.5
    // means 2.0 seconds of clip time, halfway through the third loop.
    if (Optional(item, "exitTime")) {
        transition.hasExitTime = true;
        transition.exitTime = NumberField(item, "exitTime", 0, true);
        if (transition.exitTime < 0) {
            Scope field(*this, "field \"exitTime\"");
            Fail("expected a normalized time >= 0, got " + Shown(item["exitTime"]));
        }
    }
    if (fromAnyState) transition.canTransitionToSelf = BoolField(item, "canTransitionToSelf", true);

    // The conditions are joined by "and": the runtime needs each of them to hold. An empty list is
    // fine as long as there is an exit time.
    const json& conditions = ArrayField(item, "conditions", false);
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        Scope scope(*this, "condition " + std::to_string(i + 1));
        AnimatorCondition condition;
        ReadCondition(conditions[i], condition);
        transition.conditions.push_back(condition);
    }
    // Without either it would fire on every Update.
    if (transition.conditions.empty() && !transition.hasExitTime)
        Fail("a transition without conditions needs an \"exitTime\"");
}

// The parameter's type decides which operators are legal and whether a value must or must not be
// given. The runtime picks the compared member by that same type, so a mismatch has to be stopped
// here.
void AnimatorControllerReader::ReadCondition(const json& item, AnimatorCondition& condition) {
    CheckObject(item, {"param", "op", "value"});
    const std::string name = NameField(item, "param");
    condition.parameter = controller_->FindParameter(name);
    if (condition.parameter < 0) {
        Scope field(*this, "field \"param\"");
        Fail("no parameter named " + Quoted(name));
    }
    const AnimatorParameterType type = controller_->parameters_[condition.parameter].type;
    const json* opJson = Optional(item, "op");
    // A missing or non-string operator becomes "", which is in no list of allowed names and so
    // fails below.
    std::string op = opJson && opJson->is_string() ? opJson->get<std::string>() : "";

    struct OpName {
        const char* name;
        AnimatorConditionOp op;
    };
    std::vector<OpName> allowed;
    const char* expected = "";
    switch (type) {
        case AnimatorParameterType::Bool:
            allowed = {{"true", AnimatorConditionOp::True}, {"false", AnimatorConditionOp::False}};
            expected = "\"true\" or \"false\"";
            break;
        case AnimatorParameterType::Float:
            allowed = {{"greater", AnimatorConditionOp::Greater}, {"less", AnimatorConditionOp::Less}};
            expected = "\"greater\" or \"less\"";
            break;
        case AnimatorParameterType::Int:
            allowed = {{"greater", AnimatorConditionOp::Greater},
                       {"less", AnimatorConditionOp::Less},
                       {"equals", AnimatorConditionOp::Equals},
                       {"notEquals", AnimatorConditionOp::NotEquals}};
            expected = "\"greater\", \"less\", \"equals\" or \"notEquals\"";
            break;
        case AnimatorParameterType::Trigger:
            allowed = {{"set", AnimatorConditionOp::TriggerSet}};
            expected = "\"set\"";
            // A trigger has one operator, so it may be left out. An "op" that is present but wrong
            // still fails, because op is replaced only when the field is absent.
            if (!opJson) op = "set";
            break;
    }
    const auto found = std::find_if(allowed.begin(), allowed.end(), [&](const OpName& o) { return op == o.name; });
    if (found == allowed.end()) {
        Scope field(*this, "field \"op\"");
        Fail(std::string("expected ") + expected + " for " + AnimatorParameterTypeName(type) + " parameter " +
             Quoted(name) + ", got " + (opJson ? Shown(*opJson) : std::string("nothing")));
    }
    condition.op = found->op;

    // Bool and trigger conditions are complete without a value, and giving one is an error. For
    // float and int the value is required, and it is stored in the member that fits the type.
    const bool needsValue = type == AnimatorParameterType::Float || type == AnimatorParameterType::Int;
    if (!needsValue) {
        if (Optional(item, "value")) {
            Scope field(*this, "field \"value\"");
            Fail(std::string("a ") + AnimatorParameterTypeName(type) + " condition takes no value");
        }
    } else if (type == AnimatorParameterType::Float) {
        condition.floatValue = NumberField(item, "value", 0, true);
    } else {
        condition.intValue = IntField(item, "value");
    }
}

// Finds or adds a part and returns its position. Parts are only appended, so numbers already given
// out stay valid: "Body", "Body/ArmL" and "Body" again give 0, 1 and 0. The search is linear and
// runs once per track at load time.
int AnimatorControllerReader::PartIndex(const std::string& part) {
    auto& parts = controller_->parts_;
    const auto it = std::find(parts.begin(), parts.end(), part);
    if (it != parts.end()) return static_cast<int>(it - parts.begin());
    parts.push_back(part);
    return static_cast<int>(parts.size() - 1);
}

// Joins the trail into one line, such as: hero.json: layer 1 "Base" > state 2 "Run" > field
// "speed": expected a number >= 0. The text must be complete before the throw, because unwinding
// runs the Scope destructors and empties the trail.
void AnimatorControllerReader::Fail(const std::string& what) const {
    std::string message = fileName_ + ": ";
    for (std::size_t i = 0; i < where_.size(); ++i) {
        // A name follows its "layer 2" step: "layer 2 "Base"" reads better than "layer 2 > "Base"".
        const bool isName = !where_[i].empty() && where_[i].front() == '"';
        if (i > 0) message += isName ? " " : " > ";
        message += where_[i];
    }
    if (!where_.empty()) message += ": ";
    // Names and values in it come from the file: one short, printable line whatever they hold.
    throw ReadError(DataFile::Printable(message + what, 400));
}

// Refuses unknown keys so that a misspelled optional field is reported instead of silently falling
// back to its default.
void AnimatorControllerReader::CheckObject(const json& value, std::initializer_list<const char*> allowed) const {
    if (!value.is_object()) Fail("expected an object {...}, got " + Shown(value));
    for (const auto& item : value.items()) {
        const std::string& key = item.key();  // a named variable: clang 14 lambdas cannot capture bindings
        if (key == "comment" || key.rfind("//", 0) == 0) continue;  // comments, as in every data file
        if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return key == a; })) {
            // Builds the list for the message, for example "name, type, default", with a separator
            // before each name but the first.
            std::string names;
            for (const char* a : allowed) names += std::string(names.empty() ? "" : ", ") + a;
            Fail("unknown field " + Quoted(key) + " (known: " + names + ")");
        }
    }
}

// Null means the key is absent. A key written with the JSON value null is present and goes on to
// fail its type check. The pointer leads into the document, so it is good only while that is alive
// and unchanged.
const json* AnimatorControllerReader::Optional(const json& object, const char* key) const {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Checks for an object itself, since names are read before CheckObject has run. Fail does not
// return, so no return is needed after it.
const json& AnimatorControllerReader::Require(const json& object, const char* key, const char* expected) const {
    if (!object.is_object()) Fail("expected an object {...}, got " + Shown(object));
    if (const json* value = Optional(object, key)) return *value;
    Fail(std::string("missing field \"") + key + "\" (expected " + expected + ")");
}

// An optional list that is absent gives an empty array, so callers can loop without a null test.
// That array is static because a reference to it is returned.
const json& AnimatorControllerReader::ArrayField(const json& object, const char* key, bool required) {
    static const json kEmpty = json::array();
    const json* value = required ? &Require(object, key, "an array [...]") : Optional(object, key);
    if (!value) return kEmpty;
    if (!value->is_array()) {
        Scope field(*this, std::string("field \"") + key + "\"");
        Fail("expected an array [...], got " + Shown(*value));
    }
    return *value;
}

// The type is tested first, so get is not called on a value that is no string. Empty names are
// refused along with wrong types.
std::string AnimatorControllerReader::NameField(const json& object, const char* key) {
    const json& value = Require(object, key, "a name");
    if (!value.is_string() || value.get<std::string>().empty()) {
        Scope field(*this, std::string("field \"") + key + "\"");
        Fail("expected a non-empty name, got " + Shown(value));
    }
    return value.get<std::string>();
}

// Integers are accepted as well as floats. The fallback is returned as it is, without a range
// check, and only when the field is optional and absent.
float AnimatorControllerReader::NumberField(const json& object, const char* key, float fallback, bool required) {
    const json* value = required ? &Require(object, key, "a number") : Optional(object, key);
    if (!value) return fallback;
    // The range is tested as a double, before narrowing: 1e39 is a valid double but too large for
    // a float, so it is refused here.
    if (!value->is_number() || !std::isfinite(value->get<double>()) ||
        std::abs(value->get<double>()) > std::numeric_limits<float>::max()) {
        Scope field(*this, std::string("field \"") + key + "\"");
        Fail("expected a number, got " + Shown(*value));
    }
    return value->get<float>();
}

// The field is required. A number written as 2.0 is refused, since it is stored as a float.
int AnimatorControllerReader::IntField(const json& object, const char* key) {
    const json& value = Require(object, key, "an integer");
    // The unsigned case must come first, because is_number_integer is also true for unsigned
    // values. Read as int64, 18446744073709551615 would turn into -1 and pass; as uint64 it is
    // compared with the maximum and refused.
    const bool fits = value.is_number_unsigned()
                          ? value.get<std::uint64_t>() <= std::numeric_limits<int>::max()
                          : value.is_number_integer() && value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                value.get<std::int64_t>() <= std::numeric_limits<int>::max();
    if (!fits) {
        Scope field(*this, std::string("field \"") + key + "\"");
        Fail("expected an integer, got " + Shown(value));
    }
    return value.get<int>();
}

// Only true and false count; 0, 1 and "true" are errors, and an absent field gives the fallback.
bool AnimatorControllerReader::BoolField(const json& object, const char* key, bool fallback) {
    const json* value = Optional(object, key);
    if (!value) return fallback;
    if (!value->is_boolean()) {
        Scope field(*this, std::string("field \"") + key + "\"");
        Fail("expected true or false, got " + Shown(*value));
    }
    return value->get<bool>();
}

Vec3 AnimatorControllerReader::VectorField(const json& object, const char* key) {
    const json& value = Require(object, key, "[x, y, z]");
    // The size is settled before the elements are indexed, and each element passes the same finite
    // and float-range test as in NumberField.
    const bool ok = value.is_array() && value.size() == 3 &&
                    std::all_of(value.begin(), value.end(), [](const json& v) {
                        return v.is_number() && std::isfinite(v.get<double>()) &&
                               std::abs(v.get<double>()) <= std::numeric_limits<float>::max();
                    });
    if (!ok) {
        Scope field(*this, std::string("field \"") + key + "\"");
        Fail("expected [x, y, z] numbers, got " + Shown(value));
    }
    return {value[0].get<float>(), value[1].get<float>(), value[2].get<float>()};
}

}  // namespace ms
