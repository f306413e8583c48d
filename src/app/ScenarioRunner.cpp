/*
 * Checks JSON scenarios and plays them against a fresh game session, counting the checks that pass
 * and fail. Text goes through Load, where Shape and the table in Kinds() refuse malformed steps,
 * so the Step methods read their values without testing types again. Run then builds a Context
 * with its own session and progress store and hands the steps to RunStep, which picks the method
 * through KindOf. Check evaluates conditions and Value resolves values read at run time. A step
 * that returns false ends its scenario; a check that fails is counted and the steps go on.
 */
#include "app/ScenarioRunner.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <sstream>

#include "app/GameSession.h"
#include "app/RunLimits.h"
#include "platform/core/Guard.h"
#include "platform/core/Input.h"
#include "platform/core/InputTape.h"
#include "platform/core/Log.h"
#include "platform/scenario/ValuePath.h"
#include "platform/scene/DataContext.h"
#include "platform/core/DataFile.h"
#include "platform/scene/SceneManager.h"
#include "platform/replay/ReplayRecorder.h"
#include "platform/services/UtcTime.h"
#include "platform/ui/Button.h"

namespace ms {

using nlohmann::json;

// What one running scenario carries from step to step. The recorder is built on the session's
// engine and is declared after the session, so it is destroyed first, the same order in which Run
// resets the two.
struct ScenarioRunner::Context {
    std::string file;
    std::size_t step = 0;  // 1-based number of the step running
    long framesRun = 0;
    double dt = 1.0 / 60.0;
    std::unique_ptr<GameSession> session;
    // Positions in the log and the analytics list when the scenario began. Conditions count
    // entries after these marks, so what an earlier scenario left there does not count.
    std::size_t logMark = 0;
    std::size_t analyticsMark = 0;
    std::map<std::string, double> kept;
    std::unique_ptr<ReplayRecorder> recorder;
    bool replaySaved = false;

    // Looked up anew on each call, so a step that follows a scene change reads the new scene.
    // Needs a session with an active scene.
    const Scene& scene() const { return *session->engine().ActiveScene(); }
};

namespace {

// A private temporary folder for one scenario's progress store; removed afterwards.
class TempDir {
public:
    // mkdtemp fills in the X's in place, which is why the pattern is a writable string. If it
    // fails, the path stays empty, and Run tests for that before it makes a session.
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "mechshift-scenario-XXXXXX").string();
        if (char* p = mkdtemp(pattern.data())) path_ = p;
    }
    // The error_code form of remove_all reports a failed removal through `ec` instead of throwing
    // out of a destructor.
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A bounded description of a value for messages: a file can hold strings of any length.
std::string Compact(const json& j) {
    std::string s = j.dump();
    if (s.size() > 80) s = s.substr(0, 77) + "...";
    return s;
}

// Shortens a key for messages: one of 41 characters becomes its first 37 and three dots, 40 in
// all.
std::string Bounded(const std::string& key) { return key.size() > 40 ? key.substr(0, 37) + "..." : key; }

// JSON has no comments, so a key that starts with two slashes serves as one, and the loops over
// keys skip it together with its value.
bool IsComment(const std::string& key) { return key.size() >= 2 && key[0] == '/' && key[1] == '/'; }

// Turns a literal from the file into a value. An array of exactly three numbers becomes a vector,
// so [1, 2, 3] is a Vector, while [1, 2] is an Array of two Numbers. An object is refused here,
// since Value resolves "get" and "kept" before it comes to this point.
bool ToPathValue(const json& j, PathValue& out, std::string& error) {
    if (j.is_null()) { out = PathValue::Null(); return true; }
    if (j.is_boolean()) { out = PathValue::Bool(j.get<bool>()); return true; }
    if (j.is_number()) { out = PathValue::Number(j.get<double>()); return true; }
    if (j.is_string()) { out = PathValue::String(j.get<std::string>()); return true; }
    if (j.is_array()) {
        if (j.size() == 3 && j[0].is_number() && j[1].is_number() && j[2].is_number()) {
            out = PathValue::Vector({j[0].get<float>(), j[1].get<float>(), j[2].get<float>()});
            return true;
        }
        out = PathValue{};
        out.type = PathValue::Type::Array;
        for (const json& item : j) {
            PathValue v;
            if (!ToPathValue(item, v, error)) return false;
            out.items.push_back(std::move(v));
        }
        return true;
    }
    error = "expected a literal, {\"get\": PATH} or {\"kept\": NAME}, got " + Compact(j);
    return false;
}

// Chooses the argument type by how the number is written: 3 becomes an int, 3.0 a float, and a
// whole number outside the int range also a float. False, with `out` untouched, for null, arrays
// and objects.
bool ToArg(const json& j, Arg& out) {
    if (j.is_boolean()) out = j.get<bool>();
    else if (j.is_number_integer() && j.get<double>() >= INT_MIN && j.get<double>() <= INT_MAX) out = j.get<int>();
    else if (j.is_number()) out = j.get<float>();
    else if (j.is_string()) out = j.get<std::string>();
    else return false;
    return true;
}

const char* const kOps[] = {"eq", "ne", "lt", "le", "gt", "ge"};

// Frames that cover `seconds` at steps of `dt`; spans too long to count saturate.
long FramesFor(double seconds, double dt) {
    // Taking off 1e-9 keeps rounding noise from adding a frame: a quotient of 60.0000000001 counts
    // as 60, while a real part step such as 5.5 still counts as 6.
    const double frames = std::ceil(seconds / dt - 1e-9);
    if (!(frames > 0)) return 0;
    // Tested with >= because the largest 64-bit long rounds up to 2^63 as a double, and casting
    // that value back to long would overflow.
    if (frames >= static_cast<double>(std::numeric_limits<long>::max())) return std::numeric_limits<long>::max();
    return static_cast<long>(frames);
}

// What the value of a key must be.
enum class Want {
    Text,       // a string
    Seconds,    // a number, 0 or more
    Count,      // a whole number, 0 or more
    Whole,      // a whole number an int holds
    Number,     // any number
    Args,       // an array of bool, number or string
    Axes,       // an object of axis name to number
    Condition,  // a condition object
    Value,      // a literal, {"get": PATH} or {"kept": NAME}, either with "plus"
};

// One key an object may hold and the shape of its value. Keys uses the list both to check an
// object and to name the allowed keys in its message.
struct KeyRule {
    const char* key;
    Want want;
};

// Thrown by Shape::Fail and caught in Load, which hands the line on as its error. The line already
// names the file and the place.
struct Refusal {
    std::string line;
};

// Checks the shape of a scenario before it runs; the first fault throws a Refusal with its one line.
class Shape {
public:
    explicit Shape(std::string file) : file_(std::move(file)) {}

