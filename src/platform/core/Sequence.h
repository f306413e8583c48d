#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace ms {

// A timed sequence: a C++20 coroutine owned by a component and driven by the engine's scheduler.
//     Sequence Timer::Countdown() { while (left > 0) { co_await Wait(1.0f); --left; } }
//     StartSequence(Countdown(), "Countdown");
class Sequence {
public:
    struct promise_type {
        std::uint32_t slot = 0;  // scheduler slot, set when started
        std::exception_ptr failure;

        Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { failure = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Sequence() {
        if (handle_) handle_.destroy();
    }
    Handle Release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

// What a sequence can wait for. Each suspends the sequence and hands it to the scheduler.
struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitNextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes on the first frame (in the scheduler's phase) at which the condition holds; checked each
// frame, so it costs a call per frame while it waits.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

// An operation that finishes later (a scene load); sequences can wait for it.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    virtual bool isDone() const = 0;
    virtual float progress() const = 0;
};

inline WaitSeconds Wait(double seconds) { return {seconds}; }
inline WaitNextFrame NextFrame() { return {}; }
inline WaitUntil Until(std::function<bool()> condition) { return {std::move(condition)}; }
inline WaitUntil Until(const AsyncOperation& op) {
    return {[&op] { return op.isDone(); }};
}

}  // namespace ms
