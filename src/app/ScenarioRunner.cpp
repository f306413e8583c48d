#include "app/ScenarioRunner.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "app/GameSession.h"
#include "platform/core/Guard.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/scenario/ValuePath.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Button.h"

namespace ms {

using nlohmann::json;

struct ScenarioRunner::Context {
    std::string file;
    std::size_t step = 0;  // 1-based number of the step running
    long framesRun = 0;
    double dt = 1.0 / 60.0;
    std::unique_ptr<GameSession> session;
    std::size_t logMark = 0;
    std::size_t analyticsMark = 0;
    std::map<std::string, double> kept;

    const Scene& scene() const { return *session->engine().ActiveScene(); }
};

namespace {

// A private temporary folder for one scenario's progress store; removed afterwards.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "mechshift-scenario-XXXXXX").string();
        if (char* p = mkdtemp(pattern.data())) path_ = p;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

std::string Compact(const json& j) { return j.dump(); }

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

bool ToArg(const json& j, Arg& out) {
    if (j.is_boolean()) out = j.get<bool>();
    else if (j.is_number_integer()) out = j.get<int>();
    else if (j.is_number()) out = j.get<float>();
    else if (j.is_string()) out = j.get<std::string>();
    else return false;
    return true;
}

const char* kOps[] = {"eq", "ne", "lt", "le", "gt", "ge"};

// Frames that cover `seconds` at steps of `dt`; spans too long to count saturate.
long FramesFor(double seconds, double dt) {
    const double frames = std::ceil(seconds / dt - 1e-9);
    if (!(frames > 0)) return 0;
    if (frames >= static_cast<double>(std::numeric_limits<long>::max())) return std::numeric_limits<long>::max();
    return static_cast<long>(frames);
}

}  // namespace

int ScenarioRunner::RunFiles(const std::vector<std::string>& files, std::ostream& out) {
    out_ = &out;
    for (const std::string& f : files) RunFile(f, out);
    out << passed_ << " passed, " << failed_ << " failed" << std::endl;
    return failed_ == 0 ? 0 : 1;
}

void ScenarioRunner::RunFile(const std::string& file, std::ostream& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        out << "FAIL " << file << " step 0: cannot read the scenario file" << std::endl;
        ++failed_;
        return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    RunText(text.str(), file, out);
}

void ScenarioRunner::RunText(const std::string& text, const std::string& file, std::ostream& out) {
    out_ = &out;
    Context ctx;
    ctx.file = file;
    auto fail = [&](const std::string& what) {
        out << "FAIL " << file << " step " << ctx.step << ": " << what << std::endl;
        ++failed_;
    };
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {  // syntax errors, and numbers past double (out_of_range)
        return fail(std::string("not valid JSON: ") + e.what());
    }
    if (!doc.is_object() || !doc.contains("steps") || !doc["steps"].is_array()) {
        return fail("a scenario is an object with a \"steps\" array");
    }
    std::uint32_t seed = 1;
    if (doc.contains("seed")) {
        if (!doc["seed"].is_number_unsigned()) return fail("\"seed\" must be a whole number of 0 or more");
        seed = doc["seed"].get<std::uint32_t>();
    }
    if (doc.contains("dt")) {
        if (!doc["dt"].is_number() || doc["dt"].get<double>() <= 0 || doc["dt"].get<double>() > 1) {
            return fail("\"dt\" must be a step in seconds above 0 and at most 1");
        }
        ctx.dt = doc["dt"].get<double>();
    }

    TempDir dir;
    if (dir.path().empty()) return fail("cannot make a temporary progress store");
    SessionConfig config;
    config.seed = seed;
    config.dataDir = dir.path();
    config.gameData = gameData_;
    config.lockstepLoadFrames = kHeadlessLoadFrames;
    Input::Reset();
    ctx.session = std::make_unique<GameSession>(config);

    // Prefs are written before the scene loads.
    if (doc.contains("prefs")) {
        if (!doc["prefs"].is_object()) return fail("\"prefs\" must be an object of key to whole number");
        for (const auto& [key, value] : doc["prefs"].items()) {
            if (!value.is_number_integer()) return fail("pref \"" + key + "\" must be a whole number");
            ctx.session->services().prefs.WriteInt(key, value.get<int>());
        }
    }
    std::string error;
    std::string sceneName;
    if (doc.contains("scene")) {
        if (!doc["scene"].is_string()) return fail("\"scene\" must be a scene name");
        sceneName = doc["scene"].get<std::string>();
    }
    ctx.logMark = Log::LineCount();
    ctx.analyticsMark = ctx.session->services().analytics.EventCount();
    if (!ctx.session->Start(sceneName.empty() ? nullptr : &sceneName, error)) return fail(error);

    for (const json& step : doc["steps"]) {
        ++ctx.step;
        if (!RunStep(ctx, step)) break;
    }
    ctx.session.reset();
    Input::Reset();
}

bool ScenarioRunner::Advance(Context& ctx, long frames) {
    for (long i = 0; i < frames; ++i) {
        if (frameBudget_ > 0 && ctx.framesRun >= frameBudget_) return false;
        ++ctx.framesRun;
        ctx.session->Frame(ctx.dt);
    }
    return true;
}

bool ScenarioRunner::Value(Context& ctx, const json& v, PathValue& out, std::string& error) {
    if (v.is_object() && (v.contains("get") || v.contains("kept"))) {
        if (v.contains("get")) {
            if (!v["get"].is_string()) return error = "\"get\" needs a path", false;
            if (!ValuePath::Read(ctx.scene(), v["get"].get<std::string>(), out, error)) return false;
        } else {
            const std::string name = v["kept"].is_string() ? v["kept"].get<std::string>() : "";
            auto it = ctx.kept.find(name);
            if (it == ctx.kept.end()) return error = "nothing kept under \"" + name + "\"", false;
            out = PathValue::Number(it->second);
        }
        if (v.contains("plus")) {
            if (!v["plus"].is_number() || out.type != PathValue::Type::Number) {
                return error = "\"plus\" adds a number to a number", false;
            }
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
    if (a.type != PathValue::Type::Number || b.type != PathValue::Type::Number) return false;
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
        return cond["count"].is_number() && cond["count"].get<double>() >= 0 && n == CountValue(cond["count"]);
    }
    const std::size_t min = cond.contains("min") && cond["min"].is_number() ? CountValue(cond["min"]) : 1;
    expected = "at least " + std::to_string(min);
    return n >= min;
}

}  // namespace

// True when the condition holds; false with `what`/`expected`/`got` when not, or with `error` when it
// cannot be evaluated.
bool ScenarioRunner::Check(Context& ctx, const json& cond, std::string& what, std::string& expected,
                           std::string& got, std::string& error) {
    if (!cond.is_object()) return error = "a condition is an object, got " + Compact(cond), false;
    const double tol = cond.contains("tol") && cond["tol"].is_number() ? cond["tol"].get<double>() : 0.0001;
    if (cond.contains("all") || cond.contains("any")) {
        const bool all = cond.contains("all");
        const json& list = all ? cond["all"] : cond["any"];
        if (!list.is_array()) return error = "\"all\"/\"any\" take an array of conditions", false;
        for (const json& c : list) {
            std::string w, e, g;
            const bool holds = Check(ctx, c, w, e, g, error);
            if (!error.empty()) return false;
            if (all && !holds) { what = w; expected = e; got = g; return false; }
            if (!all && holds) return true;
        }
        if (!all) { what = "any of " + Compact(list); expected = "one to hold"; got = "none held"; }
        return all;
    }
    if (cond.contains("not")) {
        std::string w, e, g;
        const bool holds = Check(ctx, cond["not"], w, e, g, error);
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
            return actual.type == PathValue::Type::Ref && other.type == PathValue::Type::Ref && actual.ref == other.ref &&
                   Object::Find(actual.ref) != nullptr;
        }
    } else {
        return error = "unknown condition " + Compact(cond), false;
    }
    if (op.empty()) return error = "condition " + Compact(cond) + " needs one of eq, ne, lt, le, gt, ge", false;
    PathValue want;
    if (!Value(ctx, cond[op], want, error)) return false;
    expected = (op == "eq" ? "" : op + " ") + want.Describe();
    got = actual.Describe();
    return Compare(actual, op, want, tol);
}

