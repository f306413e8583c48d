/*
 * Keeps delayed calls, delayed removals and the waits of coroutine sequences until their time
 * comes, and runs them from RunDue. Start takes over a sequence's frame, gives it a slot and
 * resumes it. At a wait the awaitable registers that slot again, and RunDue resumes it later,
 * until Finish destroys the frame. Entries refer to targets by id and to sequences by slot and
 * generation, so what was removed or stopped in the meantime is skipped.
 */
#include "platform/core/Scheduler.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameClock.h"
#include "platform/core/Guard.h"
#include "platform/core/Log.h"

namespace ms {

Scheduler::Scheduler(const GameClock& clock) : clock_(clock) {
    slots_.resize(1);  // slot 0 means "not started"
}

Scheduler::~Scheduler() { Clear(); }

Scheduler& Scheduler::Current() { return Engine::Current().Sched(); }

// Times count from the game clock: at time 10, delays of 2 and 1.5 fall due at 12 and 11.5, so the
// second runs first.
void Scheduler::Invoke(Component& target, const MethodInfo& method, const Arg& arg, double delaySeconds) {
    queue_.push({clock_.time() + delaySeconds, nextOrder_++, EntryKind::Call, target.Id(), 0, 0, &method, arg});
}

void Scheduler::ScheduleRemoval(const Object& target, double delaySeconds) {
    queue_.push({clock_.time() + delaySeconds, nextOrder_++, EntryKind::Removal, target.Id(), 0, 0, nullptr, {}});
}

void Scheduler::Start(Component& owner, Sequence sequence, const char* name) {
    // From here the scheduler owns the coroutine frame, which Finish destroys. An empty sequence
    // is ignored.
    Sequence::Handle h = sequence.Release();
    if (!h) return;
    std::uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    SlotState& s = slots_[slot];
    s.handle = h;
    s.owner = owner.Id();
    s.name = name;
    s.running = false;
    s.cancelled = false;
    h.promise().slot = slot;
    owner.sequences_.push_back(slot);
    Resume(slot);  // runs at once up to its first wait
}

void Scheduler::Resume(std::uint32_t slot) {
    SlotState& s = slots_[slot];
    Object* ownerObject = Object::Find(s.owner);
    auto* owner = static_cast<Component*>(ownerObject);
    s.running = true;
    Sequence::Handle h = s.handle;
    h.resume();
    // `s` may have moved if the sequence started others; look the slot up again.
    SlotState& after = slots_[slot];
    after.running = false;
    // An exception that escapes the sequence was stored in its promise, and the final suspend
    // keeps the frame alive so it can be read here. The sequence is then done and is finished
    // below.
    if (h.promise().failure) {
        try {
            std::rethrow_exception(h.promise().failure);
        } catch (const std::exception& e) {
            ReportCallFailure(owner, after.name, e);
        } catch (...) {
            ReportCallFailure(owner, after.name, std::runtime_error("unknown error"));
        }
        h.promise().failure = nullptr;
    }
    if (h.done() || after.cancelled) Finish(slot);
}

void Scheduler::Finish(std::uint32_t slot) {
    SlotState& s = slots_[slot];
    if (!s.handle) return;
    if (auto* owner = static_cast<Component*>(Object::Find(s.owner))) {
        auto& list = owner->sequences_;
        list.erase(std::remove(list.begin(), list.end(), slot), list.end());
    }
    Sequence::Handle h = s.handle;
    // The slot is reset before the frame is destroyed, because destructors of the sequence's
    // locals may run code that uses the scheduler.
    s.handle = {};
    s.condition = nullptr;
    s.cancelled = false;
    ++s.generation;  // pending waits of this sequence no longer match
    freeSlots_.push_back(slot);
    h.destroy();
}

void Scheduler::StopAll(Component& owner) {
    // A copy, because Finish removes slots from owner.sequences_ while this loop runs.
    const std::vector<std::uint32_t> slots = owner.sequences_;
    for (std::uint32_t slot : slots) {
        SlotState& s = slots_[slot];
        if (s.running) {
            s.cancelled = true;  // it is on the stack: it ends when it next suspends
        } else {
            Finish(slot);
        }
    }
}

std::size_t Scheduler::RunningCount(const Component& owner) const { return owner.sequences_.size(); }

void Scheduler::ResumeAfter(std::uint32_t slot, double seconds) {
    queue_.push({clock_.time() + seconds, nextOrder_++, EntryKind::Resume, {}, slot, slots_[slot].generation,
                 nullptr, {}});
}

void Scheduler::ResumeNextFrame(std::uint32_t slot) { nextFrame_.push_back({slot, slots_[slot].generation}); }

void Scheduler::ResumeWhen(std::uint32_t slot, std::function<bool()> condition) {
    slots_[slot].condition = std::move(condition);
    conditionWaits_.push_back({slot, slots_[slot].generation});
}

// A slot number alone is not enough, since slots are reused. A wait made at generation 5 fails
// here once Finish has raised the slot to 6, even if a new sequence now holds it.
bool Scheduler::IsCurrent(SlotRef ref) const {
    const SlotState& s = slots_[ref.slot];
    return s.handle && s.generation == ref.generation && !s.cancelled;
}

void Scheduler::RunDue() {
    // Sequences that waited for "the next frame": those registered during this phase wait for the next.
    nextFrameRunning_.swap(nextFrame_);
    for (const SlotRef ref : nextFrameRunning_) {
        if (IsCurrent(ref)) Resume(ref.slot);
    }
    nextFrameRunning_.clear();

    if (!conditionWaits_.empty()) {
        std::vector<SlotRef> waiting;
        waiting.swap(conditionWaits_);
        for (const SlotRef ref : waiting) {
            if (!IsCurrent(ref)) continue;
            bool holds = false;
            const SlotState& s = slots_[ref.slot];
            GuardedCall(static_cast<Component*>(Object::Find(s.owner)), s.name,
                        [&] { holds = s.condition(); });
            if (holds) {
                // Cleared before resuming, because the sequence may set its next condition in the
                // same slot.
                slots_[ref.slot].condition = nullptr;
                Resume(ref.slot);
            } else {
                conditionWaits_.push_back(ref);
            }
        }
    }

    while (!queue_.empty() && clock_.HasPassed(queue_.top().due)) {
        // Copied and popped before it runs, because the work may push entries and change the top.
        // A new entry that is already due is handled in this same loop.
        Entry e = queue_.top();
        queue_.pop();
        switch (e.kind) {
            case EntryKind::Resume:
                if (IsCurrent({e.slot, e.generation})) Resume(e.slot);
                break;
            case EntryKind::Call:
                if (auto* c = static_cast<Component*>(Object::Find(e.target))) {
                    GuardedCall(c, e.method->name, [&] { e.method->Invoke(*c, e.arg); });
                }
                break;
            case EntryKind::Removal:
                if (Object* o = Object::Find(e.target); o && removalHandler_) removalHandler_(*o);
                break;
        }
    }
}

void Scheduler::Clear() {
    for (std::uint32_t slot = 1; slot < slots_.size(); ++slot) {
        if (!slots_[slot].handle) continue;
        if (slots_[slot].running) {
            // A sequence that is on the stack cannot be destroyed now; Resume finishes it when it
            // suspends, and the raised generation voids a wait it registered meanwhile.
            slots_[slot].cancelled = true;
        } else {
            Finish(slot);
        }
    }
    queue_ = {};
    nextFrame_.clear();
    conditionWaits_.clear();
}

// Start stores the slot in the promise before the first resume, so it is set by the time a wait is
// reached.
void WaitSeconds::await_suspend(Sequence::Handle h) const { Scheduler::Current().ResumeAfter(h.promise().slot, seconds); }

void WaitNextFrame::await_suspend(Sequence::Handle h) const { Scheduler::Current().ResumeNextFrame(h.promise().slot); }

void WaitUntil::await_suspend(Sequence::Handle h) const {
    Scheduler::Current().ResumeWhen(h.promise().slot, condition);
}

}  // namespace ms
