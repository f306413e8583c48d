// The soak run: the autoplayer starts the game as a player does, at the splash, through the consent
// dialog, the main menu and the level selection into level 1, then plays the levels in turn through
// the real result dialogs (the next level after a win, a retry after a loss, the main menu and the
// level selection again after the last level's win) for a length of game time, headless at 1/60 s.
// It checks that the front end led into level 1 and the dialogs to the levels they should, that
// resident memory does not grow between the end of the first level and the end of the run, that
// the progress store only ever holds values the game allows, and that at each result most of the
// traffic is on the road. Crashes and sanitizer reports end the process with a non-zero status by
// themselves.
//
//     soak [--game-seconds S] [--seed N] [--max-growth PERCENT] [--data-dir DIR]
//
// Exit status: 0 every check passed, 1 a check failed, 2 a bad command line or data.

#include <malloc.h>
#include <sqlite3.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "TempDir.h"
#include "app/GameSession.h"
#include "bot/Autoplayer.h"
#include "level/GameManager.h"
#include "level/ProgressStore.h"
#include "platform/core/HeapPolicy.h"
#include "platform/core/Log.h"
#include "platform/services/PrefsStore.h"
#include "platform/traffic/TrafficSpawner.h"
#include "ui/UIManager.h"

#if defined(__SANITIZE_ADDRESS__)
#define MS_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MS_SOAK_ASAN 1
#endif
#endif
#ifdef MS_SOAK_ASAN
// The sanitizer runtime's count of live bytes (gcc ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace ms {
namespace {

constexpr double kDt = 1.0 / 60.0;
// A level ends by its countdown at the latest; this much game time without a result means the run
// is stuck (the countdown or the result screen broke).
constexpr double kMaxGameSecondsPerLevel = 900.0;
// Frames at time scale 0 are cheap and a scene load takes real time, so a stall is judged by the clock.
constexpr double kMaxWallSecondsFrozen = 120.0;

struct SoakOptions {
    double gameSeconds = 7200.0;
    std::uint32_t seed = 1;
    double maxGrowthPercent = 5.0;
    std::string dataDir;  // empty: a fresh temporary folder, removed at the end
};

bool ParseArgs(int argc, char** argv, SoakOptions& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "soak: %s needs a value\n", arg.c_str());
            return false;
        }
        const std::string value = argv[++i];
        char* end = nullptr;
        if (arg == "--game-seconds") o.gameSeconds = std::strtod(value.c_str(), &end);
        else if (arg == "--seed") o.seed = static_cast<std::uint32_t>(std::strtoul(value.c_str(), &end, 10));
        else if (arg == "--max-growth") o.maxGrowthPercent = std::strtod(value.c_str(), &end);
        else if (arg == "--data-dir") {
            o.dataDir = value;
            continue;
        } else {
            std::fprintf(stderr, "soak: unknown option %s (known: --game-seconds, --seed, --max-growth, --data-dir)\n",
                         arg.c_str());
            return false;
        }
        if (!end || *end != '\0' || value.empty()) {
            std::fprintf(stderr, "soak: %s: '%s' is not a number\n", arg.c_str(), value.c_str());
            return false;
        }
    }
    if (!(o.gameSeconds > 0)) {
        std::fprintf(stderr, "soak: --game-seconds must be above 0\n");
        return false;
    }
    return true;
}

// VmRSS of this process in kB, or -1 when /proc cannot tell.
long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// Bytes the allocator has handed out and not had back, in kB: set beside the resident size it tells
// growth of live data from memory the allocator keeps.
long HeapInUseKb() {
#ifdef MS_SOAK_ASAN
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
#endif
}

struct KeyRange {
    int low;
    int high;
};