    // Builds "file: where: what", or "file: what" when `where` is empty. It never returns, so the
    // code after a call may rely on the tested condition.
    [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
        throw Refusal{file_ + ": " + (where.empty() ? "" : where + ": ") + what};
    }

    void Expect(const json& v, Want want, const std::string& where) const {
        switch (want) {
            case Want::Text:
                if (!v.is_string()) Fail(where, "expected a string, got " + DataContext::Describe(v));
                return;
            case Want::Seconds:
                if (!v.is_number() || !(v.get<double>() >= 0)) {
                    Fail(where, "expected seconds, a number of 0 or more, got " + DataContext::Describe(v));
                }
                return;
            case Want::Count:
                // The upper bound is that of long because StepFrames reads the value as a long. A
                // number written 3.0 is a floating one in the parsed document and is refused.
                if (!v.is_number_unsigned() || v.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<long>::max())) {
                    Fail(where, "expected a whole number of 0 or more, got " + DataContext::Describe(v));
                }
                return;
            case Want::Whole:
                // The range is compared as double, before anything converts the number to int;
                // StepPref and Run later read such values with get<int>() and count on it.
                if (!v.is_number_integer() || v.get<double>() < INT_MIN || v.get<double>() > INT_MAX) {
                    Fail(where, "expected a whole number, got " + DataContext::Describe(v));
                }
                return;
            case Want::Number:
                if (!v.is_number()) Fail(where, "expected a number, got " + DataContext::Describe(v));
                return;
            case Want::Args:
                if (!v.is_array()) Fail(where, "expected an array of arguments, got " + DataContext::Describe(v));
                for (std::size_t i = 0; i < v.size(); ++i) {
                    const json& a = v[i];
                    if (!a.is_boolean() && !a.is_number() && !a.is_string()) {
                        Fail(where + "[" + std::to_string(i) + "]",
                             "expected a bool, number or string, got " + DataContext::Describe(a));
                    }
                }
                return;
            case Want::Axes:
                if (!v.is_object()) Fail(where, "expected {\"Horizontal\": X, \"Vertical\": Y}, got " + DataContext::Describe(v));
                for (const auto& [name, value] : v.items()) {
                    if (!IsComment(name)) Expect(value, Want::Number, where + "." + Bounded(name));
                }
                return;
            case Want::Condition: Condition(v, where); return;
            case Want::Value: ValueOf(v, where); return;
        }
    }

    // The keys of an object besides its head: each known and of its type; comments are skipped.
    void Keys(const json& o, const std::string& head, const std::vector<KeyRule>& rules, const std::string& where,
              const std::string& what) const {
        // The caller has checked the head's value already, so it is passed over here. For {"run":
        // 1, "sec": 2} the head is "run", and "sec" matches no rule, which gives: unknown key
        // "sec" (a run step takes run).
        for (const auto& [key, value] : o.items()) {
            if (key == head || IsComment(key)) continue;
            const KeyRule* rule = nullptr;
            for (const KeyRule& r : rules) {
                if (key == r.key) rule = &r;
            }
            if (!rule) {
                std::string allowed = head;
                for (const KeyRule& r : rules) allowed += std::string(", ") + r.key;
                Fail(where, "unknown key \"" + Bounded(key) + "\" (" + what + " takes " + allowed + ")");
            }
            Expect(value, rule->want, Join(where, key));
        }
    }

    // Exactly one of `keys` (or at most one, when `optional`).
    void OneOf(const json& o, const std::vector<const char*>& keys, bool optional, const std::string& where,
               const std::string& what) const {
        // The keys found are gathered in the order of `keys`, not that of the file, so the message
        // about two keys together names the same pair however the file is written.
        std::vector<std::string> present;
        std::string names;
        for (const char* k : keys) {
            if (o.contains(k)) present.push_back(k);
            names += (names.empty() ? "" : ", ") + std::string(k);
        }
        if (present.size() > 1) Fail(where, "\"" + present[0] + "\" and \"" + present[1] + "\" together: " + what + " takes one of " + names);
        if (present.empty() && !optional) Fail(where, what + " needs one of " + names);
    }

