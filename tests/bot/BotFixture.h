#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "TempDir.h"
#include "app/App.h"
#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "bot/Autoplayer.h"
#include "platform/core/Log.h"
#include "platform/scenario/ValuePath.h"

namespace ms::test {

// `mechshift --headless --bot --level N --seed S` with a fresh progress store; the parsed report.
inline nlohmann::json RunBotLevel(int level, std::uint32_t seed) {
    TempDir dir;
    Options o;
    o.headless = true;
    o.bot = true;
    o.level = level;
    o.seed = seed;
    o.quiet = true;
    o.dataDir = dir / "data";
    o.report = dir / "report.json";
    EXPECT_EQ(App(o).Run(), 0);
    std::ifstream in(*o.report);
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str(), nullptr, false);
}

inline constexpr double kDt = 1.0 / 60.0;

// The value at a scenario path, bools as 0 or 1.
inline double Read(const Scene& scene, const char* path) {
    PathValue v;
    std::string error;
    EXPECT_TRUE(ValuePath::Read(scene, path, v, error)) << error;
    return v.type == PathValue::Type::Bool ? (v.boolean ? 1.0 : 0.0) : v.number;
}

// The GamePlay scene on `level` with the autoplayer at the controls, as the program sets it up.
struct BotSession {
    BotSession(int level, std::uint32_t seed) {
        Log::SetStderr(false);
        SessionConfig config;
        config.seed = seed;
        config.dataDir = dir / "data";
        config.gameData = MECHSHIFT_TEST_DATA_DIR;
        session = std::make_unique<GameSession>(config);
        session->services().prefs.WriteInt("CurrentLevel", level - 1);
        const std::string scene = "GamePlay";
        std::string error;
        if (!session->Start(&scene, error)) throw std::runtime_error(error);
        bot = std::make_unique<Autoplayer>(seed);
        session->engine().AddSystem(bot.get());
    }
    ~BotSession() { session->engine().RemoveSystem(bot.get()); }

    const Scene& scene() { return *session->engine().ActiveScene(); }
    // Frames until `done` holds; the number of frames run, or -1 if `maxSeconds` passed first.
    template <class F> long long Until(double maxSeconds, F&& done) {
        for (long long f = 1; f <= static_cast<long long>(maxSeconds / kDt); ++f) {
            session->Frame(kDt);
            if (done()) return f;
        }
        return -1;
    }

    TempDir dir;
    std::unique_ptr<GameSession> session;
    std::unique_ptr<Autoplayer> bot;
};

}  // namespace ms::test
