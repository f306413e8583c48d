#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/InputTape.h"
#include "platform/replay/ReplayFile.h"
#include "platform/scene/SceneManager.h"

namespace ms {

class Engine;

// Records a run as it plays: the frame steps, every input event from the tape (devices, the
// autoplayer, script steps) with its frame, and the frames where background loads landed. The
// replay is kept as the file's own text from the first frame on, so that saving it is writing it
// out, even from a crash handler: input is sparse and a fixed-step run has one step line, so a whole
// run stays small. A saved "last 60 s" is the whole run with `from` at the start of its last minute:
// a run's state is only rebuilt by playing it from its first frame, so every line is what a saved
// replay needs, and the text grows with the run. The autoplayer, which moves its stick every frame
// it steers, records about 1 KB a second of play (4 MB an hour, 1 MB chunks taken as they fill); a
// player's input is sparser. The longest run the command line allows fits in the cap below.
class ReplayRecorder final : public InputRecorder, public LoadTimeline {
public:
    // `start` gives the header (program, data, seed, scene, prefs, lockstep loads). Recording starts
    // at once: the recorder becomes the tape's and, with `scenes`, the loads' timeline.
    ReplayRecorder(Engine& engine, const Replay& start, SceneManager* scenes = nullptr);
    ~ReplayRecorder() override;
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // Around each engine frame, with its frame step.
    void BeginFrame(double dt);
    void EndFrame();

    void Record(const InputEvent& event) override;
    // A script step, recorded whole (run it with the tape paused, so its effects are not recorded too).
    void RecordStep(const nlohmann::json& step);
    bool Lands(LoadStage stage, bool finished) override;

    std::int64_t Frames() const { return frames_; }
    // The first frame of the last `seconds` of frame time.
    std::int64_t FirstFrameOfLast(double seconds) const;
    // False once the run outgrew what a replay may hold; later events are lost (said once in the log).
    bool Complete() const { return !full_; }

    // The replay so far as a file: the end line after the frames run, with `cause`, `from` and the
    // run's report (an object; empty for none). False with the system's reason.
    bool Save(const std::string& path, const std::string& cause, std::int64_t from, const nlohmann::json& report,
              std::string& why) const;

    // At a fatal signal (a crash, an abort) the replay so far goes to `path` with the cause and the
    // last 60 s marked, and one line on standard error says where. Only one recorder at a time; the
    // handler uses nothing but the prepared text and system calls.
    void SaveOnCrash(const std::string& path);

private:
    static constexpr std::size_t kChunk = 1u << 20;
    static constexpr std::size_t kMaxChunks = 1024;  // at most 1 GB of text

    void Append(const std::string& line);
    friend void WriteCrashReplay(int signal);

    Engine& engine_;
    SceneManager* scenes_;
    std::unique_ptr<std::unique_ptr<char[]>[]> chunks_;
    std::atomic<std::size_t> size_{0};       // bytes of whole lines
    std::atomic<std::int64_t> begun_{0};     // frames begun (a crash lands in the last one)
    std::atomic<std::int64_t> from_{0};      // first frame of the last 60 s
    std::int64_t frames_ = 0;
    bool inFrame_ = false;
    bool hasDt_ = false;
    double dt_ = 0;
    bool full_ = false;
    double time_ = 0;
    std::vector<double> ends_;  // ring of frame end times within the last minute
    std::size_t head_ = 0, count_ = 0;
    std::string crashPath_;
};

}  // namespace ms
