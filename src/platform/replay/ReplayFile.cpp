/*
 * Reads and writes a recorded run as text with one JSON object per line: a header, events in frame
 * order, then an end line. Read() checks the file's size and loads it, and Parse() splits it into
 * lines and hands each to ReadHeader, ReadEvent or ReadEnd, which stop at the first fault with a
 * message naming file and line. Write() joins the lines that HeaderLine, EventLine and EndLine
 * make. HashData() and ProgramVersion() give the values that Mismatch() compares with a replay's
 * header to decide whether it may be played here.
 */
#include "platform/replay/ReplayFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include "platform/core/DataFile.h"

namespace ms {
namespace {

using nlohmann::json;
using Kind = ReplayEvent::Kind;
using At = ReplayEvent::At;

// A run is at most this many frames; more is a broken or hostile file.
constexpr std::int64_t kMaxFrames = 1'000'000'000;

// Maps the key that names an event's action to its kind. "load" stands here for LoadBuilt alone;
// its value can turn the kind into LoadReady, so ReadEvent and KeyOf treat that kind apart. A new
// action needs a row here, a case in ReadEvent's switch and its name in the "no action" message.
constexpr struct {
    const char* key;
    Kind kind;
} kActions[] = {
    {"dt", Kind::Dt},           {"axis", Kind::Axis},           {"button", Kind::Button}, {"press", Kind::Press},
    {"release", Kind::Release}, {"click", Kind::Click},         {"tap", Kind::Tap},       {"load", Kind::LoadBuilt},
    {"step", Kind::Step},
};

const char* KeyOf(Kind kind) {
    if (kind == Kind::LoadReady) return "load";
    for (const auto& a : kActions)
        if (a.kind == kind) return a.key;
    return "?";
}

bool IsComment(const std::string& key) { return key.size() >= 2 && key[0] == '/' && key[1] == '/'; }

// One line of the file being read: its place for messages and its fields.
struct Line {
    // Both references are borrowed from Parse(), `doc` from a single pass of its loop, so a Line
    // must not outlive the line being read.
    const std::string& file;
    int number;
    const json& doc;

    // Returns false in every case, so that a check can fail with `return line.Fail(...)`. An empty
    // key leaves out the quoted name.
    bool Fail(std::string& error, const std::string& key, const std::string& what) const {
        error = file + ":" + std::to_string(number) + ": " + (key.empty() ? "" : "\"" + DataFile::Printable(key, 40) + "\": ") + what;
        return false;
    }
    // Rejects the first key not in the list, so a misspelt optional field is an error instead of
    // being silently ignored.
    bool Known(std::string& error, std::initializer_list<const char*> keys) const {
        for (const auto& item : doc.items()) {
            const std::string& key = item.key();
            if (IsComment(key)) continue;
            if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return key == k; })) {
                std::string list;
                for (const char* k : keys) list += std::string(list.empty() ? "" : ", ") + k;
                return Fail(error, key, "unknown key (expected " + list + ")");
            }
        }
        return true;
    }
    // The key must be present: doc is const, and operator[] on a const object does not handle a
    // missing key. Callers test contains() first. `out` is written only on success.
    bool Int(std::string& error, const char* key, std::int64_t min, std::int64_t max, std::int64_t& out) const {
        const json& v = doc[key];
        // The unsigned test comes first because a value beyond the signed 64-bit range would
        // change when read as std::int64_t: 18446744073709551615 would turn into -1. The cast
        // needs a `max` that is not negative.
        if (!v.is_number_integer() || (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(max)) ||
            v.get<std::int64_t>() < min || v.get<std::int64_t>() > max) {
            return Fail(error, key, "expected a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
                                        ", got " + DataFile::Shown(v));
        }
        out = v.get<std::int64_t>();
        return true;
    }
    bool String(std::string& error, const char* key, std::string& out, bool nonEmpty = true) const {
        const json& v = doc[key];
        if (!v.is_string() || (nonEmpty && v.get_ref<const std::string&>().empty()))
            return Fail(error, key, std::string("expected a") + (nonEmpty ? " non-empty" : "") + " string, got " + DataFile::Shown(v));
        out = v.get<std::string>();
        return true;
    }
    bool Number(std::string& error, const char* key, double min, double max, double& out) const {
        const json& v = doc[key];
        // Written as a negated range test so that a NaN, which fails both comparisons, is refused
        // too.
        if (!v.is_number() || !(v.get<double>() >= min && v.get<double>() <= max))
            return Fail(error, key, "expected a number from " + DataFile::Number(min) + " to " + DataFile::Number(max) +
                                        ", got " + DataFile::Shown(v));
        out = v.get<double>();
        return true;
    }
};

