#pragma once

#include <string>
#include <vector>

namespace ms {

// Files saved in watched folders (inotify), read without waiting: an editor's save, whether it writes
// in place or renames a new file over the old, shows up as that file's path. Without inotify it
// reports nothing.
class FileWatcher {
public:
    FileWatcher();
    ~FileWatcher();
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    // False when the folder cannot be watched (missing, or no inotify).
    bool Watch(const std::string& folder);
    // The files saved since the last call, each once, in the order first seen.
    std::vector<std::string> TakeChanged();

private:
    int fd_ = -1;
    std::vector<std::pair<int, std::string>> folders_;  // watch descriptor, folder
};

}  // namespace ms
