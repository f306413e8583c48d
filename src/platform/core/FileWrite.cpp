/*
 * Replaces a file's content in one call, treating the write, flush and close as one result.
 */
#include "platform/core/FileWrite.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ms {

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& why) {
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        why = std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0;
    // Saved before fclose, which may change errno; the first failure is the one reported.
    const int writeErrno = errno;
    const bool closed = std::fclose(f) == 0;
    if (written && closed) return true;
    const int err = written ? errno : writeErrno;
    why = err != 0 ? std::strerror(err) : "write failed";
    return false;
}

}  // namespace ms
