/*
 * Turns inotify events into a list of saved files: Watch pairs each kernel watch descriptor with
 * its folder, and TakeChanged drains the queue and uses that pair to rebuild full paths. A failed
 * inotify_init1 leaves fd_ negative, which the other methods test before using it.
 */
#include "platform/services/FileWatcher.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace ms {

FileWatcher::FileWatcher() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FileWatcher::~FileWatcher() {
    if (fd_ >= 0) close(fd_);
}

bool FileWatcher::Watch(const std::string& folder) {
    if (fd_ < 0) return false;
    const int wd = inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
    if (wd < 0) return false;
    folders_.emplace_back(wd, folder);
    return true;
}

std::vector<std::string> FileWatcher::TakeChanged() {
    std::vector<std::string> changed;
    if (fd_ < 0) return changed;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n <= 0) break;  // EAGAIN: nothing more for now
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            // Records vary in length, as e->len counts the name bytes after the header; stepping
            // on before the checks below keeps a skipped record from being read again forever.
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            if (e->len == 0) continue;
            auto folder = std::find_if(folders_.begin(), folders_.end(), [e](const auto& f) { return f.first == e->wd; });
            if (folder == folders_.end()) continue;
            std::string path = folder->second + "/" + e->name;
            if (std::find(changed.begin(), changed.end(), path) == changed.end()) changed.push_back(std::move(path));
        }
    }
    return changed;
}

}  // namespace ms
