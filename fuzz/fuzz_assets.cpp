// Feeds each input to the asset library as assets.json, in a data folder holding a few good and bad
// picture and sound files for it to name. Errors are expected; crashes, sanitizer reports and
// messages of more than one short line are not.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Bitmap.h"
#include "platform/scene/AssetLibrary.h"

namespace {

namespace fs = std::filesystem;

std::string& DataDir() {
    static std::string dir;
    return dir;
}

void Write(const std::string& name, std::string_view bytes) {
    std::ofstream(DataDir() + "/" + name, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ms::Log::SetStderr(false);
    DataDir() = (fs::temp_directory_path() / ("fuzz_assets_" + std::to_string(getpid()))).string();
    std::error_code ec;
    fs::remove_all(DataDir(), ec);
    fs::create_directories(DataDir() + "/sprites");
    fs::create_directories(DataDir() + "/sounds");
    std::string error;
    if (!ms::gfx::Bitmap(4, 4, {1, 0, 0, 1}).SavePng(DataDir() + "/sprites/a.png", error)) __builtin_trap();
    Write("sprites/text.png", "not a picture");
    // A PNG header claiming 16000x16000 pixels.
    Write("sprites/huge.png", std::string_view("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x3e\x80\0\0\x3e\x80\x08\x06\0\0\0\0\0\0\0", 33));
    // Mono 16-bit PCM, 4 samples.
    Write("sounds/a.wav", std::string_view("RIFF\x2c\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x22\x56\0\0\x44\xac\0\0\x02\0\x10\0data\x08\0\0\0"
                                           "\0\0\x10\0\0\0\xf0\xff", 52));
    Write("sounds/text.wav", "not a sound");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ms::Engine engine{1};
    std::string error;
    if (!ms::AssetLibrary::LoadText(text, "assets.json", DataDir(), error) &&
        (error.empty() || error.size() > 1000 || error.find('\n') != std::string::npos)) {
        __builtin_trap();
    }
    ms::Assets::Clear();
    ms::Log::ClearCapture();
    return 0;
}