    // Checks a condition and, through all, any and not, the conditions inside it. Exactly one head
    // key decides the kind; the other keys are then checked against what that kind takes. Check
    // relies on this when it tests for the heads one after another.
    void Condition(const json& c, const std::string& where) const {
        if (!c.is_object()) Fail(where, "expected a condition (an object), got " + DataContext::Describe(c));
        // "count" has two meanings: alone it names a component type to count, but beside "log" or
        // "analytics" it is the number of entries wanted. Without this flag {"log": "x", "count":
        // 2} would be refused as having two heads.
        const bool counted = c.contains("log") || c.contains("analytics");
        std::vector<std::string> heads;
        for (const char* h : {"get", "log", "analytics", "pref", "count", "all", "any", "not"}) {
            if (c.contains(h) && !(counted && std::string(h) == "count")) heads.push_back(h);
        }
        if (heads.empty()) Fail(where, "a condition needs one of get, log, analytics, pref, count, all, any, not");
        if (heads.size() > 1) Fail(where, "\"" + heads[0] + "\" and \"" + heads[1] + "\" together: a condition has one kind");
        const std::string& head = heads[0];
        const std::string at = Join(where, head);
        const std::vector<KeyRule> compare = {{"eq", Want::Value}, {"ne", Want::Value}, {"lt", Want::Value},
                                                         {"le", Want::Value}, {"gt", Want::Value}, {"ge", Want::Value},
                                                         {"tol", Want::Seconds}};
        if (head == "all" || head == "any") {
            const json& list = c[head];
            if (!list.is_array()) Fail(at, "expected an array of conditions, got " + DataContext::Describe(list));
            for (std::size_t i = 0; i < list.size(); ++i) Condition(list[i], at + "[" + std::to_string(i) + "]");
            Keys(c, head, {}, where, "an " + head + " condition");
        } else if (head == "not") {
            Condition(c["not"], at);
            Keys(c, head, {}, where, "a not condition");
        } else if (head == "log" || head == "analytics") {
            Expect(c[head], Want::Text, at);
            Keys(c, head, {{"count", Want::Number}, {"min", Want::Number}}, where, "a " + head + " condition");
            // Both keys may be missing here; CountHolds then asks for at least one entry.
            OneOf(c, {"count", "min"}, true, where, "a " + head + " condition");
        } else if (head == "get") {
            Expect(c["get"], Want::Text, at);
            Keys(c, head, {{"eq", Want::Value}, {"ne", Want::Value}, {"lt", Want::Value}, {"le", Want::Value},
                           {"gt", Want::Value}, {"ge", Want::Value}, {"tol", Want::Seconds}, {"same", Want::Text}},
                 where, "a get condition");
            // "same" stands in for a comparison: it takes a second path and compares which object
            // the two refer to, not a value.
            OneOf(c, {"eq", "ne", "lt", "le", "gt", "ge", "same"}, false, where, "a get condition");
        } else {  // pref, count
            Expect(c[head], Want::Text, at);
            Keys(c, head, compare, where, "a " + head + " condition");
            OneOf(c, {"eq", "ne", "lt", "le", "gt", "ge"}, false, where, "a " + head + " condition");
        }
    }

    // Objects are refused inside arrays because Value resolves "get" and "kept" at the top level
    // alone; ToPathValue, which handles the items, takes literals. Nested arrays are checked item
    // by item.
    void ValueOf(const json& v, const std::string& where) const {
        if (v.is_array()) {
            for (std::size_t i = 0; i < v.size(); ++i) {
                if (v[i].is_object()) Fail(where + "[" + std::to_string(i) + "]", "expected a literal, got an object");
                ValueOf(v[i], where + "[" + std::to_string(i) + "]");
            }
            return;
        }
        if (!v.is_object()) return;  // null, bool, number, string
        OneOf(v, {"get", "kept"}, false, where, "a value read at run time");
        const std::string head = v.contains("get") ? "get" : "kept";
        Expect(v[head], Want::Text, Join(where, head));
        Keys(v, head, {{"plus", Want::Number}}, where, "a value read at run time");
    }

    // "step 3: expect.all[1].get": the step, then the keys down to the value.
    static std::string Join(const std::string& where, const std::string& key) {
        // Starting from "step 3", adding "expect" gives "step 3: expect", since the bare step has
        // no colon yet; adding "get" to that gives "step 3: expect.get".
        if (where.empty()) return Bounded(key);
        const bool stepOnly = where.rfind("step ", 0) == 0 && where.find(':') == std::string::npos;
        return where + (stepOnly ? ": " : ".") + Bounded(key);
    }

private:
    std::string file_;
};

// A step that advances frames may take at most kMaxRunFrames of them, so that every scenario ends.
void BoundFrames(const Shape& shape, const json& step, double dt, const std::string& where) {
    // Must run after the step's keys were checked, as it reads the numbers without testing their
    // type. At dt 0.0001 a run of 500 seconds takes 5,000,000 frames and is accepted; one of 2000
    // seconds would take 20,000,000 and is refused.
    const auto refuse = [&](const char* key, double frames) {
        if (frames <= static_cast<double>(kMaxRunFrames)) return;
        char dtText[32];
        std::snprintf(dtText, sizeof dtText, "%g", dt);
        shape.Fail(Shape::Join(where, key), "needs more than " + std::to_string(kMaxRunFrames) + " frames at dt " + dtText +
                                                ", the most a step may run");
    };
    if (step.contains("run")) refuse("run", FrameCount(step["run"].get<double>(), dt));
    if (step.contains("frames")) refuse("frames", static_cast<double>(step["frames"].get<std::uint64_t>()));
    if (step.contains("until")) {
        // The default of 30 seconds must stay the same as the one in StepUntil, or the bound would
        // be tested against a different span from the one that runs.
        refuse("within", FrameCount(step.contains("within") ? step["within"].get<double>() : 30.0, dt));
    }
}

}  // namespace

// One row of the step table. Load checks a step against the other fields, and RunStep calls `run`,
// so a row describes both what a step may hold and what it does.
struct ScenarioRunner::StepKind {
    const char* action;
    Want want;                           // of the action key's value
    std::vector<KeyRule> options;        // the other keys it allows
    std::vector<const char*> required;   // options it cannot do without
    std::vector<const char*> oneOf;      // options of which it needs exactly one
    bool (ScenarioRunner::*run)(Context&, const json&);
};

const std::vector<ScenarioRunner::StepKind>& ScenarioRunner::Kinds() {
    // A new step kind needs a row here, and also an entry in IsScriptStep if it acts on the game
    // directly. Its action name must not equal an option of another kind: an action called
    // "value", for example, would make Load see two actions in a "set" step.
    static const std::vector<StepKind> kinds = {
        {"run", Want::Seconds, {}, {}, {}, &ScenarioRunner::StepRun},
        {"frames", Want::Count, {}, {}, {}, &ScenarioRunner::StepFrames},
        {"until", Want::Condition, {{"within", Want::Seconds}}, {}, {}, &ScenarioRunner::StepUntil},
        {"expect", Want::Condition, {}, {}, {}, &ScenarioRunner::StepExpect},
        {"call", Want::Text, {{"args", Want::Args}}, {}, {}, &ScenarioRunner::StepCall},
        {"set", Want::Text, {{"value", Want::Value}}, {"value"}, {}, &ScenarioRunner::StepSet},
        {"press", Want::Text, {}, {}, {}, &ScenarioRunner::StepPress},
        {"hold", Want::Text, {}, {}, {}, &ScenarioRunner::StepHold},
        {"release", Want::Text, {}, {}, {}, &ScenarioRunner::StepRelease},
        {"axis", Want::Axes, {}, {}, {}, &ScenarioRunner::StepAxis},
        {"pref", Want::Text, {{"value", Want::Whole}}, {"value"}, {}, &ScenarioRunner::StepPref},
        {"load", Want::Text, {}, {}, {}, &ScenarioRunner::StepLoad},
        {"keep", Want::Text, {{"get", Want::Text}, {"count", Want::Text}}, {}, {"get", "count"}, &ScenarioRunner::StepKeep},
    };
    return kinds;
}

