#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "app/App.h"
#include "app/CommandLine.h"

namespace ms::test {

// A fresh folder under the system temp folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ms-bot-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// `mechshift --headless --bot --level N --seed S` with a fresh progress store; the parsed report.
inline nlohmann::json RunBotLevel(int level, std::uint32_t seed) {
    TempDir dir;
    Options o;
    o.headless = true;
    o.bot = true;
    o.level = level;
    o.seed = seed;
    o.quiet = true;
    o.dataDir = (dir.Path() / "data").string();
    o.report = (dir.Path() / "report.json").string();
    EXPECT_EQ(App(o).Run(), 0);
    std::ifstream in(*o.report);
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str(), nullptr, false);
}

}  // namespace ms::test
