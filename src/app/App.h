#pragma once

#include <memory>
#include <string>

#include "app/CommandLine.h"

namespace ms {

class Autoplayer;
class FrameProfiler;
class GameSession;
class ReplayRecorder;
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
    int RunReplay(const std::string& gameData);
    // Recording starts before the first scene loads, from the progress the session has then. Every
    // run records (F9 and a crash save its last minute); --record writes it at the end.
    std::unique_ptr<ReplayRecorder> StartRecording(GameSession& session, const std::string& gameData, bool fallback);
    // F9: the last 60 s (from the start of the run, marked) into the player's data folder.
    static void SaveLastMinute(const ReplayRecorder& recorder, GameSession& session, const std::string& cause);
    // Where F9, a crash and a failed scenario put their replays: the player's data folder.
    static std::string ReplayFolder(const GameSession& session);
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
               const FrameProfiler* profiler, const ReplayRecorder* recorder = nullptr, const Autoplayer* bot = nullptr);
    // One line of what the player would see: time left, points, health, kills.
    static void PrintProgress(GameSession& session);

    Options options_;
    std::unique_ptr<TempDataDir> throwawayDir_;  // made at the first need, removed with the App
};

}  // namespace ms
