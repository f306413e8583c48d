// Feeds each input to the settings reader as data/settings.json. Errors are expected; crashes,
// sanitizer reports and messages of more than one short line are not.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/services/Settings.h"

namespace {

std::string& File() {
    static std::string file;
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    File() = (std::filesystem::temp_directory_path() / ("fuzz_settings_" + std::to_string(getpid()) + ".json")).string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::ofstream(File(), std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    ms::Settings settings;
    std::string error;
    if (!settings.Load(File(), &error) &&
        (error.empty() || error.size() > 1000 || error.find('\n') != std::string::npos)) {
        __builtin_trap();
    }
    return 0;
}