bool ReadHeader(const Line& line, Replay& out, std::string& error) {
    const json& d = line.doc;
    if (!d.contains("mechshiftReplay"))
        return line.Fail(error, "", "not a replay: the first line must hold \"mechshiftReplay\" and its format version");
    std::int64_t version = 0;
    if (!line.Int(error, "mechshiftReplay", 1, 1000000, version)) return false;
    // The version is settled before the other keys are checked, so a file in a different format
    // gets a message about its version and not about an unknown key.
    if (version != Replay::kVersion)
        return line.Fail(error, "mechshiftReplay", "format version " + std::to_string(version) + " is not known (this program reads version " +
                                                      std::to_string(Replay::kVersion) + ")");
    if (!line.Known(error, {"mechshiftReplay", "program", "data", "seed", "scene", "prefs", "lockstepLoads", "turnSensitivity"})) return false;
    for (const char* key : {"program", "data", "seed"})
        if (!d.contains(key)) return line.Fail(error, key, "missing");
    std::int64_t seed = 0, lockstep = 0;
    if (!line.String(error, "program", out.program) || !line.String(error, "data", out.data) ||
        !line.Int(error, "seed", 0, std::numeric_limits<std::uint32_t>::max(), seed))
        return false;
    out.version = static_cast<int>(version);
    out.seed = static_cast<std::uint32_t>(seed);
    if (d.contains("scene") && !line.String(error, "scene", out.scene)) return false;
    if (d.contains("lockstepLoads") && !line.Int(error, "lockstepLoads", 0, 1000, lockstep)) return false;
    out.lockstepLoads = static_cast<int>(lockstep);
    // Older files have none: they were recorded before the sensitivity existed, at 1.
    double sensitivity = 1.0;
    if (d.contains("turnSensitivity") && !line.Number(error, "turnSensitivity", 0.25, 2.0, sensitivity)) return false;
    out.turnSensitivity = static_cast<float>(sensitivity);
    if (d.contains("prefs")) {
        const json& prefs = d["prefs"];
        if (!prefs.is_object()) return line.Fail(error, "prefs", "expected an object of stored whole numbers, got " + DataFile::Shown(prefs));
        for (const auto& [key, value] : prefs.items()) {
            if (IsComment(key)) continue;
            if (key.empty()) return line.Fail(error, "prefs", "a key is empty");
            // The unsigned test is needed besides the signed range: 18446744073709551615 read as
            // std::int64_t gives -1, which would pass for a 32-bit number.
            if (!value.is_number_integer() || value.get<std::int64_t>() < std::numeric_limits<int>::min() ||
                value.get<std::int64_t>() > std::numeric_limits<int>::max() ||
                (value.is_number_unsigned() && value.get<std::uint64_t>() > std::numeric_limits<int>::max()))
                return line.Fail(error, "prefs." + key, "expected a whole number that fits 32 bits, got " + DataFile::Shown(value));
            out.prefs[key] = value.get<int>();
        }
    }
    return true;
}

bool ReadEnd(const Line& line, Replay& out, std::string& error) {
    const json& d = line.doc;
    if (!line.Known(error, {"end", "from", "cause", "report"})) return false;
    // Read first, because `from` may not lie beyond it: with "end" 500, a "from" of 500 passes and
    // 501 fails.
    if (!line.Int(error, "end", 0, kMaxFrames, out.frames)) return false;
    if (d.contains("from") && !line.Int(error, "from", 0, out.frames, out.from)) return false;
    if (d.contains("cause") && !line.String(error, "cause", out.cause, false)) return false;
    if (d.contains("report")) {
        const json& r = d["report"];
        if (!r.is_object()) return line.Fail(error, "report", "expected an object, got " + DataFile::Shown(r));
        for (const auto& [key, value] : r.items())
            if (value.is_structured()) return line.Fail(error, "report." + key, "expected a number, string, bool or null, got " + DataFile::Shown(value));
        out.report = r;
    }
    return true;
}

