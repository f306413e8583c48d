#pragma once

namespace ms {

// Keeps a windowed loop at or below a frame rate, to spare the battery where vsync is missing or
// does not hold the rate (a virtual display, a driver that ignores the swap interval, a 144 Hz
// panel). It only decides: given clock readings in seconds, how long to wait before the next frame;
// the caller sleeps. Frames that come no faster than the cap never wait, so under a vsync that holds
// the rate it stays out of the way.
class FramePacer {
public:
    // `maxFramesPerSecond` 0 or less: no cap.
    explicit FramePacer(int maxFramesPerSecond = 60);

    // Seconds to wait from clock reading `now` before the next frame may start (0: start at once).
    double WaitBefore(double now) const;
    // The next frame starts at clock reading `now`.
    void FrameStarted(double now);

    int MaxFramesPerSecond() const { return cap_; }

private:
    int cap_;
    double period_;
    double due_ = 0;  // when the next frame may start
    bool started_ = false;
};

}  // namespace ms
