#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "platform/core/Log.h"
#include "platform/services/PrefsStore.h"

namespace ms {
namespace {

constexpr int kKills = 50;

std::string StepKey(int run, int step) { return "run " + std::to_string(run) + " step " + std::to_string(step); }

// The child: writes until killed and tells the parent of each write that WriteInt has returned from.
[[noreturn]] void WriteUntilKilled(const std::string& dataDir, int run, int ackFd) {
    Log::SetStderr(false);
    PrefsStore store;
    if (!store.Open(dataDir)) ::_exit(3);
    for (int step = 0;; ++step) {
        store.WriteInt(StepKey(run, step), step);
        store.WriteInt("latest", run * 1000000 + step);
        const std::int32_t ack = step;
        if (::write(ackFd, &ack, sizeof ack) != sizeof ack) ::_exit(4);
    }
}

// Up to `limit` acknowledged steps; fewer when the child's end of the pipe closes first.
std::vector<std::int32_t> ReadAcks(int fd, std::size_t limit) {
    std::vector<std::int32_t> acks;
    std::int32_t ack = 0;
    while (acks.size() < limit && ::read(fd, &ack, sizeof ack) == sizeof ack) acks.push_back(ack);
    return acks;
}

TEST(PrefsStoreCrash, EveryAcknowledgedWriteSurvivesSigkill) {
    test::TempDir dir;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // Even runs are killed by time alone, which often lands during start-up; odd runs deep in the write
    // loop, after a random number of acknowledged writes.
    std::uniform_int_distribution<int> startupUs(0, 5000);
    std::uniform_int_distribution<int> acksBeforeKill(1, 150);
    std::uniform_int_distribution<int> extraUs(0, 300);
    std::vector<std::pair<int, std::int32_t>> acknowledged;  // (run, step) of every run so far

    for (int run = 0; run < kKills; ++run) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            WriteUntilKilled(dir.Path(), run, fds[1]);
        }
        ::close(fds[1]);
        std::vector<std::int32_t> acks;
        if (run % 2 == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(startupUs(rng)));
        } else {
            acks = ReadAcks(fds[0], static_cast<std::size_t>(acksBeforeKill(rng)));
            std::this_thread::sleep_for(std::chrono::microseconds(extraUs(rng)));
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself, status " << status << " in run " << run;
        const std::vector<std::int32_t> rest = ReadAcks(fds[0], SIZE_MAX);
        acks.insert(acks.end(), rest.begin(), rest.end());
        ::close(fds[0]);
        for (const std::int32_t step : acks) acknowledged.emplace_back(run, step);

        const std::size_t cursor = Log::LineCount();
        PrefsStore store;
        ASSERT_TRUE(store.Open(dir.Path())) << "run " << run;
        ASSERT_EQ(Log::LineCount(), cursor) << "store reported trouble after run " << run << ": "
                                            << Log::LinesSince(cursor).front();
        // This run's writes and those of every earlier run: a later crash must not damage older data.
        for (const auto& [r, step] : acknowledged) {
            ASSERT_EQ(store.ReadInt(StepKey(r, step), -1), step) << "after run " << run << ": run " << r
                                                                 << " lost step " << step;
        }
        if (!acks.empty()) {
            // The write after the last acknowledged one may or may not have landed.
            const int latest = store.ReadInt("latest", -1) - run * 1000000;
            EXPECT_TRUE(latest == acks.back() || latest == acks.back() + 1) << "run " << run << " latest " << latest;
        }
    }
    // The kills must have hit the write loop, not only start-up.
    EXPECT_GT(acknowledged.size(), static_cast<std::size_t>(kKills));
}

}  // namespace
}  // namespace ms