// Fills `e` from one line: the frame, then the single action that fixes the kind, then the
// optional phase, and last the fields that kind allows. `lastFrame` is the frame of the event
// before, or 0 for the first; an equal frame is accepted, so several events can share one.
bool ReadEvent(const Line& line, std::int64_t lastFrame, ReplayEvent& e, std::string& error) {
    const json& d = line.doc;
    if (!d.contains("f")) return line.Fail(error, "f", "missing (every event line names its frame; the last line is {\"end\": FRAMES})");
    if (!line.Int(error, "f", 0, kMaxFrames, e.frame)) return false;
    if (e.frame < lastFrame)
        return line.Fail(error, "f", "frame " + std::to_string(e.frame) + " comes after frame " + std::to_string(lastFrame) + ": lines go in frame order");
    const char* action = nullptr;
    // The whole table is searched even after a match, so that a second action on the line is
    // caught: {"f":3,"press":"/A","tap":"/A"} stops at "tap" and names "press".
    for (const auto& a : kActions) {
        if (!d.contains(a.key)) continue;
        if (action) return line.Fail(error, a.key, std::string("a line has one action, and this one already has \"") + action + "\"");
        action = a.key;
        e.kind = a.kind;
    }
    if (!action) return line.Fail(error, "", "no action (expected one of dt, axis, button, press, release, click, tap, load, step)");
    if (d.contains("at")) {
        std::string at;
        if (!line.String(error, "at", at)) return false;
        if (at == "before") e.at = At::Before;
        else if (at == "input") e.at = At::Input;
        else if (at == "boundary") e.at = At::Boundary;
        else return line.Fail(error, "at", "expected \"before\", \"input\" or \"boundary\", got " + DataFile::Shown(d["at"]));
    }
    switch (e.kind) {
        case Kind::Dt:
            return line.Known(error, {"f", "dt"}) && line.Number(error, "dt", 1e-6, 3600, e.value);
        case Kind::Axis:
            if (!line.Known(error, {"f", "at", "axis", "value"}) || !line.String(error, "axis", e.name)) return false;
            if (!d.contains("value")) return line.Fail(error, "value", "missing (the axis's value, -1 to 1)");
            return line.Number(error, "value", -1, 1, e.value);
        case Kind::Button:
            if (!line.Known(error, {"f", "at", "button", "held"}) || !line.String(error, "button", e.name)) return false;
            if (!d.contains("held") || !d["held"].is_boolean())
                return line.Fail(error, "held", "expected true or false, got " + (d.contains("held") ? DataFile::Shown(d["held"]) : std::string("nothing")));
            e.value = d["held"].get<bool>() ? 1 : 0;
            return true;
        case Kind::Press:
        case Kind::Release:
        case Kind::Click:
        case Kind::Tap:
            // `action` is the key found above, so one check serves all four kinds, and the path is
            // read from that same key. String() has refused an empty text, which makes front()
            // valid.
            if (!line.Known(error, {"f", "at", action}) || !line.String(error, action, e.name)) return false;
            if (e.name.front() != '/') return line.Fail(error, action, "expected an object path from the scene root (\"/HUD/...\"), got " + DataFile::Shown(d[action]));
            return true;
        case Kind::LoadBuilt:
        case Kind::LoadReady: {
            std::string stage;
            if (!line.Known(error, {"f", "at", "load"}) || !line.String(error, "load", stage)) return false;
            if (stage == "ready") e.kind = Kind::LoadReady;
            else if (stage != "built") return line.Fail(error, "load", "expected \"built\" or \"ready\", got " + DataFile::Shown(d["load"]));
            return true;
        }
        case Kind::Step:
            if (!line.Known(error, {"f", "at", "step"})) return false;
            if (!d["step"].is_object()) return line.Fail(error, "step", "expected a script step object, got " + DataFile::Shown(d["step"]));
            e.step = d["step"];
            return true;
    }
    return false;
}