// Null when no action key is present. RunStep uses the result without a test, which holds because
// Load has refused such steps.
const ScenarioRunner::StepKind* ScenarioRunner::KindOf(const json& step) {
    for (const StepKind& k : Kinds()) {
        if (step.contains(k.action)) return &k;
    }
    return nullptr;
}

// Parses and checks a whole scenario without running any of it. On failure `error` holds one line,
// and `out` may be partly filled, so it must not be used.
bool ScenarioRunner::Load(const std::string& text, const std::string& file, Scenario& out, std::string& error) {
    if (!DataFile::Parse(text, file, out.doc, error)) return false;
    const Shape shape(file);
    try {
        const json& doc = out.doc;
        if (!doc.is_object()) shape.Fail("", "a scenario is an object with a \"steps\" array, got " + DataContext::Describe(doc));
        for (const auto& [key, value] : doc.items()) {
            if (IsComment(key)) continue;
            if (key == "name" || key == "scene") {
                shape.Expect(value, Want::Text, key);
            } else if (key == "prefs") {
                if (!value.is_object()) shape.Fail(key, "expected an object of key to whole number, got " + DataContext::Describe(value));
                for (const auto& [pref, n] : value.items()) {
                    if (!IsComment(pref)) shape.Expect(n, Want::Whole, "prefs." + Bounded(pref));
                }
            } else if (key == "seed") {
                if (!value.is_number_unsigned() || value.get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max()) {
                    shape.Fail(key, "expected a whole number from 0 to 4294967295, got " + DataContext::Describe(value));
                }
            } else if (key == "dt") {
                if (!value.is_number() || !(value.get<double>() >= kMinFrameStep) || value.get<double>() > 1) {
                    shape.Fail(key, "expected a step in seconds from 0.0001 to 1, got " + DataContext::Describe(value));
                }
            } else if (key == "steps") {
                if (!value.is_array()) shape.Fail(key, "expected an array of steps, got " + DataContext::Describe(value));
            } else {
                shape.Fail("", "unknown key \"" + Bounded(key) + "\" (a scenario takes name, scene, prefs, seed, dt, steps)");
            }
        }
        if (!doc.contains("steps")) shape.Fail("", "a scenario needs a \"steps\" array");
        // Read after the loop over the keys, which has already settled that "dt" is a number in
        // range and "steps" an array.
        const double dt = doc.contains("dt") ? doc["dt"].get<double>() : 1.0 / 60.0;
        const json& steps = doc["steps"];
        std::string actions;
        for (const StepKind& k : Kinds()) actions += (actions.empty() ? "" : ", ") + std::string(k.action);
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const std::string where = "step " + std::to_string(i + 1);
            const json& step = steps[i];
            if (!step.is_object()) shape.Fail(where, "a step is an object with one action key, got " + DataContext::Describe(step));
            std::vector<const StepKind*> found;
            // All kinds are tried instead of stopping at the first match, so that a step with two
            // actions is refused and not run as whichever comes first in the table.
            for (const StepKind& k : Kinds()) {
                if (step.contains(k.action)) found.push_back(&k);
            }
            if (found.empty()) shape.Fail(where, "no action key: a step has one of " + actions);
            if (found.size() > 1) {
                shape.Fail(where, std::string("two action keys, \"") + found[0]->action + "\" and \"" + found[1]->action +
                                      "\": a step has one");
            }
            const StepKind& kind = *found[0];
            shape.Expect(step[kind.action], kind.want, Shape::Join(where, kind.action));
            const std::string what = std::string("a ") + kind.action + " step";
            shape.Keys(step, kind.action, kind.options, where, what);
            for (const char* r : kind.required) {
                if (!step.contains(r)) shape.Fail(where, what + " needs \"" + r + "\"");
            }
            if (!kind.oneOf.empty()) shape.OneOf(step, kind.oneOf, false, where, what);
            // Comes last because it needs the values' types checked and the scenario's dt known.
            BoundFrames(shape, step, dt, where);
        }
        const json* scene = doc.contains("scene") ? &doc["scene"] : nullptr;
        out.scene = scene ? scene->get<std::string>() : "";
        out.seed = doc.contains("seed") ? doc["seed"].get<std::uint32_t>() : 1;
        out.dt = dt;
    } catch (const Refusal& r) {
        error = r.line;
        return false;
    }
    return true;
}

// Returns 2 when a file was refused, 1 when a check or an action failed, and 0 when none did. The
// loop goes on after a bad file, so one call reports the faults of several files, one line for
// each.
int ScenarioRunner::RunFiles(const std::vector<std::string>& files, std::ostream& out, std::ostream& err) {
    out_ = &out;
    // Every file is checked before any runs: a malformed one refuses the whole run.
    std::vector<std::pair<std::string, Scenario>> loaded;
    bool refused = false;
    for (const std::string& f : files) {
        std::string text, error;
        if (!DataFile::ReadText(f, text, error)) {
            // A file that cannot be loaded is bad data, like a malformed one: nothing runs.
            err << error << std::endl;
            refused = true;
            continue;
        }
        Scenario s;
        if (!Load(text, f, s, error)) {
            err << error << std::endl;
            refused = true;
            continue;
        }
        loaded.emplace_back(f, std::move(s));
    }
    if (refused) return 2;
    for (const auto& [file, scenario] : loaded) Run(scenario, file, out);
    out << passed_ << " passed, " << failed_ << " failed" << std::endl;
    return failed_ == 0 ? 0 : 1;
}

// True means that the scenario was well formed and was run, not that its checks passed; those
// results go to `out` and the counters.
bool ScenarioRunner::RunText(const std::string& text, const std::string& file, std::ostream& out) {
    out_ = &out;
    Scenario s;
    std::string error;
    if (!Load(text, file, s, error)) {
        out << error << std::endl;
        return false;
    }
    Run(s, file, out);
    return true;
}

