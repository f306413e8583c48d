#pragma once

#include <string>

namespace ms {

// A fresh private folder under the system's temporary folder for one run's progress store, analytics
// file and caches, removed with everything in it when this goes: a run that must not touch the
// player's own progress uses it.
class TempDataDir {
public:
    TempDataDir();
    ~TempDataDir();
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;

    // Empty when the folder could not be made; `error` then says why.
    const std::string& path() const { return path_; }
    const std::string& error() const { return error_; }

private:
    std::string path_;
    std::string error_;
};

}  // namespace ms
