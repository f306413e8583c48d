#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scenario/PathValue.h"

namespace ms {

class GameSession;

// Runs scenario files headless: each starts a fresh game with a temporary progress store, drives it
// through its own operations and checks what follows. Prints one line per check and a closing
// "N passed, N failed"; the exit status is 0 when nothing failed, else 1.
class ScenarioRunner {
public:
    explicit ScenarioRunner(std::string gameData) : gameData_(std::move(gameData)) {}

    int RunFiles(const std::vector<std::string>& files, std::ostream& out);
    // One scenario given as text; `file` names it in the lines. Counts into passed()/failed().
    void RunText(const std::string& text, const std::string& file, std::ostream& out);

    // Caps the frames one scenario may run (run, frames and until together); a step that would go
    // past it fails and ends the scenario. 0 means no cap.
    void SetFrameBudget(long frames) { frameBudget_ = frames; }

    int passed() const { return passed_; }
    int failed() const { return failed_; }

private:
    struct Context;

    void RunFile(const std::string& file, std::ostream& out);
    // False when the step could not run: the scenario ends.
    bool RunStep(Context& ctx, const nlohmann::json& step);
    bool Check(Context& ctx, const nlohmann::json& cond, std::string& what, std::string& expected,
               std::string& got, std::string& error);
    bool Value(Context& ctx, const nlohmann::json& v, PathValue& out, std::string& error);
    // False when the frame budget ran out first.
    bool Advance(Context& ctx, long frames);

    std::string gameData_;
    std::ostream* out_ = nullptr;
    long frameBudget_ = 0;
    int passed_ = 0;
    int failed_ = 0;
};

}  // namespace ms
