#include "platform/services/PrivateDir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace ms {
namespace {

constexpr mode_t kOthersBits = 077;

std::string ErrnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

PrivateDir::OpenFunction& TestOpen() {
    static PrivateDir::OpenFunction open;
    return open;
}

// Takes group and other access away from something of ours, keeping the owner's own bits (a store
// made read-only on purpose stays so); a folder or file of someone else's is left as it is.
void MakeOwnerOnly(const struct stat& st, int fd, const std::string& path) {
    if (st.st_uid != ::geteuid() || (st.st_mode & kOthersBits) == 0) return;
    const mode_t mode = st.st_mode & 0700;
    if (fd >= 0) {
        ::fchmod(fd, mode);
    } else {
        ::chmod(path.c_str(), mode);
    }
}

}  // namespace

bool PrivateDir::Ensure(const std::string& path, std::string* error) {
    namespace fs = std::filesystem;
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (path.empty()) return fail("no folder given");
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        MakeOwnerOnly(st, -1, path);
        return true;
    }
    std::error_code ec;
    const fs::path dir = fs::path(path).lexically_normal();
    const fs::path parent = dir.has_filename() ? dir.parent_path() : dir.parent_path().parent_path();
    if (!parent.empty()) {
        fs::create_directories(parent, ec);
        if (ec) return fail("cannot create '" + parent.string() + "': " + ec.message());
    }
    const bool made = ::mkdir(path.c_str(), 0700) == 0;
    if (!made && errno != EEXIST) return fail("cannot create '" + path + "': " + ErrnoText(errno));
    if (!fs::is_directory(path, ec)) return fail("'" + path + "' exists and is not a folder");
    // mkdir's mode passes through the umask; set it exactly.
    if (made) ::chmod(path.c_str(), 0700);
    return true;
}

int PrivateDir::OpenFile(const std::string& path, int flags, std::string* error, bool followLinks) {
    auto fail = [&](int err, const std::string& why) {
        if (error) *error = why;
        errno = err;
        return -1;
    };
    const int fullFlags = flags | O_NONBLOCK | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW);
    const int fd = TestOpen() ? TestOpen()(path, fullFlags, 0600) : ::open(path.c_str(), fullFlags, 0600);
    if (fd < 0) {
        const int err = errno;
        struct stat st {};
        const bool found = (followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) == 0;
        if (found && S_ISLNK(st.st_mode)) return fail(err, "it is a symbolic link");
        // A FIFO without a reader or a socket gives ENXIO, whose text says nothing useful.
        if (found && !S_ISREG(st.st_mode)) {
            return fail(err, S_ISDIR(st.st_mode) ? "it is a folder, not a file" : "it is not a regular file");
        }
        return fail(err, ErrnoText(err));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return fail(err, ErrnoText(err));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(EINVAL, S_ISDIR(st.st_mode) ? "it is a folder, not a file" : "it is not a regular file");
    }
    // Reads and writes of a regular file wait for the disk as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    MakeOwnerOnly(st, fd, path);
    return fd;
}

void PrivateDir::SetOpenForTesting(OpenFunction open) { TestOpen() = std::move(open); }

}  // namespace ms