// Every key the game stores and the values it may hold.
const std::map<std::string, KeyRange>& KeyRanges() {
    static const std::map<std::string, KeyRange> ranges = {
        {"CurrentLevel", {0, UIManager::kLastLevel}},
        {"UnlockedLevels", {0, UIManager::kLastLevel}},
        {"LevelPoints", {0, INT32_MAX}},
        {"RoboStrength", {0, 4}},
        {"RobPower0", {0, 1}},
        {"RobPower1", {0, 1}},
        {"RobPower2", {0, 1}},
        {"RobPower3", {0, 1}},
        {"UnlockAnim0", {0, 1}},
        {"UnlockAnim1", {0, 1}},
        {"UnlockAnim2", {0, 1}},
        {"UnlockAnim3", {0, 1}},
        {"Story", {0, 1}},
        {"IsFirstTime", {0, 1}},
    };
    return ranges;
}

// Checks the store as the game reads it and as it is on disk: only known keys, each in range, the
// file agreeing with what the game reads, and the power count matching the power flags.
class StoreCheck {
public:
    explicit StoreCheck(const PrefsStore& prefs) : prefs_(prefs) {}

    // Problems found, one line each; empty when the store is sound.
    std::vector<std::string> Run() const {
        std::vector<std::string> problems;
        int powers = 0;
        for (const auto& [key, range] : KeyRanges()) {
            const int v = prefs_.ReadInt(key);
            if (v < range.low || v > range.high) {
                problems.push_back(key + " = " + std::to_string(v) + ", outside " + std::to_string(range.low) + ".." +
                                   std::to_string(range.high));
            }
            if (key.rfind("RobPower", 0) == 0) powers += v;
        }
        if (prefs_.ReadInt("RoboStrength") != powers) {
            problems.push_back("RoboStrength = " + std::to_string(prefs_.ReadInt("RoboStrength")) + " but " +
                               std::to_string(powers) + " power flags are set");
        }
        ReadFile(problems);
        return problems;
    }

private:
    void ReadFile(std::vector<std::string>& problems) const {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(prefs_.Path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            problems.push_back("cannot open " + prefs_.Path() + ": " + sqlite3_errmsg(db));
            sqlite3_close(db);
            return;
        }
        sqlite3_stmt* read = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &read, nullptr) != SQLITE_OK) {
            problems.push_back("cannot read " + prefs_.Path() + ": " + sqlite3_errmsg(db));
        } else {
            while (sqlite3_step(read) == SQLITE_ROW) {
                const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(read, 0));
                const sqlite3_int64 value = sqlite3_column_int64(read, 1);
                if (!KeyRanges().count(key)) problems.push_back("unknown key \"" + key + "\" in the store file");
                if (value != prefs_.ReadInt(key)) {
                    problems.push_back(key + " is " + std::to_string(value) + " in the file but reads " +
                                       std::to_string(prefs_.ReadInt(key)));
                }
            }
        }
        sqlite3_finalize(read);
        sqlite3_close(db);
    }

    const PrefsStore& prefs_;
};

class SoakRun {
public:
    SoakRun(const SoakOptions& options, const std::string& dataDir) : options_(options) {
        SessionConfig config;
        config.seed = options.seed;
        config.dataDir = dataDir;
        config.gameData = MECHSHIFT_TEST_DATA_DIR;
        if (const char* data = std::getenv("MECHSHIFT_DATA"); data && *data) config.gameData = data;
        config.lockstepLoadFrames = kHeadlessLoadFrames;
        session_ = std::make_unique<GameSession>(config);
        bot_ = std::make_unique<Autoplayer>(options.seed);
    }
    ~SoakRun() {
        if (started_) session_->engine().RemoveSystem(bot_.get());
    }

