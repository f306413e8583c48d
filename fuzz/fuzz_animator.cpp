// Feeds each input to the animator controller reader as an animator file; a controller that loads is
// then driven for a few steps with every parameter set, so that what the reader accepts also runs.
// Errors are expected; crashes and sanitizer reports are not.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/animation/AnimatorRuntime.h"
#include "platform/core/DataFile.h"
#include "platform/core/Log.h"

namespace {

struct Sink : ms::AnimationEventSink {
    void OnAnimationEvent(std::string_view, const ms::AnimationEventArg&) override {}
};

// The message of a refused file is one short line, whatever the input.
void CheckMessage(const std::string& error) {
    if (error.empty() || error.size() > 1000 || error.find('\n') != std::string::npos) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ms::Log::SetStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    nlohmann::json json;
    if (!ms::DataFile::Parse(text, "animators/Fuzz.json", json, error)) {
        CheckMessage(error);
        return 0;
    }
    auto controller = ms::AnimatorController::Parse(json, "animators/Fuzz.json", &error);
    if (!controller) {
        CheckMessage(error);
        return 0;
    }
    ms::AnimatorRuntime runtime(*controller);
    Sink sink;
    std::vector<ms::PartPose> pose;
    for (int step = 0; step < 8; ++step) {
        for (const ms::AnimatorParameter& p : controller->Parameters()) {
            switch (p.type) {
                case ms::AnimatorParameterType::Bool: runtime.SetBool(p.name, step % 2 == 0); break;
                case ms::AnimatorParameterType::Float: runtime.SetFloat(p.name, static_cast<float>(step) * 0.5f); break;
                case ms::AnimatorParameterType::Int: runtime.SetInteger(p.name, step - 2); break;
                case ms::AnimatorParameterType::Trigger: runtime.SetTrigger(p.name); break;
            }
        }
        runtime.Update(step == 5 ? 10.0f : 1.0f / 30.0f, sink);
        runtime.SamplePose(pose);
    }
    ms::Log::ClearCapture();
    return 0;
}
