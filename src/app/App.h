#pragma once

#include <memory>
#include <string>

#include "app/CommandLine.h"

namespace ms {

class FrameProfiler;
class GameSession;
class TempDataDir;

// Wires the program: finds the data, starts a game session, runs the window's loop, the headless
// loop or the scenarios.
class App {
public:
    explicit App(const Options& options);
    ~App();
    int Run();

private:
    int RunScenarios(const std::string& gameData);
    int RunWindowed(const std::string& gameData);
    // `fallback`: a windowed start without a display; progress lines and a report on stdout.
    int RunHeadless(const std::string& gameData, bool fallback);
    // `throwaway`: the run keeps its progress in a temporary folder unless --data-dir names one.
    // Null when that folder cannot be made (said on stderr; exit status 2).
    std::unique_ptr<GameSession> MakeSession(const std::string& gameData, std::uint32_t seed, bool headless,
                                             bool throwaway);
    // Loads the first scene; on error prints it and returns false (exit status 2).
    bool StartSession(GameSession& session, bool fallback);
    // Writes the run report; the exit status: 0, or 2 when it could not be written (said on stderr).
    int Finish(GameSession& session, long long frames, double wallSeconds, bool reportToStdout,
               const FrameProfiler* profiler);
    // One line of what the player would see: time left, points, health, kills.
    static void PrintProgress(GameSession& session);

    Options options_;
    std::unique_ptr<TempDataDir> throwawayDir_;  // made at the first need, removed with the App
};

}  // namespace ms
