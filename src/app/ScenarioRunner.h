#pragma once

#include <cstdint>
#include <iostream>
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
// "N passed, N failed"; the exit status is 0 when nothing failed, else 1. Files are read as strictly
// as scene files: a file that is not valid JSON, or has an unknown key, a step with two actions or a
// value of the wrong type, is refused before anything runs, with one line naming the file and the
// place, and status 2.
class ScenarioRunner {
public:
    explicit ScenarioRunner(std::string gameData) : gameData_(std::move(gameData)) {}

    // Refusals go to `err`, one line each; the check lines and the closing line to `out`.
    int RunFiles(const std::vector<std::string>& files, std::ostream& out, std::ostream& err = std::cerr);
    // One scenario given as text; `file` names it in the lines. Counts into passed()/failed(). False
    // when the text is refused: its one line then goes to `out` and nothing runs.
    bool RunText(const std::string& text, const std::string& file, std::ostream& out);

    // Caps the frames one scenario may run (run, frames and until together); a step that would go
    // past it fails and ends the scenario. 0 means no cap.
    void SetFrameBudget(long frames) { frameBudget_ = frames; }
    // Where a failed check saves the replay of its scenario (one per scenario, at its first failed
    // check, said in the log); empty (the default) saves none.
    void SetReplayFolder(std::string dir) { replayDir_ = std::move(dir); }

    // Replays hold a scenario's script steps (call, set, pref, load, keep) whole. A recorded step is
    // checked as a scenario's steps are (false with the reason), and run on a session with the
    // values kept so far.
    static bool CheckRecordedStep(const nlohmann::json& step, std::string& error);
    static bool RunRecordedStep(GameSession& session, const nlohmann::json& step, std::map<std::string, double>& kept,
                                std::string& error);

    int passed() const { return passed_; }
    int failed() const { return failed_; }

    // A scenario whose shape has been checked.
    struct Scenario {
        nlohmann::json doc;
        std::string scene;  // empty: build index 0
        std::uint32_t seed = 1;
        double dt = 1.0 / 60.0;
    };
    // False with one line "FILE:LINE:COLUMN: ..." or "FILE: step K: KEY: ..." in `error`.
    static bool Load(const std::string& text, const std::string& file, Scenario& out, std::string& error);

    struct Context;
    struct StepKind;

private:
    static const std::vector<StepKind>& Kinds();
    static const StepKind* KindOf(const nlohmann::json& step);

    void Run(const Scenario& scenario, const std::string& file, std::ostream& out);
    // False when the step could not run: the scenario ends.
    bool RunStep(Context& ctx, const nlohmann::json& step);
    bool Check(Context& ctx, const nlohmann::json& cond, std::string& what, std::string& expected,
               std::string& got, std::string& error);
    bool Value(Context& ctx, const nlohmann::json& v, PathValue& out, std::string& error);
    // False when the frame budget ran out first.
    bool Advance(Context& ctx, long frames);
    bool FailAction(Context& ctx, const std::string& why);
    void SaveReplay(Context& ctx);
    void Report(Context& ctx, bool ok, const std::string& what, const std::string& expected, const std::string& got);

    // The actions of the step kinds.
    bool StepRun(Context& ctx, const nlohmann::json& step);
    bool StepFrames(Context& ctx, const nlohmann::json& step);
    bool StepUntil(Context& ctx, const nlohmann::json& step);
    bool StepExpect(Context& ctx, const nlohmann::json& step);
    bool StepCall(Context& ctx, const nlohmann::json& step);
    bool StepSet(Context& ctx, const nlohmann::json& step);
    bool StepPress(Context& ctx, const nlohmann::json& step);
    bool StepHold(Context& ctx, const nlohmann::json& step);
    bool StepRelease(Context& ctx, const nlohmann::json& step);
    bool StepAxis(Context& ctx, const nlohmann::json& step);
    bool StepPref(Context& ctx, const nlohmann::json& step);
    bool StepLoad(Context& ctx, const nlohmann::json& step);
    bool StepKeep(Context& ctx, const nlohmann::json& step);

    std::string gameData_;
    std::string replayDir_;
    std::ostream* out_ = nullptr;
    long frameBudget_ = 0;
    int passed_ = 0;
    int failed_ = 0;
};

}  // namespace ms
