/*
 * Turns the program's arguments into an Options and a ParseOutcome, and holds the help text. One
 * pass over the arguments handles each option and its value, with the numbers going through two
 * strict parsers. Rules that involve two options wait until the pass is over, so the order on the
 * command line does not change them. An error ends the parse at once with one line of text for the
 * caller; nothing is printed here.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace ms {
namespace {

// The whole text must be one number: ptr == end refuses trailing characters, so "1.5s" fails, as
// does empty text. from_chars ignores the locale, so the decimal sign is a point everywhere. It
// also reads "inf" and "nan", which isfinite turns away; without that, a NaN would slip through
// the callers' range checks, since every comparison with it is false.
bool ParseDouble(std::string_view text, double& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// The range comes from Int: a value that does not fit gives an error instead of wrapping round.
// With std::uint32_t, 4294967295 passes and 4294967296 fails, and so does "-1", because from_chars
// takes a minus sign for signed types only.
template <class Int>
bool ParseInt(std::string_view text, Int& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

}  // namespace

// The literals join into one static string, which the caller must not free. Limits and defaults
// stand here as plain text, so a change to a check in ParseCommandLine or to a default in Options
// has to be made here too.
const char* UsageText() {
    return "Usage: mechshift [options]\n"
           "Plays mechshift. Without options it opens the window at the splash scene.\n"
           "\n"
           "  --headless          no window and no audio device; fixed frame step (--dt), as fast as possible\n"
           "  --scene NAME        start in the scene NAME instead of the splash scene\n"
           "  --level N           N from 1 to 20: store it as the level to play and start in GamePlay\n"
           "  --bot               the autoplayer plays; with --level the run ends 2 s after the level's result\n"
           "  --seconds S         end the run after S seconds of frame time (at most 10 million frames)\n"
           "  --seed N            seed of every random draw (headless default 1; windowed: from the clock)\n"
           "  --dt S              headless frame step in seconds, 0.0001 to 1 (default 1/60)\n"
           "  --data-dir DIR      folder of the progress store and the analytics file\n"
           "                      (default $XDG_DATA_HOME/mechshift, else ~/.local/share/mechshift;\n"
           "                      a --bot run uses a temporary folder, removed at exit)\n"
           "  --report FILE       write the run report (JSON) to FILE when the run ends; - is standard output\n"
           "  --screenshot FILE   windowed: save the last frame as PNG when the run ends\n"
           "  --scenario FILE...  run the scenario files headless and exit\n"
           "  --log FILE          also write the engine log to FILE\n"
           "  --quiet             no engine log on standard error\n"
           "  --profile           add time per frame spent in each subsystem to the run report\n"
           "  --record FILE       write a replay of the run to FILE when it ends (seed, frame steps, every input)\n"
           "  --replay FILE       play the replay FILE back (headless or in the window) to the same run report;\n"
           "                      refused when it was made by another version or from other game data\n"
           "  --inspector         windowed: open the inspector (F1) from the start\n"
           "  --version, --help   the usual\n"
           "\n"
           "Exit status: 0 normal end or all scenarios passed, 1 a scenario check failed, 2 bad command line or data,\n"
           "or a report, screenshot or log file that could not be written.\n";
}

// Writes just the fields whose options appear, so `o` should come in with its defaults. On Error
// it may already hold the options read before the bad one. A single-value option given twice keeps
// its last value.
ParseOutcome ParseCommandLine(int argc, const char* const* argv, Options& o, std::string& error) {
    // Returns the outcome as well as setting the text, so a check can refuse and leave the parser
    // in one statement.
    auto fail = [&](std::string message) {
        error = "mechshift: " + std::move(message) + " (see --help)";
        return ParseOutcome::Error;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Options that take one value.
        auto value = [&](std::string_view& out) {
            // Moves `i` on to the value, so the loop does not read it again as an option. The
            // value is taken whatever it begins with, which lets "--report -" through.
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string_view v;
        // Ends the parse here: later arguments are not looked at, but a mistake before this one
        // has already been reported.
        if (arg == "--help" || arg == "-h") return ParseOutcome::Help;
        if (arg == "--version") return ParseOutcome::Version;
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--bot") {
            o.bot = true;
        } else if (arg == "--quiet") {
            o.quiet = true;
        } else if (arg == "--profile") {
            o.profile = true;
        } else if (arg == "--inspector") {
            o.inspector = true;
        } else if (arg == "--scene") {
            if (!value(v) || v.empty()) return fail("--scene needs a scene name");
            o.scene = std::string(v);
        } else if (arg == "--level") {
            int n = 0;
            // The order of the tests matters: value() fills `v` before ParseInt reads it, and `n`
            // is compared once it has parsed.
            if (!value(v) || !ParseInt(v, n) || n < 1 || n > 20) return fail("--level needs a whole number from 1 to 20");
            o.level = n;
        } else if (arg == "--seconds") {
            double s = 0;
            // Zero is accepted and still counts as given, since `seconds` is an optional.
            if (!value(v) || !ParseDouble(v, s) || s < 0) return fail("--seconds needs a number of seconds, 0 or more");
            o.seconds = s;
        } else if (arg == "--seed") {
            std::uint32_t n = 0;
            if (!value(v) || !ParseInt(v, n)) return fail("--seed needs a whole number from 0 to 4294967295");
            o.seed = n;
        } else if (arg == "--dt") {
            double s = 0;
            if (!value(v) || !ParseDouble(v, s) || s < kMinFrameStep || s > 1) {
                return fail("--dt needs a step in seconds from 0.0001 to 1");
            }
            o.dt = s;
            // `dt` has a default, so its value cannot tell whether the option was there; the
            // --replay check below needs to know.
            o.dtGiven = true;
        } else if (arg == "--data-dir") {
            if (!value(v) || v.empty()) return fail("--data-dir needs a folder");
            o.dataDir = std::string(v);
        } else if (arg == "--report") {
            if (!value(v) || v.empty()) return fail("--report needs a file name or -");
            o.report = std::string(v);
        } else if (arg == "--screenshot") {
            if (!value(v) || v.empty()) return fail("--screenshot needs a PNG file name");
            o.screenshot = std::string(v);
        } else if (arg == "--log") {
            if (!value(v) || v.empty()) return fail("--log needs a file name");
            o.logFile = std::string(v);
        } else if (arg == "--record") {
            if (!value(v) || v.empty()) return fail("--record needs a file name");
            o.record = std::string(v);
        } else if (arg == "--replay") {
            if (!value(v) || v.empty()) return fail("--replay needs a replay file");
            o.replay = std::string(v);
        } else if (arg == "--scenario") {
            while (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) o.scenarios.emplace_back(argv[++i]);
            // The files end at the next word that starts with two dashes, so in "--scenario a b
            // --quiet" the list gets a and b, and --quiet is read as an option.
            if (o.scenarios.empty()) return fail("--scenario needs at least one scenario file");
        } else {
            return fail("unknown option '" + std::string(arg) + "'");
        }
    }
    if (o.replay) {
        // The replay says where the run starts, with which seed and steps, and when it ends.
        const std::pair<bool, const char*> conflicts[] = {
            {o.scene.has_value(), "--scene"}, {o.level.has_value(), "--level"}, {o.seed.has_value(), "--seed"},
            {o.bot, "--bot"}, {o.dtGiven, "--dt"}, {o.seconds.has_value(), "--seconds"},
            {!o.scenarios.empty(), "--scenario"}, {o.record.has_value(), "--record"}, {o.dataDir.has_value(), "--data-dir"}};
        // The first conflict in table order is the one named, whatever the order on the command
        // line. Options missing from the table, such as --headless, --report and --profile, may go
        // with a replay.
        for (const auto& [given, name] : conflicts)
            if (given) return fail(std::string(name) + " cannot be combined with --replay (the replay holds its own start, steps and end)");
    }
    if (o.record && !o.scenarios.empty()) return fail("--record cannot be combined with --scenario (a scenario file is its own record)");
    if (o.scene && o.level) return fail("--scene and --level cannot be combined (--level starts in GamePlay)");
    // Waits for the final `dt`, as --dt may follow --seconds. With the 10 million frames of the
    // help text, 2000 seconds at 0.0001 would be about 20 million frames and is refused.
    if (o.seconds && FrameCount(*o.seconds, o.dt) > static_cast<double>(kMaxRunFrames)) {
        char limit[64];
        // Shows the longest run at the chosen step: 10 million frames give 1000 seconds at 0.0001
        // and 166667 at 1/60.
        std::snprintf(limit, sizeof limit, "%.6g", static_cast<double>(kMaxRunFrames) * o.dt);
        return fail("--seconds is too long: a run takes at most " + std::to_string(kMaxRunFrames) + " frames, " + limit +
                    " seconds at this --dt");
    }
    return ParseOutcome::Run;
}

}  // namespace ms
