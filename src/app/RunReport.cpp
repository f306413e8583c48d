/*
 * Gathers the outcome of a run from the active scene and writes it as one line of JSON. Collect
 * reads the scene's values by path through ReadNumber, and a value the scene lacks leaves the
 * field's default in place. ToJson turns unknown values into null and rounds the times, and Write
 * sends that text to a file or to standard output.
 */
#include "app/RunReport.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <nlohmann/json.hpp>

#include "app/GameSession.h"
#include "platform/core/FileWrite.h"
#include "platform/scenario/ValuePath.h"

namespace ms {
namespace {

// A number the game shows, read by path; absent in scenes that do not have it.
bool ReadNumber(const Scene& scene, const char* path, double& out) {
    // The reader's error is dropped on purpose: a missing path means "not in this scene", and
    // `out` then keeps its old value.
    PathValue v;
    std::string error;
    if (!ValuePath::Read(scene, path, v, error)) return false;
    if (v.type == PathValue::Type::Number) {
        out = v.number;
        return true;
    }
    if (v.type == PathValue::Type::Bool) {
        out = v.boolean ? 1 : 0;
        return true;
    }
    return false;
}

}  // namespace

// Needs an active scene. `profile` and `forms` stay empty here, so a caller that wants them fills
// them in afterwards.
RunReport RunReport::Collect(GameSession& session, long long frames, double wallSeconds) {
    RunReport r;
    const Scene& scene = *session.engine().ActiveScene();
    r.scene = scene.name();
    r.frames = frames;
    r.wallSeconds = wallSeconds;
    r.gameSeconds = session.engine().Clock().time();
    r.seed = session.config().seed;
    double v = 0;
    if (r.scene == "GamePlay") {
        // The level is set up a second into the scene; until then the scene is on its way to the
        // stored one, and levelNo still holds its initial 0.
        PathValue active;
        std::string error;
        if (ValuePath::Read(scene, "GameManager.activeLevel", active, error)) {
            if (active.type == PathValue::Type::Null) r.level = session.services().prefs.ReadInt("CurrentLevel") + 1;
            else if (ReadNumber(scene, "GameManager.levelNo", v)) r.level = static_cast<int>(v) + 1;
        }
    }
    if (ReadNumber(scene, "UIManager.currentPoints", v)) r.points = static_cast<int>(v);
    if (ReadNumber(scene, "UIManager.killCount", v)) r.kills = static_cast<int>(v);
    if (ReadNumber(scene, "GameManager.playerHealth", v)) {
        r.playerHealth = v;
        r.hasPlayerHealth = true;
    }
    // A win is looked at first, so it decides the result if both flags are set.
    double won = 0, lost = 0;
    if (ReadNumber(scene, "UIManager.levelWon", won) && won != 0) r.result = "won";
    else if (ReadNumber(scene, "UIManager.levelLost", lost) && lost != 0) r.result = "lost";
    return r;
}

std::string RunReport::ToJson() const {
    nlohmann::ordered_json j;
    j["scene"] = scene;
    j["level"] = level > 0 ? nlohmann::ordered_json(level) : nlohmann::ordered_json(nullptr);
    j["result"] = result;
    j["points"] = points;
    j["kills"] = kills;
    j["playerHealth"] = hasPlayerHealth ? nlohmann::ordered_json(playerHealth) : nlohmann::ordered_json(nullptr);
    j["gameSeconds"] = std::round(gameSeconds * 1000.0) / 1000.0;
    j["frames"] = frames;
    j["wallSeconds"] = std::round(wallSeconds * 1000.0) / 1000.0;
    // A wall time of 0 gives 0.0 instead of a division by zero; 60 game seconds in 7 wall seconds
    // give 8.6.
    j["simSpeed"] = wallSeconds > 0 ? std::round(gameSeconds / wallSeconds * 10.0) / 10.0 : 0.0;
    j["seed"] = seed;
    if (!profile.empty()) {
        nlohmann::ordered_json p = nlohmann::ordered_json::object();
        for (const auto& [part, ms] : profile) p[part] = std::round(ms * 10000.0) / 10000.0;
        j["profile"] = p;
    }
    if (!forms.empty()) {
        nlohmann::ordered_json f = nlohmann::ordered_json::object();
        for (const auto& [form, seconds] : forms) f[form] = std::round(seconds * 10.0) / 10.0;
        j["forms"] = f;
    }
    return j.dump();
}

bool RunReport::Write(const std::string& target, std::string& why) const {
    const std::string text = ToJson() + '\n';
    if (target != "-") return WriteWholeFile(target, text, why);
    // Earlier output is flushed before errno is cleared, so a reason reported below belongs to the
    // report's own write.
    std::fflush(stdout);
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return true;
    why = errno != 0 ? std::strerror(errno) : "write failed";
    std::clearerr(stdout);
    return false;
}

}  // namespace ms
