/*
 * Gives scenario tests a small component whose results are easy to read back. Bind publishes its
 * fields, state and methods by name, so scene data and scenarios can set, call and inspect them
 * without knowing the class. Calls change count or late, while Update copies the current input
 * into firing and axis.
 */
#pragma once

#include <string>

#include "platform/core/Bind.h"
#include "platform/core/Component.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/services/Platform.h"

namespace ms::test {

// The component the scenario test scenes (tests/app/data) are made of: fields, state, references
// and operations of each argument kind, a delayed call and input reads.
class Counter : public Component {
    MS_COMPONENT(Counter, Component)
public:
    static void Bind(TypeBuilder<Counter>& t) {
        // Add is bound twice, and the casts pick the overload; callers tell them apart by the
        // number of arguments.
        t.Field("step", &Counter::step)
         .Field("other", &Counter::other)
         .State("count", &Counter::count)
         .State("started", &Counter::started)
         .State("firing", &Counter::firing)
         .State("late", &Counter::late)
         .State("axis", &Counter::axis)
         .State("self", &Counter::self)
         .Method("Add", static_cast<void (Counter::*)(int)>(&Counter::Add))
         .Method("Add", static_cast<void (Counter::*)(int, int)>(&Counter::Add))
         .Method("Bump", &Counter::Bump)
         .Method("Tell", &Counter::Tell)
         .Method("Event", &Counter::Event)
         .Method("Later", &Counter::Later)
         .Method("MarkLate", &Counter::MarkLate);
    }
    void Awake() override { self = this; }
    void Start() override { started = true; }
    // Overwritten each frame, so firing and axis show only the latest input, whereas started and
    // late stay true once set.
    void Update() override {
        firing = Input::GetButton("FireBullets");
        axis = {Input::GetAxis("Horizontal"), Input::GetAxis("Vertical"), 0};
    }
    // Wraps as unsigned arithmetic does rather than overflowing on fuzzed amounts.
    void Add(int n) { count = static_cast<int>(static_cast<unsigned>(count) + static_cast<unsigned>(n)); }
    // Add(3, 4) adds 12; the product wraps in the same way as the sum.
    void Add(int n, int times) { Add(static_cast<int>(static_cast<unsigned>(n) * static_cast<unsigned>(times))); }
    void Bump() { Add(step); }
    void Tell(std::string s) { Log::Write("Counter says " + s); }
    void Event(std::string name) { Platform::Events().ProgressionEvent("start", name); }
    // The delayed method is named by a string, so renaming MarkLate means changing it here too.
    void Later() { Invoke("MarkLate", 1.0f); }
    void MarkLate() { late = true; }

    int step = 1;
    Ref<GameObject> other;
    int count = 0;
    bool started = false;
    bool firing = false;
    bool late = false;
    Vec3 axis;
    Ref<Counter> self;
};

}  // namespace ms::test