void ScenarioRunner::Run(const Scenario& scenario, const std::string& file, std::ostream& out) {
    out_ = &out;
    Context ctx;
    ctx.file = file;
    ctx.dt = scenario.dt;
    const json& doc = scenario.doc;

    TempDir dir;
    // This failure comes before the first step, so it is reported as step 0.
    if (dir.path().empty()) {
        FailAction(ctx, "cannot make a temporary progress store");
        return;
    }
    SessionConfig config;
    config.seed = scenario.seed;
    config.dataDir = dir.path();
    config.gameData = gameData_;
    config.lockstepLoadFrames = kHeadlessLoadFrames;
    config.openAddresses = false;
    // Input is shared by the whole program, so buttons held and axes set before this scenario are
    // cleared before its session is made.
    Input::Reset();
    ctx.session = std::make_unique<GameSession>(config);

    // Prefs are written before the scene loads.
    if (doc.contains("prefs")) {
        for (const auto& [key, value] : doc["prefs"].items()) {
            if (!IsComment(key)) ctx.session->services().prefs.WriteInt(key, value.get<int>());
        }
    }
    std::string error;
    // The marks are set before Start, so what is logged while the first scene loads counts for the
    // scenario's conditions.
    ctx.logMark = Log::LineCount();
    ctx.analyticsMark = ctx.session->services().analytics.EventCount();
    // The recorder has to exist before Start so that the recording covers the run from its
    // beginning. The prefs are copied after the scenario's own were written, so the replay starts
    // from the same stored values.
    if (!replayDir_.empty()) {
        Replay start;
        start.program = ReplayFile::ProgramVersion();
        start.data = ReplayFile::HashData(gameData_);
        start.seed = scenario.seed;
        start.scene = scenario.scene;
        start.lockstepLoads = config.lockstepLoadFrames;
        start.turnSensitivity = ctx.session->services().options.Values().cameraSensitivity;
        for (const auto& [key, value] : ctx.session->services().prefs.Values()) start.prefs[key] = value;
        ctx.recorder = std::make_unique<ReplayRecorder>(ctx.session->engine(), start, &ctx.session->scenes());
    }
    if (!ctx.session->Start(scenario.scene.empty() ? nullptr : &scenario.scene, error)) {
        FailAction(ctx, error);
    } else {
        for (const json& step : doc["steps"]) {
            ++ctx.step;
            // False means that the step could not be carried out, and the later steps would then
            // work on a state they do not expect. A failed check returns true and does not stop
            // the loop.
            if (!RunStep(ctx, step)) break;
        }
    }
    // The recorder goes before the session whose engine it was given. The session is ended here by
    // hand because `dir` was declared after `ctx` and is destroyed first; otherwise the progress
    // folder would be removed while the session still existed.
    ctx.recorder.reset();
    ctx.session.reset();
    Input::Reset();
}

// Runs the frames one by one; false once the budget is used up. The budget covers the whole
// scenario, not one step: with a budget of 100 and 60 frames already run, a call for 60 more runs
// 40 and returns false. A budget of 0 sets no limit.
bool ScenarioRunner::Advance(Context& ctx, long frames) {
    for (long i = 0; i < frames; ++i) {
        if (frameBudget_ > 0 && ctx.framesRun >= frameBudget_) return false;
        ++ctx.framesRun;
        if (ctx.recorder) ctx.recorder->BeginFrame(ctx.dt);
        ctx.session->Frame(ctx.dt);
        if (ctx.recorder) ctx.recorder->EndFrame();
    }
    return true;
}

// Resolves the right-hand side of a comparison or the value of a "set" step when it is needed, so
// in an "until" condition a "get" is read again after each frame. With 100 kept under a name,
// {"kept": NAME, "plus": 50} gives 150.
bool ScenarioRunner::Value(Context& ctx, const json& v, PathValue& out, std::string& error) {
    if (v.is_object()) {
        if (v.contains("get")) {
            if (!ValuePath::Read(ctx.scene(), v["get"].get<std::string>(), out, error)) return false;
        } else {
            const std::string name = v["kept"].get<std::string>();
            auto it = ctx.kept.find(name);
            // The comma expression sets the message and returns false in one statement; Check uses
            // the same form.
            if (it == ctx.kept.end()) return error = "nothing kept under \"" + Bounded(name) + "\"", false;
            out = PathValue::Number(it->second);
        }
        if (v.contains("plus")) {
            if (out.type != PathValue::Type::Number) return error = "\"plus\" adds a number to a number, got " + out.Describe(), false;
            out.number += v["plus"].get<double>();
        }
        return true;
    }
    return ToPathValue(v, out, error);
}

namespace {

bool Compare(const PathValue& a, const std::string& op, const PathValue& b, double tol) {
    if (op == "eq") return a.Equals(b, tol);
    if (op == "ne") return !a.Equals(b, tol);
    // An ordered comparison of anything but two numbers does not hold, and this is no error, so an
    // "until" keeps waiting while the value is of another type.
    if (a.type != PathValue::Type::Number || b.type != PathValue::Type::Number) return false;
    // The tolerance makes lt and gt stricter and le and ge looser. With tol 0.1, 5.05 is "le" 5
    // because it is not above 5.1, and for the same reason it is not "gt" 5.
    if (op == "lt") return a.number < b.number - tol;
    if (op == "le") return a.number <= b.number + tol;
    if (op == "gt") return a.number > b.number + tol;
    if (op == "ge") return a.number >= b.number - tol;
    return false;
}

// The comparison key of a condition, or empty when it has none.
std::string FindOp(const json& cond) {
    for (const char* op : kOps) {
        if (cond.contains(op)) return op;
    }
    return {};
}

// A count written in the file; any number converts, negative ones to 0 and huge ones to the most.
std::size_t CountValue(const json& v) {
    // Taken directly, since going through double would lose the last digits of very large counts.
    if (v.is_number_unsigned()) return v.get<std::size_t>();
    const double d = v.get<double>();
    if (!(d > 0)) return 0;
    if (d >= static_cast<double>(std::numeric_limits<std::size_t>::max())) return std::numeric_limits<std::size_t>::max();
    return static_cast<std::size_t>(d);
}

// count/min for log and analytics conditions.
bool CountHolds(const json& cond, std::size_t n, std::string& expected) {
    if (cond.contains("count")) {
        expected = "count " + cond["count"].dump();
        // The sign is tested here because CountValue turns negative numbers into 0, and a count of
        // -1 would otherwise hold when nothing was found.
        return cond["count"].is_number() && cond["count"].get<double>() >= 0 && n == CountValue(cond["count"]);
    }
    // Without "count" or "min" one entry is enough. A "min" of 0 holds whatever was found.
    const std::size_t min = cond.contains("min") && cond["min"].is_number() ? CountValue(cond["min"]) : 1;
    expected = "at least " + std::to_string(min);
    return n >= min;
}

}  // namespace

