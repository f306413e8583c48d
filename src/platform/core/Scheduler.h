#pragma once

#include <cstdint>
#include <functional>
#include <queue>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Sequence.h"
#include "platform/core/TypeInfo.h"

namespace ms {

class Component;
class GameClock;

// Delayed calls by name, delayed removals and the waits of timed sequences, in one time-ordered queue.
// Rules, written here once:
//  - A wait or delay of N seconds ends on the first frame whose game time has passed its end
//    (GameClock::HasPassed); at time scale 0 nothing passes.
//  - Entries that fall due in the same frame run in the order they fall due (ties: the order they were
//    made).
//  - A delayed call survives disabling its component and deactivating its object; only removal of the
//    component or object cancels it.
//  - Sequences belong to a component. Stopping them, deactivating the object or removing it ends them;
//    their pending waits are then skipped. Delayed calls are not sequences and stay.
// Pending entries cost nothing per frame until they fall due; waits on conditions are polled.
class Scheduler {
public:
    explicit Scheduler(const GameClock& clock);
    ~Scheduler();

    // The current engine's.
    static Scheduler& Current();

    void Invoke(Component& target, const MethodInfo& method, const Arg& arg, double delaySeconds);
    void ScheduleRemoval(const Object& target, double delaySeconds);
    // Handed the removal when it falls due (the scene removes at the end of the frame).
    void SetRemovalHandler(std::function<void(Object&)> handler) { removalHandler_ = std::move(handler); }

    void Start(Component& owner, Sequence sequence, const char* name);
    void StopAll(Component& owner);
    std::size_t RunningCount(const Component& owner) const;

    // Waits, called from the awaitables.
    void ResumeAfter(std::uint32_t slot, double seconds);
    void ResumeNextFrame(std::uint32_t slot);
    void ResumeWhen(std::uint32_t slot, std::function<bool()> condition);

    // The frame's scheduler phase: next-frame resumptions, condition waits, then everything due.
    void RunDue();
    // Scene switch: every sequence ends, every pending entry is dropped.
    void Clear();

    std::size_t PendingCount() const { return queue_.size(); }

private:
    enum class EntryKind : std::uint8_t { Call, Resume, Removal };
    struct Entry {
        double due;
        std::uint64_t order;
        EntryKind kind;
        ObjectId target;
        std::uint32_t slot;
        std::uint32_t generation;
        const MethodInfo* method;
        Arg arg;
    };
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const {
            return a.due != b.due ? a.due > b.due : a.order > b.order;
        }
    };
    struct SlotState {
        Sequence::Handle handle;
        ObjectId owner;
        const char* name = "";
        std::uint32_t generation = 1;
        bool running = false;
        bool cancelled = false;
        std::function<bool()> condition;
    };
    struct SlotRef {
        std::uint32_t slot;
        std::uint32_t generation;
    };

    void Resume(std::uint32_t slot);
    void Finish(std::uint32_t slot);
    bool IsCurrent(SlotRef ref) const;

    const GameClock& clock_;
    std::priority_queue<Entry, std::vector<Entry>, Later> queue_;
    std::uint64_t nextOrder_ = 0;
    std::vector<SlotState> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<SlotRef> nextFrame_;
    std::vector<SlotRef> nextFrameRunning_;
    std::vector<SlotRef> conditionWaits_;
    std::function<void(Object&)> removalHandler_;
};

}  // namespace ms
