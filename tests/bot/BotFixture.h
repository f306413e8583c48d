#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "TempDir.h"
#include "app/App.h"
#include "app/CommandLine.h"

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

}  // namespace ms::test