// True when the condition holds; false with `what`/`expected`/`got` when not, or with `error` when it
// cannot be evaluated.
bool ScenarioRunner::Check(Context& ctx, const json& cond, std::string& what, std::string& expected,
                           std::string& got, std::string& error) {
    // `error` must be empty on entry, because the nested calls below tell an error from a plain
    // "does not hold" by looking at it.
    if (!cond.is_object()) return error = "a condition is an object, got " + Compact(cond), false;
    const double tol = cond.contains("tol") && cond["tol"].is_number() ? cond["tol"].get<double>() : 0.0001;
    if (cond.contains("all") || cond.contains("any")) {
        const bool all = cond.contains("all");
        const json& list = all ? cond["all"] : cond["any"];
        if (!list.is_array()) return error = "\"all\"/\"any\" take an array of conditions", false;
        // "all" stops at the first condition that fails and passes on its texts, so the report
        // names the part that failed; "any" stops at the first that holds. A condition that cannot
        // be evaluated ends both with its error.
        for (const json& c : list) {
            std::string w, e, g;
            const bool holds = Check(ctx, c, w, e, g, error);
            if (!error.empty()) return false;
            if (all && !holds) { what = w; expected = e; got = g; return false; }
            if (!all && holds) return true;
        }
        if (!all) { what = "any of " + Compact(list); expected = "one to hold"; got = "none held"; }
        // Reached when no item decided the matter: for "all" every item held, for "any" none did.
        // An empty "all" therefore holds and an empty "any" does not.
        return all;
    }
    if (cond.contains("not")) {
        std::string w, e, g;
        const bool holds = Check(ctx, cond["not"], w, e, g, error);
        // Tested before the result is turned round; otherwise a path that cannot be read, which
        // also returns false, would make "not" hold.
        if (!error.empty()) return false;
        what = "not " + Compact(cond["not"]);
        expected = "it not to hold";
        got = "it held";
        return !holds;
    }
    if (cond.contains("log")) {
        if (!cond["log"].is_string()) return error = "\"log\" needs a line of text", false;
        const std::size_t n = Log::CountSince(ctx.logMark, cond["log"].get<std::string>());
        what = "log " + Compact(cond["log"]);
        got = std::to_string(n);
        return CountHolds(cond, n, expected);
    }
    if (cond.contains("analytics")) {
        if (!cond["analytics"].is_string()) return error = "\"analytics\" needs an event name", false;
        const std::size_t n = ctx.session->services().analytics.CountSince(ctx.analyticsMark, cond["analytics"].get<std::string>());
        what = "analytics " + Compact(cond["analytics"]);
        got = std::to_string(n);
        return CountHolds(cond, n, expected);
    }
    // The kinds above return their own result. Those below fill in `actual`, and except for "same"
    // they go on to the shared comparison at the end.
    const std::string op = FindOp(cond);
    PathValue actual;
    if (cond.contains("pref")) {
        if (!cond["pref"].is_string()) return error = "\"pref\" needs a key", false;
        what = "pref " + Compact(cond["pref"]);
        actual = PathValue::Number(ctx.session->services().prefs.ReadInt(cond["pref"].get<std::string>(), 0));
    } else if (cond.contains("count")) {
        if (!cond["count"].is_string()) return error = "\"count\" needs a component type", false;
        const TypeInfo* type = TypeInfo::Find(cond["count"].get<std::string>());
        if (!type) return error = "no component type \"" + cond["count"].get<std::string>() + "\"", false;
        std::size_t n = 0;
        for (const auto& o : ctx.scene().Objects()) {
            // Objects are counted, not components: one object with two components of the type adds
            // 1. Objects waiting to be removed are left out, though the scene still lists them.
            if (!o->IsPendingRemoval() && o->GetComponent(*type)) ++n;
        }
        what = "count " + type->Name();
        actual = PathValue::Number(static_cast<double>(n));
    } else if (cond.contains("get")) {
        if (!cond["get"].is_string()) return error = "\"get\" needs a path", false;
        what = cond["get"].get<std::string>();
        if (!ValuePath::Read(ctx.scene(), what, actual, error)) return false;
        if (cond.contains("same")) {
            PathValue other;
            if (!cond["same"].is_string() || !ValuePath::Read(ctx.scene(), cond["same"].get<std::string>(), other, error)) {
                if (error.empty()) error = "\"same\" needs a path";
                return false;
            }
            expected = "the same as " + cond["same"].get<std::string>() + " (" + other.Describe() + ")";
            got = actual.Describe();
            // Holds when both paths refer to the same object and that object still exists, so two
            // references to one destroyed object are not the same.
            return actual.type == PathValue::Type::Ref && other.type == PathValue::Type::Ref && actual.ref == other.ref &&
                   Object::Find(actual.ref) != nullptr;
        }
    } else {
        return error = "unknown condition " + Compact(cond), false;
    }
    if (op.empty()) return error = "condition " + Compact(cond) + " needs one of eq, ne, lt, le, gt, ge", false;
    PathValue want;
    if (!Value(ctx, cond[op], want, error)) return false;
    // Equality shows the bare value and the others put their operator before it: "expected 5", but
    // "expected ge 5".
    expected = (op == "eq" ? "" : op + " ") + want.Describe();
    got = actual.Describe();
    return Compare(actual, op, want, tol);
}

