#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/RunLimits.h"

namespace ms {

// The program's options (see the README and `mechshift --help`).
struct Options {
    bool headless = false;
    std::optional<std::string> scene;
    std::optional<int> level;  // 1 to 20
    bool bot = false;
    std::optional<double> seconds;
    std::optional<std::uint32_t> seed;
    double dt = 1.0 / 60.0;
    std::optional<std::string> dataDir;
    std::optional<std::string> report;
    std::optional<std::string> screenshot;
    std::vector<std::string> scenarios;
    std::optional<std::string> logFile;
    bool quiet = false;
    bool profile = false;
    std::optional<std::string> record;  // write the run's replay here when it ends
    std::optional<std::string> replay;  // play this replay back instead of a new run
    bool dtGiven = false;
    bool inspector = false;  // windowed: the inspector open from the first frame
};

enum class ParseOutcome { Run, Help, Version, Error };

// Fills `options`; on Error, `error` is one line naming the option and what was expected.
ParseOutcome ParseCommandLine(int argc, const char* const* argv, Options& options, std::string& error);

const char* UsageText();

}  // namespace ms