    int Run() {
        std::string error;
        if (!session_->Start(nullptr, error)) {  // build index 0: the splash
            std::fprintf(stderr, "soak: %s\n", error.c_str());
            return 2;
        }
        session_->engine().AddSystem(bot_.get());
        started_ = true;
        storedPoints_ = session_->services().prefs.ReadInt(ProgressStore::kLevelPoints);
        expectedLevel_ = session_->services().prefs.ReadInt(ProgressStore::kCurrentLevel);
        const auto wallStart = std::chrono::steady_clock::now();
        auto lastProgress = wallStart;
        double lastGameTime = 0;
        double levelSince = 0;
        std::printf("%-5s %-4s %6s %10s %8s %8s\n", "level", "won", "points", "game-time", "rss-MB", "heap-MB");
        while (GameTime() < options_.gameSeconds && !stopped_) {
            session_->Frame(kDt);
            NoteScene();
            const auto now = std::chrono::steady_clock::now();
            if (GameTime() != lastGameTime) {
                lastGameTime = GameTime();
                lastProgress = now;
            } else if (std::chrono::duration<double>(now - lastProgress).count() > kMaxWallSecondsFrozen) {
                Fail("game time has stood still for " + std::to_string(static_cast<int>(kMaxWallSecondsFrozen)) +
                     " s of wall time at game time " + std::to_string(GameTime()));
                break;
            }
            if (NoteResult()) levelSince = GameTime();
            if (GameTime() - levelSince > kMaxGameSecondsPerLevel) {
                Fail("no level result for " + std::to_string(static_cast<int>(kMaxGameSecondsPerLevel)) +
                     " s of game time");
                break;
            }
        }
        wallSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        CheckStore("at the end");
        Summary();
        return failures_ == 0 ? 0 : 1;
    }

private:
    double GameTime() const { return session_->engine().Clock().time(); }

    // After each frame: the scenes before the first level must be the whole front end, in order.
    void NoteScene() {
        const std::string& name = session_->engine().ActiveScene()->name();
        if (name == lastScene_) return;
        lastScene_ = name;
        if (name == "MainMenu") ++menuVisits_;
        if (frontEndChecked_) return;
        if (name != "GamePlay") {
            frontEnd_.push_back(name);
            return;
        }
        frontEndChecked_ = true;
        const std::vector<std::string> expected = {"Splash", "Consent", "MainMenu", "LevelSelection"};
        if (frontEnd_ != expected) {
            std::string seen;
            for (const std::string& n : frontEnd_) seen += (seen.empty() ? "" : ", ") + n;
            Fail("the first level was reached through [" + seen + "], not the splash, consent, main menu and level selection");
        }
    }

    // After each frame: prints and checks a result the first frame it is shown. True on a new result.
    bool NoteResult() {
        const UIManager* ui = UIManager::instance.Get();
        if (!ui || !(ui->levelWon || ui->levelLost) || reported_.Get() == ui) return false;
        reported_ = UIManager::instance;
        const int level = GameManager::instance ? GameManager::instance->levelNo : -1;
        const long rss = ResidentKb();
        if (firstRssKb_ < 0) firstRssKb_ = rss;
        ++results_;
        if (ui->levelWon) ++wins_;
        if (level > highest_) highest_ = level;
        std::printf("%-5d %-4s %6d %9.1fs %8.1f %8.1f\n", level + 1, ui->levelWon ? "yes" : "no", ui->currentPoints,
                    GameTime(), rss / 1024.0, HeapInUseKb() / 1024.0);
        std::fflush(stdout);

        // The traffic keeps going through the level: wrecks and spare cars come back, and no jam
        // takes the cars off the road for good.
        if (const TrafficSpawner* traffic = TrafficSpawner::Find(); traffic && traffic->DrivingCount() * 2 < traffic->CarCount()) {
            Fail("level " + std::to_string(level + 1) + " ended with " + std::to_string(traffic->DrivingCount()) + " of " +
                 std::to_string(traffic->CarCount()) + " traffic cars on the road");
        }

        // The dialogs lead on: the next level after a win, the same one after a loss.
        if (expectedLevel_ >= 0 && level != expectedLevel_) {
            Fail("level " + std::to_string(level + 1) + " was played where the dialogs should have led to level " +
                 std::to_string(expectedLevel_ + 1));
        }
        expectedLevel_ = ui->levelWon ? (level == UIManager::kLastLevel ? 0 : level + 1) : level;

        PrefsStore& prefs = session_->services().prefs;
        // A win adds the run's points to the total; a loss stores nothing.
        const int points = prefs.ReadInt(ProgressStore::kLevelPoints);
        const int expected = storedPoints_ + (ui->levelWon ? ui->currentPoints : 0);
        if (points != expected) {
            Fail("LevelPoints is " + std::to_string(points) + " after this result, expected " + std::to_string(expected));
        }
        storedPoints_ = points;
        CheckStore("after the result of level " + std::to_string(level + 1));
        // The log's in-memory capture is bounded but far larger than a level's lines; emptied here it
        // does not count as growth, and on a failure it holds the lines since the last result.
        Log::ClearCapture();
        // The last level's win dialog has no next-level button: the bot goes by the main menu and
        // picks level 1 in the level selection.
        if (ui->levelWon && level == UIManager::kLastLevel) std::printf("      all levels won: back to level 1 by the menu\n");
        return true;
    }

