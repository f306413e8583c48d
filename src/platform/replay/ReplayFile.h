#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace ms {

// One recorded happening, applied at frame `frame` (0-based) of the replay.
struct ReplayEvent {
    enum class Kind {
        Dt,       // the frame step from this frame on (`value`)
        Axis,     // input-layer axis `name` = `value`
        Button,   // input-layer button `name` held (`value` 1) or let go (0)
        Press, Release, Click, Tap,  // the HUD button at object path `name`
        LoadBuilt, LoadReady,        // a background scene load made its objects / finished its preparations
        Step,     // a script step, whole (`step`): call, set, pref, load or keep
    };
    // When in its frame it happened: before the frame (script steps), in the frame's input phase, or
    // at the frame boundary (a scene switch).
    enum class At { Before, Input, Boundary };

    std::int64_t frame = 0;
    Kind kind = Kind::Dt;
    At at = At::Input;
    std::string name;
    double value = 0;
    nlohmann::json step;
};

// A whole replay: what the run started from, what happened frame by frame, how it ended.
struct Replay {
    static constexpr int kVersion = 1;

    int version = kVersion;
    std::string program;  // "mechshift VERSION"
    std::string data;     // hash of the game data files (ReplayFile::HashData)
    std::uint32_t seed = 1;
    std::string scene;    // the first scene; empty: build index 0
    std::map<std::string, int> prefs;  // the progress store at the start
    int lockstepLoads = 0;  // the session's lockstep frames for background loads; 0: loads follow the events
    float turnSensitivity = 1.0f;  // the player's camera sensitivity at the start: it scales turning from input
    std::vector<ReplayEvent> events;  // in frame order
    std::int64_t frames = 0;           // frames the run took
    std::int64_t from = 0;             // the first frame worth watching (a saved "last 60 s")
    std::string cause;                 // why it was saved: "", "F9", "crash (signal 11)", ...
    nlohmann::json report = nlohmann::json::object();  // the recorded run's report, when it ended normally
};

// The replay file: JSON lines (see data/FORMAT.md). Read as strictly as scene files: every problem
// is one line naming the file, the line and the field ("FILE:LINE:COLUMN: ..." for broken JSON).
class ReplayFile {
public:
    // Replays can hold hours of input; a file larger than this is refused before it is read.
    static constexpr std::uintmax_t kMaxBytes = 1u << 30;

    static bool Read(const std::string& path, Replay& out, std::string& error);
    static bool Parse(std::string_view text, const std::string& fileName, Replay& out, std::string& error);

    // The pieces of the file, each a whole line with its newline.
    static std::string HeaderLine(const Replay& replay);
    static std::string EventLine(const ReplayEvent& event);
    static std::string EndLine(const Replay& replay);
    static std::string Write(const Replay& replay);

    // "fnv1a64:..." over every file under `dir` (names and contents, in name order): any change to
    // the game's data makes another value.
    static std::string HashData(const std::string& dir);
    static std::string ProgramVersion();

    // One line when the replay was made by another program or from other data; empty when it fits.
    static std::string Mismatch(const Replay& replay, const std::string& file, const std::string& dataHash);
};

}  // namespace ms