bool ScenarioRunner::RunStep(Context& ctx, const json& step) {
    std::ostream& out = *out_;
    auto failAction = [&](const std::string& why) {
        out << "FAIL " << ctx.file << " step " << ctx.step << ": " << why << std::endl;
        ++failed_;
        return false;
    };
    auto report = [&](bool ok, const std::string& what, const std::string& expected, const std::string& got) {
        if (ok) {
            out << "ok " << ctx.file << " step " << ctx.step << std::endl;
            ++passed_;
        } else {
            out << "FAIL " << ctx.file << " step " << ctx.step << ": " << what << " expected " << expected << " got "
                << got << std::endl;
            ++failed_;
        }
    };
    if (!step.is_object()) return failAction("a step is an object with one action key, got " + Compact(step));
    const double dt = ctx.dt;
    std::string error;
    const std::string overBudget = "the scenario runs past its budget of " + std::to_string(frameBudget_) + " frames";

    if (step.contains("run")) {
        if (!step["run"].is_number() || step["run"].get<double>() < 0) return failAction("\"run\" needs seconds, 0 or more");
        if (!Advance(ctx, FramesFor(step["run"].get<double>(), dt))) return failAction(overBudget);
        return true;
    }
    if (step.contains("frames")) {
        if (!step["frames"].is_number_integer() || step["frames"].get<long>() < 0) return failAction("\"frames\" needs a whole number");
        if (!Advance(ctx, step["frames"].get<long>())) return failAction(overBudget);
        return true;
    }
    if (step.contains("until")) {
        const double within = step.contains("within") && step["within"].is_number() ? step["within"].get<double>() : 30.0;
        const long limit = FramesFor(within, dt);
        std::string what, expected, got;
        for (long i = 0; i < limit; ++i) {
            if (!Advance(ctx, 1)) return failAction(overBudget);
            what.clear();
            if (Check(ctx, step["until"], what, expected, got, error)) {
                report(true, "", "", "");
                return true;
            }
            if (!error.empty()) return failAction(error);
        }
        report(false, "until " + (what.empty() ? Compact(step["until"]) : what),
               expected + " within " + std::to_string(within).substr(0, std::to_string(within).find('.') + 3) + " s", got);
        return true;
    }
    if (step.contains("expect")) {
        std::string what, expected, got;
        const bool holds = Check(ctx, step["expect"], what, expected, got, error);
        if (!error.empty()) return failAction(error);
        report(holds, what, expected, got);
        return true;
    }
    if (step.contains("call")) {
        if (!step["call"].is_string()) return failAction("\"call\" needs a path ending with an operation");
        const std::string path = step["call"].get<std::string>();
        const std::size_t dot = path.rfind('.');
        if (dot == std::string::npos) return failAction("\"call\" path '" + path + "' names no operation");
        PathValue target;
        if (!ValuePath::Read(ctx.scene(), path.substr(0, dot), target, error)) return failAction(error);
        auto* comp = dynamic_cast<Component*>(target.type == PathValue::Type::Ref ? Object::Find(target.ref) : nullptr);
        if (!comp) return failAction("'" + path.substr(0, dot) + "' is not a component");
        const json args = step.contains("args") ? step["args"] : json::array();
        if (!args.is_array() || args.size() > 1) return failAction("\"args\" is an array of at most one argument");
        const std::string op = path.substr(dot + 1);
        const MethodInfo* m = comp->Type().FindMethod(op, static_cast<int>(args.size()));
        if (!m) {
            return failAction(comp->Type().Name() + " has no operation '" + op + "' taking " + std::to_string(args.size()) +
                              " argument" + (args.size() == 1 ? "" : "s"));
        }
        Arg arg, converted;
        if (!args.empty() && !ToArg(args[0], arg)) return failAction("argument " + Compact(args[0]) + " is not a bool, number or string");
        if (!ConvertArg(arg, m->argKind, converted)) {
            return failAction(comp->Type().Name() + "." + op + " takes " + ArgKindName(m->argKind) + ", not " + Compact(args[0]));
        }
        GuardedCall(comp, op, [&] { m->invoke(*comp, converted); });
        return true;
    }
    if (step.contains("set")) {
        if (!step["set"].is_string() || !step.contains("value")) return failAction("\"set\" needs a path and a \"value\"");
        PathValue v;
        if (!Value(ctx, step["value"], v, error)) return failAction(error);
        if (!ValuePath::Write(ctx.scene(), step["set"].get<std::string>(), v, error)) return failAction(error);
        return true;
    }
    if (step.contains("press")) {
        if (!step["press"].is_string()) return failAction("\"press\" needs the path of a button");
        PathValue target;
        if (!ValuePath::Read(ctx.scene(), step["press"].get<std::string>(), target, error)) return failAction(error);
        Object* o = target.type == PathValue::Type::Ref ? Object::Find(target.ref) : nullptr;
        Button* button = dynamic_cast<Button*>(o);
        if (auto* go = dynamic_cast<GameObject*>(o)) button = go->GetComponent<Button>();
        if (!button) return failAction("'" + step["press"].get<std::string>() + "' has no Button");
        button->Tap();
        return true;
    }
    if (step.contains("hold") || step.contains("release")) {
        const bool hold = step.contains("hold");
        const json& name = hold ? step["hold"] : step["release"];
        if (!name.is_string()) return failAction("\"hold\"/\"release\" need an input button name");
        Input::SetButton(name.get<std::string>(), hold);
        return true;
    }
    if (step.contains("axis")) {
        if (!step["axis"].is_object()) return failAction("\"axis\" needs {\"Horizontal\": X, \"Vertical\": Y}");
        for (const auto& [name, value] : step["axis"].items()) {
            if (!value.is_number()) return failAction("axis \"" + name + "\" needs a number");
            Input::SetAxis(name, value.get<float>());
        }
        return true;
    }
    if (step.contains("pref")) {
        if (!step["pref"].is_string() || !step.contains("value") || !step["value"].is_number_integer()) {
            return failAction("\"pref\" needs a key and a whole-number \"value\"");
        }
        ctx.session->services().prefs.WriteInt(step["pref"].get<std::string>(), step["value"].get<int>());
        return true;
    }
    if (step.contains("load")) {
        if (!step["load"].is_string()) return failAction("\"load\" needs a scene name");
        if (!ctx.session->LoadScene(step["load"].get<std::string>(), error)) return failAction(error);
        return true;
    }
    if (step.contains("keep")) {
        if (!step["keep"].is_string()) return failAction("\"keep\" needs a name");
        PathValue v;
        if (step.contains("get")) {
            if (!Value(ctx, json{{"get", step["get"]}}, v, error)) return failAction(error);
        } else if (step.contains("count")) {
            std::string what, expected, got;
            json cond = {{"count", step["count"]}, {"ge", 0}};
            Check(ctx, cond, what, expected, got, error);
            if (!error.empty()) return failAction(error);
            v = PathValue::Number(std::stod(got));
        } else {
            return failAction("\"keep\" needs \"get\" or \"count\"");
        }
        if (v.type != PathValue::Type::Number) return failAction("\"keep\" keeps numbers, got " + v.Describe());
        ctx.kept[step["keep"].get<std::string>()] = v.number;
        return true;
    }
    return failAction("unknown step " + Compact(step));
}

}  // namespace ms