    void CheckStore(const std::string& when) {
        for (const std::string& problem : StoreCheck(session_->services().prefs).Run()) Fail("store " + when + ": " + problem);
    }

    void Fail(const std::string& what) {
        ++failures_;
        std::printf("FAIL %s\n", what.c_str());
        std::fflush(stdout);
        if (failures_ >= 20) stopped_ = true;  // a broken run says enough by then
    }

    void Summary() {
        const long endRss = ResidentKb();
        const double growth = firstRssKb_ > 0 ? 100.0 * static_cast<double>(endRss - firstRssKb_) / firstRssKb_ : 0.0;
        if (!frontEndChecked_) Fail("the front end never led into a level");
        if (results_ == 0) Fail("no level ended within the run");
        else if (growth > options_.maxGrowthPercent) {
            Fail("resident memory grew " + std::to_string(growth) + " % from the first result (limit " +
                 std::to_string(options_.maxGrowthPercent) + " %)");
        }
        std::printf("summary: %.0f s of game time in %.0f s wall (%.1fx), %d results (%d won, %d lost), highest level %d, "
                    "%d result-dialog taps, %d front-end taps, %d main-menu visits; RSS %.1f MB after the first result, %.1f MB at the end (%+.2f %%); "
                    "LevelPoints %d; %zu log lines; %s\n",
                    GameTime(), wallSeconds_, wallSeconds_ > 0 ? GameTime() / wallSeconds_ : 0.0, results_, wins_,
                    results_ - wins_, highest_ + 1, bot_->ResultTaps(), bot_->FrontEndTaps(), menuVisits_, firstRssKb_ / 1024.0, endRss / 1024.0, growth,
                    storedPoints_, Log::LineCount(), failures_ == 0 ? "all checks passed" : (std::to_string(failures_) + " failed checks").c_str());
        if (failures_ != 0) {
            std::printf("last log lines:\n");
            const std::size_t count = Log::LineCount();
            for (const std::string& line : Log::LinesSince(count > 30 ? count - 30 : 0)) std::printf("  %s\n", line.c_str());
        }
        std::fflush(stdout);
    }

    SoakOptions options_;
    std::unique_ptr<GameSession> session_;
    std::unique_ptr<Autoplayer> bot_;
    bool started_ = false;
    bool stopped_ = false;
    Ref<UIManager> reported_;
    long firstRssKb_ = -1;
    int results_ = 0;
    int wins_ = 0;
    int highest_ = -1;
    int expectedLevel_ = 0;
    int storedPoints_ = 0;
    int failures_ = 0;
    double wallSeconds_ = 0;
    std::string lastScene_;
    std::vector<std::string> frontEnd_;  // the scenes shown before the first level
    bool frontEndChecked_ = false;
    int menuVisits_ = 0;
};

}  // namespace
}  // namespace ms

// Under AddressSanitizer freed blocks are held back (256 MB by default) to catch late use, and that
// hold fills over the first levels. A smaller one still catches use of recently freed memory while
// the resident size measures the game. ASAN_OPTIONS given at run time still win.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

int main(int argc, char** argv) {
    ms::HeapPolicy::Apply();  // as the game sets up its allocator, before any thread
    ms::SoakOptions options;
    if (!ms::ParseArgs(argc, argv, options)) return 2;
    ms::Log::SetStderr(false);
    std::unique_ptr<ms::test::TempDir> temp;
    if (options.dataDir.empty()) {
        temp = std::make_unique<ms::test::TempDir>();
        options.dataDir = *temp / "data";
    }
    int status;
    {
        ms::SoakRun run(options, options.dataDir);
        status = run.Run();
    }
    return status;
}
