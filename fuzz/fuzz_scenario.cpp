// Feeds each input to the scenario runner as a scenario file, against the small game data folder of
// the runner's tests (scenes "Tiny" and "Other", made of Counter and Button objects). Failed steps are
// expected; crashes and sanitizer reports are not. A frame budget keeps every input quick.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/ScenarioRunner.h"
#include "platform/core/Bind.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/services/Platform.h"

namespace ms::fuzzscenario {

// The component tests/app/data's scenes are made of: fields, state, references and operations of
// each argument kind, a delayed call and input reads.
class Counter : public Component {
    MS_COMPONENT(Counter, Component)
public:
    static void Bind(TypeBuilder<Counter>& t) {
        t.Field("step", &Counter::step)
         .Field("other", &Counter::other)
         .State("count", &Counter::count)
         .State("started", &Counter::started)
         .State("firing", &Counter::firing)
         .State("late", &Counter::late)
         .State("axis", &Counter::axis)
         .State("self", &Counter::self)
         .Method("Add", &Counter::Add)
         .Method("Bump", &Counter::Bump)
         .Method("Tell", &Counter::Tell)
         .Method("Event", &Counter::Event)
         .Method("Later", &Counter::Later)
         .Method("MarkLate", &Counter::MarkLate);
    }
    void Awake() override { self = this; }
    void Start() override { started = true; }
    void Update() override {
        firing = Input::GetButton("FireBullets");
        axis = {Input::GetAxis("Horizontal"), Input::GetAxis("Vertical"), 0};
    }
    // Wraps like the game's own counters would rather than overflowing on fuzzed amounts.
    void Add(int n) { count = static_cast<int>(static_cast<unsigned>(count) + static_cast<unsigned>(n)); }
    void Bump() { Add(step); }
    void Tell(std::string s) { Log::Write("Counter says " + s); }
    void Event(std::string name) { Platform::Events().ProgressionEvent("start", name); }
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

constexpr long kFrameBudget = 240;

}  // namespace ms::fuzzscenario

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ms::Log::SetStderr(false);
    ms::RegisterComponent<ms::fuzzscenario::Counter>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ms::ScenarioRunner runner(MECHSHIFT_TEST_DIR "/app/data");
    runner.SetFrameBudget(ms::fuzzscenario::kFrameBudget);
    std::ostringstream out;
    runner.RunText(text, "fuzz.json", out);
    ms::Log::ClearCapture();
    return 0;
}