// Reports a step that could not be carried out. It returns false in every case, so a step can end
// with `return FailAction(...)` and thereby end the scenario.
bool ScenarioRunner::FailAction(Context& ctx, const std::string& why) {
    *out_ << "FAIL " << ctx.file << " step " << ctx.step << ": " << why << std::endl;
    ++failed_;
    SaveReplay(ctx);
    return false;
}

void ScenarioRunner::Report(Context& ctx, bool ok, const std::string& what, const std::string& expected,
                            const std::string& got) {
    // Called by until and expect alone, so steps that merely act add nothing to the passed count
    // when they succeed.
    if (ok) {
        *out_ << "ok " << ctx.file << " step " << ctx.step << std::endl;
        ++passed_;
    } else {
        *out_ << "FAIL " << ctx.file << " step " << ctx.step << ": " << what << " expected " << expected << " got " << got
              << std::endl;
        ++failed_;
        SaveReplay(ctx);
    }
}

void ScenarioRunner::SaveReplay(Context& ctx) {
    // One replay per scenario, for its first failure. The flag is set before the save is tried, so
    // a save that fails is not tried again at the next failed check.
    if (!ctx.recorder || ctx.replaySaved) return;
    ctx.replaySaved = true;
    const std::string name = std::filesystem::path(ctx.file).stem().string();
    const std::string path = (std::filesystem::path(replayDir_) / ("scenario-" + name + "-" + UtcTime::Compact(UtcTime::Now()) + ".replay")).string();
    std::string why;
    if (ctx.recorder->Save(path, "scenario check failed: step " + std::to_string(ctx.step), ctx.recorder->FirstFrameOfLast(60.0),
                           json::object(), why))
        Log::Write("replay of the last 60 s saved: " + path);
    else
        Log::Write("replay not saved: " + path + ": " + why);
}

namespace {
// The steps a replay holds whole; the others reach it through the input layer and buttons.
bool IsScriptStep(const json& step) {
    // These steps act on the game directly, so a recording must hold the step itself. A kind
    // missing from this list is run with the tape still listening and leaves no step of its own
    // there.
    for (const char* k : {"call", "set", "pref", "load", "keep"})
        if (step.contains(k)) return true;
    return false;
}
}  // namespace

// Wraps the step in a scenario with that one step and lets Load judge it, so recorded steps follow
// the same rules as written ones.
bool ScenarioRunner::CheckRecordedStep(const json& step, std::string& error) {
    if (!step.is_object() || !IsScriptStep(step)) {
        error = "expected a call, set, pref, load or keep step";
        return false;
    }
    Scenario s;
    if (!Load(json{{"steps", json::array({step})}}.dump(), "step", s, error)) {
        // Load puts the made-up file name and step number in front of its message. They mean
        // nothing to the caller, so "step: step 1: no action key" would become "no action key".
        const std::string prefix = "step: step 1: ";
        if (error.rfind(prefix, 0) == 0) error = error.substr(prefix.size());
        return false;
    }
    return true;
}

// Runs one recorded step in the caller's session. The step must have passed CheckRecordedStep,
// since its values are read without further tests. `kept` is swapped in and back out, so a value
// kept by one step is there for the next call, also after a failure.
bool ScenarioRunner::RunRecordedStep(GameSession& session, const json& step, std::map<std::string, double>& kept,
                                     std::string& error) {
    ScenarioRunner runner("");
    std::ostringstream said;
    // FailAction writes its line through `out_`; collecting it in a string lets the text come back
    // as `error` instead of being printed.
    runner.out_ = &said;
    Context ctx;
    ctx.file = "replay";
    // The Context owns its session, so the caller's is lent to it and has to be released before
    // `ctx` is destroyed, or it would be deleted here.
    ctx.session.reset(&session);
    ctx.kept.swap(kept);
    const bool ok = runner.RunStep(ctx, step);
    ctx.kept.swap(kept);
    (void)ctx.session.release();  // the session is the caller's
    if (!ok) {
        error = said.str();
        while (!error.empty() && error.back() == '\n') error.pop_back();
    }
    return ok;
}

// The step's shape was checked when the file was loaded.
bool ScenarioRunner::RunStep(Context& ctx, const json& step) {
    // Script steps are recorded whole, and what they do is not recorded again; input steps reach the
    // tape through the input layer and the buttons, as a player's input does.
    if (ctx.recorder && IsScriptStep(step)) {
        ctx.recorder->RecordStep(step);
        // This object lives to the end of the block, so the pause also covers the call in the
        // return statement.
        const InputTape::Paused paused;
        return (this->*KindOf(step)->run)(ctx, step);
    }
    return (this->*KindOf(step)->run)(ctx, step);
}

namespace {
std::string OverBudget(long budget) {
    return "the scenario runs past its budget of " + std::to_string(budget) + " frames";
}
}  // namespace

// Advance is false when the budget runs out, and FailAction then supplies the message and the
// false result. At 60 steps a second, 0.05 seconds makes 3 frames.
bool ScenarioRunner::StepRun(Context& ctx, const json& step) {
    return Advance(ctx, FramesFor(step["run"].get<double>(), ctx.dt)) || FailAction(ctx, OverBudget(frameBudget_));
}

bool ScenarioRunner::StepFrames(Context& ctx, const json& step) {
    return Advance(ctx, step["frames"].get<long>()) || FailAction(ctx, OverBudget(frameBudget_));
}

// Runs a frame first and checks after it, so a condition that already holds still costs one frame,
// and a "within" of 0 never checks at all. Running out of time is a failed check, not a failed
// action: it is reported and the next step runs.
bool ScenarioRunner::StepUntil(Context& ctx, const json& step) {
    const double within = step.contains("within") ? step["within"].get<double>() : 30.0;
    const long limit = FramesFor(within, ctx.dt);
    std::string what, expected, got, error;
    for (long i = 0; i < limit; ++i) {
        if (!Advance(ctx, 1)) return FailAction(ctx, OverBudget(frameBudget_));
        what.clear();
        if (Check(ctx, step["until"], what, expected, got, error)) {
            Report(ctx, true, "", "", "");
            return true;
        }
        if (!error.empty()) return FailAction(ctx, error);
    }
    char seconds[64];
    std::snprintf(seconds, sizeof seconds, "%.2f", within);
    // The texts are those of the last frame's check, so the message shows the value at the moment
    // time ran out. When no check was made, the condition itself is printed.
    Report(ctx, false, "until " + (what.empty() ? Compact(step["until"]) : what), expected + " within " + seconds + " s", got);
    return true;
}