// Indent -1 keeps the object on one line, which Parse() needs since it splits at newlines;
// newlines inside strings are escaped by JSON. Invalid UTF-8 is replaced, where the default
// handler would throw.
std::string Dump(const nlohmann::ordered_json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace) + "\n"; }

}  // namespace

bool ReplayFile::Read(const std::string& path, Replay& out, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = path + ": not found or not a regular file";
        return false;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // `size` is meaningful only when ec is clear. The limit is checked before a buffer of that
    // size is allocated.
    if (ec || size > kMaxBytes) {
        error = path + ": " + (ec ? "cannot read its size: " + ec.message() : "larger than a replay can be (" + std::to_string(kMaxBytes >> 20) + " MB)");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text(static_cast<std::size_t>(size), '\0');
    // Fails if fewer than `size` bytes arrive, as when the file shrank since it was measured. An
    // empty file passes and is reported by Parse() as lacking a header.
    if (!in.read(text.data(), static_cast<std::streamsize>(size))) {
        error = path + ": cannot be read";
        return false;
    }
    return Parse(text, path, out, error);
}

// Walks the text as a small state machine: the first line must be the header, the following ones
// are events until a line with "end", and nothing may come after. `out` is cleared first and
// filled as lines are read, so after a failure it may hold part of a run and must not be used.
bool ReplayFile::Parse(std::string_view text, const std::string& fileName, Replay& out, std::string& error) {
    out = Replay{};
    bool headerSeen = false, endSeen = false;
    int number = 0;
    std::int64_t lastFrame = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // A last line without a newline ends at the text's end. One with a newline leaves pos at
        // text.size(), so no empty line follows it.
        const std::size_t nl = std::min(text.find('\n', pos), text.size());
        const std::string_view piece = text.substr(pos, nl - pos);
        pos = nl + 1;
        ++number;
        if (endSeen) {
            error = fileName + ":" + std::to_string(number) + ": nothing may follow the end line";
            return false;
        }
        json doc;
        // Parsed as a file of one line; its messages then name line 1, which is put right here.
        if (!DataFile::Parse(piece, fileName, doc, error)) {
            const std::string one = fileName + ":1:";
            if (error.rfind(one, 0) == 0) error = fileName + ":" + std::to_string(number) + ":" + error.substr(one.size());
            else if (error.rfind(fileName + ":", 0) == 0) error = fileName + ":" + std::to_string(number) + ": " + error.substr(fileName.size() + 1);
            return false;
        }
        if (!doc.is_object()) {
            error = fileName + ":" + std::to_string(number) + ": expected an object on each line, got " + DataFile::Shown(doc);
            return false;
        }
        const Line line{fileName, number, doc};
        if (!headerSeen) {
            if (!ReadHeader(line, out, error)) return false;
            headerSeen = true;
        } else if (doc.contains("end")) {
            if (!ReadEnd(line, out, error)) return false;
            // Checked here since the frame count is known only now. With "end" 100, an event at
            // frame 100 passes only if its phase is Before; others may go up to 99.
            for (const ReplayEvent& e : out.events) {
                // Script steps after the last frame run once it is done; everything else needs its frame.
                const bool ok = e.at == At::Before ? e.frame <= out.frames : e.frame < out.frames;
                if (!ok) return line.Fail(error, "end", "the run ends after " + std::to_string(out.frames) + " frames, but an event is at frame " + std::to_string(e.frame));
            }
            endSeen = true;
        } else {
            ReplayEvent e;
            if (!ReadEvent(line, lastFrame, e, error)) return false;
            lastFrame = e.frame;
            out.events.push_back(std::move(e));
        }
    }
    if (!headerSeen) {
        error = fileName + ": empty: a replay starts with its header line";
        return false;
    }
    if (!endSeen) {
        error = fileName + ":" + std::to_string(number + 1) + ": the end line {\"end\": FRAMES} is missing (the file is cut short)";
        return false;
    }
    return true;
}

