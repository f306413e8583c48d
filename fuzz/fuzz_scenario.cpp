// Feeds each input to the scenario runner as a scenario file, against the small game data folder of
// the runner's tests (scenes "Tiny" and "Other", made of Counter and Button objects). Failed steps are
// expected; crashes and sanitizer reports are not. A frame budget keeps every input quick.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "ScenarioCounter.h"
#include "app/ScenarioRunner.h"
#include "platform/core/Bind.h"
#include "platform/core/Log.h"

namespace ms::fuzzscenario {

using test::Counter;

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
