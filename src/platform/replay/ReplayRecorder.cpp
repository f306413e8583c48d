/*
 * Keeps a run as replay text in memory and writes it out on request or from a fatal signal
 * handler. Each event becomes a line that Append copies into fixed chunks, and the total size is
 * published only after the bytes are in place. BeginFrame and EndFrame must enclose each engine
 * frame, because the frame count and the in-frame flag they keep decide how events are stamped.
 * The handler reads the chunks and a few atomics directly, and adds an end line it builds by hand.
 */
#include "platform/replay/ReplayRecorder.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/core/Engine.h"
#include "platform/core/FileWrite.h"
#include "platform/core/Log.h"

namespace ms {
namespace {

using At = ReplayEvent::At;
using Kind = ReplayEvent::Kind;

// Sums of frame steps are not exact: a frame ending this close to the window's start is outside it.
constexpr double kSlack = 1e-7;

// The handler receives nothing but a signal number, so the recorder and the path reach it through
// globals.
std::atomic<ReplayRecorder*> g_crashRecorder{nullptr};
char g_crashPath[4096];
std::atomic<bool> g_crashing{false};
constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};
// The actions replaced by SaveOnCrash, at the same index as their signal in kFatalSignals.
struct sigaction g_previous[std::size(kFatalSignals)];
bool g_installed = false;
alignas(16) char g_altStack[1 << 16];

// write may take only part of the bytes, so this goes on from where it stopped. An interrupted
// call is repeated; any other error gives up quietly, as a crash handler has nobody to report to.
void WriteAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

// Signal-safe decimal text of a number into `out` (at least 21 bytes); returns its length.
std::size_t Decimal(std::int64_t v, char* out) {
    char tmp[24];
    std::size_t n = 0;
    const bool negative = v < 0;
    // Negating the smallest 64-bit value would overflow, so one is added before the negation and
    // again after it: -5 becomes 4, then 5.
    std::uint64_t u = negative ? static_cast<std::uint64_t>(-(v + 1)) + 1 : static_cast<std::uint64_t>(v);
    do {
        // The digits come out last first, so 120 is held as "021" and copied backwards below.
        tmp[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    std::size_t len = 0;
    if (negative) out[len++] = '-';
    while (n) out[len++] = tmp[--n];
    return len;
}

void OnFatalSignal(int signal);

}  // namespace

void WriteCrashReplay(int signal) {
    ReplayRecorder* r = g_crashRecorder.load();
    // The flag is never cleared: a second fatal signal, such as a fault during the writing itself,
    // does not start the file again.
    if (!r || g_crashing.exchange(true)) return;
    const int fd = open(g_crashPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    std::size_t left = r->size_.load();
    for (std::size_t c = 0; left > 0; ++c) {
        const std::size_t n = left < ReplayRecorder::kChunk ? left : ReplayRecorder::kChunk;
        WriteAll(fd, r->chunks_[c].get(), n);
        left -= n;
    }
    // Large enough: the fixed text is 43 bytes and each of the three numbers takes at most 20.
    char line[160];
    std::size_t n = 0;
    const auto put = [&](const char* s) {
        const std::size_t len = std::strlen(s);
        std::memcpy(line + n, s, len);
        n += len;
    };
    put("{\"end\":");
    // Frames begun, not frames finished: a crash inside frame 5 writes an end of 6, so playback
    // includes the frame that crashed.
    n += Decimal(r->begun_.load(), line + n);
    put(",\"from\":");
    n += Decimal(r->from_.load(), line + n);
    put(",\"cause\":\"crash (signal ");
    n += Decimal(signal, line + n);
    put(")\"}\n");
    WriteAll(fd, line, n);
    close(fd);
    const char* say = "mechshift: crash replay saved to ";
    WriteAll(STDERR_FILENO, say, std::strlen(say));
    WriteAll(STDERR_FILENO, g_crashPath, std::strlen(g_crashPath));
    WriteAll(STDERR_FILENO, "\n", 1);
}

namespace {

void OnFatalSignal(int signal) {
    WriteCrashReplay(signal);
    // Then the signal does what it did before: the default ends the process (with a core dump).
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
        if (kFatalSignals[i] == signal) sigaction(signal, &g_previous[i], nullptr);
    // The signal is blocked while its handler runs, so this one arrives on return and meets the
    // restored action.
    raise(signal);
}

}  // namespace

ReplayRecorder::ReplayRecorder(Engine& engine, const Replay& start, SceneManager* scenes)
    : engine_(engine), scenes_(scenes), chunks_(std::make_unique<std::unique_ptr<char[]>[]>(kMaxChunks)) {
    Replay header = start;
    header.events.clear();
    Append(ReplayFile::HeaderLine(header));
    InputTape::SetRecorder(this);
    if (scenes_) scenes_->SetLoadTimeline(this);
}

// Both the tape and the crash pointer are let go only if they still name this recorder; a later
// one that took them over keeps them.
ReplayRecorder::~ReplayRecorder() {
    if (InputTape::Recorder() == this) InputTape::SetRecorder(nullptr);
    if (scenes_) scenes_->SetLoadTimeline(nullptr);
    ReplayRecorder* self = this;
    g_crashRecorder.compare_exchange_strong(self, nullptr);
}

// Adds a whole line or nothing. Once a line does not fit, full_ stays set and shorter lines are
// refused too, so the text has no gap in its middle.
void ReplayRecorder::Append(const std::string& line) {
    if (full_) return;
    std::size_t size = size_.load(std::memory_order_relaxed);
    if (size + line.size() > kChunk * kMaxChunks) {
        full_ = true;
        Log::Write("replay recording stopped: the run outgrew " + std::to_string((kChunk * kMaxChunks) >> 20) + " MB of input");
        return;
    }
    // The chunks are made before the size covers them, so a crash handler only reads what is whole.
    for (std::size_t done = 0; done < line.size();) {
        const std::size_t chunk = size / kChunk, at = size % kChunk;
        if (!chunks_[chunk]) chunks_[chunk] = std::make_unique<char[]>(kChunk);
        // A line may cross chunks: with 6 bytes left in one, a 20-byte line puts 6 there and 14 in
        // the next.
        const std::size_t n = std::min(kChunk - at, line.size() - done);
        std::memcpy(chunks_[chunk].get() + at, line.data() + done, n);
        done += n;
        size += n;
    }
    size_.store(size, std::memory_order_release);
}

void ReplayRecorder::BeginFrame(double dt) {
    // Compared exactly, so the slightest change of step is recorded; a fixed-step run gets a
    // single Dt line at frame 0.
    if (!hasDt_ || dt != dt_) {
        ReplayEvent e;
        e.frame = frames_;
        e.kind = Kind::Dt;
        e.value = dt;
        Append(ReplayFile::EventLine(e));
        hasDt_ = true;
        dt_ = dt;
    }
    inFrame_ = true;
    begun_.store(frames_ + 1, std::memory_order_release);
}

void ReplayRecorder::EndFrame() {
    inFrame_ = false;
    ++frames_;
    time_ += dt_;
    // The end times of the frames within the last minute, oldest first.
    if (count_ == ends_.size()) {
        // Grows from 64 entries by doubling, and unrolls the ring so that the oldest entry is at
        // index 0 again.
        std::vector<double> grown(std::max<std::size_t>(64, ends_.size() * 2));
        for (std::size_t i = 0; i < count_; ++i) grown[i] = ends_[(head_ + i) % ends_.size()];
        ends_ = std::move(grown);
        head_ = 0;
    }
    ends_[(head_ + count_) % ends_.size()] = time_;
    ++count_;
    while (count_ > 0 && ends_[head_] <= time_ - 60.0 + kSlack) {
        head_ = (head_ + 1) % ends_.size();
        --count_;
    }
    // Each ring entry is one finished frame. At 60 frames a second, after 7200 frames the ring
    // holds 3600, so the last minute starts at frame 3600.
    from_.store(frames_ - static_cast<std::int64_t>(count_), std::memory_order_release);
}

// Counts back from the newest frame while its end lies inside the span. With steps of 0.5 s, 10
// frames and 2 seconds asked, the ends 5.0, 4.5, 4.0 and 3.5 count, which gives frame 6. The ring
// holds one minute, so longer spans get the start of that minute.
std::int64_t ReplayRecorder::FirstFrameOfLast(double seconds) const {
    if (seconds >= 60.0) return from_.load();
    std::size_t n = 0;
    while (n < count_ && ends_[(head_ + count_ - 1 - n) % ends_.size()] > time_ - seconds + kSlack) ++n;
    return frames_ - static_cast<std::int64_t>(n);
}

void ReplayRecorder::Record(const InputEvent& event) {
    ReplayEvent e;
    e.frame = frames_;
    // Between BeginFrame and EndFrame but outside the engine's own frame means a scene switch; the
    // player makes the same test before it applies Boundary events.
    e.at = !inFrame_ ? At::Before : engine_.InFrame() ? At::Input : At::Boundary;
    e.name = event.name;
    e.value = event.value;
    switch (event.kind) {
        case InputEvent::Kind::Axis: e.kind = Kind::Axis; break;
        case InputEvent::Kind::Button: e.kind = Kind::Button; break;
        case InputEvent::Kind::Press: e.kind = Kind::Press; break;
        case InputEvent::Kind::Release: e.kind = Kind::Release; break;
        case InputEvent::Kind::Click: e.kind = Kind::Click; break;
        case InputEvent::Kind::Tap: e.kind = Kind::Tap; break;
    }
    Append(ReplayFile::EventLine(e));
}

void ReplayRecorder::RecordStep(const nlohmann::json& step) {
    ReplayEvent e;
    e.frame = frames_;
    e.at = At::Before;
    e.kind = Kind::Step;
    e.step = step;
    Append(ReplayFile::EventLine(e));
}

// Holds a load back until it has finished, then lets it land and notes the frame, so that the
// player can repeat the landing there.
bool ReplayRecorder::Lands(LoadStage stage, bool finished) {
    if (!finished) return false;
    ReplayEvent e;
    e.frame = frames_;
    e.at = At::Boundary;
    e.kind = stage == LoadStage::Built ? Kind::LoadBuilt : Kind::LoadReady;
    Append(ReplayFile::EventLine(e));
    return true;
}

// Changes nothing in the recorder, so a run can be saved several times while it goes on. The end
// line is added to the copy only.
bool ReplayRecorder::Save(const std::string& path, const std::string& cause, std::int64_t from,
                          const nlohmann::json& report, std::string& why) const {
    Replay end;
    end.frames = frames_;
    end.from = std::clamp<std::int64_t>(from, 0, frames_);
    end.cause = cause;
    end.report = report.is_object() ? report : nlohmann::json::object();
    std::string text;
    std::size_t left = size_.load();
    text.reserve(left + 256);
    for (std::size_t c = 0; left > 0; ++c) {
        const std::size_t n = std::min(left, kChunk);
        text.append(chunks_[c].get(), n);
        left -= n;
    }
    text += ReplayFile::EndLine(end);
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    // Replays sit in the player's private data folder: the file is the player's alone.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) close(fd);
    return WriteWholeFile(path, text, why);
}

void ReplayRecorder::SaveOnCrash(const std::string& path) {
    crashPath_ = path;
    const std::size_t n = std::min(path.size(), sizeof g_crashPath - 1);
    std::memcpy(g_crashPath, path.data(), n);
    g_crashPath[n] = '\0';
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    // Stored after the path is filled in, so the handler never finds a recorder without its path.
    g_crashRecorder.store(this);
    // Installing twice would store OnFatalSignal itself in g_previous, and the raised signal would
    // come back to it instead of ending the process.
    if (g_installed) return;
    g_installed = true;
    stack_t stack{};
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof g_altStack;
    sigaltstack(&stack, nullptr);  // a stack overflow still gets its replay
    struct sigaction action{};
    action.sa_handler = OnFatalSignal;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) sigaction(kFatalSignals[i], &action, &g_previous[i]);
}

}  // namespace ms
