#pragma once

#include <string>
#include <string_view>

namespace ms {

// Writes `bytes` as the whole content of the file at `path` and checks every step, the flush and the
// close included, so that a full disk or a failing device is not taken for success. On failure
// `why` is the system's reason ("No space left on device", "Is a directory", ...).
bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& why);

}  // namespace ms