// Ordered JSON keeps the keys in the order set here. The optional scene is left out when empty
// because ReadHeader refuses an empty one.
std::string ReplayFile::HeaderLine(const Replay& r) {
    nlohmann::ordered_json j;
    j["mechshiftReplay"] = r.version;
    j["program"] = r.program;
    j["data"] = r.data;
    j["seed"] = r.seed;
    if (!r.scene.empty()) j["scene"] = r.scene;
    j["lockstepLoads"] = r.lockstepLoads;
    j["turnSensitivity"] = r.turnSensitivity;
    j["prefs"] = nlohmann::ordered_json::object();
    for (const auto& [key, value] : r.prefs) j["prefs"][key] = value;
    return Dump(j);
}

std::string ReplayFile::EventLine(const ReplayEvent& e) {
    nlohmann::ordered_json j;
    j["f"] = e.frame;
    // The Input phase is written by leaving "at" out.
    if (e.at == At::Before) j["at"] = "before";
    if (e.at == At::Boundary) j["at"] = "boundary";
    switch (e.kind) {
        case Kind::Dt: j["dt"] = e.value; break;
        case Kind::Axis:
            j["axis"] = e.name;
            j["value"] = e.value;
            break;
        case Kind::Button:
            j["button"] = e.name;
            j["held"] = e.value != 0;
            break;
        case Kind::LoadBuilt: j["load"] = "built"; break;
        case Kind::LoadReady: j["load"] = "ready"; break;
        case Kind::Step: j["step"] = e.step; break;
        default: j[KeyOf(e.kind)] = e.name; break;
    }
    return Dump(j);
}

std::string ReplayFile::EndLine(const Replay& r) {
    nlohmann::ordered_json j;
    j["end"] = r.frames;
    if (r.from > 0) j["from"] = r.from;
    if (!r.cause.empty()) j["cause"] = r.cause;
    if (!r.report.empty()) j["report"] = r.report;
    return Dump(j);
}

std::string ReplayFile::Write(const Replay& r) {
    std::string out = HeaderLine(r);
    for (const ReplayEvent& e : r.events) out += EventLine(e);
    return out + EndLine(r);
}

// Fingerprints a directory tree with FNV-1a over each regular file's path and contents. Paths are
// taken relative to `dir`, so where the tree lies does not matter, while a renamed or moved file
// counts as a change.
std::string ReplayFile::HashData(const std::string& dir) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(fs::relative(it->path(), dir, ec).generic_string());
    // Directory order can differ between systems, and the hash depends on order, so the paths are
    // sorted first.
    std::sort(files.begin(), files.end());
    std::uint64_t h = 0xcbf29ce484222325ull;
    const auto mix = [&h](const char* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(p[i])) * 0x100000001b3ull;
    };
    std::vector<char> buf(1 << 16);
    for (const std::string& name : files) {
        // The terminating zero is hashed too, so that a name and the contents after it cannot run
        // together: "ab" holding "c" is fed in differently from "a" holding "bc".
        mix(name.c_str(), name.size() + 1);
        std::ifstream in(fs::path(dir) / name, std::ios::binary);
        // A short read sets the fail state but still delivers bytes, so gcount() decides: 70000
        // bytes come as 65536 and then 4464, and the next read gives 0 and ends the loop.
        while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0)
            mix(buf.data(), static_cast<std::size_t>(in.gcount()));
        mix("", 1);
    }
    char text[40];
    std::snprintf(text, sizeof text, "fnv1a64:%016llx", static_cast<unsigned long long>(h));
    return text;
}

std::string ReplayFile::ProgramVersion() { return std::string("mechshift ") + MECHSHIFT_VERSION; }

// Returns an empty string when the replay can be played, else the reason. Both comparisons are
// exact, and the program is checked first, so its message wins when both differ.
std::string ReplayFile::Mismatch(const Replay& r, const std::string& file, const std::string& dataHash) {
    if (r.program != ProgramVersion())
        return file + ": recorded by " + DataFile::Printable(r.program, 60) + ", this is " + ProgramVersion() + ": a replay plays back only in the program that made it";
    if (r.data != dataHash)
        return file + ": recorded with other game data (" + DataFile::Printable(r.data, 60) + ", these are " + dataHash + "): a replay plays back only on the data it was made with";
    return {};
}

}  // namespace ms