bool ScenarioRunner::StepExpect(Context& ctx, const json& step) {
    std::string what, expected, got, error;
    const bool holds = Check(ctx, step["expect"], what, expected, got, error);
    // An error means that the question could not be answered, which ends the scenario; a plain
    // "does not hold" is reported as a failed check.
    if (!error.empty()) return FailAction(ctx, error);
    Report(ctx, holds, what, expected, got);
    return true;
}

// Splits the path at its last dot: for "A.B.Run" it reads "A.B", which must give a component, and
// calls its operation "Run".
bool ScenarioRunner::StepCall(Context& ctx, const json& step) {
    const std::string path = step["call"].get<std::string>();
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos) return FailAction(ctx, "\"call\" path '" + path + "' names no operation");
    PathValue target;
    std::string error;
    if (!ValuePath::Read(ctx.scene(), path.substr(0, dot), target, error)) return FailAction(ctx, error);
    auto* comp = dynamic_cast<Component*>(target.type == PathValue::Type::Ref ? Object::Find(target.ref) : nullptr);
    if (!comp) return FailAction(ctx, "'" + path.substr(0, dot) + "' is not a component");
    const json args = step.contains("args") ? step["args"] : json::array();
    const std::string op = path.substr(dot + 1);
    const TypeInfo& type = comp->Type();
    // Operations are chosen by name and number of arguments. When none fits, the message tells an
    // unknown name from a known one called with the wrong number.
    const MethodInfo* m = type.FindMethod(op, static_cast<int>(args.size()));
    if (!m) {
        const std::string n = std::to_string(args.size()) + " argument" + (args.size() == 1 ? "" : "s");
        if (!type.HasMethodNamed(op)) return FailAction(ctx, type.Name() + " has no operation '" + op + "'");
        return FailAction(ctx, type.Name() + "." + op + " takes " + type.DescribeArities(op) + " arguments, not " + n);
    }
    std::vector<Arg> given(args.size()), converted;
    // The result of ToArg is not needed: Load lets in just bools, numbers and strings, and it
    // converts all of those.
    for (std::size_t i = 0; i < args.size(); ++i) ToArg(args[i], given[i]);
    if (!m->ConvertArgs(given, converted, error)) return FailAction(ctx, type.Name() + "." + error);
    // The step counts as carried out whatever the operation did, so its effect has to be checked
    // by a later "expect" or "until".
    GuardedCall(comp, op, [&] { m->call(*comp, converted); });
    return true;
}

bool ScenarioRunner::StepSet(Context& ctx, const json& step) {
    PathValue v;
    std::string error;
    // The value is resolved before the write, so a step may build on the old one: setting a path
    // that holds 4 to a "get" of itself with "plus" 1 writes 5.
    if (!Value(ctx, step["value"], v, error)) return FailAction(ctx, error);
    if (!ValuePath::Write(ctx.scene(), step["set"].get<std::string>(), v, error)) return FailAction(ctx, error);
    return true;
}

bool ScenarioRunner::StepPress(Context& ctx, const json& step) {
    PathValue target;
    std::string error;
    const std::string path = step["press"].get<std::string>();
    if (!ValuePath::Read(ctx.scene(), path, target, error)) return FailAction(ctx, error);
    Object* o = target.type == PathValue::Type::Ref ? Object::Find(target.ref) : nullptr;
    Button* button = dynamic_cast<Button*>(o);
    // The path may name the button itself or the game object that carries it.
    if (auto* go = dynamic_cast<GameObject*>(o)) button = go->GetComponent<Button>();
    if (!button) return FailAction(ctx, "'" + path + "' has no Button");
    button->Tap();
    return true;
}

// Sets the state and runs no frame. The button is let go by a "release" step or by the
// Input::Reset at the end of the scenario.
bool ScenarioRunner::StepHold(Context&, const json& step) {
    Input::SetButton(step["hold"].get<std::string>(), true);
    return true;
}

bool ScenarioRunner::StepRelease(Context&, const json& step) {
    Input::SetButton(step["release"].get<std::string>(), false);
    return true;
}

bool ScenarioRunner::StepAxis(Context&, const json& step) {
    // Sets the axes the step names and leaves the others as they are.
    for (const auto& [name, value] : step["axis"].items()) {
        if (!IsComment(name)) Input::SetAxis(name, value.get<float>());
    }
    return true;
}

bool ScenarioRunner::StepPref(Context& ctx, const json& step) {
    ctx.session->services().prefs.WriteInt(step["pref"].get<std::string>(), step["value"].get<int>());
    return true;
}

bool ScenarioRunner::StepLoad(Context& ctx, const json& step) {
    std::string error;
    return ctx.session->LoadScene(step["load"].get<std::string>(), error) || FailAction(ctx, error);
}

bool ScenarioRunner::StepKeep(Context& ctx, const json& step) {
    PathValue v;
    std::string error;
    if (step.contains("get")) {
        // Wrapped as a {"get": PATH} value so that Value does the reading, with the same errors as
        // elsewhere.
        if (!Value(ctx, json{{"get", step["get"]}}, v, error)) return FailAction(ctx, error);
    } else {
        std::string what, expected, got;
        // Borrows the component count from Check. A count is never below 0, so the comparison
        // holds and its result can be ignored; the number comes back as text in `got`.
        Check(ctx, json{{"count", step["count"]}, {"ge", 0}}, what, expected, got, error);
        if (!error.empty()) return FailAction(ctx, error);
        v = PathValue::Number(std::stod(got));
    }
    if (v.type != PathValue::Type::Number) return FailAction(ctx, "\"keep\" keeps numbers, got " + v.Describe());
    // Keeping under a name already in use replaces the old number.
    ctx.kept[step["keep"].get<std::string>()] = v.number;
    return true;
}

}  // namespace ms
